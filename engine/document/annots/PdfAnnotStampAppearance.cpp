// Appearances that place a picture: the image stamp (the program's image entry, fitted into
// the rectangle and turned with the page), the named stamp (its word framed in its colour) and
// the button-style look of screens, stamps, links and attachments with an MK dictionary
// (background, icon, caption, border).
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "engine/content/font/GfxFontDict.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/core/stream/Stream.h"
#include "engine/content/graphics/AnnotBorderStyle.h"
#include "engine/document/appearance/AnnotUpdateLayer.h"
#include "engine/document/appearance/AppearanceState.h"
#include "engine/document/annots/FormFieldAttr.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/appearance/DefaultAppearance.h"
#include "engine/document/geometry/LineGeometry.h"
#include "engine/document/geometry/QuadGeometry.h"

namespace {

// A pixel count from a number of the file, held to what an int carries.
int wholePixels(double v) {
  // Written as a negation so that a value that is not a number gives 0 too.
  if (!(v > 0)) return 0;
  // Converting a double beyond the range of int is undefined, so large values stop here.
  if (v >= (double)INT_MAX) return INT_MAX;
  return (int)v;
}

using std::numbers::pi;

// The advance widths of Times-Bold for the characters 32..126, in thousandths of the em.
const short timesBoldWidths[95] = {
    250, 333, 555, 500, 500, 1000, 833, 278, 333, 333, 500, 570, 250, 333, 250, 278, 500, 500,  500,
    500, 500, 500, 500, 500, 500,  500, 333, 333, 570, 570, 570, 500, 930, 722, 667, 722, 722,  667,
    611, 778, 778, 389, 500, 778,  667, 944, 722, 778, 611, 778, 722, 556, 667, 722, 722, 1000, 722,
    722, 667, 333, 278, 333, 581,  500, 333, 500, 556, 444, 556, 444, 333, 500, 556, 278, 333,  556,
    278, 833, 556, 500, 556, 556,  444, 389, 333, 556, 500, 722, 500, 500, 444, 394, 220, 394,  520};

double timesBoldWidth(const std::string& text, double size) {
  double w = 0;
  // Characters outside the table count as 500. DRAFT adds up to 3444, which at size 30 is 103.3
  // units.
  for (unsigned char c : text) w += c >= 32 && c <= 126 ? timesBoldWidths[c - 32] : 500;
  return w * size / 1000;
}

// The words of the standard stamp names; a second line where the words need two.
struct StampWords {
  const char* name;
  const char* line1;
  const char* line2;
};
// Searched by exact name, case included. A null second line marks words that fit on one.
const StampWords stampWords[] = {
    {"Approved", "APPROVED", nullptr},
    {"AsIs", "AS IS", nullptr},
    {"Confidential", "CONFIDENTIAL", nullptr},
    {"Departmental", "DEPARTMENTAL", nullptr},
    {"Draft", "DRAFT", nullptr},
    {"Experimental", "EXPERIMENTAL", nullptr},
    {"Expired", "EXPIRED", nullptr},
    {"Final", "FINAL", nullptr},
    {"ForComment", "FOR COMMENT", nullptr},
    {"ForPublicRelease", "FOR PUBLIC", "RELEASE"},
    {"NotApproved", "NOT APPROVED", nullptr},
    {"NotForPublicRelease", "NOT FOR", "PUBLIC RELEASE"},
    {"Sold", "SOLD", nullptr},
    {"TopSecret", "TOP SECRET", nullptr},
};

// The stamp's frame is laid out in a box of this size, which the Rect then shows whole.
const double stampW = 190, stampH = 50, stampMargin = 10;
// Characters of a name drawn at most.
const size_t maxStampChars = 64;

// One line of the stamp's words, centred across the box with its baseline at y.
void appendStampLine(ByteString* out, const std::string& text, double size, double y) {
  // DRAFT at size 30 starts at (190 - 103.3) / 2 = 43.3.
  double x = (stampW - timesBoldWidth(text, size)) / 2;
  out->appendFormat("BT\n/Times {0:.2f} Tf\n{1:.3f} {2:.3f} Td\n(", size, x, y);
  for (unsigned char c : text) {
    // Parentheses and backslashes would end or alter the PDF string, so they are escaped.
    if (c == '(' || c == ')' || c == '\\') out->append('\\');
    out->append((char)c);
  }
  out->append(") Tj\nET\n");
}

}  // namespace

