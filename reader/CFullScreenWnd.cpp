// The page window's life and layout: creation with its layer stack, attaching a book with the
// document's fit and colour, the update bracket, scrolling, zooming, bringing a rectangle into
// view, the overlay buttons' visibility, painting with the delayed full-quality repaint, and
// destruction.
#include "reader/CFullScreenWnd.h"

#include "panels/CTocDlg.h"

#include <gdiplus.h>

#include <algorithm>

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "reader/CFloatingDlg.h"
#include "reader/CFullScreenThumbnailDlg.h"
#include "reader/CFullScreenScrollBar.h"
#include "book/layout/HostViewRules.h"
#include "layers/DrawLayers.h"
#include "layers/stack/ViewLayers.h"
#include "media/CStickerAnimationManager.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CPaintDC.h"
#include "reader/CSaveProgressDlg.h"
#include "reader/rules/PageWindowRules.h"
#include "reader/skin/CDialogSK.h"
#include "reader/skin/CMyMemDC.h"
#include "services/settings/CPropertyMap.h"
#include "shell/AppGlobals.h"

// Shows one book's pages through a scroll offset, kept here and copied to the book's view so that
// rendering sees the same position. Zooming, refitting and attaching run between BeginUpdate and
// EndUpdate: painting is held back while the count is above zero, and the last EndUpdate places
// buttons and icons and asks for one repaint. Paint draws the book, then the layers, tool and
// stickers into a buffer, and starts a timer for a better repaint while page images are still
// pending. Only the window recorded as the view's host paints, so SetBook claims that role and
// OnDestroy gives it up. The layer stack is built in OnCreate and shut down in OnDestroy.
bool CFullScreenWnd::overviewShown = false;

