#pragma once
#include <mutex>

#include "engine/core/objects/PdfObject.h"

class AnnotBorderStyle;
class ByteString;
class CrossRefTable;
class GfxFormXObject;
class GfxInterpreter;
class LinkAction;
class OCMembership;
class PdfDict;
class PdfDocument;
class PtrList;
class StringHashMap;
class XPDUpdater;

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
  annotFlagSuppressed = 0x10000,   // never drawn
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
  // Draws the current appearance (a link: its border) unless the flags, the membership or the
  // printing mode hide it.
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
  ByteString* uniqueName;  // NM, may be null
  StringHashMap* actions;  // trigger name -> LinkAction*, the main action under "/"
  XPDUpdater* updater;     // bound by a generator; not owned
  ByteString* displayText;
  int displayFlag;
  PtrList* stringLists[3];  // ByteString* items, owned; null until set
  int listValues[3];

private:
  std::mutex formLock;  // guards cachedForm when the document has no external lock

  void readRect(PdfDict* annotDict);
  void readBorder(PdfDict* annotDict);
  void readAppearance(PdfDict* annotDict);
  void addMarkerBits(PdfDict* annotDict);
  void addProgramBits(PdfDict* annotDict);
  void storeAction(const char* trigger, LinkAction* action);
  void dropActions();
  GfxFormXObject* getForm();
};
