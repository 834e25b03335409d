// The per-user folders of annotation data: the defaults file under the application data folder;
// the talk records, the bookmark files and the local talker's file MySelf.xml under Documents.
#pragma once

#include "platform/mfc/base/CString.h"

// "Annotation" in the application's profile folder of the user's application data folder, and
// of the user's Documents folder: both created when missing, without a trailing separator; ""
// (nothing created) when the system folder cannot be had. The profile is the running program's
// registry profile name, the viewer's own without an application object.
CString GetAppDataFolder();
CString GetAnnotationDataFolder();
