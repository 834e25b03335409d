// kvtool outline FILE: the outline, one item per line: a mark ('-' open with children, '+'
// closed with children, '|' none), a tab per level (the top level has one), the title in
// quotes (UTF-8; quotes, backslashes, tabs and line ends escaped), a tab and the action ("goto page N /Fit
// ...", "goto name X = page ...", "uri ...", ..., or "none"). Items below a depth of 1000 are not printed;
// the walk opens every item.
#include <cstdio>
#include <string>
#include <vector>
#include <memory>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/Utf8.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/outline/PdfOutline.h"
#include "engine/document/outline/PdfOutlineItem.h"
#include "tools/kvtool/ActionText.h"
#include "tools/kvtool/DocumentOpener.h"

static const int maxPrintedDepth = 1000;

static std::string utf8Of(const ByteString* text) {
  if (!text) return "";
  wchar_t* wide = pdfTextToNewWide(text);
  std::string out;
  for (int i = 0; wide[i]; ++i) {
    unsigned c = (unsigned)wide[i] & 0xFFFF;
    // Surrogate pairs become one four-byte sequence; a lone surrogate becomes U+FFFD.
    if (c >= 0xD800 && c <= 0xDBFF && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF)
      c = 0x10000 + ((c - 0xD800) << 10) + (((unsigned)wide[++i] & 0xFFFF) - 0xDC00);
    else if (c >= 0xD800 && c <= 0xDFFF)
      c = 0xFFFD;
    if (c == '"' || c == '\\')
      out += std::string("\\") + (char)c;
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      appendUtf8(out, c);
  }
  delete[] wide;
  return out;
}

static std::string describe(PdfDocument* doc, PdfOutlineItem* item) {
  return describeAction(doc, item->getAction());
}

static void printItems(PdfDocument* doc, std::vector<PdfOutlineItem*>* items, int depth) {
  if (!items) return;
  if (depth >= maxPrintedDepth) {
    fprintf(stderr, "kvtool: outline deeper than %d levels; the rest is not printed\n", maxPrintedDepth);
    return;
  }
  for (PdfOutlineItem* item : *items) {
    item->open();
    bool kids = item->getKids() && !item->getKids()->empty();
    char mark = kids ? (item->isOpen() ? '-' : '+') : '|';
    printf("%c%s\"%s\"\t%s\n", mark, std::string(depth + 1, '\t').c_str(), utf8Of(item->getTitle()).c_str(),
           describe(doc, item).c_str());
    printItems(doc, item->getKids(), depth + 1);
  }
}

int runOutline(int argc, char** argv) {
  if (argc < 1) {
    fprintf(stderr, "usage: kvtool outline FILE\n");
    return 2;
  }
  std::unique_ptr<PdfDocument> doc = openDocumentOrSay(argv[0]);
  if (!doc) return 1;
  printItems(doc.get(), doc->getOutline()->getItems(), 0);
  return 0;
}
