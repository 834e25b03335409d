// The page-turn animation of the book's page modes: a turn started by the previous and next
// commands, or by the reader dragging a page corner (the host creates that tool and forwards
// the mouse). The animation runs to its end on the user-interface thread; each frame repaints
// only what the curl covered before and covers now.
#include <cmath>

#include "book/BookInternals.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/engine/CMyPDF.h"
#include "book/layout/PageTurnLoop.h"
#include "book/pageturn/CPageTurnTool.h"
#include "book/render/PageImageRequest.h"
#include "engine/document/links/PdfLink.h"
#include "services/settings/ViewerPreferences.h"

namespace {

bool emptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

TurnPoint centreOf(const RECT& r) {
  return {(int)(((long long)r.left + r.right) / 2), (int)(((long long)r.top + r.bottom) / 2)};
}

// A 32-bit top-down DIB section; document pixels land at their place in it through the
// viewport of the device it is selected into.
struct TurnBitmap {
  HBITMAP bitmap = nullptr;
  int width = 0, height = 0;
  bool Fit(HDC like, int w, int h) {
    if (bitmap && w == width && h == height) return true;
    Free();
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap = CreateDIBSection(like, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap) width = w, height = h;
    return bitmap != nullptr;
  }
  void Free() {
    if (bitmap) DeleteObject(bitmap);
    bitmap = nullptr;
    width = height = 0;
  }
};

}  // namespace

// The two copies of the visible part a turn animation draws in: the frame shown and what lies
// under the turn.
struct PageTurnBitmaps {
  TurnBitmap frame, under;
};

void ReleasePageTurnBitmaps(PageTurnBitmaps* bitmaps) {
  if (!bitmaps) return;
  bitmaps->frame.Free();
  bitmaps->under.Free();
  delete bitmaps;
}

namespace {

// A device context over one of the book's turn bitmaps for the length of one animation.
struct TurnCanvas {
  HDC dc = nullptr;
  HGDIOBJ old = nullptr;
  bool Open(HDC like, TurnBitmap& bitmap, int width, int height, const RECT& visible) {
    if (!bitmap.Fit(like, width, height)) return false;
    dc = CreateCompatibleDC(like);
    if (!dc) return false;
    old = SelectObject(dc, bitmap.bitmap);
    SetViewportOrgEx(dc, -visible.left, -visible.top, nullptr);
    return true;
  }
  void Close() {
    if (!dc) return;
    SelectObject(dc, old);
    DeleteDC(dc);
    dc = nullptr;
  }
};

double nowMs() {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return frequency.QuadPart > 0 ? (double)count.QuadPart * 1000.0 / (double)frequency.QuadPart : 0;
}

// The turn's steps, noting when each one starts: a frame is a step and the repaint after it.
class TimedSteps : public PageTurnSteps {
public:
  explicit TimedSteps(PageTurnSteps& s) : steps(s) {}
  bool Step() override {
    started = nowMs();
    return steps.Step();
  }
  bool Finished() const override { return steps.Finished(); }
  TurnRect UpdateRect() const override { return steps.UpdateRect(); }
  double started = 0;

private:
  PageTurnSteps& steps;
};

// The frames of one animation: an off-screen copy of the visible part of the document, copied
// to the host window rectangle by rectangle. What lies under the turn is painted once into a
// second copy; each step copies its rectangle from there into the frame and draws only the
// turning page over it, straight into the frame's pixels, so a step costs the turn's area and
// not the whole document's.
class BufferFrames : public PageTurnFrames {
public:
  BufferFrames(CPDFBook* b, HWND w, const RECT& visibleRect) : book(b), window(w), visible(visibleRect) {
    windowDc = GetDC(window);
    int width = visible.right - visible.left, height = visible.bottom - visible.top;
    if (!windowDc || width <= 0 || height <= 0) return;
    PageTurnBitmaps*& bitmaps = Internals(book).turnBitmaps;
    if (!bitmaps) bitmaps = new PageTurnBitmaps;
    if (buffer.Open(windowDc, bitmaps->frame, width, height, visible))
      underReady = under.Open(windowDc, bitmaps->under, width, height, visible);
  }
  ~BufferFrames() override {
    buffer.Close();
    under.Close();
    if (windowDc) ReleaseDC(window, windowDc);
  }
  bool Ready() const { return buffer.dc != nullptr; }

