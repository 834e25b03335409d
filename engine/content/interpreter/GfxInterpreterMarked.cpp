// Marked content: optional-content sections switch visibility, Span sections carry the
// actual text of what they draw.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/content/interpreter/oplist/GfxOpContentOps.h"
#include "engine/content/interpreter/oplist/GfxOpList.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfDocEncoding.h"
#include "engine/core/base/PtrList.h"
#include "engine/content/graphics/OCMembership.h"

// The Unicode values of an ActualText string: UTF-16BE after a byte-order mark, otherwise one
// byte per value through PDFDocEncoding. A trailing odd byte is ignored.
static unsigned int* actualTextValues(const ByteString* s, int* length) {
  const unsigned char* p = (const unsigned char*)s->data;
  int n = s->length;
  unsigned int* values;
  if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
    *length = (n - 2) / 2;
    values = (unsigned int*)memAllocArray(*length > 0 ? *length : 1, (int)sizeof(unsigned int));
    for (int i = 0; i < *length; ++i) values[i] = ((unsigned int)p[2 + 2 * i] << 8) | p[3 + 2 * i];
  } else {
    *length = n;
    values = (unsigned int*)memAllocArray(n > 0 ? n : 1, (int)sizeof(unsigned int));
    for (int i = 0; i < n; ++i) values[i] = pdfDocEncodingToUnicode(p[i]);
  }
  return values;
}

void GfxInterpreter::opBeginMarkedContent(PdfObject* args, int nArgs) {
  int kind = 2;
  OCMembership* membership = nullptr;
  unsigned int* text = nullptr;
  int length = 0;
  const char* tag = args[0].getName();
  if (nArgs == 2 && !strcmp(tag, "OC") && args[1].isName()) {
    membership = findProperties(args[1].getName());
    if (membership) kind = 0;
  }
  if (kind == 2 && nArgs == 2 && !strcmp(tag, "Span") && args[1].isDict()) {
    PdfObject actual;
    args[1].getDict()->lookup("ActualText", &actual);
    if (actual.isString()) {
      text = actualTextValues(actual.getString(), &length);
      kind = 1;
    }
    actual.release();
  }
  if (opList) {
    // The op keeps the membership, so that visibility is decided at each replay.
    opList->append(new GfxOpBeginMarkedContent(kind, membership, text, length));
    return;
  }
  pushMarkedContent(kind, membership, text, length);
  free(text);
  if (membership) membership->decRef();
}

void GfxInterpreter::opEndMarkedContent(PdfObject*, int) {
  if (opList)
    opList->append(new GfxOpEndMarkedContent());
  else
    popMarkedContent();
}

void GfxInterpreter::opMarkPoint(PdfObject* args, int numArgs) {
  // A marked point draws nothing; it shows only in the trace of the print-commands setting.
  if (!printCommands) return;
  printf("  mark point: %s ", args[0].getName());
  if (numArgs == 2) args[1].printTo(stdout);
  printf("\n");
  fflush(stdout);
}

void GfxInterpreter::pushMarkedContent(int kind, OCMembership* membership, unsigned int* text, int length) {
  MarkEntry* entry = new MarkEntry;
  entry->kind = kind;
  entry->wasVisible = contentVisible;
  if (kind == 0) {
    contentVisible = contentVisible && membership && membership->isVisible();
  } else if (kind == 1) {
    device->beginActualText(state, text, length);
  }
  markStack->append(entry);
}

void GfxInterpreter::popMarkedContent() {
  if (markStack->length == 0) {
    reportError(errSyntaxWarning, streamPosition(), "Mismatched EMC operator");
    return;
  }
  MarkEntry* entry = (MarkEntry*)markStack->remove(markStack->length - 1);
  if (entry->kind == 0) {
    contentVisible = entry->wasVisible;
  } else if (entry->kind == 1) {
    device->endActualText(state);
  }
  delete entry;
}
