#pragma once
// The drawing state one markup-appearance generation shares between its frame and its
// recipe (private to the generator's files).
#include "engine/document/appearance/AppearanceOps.h"

class CrossRefTable;
class PdfAnnot;
class GfxFontDict;
class PdfArray;
class PdfDict;

// A redaction's overlay text and how it is set, read once per appearance.
struct RedactOverlay {
  wchar_t* text = nullptr;
  int length = 0;
  int align = 0;
  bool repeat = false;
  double r = 0, g = 0, b = 0;
  double size = 10;
  int rotation = 0;
  PdfDict* fonts = nullptr;  // the Font resources the typesetter fills
};

struct AppearanceState {
  PdfDict* annotDict;
  PdfDict* acroForm;
  bool fitBounds;
  int pageRotation;
  bool overlay;        // a redaction's overlay appearance
  double lineWidth;    // the border width, 1 when not above 0
  double r, g, b;      // the main colour
  double opacity;      // CA
  PdfDict* resources;  // owned reference
  PdfArray* procSets;  // owned reference
  bool hasOwnBox = false;
  double box[4] = {0, 0, 0, 0};
  double matrix[6] = {1, 0, 0, 1, 0, 0};
  ScopedObject r0, r1;  // opacity and blend states, none until made

  void addProcSet(const char* name);
};

// The entry as a multiple of 90 degrees: ((value / 90) with the signed remainder of its division
// by 4) times 90, so 0, 90, 180, 270 or their negatives; 0 when it is not an integer.
int quarterRotation(PdfDict* annotDict, const char* key);
// Grows the annotation's rectangle to hold a quadrilateral (four corners); the first one
// (*first, which it clears) replaces the rectangle.
void includeQuad(PdfAnnot* a, const double* q, bool* first);
// The fonts of the AcroForm's DR Font dictionary, or null; the caller deletes them.
GfxFontDict* makeAcroFormFonts(CrossRefTable* xref, PdfDict* acroForm);

// The recipes, one per kind of annotation; each appends to the annotation's generated content
// and may change its rectangle.
void drawIconAppearance(PdfAnnot* a, AppearanceState* st);
void drawCaretAppearance(PdfAnnot* a, AppearanceState* st);
void drawButtonStyleAppearance(PdfAnnot* a, AppearanceState* st);
void drawImageStampAppearance(PdfAnnot* a, AppearanceState* st);
// A stamp known only by its Name (Draft when it has none): a framed word in its colour.
void drawNamedStampAppearance(PdfAnnot* a, AppearanceState* st);
void drawLinkBorderAppearance(PdfAnnot* a, AppearanceState* st);
void drawTextMarkupAppearance(PdfAnnot* a, AppearanceState* st);
void drawBoxAppearance(PdfAnnot* a, AppearanceState* st);
void drawVertexAppearance(PdfAnnot* a, AppearanceState* st);
void drawLineAppearance(PdfAnnot* a, AppearanceState* st);
void drawInkAppearance(PdfAnnot* a, AppearanceState* st);
void drawFreeTextAppearance(PdfAnnot* a, AppearanceState* st);
void drawRedactAppearance(PdfAnnot* a, AppearanceState* st);
