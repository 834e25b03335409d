#pragma once
// Failing writes on purpose, through the write check of platform/os/File.h: how a save
// survives a disk that stops taking bytes.

// The n-th write from now on (osWriteFile or osCopyFileBytes; 1 = the next) fails and writes
// nothing, the writes before and after it go ahead; 0 takes the check away. Process-wide.
void failNthWrite(int n);
