// The skin's files: the per-user skin folder, the current skin file and its INI view.
#pragma once

#include "platform/mfc/base/CString.h"

class CIniFile;

// The per-user skin folder and the current skin file's name in it.
extern CString gSkinFolder;
extern CString gSkinFile;

// %APPDATA%\<profile>\Skin, created when missing; empty without an application-data folder.
CString InitUserSkinFolder(LPCWSTR moduleFolder);
void SetSkinFile(LPCWSTR name);
// The file of that name in the skin folder ('/' made '\'), or null when it does not exist.
CIniFile* OpenSkinIniFile(LPCWSTR name);
void CloseSkinIniFile(CIniFile* ini);

// The text of the key in the current skin's strings; empty when the key or the skin has none.
// Skins carry no strings yet, so every key is empty and callers take their own resources.
CString GetSkinString(LPCWSTR key);
