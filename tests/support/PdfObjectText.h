/*
 * Turns objects into short strings by recursing through arrays and dictionaries, and gathers a
 * stream's bytes into one string. References are printed as numbers and not followed, so objects
 * that refer to each other in a circle still end. A stream object inside a value shows just as the
 * word stream; its data has to be asked for through streamText.
 */
#pragma once
// Objects as compact text for test expectations: [1 /A 3 0 R], <</K (v)>>, stream data read
// out whole.
#include <string>

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/stream/Stream.h"

inline std::string objectText(const PdfObject* obj) {
  char buf[64];
  switch (obj->type) {
    case pdfBoolean:
      return obj->getBool() ? "true" : "false";
    case pdfInteger:
      return std::to_string(obj->getInt());
    case pdfReal:
      // %g keeps six significant digits: 0.1234567 becomes 0.123457, and a real 2.0 prints as 2,
      // just like an integer.
      snprintf(buf, sizeof buf, "%g", obj->getReal());
      return buf;
    case pdfString:
      // Built from the stored length, so zero bytes survive; parentheses inside are not escaped.
      return "(" + std::string(obj->getString()->data, (size_t)obj->getString()->length) + ")";
    case pdfName:
      return std::string("/") + obj->getName();
    case pdfNull:
      return "null";
    case pdfArray: {
      std::string s = "[";
      PdfArray* a = obj->getArray();
      for (int i = 0; i < a->getLength(); ++i) {
        if (i) s += " ";
        s += objectText(&a->items[i]);
      }
      return s + "]";
    }
    case pdfDictionary: {
      std::string s = "<<";
      PdfDict* d = obj->getDict();
      for (int i = 0; i < d->getLength(); ++i) {
        // Entries keep the dictionary's own order, so expectations depend on it.
        s += std::string(i ? " /" : "/") + d->getKey(i) + " " + objectText(&d->entries[i].value);
      }
      return s + ">>";
    }
    case pdfStream:
      return "stream";
    case pdfRef:
      return std::to_string(obj->getRefNum()) + " " + std::to_string(obj->getRefGen()) + " R";
    case pdfCmd:
      return std::string("cmd:") + obj->getCmd();
    case pdfError:
      return "error";
    case pdfEof:
      return "eof";
    case pdfNone:
      return "none";
    default:
      return "?";
  }
}

// Reads a stream from its start to the end.
inline std::string streamText(Stream* s) {
  std::string out;
  char buf[4096];
  s->reset();
  int n;
  while ((n = s->readBlock(buf, (int)sizeof buf)) > 0) out.append(buf, (size_t)n);
  s->close();
  return out;
}
