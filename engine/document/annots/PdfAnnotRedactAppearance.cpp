// Redaction appearances: the normal look marks the area (AFC fill, OC outline, a thin red
// outline when it names neither) over each quadrilateral or the rectangle; the overlay look
// shows what replaces it (IC fill, white by default, with OverlayText, optionally repeated to
// fill the area).
#include <cmath>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/document/appearance/AnnotUpdateLayer.h"
#include "engine/document/appearance/AppearanceState.h"
#include "engine/document/annots/FormFieldAttr.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/appearance/DefaultAppearance.h"

// Writes the content of a redaction mark in one of two looks, chosen by st->overlay. The text
// settings are gathered into a RedactOverlay first, then come the colour operators, then one path
// per quadrilateral or a single rectangle. Text for an area is drawn straight after its path is
// painted, so that it lies over the fill. All text calls share one font dictionary, which becomes
// the Font resource at the end, and the embedder's mode, which is switched before the first text
// and put back after the last.
static void drawOverlayText(PdfAnnot* a, AnnotFontEmbedder* embedder, RedactOverlay* overlay, double tx0,
                            double ty0, double tx1, double ty1);

namespace {

// Copies of a repeated overlay text at most, and characters in all.
const int maxOverlayCopies = 10000;
// A text of 40 characters gets at most 100000 / 40 = 2500 copies; for texts shorter than 10
// characters the copy limit is the tighter one.
const long long maxOverlayChars = 100000;

}  // namespace

