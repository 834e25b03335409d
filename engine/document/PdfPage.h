#pragma once
#include "engine/content/device/OutputDev.h"
#include "engine/core/objects/PdfObject.h"

class PdfDict;
class PdfDocument;
class PdfPageAttrs;

// One page: its attributes, its Annots, B and Contents, and drawing it into a device.
class PdfPage {
public:
  // Takes over attrs.
  PdfPage(PdfDocument* doc, int pageNum, PdfDict* dict, PdfPageAttrs* attrs);
  // The placeholder page: 50 by 50 points, no content.
  PdfPage(PdfDocument* doc, int pageNum);
  ~PdfPage();
  PdfPage(const PdfPage&) = delete;
  PdfPage& operator=(const PdfPage&) = delete;

  bool isOk() const { return ok; }
  int getPageNum() const { return pageNum; }
  void setPageNum(int n) { pageNum = n; }
  PdfPageAttrs* getAttrs() const { return attrs; }
  const double* getMediaBox() const;
  const double* getCropBox() const;
  int getRotate() const;
  PdfObject* getContents() { return &contents; }
  // The raw B entry (article beads on this page): null, an array or a reference.
  PdfObject* getBeads() { return &beads; }

  // Draws the whole page (slice -1 -1 -1 -1) or a slice of it in device pixels.
  void display(OutputDev* device, int rotate, bool printing, bool drawContents, int annotMode,
               int opListMode, GfxAbortCheckFunc abortCallback, void* abortData, double hDPI,
               double vDPI);
  void displaySlice(OutputDev* device, int rotate, int sliceX, int sliceY, int sliceW, int sliceH,
                    bool printing, bool drawContents, int annotMode, int opListMode,
                    GfxAbortCheckFunc abortCallback, void* abortData, double hDPI, double vDPI);
  // The drawing box for a rotation and slice; *crop is cleared when the whole page is drawn.
  void makeBox(int rotate, bool upsideDown, double hDPI, double vDPI, int sliceX, int sliceY,
               int sliceW, int sliceH, double* box, bool* crop) const;

private:
  PdfDocument* doc;
  int pageNum;
  PdfPageAttrs* attrs;
  PdfObject beads;     // raw B: null, an array, a reference or a writer's object
  PdfObject annots;    // Annots resolved: an array or null
  PdfObject contents;
  bool ok;
};
