#pragma once
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "book/render/RenderFailures.h"
#include "book/render/RenderQueue.h"

class CPDFBook;

// The book as its render workers see it: its document, its view, and its renders into the
// caches. Owns the request list and the memory of renders that yielded nothing.
class BookRenderHost : public RenderHost {
public:
  explicit BookRenderHost(CPDFBook* book);
  ~BookRenderHost() override;

  bool IsUsable() override;
  int GetPageCount() override;
  bool IsPageVisible(int page) override;
  int GetStreamState() override;
  bool IsPageLoaded(int page) override;
  int GetCurrentZoom() override;
  void GetPagePixelSize(int page, int zoom, int* width, int* height) override;
  int GetMaxPageImageSizeMB() override;
  bool SliceMeetsView(int page, const RenderRect& slice) override;
  bool RenderPage(int page, int zoom, RenderRequest* request) override;
  bool RenderSlice(int page, int zoom, const RenderRect& slice, RenderRequest* request) override;
  bool RenderSlices(int page, int zoom, const std::vector<RenderRect>& slices, std::vector<char>* stored,
                    RenderRequest* request) override;
  bool RenderThumbnail(int page, int size, RenderRequest* request) override;
  bool RenderAnnotLayer(int page, int annotNum, int zoom, int option1, int option2, const RenderRect* rect,
                        RenderRequest* request) override;
  void LoadPageAnnots(int page) override;
  bool HasView() override;
  // Repaints where the page's slice shows by the record of NoteVisiblePages.
  void InvalidateView(int page, const RenderRect* slice) override;
  void PostNotify(int code, unsigned int value) override;

  // Takes the pages the view shows now and where they lie in the host's client area (the
  // painting thread, before it requests). The workers and the cancel rules read this record:
  // the layout itself belongs to the painting thread, and asking the host for its scroll
  // position from a worker would block on it.
  void NoteVisiblePages();
  // The painting thread holds the record between these two while it moves the window's pixels
  // and the book's position: a render that completes meanwhile repaints where its image shows
  // after the move, not where it showed before. EndViewMove takes the new record.
  void BeginViewMove();
  void EndViewMove();

  CPDFBook* book;
  RenderQueue queue;
  RenderFailures failures;
  // Renders for the screen hold it shared; a print thumbnail holds it alone while the document's
  // optional content shows the print state, so that no view image is made with print
  // visibility (raster workers take no renderLock).
  std::shared_mutex visibilityGate;

private:
  void NoteVisiblePagesLocked();

  std::mutex visibleLock;
  int visibleFirst = 0, visibleLast = -1;
  // The client rectangles that the images of pages visibleFirst..visibleLast cover and the view
  // rotation, for the repaints of the workers.
  std::vector<RenderRect> shownRects;
  int shownRotation = 0;
  // A page-turn tool draws the pages itself: its view is repainted whole.
  bool shownTurning = false;
};

// The resolution of a zoom percentage (0 or less: the book's current one).
float BookResolution(CPDFBook* book, int zoom);
