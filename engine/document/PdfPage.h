#pragma once
#include "engine/content/device/OutputDev.h"
#include "engine/core/objects/PdfObject.h"

class GfxInterpreter;
class GfxOpList;
class PdfAnnot;
class PdfAnnotList;
class PdfDict;
class PdfDocument;
class PdfLinkList;
class PdfPageAttrs;
class PageArena;
class PageEntryMemo;

// One page: its attributes, its Annots, B and Contents, and drawing it into a device.
class PdfPage {
public:
  // Takes over attrs; memo, when given, resolves the entries read here.
  PdfPage(PdfDocument* doc, int pageNum, PdfDict* dict, PdfPageAttrs* attrs, PageEntryMemo* memo = nullptr);
  // The placeholder page: 50 by 50 points, no content.
  PdfPage(PdfDocument* doc, int pageNum);
  ~PdfPage();
  // The same page as the first constructor makes from attributes made from inherited and
  // dict, both in the arena: such a page is ended by destroy, never by delete.
  static PdfPage* makeInArena(PageArena* arena, PdfDocument* doc, int pageNum, PdfDict* dict,
                              const PdfPageAttrs* inherited, PageEntryMemo* memo);
  // Ends a page made by new or in an arena (null is ignored).
  static void destroy(PdfPage* page);
  PdfPage(const PdfPage&) = delete;
  PdfPage& operator=(const PdfPage&) = delete;

  bool isOk() const { return ok; }
  int getPageNum() const { return pageNum; }
  // Also renumbers the annotations of the cached list.
  void setPageNum(int n);
  PdfPageAttrs* getAttrs() const { return attrs; }
  const double* getMediaBox() const;
  const double* getCropBox() const;
  int getRotate() const;
  PdfObject* getContents() { return &contents; }
  // The raw B entry (article beads on this page): null, an array or a reference.
  PdfObject* getBeads() { return &beads; }
  // The Annots array (resolved), null when the page has none.
  PdfObject* getAnnots() { return &annots; }
  // Replaces the Annots array (the update layer added to it). The cached annotation list takes
  // the appended annotations in and keeps those it handed out; it is dropped, to be built anew,
  // when the array is another one.
  void setAnnots(PdfObject* newAnnots);
  // Replaces the contents (the update layer added to them) and drops the page's recorded list.
  void setContents(PdfObject* newContents);
  // The effective (inherited) Resources when they are a dictionary, else null; not owned.
  PdfObject* getResourceDict() const;
  // Replaces the resources (the update layer copied or rebuilt them) and drops the resource
  // set made from the old ones.
  void setResources(PdfObject* newResources);

  // A new list of the page's links; the caller deletes it.
  PdfLinkList* getLinks();
  // The cached annotation list (with actions), built when create is set and none is cached;
  // null when the document's stream failed while it was read (a later call builds it anew).
  PdfAnnotList* getAnnotList(bool create);
  // The first raw Annots item that refers to object num into out; out untouched when none.
  void findAnnotRef(PdfObject* out, int num);

  // Draws the page into device as renderPage does (render/PageRender.h), for a caller that holds
  // the page already; cancel may be null.
  void render(OutputDev* device, const PageRenderParams& params, RenderCancel* cancel);
  // The drawing box for a rotation and slice; *crop is cleared when the whole page is drawn.
  void makeBox(int rotate, bool upsideDown, double hDPI, double vDPI, int sliceX, int sliceY, int sliceW,
               int sliceH, double* box, bool* crop) const;
  // The same over another base box (an annotation's rectangle).
  static void makeBoxFrom(const double* base, int rotate, bool upsideDown, double hDPI, double vDPI,
                          int sliceX, int sliceY, int sliceW, int sliceH, double* box, bool* crop);

private:
  PdfDocument* doc;
  int pageNum;
  bool ok;
  bool inArena = false;  // the page and its attributes live in an arena
  PdfPageAttrs* attrs;
  PdfObject beads;   // raw B: null, an array, a reference or a writer's object
  PdfObject annots;  // Annots resolved: an array or null
  PdfObject contents;
  PdfAnnotList* annotList;  // owned, built on demand

  void freeAnnotList();  // with the annotations (annots/)
  // The catalog's memo of the tree read, for resources left unread then.
  PageEntryMemo* entryMemo() const;

  // Drawing (render/PageRender.cpp).
  friend void renderPage(PdfDocument* doc, int pageNum, OutputDev* device, const PageRenderParams& params,
                         RenderCancel* cancel);
  friend void renderAnnot(PdfPage* page, int objNum, OutputDev* device, const PageRenderParams& params,
                          RenderCancel* cancel);
  friend void renderAnnotBackground(PdfPage* page, int objNum, OutputDev* device,
                                    const PageRenderParams& params, RenderCancel* cancel);
  // The set-up of a page drawing: the device's consent, the drawn box and slice, and the
  // interpreter, whose making begins the device's page and whose deletion ends it. Null: the
  // device declined.
  GfxInterpreter* startPage(OutputDev* device, const PageRenderParams& params, RenderCancel* cancel);
  // The same for one annotation of the cached list, over its rectangle; null (nothing to
  // draw) when the number is unknown.
  GfxInterpreter* startAnnot(OutputDev* device, int objNum, const PageRenderParams& params,
                             RenderCancel* cancel, PdfAnnot** annot);
  // The contents into gi: replayed from the page's operator list when the interpreter's mode
  // chooses one, else run directly (unless onlyRecorded).
  void drawContents(GfxInterpreter* gi, bool onlyRecorded);
  void runContents(GfxInterpreter* gi);
  void replayContents(GfxInterpreter* gi, GfxOpList* list);
  void drawPageAnnots(GfxInterpreter* gi, const PageRenderParams& params);
  void drawAnnots(GfxInterpreter* gi, PdfAnnotList* list, const PageRenderParams& params);
};
