/*
 * Decides whether a clip's file may go to the media framework, opening it only when its name says
 * MP4 or QuickTime. The name, the file type and the first bytes each can end the matter with a
 * yes; what remains is walked by CheckMp4Boxes through a reader over the open handle. That handle
 * must stay open until the walk returns.
 */
#include "media/MediaClipFile.h"

#include <windows.h>

#include "media/MediaBoxCheck.h"

using namespace kv::media;

namespace {

std::string Utf8Of(const std::wstring& text) {
  if (text.empty()) return std::string();
  // This first call only measures; the second fills a string of exactly that size.
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                      nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                        nullptr);
  return out;
}

}  // namespace

bool ClipFileMayRender(const std::wstring& path, std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  error->clear();
  if (path.find(L"://") != std::wstring::npos || !NamesMp4Clip(Utf8Of(path))) return true;
  HANDLE file =
      ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *error = "the file could not be opened";
    return false;
  }
  // A pipe, or a file that is not what its name says, goes to the framework unwalked.
  LARGE_INTEGER size{};
  if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileSizeEx(file, &size) || size.QuadPart < 0) {
    ::CloseHandle(file);
    return true;
  }
  // A failed seek or read answers 0 bytes, which the walk reports as kUnreadable.
  const BoxReader read = [file](uint64_t offset, uint8_t* out, size_t count) -> size_t {
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(offset);
    DWORD got = 0;
    if (!::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) ||
        !::ReadFile(file, out, static_cast<DWORD>(count), &got, nullptr))
      return 0;
    return got;
  };
  uint8_t head[kBoxHeaderBytes];
  const uint64_t length = static_cast<uint64_t>(size.QuadPart);
  // An empty file is walked too, to get its kEmpty error. One of 1 to 7 bytes is not, and r then
  // keeps its default kWhole.
  bool checked = length == 0;
  if (length >= sizeof head && read(0, head, sizeof head) == sizeof head)
    checked = StartsLikeMp4(head, sizeof head);
  BoxCheckResult r;
  if (checked) r = CheckMp4Boxes(length, read);
  ::CloseHandle(file);
  *error = BoxCheckMessage(r);
  return r.Whole();
}
