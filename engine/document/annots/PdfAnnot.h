#pragma once
#include <mutex>

#include "engine/core/objects/PdfObject.h"

class AnnotBorderStyle;
class AnnotUpdateLayer;
class ByteString;
class CrossRefTable;
class DefaultStyle;
class GfxFontDict;
class GfxFormXObject;
class GfxInterpreter;
class LinkAction;
class OCMembership;
class PdfDict;
class PdfDocument;
class PtrList;
class StringHashMap;

// Bits of an annotation's F entry that drawing looks at.
enum AnnotFlag {
  annotFlagInvisible = 0x1,
  annotFlagHidden = 0x2,
  annotFlagPrint = 0x4,
  annotFlagNoZoom = 0x8,
  annotFlagNoRotate = 0x10,
  annotFlagNoView = 0x20,
  // Marks the program keeps above the PDF flags.
  annotFlagMarked = 0x1000,        // drawn on screen only when asked to show marked ones
  annotFlagLinkLike = 0x2000,      // link, screen, movie, sound, rich media, link background
  annotFlagPopupOrReply = 0x4000,  // a popup or a reply note: never drawn
  annotFlagStatelessReply = 0x8000,
  annotFlagSuppressed = 0x10000,  // never drawn
  annotFlagLayerToggle = 0x20000,
  annotFlagDragAndDrop = 0x40000,
  annotFlagSticker = 0x80000
};

// The engine's view of one annotation dictionary of a page: rectangle, flags, border and
// colour, current appearance, optional-content membership and its actions by trigger, with
// the state that appearance generation and property editing work on. The fields are the
// record those share; drawing and the action table are the operations here.
class PdfAnnot {
public:
  // displayOnly skips the actions (an annotation built only to be drawn).
  PdfAnnot(PdfDocument* doc, PdfDict* annotDict, PdfRef ref, int pageNum, bool displayOnly);
  ~PdfAnnot();
  PdfAnnot(const PdfAnnot&) = delete;
  PdfAnnot& operator=(const PdfAnnot&) = delete;

  // ref.num equals the annotation's number and ref.gen is negative or equals its generation.
  bool matchRef(PdfRef other) const;
  // Draws the current appearance (a link without one: its border) unless the flags, the
  // membership or the printing mode hide it.
  void draw(GfxInterpreter* interp, bool printing, bool skipNoZoom, bool showMarked);
  // Rebuilds the action table from A, Dest, AA and the media entries; answers its size.
  int parseActions(PdfDict* annotDict);
  // The action of a trigger ("E", "X", "D", "U", "PO", a rich-media condition, ...); null or
  // "" asks for the main action. Null when there is none.
  LinkAction* getAction(const char* trigger) const;
  // Grows the rectangle to contain the point.
  void includePoint(double x, double y);
  // The main colour of the annotation (the key depends on the subtype: C, MK BC, OC, the DA
  // fill colour of free text) into r, g, b; 1 when a colour was found, else 0.
  int getColor(PdfDict* annotDict, double* r, double* g, double* b) const;

  // Appearance generation. Each call replaces the slot it fills; the caller stores the stream
  // into the AP dictionary through the update layer.
  //
  // A widget's appearance from its field (the terminal field, which may be the widget) and
  // its MK, DA and border: state 1 fills onAppearance, 0 offAppearance, a negative state the
  // current appearance, taking a check box's state from the field value.
  void generateFieldAppearance(PdfDict* fieldDict, PdfDict* annotDict, PdfDict* acroForm,
                               AnnotUpdateLayer* updater, int state);
  // A markup annotation's appearance from its dictionary; fitBounds lets recipes whose size
  // follows their content change the rectangle (written back to Rect when it changed).
  // appearanceKey null or "N" asks for the normal appearance; another name for a
  // redaction's overlay.
  void generateAppearance(PdfDict* annotDict, PdfDict* acroForm, bool fitBounds, AnnotUpdateLayer* updater,
                          int pageRotation, const char* appearanceKey);
  // Forgets the parsed appearance form (after the appearance changed).
  void dropCachedForm();

