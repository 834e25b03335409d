#pragma once
#include <shared_mutex>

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
  bool RenderThumbnail(int page, int size, RenderRequest* request) override;
  bool RenderAnnotLayer(int page, int annotNum, int zoom, int option1, int option2, const RenderRect* rect,
                        RenderRequest* request) override;
  void LoadPageAnnots(int page) override;
  bool HasView() override;
  void InvalidateView() override;
  void PostNotify(int code, unsigned int value) override;

  CPDFBook* book;
  RenderQueue queue;
  RenderFailures failures;
  // Renders for the screen hold it shared; a print thumbnail holds it alone while the document's
  // optional content shows the print state, so that no view image is made with print
  // visibility (raster workers take no renderLock).
  std::shared_mutex visibilityGate;
};

// The zoom percentage of the book's current resolution, and the resolution of a zoom (0 or
// less: the current one).
int BookCurrentZoom(CPDFBook* book);
float BookResolution(CPDFBook* book, int zoom);
