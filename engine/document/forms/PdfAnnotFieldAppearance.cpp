// Widget appearances of text and choice fields: the frame (background, border, comb dividers,
// clip), the field text and the list box. Buttons draw their marks in
// PdfAnnotButtonAppearance.cpp.
#include <cmath>
#include <cstring>

#include "engine/content/font/GfxFontDict.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/PtrList.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/content/graphics/AnnotBorderStyle.h"
#include "engine/document/appearance/AnnotUpdateLayer.h"
#include "engine/document/appearance/AppearanceOps.h"
#include "engine/document/annots/FormFieldAttr.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/appearance/DefaultAppearance.h"

static void drawRoundFieldBorder(PdfAnnot* a, const PdfObject* bc, double w, double h, double bw);
static void appendFieldDash(PdfAnnot* a, double bw);
static void drawFieldBorder(PdfAnnot* a, const PdfObject* bc, double w, double h, double bw, int combCells,
                            int rotation);
static void drawFieldValue(PdfAnnot* a, const ByteString* text, const ByteString* da, GfxFontDict* fonts,
                           bool multiline, int maxLen, int quadding, int rotation, bool hasBorder,
                           PdfDict* fontResources);
static void drawComboField(PdfAnnot* a, PdfDict* fieldDict, const ByteString* da, GfxFontDict* fonts,
                           int quadding, int rotation, bool hasBorder, PdfDict* fontResources);
static void drawListField(PdfAnnot* a, PdfDict* fieldDict, const ByteString* da, GfxFontDict* fonts,
                          int quadding, int rotation, PdfDict* fontResources);

// The button branch, with the check and radio marks and push buttons.
void drawButtonField(PdfAnnot* a, PdfDict* fieldDict, PdfDict* annotDict, PdfDict* mk, int ff,
                     const ByteString* da, GfxFontDict* fonts, int rotation, bool hasBorder, int state,
                     PdfDict* resources, PdfDict* fontResources);

namespace {

// Bits of the field's Ff entry.
enum {
  fieldMultiline = 0x1000,
  fieldPassword = 0x2000,
  fieldRadio = 0x8000,
  fieldPushButton = 0x10000,
  fieldCombo = 0x20000,
  fieldFileSelect = 0x100000,
  fieldComb = 0x1000000
};

// The dictionary an entry holds (resolved), kept alive by holder; null otherwise.
PdfDict* dictOf(PdfDict* d, const char* key, ScopedObject* holder) {
  if (!d) return nullptr;
  d->lookup(key, holder);
  return holder->isDict() ? holder->getDict() : nullptr;
}

// An empty colour array means no colour, so it is treated like a missing one.
bool nonEmptyArray(const PdfObject& o) { return o.isArray() && o.getArray()->getLength() > 0; }

// Reads this dictionary alone, and a null dictionary gives the default. fieldInt below goes
// through lookupFieldAttr instead, for entries that a field may take from elsewhere.
int intEntry(PdfDict* d, const char* key, int otherwise) {
  ScopedObject o;
  if (d) d->lookup(key, &o);
  return o.isInt() ? o.getInt() : otherwise;
}

int fieldInt(PdfDict* field, PdfDict* acroForm, const char* key, int otherwise) {
  ScopedObject o;
  lookupFieldAttr(field, acroForm, key, &o);
  return o.isInt() ? o.getInt() : otherwise;
}

// The display text of an option entry: a string, or the second item of a pair when that is one.
ByteString* optionText(const PdfObject& entry) {
  // Either way the result is a copy that the caller deletes; null means the entry has no usable
  // text.
  if (entry.isString()) return entry.getString()->copy();
  if (entry.isArray() && entry.getArray()->getLength() == 2) {
    ScopedObject second;
    entry.getArray()->get(1, &second);
    if (second.isString()) return second.getString()->copy();
  }
  return nullptr;
}

// Comb dividers drawn at most; more cells than this would only grey the field over.
const int maxCombDividers = 4096;

}  // namespace

