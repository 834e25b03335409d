// The main view's life: construction, creation and destruction, attaching a book, the layout
// bracket and the scroll sizes.
#include "app/QuorrelView.h"

#include <optional>

#include "shell/AppGlobals.h"
#include "app/QuorrelDoc.h"
#include "shell/StartupTrace.h"
#include "app/ViewLayoutRules.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "layers/stack/ViewLayers.h"
#include "media/CStickerAnimationManager.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "reader/CFullScreenFrame.h"
#include "services/settings/CPropertyMap.h"
#include "text/CViewHistoryManager.h"

// Carries the view from window creation to teardown and binds it to one book at a time. The
// constructor leaves the book null; creation builds the stickers and the layers, and the initial
// update fetches the document's book and attaches it through SetBook. Attaching runs inside a
// layout bracket that hides the window and counts its nesting, so begin and end calls must pair.
// Each change of the scroll geometry here ends by copying the scroll position into the book view.
// Destruction of the window gives back the book view's host, which later attachments claim again.
IMPLEMENT_DYNCREATE(CQuorrelView, CScrollView)

namespace {
// The open-file list's question (see CPDFBook::FindWindowForFile).
const UINT gOpenFileQueryMessage = CPDFBook::OpenFileQueryMessage();
}  // namespace

// The open-file query has no compile-time id: its number comes from CPDFBook at start-up, so it
// needs the registered-message entry, which reads the variable defined above.
BEGIN_MESSAGE_MAP(CQuorrelView, CScrollView)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_KEYUP()
ON_WM_MOUSEWHEEL()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_CONTEXTMENU()
ON_WM_SETCURSOR()
ON_MESSAGE(kBookNotifyMessage, OnBookNotify)
ON_REGISTERED_MESSAGE(gOpenFileQueryMessage, OnOpenFileQuery)
END_MESSAGE_MAP()

namespace {

const int kHandToolCommand = 32842;
const UINT kAcceleratorTable = 189;

}  // namespace

// Only the history is allocated here. The stickers and the layers wait for OnCreate, as they are
// built around the window, and both layer switches start at 1 so that a book without those
// properties gets its layers.
CQuorrelView::CQuorrelView()
    : book(nullptr),
      bookView(nullptr),
      accelerators(nullptr),
      fullScreenFrame(nullptr),
      printJobId(-1),
      layoutDepth(0),
      slideShowTimer(0),
      handCursor(::LoadCursorW(nullptr, IDC_HAND)),
      fitMode(kv::app::kFitPage),
      dispatch(this),
      stickers(nullptr),
      history(new CViewHistoryManager),
      settleTimer(0),
      fullQualityPending(0),
      firstPaintNotified(false),
      annotationLayerEnabled(1),
      bookmarkLayerEnabled(1),
      paintedOnce(false) {}

CQuorrelView::~CQuorrelView() {
  if (m_hWnd) {
    if (slideShowTimer) KillTimer(slideShowTimer);
    if (settleTimer) KillTimer(settleTimer);
  }
  // The layers first to last, then the tool, then the sticker animations they may have used.
  stack.DeleteLayers();
  stack.DeleteTool();
  delete history;
  delete stickers;
}

// The style bits are changed after the base call so that the base cannot put the sunken edge back.
// The clip styles keep the view's painting out of child and sibling windows.
BOOL CQuorrelView::PreCreateWindow(CREATESTRUCTW& cs) {
  if (!CScrollView::PreCreateWindow(cs)) return FALSE;
  cs.style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  return TRUE;
}

int CQuorrelView::OnCreate(LPCREATESTRUCT lpcs) {
  if (CScrollView::OnCreate(lpcs) == -1) return -1;
  // A language library may carry its own keys; the program's table serves otherwise.
  accelerators = ::LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kAcceleratorTable));
  if (!accelerators)
    accelerators = ::LoadAcceleratorsW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(kAcceleratorTable));
  if (CFrameWnd* frame = GetParentFrame()) frame->SetActiveView(this, FALSE);
  stack.cursor = ::LoadCursorW(nullptr, IDC_ARROW);
  auto* doc = dynamic_cast<CQuorrelDoc*>(GetDocument());
  CPDFBook* docBook = doc ? doc->GetBook() : nullptr;
  if (docBook && docBook->GetProperties()) {
    CString value;
    // Lookup tells an absent property from one stored as 0: only a present one replaces the
    // default of 1. Both switches must be read before CreateViewLayers uses them below.
    if (docBook->GetProperties()->Lookup(L"EnableAnnotation", value))
      annotationLayerEnabled = docBook->GetProperties()->GetInt(L"EnableAnnotation");
    if (docBook->GetProperties()->Lookup(L"EnableBookmark", value))
      bookmarkLayerEnabled = docBook->GetProperties()->GetInt(L"EnableBookmark");
  }
  // On creation the member book is still null even when the document has one; SetBook hands the
  // real book to the stickers and the layers later. The stickers come first because the layers
  // receive their pointer.
  stickers = new CStickerAnimationManager(this, book);
  stack.layers =
      CreateViewLayers(book, this, stickers, annotationLayerEnabled != 0, bookmarkLayerEnabled != 0);
  return 0;
}