  // Drawing operations appending to generatedContent (see AppearanceOps.h).
  void appendColorOp(const PdfObject* colorArray, bool fill, int adjust);
  void appendCircle(bool fill, double r, double cx, double cy);
  void appendUpperLeftArc(double cx, double cy, double r);
  void appendLowerRightArc(double cx, double cy, double r);
  void appendEllipse(bool stroke, double cx, double cy, double rx, double ry);
  // The border's width and dash operators.
  void appendBorderStyle();
  // A line ending at (x0, y0) of the segment towards (x1, y1); grows the rectangle.
  void drawLineEnding(double x0, double y0, double x1, double y1, const char* name, bool fill, double width);
  // Field text (a PDF text string) laid out in the widget by the update layer's typesetter;
  // maxLen < 0 lays it into -maxLen comb cells. Marked text is wrapped in /Tx BMC ... EMC.
  void drawFieldText(const ByteString* text, const ByteString* da, GfxFontDict* fonts, bool multiline,
                     int maxLen, int quadding, bool marked, bool glyphMode, int rotation, bool hasBorder,
                     PdfDict* fontResources);
  void drawListBox(ByteString** items, const bool* selected, int count, int topIndex, const ByteString* da,
                   GfxFontDict* fonts, int quadding, int rotation, PdfDict* fontResources);
  // A check or radio mark by the caption's first character, drawn as paths.
  void drawCheckGlyph(const ByteString* caption, const ByteString* da, int rotation, bool hasBorder);

  // Property editing on the annotation's dictionary (the writer-held copy while editing).
  // Colours are red, green, blue from 0 to 1; a negative component makes a colour invalid,
  // which removes the entry for most subtypes. Getters answer 1 when they found a value.
  double getOpacity(PdfDict* annotDict) const;
  int setColor(PdfDict* annotDict, double r, double g, double b);
  int getFillColor(PdfDict* annotDict, double* r, double* g, double* b) const;
  int setFillColor(PdfDict* annotDict, double r, double g, double b);
  // A new string, or null.
  ByteString* getFontName(PdfDict* annotDict) const;
  void setFontName(PdfDict* annotDict, const char* name);
  double getFontSize(PdfDict* annotDict) const;
  void setFontSize(PdfDict* annotDict, double size);
  int getTextColor(PdfDict* annotDict, double* r, double* g, double* b) const;
  void setTextColor(PdfDict* annotDict, double r, double g, double b);
  int getAlignment(PdfDict* annotDict) const;
  void setAlignment(PdfDict* annotDict, int align);
  // The DS string completed with the text colour, alignment and size; the caller deletes it.
  DefaultStyle* loadDefaultStyle(PdfDict* annotDict) const;
  int setBorderStyle(PdfDict* annotDict, int style, const double* dash, int dashCount, double width);
  int getRotation(PdfDict* annotDict) const;
  int setLineEndings(PdfDict* annotDict, const char* start, const char* end);
  // Takes the text.
  void setContents(PdfDict* annotDict, ByteString* text);
  void setUniqueName(PdfDict* annotDict, const ByteString* text);
  void setOverlayText(PdfDict* annotDict, const ByteString* text);
  void getStampImageRef(PdfDict* annotDict, PdfObject* out) const;
  void setStampImageRef(PdfDict* annotDict, const PdfObject* image);
  void setDisplayText(const ByteString* text, int flag);
  // Keeps copies of the texts.
  int setStringList(int index, const ByteString* const* texts, int count);
  int setListValue(int index, int value);
  // A widget's state name (a new string): its AS, or with fromAS false the first AP N name
  // other than Off; null when there is none.
  ByteString* getStateName(bool fromAS) const;
  void setState(PdfDict* annotDict, const char* name);
  void setAppearanceName(const char* name);
  // Removes the generated forms behind the AP entry of a name from the writer; answers how many.
  int replaceAppearanceForm(PdfDict* annotDict, const char* name);
  int getCheckStyle() const;
  int getCaptionPosition() const;