BEGIN_MESSAGE_MAP(CFullScreenWnd, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_MOVE()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_RBUTTONDOWN()
ON_WM_CONTEXTMENU()
ON_WM_KEYDOWN()
ON_WM_ACTIVATE()
ON_WM_SETCURSOR()
ON_WM_MOUSEWHEEL()
ON_WM_VSCROLL()
ON_MESSAGE(kBookNotifyMessage, OnBookNotify)
ON_MESSAGE(kReaderOverviewClosed, OnOverviewClosed)
ON_MESSAGE(kReaderOpenDocument, OnOpenDocumentMessage)
ON_MESSAGE(kReaderScrollByClientSize, OnScrollByClientSizeMessage)
END_MESSAGE_MAP()

CFullScreenWnd::CFullScreenWnd(bool keep) : dispatch(this), keepLayers(keep) {
  // The screen size stands in until OnCreate or OnSize has a non-empty client, so early layouts
  // never work with a zero size.
  clientWidth = ::GetSystemMetrics(SM_CXSCREEN);
  clientHeight = ::GetSystemMetrics(SM_CYSCREEN);
  backColor = static_cast<COLORREF>(gBackgroundColor);
  verticalScroll = gFullScreenScroller;
  // Windows 6.1 repaints the window instead of moving its pixels.
  repaintOnScroll = gOsVersion.dwMajorVersion == 6 && gOsVersion.dwMinorVersion == 1;
}

CFullScreenWnd::~CFullScreenWnd() {
  // After a normal OnDestroy the quick bar pointer and both timer values are already zero, so
  // those steps do nothing here. KillTimer needs a living window, hence the handle test.
  delete tocOwner;
  if (m_hWnd && ::IsWindow(m_hWnd)) {
    if (slideTimer) KillTimer(kReaderSlideTimerId);
    if (repaintTimer) KillTimer(kReaderRepaintTimerId);
  }
  stack.DeleteLayers();
  stack.DeleteTool();
  delete stickers;
  delete quickBar;
}

BOOL CFullScreenWnd::CreatePageWindow(CWnd* parent, const RECT& rect, UINT id) {
  // CS_DBLCLKS is what makes Windows send WM_LBUTTONDBLCLK, which the message map handles. The
  // class has no background brush, since OnEraseBkgnd and Paint cover the client themselves.
  const wchar_t* windowClass =
      ::AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW), nullptr, nullptr);
  return CreateEx(0, windowClass, L"", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

BOOL CFullScreenWnd::PreCreateWindow(CREATESTRUCTW& cs) {
  // The base call comes first so that any edge or border it adds is taken off again below. The
  // clip styles keep the page painting out of child and sibling windows.
  if (!CWnd::PreCreateWindow(cs)) return FALSE;
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  cs.style &= ~WS_BORDER;
  cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  return TRUE;
}

int CFullScreenWnd::OnCreate(LPCREATESTRUCT lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  // The accelerator table is looked for in the resource module first and then in the executable
  // itself. Without an accelId none is loaded.
  if (accelId) {
    accel = ::LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(accelId));
    if (!accel) accel = ::LoadAcceleratorsW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(accelId));
  }
  handCursor = CToolBase::LoadToolCursor(kCursorHand);
  stack.zoomPressReturnsToHand = true;
  SelectHandTool();
  CRect client;
  GetClientRect(&client);
  // An empty client at creation keeps the screen size from the constructor.
  if (!client.IsRectEmpty()) {
    clientWidth = client.Width();
    clientHeight = client.Height();
  }
  scrollX = scrollY = 0;
  EnableToolTips(TRUE);
  // A book may be set before the window exists. Each of its properties overrides the member's
  // value only if the key is present, so a missing key keeps what the owner chose. This must run
  // before the layers are created, because they take the annotation and bookmark switches as
  // arguments.
  CPDFBook* owned = book;
  if (owned && owned->GetProperties()) {
    CPropertyMap* properties = owned->GetProperties();
    CString value;
    if (properties->Lookup(L"EnableAnnotation", value))
      enableAnnotation = properties->GetInt(L"EnableAnnotation");
    if (properties->Lookup(L"EnableBookmark", value)) enableBookmark = properties->GetInt(L"EnableBookmark");
    if (properties->Lookup(L"HideContextMenu", value))
      hideContextMenu = properties->GetInt(L"HideContextMenu");
  }
  // The sticker manager is made before the layers, since CreateReaderLayers is handed its pointer.
  stickers = new CStickerAnimationManager(this, book);
  stack.layers = CreateReaderLayers(book, this, stickers, enableAnnotation != 0,
                                    frameMode >= 1 && frameMode <= 3, enableBookmark != 0);
  if (frameMode == 1 && !quickBar) CreateQuickBar();
  return 0;
}

void CFullScreenWnd::CreateQuickBar() {
  quickBar = new CFloatingDlg(this);
  quickBar->m_pageWnd = this;
  // The template is the program's own, whatever the resource module is.
  const HINSTANCE resources = AfxGetResourceHandle();
  // The resource module is switched only for the Create call and put back before the result is
  // tested, so a failed creation cannot leave the whole program on the wrong module. On failure
  // the object stays without a window; ShowQuickBar checks the handle, and OnDestroy still deletes
  // the object.
  AfxSetResourceHandle(::GetModuleHandleW(nullptr));
  const BOOL made = quickBar->Create(kQuickBarTemplate, this);
  AfxSetResourceHandle(resources);
  if (!made || !quickBar->m_hWnd) return;
  POINT corner = {clientWidth, 0};
  RECT client;
  // The client's right edge is preferred to clientWidth, which may still hold the screen width.
  // The corner is then converted to screen coordinates for SetWindowPos.
  if (::GetClientRect(m_hWnd, &client)) corner.x = client.right;
  ::ClientToScreen(m_hWnd, &corner);
  quickBar->SetWindowPos(nullptr, corner.x, corner.y, 64, 64, SWP_NOACTIVATE | SWP_NOZORDER);
  quickBar->ShowWindow(SW_HIDE);
}

void CFullScreenWnd::ShowQuickBar(bool show) {
  if (quickBar && quickBar->m_hWnd && ::IsWindow(quickBar->m_hWnd))
    quickBar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
}

