// What the in-process back ends check of a clip's file before the system's media framework gets
// it: an MP4 or QuickTime file (named so, and beginning as one) must be whole at its top level
// (MediaBoxCheck), so that a cut one fails at once with its reason instead of inside the
// framework's render; an empty one fails too. Other files, addresses and what is no disk file (a
// pipe) are left to the framework as before.
#pragma once

#include <string>

// True when the file may be rendered; otherwise false with the clip's error in *error.
bool ClipFileMayRender(const std::wstring& path, std::string* error);