// Draws in a fixed box of 190 by 50 at the origin instead of in page coordinates. st->box, set at
// the end, is what relates the drawing to the Rect.
void drawNamedStampAppearance(PdfAnnot* a, AppearanceState* st) {
  PdfDict* dict = st->annotDict;
  ScopedObject name, c;
  dict->lookup("Name", &name);
  dict->lookup("C", &c);
  std::string line1, line2;
  bool known = false;
  // Draft is the default the PDF format gives for a stamp without a name.
  const char* wanted = name.isName() ? name.getName() : "Draft";
  for (const StampWords& w : stampWords) {
    if (strcmp(w.name, wanted) == 0) {
      line1 = w.line1;
      line2 = w.line2 ? w.line2 : "";
      known = true;
    }
  }
  if (!known) {
    // Another name is shown as it is written, its printable characters only.
    for (const char* p = wanted; *p && line1.size() < maxStampChars; ++p) {
      // The limit counts kept characters, not those skipped. If none is printable, line1 stays
      // empty and the frame appears alone.
      if (*p >= 32 && *p <= 126) line1 += *p;
    }
  }
  ByteString* out = a->generatedContent;
  // Red unless the stamp has a colour of its own.
  if (c.isArray() && c.getArray()->getLength() > 0) {
    // Set for filling and for stroking, because the words are filled and the frame is stroked.
    a->appendColorOp(&c, true, 0);
    a->appendColorOp(&c, false, 0);
  } else {
    out->append("1 0 0 rg 1 0 0 RG\n");
  }
  // Slightly turned, as a stamp pressed by hand.
  out->append("0.99995 0.01047 -0.01047 0.99995 0 0 cm\n2 w\n2 2 186 44 re S\n");
  // 190 less 10 on both sides leaves 170 units for the words.
  double room = stampW - 2 * stampMargin;
  if (!line2.empty()) {
    double size = 18;
    // Widths at size 1 scale linearly, so one measurement serves for any size. Both lines share
    // the size that the wider one allows: PUBLIC RELEASE takes 156.5 of the 170 units at 18 and
    // stays there.
    double widest = std::fmax(timesBoldWidth(line1, 1), timesBoldWidth(line2, 1));
    if (widest * size > room) size = room / widest;
    appendStampLine(out, line1, size, 26);
    appendStampLine(out, line2, size, 8.5);
  } else if (!line1.empty()) {
    double unit = timesBoldWidth(line1, 1);
    double size = 20;
    if (known) {
      // The standard words take the largest of 30, 26 and 20 that fits. CONFIDENTIAL would need
      // 233 and 202 units at the first two, so it stays at 20, with 155.6. Other names start at
      // 20.
      for (double s : {30.0, 26.0}) {
        if (unit * s <= room) {
          size = s;
          break;
        }
      }
    }
    if (unit * size > room) size = room / unit;
    // Centres the line with 0.8 of the size taken as its height: at 30 the baseline is at (50 -
    // 24) / 2 = 13.
    appendStampLine(out, line1, size, (stampH - 0.8 * size) / 2);
  }
  ScopedObject fonts, times;
  fonts.makeDict(a->xref);
  times.makeDict(a->xref);
  PdfObject v;
  times.getDict()->set("Type", v.makeName("Font"));
  times.getDict()->set("Subtype", v.makeName("Type1"));
  times.getDict()->set("BaseFont", v.makeName("Times-Bold"));
  times.getDict()->set("Encoding", v.makeName("WinAnsiEncoding"));
  times.copyTo(&v);
  // The key must match the /Times that appendStampLine writes. Times-Bold is one of the standard
  // fonts, so no font file is attached.
  fonts.getDict()->set("Times", &v);
  st->resources->set("Font", &fonts);
  st->addProcSet("Text");
  // A Rect of other proportions shows the stamp whole and undistorted, centred in it: the box
  // grows to the Rect's proportions around the stamp's own.
  double bw = stampW, bh = stampH;
  const double rw = a->xMax - a->xMin, rh = a->yMax - a->yMin;
  // An empty or extreme Rect keeps the stamp's own 190 by 50 box, which avoids a division by zero.
  if (rw > 0 && rh > 0 && std::isfinite(rw / rh)) {
    if (rw * stampH > rh * stampW)
      bw = stampH * rw / rh;
    else
      bh = stampW * rh / rw;
  }
  st->hasOwnBox = true;
  // The extra room is split evenly. A square Rect makes the box 190 high, from -70 to 120, with
  // the stamp from 0 to 50 in the middle.
  st->box[0] = (stampW - bw) / 2;
  st->box[1] = (stampH - bh) / 2;
  st->box[2] = stampW + (bw - stampW) / 2;
  st->box[3] = stampH + (bh - stampH) / 2;
}

