// The skin's files: the per-user skin folder and how it is filled, the current skin file and
// its INI view, the skin's pictures (taken only under the digest of their contents), its home
// page and its strings. Everything runs on the user-interface thread.
#pragma once

#include <windows.h>

#include "platform/mfc/base/CString.h"

class CIniFile;

// The per-user skin folder and the current skin file's name in it.
extern CString gSkinFolder;
extern CString gSkinFile;

// Arguments called name take a text or a string-resource number (below 65536, as
// MAKEINTRESOURCE makes it), which is loaded from the program's string table.

// %APPDATA%\<profile>\Skin, created when missing and filled once (UpdateUserSkinFolder); empty
// without an application-data folder.
CString InitUserSkinFolder(LPCWSTR moduleFolder);
// Copies the common skin folder and <moduleFolder>\Resource\Image into the user's folder, unless
// another instance is copying now (it holds the named mutex): then nothing. The files copied.
int UpdateUserSkinFolder(LPCWSTR userSkinFolder, LPCWSTR moduleFolder);
// The files of source (no subfolders) whose target is unreadable, empty or older, copied over it;
// nothing when both are one folder. The files copied.
int CopySkinFolder(LPCWSTR destination, LPCWSTR source);

// A web address ("http://", "https://" in any case) is downloaded and its local copy made
// current on success (the current skin stays otherwise); any other name is stored as it is.
void SetSkinFile(LPCWSTR name);
// The file of that name in the skin folder ('/' made '\'), or null when the name is empty (no
// disk access) or the file does not exist.
CIniFile* OpenSkinIniFile(LPCWSTR name);
void CloseSkinIniFile(CIniFile* ini);

// Whether a picture file's header lets it reach the system's decoder: at most 32 MB, a header
// within the picture caps (the content's pictures, named by path).
bool CheckPictureFileHeader(LPCWSTR path);
// Whether the skin picture file may be loaded: the header check, and a base name that is the
// digest of its contents.
bool CheckSkinPictureFile(LPCWSTR path);
// The named picture of the skin folder as a bitmap the caller owns; null for an empty name, a
// missing file or one that fails the check.
HBITMAP LoadSkinBitmap(LPCWSTR name);
// The picture that [Logo] names under the key of the current skin; null without skin or key.
HBITMAP LoadSkinLogo(LPCWSTR mode);

// The current skin's [URL] home page when [URLX] holds its digest (its bytes in the system's
// ANSI code page); empty otherwise.
CString GetSkinHomePageUrl();
// The same check over given texts and code page: the address converts as a whole or the home
// page is absent.
CString CheckedSkinHomePage(LPCWSTR url, LPCWSTR urlx, UINT codePage);

// The text of the key in the current skin's [String] section; empty without skin or key.
CString GetSkinString(LPCWSTR name);

// The text a name argument stands for (see above).
CString SkinNameText(LPCWSTR name);
