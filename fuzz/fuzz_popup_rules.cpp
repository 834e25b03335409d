// The popups' arithmetic over hostile pictures, texts and sizes: the window region's runs of a
// picture of any size and colours, the cells a strip of any size gives, the lines and bands of a
// tree item's text, the command edit's selection. No run leaves its picture or is empty, no cell
// source leaves its strip, every line is trimmed and non-empty, and the selection stays in the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/FuzzByteReader.h"
#include "reader/rules/PopupRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv::reader;
  FuzzByteReader in{data, size};
  // A small picture of the input's colours: few colours, so that runs form.
  const int w = in.below(160) + 1, h = in.below(32) + 1;
  const uint32_t key = in.byte() % 3;
  std::vector<uint32_t> pixels(size_t(w) * size_t(h));
  for (uint32_t& p : pixels) p = (uint32_t(in.byte()) << 24) | (in.byte() % 3);
  const std::vector<SkinRect> runs = OpaqueRuns(pixels.data(), w, h, w, key << 16);
  for (const SkinRect& r : runs) {
    if (r.left < 0 || r.right > w || r.left >= r.right || r.top < 0 || r.bottom != r.top + 1 || r.bottom > h)
      std::abort();
  }
  // The one-pass bands are the joined runs, read either way up.
  const std::vector<SkinRect> joined = JoinEqualRows(runs);
  const auto same = [&joined](const std::vector<SkinRect>& bands) {
    if (bands.size() != joined.size()) return false;
    for (size_t i = 0; i < bands.size(); ++i)
      if (bands[i].left != joined[i].left || bands[i].top != joined[i].top ||
          bands[i].right != joined[i].right || bands[i].bottom != joined[i].bottom)
        return false;
    return true;
  };
  if (!same(OpaqueBands(pixels.data(), w, h, w, key << 16))) std::abort();
  std::vector<uint32_t> upside(pixels.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      upside[size_t(h - 1 - y) * size_t(w) + size_t(x)] = pixels[size_t(y) * size_t(w) + size_t(x)];
  if (!same(OpaqueBands(upside.data() + size_t(h - 1) * size_t(w), w, h, -ptrdiff_t(w), key << 16)))
    std::abort();

  const int cell = in.below(8) - 1, cw = in.below(40000) - 100, ch = in.below(40000) - 100;
  const int sw = in.below(40000) - 100, sh = in.below(40000) - 100;
  if (const auto s = StripCellSource(cell, cw, ch, sw, sh)) {
    if (s->left < 0 || s->top != 0 || s->right > sw || s->bottom > sh || s->right <= s->left ||
        s->bottom <= s->top)
      std::abort();
  }

  std::wstring text;
  while (in.more()) {
    const uint8_t b = in.byte();
    text += b < 8 ? L"\r\n "[b % 3] : wchar_t(b);
  }
  const std::vector<std::wstring> lines = TreeItemLines(text);
  for (const std::wstring& line : lines) {
    if (line.empty() || line.front() == L' ' || line.back() == L' ' ||
        line.find(L"\r\n") != std::wstring::npos)
      std::abort();
  }
  const SkinRect rect{0, 0, 200, 40};
  for (size_t i = 0; i < lines.size(); ++i) {
    const SkinRect band = TreeLineBand(rect, int(i), int(lines.size()));
    if (band.top < rect.top || band.bottom > rect.bottom || band.bottom < band.top) std::abort();
  }
  const int end = StopCharSelectionEnd(text, L"/-");
  if (end < 0 || end > int(text.size())) std::abort();
  return 0;
}
