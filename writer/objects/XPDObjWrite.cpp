// How a writer object becomes PDF syntax: the object line, the value by type, strings,
// names, reals, references and stream data.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/XBuffer.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/parser/PdfLexer.h"
#include "engine/core/parser/PdfParser.h"
#include "engine/core/security/DecryptStream.h"
#include "engine/core/stream/BaseStream.h"
#include "engine/core/stream/MemStream.h"
#include "writer/objects/XPDObj.h"

namespace {

const int copyBlockSize = 40960;
const int largeStream = 1048576;
// Values and containers nest at most this deep in the output; deeper ones are cut to null,
// as the parser cuts them on reading.
const int maxWriteDepth = 200;

// The bytes from the stream's start to the end of the file it lies in; -1 when unknown.
long long bytesAvailable(Stream* raw, CrossRefTable* table) {
  BaseStream* base = raw ? raw->getBaseStream() : nullptr;
  if (!base || !table || table->baseStream == nullptr) return -1;
  // Only data that lies in the document's file is bounded by it; streams made in memory
  // (edited values) are not.
  int kind = base->getStreamKind();
  if (kind == streamKindOther || kind != table->baseStream->getStreamKind()) return -1;
  long long end = (long long)table->start + table->getDataLength();
  long long avail = end - base->getStart();
  return avail < 0 ? 0 : avail;
}

// Copies up to limit bytes of s into buffer in blocks; answers the count that reached it.
long long copyBlocks(Stream* s, XBuffer* buffer, long long limit) {
  char* block = new char[copyBlockSize];
  long long copied = 0;
  while (copied < limit && buffer->error == 0) {
    int want = limit - copied < copyBlockSize ? (int)(limit - copied) : copyBlockSize;
    int got = s->readBlock(block, want);
    if (got <= 0) break;
    int put = buffer->putData(block, got);
    copied += put;
    if (put < got) break;
  }
  delete[] block;
  return copied;
}

struct WriteDepth {
  static thread_local int depth;
  WriteDepth() { ++depth; }
  ~WriteDepth() { --depth; }
  bool tooDeep() const { return depth > maxWriteDepth; }
};
thread_local int WriteDepth::depth = 0;

}  // namespace

Stream* undecodedSource(Stream* s) {
  for (int i = 0; s && i <= Stream::maxFilterChain + 2; ++i) {
    if (s->getBaseStream() == s) return s;
    if (dynamic_cast<DecryptStream*>(s)) return s;
    Stream* below = s->getSource();
    if (below == s) return s;
    s = below;
  }
  return s;
}

void formatWriterReal(double value, char* out) {
  if (std::isnan(value) || (value >= -1.175e-38 && value <= 1.175e-38)) {
    strcpy(out, "0.0");
    return;
  }
  if (value > 3.403e38) value = 3.403e38;
  if (value < -3.403e38) value = -3.403e38;
  auto trim = [](char* text) {
    int n = (int)strlen(text);
    if (!strchr(text, '.')) return;
    while (n > 0 && text[n - 1] == '0') text[--n] = 0;
    if (n > 0 && text[n - 1] == '.') {
      text[n++] = '0';
      text[n] = 0;
    }
  };
  // A value read from a file goes out as it was read: the fewest decimals, from five up to
  // twelve, that read back as the same double (within its last bits). Five decimals alone
  // would move 0.100006 to 0.10001, and a matrix or a coordinate moved by its fifth decimal
  // moves pixels.
  double noise = fabs(value) * 4.5e-16;
  for (int decimals = 5; decimals <= 12; ++decimals) {
    snprintf(out, 96, "%.*f", decimals, value);
    if (fabs(strtod(out, nullptr) - value) <= noise) {
      trim(out);
      return;
    }
  }
  // Values of more digits than that are computed ones (a third, a float's binary fraction):
  // they get five decimals, unless five drop the digits of a small value (a glyph matrix entry
  // of 0.000488281 would become 0.00049, scaling every glyph): a value that changes by more
  // than 1e-5 of its magnitude (the power of ten at or above it) gets as many decimals as its
  // single-precision value needs, still without an exponent.
  snprintf(out, 96, "%.5f", value);
  trim(out);
  double written = strtod(out, nullptr);
  double magnitude = pow(10.0, ceil(log10(fabs(value))));
  if (fabs(written - value) <= 1e-5 * magnitude) return;
  float target = (float)value;
  for (int decimals = 6; decimals <= 60; ++decimals) {
    snprintf(out, 96, "%.*f", decimals, value);
    if ((float)strtod(out, nullptr) == target) break;
  }
  trim(out);
}

