// Stores a memory file under a registry key as 16-byte binary values spread over sub-keys of
// 128 values each, guarded by a checksum text; and the command profiles' place for it.
#pragma once

#include <windows.h>

#include "platform/mfc/base/CMemFile.h"
#include "platform/mfc/base/CString.h"

class CSolRegistryArchive {
public:
  // Replaces whatever the key held. FALSE when a registry call fails (what was written
  // before stays).
  static BOOL Write(CMemFile& file, LPCWSTR lpszPath, HKEY hRoot);
  // Appends the stored image to the file. A registry image is untrusted: a chunk of another
  // length than expected, a missing block, a wrong value type or a checksum that differs
  // gives FALSE.
  static BOOL Read(CMemFile& file, LPCWSTR lpszPath, HKEY hRoot);
  // Deletes every sub-key of an open key, recursively.
  static BOOL DeleteKeyTree(HKEY hKey);
};

BOOL SaveCommandProfileToRegistry(CMemFile& file, LPCWSTR lpszProfile, LPCWSTR lpszCompany,
                                  LPCWSTR lpszProduct);
BOOL LoadCommandProfileFromRegistry(CMemFile& file, LPCWSTR lpszProfile, LPCWSTR lpszCompany,
                                    LPCWSTR lpszProduct);
