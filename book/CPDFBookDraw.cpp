// Painting a book into its host's device context: the background, the page stacks, the page
// images or their tiles (with nearest-zoom substitutes while the exact ones render), the gutter
// shadow, the user tags and the page-turn handles.
#include <algorithm>
#include <string>
#include <vector>

#include "book/BookPageImage.h"
#include "book/BookRects.h"
#include "book/BookRenderHost.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/engine/CMyPDF.h"
#include "book/render/PageImageRequest.h"
#include "book/render/PaintGeometry.h"
#include "book/render/RememberedTiles.h"
#include "book/render/RenderKeys.h"
#include "engine/core/base/PtrList.h"
#include "engine/document/geometry/LineGeometry.h"
#include "platform/mfc/base/CSingleLock.h"
#include "text/CTextSelection.h"
#include "text/CTextService.h"
#include "engine/devices/gdiplus/renderer/GdiplusObjects.h"
#include "services/settings/ViewerPreferences.h"

struct BookPaint {
  HDC dc = nullptr;
  GpGraphics* graphics = nullptr;
  int zoom = 100;    // percent
  int rotation = 0;  // the view rotation, 0..270
  bool continuous = false;
  // Missing images are only asked for, never rendered during the paint.
  bool requestOnly = true;
};

namespace {

const Gdiplus::ARGB kVolumeLight = 0xFFC8C8C8;
const Gdiplus::ARGB kVolumeDark = 0xFF969696;
const Gdiplus::ARGB kVolumeOutline = 0x646E6E6E;
const Gdiplus::ARGB kVolumeMark = 0x64000000;
const int kNoImageHandleSide = 40;

Gdiplus::ARGB argbOf(int colorref, int alpha = 255) {
  return ((Gdiplus::ARGB)alpha << 24) | ((Gdiplus::ARGB)(colorref & 0xFF) << 16) | (colorref & 0xFF00) |
         ((colorref >> 16) & 0xFF);
}

Gdiplus::ARGB brushColor(Gdiplus::SolidBrush* brush, Gdiplus::ARGB fallback) {
  Gdiplus::Color c;
  if (brush && brush->GetColor(&c) == Gdiplus::Ok) return c.GetValue();
  return fallback;
}

void fill(GpGraphics* g, Gdiplus::ARGB color, const RECT& r) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  GdipSolidBrush brush(color);
  gdip::GdipFillRectangleI(g, brush.handle, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

bool meets(const RECT& a, const RECT& b) {
  RECT i;
  return IntersectRect(&i, &a, &b) != 0;
}

bool visibleInClip(GpGraphics* g, const RECT& r) {
  BOOL v = FALSE;
  gdip::GdipIsVisibleRectI(g, r.left, r.top, r.right - r.left, r.bottom - r.top, &v);
  return v != FALSE;
}

// A nearest-zoom substitute scaled into the page at rect, of which only the part inside part and
// the clip is made: scaling costs by the pixels it makes, and what the clip hides is not made at
// all.
void drawSubstitutePart(GpGraphics* g, const PageImage* substitute, int rotation, const RECT& rect,
                        RECT part) {
  Gdiplus::Rect seen;
  if (gdip::GdipGetClipBoundsI(g, &seen) == Gdiplus::Ok) {
    RECT seenRect = {seen.X, seen.Y, seen.X + seen.Width, seen.Y + seen.Height};
    IntersectRect(&part, &part, &seenRect);
  }
  DrawBookImagePart(g, substitute, rotation, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, part.left, part.top, part.right, part.bottom);
}

// Where a page of a remote document shows instead of its image when the server failed to send
// its bytes: that it is not loaded, why, and that it is asked for again.
void drawFetchFailure(GpGraphics* g, int page, const std::wstring& reason, const RECT& r) {
  const int margin = 12;
  if (r.right - r.left <= 2 * margin || r.bottom - r.top <= 2 * margin) return;
  CString text;
  text.Format(
      L"Page %d could not be loaded from the server.\n%s\n\nIt is asked for again when the page is "
      L"shown again.",
      page, reason.c_str());
  Gdiplus::GpFontFamily* family = nullptr;
  if (gdip::GdipGetGenericFontFamilySansSerif(&family) != Gdiplus::Ok || !family) return;
  Gdiplus::GpFont* font = nullptr;
  Gdiplus::GpStringFormat* format = nullptr;
  if (gdip::GdipCreateFont(family, 13.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel, &font) ==
          Gdiplus::Ok &&
      gdip::GdipCreateStringFormat(0, LANG_NEUTRAL, &format) == Gdiplus::Ok) {
    gdip::GdipSetStringFormatAlign(format, Gdiplus::StringAlignmentCenter);
    gdip::GdipSetStringFormatLineAlign(format, Gdiplus::StringAlignmentCenter);
    Gdiplus::RectF box((Gdiplus::REAL)(r.left + margin), (Gdiplus::REAL)(r.top + margin),
                       (Gdiplus::REAL)(r.right - r.left - 2 * margin),
                       (Gdiplus::REAL)(r.bottom - r.top - 2 * margin));
    GdipSolidBrush brush(0xFF404040);
    gdip::GdipDrawString(g, text, text.GetLength(), font, &box, format, brush.handle);
  }
  if (format) gdip::GdipDeleteStringFormat(format);
  if (font) gdip::GdipDeleteFont(font);
  gdip::GdipDeleteFontFamily(family);
}

// A filled and outlined quadrilateral of a page stack; corners truncated to whole pixels.
void stackFace(GpGraphics* g, Gdiplus::ARGB color, const float (&xy)[8]) {
  Gdiplus::Point p[4];
  for (int i = 0; i < 4; ++i) p[i] = Gdiplus::Point((int)xy[2 * i], (int)xy[2 * i + 1]);
  GdipSolidBrush brush(color);
  gdip::GdipFillPolygonI(g, brush.handle, p, 4, Gdiplus::FillModeAlternate);
  GdipPen pen(kVolumeOutline, 1);
  gdip::GdipDrawPolygonI(g, pen.handle, p, 4);
}

}  // namespace

void CPDFBook::Draw(HDC dc, const RECT* update) {
  if (!IsOpen() || !dc) return;
  BookPaint paint;
  paint.dc = dc;
  if (gdip::GdipCreateFromHDC(dc, &paint.graphics) != Gdiplus::Ok || !paint.graphics) return;
  gdip::GdipSetPageUnit(paint.graphics, Gdiplus::UnitPixel);
  gdip::GdipSetPixelOffsetMode(paint.graphics, Gdiplus::PixelOffsetModeHalf);
  paint.zoom = CurrentZoom();
  paint.rotation = WrapDegrees(viewRotation);
  paint.continuous = viewMode >= kViewModeOneColumn;
  paint.requestOnly = deferRendering && (backgroundRendering || paint.continuous);
  RECT clip;
  if (update)
    clip = *update;
  else if (GetClipBox(dc, &clip) == ERROR)
    clip = docRect;
  // GDI+ is told the update area too: what it hides is neither drawn nor asked for, and a
  // substitute is scaled only inside it.
  gdip::GdipSetClipRectI(paint.graphics, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top,
                         Gdiplus::CombineModeIntersect);
  DrawPages(paint, docRect, clip);
  if (pageTurnTool) {
    gdip::GdipFlush(paint.graphics, Gdiplus::FlushIntentionSync);
    DrawPageTurn(dc);
  }
  gdip::GdipDeleteGraphics(paint.graphics);
}

void CPDFBook::DrawPages(BookPaint& paint, const RECT& documentRect, const RECT& update) {
  // Images of another zoom or revision may render now.
  BookRenderHost* pipeline = RenderPipeline();
  pipeline->failures.Sync(ZoomNumber(viewDpi), layerRevision);
  pipeline->NoteVisiblePages();
  pendingRenderCount = pendingRenderCount > 0 ? 1 : 0;
  int scrollX = view ? view->GetScrollX() : 0, scrollY = view ? view->GetScrollY() : 0;
  if (viewMode == kViewModeNone && articleBead) {
    RECT client = {0, 0, 0, 0};
    if (view && view->host) GetClientRect(view->host, &client);
    OffsetRect(&client, scrollX, scrollY);
    Gdiplus::ARGB bg = brushColor(backgroundBrush, argbOf(backgroundColor));
    GpRegion* region = nullptr;
    Gdiplus::Rect c(client.left, client.top, client.right - client.left, client.bottom - client.top);
    Gdiplus::Rect bead(articleBeadRect.left, articleBeadRect.top,
                       articleBeadRect.right - articleBeadRect.left,
                       articleBeadRect.bottom - articleBeadRect.top);
    if (gdip::GdipCreateRegionRectI(&c, &region) == Gdiplus::Ok) {
      gdip::GdipCombineRegionRectI(region, &bead, Gdiplus::CombineModeExclude);
      GdipSolidBrush brush(bg);
      gdip::GdipFillRegion(paint.graphics, brush.handle, region);
      gdip::GdipDeleteRegion(region);
    }
    Gdiplus::GraphicsState state = 0;
    gdip::GdipSaveGraphics(paint.graphics, &state);
    gdip::GdipSetClipRectI(paint.graphics, bead.X, bead.Y, bead.Width, bead.Height,
                           Gdiplus::CombineModeIntersect);
    DrawPage(paint, GetPageLayoutRect(currentPage), currentPage);
    gdip::GdipRestoreGraphics(paint.graphics, state);
  } else {
    // The tiles that the page modes' paint waits for are asked for before anything is drawn:
    // they render on the workers while this thread fills the background (the first touch of
    // the paint's fresh bitmap) and the pages' colour. The walk of each page asks for them
    // again, which finds them pending or made.
    if (!paint.continuous && !renderable && deferRendering && !backgroundRendering) {
      GpGraphics* g = paint.graphics;
      auto shown = [g](const RECT& r) { return visibleInClip(g, r); };
      auto ask = [&](int page) {
        if (page < 1 || page > pageCount) return;
        RequestMissingTiles(page, GetPageLayoutRect(page), paint.rotation, shown, nullptr, true);
      };
      if (viewMode == kViewModeSingle) {
        ask(currentPage);
      } else if (viewMode == kViewModeTwoPages) {
        ask(spreadFirstPage);
        ask(spreadFirstPage + 1);
      }
    }
    DrawViewBackground(paint, documentRect, update);
    DrawUserTags(paint.graphics, false);
    if (paint.continuous) {
      int first = 1, last = 0;
      GetVisiblePageRange(&first, &last);
      for (int page = std::max(1, first - 1); page <= std::min(pageCount, last + 1); ++page) {
        RECT r = GetPageLayoutRect(page);
        OffsetRect(&r, -scrollX, -scrollY);
        if (meets(r, update)) DrawPage(paint, r, page);
      }
    } else if (viewMode == kViewModeSingle) {
      DrawPage(paint, GetPageLayoutRect(currentPage), currentPage);
    } else if (viewMode == kViewModeTwoPages) {
      DrawPage(paint, GetPageLayoutRect(spreadFirstPage), spreadFirstPage);
      DrawPage(paint, GetPageLayoutRect(spreadFirstPage + 1), spreadFirstPage + 1);
      DrawCenterShadow(paint, documentRect, update);
    }
    DrawUserTags(paint.graphics, true);
    DrawPageTurnHandles(paint, documentRect, update);
  }
  // Tiles show zooms whose whole pages are too large: a whole-page image at the zoom the size
  // guard allows serves as the substitute of the next zoom change.
  if (!renderable && GetPendingRenderCount() == 0 && (backgroundRendering || paint.continuous)) {
    int first = 1, last = 0;
    GetVisiblePageRange(&first, &last);
    for (int page = first; page <= last; ++page)
      if (IsPageVisible(page)) {
        PageImageRequest guarded = PageImageRequest::Page(page);
        guarded.sizeGuarded = true;
        guarded.repaint = false;
        RequestPageImage(guarded);
      }
  }
  if (pendingRenderCount <= 1) pendingRenderCount = 0;
  // What the search panel found shows over the pages, translucent; the selection of the user's
  // own drags is drawn by the host (inverted, DrawTextSelection).
  if (!pageTurnTool && selectionSource != 0) {
    Gdiplus::GraphicsState state = 0;
    gdip::GdipSaveGraphics(paint.graphics, &state);
    // The selection's points are client points; the page modes' graphics is in document pixels.
    if (!paint.continuous)
      gdip::GdipTranslateWorldTransform(paint.graphics, static_cast<Gdiplus::REAL>(scrollX),
                                        static_cast<Gdiplus::REAL>(scrollY), Gdiplus::MatrixOrderPrepend);
    DrawSelections(paint.graphics);
    gdip::GdipRestoreGraphics(paint.graphics, state);
  }
}

bool CPDFBook::DrawPage(BookPaint& paint, const RECT& rect, int page) {
  if (page < 1 || page > pageCount) return true;
  GpGraphics* g = paint.graphics;
  BookRenderHost* pipeline = RenderPipeline();
  Gdiplus::ARGB frame = brushColor(frameBrush, 0xFFFFFFFF);
  bool quarter = paint.rotation == 90 || paint.rotation == 270;
  // A page the server failed to send is asked for again once its pause has passed.
  if (pipeline->fetchFailures.TakeRetry(page, GetTickCount())) pipeline->failures.ForgetPage(page);
  std::wstring fetchFailure;
  const bool fetchFailed = pipeline->fetchFailures.Find(page, &fetchFailure);
  if (renderable) {
    std::wstring key = PageImageKey(page, layerRevision, ZoomNumber(viewDpi), writer != nullptr);
    bool failed = pipeline->failures.Has(key);
    PageImage* image = FindPageImage(page);
    // A whole page is rendered by the workers, under the cancel that the tiles have, while the
    // window goes on taking input: a page that takes seconds (a hostile image) never holds the
    // paint. Only a book that must show a changed page exactly (deferRendering clear) renders it
    // here.
    if (!image && !deferRendering && !failed) image = RenderPageImage(PageImageRequest::Page(page).Locked());
    if (!image) {
      failed = failed || pipeline->failures.Has(key);
      // Asked for before the substitute is scaled, so that the render runs meanwhile. A page
      // that yielded nothing at this zoom and revision stays in the frame colour and costs no
      // further renders until one of them changes.
      if (!failed && RequestPageImage(PageImageRequest::Page(page))) ++pendingRenderCount;
      // In the rectangle that the page's own image will cover.
      const RECT imageRect = PageImageRect(page, rect);
      PageImage* substitute = failed ? nullptr : FindPageImageNearestZoom(page);
      if (substitute && !fetchFailed) {
        drawSubstitutePart(g, substitute, paint.rotation, imageRect, imageRect);
      } else {
        fill(g, frame, imageRect);
        if (fetchFailed) drawFetchFailure(g, page, fetchFailure, imageRect);
      }
      if (substitute) ReleasePageImage(substitute);
      return true;
    }
    int w = image->GetWidth(), h = image->GetHeight();
    if (quarter) std::swap(w, h);
    RECT placed = PlacedPageImageRect(page, rect, w, h);
    DrawBookImage(g, image, paint.rotation, placed.left, placed.top, w, h);
    ReleasePageImage(image);
    return true;
  }

  // The tiles cut up the page image as the renderer makes it whole and lie where the whole image
  // would: the page's rectangle can be a pixel smaller than the image, and a grid made from the
  // rectangle would shift every tile of a turned view by that pixel against the whole image.
  RECT imageRect;
  const TileGrid grid = PageTileGrid(page, rect, paint.rotation, &imageRect);
  const int iw = imageRect.right - imageRect.left, ih = imageRect.bottom - imageRect.top;
  RenderRect pageRect = ToRenderRect(imageRect);
  int zoomNumber = ZoomNumber(viewDpi);
  // The page colour under the tiles: a tile still missing shows the page and not whatever lay
  // there, also where a substitute covers only the missing ones.
  fill(g, frame, imageRect);
  if (fetchFailed) drawFetchFailure(g, page, fetchFailure, imageRect);
  if (paint.requestOnly) {
    // The missing tiles are asked for first, so that they render while the substitute is
    // scaled into the page. The scaling costs as much as drawing every tile again: only where
    // a visible tile is still missing, and each repaint while the tiles come in scales only the
    // part under those still missing.
    RECT missingBox = {0, 0, 0, 0};
    pendingRenderCount += RequestMissingTiles(
        page, rect, paint.rotation, [g](const RECT& r) { return visibleInClip(g, r); }, &missingBox);
    PageImage* substitute = IsRectEmpty(&missingBox) ? nullptr : FindPageImageNearestZoom(page);
    if (substitute) {
      // A margin beyond the missing tiles, which the tiles drawn next cover, keeps the part's
      // scaled edge out of sight.
      InflateRect(&missingBox, 2, 2);
      drawSubstitutePart(g, substitute, paint.rotation, imageRect, missingBox);
      ReleasePageImage(substitute);
    }
  }
  Gdiplus::GraphicsState state = 0;
  gdip::GdipSaveGraphics(g, &state);
  if (visibleInClip(g, imageRect))
    gdip::GdipSetClipRectI(g, imageRect.left, imageRect.top, iw, ih, Gdiplus::CombineModeIntersect);
  bool waitForTiles = deferRendering && !backgroundRendering && !paint.continuous;
  std::vector<RememberedTile> remembered;
  // The tiles still to come are asked for after the walk: those the paint waits for in a band for
  // each processor, so that the bands render side by side and the window waits least; the others
  // together, so that one render makes them all at less processor time.
  std::vector<RECT> waitedFor, askedFor;
  auto drawTile = [&](PageImage* image, const RenderRect& view) {
    // A tile is its slice of the page image at the image's own size: turned pixel for pixel.
    int vw = view.right - view.left, vh = view.bottom - view.top;
    int tw = quarter ? image->GetHeight() : image->GetWidth(),
        th = quarter ? image->GetWidth() : image->GetHeight();
    DrawBookImage(g, image, paint.rotation, view.left, view.top, std::min(tw, vw), std::min(th, vh));
    ReleasePageImage(image);
  };
  for (int i = 0; i < grid.rows; ++i)
    for (int j = 0; j < grid.columns; ++j) {
      RenderRect tile = grid.Tile(i, j);
      RenderRect view = TileToView(tile, paint.rotation, pageRect);
      RECT viewRect = ToRECT(view);
      if (!visibleInClip(g, viewRect)) continue;
      RECT tileRect = ToRECT(tile);
      std::wstring key = PageSliceKey(page, layerRevision, zoomNumber, 0, tile, writer != nullptr);
      bool failed = pipeline->failures.Has(key);
      PageImage* image = FindPageSliceImage(page, tile.left, tile.top, tile.right, tile.bottom);
      if (!image && !deferRendering && !failed)
        image = RenderPageImage(PageImageRequest::Slice(page, tile).Locked());
      if (image) {
        drawTile(image, view);
        continue;
      }
      if (waitForTiles && !failed) {
        remembered.push_back(RememberedTile{page, tile, view});
        waitedFor.push_back(tileRect);
        continue;
      }
      // (Its place already holds the page colour or the substitute. A paint that only asks has
      // asked for its tiles above.)
      if (!paint.requestOnly && !failed && !pipeline->failures.Has(key)) askedFor.push_back(tileRect);
    }
  RequestWaitedSlices(page, waitedFor);
  if (!askedFor.empty()) pendingRenderCount += RequestSliceRenders(page, true, askedFor);
  if (!remembered.empty()) {
    // The window waits for its tiles a bounded time only; what is still missing then comes
    // with a repaint as in the other modes.
    std::vector<RememberedTile> missing = WaitForRememberedTiles(
        &pipeline->queue, remembered,
        [&](const RememberedTile& t) {
          PageImage* image = FindPageSliceImage(t.page, t.tile.left, t.tile.top, t.tile.right, t.tile.bottom);
          if (!image) return false;
          drawTile(image, t.view);
          return true;
        },
        [&](const RememberedTile& t) { return visibleInClip(g, ToRECT(t.view)); });
    for (const RememberedTile& t : missing) {
      fill(g, frame, ToRECT(t.view));
      if (!pipeline->failures.Has(
              PageSliceKey(page, layerRevision, zoomNumber, 0, t.tile, writer != nullptr)) &&
          RequestPageImage(PageImageRequest::Slice(page, t.tile)))
        ++pendingRenderCount;
    }
  }
  gdip::GdipRestoreGraphics(g, state);
  return true;
}

void CPDFBook::DrawViewBackground(BookPaint& paint, const RECT& documentRect, const RECT& update) {
  GpGraphics* g = paint.graphics;
  Gdiplus::ARGB bg = brushColor(backgroundBrush, argbOf(backgroundColor));
  if (paint.continuous || renderable) {
    fill(g, bg, update);
  } else {
    // The update area without the pages' own rectangles, which the tiles cover (the document
    // rectangle of a single page may be a pixel wider than its page). It is filled as the
    // rectangles of a GDI region: GDI+ fills a region through its pixel offset, which left the
    // area's last row unpainted (a black line in the fresh bitmap where a scroll uncovered a
    // strip), while rectangles fill exactly as the continuous modes' background does.
    (void)documentRect;
    HRGN area = CreateRectRgn(update.left, update.top, update.right, update.bottom);
    if (area) {
      auto exclude = [&](const RECT& r) {
        if (HRGN page = CreateRectRgn(r.left, r.top, r.right, r.bottom)) {
          CombineRgn(area, area, page, RGN_DIFF);
          DeleteObject(page);
        }
      };
      if (viewMode == kViewModeTwoPages) {
        if (spreadFirstPage >= 1) exclude(GetPageLayoutRect(spreadFirstPage));
        if (spreadFirstPage + 1 <= pageCount) exclude(GetPageLayoutRect(spreadFirstPage + 1));
      } else {
        exclude(GetPageLayoutRect(currentPage));
      }
      const DWORD bytes = GetRegionData(area, 0, nullptr);
      std::vector<unsigned char> data(bytes);
      if (bytes >= sizeof(RGNDATAHEADER) &&
          GetRegionData(area, bytes, reinterpret_cast<RGNDATA*>(data.data())) == bytes) {
        const auto* header = reinterpret_cast<const RGNDATAHEADER*>(data.data());
        const auto* rects = reinterpret_cast<const RECT*>(data.data() + header->dwSize);
        const size_t room = (bytes - header->dwSize) / sizeof(RECT);
        for (size_t i = 0; i < std::min<size_t>(header->nCount, room); ++i) fill(g, bg, rects[i]);
      }
      DeleteObject(area);
    }
  }
  if (paint.continuous || !drawVolumeEffect || pageCount <= 0) return;
  float t = VolumePageThickness(pageCount), z = paint.zoom / 100.0f;
  if (viewMode == kViewModeSingle) {
    float L = documentRect.left, T0 = documentRect.top, R = documentRect.right, B = documentRect.bottom;
    float T = pageCount * t * z;
    stackFace(g, kVolumeLight, {R, T0, R + T, T0 + T / 3, R + T, B + T / 3, R, B});
    stackFace(g, kVolumeDark, {L, B, L + T, B + T / 3, R + T, B + T / 3, R, B});
    float E = (pageCount - currentPage) * t * z;
    GdipPen mark(kVolumeMark, 2);
    gdip::GdipDrawLineI(g, mark.handle, (int)(R + E), (int)(T0 + E / 3), (int)(R + E), (int)(B + E / 3));
    gdip::GdipDrawLineI(g, mark.handle, (int)(L + E), (int)(B + E / 3), (int)(R + E), (int)(B + E / 3));
    return;
  }
  if (viewMode != kViewModeTwoPages) return;
  int first = spreadFirstPage;
  auto stackAt = [&](const RECT& page, float b, int edge) {  // edge: 0 left, 1 right, 2 above, 3 below
    float L = page.left, T = page.top, R = page.right, B = page.bottom;
    switch (edge) {
      case 0:
        stackFace(g, kVolumeLight, {L, T, L - b, T + b / 3, L - b, B + b / 3, L, B});
        stackFace(g, kVolumeDark, {R, B, R - b, B + b / 3, L - b, B + b / 3, L, B});
        break;
      case 1:
        stackFace(g, kVolumeLight, {R, T, R + b, T + b / 3, R + b, B + b / 3, R, B});
        stackFace(g, kVolumeDark, {L, B, L + b, B + b / 3, R + b, B + b / 3, R, B});
        break;
      case 2:
        stackFace(g, kVolumeLight, {L, T, L + b / 3, T - b, R + b / 3, T - b, R, T});
        stackFace(g, kVolumeDark, {R, B, R + b / 3, B - b, R + b / 3, T - b, R, T});
        break;
      default:
        stackFace(g, kVolumeLight, {L, B, L + b / 3, B + b, R + b / 3, B + b, R, B});
        stackFace(g, kVolumeDark, {R, T, R + b / 3, T + b, R + b / 3, B + b, R, B});
        break;
    }
  };
  RECT firstRect = GetPageLayoutRect(first), secondRect = GetPageLayoutRect(first + 1);
  bool rtl = readingOrderR2L == 1;
  if (first > 2) stackAt(firstRect, first * t * z, verticalTurn ? 2 : rtl ? 1 : 0);
  if (first + 2 < pageCount) stackAt(secondRect, (pageCount - first) * t * z, verticalTurn ? 3 : rtl ? 0 : 1);
}

void CPDFBook::DrawCenterShadow(BookPaint& paint, const RECT& documentRect, const RECT& update) {
  (void)documentRect, (void)update;
  if (viewMode != kViewModeTwoPages || !drawCenterShadow) return;
  int first = spreadFirstPage;
  if (first < 1 || first + 1 > pageCount) return;
  int u = GutterShadowWidth(paint.zoom, g_viewerPreferences.CenterShadowSize);
  if (u == 0) return;
  RECT upper = GetPageLayoutRect(first), lower = GetPageLayoutRect(first + 1);
  gdip::GdipFlush(paint.graphics, Gdiplus::FlushIntentionSync);
  Gdiplus::Graphics graphics(paint.dc);
  graphics.SetPageUnit(Gdiplus::UnitPixel);
  if (verticalTurn) {
    DrawPageShadow(&graphics, 3, (float)upper.left, (float)(upper.bottom - u),
                   (float)(upper.right - upper.left + 1), (float)u);
    DrawPageShadow(&graphics, 1, (float)lower.left, (float)lower.top, (float)(lower.right - lower.left + 1),
                   (float)u);
    return;
  }
  RECT left = upper, right = lower;
  if (readingOrderR2L == 1) std::swap(left, right);
  DrawPageShadow(&graphics, 2, (float)(left.right - u), (float)left.top, (float)u,
                 (float)(left.bottom - left.top + 1));
  DrawPageShadow(&graphics, 0, (float)right.left, (float)right.top, (float)u,
                 (float)(right.bottom - right.top + 1));
}

void CPDFBook::DrawPageTurnHandles(BookPaint& paint, const RECT& documentRect, const RECT& update) {
  if (paint.continuous) {
    bool playerMode = mode == kBookModeText || mode == L"TAVROBOOK_CLEAR";
    if (playerMode || pageGap / 2 != 0) return;
    GdipPen pen(argbOf(backgroundColor, 100), 2);
    int scrollX = view ? view->GetScrollX() : 0, scrollY = view ? view->GetScrollY() : 0;
    for (int page = 1; page <= pageCount; ++page) {
      RECT r = GetPageLayoutRect(page);
      OffsetRect(&r, -scrollX, -scrollY);
      if (meets(r, update))
        gdip::GdipDrawRectangleI(paint.graphics, pen.handle, r.left, r.top, r.right - r.left,
                                 r.bottom - r.top);
    }
    return;
  }
  if (!renderable || pageTurnMode == 0 || pageTurnTool) return;
  prevHandleRect = nextHandleRect = RECT{0, 0, 0, 0};
  int first = viewMode == kViewModeTwoPages ? spreadFirstPage : currentPage;
  int shown = viewMode == kViewModeTwoPages ? 2 : 1;
  bool show = g_viewerPreferences.ShowPageTurnHandle != 0;
  // The size of the images, or the handles' own when none is shown.
  int ids[2] = {verticalTurn ? 30402 : 174, verticalTurn ? 30403 : 173};
  Gdiplus::Image* images[2] = {show ? GetPageTurnHandleImage(ids[0]) : nullptr,
                               show ? GetPageTurnHandleImage(ids[1]) : nullptr};
  int w = kNoImageHandleSide, h = kNoImageHandleSide;
  if (images[0]) w = (int)images[0]->GetWidth(), h = (int)images[0]->GetHeight();
  TurnHandles handles = PageTurnHandleRects(ToRenderRect(documentRect), first, shown, pageCount,
                                            verticalTurn != 0, readingOrderR2L == 1, w, h);
  if (handles.hasPrev) prevHandleRect = ToRECT(handles.prevHitRect);
  if (handles.hasNext) nextHandleRect = ToRECT(handles.nextHitRect);
  if (!show || (!images[0] && !images[1])) return;
  gdip::GdipFlush(paint.graphics, Gdiplus::FlushIntentionSync);
  Gdiplus::Graphics graphics(paint.dc);
  graphics.SetPageUnit(Gdiplus::UnitPixel);
  auto drawHandle = [&](int id, const RenderRect& r) {
    // With the shared attributes: green is transparent and the handle half seen through.
    if (Gdiplus::Image* image = GetPageTurnHandleImage(id))
      graphics.DrawImage(image, Gdiplus::Rect(r.left, r.top, r.right - r.left, r.bottom - r.top), 0, 0,
                         (INT)image->GetWidth(), (INT)image->GetHeight(), Gdiplus::UnitPixel,
                         GetPageTurnHandleAttributes());
  };
  if (handles.hasPrev) drawHandle(handles.prevImage, handles.prevImageRect);
  if (handles.hasNext) drawHandle(handles.nextImage, handles.nextImageRect);
}

namespace {
const int kMaxPageSelections = 20;
// Found text: translucent blue.
const Gdiplus::ARGB kSelectionFill = 0x320000FF;
// The trackers' line, drawn inverted so that drawing it again takes it away.
const COLORREF kSelectionLineColor = RGB(155, 155, 155);
}  // namespace

void CPDFBook::DrawSelections(GpGraphics* graphics) {
  if (!IsOpen() || !graphics) return;
  int first = currentPage, last = currentPage;
  if (viewMode >= kViewModeOneColumn) {
    GetVisiblePageRange(&first, &last);
  } else if (viewMode == kViewModeTwoPages) {
    first = spreadFirstPage;
    last = spreadFirstPage + 1;
  }
  for (int page = std::max(1, first); page <= std::min(pageCount, last); ++page)
    DrawPageSelection(graphics, page);
}

void CPDFBook::DrawPageSelection(GpGraphics* graphics, int page) {
  if (!IsOpen() || !graphics || page < 1 || page > pageCount) return;
  CSingleLock lock(&selectionLock, TRUE);
  const CTextSelection* selection = nullptr;
  for (const CTextSelection* s : selections)
    if (s->pageNumber == page) {
      selection = s;
      break;
    }
  if (!selection || !selection->quads) return;
  GdipSolidBrush fill(kSelectionFill);
  for (int i = 0; i < selection->quads->length; ++i) {
    const CParallelogram* q = static_cast<const CParallelogram*>(selection->quads->items[i]);
    // P, P + v, P + u + v, P + u.
    const double corners[8] = {
        q->x,         q->y,        q->x + q->vx, q->y + q->vy, q->x + q->ux + q->vx, q->y + q->uy + q->vy,
        q->x + q->ux, q->y + q->uy};
    POINT points[4];
    PageToViewPoints(page, corners, points, 4);
    Gdiplus::Point gp[4];
    for (int k = 0; k < 4; ++k) gp[k] = Gdiplus::Point(points[k].x, points[k].y);
    gdip::GdipFillPolygonI(graphics, fill.handle, gp, 4, Gdiplus::FillModeAlternate);
  }
}

void CPDFBook::DrawPageLineXor(HDC dc, int page, const double* rect) {
  if (!dc || !rect || !IsOpen() || page < 1 || page > pageCount) return;
  CSingleLock lock(&selectionLock, TRUE);
  const POINT from = PageToViewPoint(page, static_cast<float>(rect[0]), static_cast<float>(rect[1]));
  const POINT to = PageToViewPoint(page, static_cast<float>(rect[2]), static_cast<float>(rect[3]));
  HPEN pen = CreatePen(PS_SOLID, 2, kSelectionLineColor);
  const int oldRop = SetROP2(dc, R2_XORPEN);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  MoveToEx(dc, from.x, from.y, nullptr);
  LineTo(dc, to.x, to.y);
  SelectObject(dc, oldPen);
  SetROP2(dc, oldRop);
  DeleteObject(pen);
}

void CPDFBook::DrawTextSelection(HDC dc) {
  if (!IsOpen() || !dc) return;
  int first = 1, last = 0;
  GetVisiblePageRange(&first, &last);
  for (int page = first; page <= last; ++page) DrawPageSelectionXor(dc, page);
}

void CPDFBook::DrawPageRectXor(HDC dc, int page, const double* rect) {
  if (!IsOpen() || !dc || !rect || page < 1 || page > pageCount) return;
  RECT r = PageToViewRect(page, rect);
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(0x9B, 0x9B, 0x9B));
  if (!pen) return;
  const int oldRop = SetROP2(dc, R2_XORPEN);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  SetROP2(dc, oldRop);
  DeleteObject(pen);
}