void appendWriterName(XBuffer* buffer, const char* name) {
  char run[128];
  int n = 0;
  for (const unsigned char* p = (const unsigned char*)name; *p; ++p) {
    unsigned char c = *p;
    if (n > 100) {
      buffer->putData(run, n);
      n = 0;
    }
    if (c < 0x21 || c > 0x7E || strchr("#%()/<>[]{}", c)) {
      n += snprintf(run + n, sizeof run - n, "#%02X", c);
    } else {
      run[n++] = (char)c;
    }
  }
  if (n > 0) buffer->putData(run, n);
}

void XPDObj::writeString(XBuffer* buffer, const char* bytes, int length) {
  XBuffer* encrypted = nullptr;
  if (buffer->encryptString) {
    encrypted = new XBuffer((unsigned)length, 4096);
    encrypted->putData(bytes, length);
    int n = buffer->encryptString(buffer->encryptStringUser, encrypted, num, gen);
    if (n > 0 && n <= encrypted->length) {
      bytes = (const char*)encrypted->data;
      length = n;
    } else if (n == 0) {
      length = 0;
    }
  }
  ByteString text("(", 1);
  for (int i = 0; i < length; ++i) {
    unsigned char c = (unsigned char)bytes[i];
    if (c >= 0x80) {
      char octal[8];
      snprintf(octal, sizeof octal, "\\%03o", (unsigned)c);
      text.append(octal);
      continue;
    }
    switch (c) {
      case 0x0A:
        text.append("\\n");
        break;
      case 0x0D:
        text.append("\\r");
        break;
      case 0x09:
        text.append("\\t");
        break;
      case 0x08:
        text.append("\\b");
        break;
      case 0x0C:
        text.append("\\f");
        break;
      case '(':
      case ')':
      case '\\':
        text.append('\\');
        text.append((char)c);
        break;
      default:
        text.append((char)c);
    }
  }
  text.append(')');
  buffer->putData(text.data, text.length);
  delete encrypted;
}

void XPDObj::writeRef(XBuffer* buffer, int refNum, int refGen) {
  CrossRefTable* table = getTable();
  if (!table) {
    buffer->printf("%d %d R", refNum, refGen);
    return;
  }
  if (refNum >= 1 && refNum < table->size && !(table->entries[refNum].flags & xrefFlagWriterDeleted)) {
    const CrossRefEntry& e = table->entries[refNum];
    buffer->printf("%d %d R", e.writerData[0], e.type == xrefEntryCompressed ? 0 : e.writerData[1]);
  } else {
    buffer->putString("0 0 R");
  }
}

bool XPDObj::skipDictValue(const PdfObject* v) const {
  if (v->isRef()) {
    CrossRefTable* table = getTable();
    if (!table) return false;
    int n = v->getRefNum();
    return n < 0 || n >= table->size || (table->entries[n].flags & xrefFlagWriterDeleted);
  }
  if (v->isXPDObj()) return v->getXPDObj() && v->getXPDObj()->state < 0;
  return false;
}

void XPDObj::writeDictEntries(XBuffer* buffer, const PdfObject* dictObj, bool isStreamDict) {
  PdfDict* dict = dictObj->isStream() ? dictObj->getStream()->getDictionary() : dictObj->getDict();
  if (!dict) return;
  for (int i = 0; i < dict->getLength(); ++i) {
    const char* key = dict->getKey(i);
    if (!key || !*key) continue;
    if (isStreamDict && (strcmp(key, "Length") == 0 || strcmp(key, "Encrypt") == 0)) continue;
    PdfObject v;
    dict->getValueRaw(i, &v);
    if (!skipDictValue(&v)) {
      buffer->putString("/");
      appendWriterName(buffer, key);
      writeValue(buffer, &v, true);
    }
    v.release();
    if (buffer->error) break;
  }
}

