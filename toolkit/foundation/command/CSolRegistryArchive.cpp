/*
 * Saves a memory file as many small binary values under a registry key and puts it back together.
 * Write clears the old key, records the size, then writes the chunks and finally a checksum over
 * them; Read follows the same numbering, checks each chunk and compares the checksum at the end.
 * Save and load of command profiles are thin wrappers that choose the key path under the current
 * user's hive.
 */
#include "toolkit/foundation/command/CSolRegistryArchive.h"

#include <string>

#include "toolkit/foundation/rules/CommandRules.h"

using kv::toolkit::RegistryChecksum;

namespace {

// Enough to enumerate and open sub-keys of an old image; RegDeleteKeyW does not depend on the
// rights of the handle it is given.
constexpr REGSAM kReadCreateSet = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;

// Closes the key on each early return. Code that closes the handle itself must set hKey to null
// afterwards, or it would be closed twice.
struct KeyCloser {
  HKEY hKey = nullptr;
  ~KeyCloser() {
    if (hKey) ::RegCloseKey(hKey);
  }
};

// The byte count of a REG_SZ value includes the terminating null: three characters take (3 + 1) *
// 2 = 8 bytes.
BOOL SetString(HKEY hKey, LPCWSTR name, const std::wstring& text) {
  return ::RegSetValueExW(hKey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          DWORD((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

}  // namespace

// RegDeleteKeyW refuses a key that still has sub-keys, so each one is emptied by recursion before
// it is deleted. A failure stops the work and leaves what is already deleted gone. The values of
// hKey itself are not touched.
BOOL CSolRegistryArchive::DeleteKeyTree(HKEY hKey) {
  DWORD nSubKeys = 0, nMaxLen = 0;
  if (::RegQueryInfoKeyW(hKey, nullptr, nullptr, nullptr, &nSubKeys, &nMaxLen, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr) != ERROR_SUCCESS)
    return FALSE;
  if (nSubKeys == 0) return TRUE;
  std::wstring name;
  // Runs from the last index down, because deleting a key shifts the ones after it: with three
  // sub-keys the order is 2, 1, 0, and the lower indexes stay valid.
  for (DWORD i = nSubKeys; i-- > 0;) {
    // The reported maximum length leaves out the terminating null, hence the extra character.
    name.assign(nMaxLen + 1, L'\0');
    DWORD nLen = nMaxLen + 1;
    if (::RegEnumKeyExW(hKey, i, &name[0], &nLen, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      return FALSE;
    name.resize(nLen);
    KeyCloser sub;
    if (::RegOpenKeyExW(hKey, name.c_str(), 0, kReadCreateSet, &sub.hKey) != ERROR_SUCCESS) return FALSE;
    if (!DeleteKeyTree(sub.hKey)) return FALSE;
    ::RegCloseKey(sub.hKey);
    sub.hKey = nullptr;
    if (::RegDeleteKeyW(hKey, name.c_str()) != ERROR_SUCCESS) return FALSE;
  }
  return TRUE;
}

BOOL CSolRegistryArchive::Write(CMemFile& file, LPCWSTR lpszPath, HKEY hRoot) {
  if (!lpszPath) return FALSE;
  {
    KeyCloser old;
    // Clearing is best effort: if the key is missing or cannot be emptied, the write goes on and
    // RegCreateKeyExW below opens or creates it.
    if (::RegOpenKeyExW(hRoot, lpszPath, 0, kReadCreateSet, &old.hKey) == ERROR_SUCCESS) {
      if (DeleteKeyTree(old.hKey)) {
        ::RegCloseKey(old.hKey);
        old.hKey = nullptr;
        ::RegDeleteKeyW(hRoot, lpszPath);
      }
    }
  }
  file.SeekToBegin();
  const ULONGLONG nLength = file.GetLength();
  KeyCloser key;
  if (::RegCreateKeyExW(hRoot, lpszPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key.hKey, nullptr) !=
      ERROR_SUCCESS)
    return FALSE;
  const DWORD nSize = DWORD(nLength);
  if (::RegSetValueExW(key.hKey, L"data_size", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&nSize),
                       sizeof nSize) != ERROR_SUCCESS)
    return FALSE;
  RegistryChecksum sum;
  sum.Reset();
  BYTE chunk[kv::toolkit::kRegistryChunkSize];
  // A 40-byte file gives chunks of 16, 16 and 8 bytes, then a read of 0 ends the loop. Chunks that
  // share a block simply reopen its key, since RegCreateKeyExW opens one that exists.
  for (size_t n = 0;; ++n) {
    const UINT nRead = file.Read(chunk, sizeof chunk);
    if (nRead == 0) break;
    const std::wstring path = std::wstring(lpszPath) + L"\\" + kv::toolkit::RegistryBlockKeyName(n);
    KeyCloser block;
    if (::RegCreateKeyExW(hRoot, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &block.hKey,
                          nullptr) != ERROR_SUCCESS)
      return FALSE;
    if (::RegSetValueExW(block.hKey, kv::toolkit::RegistryChunkValueName(n).c_str(), 0, REG_BINARY, chunk,
                         nRead) != ERROR_SUCCESS)
      return FALSE;
    sum.Update(chunk, nRead);
  }
  // Written after the chunks, so when a non-empty image breaks off in a fresh key there is no
  // checksum and Read refuses it.
  if (!SetString(key.hKey, L"data_integrity", sum.Text())) return FALSE;
  // Informational only: Read does not look at it, and a failure here does not fail the write.
  SetString(key.hKey, L"data_generator", kv::toolkit::RegistryGeneratorText());
  return TRUE;
}

BOOL CSolRegistryArchive::Read(CMemFile& file, LPCWSTR lpszPath, HKEY hRoot) {
  if (!lpszPath) return FALSE;
  KeyCloser key;
  if (::RegOpenKeyExW(hRoot, lpszPath, 0, KEY_READ, &key.hKey) != ERROR_SUCCESS) return FALSE;
  DWORD nType = 0, nSize = 0, nBytes = sizeof nSize;
  if (::RegQueryValueExW(key.hKey, L"data_size", nullptr, &nType, reinterpret_cast<BYTE*>(&nSize), &nBytes) !=
          ERROR_SUCCESS ||
      nType != REG_DWORD || nBytes != sizeof nSize)
    return FALSE;
  // An empty image has no chunks, and its checksum is not consulted.
  if (nSize == 0) return TRUE;
  RegistryChecksum sum;
  sum.Reset();
  size_t nDone = 0;
  for (size_t n = 0; nDone < nSize; ++n) {
    const size_t nExpected = kv::toolkit::RegistryChunkLength(nSize, n);
    const std::wstring path = std::wstring(lpszPath) + L"\\" + kv::toolkit::RegistryBlockKeyName(n);
    KeyCloser block;
    if (::RegOpenKeyExW(hRoot, path.c_str(), 0, KEY_READ, &block.hKey) != ERROR_SUCCESS) return FALSE;
    BYTE chunk[kv::toolkit::kRegistryChunkSize] = {};
    DWORD nValueType = 0, nValueBytes = sizeof chunk;
    // A value of any other length than the image needs here is refused: a short one would
    // leave bytes of an earlier chunk in the image.
    if (::RegQueryValueExW(block.hKey, kv::toolkit::RegistryChunkValueName(n).c_str(), nullptr, &nValueType,
                           chunk, &nValueBytes) != ERROR_SUCCESS ||
        nValueType != REG_BINARY || nValueBytes != nExpected)
      return FALSE;
    // Chunks reach the file before the checksum is known, so after FALSE the file may hold part of
    // an image and must not be used.
    file.Write(chunk, UINT(nExpected));
    sum.Update(chunk, nExpected);
    nDone += nExpected;
  }
  const std::wstring want = sum.Text();
  wchar_t text[64] = {};
  // Only the room the expected text needs is offered, so a longer stored text fails the query with
  // ERROR_MORE_DATA.
  DWORD nTextType = 0, nTextBytes = DWORD((want.size() + 1) * sizeof(wchar_t));
  if (::RegQueryValueExW(key.hKey, L"data_integrity", nullptr, &nTextType, reinterpret_cast<BYTE*>(text),
                         &nTextBytes) != ERROR_SUCCESS)
    return FALSE;
  if (nTextType != REG_SZ && nTextType != REG_EXPAND_SZ && nTextType != REG_MULTI_SZ && nTextType != REG_LINK)
    return FALSE;
  // Registry strings may lack a terminating null, so one is set behind the bytes received: 20
  // bytes put it at index 10, and 63 is the highest index used.
  text[nTextBytes / sizeof(wchar_t) < 63 ? nTextBytes / sizeof(wchar_t) : 63] = 0;
  if (want != text) return FALSE;
  file.SeekToBegin();
  return TRUE;
}

// Save and load must build the path alike. The profile comes first in these parameters but last in
// the path call.
BOOL SaveCommandProfileToRegistry(CMemFile& file, LPCWSTR lpszProfile, LPCWSTR lpszCompany,
                                  LPCWSTR lpszProduct) {
  if (!lpszProfile || !lpszCompany || !lpszProduct) return FALSE;
  const std::wstring path =
      kv::toolkit::MakeCommandManagerRegistryPath(lpszCompany, lpszProduct, lpszProfile);
  return CSolRegistryArchive::Write(file, path.c_str(), HKEY_CURRENT_USER);
}

BOOL LoadCommandProfileFromRegistry(CMemFile& file, LPCWSTR lpszProfile, LPCWSTR lpszCompany,
                                    LPCWSTR lpszProduct) {
  if (!lpszProfile || !lpszCompany || !lpszProduct) return FALSE;
  const std::wstring path =
      kv::toolkit::MakeCommandManagerRegistryPath(lpszCompany, lpszProduct, lpszProfile);
  return CSolRegistryArchive::Read(file, path.c_str(), HKEY_CURRENT_USER);
}
