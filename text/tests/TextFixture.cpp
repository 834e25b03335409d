/*
 * Writes small PDF documents to a temporary file and opens them behind a page text service, so
 * that tests can state a page as a content stream and read the result as a string. The show
 * functions make the streams, and the TextDoc constructor sets them among a fixed table of fonts
 * and an image, then opens the file. The readers at the end go through withEntry, which holds the
 * page lock while a callback looks at the entry. A test has to check ok() first, because the
 * service is null when the document did not open.
 */
#include "text/tests/TextFixture.h"

#include <cstdio>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/Utf8.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/threads/ArticleList.h"
#include "text/CTextSelection.h"
#include "text/CTextService.h"
#include "text/PageTextBlock.h"
#include "text/PageWord.h"

namespace texttest {

namespace {

// Prints six significant digits without trailing zeros: 12 gives "12" and 72.4 gives "72.4". Keep
// values below a million, since %g then turns to exponents, which PDF numbers do not allow.
std::string number(double v) {
  char buf[32];
  snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Code = Unicode for the blocks the fixtures write: Latin, Hangul jamo, CJK symbols and
// ideographs, Hangul syllables.
std::string identityToUnicode() {
  // Each high byte becomes one range of 256 codes, such as <AC00> to <ACFF>, so only the low byte
  // varies within a range. To write characters from another block, add its high byte here; the
  // count in the map follows the list.
  std::vector<int> highs = {0x00, 0x03, 0x05, 0x06, 0x11, 0x30, 0x31};
  for (int h = 0x4E; h <= 0x9F; ++h) highs.push_back(h);
  for (int h = 0xAC; h <= 0xD7; ++h) highs.push_back(h);
  std::string ranges;
  char buf[64];
  for (int h : highs) {
    snprintf(buf, sizeof buf, "<%02X00> <%02XFF> <%02X00>\n", h, h, h);
    ranges += buf;
  }
  std::string cmap =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /KvUnicode def "
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "1 begincodespacerange <0000> <FFFF> endcodespacerange\n" +
      std::to_string(highs.size()) + " beginbfrange\n" + ranges +
      "endbfrange endcmap CMapName currentdict /CMap defineresource pop end end\n";
  return streamObject(cmap);
}

}  // namespace

// The literal goes into the PDF string as it is, so octal escapes such as \264 work and the caller
// must escape unbalanced parentheses. BT resets the text matrix, which makes x and y page
// positions whatever came before.
std::string show(const char* font, double size, double x, double y, const std::string& literal) {
  return std::string("BT /") + font + " " + number(size) + " Tf " + number(x) + " " + number(y) + " Td (" +
         literal + ") Tj ET\n";
}

std::string showUnicode(const char* font, double size, double x, double y, const std::u32string& text) {
  std::string hex;
  char buf[8];
  for (char32_t c : text) {
    // Four hex digits make one two-byte code, as the Identity encodings of K1 and V1 expect. Only
    // the low 16 bits are kept, so the text has to stay within U+FFFF.
    snprintf(buf, sizeof buf, "%04X", (unsigned)c & 0xFFFF);
    hex += buf;
  }
  return std::string("BT /") + font + " " + number(size) + " Tf " + number(x) + " " + number(y) + " Td <" +
         hex + "> Tj ET\n";
}

// Converts each unit by itself and does not join surrogate pairs.
std::string utf8(const uint16_t* units, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) appendUtf8(out, units[i]);
  return out;
}

std::string utf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) appendUtf8(out, (unsigned)c);
  return out;
}