void CFullScreenWnd::OnDestroy() {
  // Only the pointer is dropped, as the scroll bar is not deleted here. ScrollTo and
  // UpdateOverlayButtons test it and so leave the bar alone from now on.
  scrollBar = nullptr;
  // The drawings are stored; the icons' windows and the progress dialog go with the window.
  SyncDrawLayerFile(TRUE);
  DestroyIconWindows();
  if (progressPanel) {
    if (progressPanel->m_hWnd) progressPanel->DestroyWindow();
    delete progressPanel;
    progressPanel = nullptr;
  }
  // The drawings of the pupil are no longer printable with this window.
  if (GetDrawLayerWindow() == &stack.layers) SetDrawLayerWindow(nullptr);
  // This must follow SyncDrawLayerFile, which needs the drawing layers still in place to store
  // them.
  stack.Shutdown(!keepLayers);
  if (slideTimer) KillTimer(kReaderSlideTimerId);
  if (repaintTimer) KillTimer(kReaderRepaintTimerId);
  // Zeroing both values keeps the destructor from killing the timers a second time.
  slideTimer = repaintTimer = 0;
  // The hand's drag ends with the window.
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  DestroyOverlayButtons();
  // SendMessage returns only after the overview has handled WM_CLOSE, so the pointer is cleared
  // after the overview is done with it.
  if (overviewWnd && overviewWnd->m_hWnd && ::IsWindow(overviewWnd->m_hWnd))
    overviewWnd->SendMessage(WM_CLOSE);
  overviewWnd = nullptr;
  if (tocDlg && tocDlg->m_hWnd && ::IsWindow(tocDlg->m_hWnd)) tocDlg->DestroyWindow();
  tocDlg = nullptr;
  if (quickBar) {
    if (quickBar->m_hWnd && ::IsWindow(quickBar->m_hWnd)) quickBar->DestroyWindow();
    delete quickBar;
    quickBar = nullptr;
  }
  // Another page window may have taken over the same view in the meantime; its host entry must
  // survive, so only this window's own entry is cleared.
  if (bookView && bookView->host == m_hWnd) bookView->host = nullptr;
  CWnd::OnDestroy();
}

bool CFullScreenWnd::IsBookOpen() const { return book && book->IsOpen(); }

bool CFullScreenWnd::IsContinuous() const {
  return book && kv::book::isContinuousViewMode(book->GetViewMode());
}

// Zero means that no book is open. ScrollTo compares this value with iconZoom to tell whether the
// icons were placed at the present zoom.
int CFullScreenWnd::GetZoomPercent() { return IsBookOpen() ? book->CurrentZoom() : 0; }

void CFullScreenWnd::SyncScrollToBook() {
  if (!bookView) return;
  bookView->cachedScrollX = scrollX;
  bookView->cachedScrollY = scrollY;
}

// Modes from kFitPage upwards compute a new zoom for the page. Lower modes keep the zoom and only
// lay the pages out again.
void CFullScreenWnd::FitPage(int page, int mode) {
  if (!IsBookOpen()) return;
  if (mode >= kv::book::kFitPage)
    book->SetFitZoom(page, mode);
  else
    book->LayoutPages(bookView);
}

// --- attaching a book

