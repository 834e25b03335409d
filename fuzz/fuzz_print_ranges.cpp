// The print dialog's page-range text over arbitrary characters: the pairs it makes stay inside
// the document, their text parses back to the same pairs, and the sequence and clipping over
// them never leave the selection.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "panels/PrintDialogRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int pages = data[0] % 50;  // 0 pages too
  std::wstring text;
  for (size_t i = 1; i + 1 < size; i += 2) text += static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
  kv::panels::PagePairs pairs;
  std::wstring normalised;
  if (!kv::panels::parsePageRanges(text, pages, nullptr, &pairs, &normalised)) return 0;
  for (size_t i = 0; i + 1 < pairs.size(); i += 2)
    if (pairs[i] < 1 || pairs[i + 1] < pairs[i] || (pages > 0 && pairs[i + 1] > pages)) std::abort();
  kv::panels::PagePairs again;
  std::wstring twice;
  if (!kv::panels::parsePageRanges(normalised, pages, nullptr, &again, &twice) || again != pairs ||
      twice != normalised)
    std::abort();
  const int total = kv::panels::totalSelectedPages(pairs);
  for (int n = 1; n <= total && n <= 200; ++n)
    if (kv::panels::pageAtSequence(pairs, n) < 1) std::abort();
  kv::panels::PagePairs clipped;
  if (kv::panels::clipPageRanges(&clipped, pairs, total / 2) != total / 2) std::abort();
  kv::panels::pageTextKey(text);
  kv::panels::printerStatusLine(static_cast<uint32_t>(size * 2654435761u), static_cast<uint32_t>(size),
                                nullptr);
  kv::panels::infoMessageText(text);
  return 0;
}