// Builds the widget's appearance in painting order: background, border with its clip, then the
// content for the field type. The content is collected in generatedContent, wrapped in a form
// stream with its resources, and stored in the slot chosen by state. All coordinates start at the
// widget's lower left corner, matching the BBox written at the end.
void PdfAnnot::generateFieldAppearance(PdfDict* fieldDict, PdfDict* annotDict, PdfDict* acroForm,
                                       AnnotUpdateLayer* updaterA, int state) {
  // A missing subtype is accepted; other annotation kinds are left untouched.
  if (subtype && subtype->compare("Widget")) return;
  // A null argument keeps the updater of an earlier call.
  if (updaterA) updater = updaterA;
  delete generatedContent;
  // A percent sign alone on its line is an empty comment in a content stream, so the stream is not
  // empty even when nothing gets drawn.
  generatedContent = new ByteString("%\n");
  double w = xMax - xMin, h = yMax - yMin;

  ScopedObject mkHolder;
  PdfDict* mk = dictOf(annotDict, "MK", &mkHolder);
  ScopedObject bg;
  if (mk) mk->lookup("BG", &bg);
  // Painted first, so that the border and the text lie over it.
  if (nonEmptyArray(bg)) {
    appendColorOp(&bg, true, 0);
    generatedContent->appendFormat("0 0 {0:.2f} {1:.2f} re f\n", w, h);
  }

  ScopedObject ft;
  lookupFieldAttr(fieldDict, nullptr, "FT", &ft);
  // The pointer refers to the name held by ft, which therefore has to stay in scope.
  const char* type = ft.isName() ? ft.getName() : "";
  int ff = fieldInt(fieldDict, nullptr, "Ff", 0);
  bool isText = !strcmp(type, "Tx"), isChoice = !strcmp(type, "Ch"), isButton = !strcmp(type, "Btn");
  // Sig and Pen pass this test but have no content branch below, so they get only background and
  // border.
  if (!isText && !isChoice && !isButton && strcmp(type, "Sig") && strcmp(type, "Pen")) {
    // Nothing sensible can be drawn for it; the widget keeps the appearance it had.
    reportError(errSyntaxError, -1, "Unknown field type");
    delete generatedContent;
    generatedContent = nullptr;
    return;
  }

  int rotation = 0;
  bool hasBorder = false;
  double bw = borderStyle->width;
  if (mk) {
    rotation = intEntry(mk, "R", 0);
    ScopedObject bc;
    // A negative width leaves bc unset, and with it the widget has no border, no clip and no
    // border inset.
    if (bw >= 0) mk->lookup("BC", &bc);
    int style = borderStyle->style;
    // Styles 2 and 3 are drawn from shaded variants of the border colour, so black stands in when
    // none is given. The other styles draw no border without a colour.
    if (bw >= 0 && !nonEmptyArray(bc) && bw > 0 && (style == 2 || style == 3)) {
      bc.release();
      double black[3] = {0, 0, 0};
      makeRealArray(&bc, black, 3);
    }
    if (bw >= 0 && nonEmptyArray(bc)) {
      hasBorder = true;
      ScopedObject ca;
      mk->lookup("CA", &ca);
      // A radio button gets a round frame only while it has no CA string; one that names its own
      // mark gets the rectangular frame.
      bool roundBorder = isButton && (ff & fieldRadio) && !ca.isString();
      if (roundBorder) {
        drawRoundFieldBorder(this, &bc, w, h, bw);
      } else {
        int combCells = 0;
        // Comb cells do not apply to password and file fields. The same test decides about the
        // text further down, so dividers and characters have to change together.
        if (isText && (ff & fieldComb) && !(ff & (fieldPassword | fieldFileSelect))) {
          combCells = fieldInt(fieldDict, nullptr, "MaxLen", 0);
        }
        drawFieldBorder(this, &bc, w, h, bw, combCells, rotation);
      }
    }
  }

  AnnotFontEmbedder* embedder = updater ? updater->getFontEmbedder() : nullptr;
  GfxFontDict* fonts = nullptr;
  // The form's own fonts are read only when the embedder loads no default ones. In the other case
  // fonts stays null.
  if (embedder && embedder->loadDefaultFonts() <= 0) {
    ScopedObject drHolder, fontHolder;
    PdfDict* dr = dictOf(acroForm, "DR", &drHolder);
    if (dr) {
      ScopedObject raw;
      // The raw entry tells whether the font dictionary is an indirect object; its reference is
      // passed along if so.
      dr->lookupRaw("Font", &raw);
      PdfDict* fontDict = dictOf(dr, "Font", &fontHolder);
      if (fontDict) {
        PdfRef ref = raw.isRef() ? raw.getRef() : PdfRef{0, 0};
        fonts = new GfxFontDict(xref, raw.isRef() ? &ref : nullptr, fontDict);
      }
    }
  }

  ScopedObject daObj;
  lookupFieldAttr(annotDict, acroForm, "DA", &daObj);
  // da points into daObj, so daObj must outlive all the drawing below.
  const ByteString* da = daObj.isString() ? daObj.getString() : nullptr;

  ScopedObject resources;
  resources.makeDict(xref);
  // Passed to the drawing functions to collect the fonts they use; it joins the resources only if
  // something was added.
  ScopedObject fontRes;
  fontRes.makeDict(xref);

  if (isButton) {
    drawButtonField(this, fieldDict, annotDict, mk, ff, da, fonts, rotation, hasBorder, state,
                    resources.getDict(), fontRes.getDict());
  } else if (isText) {
    ScopedObject value;
    lookupFieldAttr(fieldDict, nullptr, "V", &value);
    // A value that is missing or not a string falls back to the default value. The holder is
    // released first because it may still own an object of another type.
    if (!value.isString()) {
      value.release();
      lookupFieldAttr(fieldDict, nullptr, "DV", &value);
    }
    if (value.isString()) {
      int q = fieldInt(annotDict, acroForm, "Q", 0);
      int maxLen = fieldInt(fieldDict, nullptr, "MaxLen", 0);
      // A negative number from the document would be mistaken for the comb marker set on the next
      // line.
      if (maxLen < 0) maxLen = 0;
      // The sign tells drawFieldText the mode: 8 cuts the text to eight characters, while -8 also
      // spreads it over eight cells.
      if (maxLen > 0 && (ff & fieldComb) && !(ff & (fieldPassword | fieldFileSelect))) maxLen = -maxLen;
      bool multiline = (ff & fieldMultiline) != 0;
      // Tested before displayText is considered, so a formatted text cannot take the place of the
      // stars.
      if (ff & fieldPassword) {
        // One star per character of the value.
        int count = pdfTextToWide(value.getString(), nullptr, 0);
        ByteString stars;
        for (int i = 0; i < count; ++i) stars.append('*');
        drawFieldText(&stars, da, fonts, multiline, maxLen, q, true, false, rotation, hasBorder,
                      fontRes.getDict());
      } else {
        // The formatted text, when there is one, is shown in place of the stored value.
        drawFieldValue(this, displayText ? displayText : value.getString(), da, fonts, multiline, maxLen, q,
                       rotation, hasBorder, fontRes.getDict());
      }
    }
  } else if (isChoice) {
    int q = fieldInt(annotDict, acroForm, "Q", 0);
    if (ff & fieldCombo) {
      drawComboField(this, fieldDict, da, fonts, q, rotation, hasBorder, fontRes.getDict());
    } else {
      // The list gets no border flag, since drawListBox works out its margin from the border width
      // itself.
      drawListField(this, fieldDict, da, fonts, q, rotation, fontRes.getDict());
    }
  }

  PdfObject v;
  if (fontRes.getDict()->getLength() > 0) {
    // The dictionary gets a second holder in f, while fontRes still drops its own reference at the
    // end of the scope.
    fontRes.getDict()->incRef();
    PdfObject f;
    f.type = pdfDictionary;
    f.dict = fontRes.getDict();
    resources.getDict()->set("Font", &f);
  }
  ScopedObject procSet;
  procSet.makeArray(nullptr);
  procSet.getArray()->add(v.makeName("PDF"));
  if (isText || isChoice || isButton) procSet.getArray()->add(v.makeName("Text"));
  resources.getDict()->set("ProcSet", &procSet);

  PdfDict* form = new PdfDict(xref);
  form->set("Subtype", v.makeName("Form"));
  // The box starts at zero because the drawing is relative to the widget and not to the page.
  double box[4] = {0, 0, w, h};
  ScopedObject bbox;
  makeRealArray(&bbox, box, 4);
  form->set("BBox", &bbox);
  form->set("Resources", &resources);

  PdfObject stream;
  bool made = makeFormStream(updater, form, generatedContent, &stream);
  // Without an updater the content text stays in generatedContent, and the next call deletes it at
  // its start.
  if (updater) {
    delete generatedContent;
    generatedContent = nullptr;
  }
  dropCachedForm();
  // State 1 fills the on appearance, 0 the off appearance, and any other value the plain one.
  PdfObject* slot = state == 1 ? &onAppearance : state == 0 ? &offAppearance : &appearance;
  // The slot is emptied even if no stream was made, so a failure does not leave an outdated
  // appearance behind.
  slot->release();
  // A plain assignment hands the stream over to the slot; stream is not a scoped object, so
  // nothing releases it here.
  if (made) *slot = stream;
  delete fonts;
}