void CFullScreenWnd::SetBook(CPDFBook* newBook) {
  // The old view is released unless the new book uses the very same view, in which case the host
  // is simply set again below. A view still naming this window after the switch would count it as
  // its painter.
  if (bookView && bookView->host == m_hWnd && (!newBook || newBook->GetBookView() != bookView))
    bookView->host = nullptr;
  book = newBook;
  bookView = book ? book->GetBookView() : nullptr;
  if (bookView) bookView->host = m_hWnd;
  // The value -1 means that no document colour was set. Once a colour is known it wins over the
  // book's own and over the global one, also for books attached later.
  if (docBackColor != static_cast<COLORREF>(-1))
    backColor = docBackColor;
  else
    backColor =
        book ? static_cast<COLORREF>(book->GetBackgroundColor()) : static_cast<COLORREF>(gBackgroundColor);

  // The stickers of the former book are cleared before the manager is tied to the new one.
  if (stickers) {
    stickers->Clear();
    stickers->Attach(this, book);
  }
  dispatch.SetResetting(false);
  // The new book gets its own first-paint notice, and each of its pages may again be laid out once
  // while streaming.
  firstPaintPosted = 0;
  relaidPages.clear();
  stack.Attach(book, this);

  if (book) {
    // AttachView, the zoom and the scroll all change the layout; the bracket holds painting back
    // until they agree.
    BeginUpdate();
    int current = book->GetCurrentPage();
    if (book->IsOpen()) current = book->AttachView(bookView, current);
    current = std::max(current, 1);
    if (book->IsOpen()) {
      if (docBackColor == static_cast<COLORREF>(-1)) {
        int rgb[3] = {0, 0, 0};
        // The first call, without an array, asks for the number of values. Only exactly three are
        // fetched, because rgb has room for no more; a setting with two or four values leaves the
        // colour unchanged.
        if (book->GetPlayerSettingIntArray("Viewer.Background.Color", nullptr) == 3 &&
            book->GetPlayerSettingIntArray("Viewer.Background.Color", rgb) == 3) {
          if (const std::optional<uint32_t> colour =
                  kv::reader::ReaderBackgroundSetting({rgb[0], rgb[1], rgb[2]})) {
            backColor = docBackColor = static_cast<COLORREF>(*colour);
            book->SetBackgroundColor(static_cast<int>(*colour));
            book->SetPageShadowColor(static_cast<int>(*colour));
          }
        }
      }
      // A negative viewerFit means not yet known, so the setting is read once and a value given
      // beforehand is kept.
      if (viewerFit < 0) viewerFit = kv::reader::ReaderViewerFit(book->GetPlayerSettingInt("Viewer.Fit", 0));
      const kv::book::InitialFit fit =
          kv::reader::ReaderInitialFit(viewerFit, book->GetViewMode(), gInitialFitSingle, gInitialFitDouble);
      fitMode = fit.fitMode;
      CWnd* owner = GetParent() ? GetParent()->GetOwner() : nullptr;
      if (!freeZoom) {
        // Without free zoom the owner of the parent frame decides: a positive answer is taken as
        // the percentage. With no owner or an answer of 0 the page is fitted, by width if the
        // initial fit names no fit mode.
        const LRESULT ownerZoom =
            owner && owner->m_hWnd ? owner->SendMessage(kBookNotifyMessage, kBookQueryZoom, 0) : 0;
        if (ownerZoom > 0)
          book->SetZoom(static_cast<int>(ownerZoom));
        else
          book->SetFitZoom(current, fitMode >= kv::book::kFitPage ? fitMode : kv::book::kFitWidth);
      } else if (fitMode >= kv::book::kFitPage) {
        book->SetFitZoom(current, fitMode);
      } else {
        book->SetZoom(fit.zoom);
      }
    } else {
      book->LayoutPages(bookView);
    }
    // A page-by-page view starts at its top left corner; a continuous one must scroll to the
    // current page's place in the long layout.
    if (!IsContinuous())
      ScrollTo(0, 0);
    else
      ScrollToPage(current);
    EndUpdate();

    if (frameMode == 1) UpdateIconWindows();
    // The reader turns its pages with the curl.
    if (frameMode == 1 && book->IsOpen() && book->GetPageTurnMode() == 0) TogglePageTurnAnimation();
  } else {
    scrollX = scrollY = 0;
    SyncScrollToBook();
  }
  // Without a window, focus and repaint are skipped.
  if (m_hWnd) {
    SetFocus();
    Invalidate(TRUE);
  }
}

// --- the update bracket

void CFullScreenWnd::BeginUpdate() {
  // Brackets may nest. With two BeginUpdate calls the count is 2, the first EndUpdate brings it to
  // 1 and returns, and the second reaches 0 and does the closing work. A missing EndUpdate would
  // leave the window unpainted, because Paint returns while the count is positive.
  ++freezeCount;
  stack.Enable(false);
}