void CQuorrelView::OnDestroy() {
  if (fullScreenFrame) {
    // The reader is owned by the view's window and goes with it.
    if (gFullScreenFrame == fullScreenFrame) {
      gFullScreenFrame = nullptr;
      gFullScreenWindow = nullptr;
    }
    if (fullScreenFrame->m_hWnd) fullScreenFrame->DestroyWindow();
    fullScreenFrame = nullptr;
  }
  if (stickers) stickers->Clear();
  stack.Shutdown(true);
  // The host is released only if it is still this window, so a host set by another window stays in
  // place.
  if (bookView && bookView->host == m_hWnd) bookView->host = nullptr;
  CScrollView::OnDestroy();
  if (slideShowTimer) {
    KillTimer(slideShowTimer);
    slideShowTimer = 0;
  }
}

void CQuorrelView::OnInitialUpdate() {
  CScrollView::OnInitialUpdate();
  auto* doc = dynamic_cast<CQuorrelDoc*>(GetDocument());
  SetBook(doc ? doc->GetBook() : nullptr);
}

bool CQuorrelView::IsBookOpen() { return book && book->IsOpen(); }

bool CQuorrelView::IsContinuous() { return book && kv::app::isContinuousViewMode(book->GetViewMode()); }

// Null is a valid book: the view then shows an empty 10 by 10 scroll area. The attach order
// matters: the old book view loses its host before the new one gains it, and the zoom is settled
// before the scroll sizes and the scroll to the page top, which depend on the laid-out pages.
void CQuorrelView::SetBook(CPDFBook* newBook) {
  book = newBook;
  if (fullScreenFrame && fullScreenFrame->m_hWnd) {
    // The reader shows the book: the classic window stays hidden until it is closed.
    if (CFrameWnd* frame = GetParentFrame()) frame->ShowWindow(SW_HIDE);
    fullScreenFrame->PostMessage(kBookNotifyMessage, kBookAttached, 0);
    return;
  }
  const bool open = IsBookOpen();
  // The document's own colours and fit, from its player settings.
  std::optional<int> documentFit;
  if (book) {
    std::optional<uint32_t> colour;
    if (open) {
      int rgb[3] = {0, 0, 0};
      // The first call passes no buffer and only asks for the length, so a setting with fewer than
      // three numbers is ignored.
      const int length = book->GetPlayerSettingIntArray("Viewer.Background.Color", nullptr);
      if (length >= 3 && book->GetPlayerSettingIntArray("Viewer.Background.Color", rgb) == 3)
        colour = kv::app::documentBackgroundSetting({rgb[0], rgb[1], rgb[2]});
      documentFit = kv::app::documentFitSetting(book->GetPlayerSettingInt("Viewer.Fit", 0));
    }
    // Without a colour of its own the book gets -1, which also replaces a colour set by an earlier
    // attachment.
    book->SetBackgroundColor(colour ? static_cast<int>(*colour) : -1);
    book->SetPageShadowColor(colour ? static_cast<int>(*colour) : -1);
  }
  if (stickers) {
    stickers->Clear();
    stickers->Attach(this, book);
  }
  stack.Attach(book, this);

  BeginLayoutChange();
  history->Clear();
  // When the same book is attached again its book view is unchanged, and the host is kept.
  if (bookView && bookView->host == m_hWnd && (!book || book->GetBookView() != bookView))
    bookView->host = nullptr;
  bookView = book ? book->GetBookView() : nullptr;
  if (bookView) bookView->host = m_hWnd;
  SyncScrollToBook();
  paintedOnce = false;
  relaidPages.clear();
  if (open) {
    // In skin mode "/page:" names a printed page, which the reader applies.
    const bool readerStart = gApplySkin != 0;
    // A start page of 5 outside skin mode attaches the book at page 5 and is then reset to 0, so
    // the next book begins at its own current page. In skin mode the value is left for the reader.
    int startPage = !readerStart && gStartPage >= 1 ? gStartPage : book->GetCurrentPage();
    if (!readerStart) gStartPage = 0;
    book->AttachView(bookView, startPage);
    kv::app::InitialFit fit;
    if (documentFit)
      fit.fitMode = *documentFit;
    else
      fit = kv::app::chooseInitialFit(book->GetViewMode(), gInitialFitSingle, gInitialFitDouble);
    fitMode = fit.fitMode;
    // The page is read back from the book, since the requested one need not be the page the book
    // settled on.
    startPage = book->GetCurrentPage();
    // Exactly one branch lays the pages out: a fit mode from kFitPage up wins, then a zoom above
    // 10 (11 is applied, 10 is not), else the book keeps its present zoom.
    if (fitMode >= kv::app::kFitPage)
      book->SetFitZoom(startPage, fitMode);
    else if (fit.zoom > 10)
      book->SetZoom(fit.zoom);
    else
      book->LayoutPages(bookView);
    UpdateScrollSizes();
    ScrollToPageTop(startPage);
  } else {
    UpdateScrollSizes();
    ScrollTo(0, 0);
  }
  SelectHandTool();
  EndLayoutChange();
  // Posted, not sent, so that the handler runs after SetBook has finished.
  if (open) PostMessage(kBookNotifyMessage, kBookAttached, 0);
  firstPaintNotified = false;
  if (!open) Invalidate(TRUE);
  // A book read from a local file is registered under its path, so that a link to that file
  // from another window (or a second start) comes to this window. Downloads and stream opens
  // (they name their source) read the book's own temporary copy, which nobody links to.
  if (open && book->GetOpenSource().IsEmpty()) book->RegisterWindowForFile(book->GetFilePath());
  if (open) StartupMark("view set up for the book");
}