// Styles 2 and 3 build the ring from two half-width strokes. With radius 10 and width 2 the circle
// at 9.5 covers 9 to 10 and the arcs at 8.5 cover 8 to 9.
static void drawRoundFieldBorder(PdfAnnot* a, const PdfObject* bc, double w, double h, double bw) {
  double r = std::fmin(w, h) / 2, cx = w / 2, cy = h / 2;
  int style = a->borderStyle->style;
  if (style == 2 || style == 3) {
    a->generatedContent->appendFormat("{0:.2f} w\n", bw / 2);
    a->appendColorOp(bc, false, 0);
    a->appendCircle(false, r - bw / 4, cx, cy);
    // The shading argument changes sign between upper left and lower right, and again between the
    // two styles, which makes one look raised and the other sunken.
    a->appendColorOp(bc, false, style == 2 ? 1 : -1);
    a->appendUpperLeftArc(cx, cy, r - 0.75 * bw);
    a->appendColorOp(bc, false, style == 2 ? -1 : 1);
    a->appendLowerRightArc(cx, cy, r - 0.75 * bw);
    return;
  }
  if (style == 1) appendFieldDash(a, bw);
  a->generatedContent->appendFormat("{0:.2f} w\n", bw);
  a->appendColorOp(bc, false, 0);
  // Half the pen width is taken off the radius so the stroke stays within the widget: radius 10
  // and width 2 draw at 9.
  a->appendCircle(false, r - bw / 2, cx, cy);
}

