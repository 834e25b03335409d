// kvtool outline FILE: the outline, one item per line: a mark ('-' open with children, '+'
// closed with children, '|' none), a tab per level (the top level has one), the title in
// quotes (UTF-8; quotes, backslashes, tabs and line ends escaped), a tab and the destination ("page N /Fit ...", "name", "action S" or "none").
// Items below a depth of 1000 are not printed; the walk opens every item.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/outline/PdfOutline.h"
#include "engine/document/outline/PdfOutlineItem.h"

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
    if (c == '"' || c == '\\') out += std::string("\\") + (char)c;
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c < 0x80) out += (char)c;
    else if (c < 0x800) out += {(char)(0xC0 | (c >> 6)), (char)(0x80 | (c & 0x3F))};
    else if (c < 0x10000) out += {(char)(0xE0 | (c >> 12)), (char)(0x80 | ((c >> 6) & 0x3F)), (char)(0x80 | (c & 0x3F))};
    else
      out += {(char)(0xF0 | (c >> 18)), (char)(0x80 | ((c >> 12) & 0x3F)), (char)(0x80 | ((c >> 6) & 0x3F)),
              (char)(0x80 | (c & 0x3F))};
  }
  delete[] wide;
  return out;
}

// A destination array: its page (by reference, or a number for remote documents) and view.
static std::string describeArray(PdfDocument* doc, PdfArray* array) {
  std::string out;
  PdfObject page;
  array->getRaw(0, &page);
  if (page.isRef()) out = "page " + std::to_string(doc->getCatalog()->findPage(page.getRefNum(), page.getRefGen()));
  else if (page.isInt()) out = "page " + std::to_string(page.getInt() + 1);
  else out = "page ?";
  page.release();
  for (int i = 1; i < array->getLength(); ++i) {
    PdfObject item;
    array->get(i, &item);
    char text[64];
    if (item.isName()) snprintf(text, sizeof text, " /%s", item.getName());
    else if (item.isNum()) snprintf(text, sizeof text, " %g", item.getNum());
    else snprintf(text, sizeof text, " null");
    out += text;
    item.release();
  }
  return out;
}

static std::string describeDest(PdfDocument* doc, PdfObject* dest) {
  if (dest->isArray()) return describeArray(doc, dest->getArray());
  ByteString* name = nullptr;
  if (dest->isString()) name = dest->getString()->copy();
  else if (dest->isName()) name = new ByteString(dest->getName());
  if (!name) return "none";
  PdfObject found;
  std::string out = "name " + std::string(name->data, name->length);
  if (doc->getCatalog()->findDestObject(name, &found)) out += " = " + describeArray(doc, found.getArray());
  found.release();
  delete name;
  return out;
}

static std::string describe(PdfDocument* doc, PdfOutlineItem* item) {
  if (!item->getDest()->isNull()) return describeDest(doc, item->getDest());
  PdfObject* action = item->getActionObject();
  if (!action->isDict()) return "none";
  PdfObject kind, dest;
  action->getDict()->lookup("S", &kind);
  std::string out = "action " + std::string(kind.isName() ? kind.getName() : "?");
  if (kind.isName("GoTo")) {
    action->getDict()->lookup("D", &dest);
    out = describeDest(doc, &dest);
  }
  kind.release();
  dest.release();
  return out;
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
  createRefCountLock();
  PdfDocument doc(new ByteString(argv[0]), nullptr);
  if (!doc.isOk()) {
    fprintf(stderr, "kvtool: cannot open %s (error %d)\n", argv[0], doc.getErrorCode());
    return 1;
  }
  printItems(&doc, doc.getOutline()->getItems(), 0);
  return 0;
}
