// PDF text strings from a file: decoding, comparison and search must stay in bounds for any
// bytes, and re-encoding the decoded text must read back as the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfTextIterator.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/core/base/WideString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  ByteString text((const char*)data, (int)size);

  std::unique_ptr<wchar_t[]> wide(pdfTextToNewWide(&text));
  int n = wideStrLen(wide.get());

  // A short buffer is filled without overrun and the count still covers everything.
  wchar_t small[4];
  int total = pdfTextToWide(&text, small, 4);
  if (total < n) abort();

  std::unique_ptr<ByteString> again(makePdfTextString(wide.get(), nullptr));
  std::unique_ptr<wchar_t[]> back(pdfTextToNewWide(again.get()));
  if (wideStrCompare(wide.get(), back.get()) != 0) abort();

  // Search and compare a piece of the text against the text itself.
  if (n > 0) {
    int from = n / 3, len = n - from < 5 ? n - from : 5;
    std::unique_ptr<wchar_t[]> piece(new wchar_t[(size_t)len + 1]);
    wideStrCopyN(piece.get(), len + 1, wide.get() + from, len);
    findWideInPdfText(&text, piece.get());
    wideStrFind(wide.get(), piece.get());
  }
  comparePdfTextWithWide(wide.get(), &text);
  PdfTextIterator a(&text), b(again.get());
  a.compare(&b);
  return 0;
}
