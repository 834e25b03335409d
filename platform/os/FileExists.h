// Whether a path names anything that exists (a file or a folder). Windows build only: it takes
// the application's UTF-16 text as it is.
#pragma once

#include <windows.h>

BOOL FileExists(LPCWSTR path);