// Text needs both the overlay look and an embedder. Without either, overlay.length stays 0 and the
// mark is drawn as plain shapes.
void drawRedactAppearance(PdfAnnot* a, AppearanceState* st) {
  PdfDict* dict = st->annotDict;
  AnnotFontEmbedder* embedder = a->updater ? a->updater->getFontEmbedder() : nullptr;
  RedactOverlay overlay;
  int savedMode = 0;
  ScopedObject text;
  if (st->overlay && embedder) {
    dict->lookup("OverlayText", &text);
    // Called without a buffer to learn the length; the second call fills an array with one place
    // more, for the terminator.
    overlay.length = text.isString() ? pdfTextToWide(text.getString(), nullptr, 0) : 0;
  }
  if (overlay.length > 0) {
    overlay.text = new wchar_t[overlay.length + 1];
    pdfTextToWide(text.getString(), overlay.text, overlay.length + 1);
    ScopedObject q, repeat, daObj;
    dict->lookup("Q", &q);
    overlay.align = q.isInt() ? q.getInt() : 0;
    dict->lookup("Repeat", &repeat);
    overlay.repeat = repeat.isBool() && repeat.getBool();
    lookupFieldAttr(dict, st->acroForm, "DA", &daObj);
    if (daObj.isString()) {
      DefaultAppearance da(daObj.getString());
      da.getStrokeColor(&overlay.r, &overlay.g, &overlay.b);
      overlay.size = da.getFontSize();
    }
    overlay.rotation = quarterRotation(dict, "Rotate");
    st->addProcSet("Text");
    // The embedder outlives this call, so its mode is saved here and restored once the last area
    // has its text.
    savedMode = embedder->mode;
    embedder->mode = 1;
    overlay.fonts = new PdfDict(a->xref);
  }

  bool fill = false, stroke = false;
  double ow = 0;
  if (!st->overlay) {
    ScopedObject afc, oc;
    dict->lookup("AFC", &afc);
    dict->lookup("OC", &oc);
    if (afc.isArray() && afc.getArray()->getLength() > 0) {
      a->appendColorOp(&afc, true, 0);
      fill = true;
    }
    if (oc.isArray() && oc.getArray()->getLength() > 0) {
      a->appendColorOp(&oc, false, 0);
      // ow carries the outline width to the geometry below: the rectangle moves in by half of it
      // and the text by twice it, 3 units here.
      a->generatedContent->appendFormat("2 J {0:.2f} w\n", 1.5);
      stroke = true;
      ow = 1.5;
    }
    if (!fill && !stroke) {
      // A mark that names no colour is outlined in red, so that the area to remove is seen.
      a->generatedContent->append("1 0 0 RG\n1 w\n");
      stroke = true;
      ow = 1;
    }
  } else {
    ScopedObject ic;
    dict->lookup("IC", &ic);
    if (ic.isArray() && ic.getArray()->getLength() > 0)
      a->appendColorOp(&ic, true, 0);
    else
      a->generatedContent->append("1 1 1 rg\n");
    fill = true;
    // What replaces the removed content must hide it, so the opacity is forced to full.
    st->opacity = 1;
  }
  // One of fill and stroke is set by now in both looks. The operators b and s also close the path,
  // so the four corners need no line back to the first.
  const char* paint = fill && stroke ? "b\n" : fill ? "f\n" : stroke ? "s\n" : "";

  ScopedObject quads;
  dict->lookup("QuadPoints", &quads);
  if (quads.isArray() && quads.getArray()->getLength() >= 8) {
    // Numbers left over after the last full group of eight are ignored: 20 entries give 2
    // quadrilaterals.
    int n = quads.getArray()->getLength() / 8;
    bool first = true;
    for (int k = 0; k < n; ++k) {
      double q[8];
      // An unreadable quadrilateral ends the loop; those already written stay.
      if (!readArrayNumbers(quads.getArray(), 8 * k, q, 8)) break;
      double bx0 = q[0], by0 = q[1], bx1 = q[0], by1 = q[1];
      // The upright box around the corners, as the text is laid out in a rectangle even when the
      // quadrilateral is skewed.
      for (int i = 0; i < 4; ++i) {
        bx0 = std::fmin(bx0, q[2 * i]);
        bx1 = std::fmax(bx1, q[2 * i]);
        by0 = std::fmin(by0, q[2 * i + 1]);
        by1 = std::fmax(by1, q[2 * i + 1]);
      }
      if (!st->overlay) includeQuad(a, q, &first);
      // Corners are joined in the order 1, 3, 4, 2, because they are stored row by row. For 0 10,
      // 10 10, 0 0, 10 0 this walks round the square; the stored order would cross itself.
      a->generatedContent->appendFormat("{0:.3f} {1:.3f} m\n", q[0], q[1]);
      a->generatedContent->appendFormat("{0:.3f} {1:.3f} l\n", q[4], q[5]);
      a->generatedContent->appendFormat("{0:.3f} {1:.3f} l\n", q[6], q[7]);
      a->generatedContent->appendFormat("{0:.3f} {1:.3f} l\n", q[2], q[3]);
      a->generatedContent->append(paint);
      if (overlay.text) {
        drawOverlayText(a, embedder, &overlay, bx0 + 2 * ow, by0 + 2 * ow, bx1 - 2 * ow, by1 - 2 * ow);
      }
    }
  } else {
    // With an outline of 1.5, a side from 0 to 100 is drawn from 0.75 to 99.25, which keeps the
    // outer half of the stroke inside the rectangle.
    a->generatedContent->appendFormat("{0:.3f} {1:.3f} {2:.3f} {3:.3f} re\n", a->xMin + ow / 2,
                                      a->yMin + ow / 2, a->xMax - a->xMin - ow, a->yMax - a->yMin - ow);
    a->generatedContent->append(paint);
    if (overlay.text) {
      drawOverlayText(a, embedder, &overlay, a->xMin + 2 * ow, a->yMin + 2 * ow, a->xMax - 2 * ow,
                      a->yMax - 2 * ow);
    }
  }

  if (overlay.text) {
    PdfObject fonts;
    fonts.type = pdfDictionary;
    fonts.dict = overlay.fonts;
    st->resources->set("Font", &fonts);
    embedder->mode = savedMode;
    delete[] overlay.text;
  }
}

