// Widget appearances of buttons: check and radio marks drawn as paths, and push buttons with
// their icon and caption laid out by the MK entries. The frame is already written.
#include <cmath>
#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/stream/Stream.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/content/graphics/AnnotBorderStyle.h"
#include "engine/document/appearance/AnnotUpdateLayer.h"
#include "engine/document/appearance/AppearanceOps.h"
#include "engine/document/annots/FormFieldAttr.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/appearance/DefaultAppearance.h"

static void drawPushButton(PdfAnnot* a, PdfDict* annotDict, PdfDict* mk, const ByteString* da,
                           GfxFontDict* fonts, int rotation, bool hasBorder, PdfDict* resources,
                           PdfDict* fontResources);

namespace {

// Check marks by their symbol-font code: the glyph's box and its outline, filled.
struct CheckGlyph {
  // The box must match the outline's extent, since drawCheckGlyph scales and centres by the box
  // alone and never measures the path.
  char code;
  double x0, y0, x1, y1;
  const char* outline;
};

const CheckGlyph checkGlyphs[] = {
    {'3', 62, -17, 214, 201,
     "214 196 m 178.667 130.667 150 59.667 128 -17 c 114 -17 l 100 19 82.667 53.667 62 87 c 83 98 l 98.333 "
     "69.333 110.667 41.667 120 15 c 138.667 84.333 162 146.333 190 201 c 214 196 l h f "},
    {'4', 47, -17, 230, 203,
     "230 196 m 190.667 131.333 160 60.333 138 -17 c 101 -17 l 89 15.667 71 49.333 47 84 c 85 103 l 99 "
     "76.333 "
     "110 50.667 118 26 c 135.333 90 157.667 149 185 203 c 230 196 l h f "},
    {'H', 30, 18, 786, 738,
     "786 463 m 497 463 l 408 738 l 319 463 l 30 463 l 264 293 l 174 18 l 408 188 l 642 18 l 552 293 l 786 "
     "463 "
     "l h f "},
};

const CheckGlyph* findCheckGlyph(char code) {
  for (const CheckGlyph& g : checkGlyphs) {
    if (g.code == code) return &g;
  }
  // An unknown code, or the zero that stands for a missing caption, falls back to the second
  // entry, '4'. Reordering the table would change that default mark.
  return &checkGlyphs[1];
}

// These bits of the Ff entry repeat fieldRadio and fieldPushButton in PdfAnnotFieldAppearance.cpp;
// the values have to stay equal.
enum { buttonFlagRadio = 0x8000, buttonFlagPushButton = 0x10000 };

}  // namespace

// State 1 draws the mark and 0 leaves it out. A negative state means the dictionaries decide. Push
// buttons ignore the state and leave through their own branch first.
void drawButtonField(PdfAnnot* a, PdfDict* fieldDict, PdfDict* annotDict, PdfDict* mk, int ff,
                     const ByteString* da, GfxFontDict* fonts, int rotation, bool hasBorder, int state,
                     PdfDict* resources, PdfDict* fontResources) {
  if (ff & buttonFlagPushButton) {
    drawPushButton(a, annotDict, mk, da, fonts, rotation, hasBorder, resources, fontResources);
    return;
  }
  ScopedObject ca;
  if (mk) mk->lookup("CA", &ca);
  bool on = state == 1;
  if (state < 0) {
    ScopedObject value, as;
    lookupFieldAttr(fieldDict, nullptr, "V", &value);
    annotDict->lookup("AS", &as);
    // In a group of buttons that share one V, only the widget whose own AS carries the same name
    // is on. A missing AS, or a V of Off, counts as off.
    on = value.isName() && !value.isName("Off") && as.isName() && !strcmp(as.getName(), value.getName());
  }
  if (!on) return;
  // Without a CA string a radio button gets the filled circle 'l' and a check box the mark '4'.
  ByteString mark(ff & buttonFlagRadio ? "l" : "4");
  a->drawCheckGlyph(ca.isString() ? ca.getString() : &mark, da, rotation, hasBorder);
}