void CPDFBook::DrawPageSelectionXor(HDC dc, int page) {
  if (!IsOpen() || !dc || page < 1 || page > pageCount) return;
  CSingleLock lock(&selectionLock, TRUE);
  bool deferred = deferredStart[0] > 0 && deferredEnd[0] > 0;
  CTextSelection* selection = nullptr;
  for (size_t i = 0; i < selections.size(); ++i) {
    if (selections[i]->pageNumber != page) continue;
    selection = selections[i];
    // The page painted last is the one kept longest.
    if (deferred) {
      selections.erase(selections.begin() + (long)i);
      selections.push_back(selection);
    }
    break;
  }
  if (!selection && deferred && pendingRenderCount == 0 && page >= deferredStart[0] &&
      page <= deferredEnd[0]) {
    if (!textService) textService = new CTextService(GetPDFDoc());
    bool atStart = page == deferredStart[0], atEnd = page == deferredEnd[0];
    selection = textService->SelectText(
        page, true, false, atStart ? deferredStart[1] : 0, atStart ? deferredStart[2] : 0,
        atEnd ? deferredEnd[1] : kTextPositionMax, atEnd ? deferredEnd[2] : kTextPositionMax);
    if (!selection) return;
    selections.push_back(selection);
    if ((int)selections.size() > kMaxPageSelections) {
      delete selections.front();
      selections.erase(selections.begin());
    }
  }
  if (!selection || !selection->quads) return;
  int oldRop = SetROP2(dc, R2_XORPEN);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  for (int i = 0; i < selection->quads->length; ++i) {
    const CParallelogram* q = static_cast<const CParallelogram*>(selection->quads->items[i]);
    // P, P + v, P + u + v, P + u.
    double corners[8] = {
        q->x,         q->y,        q->x + q->vx, q->y + q->vy, q->x + q->ux + q->vx, q->y + q->uy + q->vy,
        q->x + q->ux, q->y + q->uy};
    POINT points[4];
    PageToViewPoints(page, corners, points, 4);
    Polygon(dc, points, 4);
  }
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  SetROP2(dc, oldRop);
}
