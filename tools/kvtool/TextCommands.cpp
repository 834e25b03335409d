// kvtool words FILE [--page N]: the words the text-extraction device finds on each page, in
// content order: the text (UTF-8), the box, the direction, the font size and the flags.
// kvtool text FILE [--page N]: each page's text as copied text reads it, lines ended by CR LF.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>

#include "engine/core/base/Utf8.h"
#include "engine/document/PdfDocument.h"
#include "text/CTextService.h"
#include "text/TextOutputDev.h"
#include "tools/kvtool/DocumentOpener.h"

namespace {

// The page range of --page N (every page without it).
void pageRange(int argc, char** argv, int* first, int* last) {
  *first = 1;
  *last = -1;
  for (int i = 1; i + 1 < argc; ++i) {
    if (!strcmp(argv[i], "--page")) *first = *last = atoi(argv[++i]);
  }
}

}  // namespace

int runWords(int argc, char** argv) {
  if (argc < 1) {
    fprintf(stderr, "usage: kvtool words FILE [--page N]\n");
    return 2;
  }
  int first, last;
  pageRange(argc, argv, &first, &last);
  std::unique_ptr<PdfDocument> doc = openDocumentOrSay(argv[0]);
  if (!doc) return 1;
  if (last < 0) last = doc->getNumPages();
  TextOutputDev device;
  for (int p = first; p <= last && p <= doc->getNumPages(); ++p) {
    doc->displayPage(&device, p, 0, false, true, -1, -1, nullptr, nullptr, 72, 72);
    PageText* text = device.takeText();
    printf("page %d\n", p);
    for (PageWord* w = text->firstWord; w; w = w->next) {
      std::string s;
      for (int i = 0; i < w->length; ++i) appendUtf8(s, w->chars[i]);
      printf("%s\t%.2f %.2f %.2f %.2f\trot=%d size=%.2f flags=0x%x\n", s.c_str(), w->xMin, w->yMin, w->xMax,
             w->yMax, w->rotation, w->fontSize, w->flags);
    }
    for (int i = 0; i < text->imageBoxes->length; ++i) {
      PageImageBox* b = (PageImageBox*)text->imageBoxes->items[i];
      printf("image %d %d R\t%d %d %d %d\n", b->ref.num, b->ref.gen, b->xMin, b->yMin, b->xMax, b->yMax);
    }
    delete text;
  }
  return 0;
}

int runText(int argc, char** argv) {
  if (argc < 1) {
    fprintf(stderr, "usage: kvtool text FILE [--page N]\n");
    return 2;
  }
  int first, last;
  pageRange(argc, argv, &first, &last);
  std::unique_ptr<PdfDocument> doc = openDocumentOrSay(argv[0]);
  if (!doc) return 1;
  CTextService service(doc.get());
  if (last < 0) last = service.pageCount;
  for (int p = first; p <= last && p <= service.pageCount; ++p) {
    CTextPageCacheEntry* entry = service.LockPageText(p, false, true, true);
    std::string out;
    if (entry) {
      PtrList* words = entry->words->words;
      for (int i = 0; i < words->length; ++i) {
        PageWord* w = (PageWord*)words->items[i];
        for (int k = 0; k < w->length; ++k) appendUtf8(out, w->chars[k]);
        if (w->flags & WordLineEnd) out += "\r\n";
        else if (w->flags & WordSpaceAfter) out += ' ';
      }
    }
    service.UnlockPageText();
    out += '\f';
    fputs(out.c_str(), stdout);
  }
  return 0;
}