// Writes the dash operator and leaves it in force for the strokes that follow.
static void appendFieldDash(PdfAnnot* a, double bw) {
  a->generatedContent->append("[");
  if (a->borderStyle->dashCount > 0) {
    for (int i = 0; i < a->borderStyle->dashCount; ++i)
      a->generatedContent->appendFormat(" {0:.2f}", a->borderStyle->dash[i]);
  } else {
    // The one number serves as both dash and gap: width 2 gives 6.00 6.00. A zero width would give
    // a pattern of zeros, hence the fixed 3.
    a->generatedContent->appendFormat("{0:.2f} {0:.2f}", bw > 0 ? 3 * bw : 3.0);
  }
  a->generatedContent->append("] 0 d\n");
}

// Draws the rectangular frame by style and then narrows the clip to its inside. Style 1 is dashed,
// 2 and 3 are shaded, 4 is a line along the bottom, and others are solid.
static void drawFieldBorder(PdfAnnot* a, const PdfObject* bc, double w, double h, double bw, int combCells,
                            int rotation) {
  int style = a->borderStyle->style;
  if (style == 2 || style == 3) {
    // Each shaded half is a filled shape, not a stroke. This one covers the left and top edges and
    // the next one the bottom and right; they meet on the diagonals at the upper right and lower
    // left corners.
    a->appendColorOp(bc, true, style == 2 ? 1 : -1);
    a->generatedContent->append("0 0 m\n");
    a->generatedContent->appendFormat("0 {0:.2f} l\n", h);
    a->generatedContent->appendFormat("{0:.2f} {1:.2f} l\n", w, h);
    a->generatedContent->appendFormat("{0:.2f} {1:.2f} l\n", w - bw, h - bw);
    a->generatedContent->appendFormat("{0:.2f} {1:.2f} l\n", bw, h - bw);
    a->generatedContent->appendFormat("{0:.2f} {0:.2f} l\n", bw);
    a->generatedContent->append("f\n");
    a->appendColorOp(bc, true, style == 2 ? -1 : 1);
    a->generatedContent->append("0 0 m\n");
    a->generatedContent->appendFormat("{0:.2f} 0 l\n", w);
    a->generatedContent->appendFormat("{0:.2f} {1:.2f} l\n", w, h);
    a->generatedContent->appendFormat("{0:.2f} {1:.2f} l\n", w - bw, h - bw);
    a->generatedContent->appendFormat("{0:.2f} {1:.2f} l\n", w - bw, bw);
    a->generatedContent->appendFormat("{0:.2f} {0:.2f} l\n", bw);
    a->generatedContent->append("f\n");
  } else if (style == 4) {
    a->generatedContent->appendFormat("{0:.2f} w\n", bw);
    a->appendColorOp(bc, false, 0);
    a->generatedContent->appendFormat("0 0 m {0:.2f} 0 l s\n", w);
  } else {
    if (style == 1) appendFieldDash(a, bw);
    a->generatedContent->appendFormat("{0:.2f} w\n", bw);
    a->appendColorOp(bc, false, 0);
    // A stroke extends half its width to both sides, so the rectangle is moved in by that half to
    // keep its outer edge on the widget's edge.
    a->generatedContent->appendFormat("{0:.2f} {0:.2f} {1:.2f} {2:.2f} re s\n", bw / 2, w - bw, h - bw);
    if (combCells >= 2) {
      // One divider between neighbouring cells, across the text direction. A hostile MaxLen
      // cannot ask for more dividers than there are points across the field.
      bool across = (rotation / 90) % 2 != 0;
      double extent = across ? h - bw : w - bw;
      // Past the limit no divider is drawn at all, which keeps the spacing of those that are drawn
      // true to the cell count.
      if (combCells <= maxCombDividers) {
        double cell = extent / combCells;
        for (int i = 1; i < combCells; ++i) {
          // With width 101, border 1 and 10 cells, each cell is 10 wide and the nine dividers
          // stand at 10.5, 20.5 and so on up to 90.5.
          double at = i * cell + bw / 2;
          if (across) {
            a->generatedContent->appendFormat("{0:.2f} {1:.2f} m {2:.2f} {3:.2f} l\n", bw / 2, at,
                                              bw / 2 + w - bw, at);
          } else {
            a->generatedContent->appendFormat("{0:.2f} {1:.2f} m {2:.2f} {3:.2f} l\n", at, bw / 2, at,
                                              bw / 2 + h - bw);
          }
        }
        // One stroke covers all dividers, with the pen and colour set for the frame.
        a->generatedContent->append("s\n");
      }
    }
  }
  // No q surrounds this clip, so it stays in force for the rest of the stream and keeps marks and
  // text off the border.
  a->generatedContent->appendFormat("{0:.2f} {0:.2f} {1:.2f} {2:.2f} re W n\n", bw, w - 2 * bw, h - 2 * bw);
}