static void drawOverlayText(PdfAnnot* a, AnnotFontEmbedder* embedder, RedactOverlay* overlay, double tx0,
                            double ty0, double tx1, double ty1) {
  double W = tx1 - tx0, H = ty1 - ty0;
  // Two graphics states are opened, this one and one in the buffer, by appendQuarterTurn or by the
  // else branch. The two Q at the end match them.
  a->generatedContent->append("q\n");
  ByteString buffer;
  buffer.appendFormat("{0:.3f} {1:.3f} {2:.3f} rg\n", overlay->r, overlay->g, overlay->b);
  int align = overlay->align == 1   ? AnnotFontEmbedder::layoutCenter
              : overlay->align == 2 ? AnnotFontEmbedder::layoutRight
                                    : 0;
  int layout = AnnotFontEmbedder::layoutShrink | align;
  int measureFlags = 0x4000500;
  double size = overlay->size;
  bool fitted = size <= 0;
  bool sideways = overlay->rotation == 90 || overlay->rotation == 270 || overlay->rotation == -90 ||
                  overlay->rotation == -270;
  // A size of zero or less means fit to the area: start from the full height of the box, as seen
  // after the turn, on a single line, and let the layout shrink it. A box 200 wide and 20 high
  // turned by 90 starts at 200.
  if (fitted) {
    size = sideways ? W : H;
    layout |= AnnotFontEmbedder::layoutSingleLine;
    measureFlags |= AnnotFontEmbedder::layoutSingleLine;
  }
  int savedPercent = embedder->percentSetting;
  embedder->fontSize = size;
  embedder->charSpacing = 0;
  embedder->selectedFont = -1;
  double bx0 = tx0, by0 = ty0, bx1 = tx1, by1 = ty1;
  if (appendQuarterTurn(&buffer, overlay->rotation, tx0, ty0, tx1, ty1)) {
    // After a turn the box is measured from its own origin; without one it keeps the page
    // coordinates.
    bx0 = by0 = 0;
    bx1 = sideways ? H : W;
    by1 = sideways ? W : H;
  } else {
    buffer.append("q\n");
  }
  double boxW = bx1 - bx0, boxH = by1 - by0;
  double drawSize = size;
  bool drawn = false;
  if (overlay->repeat) {
    double uw = 0, uh = 0, settled = size;
    // No buffer is passed, so this call just measures one copy and the size it settles at.
    embedder->drawText(overlay->fonts, nullptr, overlay->text, overlay->length, measureFlags, &uw, &uh,
                       &settled, 0, bx0, by0, bx1, by1);
    // Copies only from a measure that is there; a text that measures nothing is drawn once.
    double copies = 0;
    if (uw > 0 && std::isfinite(uw) && (fitted || (uh > 0 && std::isfinite(uh)))) {
      // Fitted text takes the whole copies that fit the width: 100 / 30 gives 3. Otherwise the
      // areas are compared: a 100 by 50 box and a 30 by 10 text give 16.7, rounded up to 17.
      copies = fitted ? std::trunc(boxW / uw) : std::ceil(boxW * boxH / (uw * uh));
    }
    // The length is above 0 whenever there is text. Beyond 100000 characters the limit becomes 0
    // and the text is drawn once.
    long long limit = maxOverlayChars / overlay->length;
    if (limit > maxOverlayCopies) limit = maxOverlayCopies;
    // Negated so that a value that is not a number also falls to the limit before the conversion
    // to int.
    if (!(copies <= (double)limit)) copies = (double)limit;
    int c = (int)copies;
    if (c > 1) {
      std::vector<wchar_t> repeated;
      repeated.reserve((size_t)c * overlay->length);
      for (int i = 0; i < c; ++i)
        repeated.insert(repeated.end(), overlay->text, overlay->text + overlay->length);
      // The copies keep the size they were counted at, so shrinking is switched off for them.
      embedder->fontSize = settled;
      drawSize = settled;
      embedder->drawText(overlay->fonts, &buffer, repeated.data(), (int)repeated.size(),
                         layout & ~AnnotFontEmbedder::layoutShrink, nullptr, nullptr, &drawSize, 0, bx0, by0,
                         bx1, by1);
      drawn = true;
    }
  }
  if (!drawn) {
    embedder->drawText(overlay->fonts, &buffer, overlay->text, overlay->length, layout, nullptr, nullptr,
                       &drawSize, 0, bx0, by0, bx1, by1);
  }
  buffer.append("Q\n");
  embedder->percentSetting = savedPercent;
  embedder->selectedFont = -1;
  a->generatedContent->append(&buffer);
  a->generatedContent->append("Q\n");
}
