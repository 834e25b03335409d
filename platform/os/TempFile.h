#pragma once
#include <cstdio>

// Temporary files of the engine's block caches. A temporary file is always a new file: it is
// created exclusively (never opened when the name exists, never through a link planted under
// that name), readable and writable by the current user only where the system allows it.
//
// error receives 0 on success and the system's error code (GetLastError or errno) on failure.

// Creates utf8Path as a new, empty file open for reading and writing in binary mode.
FILE* osCreateTempFile(const char* utf8Path, int* error);

// True when error is what osCreateTempFile gives for a name that is already taken.
bool osIsNameTakenError(int error);

// The system's folder for temporary files as UTF-8 without a trailing separator, written into
// buffer (size bytes, NUL-terminated). Answers the length, or 0 when there is none or it does
// not fit.
int osSystemTempDir(char* buffer, int size);

// Moves file to a 64-bit byte offset (temporary files may outgrow 2 GB, where a C long does
// not reach on Windows). False when the seek fails.
bool osSeekFile64(FILE* file, long long offset);