void drawImageStampAppearance(PdfAnnot* a, AppearanceState* st) {
  PdfObject v;
  ScopedObject raw;
  // Taken unresolved, so that a reference in the annotation stays a reference in the resources.
  // The image is looked up again below, resolved, to read its size.
  st->annotDict->lookupRaw("TAVRO_IMAGE", &raw);
  ScopedObject xobjects;
  xobjects.makeDict(a->xref);
  raw.copyTo(&v);
  xobjects.getDict()->set("IMG", &v);
  st->resources->set("XObject", &xobjects);

  double w = a->xMax - a->xMin, h = a->yMax - a->yMin;
  if (!(w > 0)) w = 1;
  if (!(h > 0)) h = 1;
  // The size of the Rect stands in when the image states no width or height.
  int iw = wholePixels(w), ih = wholePixels(h);
  ScopedObject image;
  st->annotDict->lookup("TAVRO_IMAGE", &image);
  if (image.isStream() && image.getStream()->getDictionary()) {
    ScopedObject width, height;
    PdfDict* d = image.getStream()->getDictionary();
    d->lookup("Width", &width);
    d->lookup("Height", &height);
    if (width.isNum()) iw = wholePixels(width.getNum());
    if (height.isNum()) ih = wholePixels(height.getNum());
  }
  // Both are divisors in the scale below, so neither may be 0.
  if (iw < 1) iw = 1;
  if (ih < 1) ih = 1;
  // Quarter turns of the page, with small negative rotations brought round: -90 gives 3. An odd k
  // swaps the width and height that the picture takes up.
  int k = ((st->pageRotation / 90) + 4) % 4;
  double ew = k % 2 ? ih : iw, eh = k % 2 ? iw : ih;
  // The smaller scale shows the picture whole. A 400 by 400 image in a 200 by 100 Rect gets 0.25,
  // so it covers 100 by 100 and moves in by 50 on the left.
  double s = std::fmin(w / ew, h / eh);
  a->xMin += (w - s * ew) / 2;
  a->yMin += (h - s * eh) / 2;
  // Computed from the corner just moved, so the near edges must be set first.
  a->xMax = a->xMin + s * ew;
  a->yMax = a->yMin + s * eh;
  a->generatedContent->append("q ");
  // An image fills the unit square, so it is scaled to its pixel size, the same size as the box
  // below. Fitting that box into the narrowed Rect does the rest.
  a->generatedContent->appendFormat("{0:d} 0 0 {1:d} 0 0 cm ", iw, ih);
  a->generatedContent->append("/IMG Do Q\n");
  st->hasOwnBox = true;
  st->box[0] = st->box[1] = 0;
  st->box[2] = iw;
  st->box[3] = ih;
  // Entry 1 sends the x axis to the y axis, a quarter turn counterclockwise. That undoes the
  // clockwise rotation of the page, so the picture is seen upright.
  static const double matrices[4][6] = {
      {1, 0, 0, 1, 0, 0}, {0, 1, -1, 0, 0, 0}, {-1, 0, 0, -1, 0, 0}, {0, -1, 1, 0, 0, 0}};
  // The remainder keeps its sign in C++, so a rotation of -450 gives -1. The matrix then stays as
  // it was, instead of being read from before the table.
  if (k >= 0) {
    for (int i = 0; i < 6; ++i) st->matrix[i] = matrices[k][i];
  }
}

