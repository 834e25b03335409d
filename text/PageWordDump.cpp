/*
 * Prints a page's chained words, then its image boxes, as tab-separated text lines for inspection.
 */
#include "text/PageWordDump.h"

#include <cstdio>

#include "engine/core/base/Utf8.h"
#include "text/PageText.h"

std::string FormatPageWords(const PageText* text) {
  std::string out;
  char buf[160];
  for (const PageWord* w = text->firstWord; w; w = w->next) {
    // Characters go straight to the string because a word's length is not bounded by buf, which
    // takes only the numeric part.
    for (int i = 0; i < w->length; ++i) appendUtf8(out, w->chars[i]);
    snprintf(buf, sizeof buf, "\t%.2f %.2f %.2f %.2f\trot=%d size=%.2f flags=0x%x\n", w->xMin, w->yMin,
             w->xMax, w->yMax, w->rotation, w->fontSize, w->flags);
    out += buf;
  }
  for (int i = 0; i < text->imageBoxes->length; ++i) {
    const PageImageBox* b = (const PageImageBox*)text->imageBoxes->items[i];
    snprintf(buf, sizeof buf, "image %d %d R\t%d %d %d %d\n", b->ref.num, b->ref.gen, b->xMin, b->yMin,
             b->xMax, b->yMax);
    out += buf;
  }
  return out;
}