static void drawFieldValue(PdfAnnot* a, const ByteString* text, const ByteString* da, GfxFontDict* fonts,
                           bool multiline, int maxLen, int quadding, int rotation, bool hasBorder,
                           PdfDict* fontResources) {
  // Compares pointers, not contents: red applies only when the caller passed displayText itself,
  // not a stored value that happens to read the same.
  if (text == a->displayText && a->displayFlag) {
    DefaultAppearance red(da);
    red.setFillColor(1, 0, 0);
    // toString gives a new string, which has to live through the drawing call and is deleted after
    // it.
    ByteString* redDa = red.toString();
    a->drawFieldText(text, redDa, fonts, multiline, maxLen, quadding, true, false, rotation, hasBorder,
                     fontResources);
    delete redDa;
    return;
  }
  a->drawFieldText(text, da, fonts, multiline, maxLen, quadding, true, false, rotation, hasBorder,
                   fontResources);
}

// Chooses the text in this order: displayText, the option named by the first index in I, the
// display text of the option whose export value equals V, V itself, and at last an empty string.
static void drawComboField(PdfAnnot* a, PdfDict* fieldDict, const ByteString* da, GfxFontDict* fonts,
                           int quadding, int rotation, bool hasBorder, PdfDict* fontResources) {
  ScopedObject value;
  lookupFieldAttr(fieldDict, nullptr, "V", &value);
  // A private copy, because an option's text may replace it below and it is deleted at the end in
  // either case.
  ByteString* text = value.isString() ? value.getString()->copy() : nullptr;
  ScopedObject opt;
  lookupFieldAttr(fieldDict, nullptr, "Opt", &opt);
  if (opt.isArray()) {
    PdfArray* options = opt.getArray();
    ScopedObject indexes, first;
    fieldDict->lookup("I", &indexes);
    if (indexes.isArray()) indexes.getArray()->get(0, &first);
    // A missing or out-of-range index falls through to the search by export value. A valid index
    // whose option has no usable text keeps V.
    if (first.isInt() && first.getInt() >= 0 && first.getInt() < options->getLength()) {
      ScopedObject entry;
      options->get(first.getInt(), &entry);
      ByteString* shown = optionText(entry);
      if (shown) {
        delete text;
        text = shown;
      }
    } else if (text) {
      // The export value shows as its display text.
      for (int i = 0; i < options->getLength(); ++i) {
        ScopedObject entry, exported, shown;
        options->get(i, &entry);
        // A plain string option has no separate display text, so V is already right for it.
        if (!entry.isArray() || entry.getArray()->getLength() != 2) continue;
        entry.getArray()->get(0, &exported);
        if (!exported.isString() || exported.getString()->compare(text)) continue;
        entry.getArray()->get(1, &shown);
        if (shown.isString()) {
          delete text;
          text = shown.getString()->copy();
        }
        // The first option with a matching export value settles it, even if its display item is no
        // string and V stays in place.
        break;
      }
    }
  }
  // A real string instead of null: in drawFieldValue a null text would compare equal to a null
  // displayText.
  ByteString empty;
  drawFieldValue(a,
                 a->displayText ? a->displayText
                 : text         ? text
                                : &empty,
                 da, fonts, false, 0, quadding, rotation, hasBorder, fontResources);
  delete text;
}