// Draws the mark as a path, so no font resource is needed. Only the first byte of the caption
// counts: five codes have shapes built here around the widget's centre, and the others go through
// the outline table.
void PdfAnnot::drawCheckGlyph(const ByteString* caption, const ByteString* da, int rotation, bool hasBorder) {
  double w = xMax - xMin, h = yMax - yMin;
  // With no border a width of 1 still stands in, so the mark keeps a small distance from the edge.
  double bw = hasBorder ? borderStyle->width : 1;
  DefaultAppearance appearanceString(da);
  double r = 0, g = 0, b = 0;
  appearanceString.getFillColor(&r, &g, &b);
  double fs = appearanceString.getFontSize();
  double W = w - bw, H = h - bw;
  double iw = W - bw, ih = H - bw;
  double cx = w / 2, cy = h / 2;
  double m = std::fmin(iw, ih);
  // A font size in the appearance string fixes the mark's size. Otherwise it follows the inner
  // box: 20 by 20 gives 20 / 1.2 = 16.67, while 10 wide by 20 high has a ratio of 2 and gives the
  // width, 10. Testing iw first avoids a division by zero.
  double S = fs > 0 ? fs / 1.2 : (iw > 0 && ih / iw >= 1.2) ? iw : ih / 1.2;
  char c = caption && caption->length > 0 ? caption->data[0] : '\0';
  ByteString* out = generatedContent;
  switch (c) {
    case 'u': {
      // Half the diagonal of a diamond whose corners lie straight above, below and beside the
      // centre.
      double d = 0.9 * S / 2;
      out->appendFormat("{0:.3f} {1:.3f} {2:.3f} rg ", r, g, b);
      out->appendFormat("{0:.2f} {1:.2f} m {2:.2f} {3:.2f} l ", cx, cy - d, cx + d, cy);
      out->appendFormat("{0:.2f} {1:.2f} l {2:.2f} {3:.2f} l h f\n", cx, cy + d, cx - d, cy);
      return;
    }
    case 'n': {
      double s = 0.8 * S;
      out->appendFormat("{0:.3f} {1:.3f} {2:.3f} rg ", r, g, b);
      out->appendFormat("{0:.3f} {1:.3f} {2:.3f} {3:.3f} re f\n", cx - s / 2, cy - s / 2, s, s);
      return;
    }
    case 'l':
      out->appendFormat("{0:.3f} {1:.3f} {2:.3f} rg ", r, g, b);
      appendCircle(true, 0.8 * S / 2, cx, cy);
      return;
    case 'm':
      // The pen width and dash change here, so q and Q keep them from what is drawn later.
      out->append("q 1 w [] 0 d ");
      out->appendFormat("{0:.3f} {1:.3f} {2:.3f} RG ", r, g, b);
      appendEllipse(true, cx, cy, iw / 2, ih / 2);
      out->append("Q\n");
      return;
    case '8': {
      double d = m / 2;
      out->append("q 1 w [] 0 d ");
      out->appendFormat("{0:.3f} {1:.3f} {2:.3f} RG ", r, g, b);
      out->appendFormat("{0:.2f} {1:.2f} m {2:.2f} {3:.2f} l ", cx - d, cy - d, cx + d, cy + d);
      // Both diagonals are subpaths of one path, and the single s strokes them together.
      out->appendFormat("{0:.2f} {1:.2f} m {2:.2f} {3:.2f} l s ", cx - d, cy + d, cx + d, cy - d);
      out->append("Q\n");
      return;
    }
    default:
      break;
  }
  const CheckGlyph* glyph = findCheckGlyph(c);
  double gw = glyph->x1 - glyph->x0, gh = glyph->y1 - glyph->y0;
  // At a quarter turn the glyph's width runs along the page's height, so the box sides swap roles
  // in the scaling.
  bool odd = (rotation / 90) % 2 != 0;
  double k;
  if (fs > 0) {
    k = (fs / 1.2) / (odd ? gw : gh);
  } else {
    // The factor 0.9 leaves a margin, and the smaller scale keeps the proportions. Mark '4' is 183
    // by 220, so an 18 by 18 box gives 0.0885 and 0.0736, and 0.0736 is used.
    double sx = 0.9 * iw / (odd ? gh : gw), sy = 0.9 * ih / (odd ? gw : gh);
    k = std::fmin(sx, sy);
  }
  const char* scale = "{0:.4f} {1:.4f} {2:.4f} {3:.4f} {4:.4f} {5:.4f} cm ";
  if (rotation == 90 || rotation == 270) {
    // Each turn also moves the origin to an inner corner of the border. At 90 degrees a point (x,
    // y) lands at (W - y, x + bw), so glyph x runs up the page; centring therefore pairs ih with
    // gw and iw with gh.
    if (rotation == 90)
      out->appendFormat("q 0 1 -1 0 {0:.4f} {1:.4f} cm ", W, bw);
    else
      out->appendFormat("q 0 -1 1 0 {0:.4f} {1:.4f} cm ", bw, H);
    out->appendFormat(scale, k, 0.0, 0.0, k, (ih - k * gw) / 2 - k * glyph->x0,
                      (iw - k * gh) / 2 - k * glyph->y0);
  } else if (rotation == 180) {
    out->appendFormat("q -1 0 0 -1 {0:.4f} {1:.4f} cm ", W, H);
    out->appendFormat(scale, k, 0.0, 0.0, k, (iw - k * gw) / 2 - k * glyph->x0,
                      (ih - k * gh) / 2 - k * glyph->y0);
  } else {
    out->append("q ");
    // With no turn matrix to carry the origin inside the border, bw is added here. Subtracting k
    // times x0 and y0 puts the corner of the glyph's box, not its zero point, at the computed
    // place.
    out->appendFormat(scale, k, 0.0, 0.0, k, (iw - k * gw) / 2 + bw - k * glyph->x0,
                      (ih - k * gh) / 2 + bw - k * glyph->y0);
  }
  out->appendFormat("{0:.3f} {1:.3f} {2:.3f} rg ", r, g, b);
  out->append(glyph->outline);
  out->append("Q\n");
}

