// The positional page and annotation drawing calls, kept for their callers: each is
// renderPage, renderAnnot or renderAnnotBackground with its arguments gathered.
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "engine/document/render/PageRender.h"

namespace {

// Fields not set here keep their PageRenderParams defaults, ignoreNoZoom among them. Neighbouring
// int and bool arguments convert to each other silently, so a swapped pair still compiles.
PageRenderParams positional(int rotate, int sliceX, int sliceY, int sliceW, int sliceH, bool printing,
                            bool drawContents, int annotMode, int opListMode, double hDPI, double vDPI) {
  PageRenderParams p;
  p.hDPI = hDPI;
  p.vDPI = vDPI;
  p.rotate = rotate;
  p.sliceX = sliceX;
  p.sliceY = sliceY;
  p.sliceW = sliceW;
  p.sliceH = sliceH;
  p.printing = printing;
  p.drawContents = drawContents;
  p.annotMode = annotMode;
  p.opListMode = opListMode;
  return p;
}

// The rotation, printing, contents, annotation and list mode values are only fillers: startAnnot
// takes the rotation from the page and sets its own list mode, and the annotation calls read none
// of the others.
PageRenderParams annotParams(int sliceX, int sliceY, int sliceW, int sliceH, bool ignoreNoZoom, double hDPI,
                             double vDPI) {
  PageRenderParams p = positional(0, sliceX, sliceY, sliceW, sliceH, false, true, -1, 1, hDPI, vDPI);
  p.ignoreNoZoom = ignoreNoZoom;
  return p;
}

}  // namespace

// Four times -1 stands for no slice; the negative sliceW is what marks a whole page.
void PdfPage::display(OutputDev* device, int rotate, bool printing, bool drawContents, int annotMode,
                      int opListMode, GfxAbortCheckFunc abortCallback, void* abortData, double hDPI,
                      double vDPI) {
  displaySlice(device, rotate, -1, -1, -1, -1, printing, drawContents, annotMode, opListMode, abortCallback,
               abortData, hDPI, vDPI);
}

// Calls render on this page directly, so the page line that renderPage can print does not appear.
// PollCancel is evaluated inside the call expression, so any temporary behind it lasts until
// render returns; moving it to an earlier statement could leave a dangling pointer.
void PdfPage::displaySlice(OutputDev* device, int rotate, int sliceX, int sliceY, int sliceW, int sliceH,
                           bool printing, bool drawContents, int annotMode, int opListMode,
                           GfxAbortCheckFunc abortCallback, void* abortData, double hDPI, double vDPI) {
  render(device,
         positional(rotate, sliceX, sliceY, sliceW, sliceH, printing, drawContents, annotMode, opListMode,
                    hDPI, vDPI),
         PollCancel(abortCallback, abortData));
}

void PdfPage::displayAnnot(OutputDev* device, int objNum, bool ignoreNoZoom, GfxAbortCheckFunc abortCallback,
                           void* abortData, double hDPI, double vDPI) {
  displayAnnotSlice(device, objNum, -1, -1, -1, -1, ignoreNoZoom, abortCallback, abortData, hDPI, vDPI);
}

// renderAnnot takes the object number before the device, the reverse of the order here.
void PdfPage::displayAnnotSlice(OutputDev* device, int objNum, int sliceX, int sliceY, int sliceW, int sliceH,
                                bool ignoreNoZoom, GfxAbortCheckFunc abortCallback, void* abortData,
                                double hDPI, double vDPI) {
  renderAnnot(this, objNum, device, annotParams(sliceX, sliceY, sliceW, sliceH, ignoreNoZoom, hDPI, vDPI),
              PollCancel(abortCallback, abortData));
}

// ignoreNoZoom affects only the resolution chosen in startAnnot; renderAnnotBackground draws the
// other annotations with false for it.
void PdfPage::displayAnnotBackground(OutputDev* device, int objNum, bool ignoreNoZoom,
                                     GfxAbortCheckFunc abortCallback, void* abortData, double hDPI,
                                     double vDPI) {
  renderAnnotBackground(this, objNum, device, annotParams(-1, -1, -1, -1, ignoreNoZoom, hDPI, vDPI),
                        PollCancel(abortCallback, abortData));
}

// Goes through renderPage, so a page number the catalog cannot resolve draws nothing, and the
// caller is not told.
void PdfDocument::displayPage(OutputDev* device, int pageNum, int rotate, bool printing, bool drawContents,
                              int annotMode, int opListMode, GfxAbortCheckFunc abortCallback, void* abortData,
                              double hDPI, double vDPI) {
  renderPage(this, pageNum, device,
             positional(rotate, -1, -1, -1, -1, printing, drawContents, annotMode, opListMode, hDPI, vDPI),
             PollCancel(abortCallback, abortData));
}

// Here the slice follows printing, while PdfPage::displaySlice has it before printing. Copying an
// argument list from one to the other compiles but mixes up the slice and the flags.
void PdfDocument::displayPageSlice(OutputDev* device, int pageNum, int rotate, bool printing, int sliceX,
                                   int sliceY, int sliceW, int sliceH, bool drawContents, int annotMode,
                                   int opListMode, GfxAbortCheckFunc abortCallback, void* abortData,
                                   double hDPI, double vDPI) {
  renderPage(this, pageNum, device,
             positional(rotate, sliceX, sliceY, sliceW, sliceH, printing, drawContents, annotMode, opListMode,
                        hDPI, vDPI),
             PollCancel(abortCallback, abortData));
}