  // rect in buffer pixels.
  void Repaint(const TurnRect& rect) override {
    ++repaints;
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // The rectangle's place in document pixels.
    int x = rect.left + visible.left, y = rect.top + visible.top;
    RECT update = {x, y, x + w, y + h};
    Internals(book).turnRepaints.push_back(update);
    if (underReady) {
      BitBlt(buffer.dc, x, y, w, h, under.dc, x, y, SRCCOPY);
      int saved = SaveDC(buffer.dc);
      IntersectClipRect(buffer.dc, x, y, x + w, y + h);
      book->DrawPageTurn(buffer.dc);
      RestoreDC(buffer.dc, saved);
    } else {
      PaintDocument(&update);
    }
    BitBlt(windowDc, rect.left, rect.top, w, h, buffer.dc, x, y, SRCCOPY);
    if (timer && timer->started > 0) {
      GdiFlush();
      Internals(book).turnFrameMs.push_back(nowMs() - timer->started);
    }
  }
  // The whole visible part into the buffer, and what lies under the turn into its own copy:
  // the book's painting without the turning page and, as while any turn runs, without the
  // turn handles.
  void PaintFirst() {
    if (underReady) {
      BookInternals in(book);
      CPageTurnTool* tool = in.pageTurnTool;
      const int turnMode = in.pageTurnMode;
      in.pageTurnTool = nullptr;
      in.pageTurnMode = 0;
      book->Draw(under.dc, &visible);
      in.pageTurnTool = tool;
      in.pageTurnMode = turnMode;
      int width = visible.right - visible.left, height = visible.bottom - visible.top;
      BitBlt(buffer.dc, visible.left, visible.top, width, height, under.dc, visible.left, visible.top,
             SRCCOPY);
      book->DrawPageTurn(buffer.dc);
    } else {
      PaintDocument(nullptr);  // each step paints the whole document rectangle then
    }
  }
  void ShowAll() {
    BitBlt(windowDc, 0, 0, visible.right - visible.left, visible.bottom - visible.top, buffer.dc,
           visible.left, visible.top, SRCCOPY);
  }
  long long NowMs() override { return (long long)GetTickCount64(); }
  void SleepMs(int ms) override { Sleep((DWORD)ms); }

  int repaints = 0;
  const TimedSteps* timer = nullptr;

private:
  void PaintDocument(const RECT* update) {
    int saved = SaveDC(buffer.dc);
    if (update) IntersectClipRect(buffer.dc, update->left, update->top, update->right, update->bottom);
    book->Draw(buffer.dc, update ? update : &visible);
    RestoreDC(buffer.dc, saved);
  }

  CPDFBook* book;
  HWND window;
  RECT visible;
  HDC windowDc = nullptr;
  TurnCanvas buffer, under;
  bool underReady = false;
};

}  // namespace

bool CPDFBook::PageTurnIsBackward(const CPageTurnTool* tool) {
  bool r2lHorizontal = readingOrderR2L == 1 && !verticalTurn;
  int backward = r2lHorizontal ? CPageTurnTool::directionNormal : CPageTurnTool::directionMirrored;
  return tool && (tool->flags & backward) != 0;
}