// TP chooses the layout: 0 caption only, 1 icon only, 2 caption below the icon, 3 above, 4 to its
// right, 5 to its left, 6 caption over the icon. Types 1 to 6 place the icon here; the captions of
// 0 and 6 go through drawFieldText at the end.
static void drawPushButton(PdfAnnot* a, PdfDict* annotDict, PdfDict* mk, const ByteString* da,
                           GfxFontDict* fonts, int rotation, bool hasBorder, PdfDict* resources,
                           PdfDict* fontResources) {
  (void)annotDict;
  ScopedObject ca;
  if (mk) mk->lookup("CA", &ca);
  ScopedObject tpObj;
  if (mk) mk->lookup("TP", &tpObj);
  int tp = tpObj.isInt() ? tpObj.getInt() : 0;
  double w = a->xMax - a->xMin, h = a->yMax - a->yMin;
  double bw = a->borderStyle->width;
  if (mk && tp >= 1) {
    bool proportional = keepsIconProportions(mk);
    ScopedObject iconRaw, icon;
    // The raw entry keeps the reference, so the resources point at the icon's own object; the
    // resolved one is needed to read its dictionary.
    mk->lookupRaw("I", &iconRaw);
    if (iconRaw.isRef() || iconRaw.isXPDObj()) mk->lookup("I", &icon);
    bool hasIcon = icon.isStream();
    if (hasIcon) {
      ScopedObject xobjects;
      xobjects.makeDict(a->xref);
      PdfObject iconRef;
      iconRaw.copyTo(&iconRef);
      // This name has to match the one in the Do operator below.
      xobjects.getDict()->set("FRM", &iconRef);
      resources->set("XObject", &xobjects);
    }
    a->generatedContent->append("q ");
    if (rotation == 90)
      a->generatedContent->appendFormat("0 1 -1 0 {0:.4f} 0 cm\n", w);
    else if (rotation == 180)
      a->generatedContent->appendFormat("-1 0 0 -1 {0:.4f} {1:.4f} cm\n", w, h);
    else if (rotation == 270)
      a->generatedContent->appendFormat("0 -1 1 0 0 {0:.4f} cm\n", h);
    else
      a->generatedContent->append("\n");
    // The matrix above needs the page's width and height, so the swap comes after it. From here a
    // widget 20 wide and 100 high is laid out as 100 by 20.
    if (rotation == 90 || rotation == 270) std::swap(w, h);

    // The icon's box: BBox through Matrix.
    double box[4] = {0, 0, w, h}, mat[6] = {1, 0, 0, 1, 0, 0};
    if (hasIcon) {
      PdfDict* d = icon.getStream()->getDictionary();
      readNumbers(d, "BBox", box, 4);
      readNumbers(d, "Matrix", mat, 6);
    }
    double bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
    for (int i = 0; i < 4; ++i) {
      // The two bits of i pick the corner, from 0 for lower left to 3 for upper right. Taking the
      // extremes of all four gives an upright box even when Matrix turns the icon.
      double px = box[(i & 1) ? 2 : 0], py = box[(i & 2) ? 3 : 1];
      double x = mat[0] * px + mat[2] * py + mat[4], y = mat[1] * px + mat[3] * py + mat[5];
      if (i == 0 || x < bx0) bx0 = x;
      if (i == 0 || x > bx1) bx1 = x;
      if (i == 0 || y < by0) by0 = y;
      if (i == 0 || y > by1) by1 = y;
    }
    double iconW = bx1 - bx0, iconH = by1 - by0;

    double bwA = hasBorder ? bw : 0;
    double left = bwA, bottom = bwA, right = w - bwA, top = h - bwA;
    double cl = left, cb = bottom, cr = right, ct = top;
    DefaultAppearance appearanceString(da);
    double size = appearanceString.getFontSize();
    // With automatic size the caption strip takes a third of the inner height: 30 gives 10.
    double fsz = size > 0 ? size : (top - bottom) / 3;
    // left to top bound the icon, and cl to ct bound the caption. Types 2 and 3 move their shared
    // edge by fsz; types 4 and 5 give the icon half the width.
    if (tp == 2) {
      bottom += fsz;
      ct = bottom;
    } else if (tp == 3) {
      top -= fsz;
      cb = top;
    } else if (tp == 4) {
      right -= (right - left) / 2;
    } else if (tp == 5) {
      left += (right - left) / 2;
    }
    // At least one unit each way keeps the scale positive in a widget smaller than its borders,
    // and an icon without extent gets scale 1 instead of a division by zero.
    double aw = std::fmax(right - left, 1), ah = std::fmax(top - bottom, 1);
    double sx = iconW != 0 ? aw / iconW : 1, sy = iconH != 0 ? ah / iconH : 1;
    if (proportional) sx = sy = std::fmin(sx, sy);
    double x = (aw - sx * iconW) / 2 + left, y = (ah - sy * iconH) / 2 + bottom;
    // The caption's side edge depends on the final scale, so it can only be set after the
    // proportions are settled.
    if (tp == 4) cl = bwA + sx * iconW + bw;
    if (tp == 5) cr = w - bwA - sx * iconW - bw;
    if (hasIcon) {
      // The offset cancels the icon's own origin: with bx0 = 10, sx = 2 and x = 5 it is -15, and
      // the left edge lands at 2 * 10 - 15 = 5.
      a->generatedContent->appendFormat("q {0:.4f} 0 0 {1:.4f} {2:.4f} {3:.4f} cm ", sx, sy, x - sx * bx0,
                                        y - sy * by0);
      a->generatedContent->append("/FRM Do Q\n");
    }
    AnnotFontEmbedder* embedder = a->updater ? a->updater->getFontEmbedder() : nullptr;
    int length = ca.isString() ? pdfTextToWide(ca.getString(), nullptr, 0) : 0;
    if (tp >= 2 && tp <= 5 && length > 0 && embedder && cr > cl && ct > cb) {
      double r = 0, g = 0, b = 0;
      appearanceString.getFillColor(&r, &g, &b);
      ByteString* fontName = appearanceString.getFontName();
      // ZaDb is the usual name of the symbol font, which would turn a readable caption into
      // symbols, so no name is passed on.
      if (fontName && !fontName->compare("ZaDb")) {
        delete fontName;
        fontName = nullptr;
      }
      embedder->selectFont(fonts, fontName ? fontName->data : nullptr);
      delete fontName;
      ByteString buffer;
      buffer.appendFormat("{0:.3f} {1:.3f} {2:.3f} rg\n", r, g, b);
      // Without a fixed size the text starts at the full height of its box and is drawn with
      // layoutShrink.
      double fontSize = size > 0 ? size : ct - cb;
      embedder->fontSize = fontSize;
      wchar_t* wide = new wchar_t[length + 1];
      pdfTextToWide(ca.getString(), wide, length + 1);
      int layout = AnnotFontEmbedder::layoutShrink | AnnotFontEmbedder::layoutNoClip |
                   AnnotFontEmbedder::layoutSingleLine | AnnotFontEmbedder::layoutMiddle |
                   AnnotFontEmbedder::layoutCenter;
      embedder->drawText(fontResources, &buffer, wide, length, layout, nullptr, nullptr, &fontSize, 0, cl, cb,
                         cr, ct);
      delete[] wide;
      a->generatedContent->append(&buffer);
    }
    a->generatedContent->append("Q\n");
  }
  // The turned coordinates ended with the Q above, so drawFieldText gets the rotation and turns
  // the text itself.
  if ((!mk || tp == 0 || tp == 6) && ca.isString()) {
    a->drawFieldText(ca.getString(), da, fonts, false, 0, 1, false, false, rotation, hasBorder,
                     fontResources);
  }
}
