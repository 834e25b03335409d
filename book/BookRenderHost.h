#pragma once
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "book/render/PageFetchFailures.h"
#include "book/render/RenderFailures.h"
#include "book/render/RenderQueue.h"

class CPDFBook;

// The pages the view shows (with the screen read ahead) and where their images lie in the host's
// client area: what the render workers keep of the view between two paints.
struct BookShownPages {
  int first = 0, last = -1;
  // One for each page first..last: the client rectangle its images cover.
  std::vector<RenderRect> rects;
  int rotation = 0;      // the view rotation, 0 to 359 degrees
  bool turning = false;  // a page-turn tool draws the pages itself
};

// The book as its render workers see it: its document, its view, and its renders into the
// caches, read through the book's methods. Owns the request list and the memory of renders that
// yielded nothing.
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
  bool Render(const PageImageRequest& image) override;
  bool RenderSlices(int page, int zoom, const std::vector<RenderRect>& slices, std::vector<char>* stored,
                    RenderCancel* cancel) override;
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
  // Pages of a remote document whose bytes the server failed to send at their last render.
  PageFetchFailures fetchFailures;
  // Renders for the screen hold it shared; a print thumbnail holds it alone while the document's
  // optional content shows the print state, so that no view image is made with print
  // visibility (raster workers take no renderLock).
  std::shared_mutex visibilityGate;

private:
  void NoteVisiblePagesLocked();

  std::mutex visibleLock;
  // For the repaints of the workers (a page-turn tool's view is repainted whole) and the cancel
  // rules (pages first..last count as visible).
  BookShownPages shown;
};

// The resolution of a zoom percentage (0 or less: the book's current one).
float BookResolution(CPDFBook* book, int zoom);
