// Free-text appearances (text boxes and typewriter text): the box, the Contents laid out by
// the update layer's typesetter, rotated by Rotate, and on request the box grown to the text.
#include <cmath>

#include "engine/content/font/GfxFontDict.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/content/graphics/AnnotBorderStyle.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/appearance/AnnotUpdateLayer.h"
#include "engine/document/appearance/AppearanceState.h"
#include "engine/document/annots/FormFieldAttr.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/appearance/DefaultAppearance.h"
#include "engine/document/appearance/DefaultStyle.h"

// Draws a free-text annotation as a filled or stroked box with its Contents inside. The recipe
// derives the text area from the border and RD, takes font, size, colour and alignment from DA and
// Q, and lets DS override them. The text is laid out into a separate buffer first, because fitting
// can change the rectangle; then the box is written and the text appended over it. The helpers
// read a quarter-turn rotation and the form's fonts.
int quarterRotation(PdfDict* annotDict, const char* key) {
  ScopedObject rotate;
  if (annotDict) annotDict->lookup(key, &rotate);
  // Cuts the angle down to whole quarter turns within a circle: 100 and 450 both give 90, and 45
  // gives 0.
  return rotate.isInt() ? (rotate.getInt() / 90) % 4 * 90 : 0;
}

GfxFontDict* makeAcroFormFonts(CrossRefTable* xref, PdfDict* acroForm) {
  if (!acroForm) return nullptr;
  ScopedObject dr;
  acroForm->lookup("DR", &dr);
  if (!dr.isDict()) return nullptr;
  ScopedObject raw, fonts;
  // Read both ways: raw for the reference that the font dictionary is given, resolved for its
  // contents.
  dr.getDict()->lookupRaw("Font", &raw);
  dr.getDict()->lookup("Font", &fonts);
  if (!fonts.isDict()) return nullptr;
  PdfRef ref = raw.isRef() ? raw.getRef() : PdfRef{0, 0};
  // The caller owns the result and deletes it.
  return new GfxFontDict(xref, raw.isRef() ? &ref : nullptr, fonts.getDict());
}