void CFullScreenWnd::EndUpdate() {
  stack.Enable(true);
  if (--freezeCount > 0) return;
  freezeCount = 0;
  UpdateOverlayButtons();
  IconsFollowZoom();
  // While an overview is shown, the frame gets no notice and the page is not invalidated; this
  // window still posts the notice to itself below.
  if (!overviewShown && m_hWnd) {
    if (CWnd* frame = GetParent()) frame->PostMessage(kBookNotifyMessage, kBookPageWindowShown, 0);
    Invalidate(TRUE);
  }
  if (m_hWnd) PostMessage(kBookNotifyMessage, kBookPageWindowShown, 0);
}

// --- scrolling and zooming

void CFullScreenWnd::ScrollTo(int x, int y) {
  kv::reader::ScrollLimits limits;
  if (book) {
    const SIZE laid = book->GetLaidOutSize();
    limits.layoutWidth = laid.cx;
    limits.layoutHeight = laid.cy;
  }
  // Without a book the layout size is not filled in, and ClampPageWindowScroll works from the
  // defaults of ScrollLimits.
  limits.clientWidth = clientWidth;
  limits.clientHeight = clientHeight;
  limits.freeZoom = freeZoom != 0;
  limits.verticalScroll = verticalScroll != 0;
  limits.scrollBar = scrollBar != nullptr;
  const kv::reader::ScrollPoint p = kv::reader::ClampPageWindowScroll(limits, x, y);
  // An unchanged position ends here, so a scroll against the edge causes no repaint. Callers that
  // need one must invalidate themselves, as EndUpdate does.
  if (p.x == scrollX && p.y == scrollY) return;
  // The pixels move against the scroll. From scrollY 100 to 140, dy is -40: ScrollWindow shifts
  // the picture up by 40, while the layers are told +40.
  const int dx = scrollX - p.x, dy = scrollY - p.y;
  scrollX = p.x;
  scrollY = p.y;
  SyncScrollToBook();
  // Inside an update bracket only the numbers change. The pixels must not be moved then, since
  // they still show the old layout.
  const bool now = freezeCount <= 0;
  if (now && m_hWnd) {
    if (repaintOnScroll)
      Invalidate(TRUE);
    else
      ScrollWindow(dx, dy);
  }
  stack.OnScrollBy(-dx, -dy, now ? TRUE : FALSE);
  if (scrollBar && scrollBar->m_hWnd) scrollBar->SetPos(scrollY);
  // The icon windows move with the page while they were placed at this zoom.
  if (!icons.empty() && GetZoomPercent() == iconZoom) UpdateIconWindows();
  // Painting at once keeps the uncovered strip from lagging behind. A book that renders in the
  // background waits for the ordinary WM_PAINT instead.
  if (now && m_hWnd && (!book || !book->RendersInBackground())) UpdateWindow();
}

void CFullScreenWnd::ScrollToPage(int page) {
  if (!book) return;
  const RECT r = book->GetPageLayoutRect(page);
  ScrollTo(r.left, r.top);
}

PagePoint CFullScreenWnd::TopLeftPagePoint() {
  PagePoint point = {book ? book->GetCurrentPage() : 1, 0, 0};
  // If no page lies at the scroll position, the current page's origin is used. The point is filled
  // anew because the failed call may have changed it.
  if (!book || !book->DocToPagePoint(scrollX, scrollY, &point))
    point = {book ? book->GetCurrentPage() : 1, 0, 0};
  return point;
}

void CFullScreenWnd::ScrollToPagePoint(const PagePoint& point) {
  // A book must be attached; the callers here check IsBookOpen first.
  const POINT p = book->PageToDocPoint(point.page, point.x, point.y);
  ScrollTo(p.x, p.y);
}

void CFullScreenWnd::ZoomTo(int percent) {
  // The fit mode is dropped even when no book is open, as an explicit percentage takes its place.
  fitMode = kv::book::kFitNone;
  if (!IsBookOpen()) return;
  BeginUpdate();
  // The point must be taken before SetZoom. Scroll offsets belong to the old zoom, while a page
  // point stays valid and can be turned into the new offset.
  const PagePoint point = TopLeftPagePoint();
  book->SetZoom(percent);
  ScrollToPagePoint(point);
  EndUpdate();
}