  // Geometry editing: the rectangle and the point lists of the subtype, written back as new
  // arrays of reals; Rect is written only when the rectangle changed.
  int moveBy(PdfDict* annotDict, double dx, double dy);
  int fitGeometryToRect(PdfDict* annotDict, double x0, double y0, double x1, double y1);
  int getGeometryBounds(PdfDict* annotDict, double* x0, double* y0, double* x1, double* y1);
  int getPathCount(PdfDict* annotDict) const;
  // Points of a path as x, y pairs into buffer (null to count only); answers their number.
  int getPathPoints(PdfDict* annotDict, int index, double* buffer);
  int setPathPoints(PdfDict* annotDict, const double* points, int count, bool replace);
  int setRect(PdfDict* annotDict, double x0, double y0, double x1, double y1);

  bool isOk() const { return ok; }
  bool isLinkLike() const { return (flags & (annotFlagLinkLike | annotFlagMarked)) == annotFlagLinkLike; }
  bool isSubtype(const char* name) const;
  int getActionCount() const;

  // Appearance forms parsed by draw since the process started (the same appearance drawn from
  // many threads is parsed once per annotation).
  static int getFormParseCount();

  PdfDocument* doc;
  CrossRefTable* xref;
  PdfRef ref;
  ByteString* subtype;         // null when missing
  ByteString* stateName;       // AS, never null after construction
  ByteString* appearanceName;  // set by the property editors; null after construction
  // The current appearance (a reference or writer-held object after construction, a stream
  // once generated; none when there is none) and the generated on and off appearances.
  PdfObject appearance, onAppearance, offAppearance;
  GfxFormXObject* cachedForm;    // made on first draw, shared
  ByteString* generatedContent;  // the content a generator is building; null otherwise
  double xMin, yMin, xMax, yMax;
  int flags;
  AnnotBorderStyle* borderStyle;  // owned
  OCMembership* ocMembership;     // one reference; null without OC
  bool ok;
  int pageNum;
  ByteString* uniqueName;     // NM, may be null
  StringHashMap* actions;     // trigger name -> LinkAction*, the main action under "/"
  AnnotUpdateLayer* updater;  // bound by a generator; not owned
  ByteString* displayText;
  int displayFlag;
  PtrList* stringLists[3];  // ByteString* items, owned; null until set
  int listValues[3];

private:
  std::mutex formLock;  // guards cachedForm when the document has no external lock
  // The dictionary of a text markup, square, circle, stamp or redaction annotation made
  // without an AP entry
  // (one reference; none for every other annotation). Such annotations are drawn from an
  // appearance generated for the drawing only, as the annotation editor would generate it;
  // nothing is written into the document.
  PdfObject unstyledSource;
  bool unstyledTried = false;
  // Where that appearance is drawn: the rectangle its recipe settled on (set with the form).
  bool hasGeneratedBox = false;
  double generatedBox[4] = {0, 0, 0, 0};
  // That appearance as a stream of its own and the rectangle it fills; false when the recipe
  // makes none.
  bool generateDrawingAppearance(PdfObject* out, double* box);

  void readRect(PdfDict* annotDict);
  void readBorder(PdfDict* annotDict);
  void readAppearance(PdfDict* annotDict);
  // Keeps the dictionary in unstyledSource when the annotation is drawn from a generated
  // appearance (see there).
  void noteMissingAppearance(PdfDict* annotDict);
  void addMarkerBits(PdfDict* annotDict);
  void addProgramBits(PdfDict* annotDict);
  void storeAction(const char* trigger, LinkAction* action);
  void dropActions();
  GfxFormXObject* getForm();
};
