/*
 * Lays text out with a fixed advance per character and keeps streams and held objects in memory,
 * recording the requests so that tests can inspect them. A held object leaves makeHeldObject as an
 * XPDObj pointer that really points to a Held record, and fetchHeld turns such a pointer back into
 * its value. The constructor installs fetchHeld as the global fetch hook, so the layer built last
 * is the one that resolves pointers until it is destroyed. streamObjectText works apart from the
 * layer and reads a stream back through its filters.
 */
#include "engine/document/annots/tests/AnnotTestDoubles.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/stream/MemStream.h"

void FakeFontEmbedder::selectFont(GfxFontDict*, const char* daFontName) {
  selectedName = daFontName ? daFontName : "";
  selectedFont = 0;
}

namespace {

// Text as the Latin-1 bytes of a PDF literal string, with its delimiters escaped.
std::string literal(const std::wstring& text) {
  std::string out = "(";
  for (wchar_t c : text) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    // Characters from 256 up have no Latin-1 byte and print as a question mark, so each character
    // still takes one advance.
    out += c < 256 ? (char)c : '?';
  }
  return out + ")";
}

}  // namespace

double FakeFontEmbedder::drawText(PdfDict* fontResources, ByteString* out, const wchar_t* text, int length,
                                  int flags, double* usedWidth, double* usedHeight, double* fontSizeInOut,
                                  int combCells, double x0, double y0, double x1, double y1) {
  // The caller's size wins over the fontSize member, and the call is recorded with it before any
  // fitting below changes it.
  double size = fontSizeInOut ? *fontSizeInOut : fontSize;
  calls.push_back({std::wstring(text, length), flags, size, combCells, x0, y0, x1, y1, out == nullptr,
                   selectedName, mode, percentSetting});
  std::vector<std::wstring> lines(1);
  for (int i = 0; i < length; ++i) {
    if (text[i] == '\n' && !(flags & layoutSingleLine))
      lines.emplace_back();
    else if (text[i] != '\n')
      lines.back() += text[i];
  }
  size_t longest = 0;
  for (auto& l : lines) longest = std::max(longest, l.size());
  double boxW = x1 - x0, boxH = y1 - y0;
  // A size of zero or less asks for automatic sizing, which starts from the box height, or from 12
  // when the box has none, and may then shrink.
  if (size <= 0) size = boxH > 0 ? boxH : 12;
  if ((flags & layoutSingleLine) && (flags & (layoutShrink | layoutShrinkWidth)) && longest > 0) {
    // Ten characters at advance 0.5 in a box 40 wide and 12 high fit at 40 / 5 = 8 by width and 12
    // / 1.2 = 10 by height, so the size becomes 8.
    double fitW = boxW / (longest * advance);
    double fit = (flags & layoutShrinkWidth) ? fitW : std::min(fitW, boxH / 1.2);
    if (fit < size) size = fit;
  }
  // A box with negative width gives a negative fit, which is raised to zero here.
  if (size < 0) size = 0;
  double width = longest * advance * size, height = lines.size() * 1.2 * size;
  if (combCells > 0) width = boxW;
  if (usedWidth) *usedWidth = width;
  if (usedHeight) *usedHeight = height;
  if (fontSizeInOut) *fontSizeInOut = size;
  // This happens before the measuring return, so a measuring call adds the resource as well. The
  // content below names /Helv whatever font was selected.
  if (fontResources && !fontResources->find("Helv")) {
    PdfObject font;
    font.makeDict(nullptr);
    PdfObject v;
    font.getDict()->set("Type", v.makeName("Font"));
    font.getDict()->set("Subtype", v.makeName("Type1"));
    font.getDict()->set("BaseFont", v.makeName("Helvetica"));
    font.getDict()->set("Encoding", v.makeName("WinAnsiEncoding"));
    fontResources->set("Helv", &font);
  }
  if (!out) return height;
  out->append("q\n");
  if (!(flags & layoutNoClip))
    out->appendFormat("{0:.3f} {1:.3f} {2:.3f} {3:.3f} re\nW n\n", x0, y0, boxW, boxH);
  out->appendFormat("BT\n{0:d} Tz\n/Helv {1:.2f} Tf\n", percentSetting, size);
  double y = y1 - size;
  // The first baseline of a block centred in height: two lines of size 10 in a box from 0 to 30
  // are 24 high, so y is 3 + 2 + 12 = 17 and the second line falls at 5.
  if (flags & layoutMiddle) y = y0 + (boxH - height) / 2 + 0.2 * size + (lines.size() - 1) * 1.2 * size;
  double lastX = 0, lastY = 0;
  for (auto& l : lines) {
    double w = l.size() * advance * size;
    double x = x0;
    if (flags & layoutCenter)
      x = x0 + (boxW - w) / 2;
    else if (flags & layoutRight)
      x = x1 - w;
    if (combCells > 0) {
      double cell = boxW / combCells;
      for (size_t i = 0; i < l.size() && (int)i < combCells; ++i) {
        // Centres one character in its cell: 180 across 6 cells makes 30 each, and at size 12 a
        // character is 6 wide, so the first starts 12 from the left edge.
        double cx = x0 + cell * i + (cell - advance * size) / 2;
        out->appendFormat("{0:.3f} {1:.3f} Td {2:s} Tj\n", cx - lastX, y - lastY,
                          literal(l.substr(i, 1)).c_str());
        lastX = cx;
        lastY = y;
      }
    } else {
      // Td moves relative to the previous Td, not to the page, so the last position is subtracted
      // each time.
      out->appendFormat("{0:.3f} {1:.3f} Td {2:s} Tj\n", x - lastX, y - lastY, literal(l).c_str());
      lastX = x;
      lastY = y;
    }
    y -= 1.2 * size;
  }
  out->append("ET\nQ\n");
  return height;
}

