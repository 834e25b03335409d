// The value texts of skin INI files over any text: popup positions, button-map buttons,
// colours (the bars' transparent colour too), progress-control and command names, the page edit's
// selection, the numbers of the chapters' config file and page
// labels, and the names and addresses a downloaded skin gives. No
// answer overflows, a button's rectangle is never inverted, and a name that passes the safety
// check never leaves the skin folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzByteReader.h"
#include "reader/rules/PageWindowRules.h"
#include "reader/rules/ReaderBarRules.h"
#include "reader/rules/SkinNameRules.h"
#include "reader/rules/SkinValueParsers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzByteReader in{data, size};
  // Mostly ASCII (the parsers' own characters), sometimes any 16-bit unit.
  std::wstring text;
  while (in.more()) {
    const uint8_t b = in.byte();
    text += b == 0xFF ? wchar_t(in.byte() | (in.byte() << 8)) : wchar_t(b & 0x7F);
  }
  using namespace kv::reader;
  const SkinPosition position = ParseSkinPosition(text);
  if (position.fields < 0 || position.fields > 4) std::abort();
  if (const auto spec = ParseSkinButtonSpec(text)) {
    if (spec->name.empty() || spec->rect.right < spec->rect.left || spec->rect.bottom < spec->rect.top)
      std::abort();
  }
  ProgressControlIdFromName(text);
  SkinCommandIdFromName(text);
  ReadBase10Prefix(text);
  PageLabelNumber(text);
  IsRefusedLaunchType(text);
  LaunchShowCommand(text);
  if (const auto color = ParseSkinColor(text)) {
    if (*color > 0xFFFFFF) std::abort();
  }
  if (const auto color = ParseBarTransparentColor(text)) {
    if (*color > 0xFFFFFF) std::abort();
  }
  const int end = PageEditSelectionEnd(text);
  if (end < 0 || size_t(end) > text.size()) std::abort();
  if (CutPageEditText(text).size() > kPageEditTextLimit) std::abort();
  PageLabelDisplayOffset(text, int(text.size()));
  if (IsSafeSkinName(text)) {
    // Nothing that roots or names a drive or a stream, and no part that the system reads as a
    // step up or as nothing (it drops a part's trailing dots and blanks).
    if (text.find(L':') != std::wstring::npos || text[0] == L'\\' || text[0] == L'/') std::abort();
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find_first_of(L"\\/", start);
      if (end == std::wstring::npos) end = text.size();
      std::wstring part = text.substr(start, end - start);
      const bool here = part == L".";
      while (!part.empty() && (part.back() == L'.' || part.back() == L' ')) part.pop_back();
      if (part.empty() && !here) std::abort();
      start = end + 1;
    }
  }
  if (const auto address = SplitSkinAddress(text)) {
    if (address->file.empty() || address->base.size() < 3 || address->base + address->file != text ||
        address->file.find(L'/') != std::wstring::npos)
      std::abort();
  }
  for (const std::wstring& key : SubSkinKeys(text))
    if (key.empty() || key.find(L',') != std::wstring::npos) std::abort();
  const std::wstring base = SkinPictureBaseName(text);
  if (base.size() > text.size()) std::abort();
  return 0;
}