void drawFreeTextAppearance(PdfAnnot* a, AppearanceState* st) {
  PdfDict* dict = st->annotDict;
  double bwidth = a->borderStyle->width > 0 ? a->borderStyle->width : 0;
  double margin[4] = {bwidth / 2, bwidth / 2, bwidth / 2, bwidth / 2};
  ScopedObject rd;
  dict->lookup("RD", &rd);
  if (rd.isArray()) {
    int taken = 0;
    for (int i = 0; i < rd.getArray()->getLength() && taken < 4; ++i) {
      ScopedObject item;
      rd.getArray()->get(i, &item);
      // Margins run left, bottom, right, top. A non-number is skipped without using up a side, so
      // the next number moves forward.
      if (item.isNum()) margin[taken++] += item.getNum();
    }
  }
  // The text keeps clear of the border by one and a half times its width.
  double w = bwidth;
  double x0 = a->xMin + margin[0], y0 = a->yMin + margin[1], x1 = a->xMax - margin[2],
         y1 = a->yMax - margin[3];
  // A rectangle 100 wide with a border of 2 and no RD loses 1 and 3 on either side, leaving 92 for
  // the text.
  double p = 1.5 * w;
  double tx0 = x0 + p, ty0 = y0 + p, tx1 = x1 - p, ty1 = y1 - p;
  double W = tx1 - tx0, H = ty1 - ty0;
  int align = 0;
  ScopedObject q;
  dict->lookup("Q", &q);
  if (q.isInt()) align = q.getInt();

  ScopedObject daObj;
  lookupFieldAttr(dict, st->acroForm, "DA", &daObj);
  DefaultAppearance da(daObj.isString() ? daObj.getString() : nullptr);
  double tr = 0, tg = 0, tb = 0;
  da.getFillColor(&tr, &tg, &tb);
  // The border keeps the DA colour; DS and the contrast rule below change only the text.
  double br = tr, bg = tg, bb = tb;
  double size = da.getFontSize();
  if (size <= 0) size = 10;
  ByteString* fontName = da.getFontName();
  ScopedObject dsObj;
  dict->lookup("DS", &dsObj);
  if (dsObj.isString()) {
    DefaultStyle ds(dsObj.getString());
    ds.getColor(&tr, &tg, &tb);
    int dsAlign = ds.getTextAlign();
    // A negative alignment means that DS gives none, so Q stays in force.
    if (dsAlign >= 0) align = dsAlign;
    double dsSize = ds.getFontSize();
    if (dsSize > 0) size = dsSize;
    ByteString* family = ds.getFontFamily();
    if (family) {
      // Either string is owned here, so the replaced one is deleted now and the remaining one at
      // the end.
      delete fontName;
      fontName = family;
    }
  }
  int rotation = quarterRotation(dict, "Rotate");
  ScopedObject it;
  dict->lookup("IT", &it);
  bool typewriter = it.isName("FreeTextTypewriter") || it.isName("FreeTextTypeWriter");

  a->generatedContent->append("q\n");
  bool fill = false, stroke = false;
  ScopedObject c;
  dict->lookup("C", &c);
  if (c.isArray() && c.getArray()->getLength() > 0) {
    a->generatedContent->appendFormat("{0:.3f} {1:.3f} {2:.3f} rg\n", st->r, st->g, st->b);
    fill = true;
    // Text in the colour of its background would vanish.
    if ((int)((st->r - tr) * 255 + 0.5) == 0 && (int)((st->g - tg) * 255 + 0.5) == 0 &&
        (int)((st->b - tb) * 255 + 0.5) == 0) {
      // White on a black background, black on any other.
      double t = st->r == 0 && st->g == 0 && st->b == 0 ? 1 : 0;
      tr = tg = tb = t;
    }
  }
  if (a->borderStyle->width > 0) {
    a->generatedContent->appendFormat("{0:.3f} {1:.3f} {2:.3f} RG\n", br, bg, bb);
    a->appendBorderStyle();
    stroke = true;
  }

  ByteString buffer;
  AnnotFontEmbedder* embedder = a->updater ? a->updater->getFontEmbedder() : nullptr;
  ScopedObject contents;
  dict->lookup("Contents", &contents);
  int length = contents.isString() ? pdfTextToWide(contents.getString(), nullptr, 0) : 0;
  if (embedder && length > 0) {
    st->addProcSet("Text");
    // The embedder outlives this call, so its mode and percentage are put back afterwards and its
    // selected font is cleared.
    int savedMode = embedder->mode, savedPercent = embedder->percentSetting;
    embedder->mode = 1;
    embedder->percentSetting = 100;
    embedder->fontSize = size;
    embedder->charSpacing = 0;
    GfxFontDict* fonts = fontName ? makeAcroFormFonts(a->xref, st->acroForm) : nullptr;
    if (fontName)
      embedder->selectFont(fonts, fontName->data);
    else
      embedder->selectedFont = -1;
    buffer.appendFormat("{0:.3f} {1:.3f} {2:.3f} rg\n", tr, tg, tb);
    int layout = AnnotFontEmbedder::layoutEmLines | (align == 1   ? AnnotFontEmbedder::layoutCenter
                                                     : align == 2 ? AnnotFontEmbedder::layoutRight
                                                                  : 0);
    // Fitting needs the extent of the whole text, so nothing may be clipped or cut.
    if (st->fitBounds) layout |= AnnotFontEmbedder::layoutNoClip | AnnotFontEmbedder::layoutNoCut;
    const double* crop =
        a->doc && a->doc->getCatalog() ? a->doc->getCatalog()->getPageCropBox(a->pageNum) : nullptr;
    // Typewriter text may run on to the crop edge in its reading direction: unturned, with a start
    // at 100 and an edge at 612, W becomes 512.
    if (st->fitBounds && typewriter && crop) {
      if (rotation == 90)
        H = crop[3] - ty0;
      else if (rotation == 180)
        W = tx1 - crop[0];
      else if (rotation == 270)
        H = ty1 - crop[1];
      else
        W = crop[2] - tx0;
    }
    wchar_t* wide = new wchar_t[length + 1];
    pdfTextToWide(contents.getString(), wide, length + 1);
    double uw = 0, uh = 0, fontSize = size;
    ScopedObject fontRes;
    fontRes.makeDict(a->xref);
    // A turned layout starts at 0 0 in its own coordinates, with width and height exchanged at 90
    // and 270; the Q closes what the turn opened.
    if (appendQuarterTurn(&buffer, rotation, tx0, ty0, tx1, ty1)) {
      bool sideways = rotation != 180;
      embedder->drawText(fontRes.getDict(), &buffer, wide, length, layout, &uw, &uh, &fontSize, 0, 0, 0,
                         sideways ? H : W, sideways ? W : H);
      buffer.append("Q\n");
    } else {
      embedder->drawText(fontRes.getDict(), &buffer, wide, length, layout, &uw, &uh, &fontSize, 0, tx0,
                         ty1 - H, tx0 + W, ty1);
    }
    delete[] wide;
    if (st->fitBounds) {
      // The 3 * w is the padding of 1.5 border widths on both sides. With a border of 1, no RD and
      // text 80 wide, along is 4 and an unturned typewriter box becomes at least 84 wide.
      double across = margin[1] + margin[3] + 3 * w, along = margin[0] + margin[2] + 3 * w;
      double acrossSide = margin[0] + margin[2] + 3 * w, alongSide = margin[1] + margin[3] + 3 * w;
      // The rectangle only grows, and away from the edge where the text starts, so that edge stays
      // in place. Only typewriter text grows along its lines; other text grows across them alone.
      if (rotation == 90) {
        if (typewriter) a->yMax = std::fmax(a->yMax, a->yMin + alongSide + uw);
        a->xMax = std::fmax(a->xMax, a->xMin + acrossSide + uh);
      } else if (rotation == 180) {
        if (typewriter) a->xMin = std::fmin(a->xMin, a->xMax - (along + uw));
        a->yMax = std::fmax(a->yMax, a->yMin + across + uh);
      } else if (rotation == 270) {
        if (typewriter) a->yMin = std::fmin(a->yMin, a->yMax - (alongSide + uw));
        a->xMin = std::fmin(a->xMin, a->xMax - (acrossSide + uh));
      } else {
        if (typewriter) a->xMax = std::fmax(a->xMax, a->xMin + along + uw);
        a->yMin = std::fmin(a->yMin, a->yMax - (across + uh));
      }
      x0 = a->xMin + margin[0];
      y0 = a->yMin + margin[1];
      x1 = a->xMax - margin[2];
      y1 = a->yMax - margin[3];
    }
    embedder->mode = savedMode;
    embedder->percentSetting = savedPercent;
    embedder->selectedFont = -1;
    delete fonts;
    if (fontRes.getDict()->getLength() > 0) st->resources->set("Font", &fontRes);
  }
  delete fontName;

  if (stroke || fill) {
    a->generatedContent->appendFormat("{0:.3f} {1:.3f} {2:.3f} {3:.3f} re", x0, y0, x1 - x0, y1 - y0);
    a->generatedContent->append(stroke && fill ? " b\n" : stroke ? " s\n" : " f\n");
  }
  a->generatedContent->append(&buffer);
  a->generatedContent->append("Q\n");
}