// Collects the display texts and a selection flag for each option, in parallel arrays, and hands
// them to drawListBox. The arrays and strings belong to this function and are deleted after the
// call.
static void drawListField(PdfAnnot* a, PdfDict* fieldDict, const ByteString* da, GfxFontDict* fonts,
                          int quadding, int rotation, PdfDict* fontResources) {
  ScopedObject opt;
  lookupFieldAttr(fieldDict, nullptr, "Opt", &opt);
  if (!opt.isArray()) return;
  PdfArray* options = opt.getArray();
  int count = options->getLength();
  ByteString** items = new ByteString*[count > 0 ? count : 1];
  bool* selected = new bool[count > 0 ? count : 1];
  for (int i = 0; i < count; ++i) {
    ScopedObject entry;
    options->get(i, &entry);
    items[i] = optionText(entry);
    if (!items[i]) items[i] = new ByteString();
    selected[i] = false;
  }
  ScopedObject indexes;
  fieldDict->lookup("I", &indexes);
  if (indexes.isArray()) {
    for (int i = 0; i < indexes.getArray()->getLength(); ++i) {
      ScopedObject index;
      indexes.getArray()->get(i, &index);
      // Indexes come from the document, so those outside the list are skipped before they can be
      // used on the array.
      if (index.isInt() && index.getInt() >= 0 && index.getInt() < count) selected[index.getInt()] = true;
    }
  } else {
    ScopedObject value;
    lookupFieldAttr(fieldDict, nullptr, "V", &value);
    for (int i = 0; i < count; ++i) {
      if (value.isString()) {
        selected[i] = !items[i]->compare(value.getString());
      } else if (value.isArray()) {
        // The loop stops at the first match. Without that test the next value that differs would
        // reset the flag to false.
        for (int j = 0; j < value.getArray()->getLength() && !selected[i]; ++j) {
          ScopedObject one;
          value.getArray()->get(j, &one);
          selected[i] = one.isString() && !items[i]->compare(one.getString());
        }
      }
    }
  }
  int top = intEntry(fieldDict, "TI", 0);
  a->drawListBox(items, selected, count, top, da, fonts, quadding, rotation, fontResources);
  for (int i = 0; i < count; ++i) delete items[i];
  delete[] items;
  delete[] selected;
}

