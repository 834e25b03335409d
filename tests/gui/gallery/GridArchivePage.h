#pragma once
// The gallery's grid archive run, without a window: "write" fills an in-memory provider, sorts
// it and stores its two sort orders and its cells in an archive file; "read" loads such a file.
// Both print the values (to the report file when one is given, else to standard output).
#include <windows.h>

// 0 on success.
int RunGridArchive(LPCWSTR lpszMode, LPCWSTR lpszFile, LPCWSTR lpszReport);
