/*
 * Locates the skin folder and reads texts from the current skin's INI file. SetSkinFile changes
 * the shared current name, and each lookup opens that file anew in gSkinFolder, reads it and
 * closes it, so a change shows at the next lookup. InitUserSkinFolder only returns its folder;
 * gSkinFolder has to be set from outside before lookups can find anything there.
 */
#include "reader/skin/SkinFiles.h"

#include <shlobj.h>

#include <string>
#include <vector>

#include "engine/core/crypto/QzEncLib.h"
#include "reader/rules/SkinNameRules.h"
#include "reader/skin/SkinDownload.h"
#include "services/settings/CIniFile.h"
#include "shell/AppFolders.h"
#include "shell/EngineSetup.h"

CString gSkinFolder;
CString gSkinFile = L"TavroReader.skn";

namespace {

std::wstring SkinWide(const CString& text) { return std::wstring(text.GetString(), text.GetLength()); }

}  // namespace

CString SkinNameText(LPCWSTR name) {
  // A null pointer passes this test as number 0 and gives an empty text, so null names need no
  // check of their own in the callers.
  if (IS_INTRESOURCE(name)) {
    const UINT id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
    return id ? LoadResString(id) : CString();
  }
  return CString(name);
}

CString InitUserSkinFolder(LPCWSTR moduleFolder) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path)))
    return CString();
  CString folder(path);
  folder += L"\\";
  folder += kAppProfileName;
  ::CreateDirectoryW(folder, nullptr);
  // CreateDirectoryW makes only the last level of a path, so the profile folder has to be made
  // before this one.
  folder += L"\\Skin";
  ::CreateDirectoryW(folder, nullptr);
  UpdateUserSkinFolder(folder, moduleFolder);
  return folder;
}

void SetSkinFile(LPCWSTR name) {
  const CString text = SkinNameText(name);
  if (kv::reader::IsSkinWebAddress(SkinWide(text))) {
    // On success DownloadSkin calls SetSkinFile again with the local file name, which is then
    // stored by the last line here.
    DownloadSkin(text, TRUE);
    return;
  }
  // Stored without looking at the disk; a name without a file shows up later as a null from
  // OpenSkinIniFile.
  gSkinFile = text;
}

CIniFile* OpenSkinIniFile(LPCWSTR name) {
  const CString text = SkinNameText(name);
  if (text.IsEmpty()) return nullptr;
  const CString path = kv::reader::JoinSkinPath(SkinWide(gSkinFolder), SkinWide(text)).c_str();
  const DWORD attributes = ::GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return nullptr;
  // The caller owns the object and hands it to CloseSkinIniFile.
  return new CIniFile(path);
}

void CloseSkinIniFile(CIniFile* ini) { delete ini; }

CString CheckedSkinHomePage(LPCWSTR url, LPCWSTR urlx, UINT codePage) {
  const CString address = url ? url : L"";
  const CString digestText = urlx ? urlx : L"";
  if (address.IsEmpty() || digestText.IsEmpty()) return CString();
  // The buffer is as large as the converter says the address needs: an address of characters
  // that take two bytes each converts whole, and a conversion that fails means no home page
  // (never the digest of nothing, which a skin could simply write down).
  const int needed =
      ::WideCharToMultiByte(codePage, 0, address, address.GetLength(), nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return CString();
  // The length was passed without the terminating null, so neither this buffer nor the digest
  // includes one.
  std::vector<char> bytes(static_cast<size_t>(needed));
  if (::WideCharToMultiByte(codePage, 0, address, address.GetLength(), bytes.data(), needed, nullptr,
                            nullptr) != needed)
    return CString();
  uint8_t digest[16];
  QzEncMd5Rounds5(reinterpret_cast<const uint8_t*>(bytes.data()), needed, digest);
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  // High half first, so the byte 0xA7 becomes "A7" and the 16 bytes give 32 digits.
  for (uint8_t b : digest) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return kv::reader::HomePageDigestMatches(hex, SkinWide(digestText)) ? address : CString();
}

CString GetSkinHomePageUrl() {
  CIniFile* ini = OpenSkinIniFile(gSkinFile);
  if (!ini) return CString();
  // The address and its digest stand under the same key in two sections; without either one the
  // check below gives an empty text.
  const CString url = ini->GetString(L"URL", L"HomePage", L"");
  const CString urlx = ini->GetString(L"URLX", L"HomePage", L"");
  CloseSkinIniFile(ini);
  return CheckedSkinHomePage(url, urlx, CP_ACP);
}

CString GetSkinString(LPCWSTR name) {
  const CString key = SkinNameText(name);
  if (key.IsEmpty()) return CString();
  CIniFile* ini = OpenSkinIniFile(gSkinFile);
  if (!ini) return CString();
  const CString text = ini->GetString(L"String", key, L"");
  CloseSkinIniFile(ini);
  return text;
}