// Lays out one text inside the border and appends it to generatedContent. maxLen is 0 for no
// limit, positive to cut the text, and negative for comb cells; quadding 1 centres and 2 aligns
// right. A font size of zero or less in the appearance string means the size is fitted to the box.
void PdfAnnot::drawFieldText(const ByteString* text, const ByteString* da, GfxFontDict* fonts, bool multiline,
                             int maxLen, int quadding, bool marked, bool glyphMode, int rotation,
                             bool hasBorder, PdfDict* fontResources) {
  if (glyphMode) {
    drawCheckGlyph(text, da, rotation, hasBorder);
    return;
  }
  double w = xMax - xMin, h = yMax - yMin;
  double bw = hasBorder ? borderStyle->width : 0;
  DefaultAppearance appearanceString(da);
  double r = 0, g = 0, b = 0;
  appearanceString.getFillColor(&r, &g, &b);
  double size = appearanceString.getFontSize();
  ByteString* fontName = appearanceString.getFontName();
  // A text field set in the symbol font would be unreadable, so that name is dropped and the font
  // is chosen without one.
  if (fontName && !fontName->compare("ZaDb")) {
    delete fontName;
    fontName = nullptr;
  }
  // Marks the part of the stream that holds the variable text. The pair is written even when the
  // text is empty, so the place can still be found.
  if (marked) generatedContent->append("/Tx BMC\n");
  AnnotFontEmbedder* embedder = updater ? updater->getFontEmbedder() : nullptr;
  int length = text ? pdfTextToWide(text, nullptr, 0) : 0;
  if (length > 0 && embedder) {
    embedder->selectFont(fonts, fontName ? fontName->data : nullptr);
    ByteString buffer;
    buffer.appendFormat("{0:.3f} {1:.3f} {2:.3f} rg\n", r, g, b);
    wchar_t* wide = new wchar_t[length + 1];
    // The first conversion, without a buffer, only counted the characters; this one fills the
    // buffer, which has room for a terminator.
    pdfTextToWide(text, wide, length + 1);
    int shown = length;
    int cells = maxLen < 0 ? -maxLen : maxLen;
    // Text longer than the limit is cut, not squeezed: ten characters with maxLen -8 show eight,
    // one to a cell.
    if (cells > 0 && cells < shown) shown = cells;

    bool comb = maxLen < 0;
    double insetX, insetY;
    if (comb) {
      // Comb text uses the full inside of the border, without the extra padding below, because its
      // cells have to follow the dividers.
      insetX = insetY = bw;
    } else {
      // Thin or absent borders still leave one unit. A border of 2 gives 4 at the sides and 2
      // above and below, or 4 there too for multiline text.
      insetX = bw < 1 ? 1 : 2 * bw;
      insetY = bw < 1 ? 1 : multiline ? 2 * bw : bw;
    }
    bool sideways = rotation == 90 || rotation == 270;
    // The text box on the page; its width and height in the text's own direction.
    double left = sideways ? insetY : insetX, bottom = sideways ? insetX : insetY;
    double right = w - left, top = h - bottom;
    double boxW = sideways ? top - bottom : right - left;
    double boxH = sideways ? right - left : top - bottom;

    int flags = quadding == 1   ? AnnotFontEmbedder::layoutCenter
                : quadding == 2 ? AnnotFontEmbedder::layoutRight
                                : 0;
    // A comb field is laid out as a single line even if the multiline flag is set.
    if (comb || !multiline) {
      flags |= AnnotFontEmbedder::layoutNoClip | AnnotFontEmbedder::layoutSingleLine |
               AnnotFontEmbedder::layoutMiddle;
    } else {
      flags |= AnnotFontEmbedder::layoutNoClip;
    }
    double fontSize;
    if (size > 0) {
      fontSize = size;
      // A fixed size is passed with layoutShrinkWidth, and a fitted one with layoutShrink.
      flags |= AnnotFontEmbedder::layoutShrinkWidth;
    } else {
      // The fitted size starts from the box height; multiline text is capped at 12, or a tall box
      // would start with one huge line.
      fontSize = boxH;
      if (multiline && fontSize > 12) fontSize = 12;
      flags |= AnnotFontEmbedder::layoutShrink;
    }
    embedder->fontSize = fontSize;
    double combShrink = comb ? 1 : 0;
    // When a turn is written, the coordinates start at the text's own corner, so the box begins at
    // 0, 0, and a Q has to close it. Otherwise the page coordinates are used and no Q is due.
    if (appendQuarterTurn(&buffer, rotation, left, bottom, right, top)) {
      embedder->drawText(fontResources, &buffer, wide, shown, flags, nullptr, nullptr, &fontSize,
                         comb ? cells : 0, 0, 0, boxW, boxH - combShrink);
      buffer.append("Q\n");
    } else {
      embedder->drawText(fontResources, &buffer, wide, shown, flags, nullptr, nullptr, &fontSize,
                         comb ? cells : 0, left, bottom + combShrink, right, top - combShrink);
    }
    delete[] wide;
    generatedContent->append(&buffer);
  }
  delete fontName;
  if (marked) generatedContent->append("EMC\n");
}