TextDoc::TextDoc(const std::vector<std::string>& pages, const std::string& pageExtra,
                 const std::string& catalogExtra, const std::vector<std::string>& extraObjects) {
  // Object n sits at index n - 1. The table ends just before the number that one more page would
  // take.
  std::vector<std::string> objects(pageObject((int)pages.size()) - 1);
  std::string kids;
  for (size_t i = 0; i < pages.size(); ++i) kids += std::to_string(pageObject((int)i)) + " 0 R ";
  objects[0] = "<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>";
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) +
               " /MediaBox [0 0 612 792] >>";
  objects[2] =
      "<< /Font << /F1 4 0 R /F2 5 0 R /F3 6 0 R /F4 18 0 R /K1 7 0 R /V1 8 0 R >> "
      "/XObject << /Im 19 0 R >> >>";
  objects[3] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
  objects[4] = "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>";
  objects[5] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>";
  objects[6] =
      "<< /Type /Font /Subtype /Type0 /BaseFont /KvUnicode /Encoding /Identity-H /DescendantFonts [9 0 R] "
      "/ToUnicode 10 0 R >>";
  // Shares the descendant font and Unicode map with K1; only Identity-V differs, which sets the
  // text vertically.
  objects[7] =
      "<< /Type /Font /Subtype /Type0 /BaseFont /KvUnicode /Encoding /Identity-V /DescendantFonts [9 0 R] "
      "/ToUnicode 10 0 R >>";
  // Without a width list, each glyph takes the default 1000 units, one em: three Hangul syllables
  // at size 12 cover 36 points.
  objects[8] =
      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /KvUnicode /CIDSystemInfo << /Registry (Adobe) "
      "/Ordering (Identity) /Supplement 0 >> /FontDescriptor 11 0 R /DW 1000 /CIDToGIDMap /Identity >>";
  objects[9] = identityToUnicode();
  objects[10] =
      "<< /Type /FontDescriptor /FontName /KvUnicode /Flags 4 /FontBBox [0 -120 1000 880] /ItalicAngle 0 "
      "/Ascent 880 /Descent -120 /CapHeight 700 /StemV 80 >>";
  // Extra objects fill the numbers from firstExtraObject to 17, and those that do not fit are left
  // out, because 18 and 19 are the font F4 and the image.
  for (size_t i = 0; i < extraObjects.size() && firstExtraObject + i < 18; ++i) {
    objects[firstExtraObject - 1 + i] = extraObjects[i];
  }
  // Unused numbers become null objects, so that the table has no empty bodies.
  for (int i = firstExtraObject - 1; i < 17; ++i) {
    if (objects[i].empty()) objects[i] = "null";
  }
  std::string widths;
  for (int i = 1; i <= 255; ++i) widths += "600 ";
  // Codes 1 to 3 are the ligatures ffi, fl and fi, and 4 to 6 are Hebrew letters. The other codes
  // follow WinAnsi, and all are 600 units wide, 7.2 points at size 12.
  objects[17] =
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 1 /LastChar 255 /Widths [" + widths +
      "] /Encoding << /BaseEncoding /WinAnsiEncoding /Differences [1 /ffi /fl /fi 4 /afii57664 /afii57665 "
      "/afii57666] >> >>";
  objects[18] =
      "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 "
      "/Length 1 >>\nstream\n\x80\nendstream";
  for (size_t i = 0; i < pages.size(); ++i) {
    int num = pageObject((int)i);
    // The page is object num and its content num + 1, which is index num in the table.
    objects[num - 1] = "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(num + 1) +
                       " 0 R /Resources 3 0 R " + pageExtra + " >>";
    objects[num] = streamObject(pages[i]);
  }
  file = std::make_unique<TempFile>(makePdf(objects));
  doc = std::make_unique<PdfDocument>(new ByteString(file->path.c_str()), nullptr);
  // Leaving here keeps the service null, and that is what ok() reports.
  if (!doc->isOk()) return;
  service = std::make_unique<CTextService>(doc.get());
  PdfCatalog* catalog = doc->getCatalog();
  // Only a test that passes a /Threads array in catalogExtra gets articles. The service borrows
  // the pointer; the list stays owned by this object.
  if (catalog->getThreads()->isArray()) {
    articles = std::make_unique<ArticleList>(catalog->getThreads(), catalog);
    service->articles = articles.get();
  }
}

// Users go before what they use: the service points to the articles and the document, and the
// articles were built from the document's catalog.
TextDoc::~TextDoc() {
  service.reset();
  articles.reset();
  doc.reset();
}

bool TextDoc::ok() const { return service != nullptr; }

// The entry is meant for use inside the callback only, while the lock is held, so callers copy out
// what they need as strings.
void TextDoc::withEntry(int page, const std::function<void(CTextPageCacheEntry*)>& fn) {
  CTextPageCacheEntry* entry = service->LockPageText(page, true, true, true);
  fn(entry);
  service->UnlockPageText();
}

namespace {

std::string outline(const PageTextBlock* b, bool item) {
  std::string out = item ? "#" + std::to_string(b->itemNumber) + ":" : "";
  if (!b->children) return out + "lines " + std::to_string(b->firstLine) + "-" + std::to_string(b->lastLine);
  out += "(";
  for (int i = 0; i < b->childCount(); ++i) {
    if (i > 0) out += " ";
    out += outline(b->child(i), b->itemCount > 0);
  }
  return out + ")";
}

}  // namespace

std::string TextDoc::blocks(int page) {
  std::string out;
  withEntry(page, [&](CTextPageCacheEntry* entry) {
    if (!entry || !entry->blocks) return;
    for (int i = 0; i < entry->blocks->length; ++i) {
      if (i > 0) out += " | ";
      out += outline((const PageTextBlock*)entry->blocks->items[i], false);
    }
  });
  return out;
}

std::string TextDoc::text(int page) {
  std::string out;
  withEntry(page, [&](CTextPageCacheEntry* entry) {
    // An empty page returns here, since the index of its last word would be -1.
    if (!entry || entry->words->words->length == 0) return;
    PtrList* words = entry->words->words;
    PageWord* last = (PageWord*)words->items[words->length - 1];
    // Selects from before the first character to after the last one: the end offset is the length
    // of the last word, not the index of its last character.
    CTextSelection* all = service->SelectRange(entry, true, false, 0, 0, words->length - 1, last->length);
    if (all) out = utf8(all->text, all->textLength);
    delete all;
  });
  return out;
}

}  // namespace texttest