void CFullScreenWnd::ZoomToPoint(int percent, int page, double x, double y) {
  fitMode = kv::book::kFitNone;
  if (!IsBookOpen()) return;
  BeginUpdate();
  book->SetZoom(percent);
  const POINT p = book->PageToDocPoint(page, x, y);
  // Half a client is taken off to centre the point. With p.y 1200 and a client 800 high the scroll
  // becomes 800; near the edges ScrollTo clamps it, and the point lies off centre.
  ScrollTo(p.x - clientWidth / 2, p.y - clientHeight / 2);
  EndUpdate();
}

void CFullScreenWnd::RefreshLayout(int page) {
  if (!IsBookOpen()) {
    if (m_hWnd) Invalidate(TRUE);
    return;
  }
  BeginUpdate();
  PagePoint point = TopLeftPagePoint();
  // A page above zero picks the target only in continuous mode; page-by-page views stay with the
  // page at the top left.
  if (IsContinuous() && page > 0) point.page = page;
  if (freeZoom) {
    FitPage(point.page, fitMode);
  } else {
    CWnd* owner = GetParent() ? GetParent()->GetOwner() : nullptr;
    const LRESULT ownerZoom =
        owner && owner->m_hWnd ? owner->SendMessage(kBookNotifyMessage, kBookQueryZoom, 0) : 0;
    if (ownerZoom > 0)
      book->SetZoom(static_cast<int>(ownerZoom));
    else
      book->SetFitZoom(point.page, fitMode >= kv::book::kFitPage ? fitMode : kv::book::kFitWidth);
  }
  // A negative page, as OnSize and Paint pass, keeps the exact reading place. Zero or more goes to
  // the top of the chosen page instead.
  if (page < 0)
    ScrollToPagePoint(point);
  else
    ScrollToPage(point.page);
  EndUpdate();
}

BOOL CFullScreenWnd::ScrollRectIntoView(int page, const double* rect) {
  if (page <= 0 || !rect || !IsBookOpen()) {
    if (m_hWnd) Invalidate(TRUE);
    return FALSE;
  }
  BOOL changed = FALSE;
  // Page-by-page views lay out only their current page, so the right page is turned to and fitted
  // first. The rectangle is computed afterwards, from the new layout.
  if (!IsContinuous() && page != book->GetCurrentPage()) {
    BeginUpdate();
    book->GoToPage(page, false);
    FitPage(page, fitMode);
    EndUpdate();
    changed = TRUE;
  }
  // The view rectangle is shifted by the scroll into layout coordinates, which scrollAxisToShow
  // compares with the scroll position. A top of 50 at scrollY 300 becomes 350.
  RECT shown = book->PageToViewRect(page, rect);
  ::OffsetRect(&shown, scrollX, scrollY);
  const SIZE laid = book->GetLaidOutSize();
  const std::optional<int> x =
      kv::book::scrollAxisToShow(shown.left, shown.right, scrollX, clientWidth, laid.cx);
  const std::optional<int> y =
      kv::book::scrollAxisToShow(shown.top, shown.bottom, scrollY, clientHeight, laid.cy);
  // An axis without a value needs no move and keeps its offset. If neither has one, nothing is
  // scrolled and the result tells whether a page was turned.
  if (x || y) {
    BeginUpdate();
    ScrollTo(x ? *x : scrollX, y ? *y : scrollY);
    EndUpdate();
    changed = TRUE;
  }
  if (changed) UpdateOverlayButtons();
  return changed;
}

void CFullScreenWnd::GetPageOrigin(int* x, int* y, int page) {
  if (!IsBookOpen() || !x || !y) return;
  int width = 0, height = 0;
  book->GetPagePixelSize(page, 0, &width, &height);
  // Each value is written only if the page is smaller than the client in that direction, so the
  // caller must set both beforehand. A page 600 wide in a client of 1000 gives x 200.
  if (width < clientWidth) *x = (clientWidth - width) / 2;
  if (height < clientHeight) *y = (clientHeight - height) / 2;
}