// Works from back to front: background, icon, caption, border. The icon and caption are placed in
// a local box that starts at 0 0 and follows the rotation; the background and border use page
// coordinates.
void drawButtonStyleAppearance(PdfAnnot* a, AppearanceState* st) {
  PdfDict* dict = st->annotDict;
  ScopedObject mkObj;
  dict->lookup("MK", &mkObj);
  PdfDict* mk = mkObj.isDict() ? mkObj.getDict() : nullptr;
  ScopedObject bg, bc, rObj, tpObj, ca;
  if (mk) {
    mk->lookup("BG", &bg);
    mk->lookup("BC", &bc);
    mk->lookup("R", &rObj);
    mk->lookup("TP", &tpObj);
    mk->lookup("CA", &ca);
  }
  bool hasBC = bc.isArray() && bc.getArray()->getLength() > 0;
  // A border needs both a width and a colour. Without either, bw is 0 and nothing is moved in for
  // it.
  double bw = a->borderStyle->width > 0 && hasBC ? a->borderStyle->width : 0;
  double x0 = a->xMin + bw / 2, y0 = a->yMin + bw / 2, x1 = a->xMax - bw / 2, y1 = a->yMax - bw / 2;
  int r = st->pageRotation + (rObj.isInt() ? rObj.getInt() : 0);
  // 0 shows the caption alone and 1 the icon alone; other values allow both. A screen without TP
  // defaults to its icon.
  int tp = tpObj.isInt() ? tpObj.getInt() : a->isSubtype("Screen") ? 1 : 0;
  double cr = 0, cg = 0, cb = 0, size = 0;
  ByteString* fontName = nullptr;
  // DA serves the caption alone, so it is not read when just the icon is shown. The font name
  // returned belongs to this function, which deletes it near the end.
  if (tp != 1) {
    ScopedObject daObj;
    lookupFieldAttr(dict, st->acroForm, "DA", &daObj);
    if (daObj.isString()) {
      DefaultAppearance da(daObj.getString());
      da.getFillColor(&cr, &cg, &cb);
      size = da.getFontSize();
      // Zero stands for automatic size further on, so negative sizes are treated alike.
      if (size < 0) size = 0;
      fontName = da.getFontName();
    }
  }

  if (bg.isArray() && bg.getArray()->getLength() > 0) {
    a->appendColorOp(&bg, true, 0);
    a->generatedContent->appendFormat("{0:.3f} {1:.3f} {2:.4f} {3:.4f} re f\n", a->xMin, a->yMin,
                                      a->xMax - a->xMin, a->yMax - a->yMin);
  }
  double bx0 = std::fmin(x0, x1), by0 = std::fmin(y0, y1), bx1 = std::fmax(x0, x1), by1 = y1;
  double W = bx1 - bx0, H = by1 - by0;
  if (r == 90 || r == 270) std::swap(W, H);
  // Exactly one q is open after this, from the turn or from the plain shift, and the Q before the
  // border closes it.
  if (!appendQuarterTurn(a->generatedContent, r, bx0, by0, bx1, by1))
    a->generatedContent->appendFormat("q 1 0 0 1 {0:.4f} {1:.4f} cm\n", bx0, by0);

  double ix0 = 0, iy0 = 0, ix1 = W, iy1 = H;
  double cx0 = 0, cy0 = 0, cx1 = W, cy1 = H;
  // The caption's strip is as high as the font size, or a third of the box. With H 90 and no size,
  // TP 2 gives the caption 0 to 30 and the icon 30 to 90; TP 3 gives the icon 0 to 60 and the
  // caption the top. TP 4 and 5 halve the width, and other values leave both the full box.
  double c = size > 0 ? size : H / 3;
  if (tp == 2)
    iy0 = cy1 = c;
  else if (tp == 3)
    iy1 = cy0 = H - c;
  else if (tp == 4)
    ix1 = cx0 = W / 2;
  else if (tp == 5)
    ix0 = cx1 = W / 2;

  ScopedObject icon;
  if (mk && tp > 0) mk->lookup("I", &icon);
  if (icon.isStream()) {
    PdfObject v;
    ScopedObject xobjects;
    xobjects.makeDict(a->xref);
    // The unresolved entry goes into the resources, while the resolved icon above is used for its
    // measurements.
    mk->lookupRaw("I", &v);
    xobjects.getDict()->set("FRM", &v);
    st->resources->set("XObject", &xobjects);
    PdfDict* d = icon.getStream()->getDictionary();
    double box[4] = {0, 0, 100, 100}, m[6] = {1, 0, 0, 1, 0, 0};
    readNumbers(d, "BBox", box, 4);
    readNumbers(d, "Matrix", m, 6);
    // Do applies the form's own Matrix before the cm written here, so the scale has to be worked
    // out from the box after that Matrix.
    double mx0 = m[0] * box[0] + m[2] * box[1] + m[4], my0 = m[1] * box[0] + m[3] * box[1] + m[5];
    double mx1 = m[0] * box[2] + m[2] * box[3] + m[4], my1 = m[1] * box[2] + m[3] * box[3] + m[5];
    double rot[4] = {1, 0, 0, 1};
    bool rotated = false;
    ScopedObject stampRotate;
    if (a->isSubtype("Stamp")) dict->lookup("Rotate", &stampRotate);
    if (stampRotate.isInt() && st->pageRotation + stampRotate.getInt() != 0) {
      double angle = (st->pageRotation + (double)stampRotate.getInt()) * pi / 180;
      NormalizeAngle(&angle);
      MakeRotationMatrix(rot, angle);
      rotated = true;
      double xs[4] = {mx0, mx1, mx1, mx0}, ys[4] = {my0, my0, my1, my1};
      for (int i = 0; i < 4; ++i) {
        double x = rot[0] * xs[i] + rot[2] * ys[i], y = rot[1] * xs[i] + rot[3] * ys[i];
        // The first corner replaces the unturned bounds, which xs and ys have already copied. A
        // 100 by 50 icon turned by 90 degrees ends up measuring 50 by 100.
        if (i == 0 || x < mx0) mx0 = x;
        if (i == 0 || x > mx1) mx1 = x;
        if (i == 0 || y < my0) my0 = y;
        if (i == 0 || y > my1) my1 = y;
      }
    }
    // A Matrix that mirrors the icon swaps its corners; in order again, they give a positive size.
    if (mx0 > mx1) std::swap(mx0, mx1);
    if (my0 > my1) std::swap(my0, my1);
    double iwid = mx1 - mx0, ihei = my1 - my0;
    bool proportional = keepsIconProportions(mk);
    // An icon without extent in one direction keeps scale 1 there instead of dividing by zero.
    double sx = iwid != 0 ? (ix1 - ix0) / iwid : 1, sy = ihei != 0 ? (iy1 - iy0) / ihei : 1;
    if (proportional) sx = sy = std::fmin(sx, sy);
    // A proportional icon may need less than its half, so the caption starts where the icon really
    // ends, one border width further on. TP 5 mirrors this from the right edge.
    if (tp == 4) {
      ix1 = sx * iwid;
      cx0 = sx * iwid + bw;
    } else if (tp == 5) {
      ix0 = ix1 - sx * iwid;
      cx1 = ix0 - bw;
    }
    // Half the spare room, less the scaled start of the icon. In an area from 0 to 60, an icon
    // from 10 to 30 at scale 2 gets 10 - 20 = -10 and lies from 10 to 50.
    double ox = ix0 + ((ix1 - ix0) - sx * iwid) / 2 - sx * mx0;
    double oy = iy0 + ((iy1 - iy0) - sy * ihei) / 2 - sy * my0;
    if (rotated) {
      // Turns first and scales second, matching the bounds above, which were measured after the
      // turn.
      a->generatedContent->appendFormat("q {0:.4f} {1:.4f} {2:.4f} {3:.4f} {4:.4f} {5:.4f} cm /FRM Do Q\n",
                                        rot[0] * sx, rot[1] * sy, rot[2] * sx, rot[3] * sy, ox, oy);
    } else {
      a->generatedContent->appendFormat("q {0:.4f} 0 0 {1:.4f} {2:.4f} {3:.4f} cm /FRM Do Q\n", sx, sy, ox,
                                        oy);
    }
  }

  AnnotFontEmbedder* embedder = a->updater ? a->updater->getFontEmbedder() : nullptr;
  int length = ca.isString() ? pdfTextToWide(ca.getString(), nullptr, 0) : 0;
  // The icon may have left the caption no room, so an empty area is skipped here.
  if (tp != 1 && length > 0 && embedder && cx1 > cx0 && cy1 > cy0) {
    ByteString buffer;
    buffer.appendFormat("{0:.3f} {1:.3f} {2:.3f} rg\n", cr, cg, cb);
    double fontSize = size;
    int layout = 0x4000105;
    if (!(fontSize > 0)) {
      // Without a size the layout starts from the full height of the caption area.
      fontSize = cy1 - cy0;
      layout = 0x4000125;
    }
    embedder->fontSize = fontSize;
    embedder->charSpacing = 0;
    GfxFontDict* fonts = nullptr;
    if (fontName) {
      // The font named in DA is selected from the form's fonts. They must stay alive until the
      // text is drawn, and the selection is cleared before they are deleted.
      fonts = makeAcroFormFonts(a->xref, st->acroForm);
      embedder->selectFont(fonts, fontName->data);
    } else {
      embedder->selectedFont = -1;
    }
    wchar_t* wide = new wchar_t[length + 1];
    pdfTextToWide(ca.getString(), wide, length + 1);
    ScopedObject fontRes;
    fontRes.makeDict(a->xref);
    embedder->drawText(fontRes.getDict(), &buffer, wide, length, layout, nullptr, nullptr, &fontSize, 0, cx0,
                       cy0, cx1, cy1);
    delete[] wide;
    embedder->selectedFont = -1;
    delete fonts;
    a->generatedContent->append(&buffer);
    st->resources->set("Font", &fontRes);
    st->addProcSet("Text");
  }
  delete fontName;
  // Back to page coordinates before the border, which is drawn last so that neither the background
  // nor the icon covers it.
  a->generatedContent->append("Q\n");
  if (bw > 0) {
    a->appendBorderStyle();
    // bw is above 0 only when BC is an array with entries, so there is a colour to set here.
    a->appendColorOp(&bc, false, 0);
    a->generatedContent->appendFormat("{0:.3f} {1:.3f} {2:.3f} {3:.3f} re\n", x0, y0, x1 - x0, y1 - y0);
    a->generatedContent->append("s\n");
  }
}