void XPDObj::writeValue(XBuffer* buffer, const PdfObject* v, bool leadingSpace) {
  if (!buffer || buffer->error || !v) return;
  if (buffer->perObject && buffer->perObject(this, buffer->perObjectUser, buffer, v) > 0) return;
  WriteDepth depth;
  const char* space = leadingSpace ? " " : "";
  if (depth.tooDeep()) {
    buffer->printf("%snull", space);
    return;
  }
  switch (v->type) {
    case pdfBoolean:
      buffer->printf("%s%s", space, v->getBool() ? "true" : "false");
      break;
    case pdfInteger:
      buffer->printf("%s%d", space, v->getInt());
      break;
    case pdfReal: {
      char text[96];
      formatWriterReal(v->getReal(), text);
      buffer->printf("%s%s", space, text);
      break;
    }
    case pdfString: {
      ByteString* s = v->getString();
      writeString(buffer, s ? s->data : "", s ? s->length : 0);
      break;
    }
    case pdfName:
      buffer->putString("/");
      appendWriterName(buffer, v->getName());
      break;
    case pdfArray: {
      buffer->putString("[");
      PdfArray* a = v->getArray();
      for (int i = 0; a && i < a->getLength() && !buffer->error; ++i) {
        PdfObject item;
        a->getRaw(i, &item);
        writeValue(buffer, &item, i > 0);
        item.release();
      }
      buffer->putString("]");
      break;
    }
    case pdfDictionary:
      buffer->putString("<<");
      writeDictEntries(buffer, v, false);
      buffer->putString(">>");
      break;
    case pdfStream:
      writeStream(buffer, v);
      break;
    case pdfRef:
      buffer->putString(space);
      writeRef(buffer, v->getRefNum(), v->getRefGen());
      break;
    case pdfCmd:
      buffer->printf(" %s\n", v->getCmd());
      break;
    case pdfXPDObj: {
      XPDObj* target = v->getXPDObj();
      buffer->printf("%s%d %d R", space, target ? target->num : 0, target ? target->gen : 0);
      break;
    }
    default:
      buffer->printf("%snull", space);
      break;
  }
}

void XPDObj::writeStream(XBuffer* buffer, const PdfObject* v) {
  Stream* stream = v->getStream();
  PdfDict* dict = stream ? stream->getDictionary() : nullptr;
  if (!stream || (!(flags & xpdObjObjectStream) && dict && dict->hasType("ObjStm"))) {
    buffer->putString("null\n");
    return;
  }
  buffer->putString("<<");
  writeDictEntries(buffer, v, true);
  if (buffer->error) return;

  CrossRefTable* table = getTable();
  Stream* raw = undecodedSource(stream);
  long long length = raw->getLength();
  long long avail = bytesAvailable(raw, table);
  if (length < 0) length = 0;
  bool plain = raw->getBaseStream() == raw && !buffer->encryptString;
  // A Length beyond the end of the file cannot be honoured: what the file holds is written,
  // with its true length.
  if (plain && avail >= 0 && length > avail) length = avail;

  if (!plain && length > largeStream && buffer->encryptStream) {
    Stream* enc = buffer->encryptStream(buffer->encryptStreamUser, raw, num, gen);
    if (enc) {
      long long encLength = enc->getLength();
      buffer->printf("/Length %lld>>\nstream\r\n", encLength);
      enc->reset();
      long long copied = copyBlocks(enc, buffer, encLength);
      buffer->putString("\r\nendstream\n");
      delete enc;
      if (copied != encLength && buffer->error == 0) {
        reportError(errIOError, buffer->length, "Wrong stream length in object {0:d}", origNum);
        buffer->error = 10;
      }
      return;
    }
  }

  if (!plain) {
    long long initial = length;
    if (avail >= 0 && initial > avail) initial = avail;
    XBuffer data((unsigned)(initial > 0 ? initial : 0), initial > largeStream ? largeStream : 4096);
    raw->reset();
    copyBlocks(raw, &data, (long long)0x7FFFFFFF);
    raw->close();
    int n = data.length;
    if (data.error) {
      reportError(errIOError, -1, "Stream data of object {0:d} does not fit", origNum);
      buffer->error = 10;
      return;
    }
    if (buffer->encryptString) {
      n = buffer->encryptString(buffer->encryptStringUser, &data, num, gen);
      if (n < 0 || n > data.length) n = data.length;
    }
    buffer->printf("/Length %d>>\nstream\r\n", n);
    buffer->putData(data.data, n);
    buffer->putString("\r\nendstream\n");
    return;
  }

  buffer->printf("/Length %lld>>\nstream\r\n", length);
  raw->reset();
  long long copied = copyBlocks(raw, buffer, length);
  raw->close();
  buffer->putString("\r\nendstream\n");
  if (copied != length && buffer->error == 0) {
    // The data came up short of what the dictionary announces: the output would lie, so the
    // save fails and names the object.
    reportError(errIOError, buffer->length, "Wrong stream length in object {0:d}", origNum);
    buffer->error = 10;
  }
}

