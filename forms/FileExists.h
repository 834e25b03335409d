// Whether a path names anything that exists (a file or a folder).
#pragma once

#include <windows.h>

BOOL FileExists(LPCWSTR path);