LRESULT CQuorrelView::OnOpenFileQuery(WPARAM key, LPARAM) {
  return book && book->ShowsFile(static_cast<DWORD>(key)) ? 1 : 0;
}

// Brackets may nest: only the outermost hides the window. The focus is noted before hiding,
// because hiding can take it away.
void CQuorrelView::BeginLayoutChange() {
  if (layoutDepth == 0 && m_hWnd) {
    focusBeforeLayout = ::GetFocus() == m_hWnd;
    ShowWindow(SW_HIDE);
  }
  ++layoutDepth;
  dispatch.BeginLayout();
  stack.Enable(false);
}

void CQuorrelView::EndLayoutChange() {
  stack.Enable(true);
  --layoutDepth;
  // From depth 2 this ends one dispatch level, leaves depth 1 and keeps the window hidden. At
  // depth 0 the leftover levels are closed too, and a surplus call cannot drive the count below
  // zero.
  if (dispatch.IsLayingOut()) dispatch.EndLayout();
  if (layoutDepth <= 0) {
    layoutDepth = 0;
    while (dispatch.IsLayingOut()) dispatch.EndLayout();
    if (!m_hWnd) return;
    ShowWindow(SW_SHOW);
    if (focusBeforeLayout) SetFocus();
    if (CFrameWnd* frame = GetParentFrame()) frame->PostMessage(kBookNotifyMessage, kBookPageWindowShown, 0);
  }
}

// Call this after anything that moves or resizes the scroll area. Before the window exists the
// position counts as 0, 0.
void CQuorrelView::SyncScrollToBook() {
  if (!bookView) return;
  const CPoint scroll = m_hWnd ? GetDeviceScrollPosition() : CPoint(0, 0);
  bookView->cachedScrollX = scroll.x;
  bookView->cachedScrollY = scroll.y;
}

void CQuorrelView::UpdateScrollSizes() {
  if (IsBookOpen()) {
    CRect client;
    GetClientRect(&client);
    // The total is the book's laid-out size, a page step is the client area and a line step is 20
    // pixels. The floor of 1 keeps zero sizes out when nothing is laid out or the client area has
    // collapsed.
    const SIZE laidOut = book->GetLaidOutSize();
    SetScrollSizes(MM_TEXT, CSize(std::max<LONG>(laidOut.cx, 1), std::max<LONG>(laidOut.cy, 1)),
                   CSize(std::max<LONG>(client.Width(), 1), std::max<LONG>(client.Height(), 1)),
                   CSize(20, 20));
  } else {
    SetScrollSizes(MM_TEXT, CSize(10, 10));
  }
  SyncScrollToBook();
}

void CQuorrelView::OnPrepareDC(CDC* pDC, void* pInfo) {
  // With a book the paint applies the scroll offsets itself: the origin never moves.
  if (book) {
    pDC->SetMapMode(MM_TEXT);
    return;
  }
  CScrollView::OnPrepareDC(pDC, pInfo);
}

void CQuorrelView::OnSize(UINT nType, int cx, int cy) {
  CScrollView::OnSize(nType, cx, cy);
  SyncScrollToBook();
  // A minimised window reports 0 by 0, which would leave no area to lay pages out in. The -1 keeps
  // the reading position.
  if (IsBookOpen() && cx > 0 && cy > 0) RelayoutKeepPage(-1);
}