bool CPDFBook::BeginPageTurn(bool forward) {
  if (!IsOpen() || pageTurnTool) return false;
  if (view) view->Send(kBookHideFloating, 0);
  int first = viewMode == 2 ? spreadFirstPage : currentPage;
  // The pages the turn uncovers: queued when turning back, rendered now when turning on.
  auto inBook = [&](int page) { return page >= 1 && page <= pageCount; };
  if (!forward) {
    int from = viewMode == 2 ? first - 2 : first - 1, to = first - 1;
    if (from < 1) from = 1;
    if (inBook(to)) {
      PageImageRequest pages = PageImageRequest::Page(from);
      pages.lastPage = to;
      pages.sizeGuarded = true;
      RequestPageImage(pages);
    }
  } else {
    int last = viewMode == 2 ? first + 3 : first + 1, least = viewMode == 2 ? first + 2 : first + 1;
    for (int page = last; page >= least; --page)
      if (inBook(page)) RenderPageImage(PageImageRequest::Page(page));
  }

  bool r2lHorizontal = readingOrderR2L == 1 && !verticalTurn;
  int direction = forward ? CPageTurnTool::directionNormal : CPageTurnTool::directionMirrored;
  if (r2lHorizontal) direction = forward ? CPageTurnTool::directionMirrored : CPageTurnTool::directionNormal;
  int width = docRect.right - docRect.left, height = docRect.bottom - docRect.top;
  int toolMode = viewMode;
  TurnRect area = {0, 0, width, height};
  if (r2lHorizontal) {
    toolMode = 2;
    if (viewMode == 1) area.right = 2 * width;
  }
  // From the centre of the handle of the turn, or the corner it stands at before the host has
  // painted any handle.
  RECT handle = forward ? nextHandleRect : prevHandleRect;
  TurnPoint start;
  if (!emptyRect(handle)) {
    start = centreOf(handle);
    start = {start.x - docRect.left, start.y - docRect.top};
  } else {
    bool atLeft = !forward != r2lHorizontal && !verticalTurn;
    start = {atLeft ? 0 : width, verticalTurn && !forward ? 0 : height};
  }
  int kind = pageTurnMode;
  if (viewMode == 1 && !forward) kind = CPageTurnTool::kindRigid;
  pageTurnTool = new CPageTurnTool(area, direction | CPageTurnTool::stateDragging, start.x, start.y, toolMode,
                                   kind, verticalTurn != 0);
  pageTurnTool->rotation = viewRotation;
  pageTurnTool->DragTo(start.x, start.y);
  return true;
}

int CPDFBook::TurnPageByCommand(bool forward) {
  if (!BeginPageTurn(forward)) return currentPage;
  pageTurnTool->StartFinish(CPageTurnTool::stateComplete);
  RunPageTurnAnimation(pageTurnTool);
  if (view) view->Send(kBookPageTurnEnded, 1);
  return currentPage;
}

bool CPDFBook::StartPageTurnDrag(int x, int y) {
  if (!IsOpen() || pageTurnTool || viewMode < 1 || viewMode > 2 || !renderable || !pageTurnMode) return false;
  const POINT p = {x, y};
  const bool onNext = PtInRect(&nextHandleRect, p) != FALSE;
  const bool onPrev = !onNext && PtInRect(&prevHandleRect, p) != FALSE;
  if (!onNext && !onPrev) return false;
  if (onNext ? !CanGoNextPage() : !CanGoPrevPage()) return false;
  if (!BeginPageTurn(onNext)) return false;
  // The fold follows the pointer from the press on; the release decides (OnPageTurnMouseUp).
  pageTurnTool->DragTo(x - docRect.left, y - docRect.top);
  if (view && view->host) SetCapture(view->host);
  if (view) view->Invalidate();
  return true;
}

