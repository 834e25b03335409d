#pragma once

// The path of the running program file, UTF-8 (on Windows each UTF-16 unit on its own, as
// the engine's file names are). False, with an empty buffer, when the system cannot tell it
// or it does not fit into size bytes with its NUL.
bool osProgramPath(char* buffer, int size);
