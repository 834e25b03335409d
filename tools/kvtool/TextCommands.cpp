// kvtool words FILE [--page N]: the words the text-extraction device finds on each page, in
// content order: the text (UTF-8), the box, the direction, the font size and the flags.
// kvtool blocks FILE [--page N]: the block trees of each page's layout in reading order, with
// boxes and the first words of every leaf.
// kvtool text FILE [--page N]: each page's text in reading order as copied text reads it: lines
// that break end in CR LF, words are joined by single spaces; a form feed ends every page.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>

#include "engine/core/base/Utf8.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/render/PageRender.h"
#include "text/CTextSelection.h"
#include "text/CTextService.h"
#include "text/PageTextBlock.h"
#include "text/PageWordDump.h"
#include "text/TextOutputDev.h"
#include "tools/kvtool/DocumentOpener.h"

namespace {

// The command's FILE opened, and the pages of --page N in first..last (last -1 without it, for
// every page); null, the exit code in code, when the arguments are short or the file does not
// open.
std::unique_ptr<PdfDocument> openForPages(int argc, char** argv, const char* command, int* first, int* last,
                                          int* code) {
  if (argc < 1) {
    fprintf(stderr, "usage: kvtool %s FILE [--page N]\n", command);
    *code = 2;
    return nullptr;
  }
  *first = 1;
  *last = -1;
  for (int i = 1; i + 1 < argc; ++i) {
    if (!strcmp(argv[i], "--page")) *first = *last = atoi(argv[++i]);
  }
  std::unique_ptr<PdfDocument> doc = openDocumentOrSay(argv[0]);
  *code = doc ? 0 : 1;
  return doc;
}

// Runs a command that reads its pages through the text service: visit(service, page) for each
// page asked for.
template <class Visit>
int forEachServicePage(int argc, char** argv, const char* command, Visit visit) {
  int first, last, code;
  std::unique_ptr<PdfDocument> doc = openForPages(argc, argv, command, &first, &last, &code);
  if (!doc) return code;
  CTextService service(doc.get());
  if (last < 0) last = service.pageCount;
  for (int p = first; p <= last && p <= service.pageCount; ++p) visit(service, p);
  return 0;
}

}  // namespace

int runWords(int argc, char** argv) {
  int first, last, code;
  std::unique_ptr<PdfDocument> doc = openForPages(argc, argv, "words", &first, &last, &code);
  if (!doc) return code;
  if (last < 0) last = doc->getNumPages();
  TextOutputDev device;
  for (int p = first; p <= last && p <= doc->getNumPages(); ++p) {
    renderPage(doc.get(), p, &device, PageRenderParams(), nullptr);
    PageText* text = device.takeText();
    printf("page %d\n", p);
    fputs(FormatPageWords(text).c_str(), stdout);
    delete text;
  }
  return 0;
}

int runText(int argc, char** argv) {
  return forEachServicePage(argc, argv, "text", [](CTextService& service, int p) {
    CTextPageCacheEntry* entry = service.LockPageText(p, false, true, true);
    std::string out;
    PtrList* words = entry ? entry->words->words : nullptr;
    if (words && words->length > 0) {
      PageWord* last = (PageWord*)words->items[words->length - 1];
      CTextSelection* all = service.SelectRange(entry, true, false, 0, 0, words->length - 1, last->length);
      for (int i = 0; all && i < all->textLength; ++i) {
        uint32_t c = all->text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < all->textLength && all->text[i + 1] >= 0xDC00 &&
            all->text[i + 1] <= 0xDFFF) {
          c = 0x10000 + ((c - 0xD800) << 10) + (all->text[++i] - 0xDC00u);
        }
        appendUtf8(out, c);
      }
      delete all;
      out += "\r\n";
    }
    service.UnlockPageText();
    out += '\f';
    fputs(out.c_str(), stdout);
  });
}

namespace {

void printBlock(const PageTextBlock* b, PtrList* words, const std::vector<int>& lines, int depth) {
  std::string first;
  if (!b->children && b->firstLine >= 0 && b->firstLine < (int)lines.size()) {
    int start = lines[b->firstLine];
    int end = b->lastLine + 1 < (int)lines.size() ? lines[b->lastLine + 1] : words->length;
    for (int i = start; i < end && first.size() < 40; ++i) {
      PageWord* w = (PageWord*)words->items[i];
      for (int k = 0; k < w->length; ++k) appendUtf8(first, w->chars[k]);
      first += ' ';
    }
  }
  printf("%*s%s %.1f %.1f %.1f %.1f size=%.1f%s%s group=%d item=%d%s%s\n", depth * 2, "",
         b->children ? (b->itemCount > 0 ? "group" : "container") : "leaf", b->xMin, b->yMin, b->xMax,
         b->yMax, b->fontSize, b->vertical ? " vertical" : "", b->direction == 2 ? " rtl" : "", b->groupId,
         b->itemNumber,
         b->children ? ""
                     : (" lines " + std::to_string(b->firstLine) + "-" + std::to_string(b->lastLine)).c_str(),
         first.empty() ? "" : ("  " + first).c_str());
  for (int i = 0; i < b->childCount(); ++i) printBlock(b->child(i), words, lines, depth + 1);
}

}  // namespace

int runBlocks(int argc, char** argv) {
  return forEachServicePage(argc, argv, "blocks", [](CTextService& service, int p) {
    printf("page %d\n", p);
    CTextPageCacheEntry* entry = service.LockPageText(p, false, true, true);
    if (entry && entry->blocks) {
      for (int i = 0; i < entry->blocks->length; ++i) {
        printBlock((const PageTextBlock*)entry->blocks->items[i], entry->words->words, *entry->lineStarts, 1);
      }
    }
    service.UnlockPageText();
  });
}