// --- the overlay buttons' visibility

void CFullScreenWnd::UpdateOverlayButtons() {
  if (scrollBar && scrollBar->m_hWnd && book) {
    // The range ends at the last pixel row: a layout 3000 high gives 2999, and an empty one gives
    // 0 instead of -1.
    scrollBar->SetRange(static_cast<int>(std::max<long>(book->GetLaidOutSize().cy - 1, 0)),
                        std::max(clientHeight, 0), 0);
    scrollBar->SetPos(scrollY);
  }
  if (!m_hWnd || !IsWindowVisible()) return;
  const SIZE laid = book ? book->GetLaidOutSize() : SIZE{0, 0};
  const int viewMode = book ? book->GetViewMode() : 0;
  for (CScrollerDlg* button : overlayButtons) {
    if (!button || !button->m_hWnd) continue;
    if (kv::reader::OverlayButtonHiddenByLayout(button->m_commandId, viewMode, clientWidth, clientHeight,
                                                laid.cx, laid.cy))
      button->ShowWindow(SW_HIDE);
    else
      PositionOverlayButton(button);
  }
}

// --- painting

BOOL CFullScreenWnd::OnEraseBkgnd(CDC* dc) {
  // Only without an open book is the background filled here, because Paint then returns before
  // drawing. With a book the buffer covers the area, and erasing first would flicker.
  if (!IsBookOpen()) {
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, backColor);
  } else if (paintCount > 0) {
    // An erase marks an ordinary repaint. Clearing the flag makes the next Paint take the branch
    // that can start the quality timer again.
    repaintPending = 0;
  }
  return TRUE;
}

void CFullScreenWnd::OnPaint() {
  // CPaintDC validates the update region even when Paint returns early; otherwise Windows would
  // keep sending WM_PAINT during an update bracket.
  CPaintDC paintDc(this);
  Paint(&paintDc);
}

