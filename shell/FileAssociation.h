// Making the viewer the handler of ".pdf" and ".Tavro": the ProgID, the application entries,
// the user's Explorer choices (with backups of what they named before), the extension keys
// and, on Vista or later, the registered application with its capabilities.
#pragma once

#include "platform/mfc/base/CString.h"

extern const wchar_t gTavroProgId[];
extern const wchar_t gTavroAppExe[];
extern CString gPdfTypeName;
extern CString gModulePath;
extern const wchar_t gRegisteredAppName[];
extern const wchar_t gCapabilitiesPath[];

int RegisterPdfViewer();
int RegisterTavroViewer();
bool IsDefaultPdfViewer();
void NotifyAssociationChanged();

bool CanWriteClassesRootKey(LPCWSTR key);
// Backs up a different old text under "_OLD_" + name, writes the value and repeats it under
// "_CUR_" + name.
void SetValueWithBackup(HKEY root, LPCWSTR key, LPCWSTR name, LPCWSTR value);
bool IsProgIdRegistered();
void RegisterProgId();
bool IsDefaultForPdf();
wchar_t AddToOpenWithList(LPCWSTR extension);
int SetUserAssociation(LPCWSTR extension);
void SetClassesRootExtension(LPCWSTR extension);
// Empty, or false, where the system has no association object.
CString QueryCurrentDefaultHandler();
bool SetAppAsDefaultHandler(LPCWSTR name, LPCWSTR extension);
