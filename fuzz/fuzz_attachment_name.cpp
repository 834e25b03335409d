// Attachment names from documents: whatever UTF-16 units a name holds (unpaired surrogates,
// control characters, separators, drive and device forms), the safe name is one ordinary file
// name of bounded length that stays directly inside the folder, and numbering it keeps it there.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "panels/AttachmentRules.h"

using namespace kv::panels;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::wstring name;
  for (size_t i = 0; i + 1 < size; i += 2) name += static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
  const std::wstring safe = safeAttachmentName(name);
  if (safe.empty() || safe.size() > kMaxAttachmentName) abort();
  for (size_t i = 0; i < safe.size(); ++i) {
    const wchar_t c = safe[i];
    if (c < 0x20 || std::wcschr(L"<>:\"/\\|?*", c)) abort();
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= safe.size() || safe[i + 1] < 0xDC00 || safe[i + 1] > 0xDFFF) abort();
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      abort();
    }
  }
  if (safe.back() == L'.' || safe.back() == L' ') abort();
  // A device name would have been given a prefix, which a second pass keeps.
  if (safeAttachmentName(safe).front() != safe.front()) abort();
  const std::wstring folder = L"C:\\Users\\me\\AppData\\Roaming\\TavroReader\\EmbeddedFiles";
  if (!pathInsideFolder(folder, folder + L"\\" + safe)) abort();
  if (!pathInsideFolder(folder, folder + L"\\" + numberedAttachmentName(safe, 2))) abort();
  // The other texts of the name take any input.
  attachmentSaveFilter(name);
  isPdfPath(name);
  formatPdfDisplayDate(name);
  return 0;
}