// Removal only clears alive. The record stays allocated until the layer goes, so its address
// cannot be reused while old pointers to it are around.
struct FakeUpdateLayer::Held {
  PdfObject value;
  bool alive = true;
};

FakeUpdateLayer* FakeUpdateLayer::current = nullptr;

FakeUpdateLayer::FakeUpdateLayer(CrossRefTable* xref, bool withEmbedder) : xref(xref) {
  if (withEmbedder) embedder.reset(new FakeFontEmbedder());
  current = this;
  xpdObjFetchHook = fetchHeld;
}

FakeUpdateLayer::~FakeUpdateLayer() {
  // A layer built later may have taken over the hook, and then it must stay in place.
  if (current == this) {
    current = nullptr;
    xpdObjFetchHook = nullptr;
  }
  for (Held* h : held) {
    h->value.release();
    delete h;
  }
}

void FakeUpdateLayer::fetchHeld(XPDObj* object, PdfObject* out) {
  // An object that is unknown or removed therefore reads as null.
  out->makeNull();
  if (!current) return;
  for (Held* h : current->held) {
    if ((XPDObj*)h == object && h->alive) {
      out->release();
      h->value.copyTo(out);
    }
  }
}

// Takes over the caller's reference to dict, also on failure, where releasing dictObj gives it up.
bool FakeUpdateLayer::makeStream(PdfDict* dict, const char* data, int length, bool compress, PdfObject* out) {
  PdfObject dictObj;
  dictObj.type = pdfDictionary;
  dictObj.dict = dict;
  if (failStreams) {
    dictObj.release();
    return false;
  }
  streams.push_back({std::string(data, length), compress});
  std::string stored(data, length);
  PdfObject v;
  if (compress) {
    uLongf size = compressBound(length);
    std::string packed(size, '\0');
    compress2((Bytef*)&packed[0], &size, (const Bytef*)data, length, 6);
    packed.resize(size);
    stored = packed;
    dict->set("Filter", v.makeName("FlateDecode"));
  }
  dict->set("Length", v.makeInt((int)stored.size()));
  // The extra byte keeps the request above zero when the stream is empty.
  char* block = (char*)malloc(stored.size() + 1);
  memcpy(block, stored.data(), stored.size());
  // Holds dict through applyFilters, since the caller's reference has just gone to the base
  // stream.
  dict->incRef();
  MemStream* base = new MemStream(block, 0, (int)stored.size(), &dictObj, true);
  Stream* s = base->applyFilters(dict, 0);
  dict->decRef();
  out->makeStream(s);
  return true;
}

bool FakeUpdateLayer::makeHeldObject(PdfObject* value, PdfObject* out) {
  Held* h = new Held();
  // The value moves into the record, and clearing the caller's type leaves the record as its one
  // owner.
  h->value = *value;
  value->type = pdfNone;
  held.push_back(h);
  out->makeXPDObj((XPDObj*)h);
  return true;
}

bool FakeUpdateLayer::removeHeldObject(const PdfObject* object) {
  if (!object->isXPDObj()) return false;
  for (Held* h : held) {
    if ((XPDObj*)h == object->getXPDObj() && h->alive) {
      h->alive = false;
      ++removed;
      return true;
    }
  }
  return false;
}

// The caller must release the copy. A removed object gives an empty one.
PdfObject FakeUpdateLayer::heldValue(const PdfObject& object) const {
  PdfObject out;
  if (!object.isXPDObj()) return out;
  for (Held* h : held) {
    if ((XPDObj*)h == object.getXPDObj() && h->alive) h->value.copyTo(&out);
  }
  return out;
}

int FakeUpdateLayer::heldCount() const {
  int n = 0;
  for (Held* h : held) n += h->alive;
  return n;
}

std::string streamObjectText(const PdfObject& stream) {
  std::string out;
  if (!stream.isStream()) return out;
  Stream* s = stream.getStream();
  s->reset();
  char buffer[4096];
  int n;
  while ((n = s->readBlock(buffer, sizeof buffer)) > 0) out.append(buffer, n);
  s->close();
  return out;
}
