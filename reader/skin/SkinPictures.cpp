// The skin's pictures: a picture is loaded only after its size, its header and its name (the
// digest of its contents) were checked, so that neither a stale copy nor a hostile file reaches
// the system's loader.
#include <string>
#include <vector>

#include "engine/core/crypto/QzEncLib.h"
#include "reader/rules/SkinNameRules.h"
#include "reader/rules/SkinPictureCheck.h"
#include "reader/skin/SkinFiles.h"
#include "services/settings/CIniFile.h"

bool CheckPictureFileHeader(LPCWSTR path) {
  if (!path || !*path) return false;
  WIN32_FILE_ATTRIBUTE_DATA status = {};
  if (!::GetFileAttributesExW(path, GetFileExInfoStandard, &status) ||
      (status.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  // Both halves are needed: a file of exactly 4 GB has a low half of 0 and would otherwise pass
  // for empty.
  const uint64_t size = (uint64_t(status.nFileSizeHigh) << 32) | status.nFileSizeLow;
  if (size == 0 || size > kv::reader::kSkinPictureMaxFileSize) return false;
  HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Only the start of the file is read, or all of it when it is shorter. The size test above keeps
  // this buffer from being empty.
  std::vector<uint8_t> head(static_cast<size_t>(
      size < kv::reader::kSkinPictureHeadBytes ? size : kv::reader::kSkinPictureHeadBytes));
  DWORD read = 0;
  const BOOL ok = ::ReadFile(file, head.data(), static_cast<DWORD>(head.size()), &read, nullptr);
  ::CloseHandle(file);
  // The count really read is passed, not the buffer's size, so a short read is not judged by the
  // zeros behind it.
  return ok && kv::reader::CheckSkinPictureHeader(head.data(), read, size).has_value();
}

bool CheckSkinPictureFile(LPCWSTR path) {
  // The header check goes first, so no digest is asked for when a file is empty, too large or has
  // a bad header.
  return CheckPictureFileHeader(path) && QzEncCheckFileDigestName(path);
}

HBITMAP LoadSkinBitmap(LPCWSTR name) {
  const CString text = SkinNameText(name);
  if (text.IsEmpty()) return nullptr;
  const std::wstring path =
      kv::reader::SkinPicturePath(std::wstring(gSkinFolder.GetString(), gSkinFolder.GetLength()),
                                  std::wstring(text.GetString(), text.GetLength()));
  if (!CheckSkinPictureFile(path.c_str())) return nullptr;
  // Width and height 0 without LR_DEFAULTSIZE keep the picture's own size. The caller frees the
  // bitmap with DeleteObject.
  return static_cast<HBITMAP>(::LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
}

// Two steps: the mode, such as "FullScreen", is a key in [Logo], and its value is the picture name
// that LoadSkinBitmap checks and loads.
HBITMAP LoadSkinLogo(LPCWSTR mode) {
  const CString key = SkinNameText(mode);
  if (key.IsEmpty()) return nullptr;
  CIniFile* ini = OpenSkinIniFile(gSkinFile);
  if (!ini) return nullptr;
  const CString name = ini->GetString(L"Logo", key, L"");
  CloseSkinIniFile(ini);
  return name.IsEmpty() ? nullptr : LoadSkinBitmap(name);
}