void CFullScreenWnd::Paint(CDC* dc) {
  if (!book || !bookView || bookView->host != m_hWnd || !book->IsOpen()) return;
  if (freezeCount > 0) return;

  // While a continuous document streams in, a visible page that arrived with another size is
  // laid out before anything is painted.
  if (IsContinuous() && book->GetStreamState() == kBookStreamDownloading) {
    int first = 0, last = -1;
    book->GetVisiblePageRange(&first, &last);
    for (int page = std::max(first, 1); page <= last && page <= book->GetPageCount(); ++page) {
      if (!book->IsPageLoaded(page)) continue;
      int width = 0, height = 0;
      book->GetPagePixelSize(page, 0, &width, &height);
      const RECT laid = book->GetPageLayoutRect(page);
      // Once a page: a page whose size still differs after it is painted as laid out.
      if ((width != laid.right - laid.left || height != laid.bottom - laid.top) &&
          relaidPages.insert(page).second) {
        // The layout is redone at the same reading place, and this paint is given up. EndUpdate
        // invalidates the window, so a new paint follows with the right sizes.
        RefreshLayout(-1);
        return;
      }
    }
  }

  CRect client;
  GetClientRect(&client);
  // Minimised or squeezed to nothing: no buffer, nothing drawn.
  if (client.IsRectEmpty()) return;
  // The book's render workers read the scroll position from the view adaptor, never the window.
  SyncScrollToBook();
  book->SyncCurrentPageToView(client);
  if (stickers) {
    int first = 0, last = -1;
    book->GetVisiblePageRange(&first, &last);
    for (int page = std::max(first, 1); page <= last && page <= book->GetPageCount(); ++page)
      stickers->PreparePage(page);
  }

  // Only what the paint was asked for is buffered and drawn: after a scroll, the uncovered strip.
  CRect update;
  // If the clip box cannot be read or lies outside the client, the whole client is drawn.
  if (dc->GetClipBox(&update) == ERROR || !update.IntersectRect(&update, &client)) update = client;
  {
    CMyMemDC memory(dc, &update);
    memory.SetInvertFlag(invertColors != 0);
    int saved = 0;
    if (!IsContinuous() && (scrollX != 0 || scrollY != 0)) {
      saved = memory.SaveDC();
      // In page-by-page views the origin is moved by the scroll so that the book draws in layout
      // coordinates. It is needed only when scrolled, and saved stays 0 otherwise.
      memory.SetWindowOrg(update.left + scrollX, update.top + scrollY);
    }
    CRect visible = client;
    visible.OffsetRect(scrollX, scrollY);
    book->SetVisibleDocRect(visible);
    CRect clip;
    memory.GetClipBox(&clip);
    if (clip.IsRectEmpty()) {
      if (saved) memory.RestoreDC(saved);
    } else {
      book->Draw(memory.m_hDC, &clip);
      if (saved) {
        memory.RestoreDC(saved);
        // The clip box was read with the shifted origin. After RestoreDC it is moved back into
        // client coordinates so that the layers are held to the same area.
        clip.OffsetRect(-scrollX, -scrollY);
        memory.IntersectClipRect(&clip);
      }
      // The drawing layer always paints; the others only while the layers are active.
      for (size_t i = stack.layers.size(); i-- > 0;) {
        CLayerBase* layer = stack.layers[i];
        if (!layer) continue;
        if (layersActive || layer->GetName().CompareNoCase(L"DRAWDATA") == 0) layer->Paint(&memory);
      }
      if (stack.tool) stack.tool->Paint(&memory);
      if (stickers && !book->IsTurningPage()) stickers->Draw(&memory);
    }
    if (dimmed) {
      // A modal popup lies over the reader: the page shows through black at alpha 0xB2.
      Gdiplus::Graphics graphics(memory.m_hDC);
      Gdiplus::SolidBrush black(Gdiplus::Color(0xB2, 0, 0, 0));
      // The rectangle reaches one client size beyond every side, and the clip cuts it to the area
      // being painted.
      graphics.FillRectangle(&black, -client.Width(), -client.Height(), 3 * client.Width(),
                             3 * client.Height());
    }
  }
  // Widened before multiplying, so the product cannot overflow an int. A strip of 1920 by 40
  // counts 76800 pixels.
  lastPaintArea = static_cast<long long>(update.Width()) * update.Height();
  ++paintCount;

  // The delayed full-quality repaint: after any paint but itself, 500 ms after the last paint
  // while pages were drawn from provisional images.
  const int pending = book->RequestShownPageRenders();
  // The quality repaint only clears its flag and starts no timer, which keeps it from calling for
  // itself endlessly. Any other paint restarts the 500 ms, so quick scrolling puts the repaint off
  // until the paints pause.
  if (repaintPending) {
    repaintPending = 0;
  } else {
    if (repaintTimer) {
      KillTimer(kReaderRepaintTimerId);
      repaintTimer = 0;
    }
    if (pending > 0 || book->GetPaintRequestCount() > 0)
      repaintTimer = SetTimer(kReaderRepaintTimerId, 500, nullptr);
  }
  // The notice is posted once per attached book, and only by a paint that leaves no repaint timer
  // running.
  if (!firstPaintPosted && !repaintTimer) {
    firstPaintPosted = 1;
    PostMessage(kBookNotifyMessage, kBookFirstPaint, 0);
  }
}

// --- size and place

void CFullScreenWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // A minimised or empty window keeps its last size, so the layout and the reading place are still
  // there when it is restored.
  if (type == SIZE_MINIMIZED || cx <= 0 || cy <= 0) return;
  clientWidth = cx;
  clientHeight = cy;
  if (IsBookOpen()) RefreshLayout(-1);
}

void CFullScreenWnd::OnMove(int x, int y) {
  CWnd::OnMove(x, y);
  // A size change places the buttons again through RefreshLayout and EndUpdate; a plain move
  // passes through neither, so it is done here.
  for (CScrollerDlg* button : overlayButtons)
    if (button && button->m_hWnd) PositionOverlayButton(button);
}