void CPDFBook::RunPageTurnAnimation(CPageTurnTool* tool) {
  if (!tool || tool != pageTurnTool) return;
  const kv::settings::ViewerPreferenceRecord& prefs = g_viewerPreferences;
  HWND window = view ? view->host : nullptr;
  RECT visible = visibleDocRect;
  if (emptyRect(visible) && window) {
    GetClientRect(window, &visible);
    OffsetRect(&visible, view->GetScrollX(), view->GetScrollY());
  }
  // The turn's area starts at the document's corner; in single-page mode it spans the page and
  // a virtual one before it (above it when turning vertically).
  int offsetX = docRect.left - visible.left, offsetY = docRect.top - visible.top;
  bool r2lHorizontal = readingOrderR2L == 1 && !verticalTurn;
  if (viewMode == 1) {
    if (verticalTurn)
      offsetY -= docRect.bottom - docRect.top;
    else if (!r2lHorizontal)
      offsetX -= docRect.right - docRect.left;
  }
  bool backward = PageTurnIsBackward(tool);
  turnRepaints.clear();
  turnFrameMs.clear();
  PageTurnLoopResult result;
  {
    BufferFrames frames(this, window, visible);
    // Still dragging (not finishing yet) with a corner that hardly moved.
    if (!tool->finishing && tool->moveCount <= prefs.PageTurnMinMouseMove) {
      // A corner hardly moved starts flat, except for the single-page turns that bring the
      // virtual page in: backward in left-to-right reading; in right-to-left reading forward
      // when turning horizontally and backward when turning vertically.
      bool r2l = readingOrderR2L == 1;
      bool keep = viewMode == 1 && (!r2l || verticalTurn ? backward : !backward);
      if (!keep) tool->StartFinish(CPageTurnTool::stateAutomatic);
    }
    if (frames.Ready()) {
      frames.PaintFirst();
      frames.ShowAll();
    }
    PageTurnToolSteps toolSteps(*tool);
    TimedSteps steps(toolSteps);
    frames.timer = &steps;
    result =
        RunPageTurnLoop(steps, frames, prefs.PageTurnStepDelay, prefs.PageTurnStepTimeout, offsetX, offsetY);
  }
  bool turned = tool->State() == CPageTurnTool::stateComplete;
  delete tool;
  pageTurnTool = nullptr;
  int first = viewMode == 2 ? spreadFirstPage : currentPage;
  if (turned)
    GoToPage(backward ? first - 1 : first + (viewMode == 2 ? 2 : 1), true);
  else if (result.lastStepChanged && view)
    view->Invalidate();
  if (window) UpdateWindow(window);
}

int CPDFBook::OnPageTurnMouseUp(CPDFBookView* hostView, int x, int y) {
  if (!pageTurnTool) return 0;
  ReleaseCapture();
  int result = CPageTurnTool::stateComplete;
  if (!pageTurnTool->finishing) {
    const RECT& handle = PageTurnIsBackward(pageTurnTool) ? prevHandleRect : nextHandleRect;
    POINT p = {x, y};
    bool moved = pageTurnTool->moveCount > g_viewerPreferences.PageTurnMinMouseMove;
    if (moved && PtInRect(&handle, p)) result = CPageTurnTool::stateReturn;
    pageTurnTool->StartFinish(result);
  }
  RunPageTurnAnimation(pageTurnTool);
  OnPageTurnMouseMove(hostView, x, y);
  if (view) view->Send(kBookPageTurnEnded, result == CPageTurnTool::stateComplete ? 1 : 0);
  return 1;
}

int CPDFBook::OnPageTurnMouseMove(CPDFBookView* hostView, int x, int y) {
  (void)hostView;
  if (pageTurnTool && !pageTurnTool->finishing) {
    if (pageTurnMode && pageTurnTool->DragTo(x - docRect.left, y - docRect.top) && view) view->Invalidate();
    return 1;
  }
  if (!IsOpen()) return 0;
  POINT p = {x, y};
  if (viewMode <= 2 && renderable && pageTurnMode &&
      (PtInRect(&prevHandleRect, p) || PtInRect(&nextHandleRect, p)))
    return 1;
  // Links, user tags and viewer annotations under the pointer, in client pixels; over none of
  // them the pointer is the default one.
  PointerTarget target;
  const int cx = x - (view ? view->GetScrollX() : 0), cy = y - (view ? view->GetScrollY() : 0);
  if (PdfLink* link = FindLinkAtViewPoint(cx, cy)) target.linkWithAction = link->getAction() != nullptr;
  if (!target.linkWithAction) target.userTag = HitTestUserTag(cx, cy) != nullptr;
  if (!target.linkWithAction && !target.userTag) {
    if (BookAnnotation* annotation = FindAnnotationAt(cx, cy)) {
      target.annotation = true;
      target.toggleLayer = annotation->GetToggleLayerState();
    }
  }
  PageCursor cursor = ChoosePageCursor(target);
  pageCursor = cursor == pageCursorHand ? (int)(ULONG_PTR)IDC_HAND : (int)cursor;
  return 1;
}
