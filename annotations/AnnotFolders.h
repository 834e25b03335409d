// The per-user folder of annotation data: the talk records, the bookmark files and the local
// talker's file MySelf.xml live there.
#pragma once

#include "platform/mfc/base/CString.h"

// The application's profile name, the folder that holds its per-user data.
extern const wchar_t kAnnotProfileFolder[];

// "Annotation" in the application's folder of the user's Documents folder, both created when
// missing, without a trailing separator; "" (nothing created) when the Documents folder
// cannot be had.
CString GetAnnotationDataFolder();
