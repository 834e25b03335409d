#include "reader/skin/SkinDownload.h"

#include <set>
#include <string>

#include "engine/core/crypto/QzEncLib.h"
#include "reader/rules/SkinNameRules.h"
#include "reader/rules/SkinPictureCheck.h"
#include "reader/rules/SkinValueParsers.h"
#include "reader/skin/SkinFiles.h"
#include "services/http/CHttpForm.h"
#include "services/settings/CIniFile.h"

namespace {

DWORD gSkinDownloadLimitMs = 120000;

// The download that runs now: the sub-skins it started share its deadline and the addresses it
// has visited, so that skins naming each other are fetched once each.
struct SkinDownloadRun {
  ULONGLONG deadline = 0;
  std::set<std::wstring> visited;
};
SkinDownloadRun* gSkinDownloadRun = nullptr;

bool SkinDownloadLate() { return gSkinDownloadRun && ::GetTickCount64() >= gSkinDownloadRun->deadline; }

std::wstring SkinDownloadWide(const CString& text) {
  return std::wstring(text.GetString(), text.GetLength());
}

struct SkinFetchState {
  long long announced = 0;  // the answer's length, 0 when it gave none
  long long received = 0;
  bool refused = false;
};

// Ends a fetch that grows beyond the cap or runs past the download's deadline: a server that
// sends without end, or slowly, cannot hold the start-up.
int SkinFetchProgress(void* user, long long done, long long total) {
  SkinFetchState* state = static_cast<SkinFetchState*>(user);
  state->received = done;
  if (total > 0) state->announced = total;
  if (done > static_cast<long long>(kv::reader::kSkinPictureMaxFileSize) ||
      total > static_cast<long long>(kv::reader::kSkinPictureMaxFileSize) || SkinDownloadLate()) {
    state->refused = true;
    return 0;
  }
  return 1;
}

bool SkinFileExists(const CString& path) {
  const DWORD attributes = ::GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

long long SkinFileSize(const CString& path) {
  WIN32_FILE_ATTRIBUTE_DATA status = {};
  if (!::GetFileAttributesExW(path, GetFileExInfoStandard, &status)) return -1;
  return (static_cast<long long>(status.nFileSizeHigh) << 32) | status.nFileSizeLow;
}

CString SkinLocalPath(const CString& name) {
  return kv::reader::JoinSkinPath(SkinDownloadWide(gSkinFolder), SkinDownloadWide(name)).c_str();
}

bool SkinSectionExists(const CIniFile& ini, LPCWSTR section) {
  wchar_t keys[4] = {};
  return ::GetPrivateProfileStringW(section, nullptr, L"", keys, 4, ini.GetPath()) > 0;
}

int DownloadSkinOnce(const CString& address, BOOL makeCurrent) {
  const std::optional<kv::reader::SkinAddress> split =
      kv::reader::SplitSkinAddress(SkinDownloadWide(address));
  if (!split || !kv::reader::IsSafeSkinName(split->file)) return 0;
  std::wstring key = SkinDownloadWide(address);
  for (wchar_t& c : key)
    if (c >= L'A' && c <= L'Z') c = wchar_t(c - L'A' + L'a');
  if (!gSkinDownloadRun->visited.insert(key).second) return 0;  // already fetched in this download

  const CString base = split->base.c_str();
  const CString file = split->file.c_str();
  const CString local = SkinLocalPath(file);
  if (!SkinFileExists(local)) DownloadUrlToFile(address, local);
  if (!SkinFileExists(local)) return 0;

  CIniFile ini(local);
  auto fetch = [&](LPCWSTR section, LPCWSTR name) {
    return DeleteStaleSkinImage(base, ini.GetString(section, name, L"")) != FALSE;
  };
  for (LPCWSTR logo : {L"Normal", L"FullScreen", L"Newspaper"})
    if (!fetch(L"Logo", logo)) return 0;

  for (const std::wstring& subKey :
       kv::reader::SubSkinKeys(SkinDownloadWide(ini.GetString(L"Skin", L"ExtraSubSkinList", L"")))) {
    if (SkinDownloadLate()) return 0;
    const CString sub = ini.GetString(L"Skin", subKey.c_str(), L"");
    // A sub-skin that fails leaves the main skin as it is.
    if (!sub.IsEmpty()) DownloadSkinOnce(base + sub, FALSE);
  }

  static const wchar_t* const kLooks[] = {L"Plain", L"Over", L"Pushed", L"Cleared"};
  for (LPCWSTR look : kLooks)
    if (!fetch(L"Images", look)) return 0;

  const int buttons = kv::reader::SkinSectionLimit(ini.GetInt(L"Buttons", L"NumOfButtons", 0));
  for (int i = 1; i <= buttons; ++i) {
    const std::wstring section = kv::reader::SkinSectionName(L"Button", i);
    // A count far beyond the sections there are ends with the last section.
    if (!SkinSectionExists(ini, section.c_str())) break;
    if (!kv::reader::SkinTextEquals(SkinDownloadWide(ini.GetString(section.c_str(), L"Type", L"")),
                                    L"BITMAP"))
      continue;
    for (LPCWSTR look : kLooks)
      if (!fetch(section.c_str(), look)) return 0;
  }

  for (int i = 1; i <= 100; ++i) {
    const CString image = ini.GetString(kv::reader::SkinSectionName(L"PopupButton", i).c_str(), L"Img", L"");
    if (image.IsEmpty()) break;
    // A popup button is optional: one with a name outside the skin folder is skipped.
    if (!kv::reader::IsSafeSkinName(SkinDownloadWide(image))) continue;
    if (!DeleteStaleSkinImage(base, image)) break;
  }

  for (LPCWSTR handle : {L"Next", L"Prev", L"NextV", L"PrevV"})
    if (!fetch(L"PageTurnHandle", handle)) return 0;

  if (makeCurrent) SetSkinFile(file);
  return 1;
}

}  // namespace

void SetSkinDownloadTimeLimit(DWORD milliseconds) { gSkinDownloadLimitMs = milliseconds; }

BOOL DownloadUrlToFile(LPCWSTR address, LPCWSTR localPath) {
  if (!address || !*address || !localPath || !*localPath || SkinDownloadLate()) return FALSE;
  const CString target = localPath;
  const CString aside = target + L".download";
  SkinFetchState state;
  BOOL ok = FALSE;
  {
    CHttpForm form(nullptr, 0, false);
    form.m_userData = &state;
    form.m_progress = SkinFetchProgress;
    // The progress is told only every few kilobytes; the reads themselves end at the deadline.
    form.m_readUntil =
        gSkinDownloadRun ? gSkinDownloadRun->deadline : ::GetTickCount64() + gSkinDownloadLimitMs;
    // The scheme may come in capitals ("HTTP://"), which the request layer does not take.
    const std::wstring fetched = kv::reader::SkinFetchAddress(address);
    ok = form.Get(fetched.c_str(), aside) > 0 ? TRUE : FALSE;
  }
  // A cut answer, one beyond its announced length or the cap, or one ended by the deadline
  // never replaces the file before it.
  const long long size = SkinFileSize(aside);
  if (ok &&
      (state.refused || size < 0 || size > static_cast<long long>(kv::reader::kSkinPictureMaxFileSize) ||
       (state.announced > 0 && size != state.announced)))
    ok = FALSE;
  if (ok && !::MoveFileExW(aside, target, MOVEFILE_REPLACE_EXISTING)) ok = FALSE;
  if (!ok) ::DeleteFileW(aside);
  return ok;
}

BOOL DeleteStaleSkinImage(LPCWSTR baseAddress, LPCWSTR name) {
  const CString picture = name ? name : L"";
  if (picture.IsEmpty()) return TRUE;
  // The name comes from a downloaded file: it decides which file is written and deleted.
  if (!kv::reader::IsSafeSkinName(SkinDownloadWide(picture))) return FALSE;
  const CString local = SkinLocalPath(picture);
  if (SkinFileExists(local) && QzEncCheckFileDigestName(local)) return TRUE;
  const CString address = CString(baseAddress ? baseAddress : L"") + picture;
  if (DownloadUrlToFile(address, local) && QzEncCheckFileDigestName(local)) return TRUE;
  // No picture that fails its name stays in the skin folder.
  ::DeleteFileW(local);
  return FALSE;
}

int DownloadSkin(LPCWSTR address, BOOL makeCurrent) {
  const CString text = SkinNameText(address);
  SkinDownloadRun run;
  const bool outer = gSkinDownloadRun == nullptr;
  if (outer) {
    run.deadline = ::GetTickCount64() + gSkinDownloadLimitMs;
    gSkinDownloadRun = &run;
  }
  const int result = DownloadSkinOnce(text, makeCurrent);
  if (outer) gSkinDownloadRun = nullptr;
  return result;
}
