// The root of the viewer's per-machine configuration folders: the Windows folder's drive and
// "\DorvanConfig\" (C:\DorvanConfig\ on drive C). Nothing is created.
#pragma once

#include "platform/mfc/base/CString.h"

CString GetConfigRootFolder();

// Where the Windows folder is asked for; tests give another drive. Null: the system's.
using WindowsFolderSource = CString (*)();
void SetWindowsFolderSource(WindowsFolderSource source);