void XPDObj::writeObjectBody(XBuffer* buffer, const PdfObject* v) {
  if (v->isOverBudget()) {
    reportError(errIOError, buffer->length, "Object {0:d} is too large to read within the document's budget",
                origNum);
    buffer->error = xpdObjErrorOverBudget;
    return;
  }
  writeValue(buffer, v, false);
  if (v->isStream()) {
    buffer->putString("endobj\n");
  } else {
    buffer->putString("\nendobj\n");
  }
}

void XPDObj::write(XBuffer* buffer) {
  if (!buffer) return;
  // The encryption dictionary, and streams the document keeps in the clear, go out as they are.
  auto dropHooks = [&](bool clear) {
    if (!clear) return;
    buffer->encryptString = nullptr;
    buffer->encryptStream = nullptr;
  };
  int (*stringHook)(void*, XBuffer*, int, int) = buffer->encryptString;
  Stream* (*streamHook)(void*, Stream*, int, int) = buffer->encryptStream;
  buffer->printf("%d %d obj\n", num, gen);
  CrossRefTable* table = getTable();
  bool clear = (flags & xpdObjWriteInClear) != 0;
  if (value) {
    if (!clear && table && value->isStream() && value->getStream()->getDictionary()) {
      clear = DecryptStream::isStoredInClear(value->getStream()->getDictionary(), table->encryptMetadata, 0);
    }
    dropHooks(clear);
    writeObjectBody(buffer, value);
  } else if (rawData) {
    if (!stringHook) {
      buffer->putData(rawData->data, rawData->length);
      buffer->putString("\nendobj\n");
    } else {
      char* copy = (char*)malloc(rawData->length > 0 ? rawData->length : 1);
      memcpy(copy, rawData->data, rawData->length > 0 ? rawData->length : 0);
      PdfObject none;
      MemStream* mem = new MemStream(copy, 0, rawData->length, &none, true);
      PdfParser parser(nullptr, new PdfLexer(nullptr, mem), false);
      PdfObject parsed;
      parser.getObject(&parsed);
      writeObjectBody(buffer, &parsed);
      parsed.release();
    }
  } else if (!doc || origNum == 0 || (flags & xpdObjNotInUse) || !table) {
    buffer->putString("null\nendobj\n");
  } else {
    PdfObject source;
    table->fetch(origNum, origGen, &source);
    if (!clear && source.isStream() && source.getStream()->getDictionary()) {
      clear = table->encrypted &&
              DecryptStream::isStoredInClear(source.getStream()->getDictionary(), table->encryptMetadata, 0);
    }
    dropHooks(clear);
    writeObjectBody(buffer, &source);
    source.release();
  }
  buffer->encryptString = stringHook;
  buffer->encryptStream = streamHook;
}
