// The viewer's folders: the per-user resource folder that receives the resource pack (and is
// the engine's base folder), and a textbook's content folder beside the program or, for a
// program on a CD-ROM, its per-user copy.
#pragma once

#include "platform/mfc/base/CString.h"

// The name below the application-data folder.
extern const wchar_t kAppProfileName[];

// %APPDATA%\<profile>\Resource (the module folder + "\Resource" without an application-data
// folder), created when missing and kept in gResourceFolder.
CString GetAppDataResourceFolder(LPCWSTR moduleFolder);
// Unpacks the program's resource "DATA" 192 (a zip) into the folder straight from the loaded
// resource; FALSE when there is no pack or its directory cannot be read.
BOOL ExtractResourcePack(HINSTANCE instance, LPCWSTR folder);
// With a trailing backslash.
CString GetContentFolder();
CString GetResourcesFolder();
// The same for a given program path and course title (GetContentFolder's work).
CString ContentFolderFor(LPCWSTR programPath, LPCWSTR courseTitle);
// The running program's course title, which names a CD-ROM program's per-user copy of its
// content: the program's application object installs its source when it is made; without one
// the title is empty.
using CourseTitleSource = CString (*)();
void SetCourseTitleSource(CourseTitleSource source);