// Draws the rows from topIndex downwards, all in one font size, with a bar behind the selected
// ones. Items and flags are only read. Without an embedder nothing is written, not even the
// marked-content pair.
void PdfAnnot::drawListBox(ByteString** items, const bool* selected, int count, int topIndex,
                           const ByteString* da, GfxFontDict* fonts, int quadding, int rotation,
                           PdfDict* fontResources) {
  AnnotFontEmbedder* embedder = updater ? updater->getFontEmbedder() : nullptr;
  if (!embedder) return;
  double w = xMax - xMin, h = yMax - yMin;
  // The margin is twice the border width, with 1 standing in for a missing one: width 3 gives 6,
  // width 0 gives 2.
  double g = 2 * (borderStyle->width > 0 ? borderStyle->width : 1);
  double innerW = w - 2 * g, innerH = h - 2 * g;
  DefaultAppearance appearanceString(da);
  double r = 0, gr = 0, b = 0;
  appearanceString.getFillColor(&r, &gr, &b);
  ByteString* fontName = appearanceString.getFontName();
  embedder->selectFont(fonts, fontName ? fontName->data : nullptr);
  delete fontName;
  // Only the lower end is corrected; a top index past the last item makes the row loop end at
  // once.
  if (topIndex < 0) topIndex = 0;
  int align = quadding == 1   ? AnnotFontEmbedder::layoutCenter
              : quadding == 2 ? AnnotFontEmbedder::layoutRight
                              : 0;
  int lineFlags = align | AnnotFontEmbedder::layoutSingleLine | AnnotFontEmbedder::layoutMiddle |
                  AnnotFontEmbedder::layoutNoCut;

  double size = appearanceString.getFontSize();
  if (size == 0) {
    // Twelve is the upper bound. Each item is measured at 12 and the smallest result becomes the
    // size of the whole list, so one long item shrinks every row.
    size = 12;
    for (int i = 0; i < count; ++i) {
      int length = pdfTextToWide(items[i], nullptr, 0);
      if (length == 0) continue;
      wchar_t* wide = new wchar_t[length + 1];
      pdfTextToWide(items[i], wide, length + 1);
      double fitted = 12;
      embedder->fontSize = 12;
      // With a null buffer the call serves only to measure; the fitted size comes back through its
      // pointer.
      embedder->drawText(fontResources, nullptr, wide, length, lineFlags | AnnotFontEmbedder::layoutShrink,
                         nullptr, nullptr, &fitted, 0, 0, 0, innerW, innerH);
      if (fitted < size) size = fitted;
      delete[] wide;
    }
  }
  double lineHeight = size * 1.1;
  bool sideways = rotation == 90 || rotation == 270;
  generatedContent->append("/Tx BMC\n");
  double x, y, bottom;
  if (rotation != 0) {
    // If no turn was written, a plain q takes its place, so the Q after the loop stays balanced.
    if (!appendQuarterTurn(generatedContent, rotation, g, g, w - g, h - g)) generatedContent->append("q\n");
    x = 0;
    // In turned coordinates the origin is the corner inside the margin, so no margin is added.
    // Sideways rows stack across the page's width, hence innerW.
    y = (sideways ? innerW : innerH) - lineHeight;
    bottom = 0;
  } else {
    x = g;
    y = h - g - lineHeight;
    bottom = g;
  }
  double itemWidth = sideways ? innerH : innerW;
  // This is the colour of the selection bar. Text of the same colour would vanish on it, so the
  // bar turns gray then. Comparing rounded bytes lets decimals such as 0.6, which gives 153,
  // match.
  bool highlightGray =
      (int)(r * 255 + 0.5) == 153 && (int)(gr * 255 + 0.5) == 193 && (int)(b * 255 + 0.5) == 218;
  // Rows wholly below the box cannot show; a list of any length writes what fits.
  for (int i = topIndex; i < count && y + lineHeight > bottom && lineHeight > 0; ++i, y -= lineHeight) {
    int length = pdfTextToWide(items[i], nullptr, 0);
    // An empty item still takes up its row, since the loop step moves y, but it gets no selection
    // bar.
    if (length == 0) continue;
    generatedContent->append("q\n");
    if (selected[i]) {
      if (highlightGray)
        generatedContent->append("0.5 g\n");
      else
        generatedContent->appendFormat("{0:.3f} {1:.3f} {2:.3f} rg\n", 153 / 255.0, 193 / 255.0, 218 / 255.0);
      generatedContent->appendFormat("{0:.2f} {1:.2f} {2:.2f} {3:.2f} re f\n", x, y, itemWidth, lineHeight);
    }
    // Set after the bar, because bar and text share the fill colour.
    generatedContent->appendFormat("{0:.3f} {1:.3f} {2:.3f} rg\n", r, gr, b);
    wchar_t* wide = new wchar_t[length + 1];
    pdfTextToWide(items[i], wide, length + 1);
    ByteString buffer;
    // drawText takes the size by pointer, so each row passes a fresh copy and the common size
    // stays as it is.
    double fontSize = size;
    embedder->fontSize = size;
    embedder->drawText(fontResources, &buffer, wide, length, lineFlags, nullptr, nullptr, &fontSize, 0, x, y,
                       x + itemWidth, y + lineHeight);
    delete[] wide;
    generatedContent->append(&buffer);
    generatedContent->append("Q\n");
  }
  if (rotation != 0) generatedContent->append("Q\n");
  generatedContent->append("EMC\n");
}
