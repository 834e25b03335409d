// The reader frame's life, bars, layout, notifications, keys and closing; its commands are in
// CFullScreenFrameCommands.cpp.
#include "reader/CFullScreenFrame.h"

#include <algorithm>
#include <cwchar>

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CWinApp.h"
#include "reader/CFloatingDlg.h"
#include "reader/CFullScreenThumbnailDlg.h"
#include "reader/CSaveProgressDlg.h"
#include "reader/ReaderFrameParts.h"
#include "reader/rules/PageWindowRules.h"
#include "reader/skin/CDialogSK.h"
#include "reader/skin/CHoverButton.h"
#include "reader/skin/CImageCommandMap.h"
#include "reader/skin/SkinFiles.h"
#include "services/settings/CPropertyMap.h"
#include "shell/AppFolders.h"
#include "shell/AppGlobals.h"
#include "toolkit/foundation/command/CSolCmdManager.h"

// Runs the reader's main window: OnCreate builds the page window, optional scroll bar and sliding
// bars, and later messages keep them placed around the page. The bars are positioned in screen
// coordinates, so the size, move and show handlers lay them out again through LayoutPageOverlays,
// while pointer tracking slides them by way of ShowTopBar and ShowBottomBar. Book notifications
// arrive in OnBookViewNotify, which refreshes the panels and, once a book is attached, hands it to
// them and fills the bars. m_bCreated holds back the layout handlers until the children exist, and
// m_bDestroying stops work once teardown begins. Closing runs from OnClose through DestroyWindow
// and OnDestroy to the destructor, since the frame deletes itself with its window.
CFullScreenFrame* gFullScreenFrame = nullptr;
CWnd* gFullScreenWindow = nullptr;

namespace {

const UINT kPageWindowId = 0xE900;
const UINT kScrollBarId = 59921;
const UINT kCloseActivityCommand = 6035;
const UINT kMenuProfileResource = 144;

CFullScreenFrame* MakeEmbeddedFrame() { return new CFullScreenFrame(1); }

// Covers a null object, an object that has no window yet, and a handle whose window is already
// gone. The pointer itself must still refer to an existing object.
bool IsLive(CWnd* wnd) { return wnd && wnd->m_hWnd && ::IsWindow(wnd->m_hWnd); }

kv::reader::SkinRect ToSkinRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

// A function pointer, so the kind of frame made can be swapped at run time; the default makes one
// with m_bEmbedded set.
FullScreenFrameMaker gMakeFullScreenFrame = MakeEmbeddedFrame;

BEGIN_MESSAGE_MAP(CFullScreenFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_SETFOCUS()
ON_WM_GETMINMAXINFO()
ON_WM_DROPFILES()
ON_WM_DESTROY()
ON_WM_MOVE()
ON_WM_MOVING()
ON_WM_SIZE()
ON_WM_SHOWWINDOW()
ON_WM_CLOSE()
ON_WM_TIMER()
ON_WM_COPYDATA()
ON_MESSAGE(kBookNotifyMessage, OnBookViewNotify)
ON_MESSAGE(kReaderOpenTocDocument, OnOpenTocDocument)
ON_MESSAGE(kReaderGoToTocPage, OnGoToTocPage)
ON_MESSAGE(kReaderZoomEntered, OnZoomEntered)
ON_WM_ACTIVATE()
ON_MESSAGE(kReaderRaiseOwned, OnRaiseOwned)
END_MESSAGE_MAP()

CFullScreenFrame::CFullScreenFrame(int embedded) : m_bEmbedded(embedded) {
  // Starts as the opposite of the embedded flag: an embedded frame begins with 0, a standalone one
  // with 1.
  m_bClosing = embedded ? 0 : 1;
  // The global skin is only the default; Create replaces it when it is given a skin file.
  m_strSkinFile = gSkinFile;
}

CFullScreenFrame::~CFullScreenFrame() {
  m_bClosing = 1;
  // Another frame may have become the current one, so the globals are cleared only when they still
  // name this frame.
  if (gFullScreenFrame == this) {
    gFullScreenFrame = nullptr;
    gFullScreenWindow = nullptr;
  }
  // After a normal close OnDestroy has already emptied the slots and this does nothing. It matters
  // for a frame that is deleted without having gone through OnDestroy.
  DeleteChildren();
  // The view forgets its reader.
  if (m_bEmbedded && IsLive(m_pOwner)) m_pOwner->SendMessage(kBookNotifyMessage, kBookReaderFrameGone, 0);
  // m_bCreated is set late in OnCreate, so a frame whose creation failed does not end the program.
  if (m_bCreated && (m_nMode == 1 || m_nMode == 2)) {
    // The reader is the program: its end ends the program, unless its host stays.
    if (m_bEndsApplication) {
      CWnd* main = AfxGetMainWnd();
      // The main window may be this very frame, which is going away. The command is posted, so it
      // is handled only after this destructor has finished.
      if (main && main != this && main->m_hWnd && ::IsWindow(main->m_hWnd))
        main->PostMessage(WM_COMMAND, 57665, 0);
    }
  }
  // OnDestroy closes the loading window but leaves its object, and DeleteChildren does not cover
  // it, so it is freed here.
  delete m_pLoadingWnd;
  m_pLoadingWnd = nullptr;
}

bool CFullScreenFrame::IsBookOpen() const { return Book() && Book()->IsOpen(); }

BOOL CFullScreenFrame::Create(CWnd* owner, CPDFBook* book, LPCWSTR skinFile, DWORD style, DWORD exStyle,
                              const RECT& rect, LPCWSTR windowName) {
  m_pOwner = owner;
  if (m_bNotifyOwner && IsLive(owner)) owner->SendMessage(kBookNotifyMessage, 198, m_nOwnerValue);
  // The skin, book and mode must be in place before the window is made: WM_CREATE is handled
  // inside CFrameWnd::Create, and OnCreate builds the bars from these values.
  if (skinFile) m_strSkinFile = skinFile;
  m_wndPage.book = book;
  m_wndPage.frameMode = m_nMode;
  static LPCWSTR className = nullptr;
  if (!className) {
    HICON icon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128));
    className = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_HAND), nullptr, icon);
  }
  // An embedded frame gets no parent window. Its owner stays in m_pOwner, purely as the receiver
  // of notifications.
  CWnd* parent = m_bEmbedded ? nullptr : owner;
  // A failed window deletes the frame with it (PostNcDestroy): nothing of it is touched after.
  if (!CFrameWnd::Create(className, windowName, style, rect, parent, nullptr, exStyle, nullptr)) return FALSE;
  if (book) {
    // The page window has the book at once, but the attachment notice is posted, so titles, panels
    // and bars are filled from the message loop after Create has returned to its caller.
    m_wndPage.SetBook(book);
    // The book's attachment reaches the frame: its title, start page and chapters.
    PostMessage(kBookNotifyMessage, kBookAttached, 0);
  }
  // The reader takes the screen: the classic window hides while it is open.
  if (m_bEmbedded && m_nMode == 1 && IsLive(owner))
    ::ShowWindow(::GetAncestor(owner->m_hWnd, GA_ROOT), SW_HIDE);
  return TRUE;
}

void CFullScreenFrame::CreatePageButtons() {
  if (m_wndPage.m_hWnd) m_wndPage.CreatePageButtons();
}

// Falls back to the frame itself while the page window does not exist, so the result is not null.
CWnd* CFullScreenFrame::GetPageWindow() {
  return m_wndPage.m_hWnd ? static_cast<CWnd*>(&m_wndPage) : static_cast<CWnd*>(this);
}

BOOL CFullScreenFrame::CreatePageWindowChild() {
  // The empty rectangle is a placeholder; LayoutTopBar stretches the page window over the client
  // area when it is called with layoutPage set.
  return m_wndPage.CreatePageWindow(this, CRect(0, 0, 0, 0), kPageWindowId);
}

BOOL CFullScreenFrame::PreCreateWindow(CREATESTRUCTW& cs) {
  if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
  cs.dwExStyle = (cs.dwExStyle & ~WS_EX_CLIENTEDGE) | WS_EX_WINDOWEDGE;
  // WS_CAPTION contains WS_BORDER, so clearing the border in mode 4 also removes a title bar asked
  // for in the style. Without WS_THICKFRAME the edges cannot be dragged.
  if (m_nMode == 4) cs.style &= ~(WS_BORDER | WS_THICKFRAME);
  return TRUE;
}

int CFullScreenFrame::OnCreate(LPCREATESTRUCT lpcs) {
  if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
  // Without a command manager the frame still opens; it just registers no command profile window.
  if (CSolCmdManager* manager = g_CmdManager.Get()) {
    manager->AddProfileWindow(gCommandProfileName, m_hWnd);
    if (!m_bMenuProfile) manager->UpdateFromMenuResource(gCommandProfileName, kMenuProfileResource);
  }
  // The resource module is tried first, then the executable. If neither has the table, m_hAccel
  // stays null and PreTranslateMessage skips accelerators.
  if (m_nAccelId) {
    m_hAccel = ::LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_nAccelId));
    if (!m_hAccel) m_hAccel = ::LoadAcceleratorsW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_nAccelId));
  }
  // The page window comes before the bars because showing a bar hands the focus back to it.
  // Returning -1 makes the window creation fail.
  if (!CreatePageWindowChild()) return -1;
  if (m_bWantsScrollBar) {
    m_pScrollBar = GetReaderFrameParts()->MakeScrollBar(this);
    if (m_pScrollBar) {
      // A colour of -1 means none was chosen, and the scroll bar keeps its own.
      if (m_scrollBarColor != static_cast<COLORREF>(-1)) m_pScrollBar->color = m_scrollBarColor;
      // A scroll bar that was asked for but cannot be created fails the whole frame, unlike the
      // top and bottom bars, which are simply left out. The slot is cleared before returning so
      // that DeleteChildren does not delete the object again.
      if (!m_pScrollBar->CreateBar(this, kScrollBarId)) {
        delete m_pScrollBar;
        m_pScrollBar = nullptr;
        return -1;
      }
    }
  }
  if (CPDFBook* book = Book()) {
    if (CPropertyMap* properties = book->GetProperties()) {
      // Lookup is used just to see whether a property is present. An absent one leaves the member
      // at its earlier value instead of overwriting it with whatever GetInt gives for a missing
      // key.
      CString value;
      if (properties->Lookup(L"EnableAnnotation", value))
        m_bEnableAnnotation = properties->GetInt(L"EnableAnnotation");
      if (properties->Lookup(L"EnableBookmark", value))
        m_bEnableBookmark = properties->GetInt(L"EnableBookmark");
      if (properties->Lookup(L"EnableAttachments", value))
        m_bEnableAttachments = properties->GetInt(L"EnableAttachments");
      if (properties->Lookup(L"Layers", value)) m_bEnableLayers = properties->GetInt(L"Layers");
    }
  }
  CreateTopBar();
  // The expanded path lets ShowBottomBar create the bar with the placeholder count of 34 pages. In
  // mode 1 OnPageNotify puts in the real count once an open book is attached.
  if (m_bBottomExpanded)
    ShowBottomBar(TRUE);
  else
    CreateBottomBar(Book() ? Book()->GetPageCount() : 34);
  m_wndPage.LoadPopupButtons(m_strSkinFile);
  // From here on OnSize, OnMove and OnShowWindow do their layout work; before this they return
  // after the base class call.
  m_bCreated = true;
  // The page window fills the client area before the first paint.
  RecalcLayout();
  if (m_bEmbedded) {
    UpdateWindow();
    BringWindowToTop();
  }
  return 0;
}

// --- bars

void CFullScreenFrame::CreateTopBar() {
  if (m_bBarsShown) {
    ShowTopBar(TRUE);
    return;
  }
  // Mode 4's top bar never slides, so it has none.
  if (m_nMode == 4 || !(m_bTopWanted == 1 && m_bTopSlides == 1) || m_pTopBar) return;
  CFullScreenTool* bar = GetReaderFrameParts()->MakeTopBar(this, m_strSkinFile, m_nTopAlign);
  if (!bar) return;
  // The bar's settings are filled in before CreateBar, so they are there while it builds its
  // window.
  bar->docked = m_nTopAlign == 0;
  bar->hasArticles = Book() && Book()->HasArticles();
  bar->readerMode = m_nMode;
  // The slot is filled only after CreateBar succeeds; a failed bar is deleted and the reader goes
  // on without it.
  if (!bar->CreateBar(this)) {
    delete bar;
    return;
  }
  m_pTopBar = bar;
}

// Makes the bottom bar (modes 1 to 3, a sliding bar, none yet).
void CFullScreenFrame::CreateBottomBar(int pageCount) {
  if (m_nMode < 1 || m_nMode > 3) return;
  if (m_bBottomSlides != 1 || m_pBottomBar) return;
  CFullScreenBottomTool* bar = GetReaderFrameParts()->MakeBottomBar(this, m_strSkinFile, m_nBottomAlign);
  if (!bar) return;
  bar->pageCount = pageCount;
  bar->docked = m_nBottomAlign == 0;
  bar->readerMode = m_nMode;
  if (!bar->CreateBar(this)) {
    delete bar;
    return;
  }
  m_pBottomBar = bar;
  // In mode 3 the bar is placed and visible from the start, even when collapsed. In mode 1 it
  // stays as CreateBar left it and only gets its search prompt, with English text as the fallback
  // for a missing resource.
  if (m_nMode == 3) {
    LayoutBottomBar(TRUE);
    m_pBottomBar->ShowWindow(SW_SHOW);
  } else if (m_nMode == 1) {
    CString caption;
    caption.LoadString(6017);
    if (caption.IsEmpty()) caption = L"Search";
    m_pBottomBar->SetEditButtonCaption(caption);
  }
}

void CFullScreenFrame::ShowTopBar(BOOL show) {
  if (!IsLive(m_pTopBar)) return;
  if (!show) {
    m_bBarsShown = 0;
    // Switches both bars to full client width. LayoutTopBar, LayoutBottomBar and TrackTopBar all
    // read this flag, so hiding the top bar also changes how the bottom bar is placed.
    m_bFullWidthBars = 1;
    m_pTopBar->ShowWindow(m_bTopSlides == 0 ? SW_SHOW : SW_HIDE);
    if (m_nMode != 2 && m_nMode != 3) m_pTopBar->ShowWindow(SW_HIDE);
  } else {
    m_bBarsShown = 1;
  }
  // Layout runs after the flags are set and before the bar is shown. It moves the bar with
  // SWP_HIDEWINDOW, so AnimateWindow starts from a hidden window that is already in its final
  // place.
  LayoutTopBar(TRUE, FALSE);
  // The slide takes 300 ms and activates the bar, so the focus is handed back to the page window
  // afterwards; otherwise keys would stop reaching the pages.
  if (m_bBarsShown && m_bTopSlides) {
    ::AnimateWindow(m_pTopBar->m_hWnd, 300, AW_SLIDE | AW_ACTIVATE | AW_VER_POSITIVE);
    if (m_wndPage.m_hWnd) m_wndPage.SetFocus();
  } else if (m_bBarsShown) {
    m_pTopBar->ShowWindow(SW_SHOW);
  } else {
    m_pTopBar->ShowWindow(SW_HIDE);
  }
}

int CFullScreenFrame::TrackTopBar(int x, int y) {
  if (!IsLive(m_pTopBar) || !m_bTopSlides) return 0;
  // The bar does not follow the pointer in mode 4, so only the current state is reported.
  if (m_nMode == 4) return m_bBarsShown;
  POINT point = {x, y};
  // With full-width bars the bar's client origin is the page window's: the point is the
  // pointer's screen position.
  if (m_bFullWidthBars && m_wndPage.m_hWnd)
    ::ClientToScreen(m_wndPage.m_hWnd, &point);
  else
    ::ClientToScreen(m_pTopBar->m_hWnd, &point);
  RECT bar;
  ::GetWindowRect(m_pTopBar->m_hWnd, &bar);
  const bool inside = kv::reader::TopBarTrackInside(m_nTopAlign, point.x, point.y, ToSkinRect(bar));
  // TrackSlide compares the shown state with the pointer's position. A verdict of kNone leaves the
  // bar alone, so such a pointer move starts no animation.
  switch (kv::reader::TrackSlide(m_bBarsShown != 0, inside)) {
    case kv::reader::BarSlide::kShow:
      ShowTopBar(TRUE);
      break;
    case kv::reader::BarSlide::kHide:
      ShowTopBar(FALSE);
      break;
    case kv::reader::BarSlide::kNone:
      break;
  }
  return m_bBarsShown;
}

void CFullScreenFrame::SetBottomBarImage(bool handle) {
  if (!m_pBottomBar) return;
  // The picture depends on the course kind and the alignment, and on whether the bar is folded to
  // its handle (true) or open with its tools (false).
  const std::wstring path = kv::reader::BottomBarPicture(static_cast<LPCWSTR>(GetResourcesFolder()),
                                                         gReaderApp.courseKind, m_nBottomAlign, handle);
  m_pBottomBar->SetBackgroundImage(path.c_str());
}

void CFullScreenFrame::ShowSliders(bool show) {
  if (!m_pBottomBar) return;
  for (HWND slider : {m_pBottomBar->PageSlider(), m_pBottomBar->ZoomSlider()})
    if (slider && ::IsWindow(slider)) ::ShowWindow(slider, show ? SW_SHOW : SW_HIDE);
}

void CFullScreenFrame::ShowBottomBar(BOOL expand) {
  if (m_nMode < 1 || m_nMode > 3 || !m_hWnd) return;
  // The timer runs as long as the 200 ms slide, and OnTimer then shows the mode 1 sliders again.
  // It is also set on collapse, where the sliders become visible children of a hidden bar and so
  // do not appear.
  SetTimer(kReaderSlidersTimer, 200, nullptr);
  const bool clip = m_nMode == 2 || m_nMode == 3;
  if (!expand) {
    m_bBottomExpanded = 0;
    if (IsLive(m_pBottomBar) && m_bBottomSlides) {
      if (m_nMode == 1)
        ShowSliders(false);
      else
        ::AnimateWindow(m_pBottomBar->m_hWnd, 200, AW_SLIDE | AW_VER_POSITIVE);
    }
    // Collapsing differs by mode: modes 2 and 3 swap in the handle picture, while mode 1 hides the
    // bar and its sliders.
    if (clip) {
      SetBottomBarImage(true);
    } else if (IsLive(m_pBottomBar)) {
      m_pBottomBar->ShowWindow(SW_HIDE);
      ShowSliders(false);
    }
  } else {
    m_bBottomExpanded = 1;
    // The bar is made on first expansion if it does not exist yet; 34 is a placeholder page count.
    if (!m_pBottomBar && m_bBottomSlides) CreateBottomBar(34);
  }
  // Must follow the change of m_bBottomExpanded, because LayoutBottomBar passes that flag to the
  // placement rule.
  LayoutBottomBar(TRUE);
  if (!m_bBottomExpanded || !IsLive(m_pBottomBar)) return;
  // A bar that does not slide is simply shown, without animation, picture change or focus change.
  if (!m_bBottomSlides) {
    m_pBottomBar->ShowWindow(SW_SHOW);
    return;
  }
  if (m_nMode == 1) ShowSliders(false);  // timer 916 shows them again
  ::AnimateWindow(m_pBottomBar->m_hWnd, 200, AW_SLIDE | AW_VER_NEGATIVE);
  // The full tool picture replaces the handle only after AnimateWindow has returned.
  if (clip) SetBottomBarImage(false);
  if (m_wndPage.m_hWnd) m_wndPage.SetFocus();
}

int CFullScreenFrame::TrackBottomBar(int x, int y) {
  if (!IsLive(m_pBottomBar) || !m_bBottomSlides) return 0;
  if (m_nMode >= 2) return m_bBarsShown;
  // Unlike TrackTopBar, this tests the point in client coordinates and takes only the bar's width
  // and height from its window, so where the bar currently stands on screen plays no part.
  RECT client, bar;
  GetClientRect(&client);
  ::GetClientRect(m_pBottomBar->m_hWnd, &bar);
  const bool inside = kv::reader::BottomBarTrackInside(m_nBottomAlign, x, y, client.bottom,
                                                       bar.right - bar.left, bar.bottom - bar.top);
  switch (kv::reader::TrackSlide(m_bBottomExpanded != 0, inside)) {
    case kv::reader::BarSlide::kShow:
      ShowBottomBar(TRUE);
      break;
    case kv::reader::BarSlide::kHide:
      ShowBottomBar(FALSE);
      break;
    case kv::reader::BarSlide::kNone:
      break;
  }
  return m_bBottomExpanded;
}

void CFullScreenFrame::CloseActivityPopup() {
  // Sent rather than posted, so the popup has handled the command before the layout goes on.
  if (IsLive(m_pActivity)) m_pActivity->SendMessage(WM_COMMAND, kCloseActivityCommand, 0);
}

void CFullScreenFrame::LayoutTopBar(BOOL useFrameAlignment, BOOL layoutPage) {
  if (!m_hWnd) return;
  RECT client;
  GetClientRect(&client);
  POINT origin = {0, 0};
  ClientToScreen(&origin);
  if (IsLive(m_pTopBar)) {
    RECT bar;
    ::GetWindowRect(m_pTopBar->m_hWnd, &bar);
    // The frame's own alignment is used when a bar is shown; RecalcLayout goes by the alignment
    // the bar holds.
    const int code = useFrameAlignment ? m_nTopAlign : m_pTopBar->skinAlignment;
    const kv::reader::ClientBox box{client.right, client.bottom, origin.x, origin.y};
    // Each pass leaves the bar hidden at its new place, and ShowTopBar makes it visible
    // afterwards.
    const UINT flags = SWP_HIDEWINDOW | SWP_NOREDRAW | SWP_NOZORDER;
    // Without full width the rule chooses place and size. With it the bar starts at the client's
    // screen origin and keeps its height: an origin of (100, 80), a client 1024 wide and a bar 40
    // high give 1024 by 40 at (100, 80).
    if (!m_bFullWidthBars) {
      const kv::reader::BarPlace place = kv::reader::TopBarPlace(
          code, m_nMode, box, bar.right - bar.left, bar.bottom - bar.top, m_pTopBar->docked != FALSE);
      ::SetWindowPos(m_pTopBar->m_hWnd, nullptr, place.x, place.y, place.width, place.height, flags);
    } else {
      ::SetWindowPos(m_pTopBar->m_hWnd, nullptr, origin.x, origin.y, client.right, bar.bottom - bar.top,
                     flags);
    }
    if (m_wndPage.m_hWnd) m_wndPage.SetFocus();
    if (!m_bBarsShown) CloseActivityPopup();
  }
  if (!layoutPage || !m_wndPage.m_hWnd) return;
  if (m_bWantsScrollBar && IsLive(m_pScrollBar)) {
    const int width = m_pScrollBar->ImageWidth();
    // The scroll bar needs a client area with some height that is wider than its picture. With a
    // 1200 by 800 client and a 20 pixel picture it stands at x 1180, 800 high. Otherwise, as in a
    // minimized frame, it shrinks to nothing and the page window is told it has none.
    if (client.bottom > 0 && width > 0 && width < client.right) {
      // Above the page window, which covers the whole client area.
      ::SetWindowPos(m_pScrollBar->m_hWnd, HWND_TOP, client.right - width, 0, width, client.bottom,
                     SWP_SHOWWINDOW | SWP_NOACTIVATE);
      m_wndPage.scrollBar = m_pScrollBar;
    } else {
      ::SetWindowPos(m_pScrollBar->m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOZORDER);
      m_wndPage.scrollBar = nullptr;
    }
  }
  // While the overview is open the page window stays below everything.
  if (CFullScreenWnd::overviewShown)
    ::SetWindowPos(m_wndPage.m_hWnd, HWND_BOTTOM, 0, 0, client.right, client.bottom, SWP_NOACTIVATE);
  else
    ::SetWindowPos(m_wndPage.m_hWnd, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER);
  m_wndPage.SetFocus();
  // Posted, so the command is handled after this layout pass, when the page window already has its
  // new size.
  PostMessage(WM_COMMAND, 1099, 0);
}

void CFullScreenFrame::LayoutBottomBar(BOOL useFrameAlignment) {
  if (!m_hWnd || !IsLive(m_pBottomBar)) return;
  RECT client, bar;
  GetClientRect(&client);
  ::GetWindowRect(m_pBottomBar->m_hWnd, &bar);
  kv::reader::BottomBarInput in;
  in.code = useFrameAlignment ? m_nBottomAlign : m_pBottomBar->skinAlignment;
  in.mode = m_nMode;
  // The origin is passed as zero, so the rule works in client coordinates; the result is converted
  // to the screen further down.
  in.client = {client.right, client.bottom, 0, 0};
  in.w = bar.right - bar.left;
  in.h = bar.bottom - bar.top;
  in.expanded = m_bBottomExpanded != 0;
  in.bookOpen = IsBookOpen();
  if (in.bookOpen) {
    // Subtracting the scroll offset turns the page's layout rectangle into its place in the view:
    // a left edge of 300 scrolled by 120 becomes 180. Without an open book the rectangle is not
    // filled in, and bookOpen tells the rule so.
    const RECT page = Book()->GetPageLayoutRect(Book()->GetCurrentPage());
    in.firstPage = {page.left - m_wndPage.scrollX, page.top - m_wndPage.scrollY,
                    page.right - m_wndPage.scrollX, page.bottom - m_wndPage.scrollY};
  }
  const kv::reader::BarPlace place = kv::reader::BottomBarPlace(in);
  POINT at = {place.x, place.y};
  // Each axis is converted on its own, because the rule may already give one of them in screen
  // coordinates. With a client origin of (100, 80), a place of (40, 700) with only screenY set
  // ends up at (140, 700).
  POINT converted = at;
  ClientToScreen(&converted);
  if (!place.screenX) at.x = converted.x;
  if (!place.screenY) at.y = converted.y;
  // At full width only the vertical position of the computed place counts. The bar is also left
  // hidden here, and ShowBottomBar shows it afterwards when it is expanded.
  if (m_bFullWidthBars) {
    POINT left = {0, 0};
    ClientToScreen(&left);
    ::SetWindowPos(m_pBottomBar->m_hWnd, nullptr, left.x, at.y, client.right, in.h,
                   SWP_HIDEWINDOW | SWP_NOZORDER);
  } else {
    ::SetWindowPos(m_pBottomBar->m_hWnd, nullptr, at.x, at.y, place.width, place.height, SWP_NOZORDER);
    if (!m_bBottomExpanded) CloseActivityPopup();
  }
}

void CFullScreenFrame::RecalcLayout(BOOL) {
  // A layout request can still arrive while the window is being destroyed, when bars may already
  // be gone.
  if (m_bDestroying) return;
  LayoutBottomBar(FALSE);
  LayoutTopBar(FALSE, TRUE);
}

void CFullScreenFrame::LayoutPageOverlays(int kind) {
  if (m_bDestroying) return;
  // The page window's flag decides whether the bar is open, overriding m_bBottomExpanded. This
  // goes through ShowBottomBar, so the slider timer is started again as well.
  ShowBottomBar(m_wndPage.bottomBarExpanded == 1);
  // The quick bar keeps its size: folded near the top-right corner, open in the bottom-right one.
  if (CFloatingDlg* quick = m_wndPage.quickBar; quick && quick->m_hWnd && ::IsWindow(quick->m_hWnd)) {
    RECT client, bar;
    GetClientRect(&client);
    // Converting the rectangle turns both corners into screen coordinates, which the positions
    // below need.
    ClientToScreen(&client);
    quick->GetWindowRect(&bar);
    const int width = bar.right - bar.left, height = bar.bottom - bar.top;
    // With the client's right edge at 1500, top at 30 and bottom at 930, a folded bar goes to
    // (1367, 110), and an open one of 300 by 200 to (1200, 730).
    const int x = quick->m_collapsed ? client.right - 133 : client.right - width;
    const int y = quick->m_collapsed ? client.top + 80 : client.bottom - height;
    quick->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // OnMove passes kind 1, and only then is the client's screen origin remembered; OnSize passes 2
  // and OnShowWindow 0.
  if (kind == 1) {
    POINT origin = {0, 0};
    ClientToScreen(&origin);
    m_nLastOriginX = origin.x;
    m_nLastOriginY = origin.y;
  }
  // The overview follows the page area.
  if (CFullScreenThumbnailDlg* overview = m_wndPage.overviewWnd;
      overview && overview->m_hWnd && ::IsWindow(overview->m_hWnd) && m_wndPage.m_hWnd) {
    RECT area;
    m_wndPage.GetWindowRect(&area);
    overview->SetWindowPos(nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
    overview->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  }
}

// --- size, move, show, timers

void CFullScreenFrame::OnSetFocus(CWnd* pOldWnd) {
  // The frame passes the focus on, so keys go to the pages rather than to an empty window.
  if (m_wndPage.m_hWnd) {
    m_wndPage.SetFocus();
    return;
  }
  CFrameWnd::OnSetFocus(pOldWnd);
}

void CFullScreenFrame::OnGetMinMaxInfo(MINMAXINFO* info) {
  info->ptMinTrackSize.x = kv::reader::kReaderMinTrackWidth;
  info->ptMinTrackSize.y = kv::reader::kReaderMinTrackHeight;
}

void CFullScreenFrame::OnSize(UINT type, int cx, int cy) {
  CFrameWnd::OnSize(type, cx, cy);
  if (m_bDestroying || !m_bCreated) return;
  if (IsLive(m_pTopBar)) {
    // View mode 1 takes precedence over the state of the tool popup.
    if (Book() && Book()->GetViewMode() == 1)
      m_pTopBar->SetLayoutButtons(0, 1);
    else if (m_wndPage.toolPopupShown == 0)
      m_pTopBar->SetLayoutButtons(1, 1);
    else if (m_wndPage.toolPopupShown == 1)
      m_pTopBar->SetLayoutButtons(1, 0);
    else
      m_pTopBar->SetLayoutButtons(0, 1);
    m_pTopBar->FitWidth();
  }
  if (IsLive(m_pBottomBar)) {
    // The lock value is the inverse of the page window's flag: an expanded bar gives 0, which is
    // locked.
    m_pBottomBar->SetRangeOption(!m_wndPage.bottomBarExpanded);
    m_pBottomBar->FitWidth();
    // Capped at 400, the maximum OnPageNotify gives the zoom slider; a book at 650 percent is held
    // as 400.
    if (IsBookOpen()) m_pBottomBar->zoomValue = std::min(Book()->CurrentZoom(), 400);
  }
  LayoutPageOverlays(2);
  m_nLastCx = cx;
  m_nLastCy = cy;
  if (type == SIZE_MINIMIZED) {
    // LayoutPageOverlays may just have shown the bar again, so hiding it has to come after that
    // call.
    if (m_nMode == 3 && IsLive(m_pBottomBar)) m_pBottomBar->ShowWindow(SW_HIDE);
    if (m_wndPage.toolPopupShown == 0) {
      m_bBarsShown = 0;
      m_bTopSlides = 1;
      SetTimer(kReaderHideBarsTimer, 1000, nullptr);
    }
  } else if (type == SIZE_MAXIMIZED && IsLive(m_pTopBar)) {
    // Hiding the window here does not touch m_bBarsShown. A second later the timer calls
    // ShowTopBar(FALSE), which brings the flags into line.
    SetTimer(kReaderHideBarsTimer, 1000, nullptr);
    m_pTopBar->ShowWindow(SW_HIDE);
  }
  if (m_wndPage.m_hWnd) {
    m_wndPage.UpdateOverlayButtons();
    // The value tells the page window what happened: 4 for a size change, 1 for a move, 0 while
    // being dragged and 2 for showing or hiding.
    m_wndPage.PostMessage(kBookNotifyMessage, kBookFrameMoved, 4);
  }
}

void CFullScreenFrame::OnMove(int x, int y) {
  CFrameWnd::OnMove(x, y);
  if (m_bDestroying || !m_bCreated) return;
  // The bottom bar, quick bar and overview are placed by screen position and do not move with the
  // frame by themselves.
  LayoutPageOverlays(1);
  m_nLastX = x;
  m_nLastY = y;
  if (m_wndPage.m_hWnd) {
    m_wndPage.UpdateOverlayButtons();
    m_wndPage.PostMessage(kBookNotifyMessage, kBookFrameMoved, 1);
  }
}

void CFullScreenFrame::OnMoving(UINT side, LPRECT rect) {
  CFrameWnd::OnMoving(side, rect);
  if (m_bDestroying || !m_wndPage.m_hWnd) return;
  // WM_MOVING comes before the frame takes its new rectangle, so only the overlay buttons are
  // updated here and the bars wait for OnMove.
  m_wndPage.UpdateOverlayButtons();
  m_wndPage.PostMessage(kBookNotifyMessage, kBookFrameMoved, 0);
}

void CFullScreenFrame::OnShowWindow(BOOL show, UINT status) {
  CFrameWnd::OnShowWindow(show, status);
  if (m_bDestroying || !m_bCreated) return;
  LayoutPageOverlays(0);
  // The layout call above can bring the bottom bar back, so in mode 3 it is hidden again after it
  // when the frame itself is being hidden.
  if (!show && m_nMode == 3 && IsLive(m_pBottomBar)) m_pBottomBar->ShowWindow(SW_HIDE);
  if (m_wndPage.m_hWnd) {
    m_wndPage.UpdateOverlayButtons();
    m_wndPage.PostMessage(kBookNotifyMessage, kBookFrameMoved, 2);
  }
}

void CFullScreenFrame::OnTimer(UINT_PTR id) {
  if (id == kReaderHideBarsTimer) {
    // Both reader timers fire once: each is killed before its work, and a later SetTimer starts it
    // again.
    KillTimer(id);
    ShowTopBar(FALSE);
    // The quick bar is shown without activation, so the focus stays where it is.
    if (CFloatingDlg* quick = m_wndPage.quickBar; quick && quick->m_hWnd && ::IsWindow(quick->m_hWnd))
      quick->ShowWindow(SW_SHOWNA);
    return;
  }
  if (id == kReaderSlidersTimer) {
    KillTimer(id);
    if (m_nMode == 1) ShowSliders(true);
    return;
  }
  CFrameWnd::OnTimer(id);
}

// --- notifications

LRESULT CFullScreenFrame::OnBookViewNotify(WPARAM code, LPARAM value) {
  if (m_bDestroying) return 1;
  switch (code) {
    case 1:
      RefreshPageNumber();
      // The thumbnails get this as code 4, and only while visible; codes 2 and 4 reach them even
      // when hidden.
      if (IsLive(m_pThumbnails) && m_pThumbnails->IsWindowVisible()) m_pThumbnails->OnBookNotify(4, value);
      if (IsLive(m_pAnnotations)) m_pAnnotations->OnBookNotify(code, value);
      break;
    case 2:
      RefreshPageNumber();
      if (IsLive(m_pThumbnails)) m_pThumbnails->OnBookNotify(4, value);
      break;
    case 4:
      if (IsLive(m_pThumbnails)) m_pThumbnails->OnBookNotify(4, value);
      break;
    case 5:
      if (value > 0 && IsLive(m_pThumbnails)) m_pThumbnails->OnBookNotify(5, value);
      break;
    case 7:
      if (IsLive(m_pBookmarks)) m_pBookmarks->OnBookNotify(code, value);
      break;
    case 19:
      // A negative value closes the reader. The request is posted, so the sender of this
      // notification gets its answer before the frame is destroyed.
      if (value < 0) PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case 37:
      if (value == kDownloadComplete) {
        if (m_bEmbedded && IsLive(m_pOwner)) m_pOwner->SendMessage(kBookNotifyMessage, code, value);
        // The annotation panel is given the book again once the download is complete.
        if (IsLive(m_pAnnotations)) m_pAnnotations->SetBook(Book());
      }
      break;
    case 197:
    case 198:
      // Passed on only when the frame is itself a child window; a top-level frame keeps these
      // codes to itself.
      if (IsLive(m_pOwner) && (GetStyle() & WS_CHILD)) m_pOwner->SendMessage(kBookNotifyMessage, code, value);
      break;
    case 256:
      if (IsLive(m_pThumbnails)) m_pThumbnails->OnBookNotify(5, -1);
      // The three commands are posted and so run in this order after the handler has returned.
      PostMessage(WM_COMMAND, 32816, 0);
      PostMessage(WM_COMMAND, 1099, 0);
      PostMessage(WM_COMMAND, 32879, 0);
      break;
    case 260:
      if (m_wndPage.m_hWnd) m_wndPage.PostMessage(kBookNotifyMessage, 260, 0);
      break;
    case 512:
      OnPageNotify(code, value);
      break;
    case 513:
      if (m_bEmbedded && IsLive(m_pOwner)) m_pOwner->SendMessage(kBookNotifyMessage, code, value);
      break;
    case 10450:
      GetReaderFrameParts()->LibraryMessage(L"\uC624\uB958");
      break;
    default:
      break;
  }
  return 1;
}

// Code 512: the book attached.
void CFullScreenFrame::OnPageNotify(WPARAM, LPARAM) {
  CPDFBook* book = Book();
  if (book) {
    m_wndPage.SetBook(book);
    // Panels that have not been created are null and are skipped.
    for (CFullScreenPanel* panel :
         {m_pSearch, m_pOutline, m_pBookmarks, m_pThumbnails, m_pAnnotations, m_pAttachments, m_pLayers})
      if (panel) panel->SetBook(book);
    // Without an isCourseDocument callback the book counts as not being a course document, and in
    // mode 3 two overlay buttons are removed.
    if (m_nMode == 3 &&
        !(gReaderApp.isCourseDocument && gReaderApp.isCourseDocument(book->GetDisplayName()))) {
      // Counting down keeps erase from shifting entries not yet visited: removing index 3 leaves
      // 2, 1 and 0 in place. The vector holds plain pointers, so each button's window and object
      // are destroyed before its entry goes.
      for (size_t i = m_wndPage.overlayButtons.size(); i-- > 0;) {
        CScrollerDlg* button = m_wndPage.overlayButtons[i];
        if (button && (button->m_commandId == 32771 || button->m_commandId == 32772)) {
          if (button->m_hWnd) button->DestroyWindow();
          delete button;
          m_wndPage.overlayButtons.erase(m_wndPage.overlayButtons.begin() + static_cast<std::ptrdiff_t>(i));
        }
      }
    }
    // With a book present the placement can take the current page's rectangle into account.
    LayoutBottomBar(FALSE);
    CString suffix;
    suffix.LoadString(6014);
    if (suffix.IsEmpty()) suffix = L"TextBook";
    const CString title = gReaderApp.hasApplication ? gReaderApp.textbookTitle : CString();
    SetWindowText(kv::reader::ReaderWindowTitle(static_cast<LPCWSTR>(title),
                                                static_cast<LPCWSTR>(book->GetDisplayName()),
                                                static_cast<LPCWSTR>(suffix))
                      .c_str());
    // A start page is honoured once: the rule turns it into a page of this book with the help of
    // the first page's label, and resetting it to 0 keeps a later attachment from jumping again.
    // The top bar is shown for about a second as part of this.
    if (gStartPage > 0) {
      wchar_t label[100] = {0};
      const bool labelled = book->GetPageLabel(1, label, 100) > 0;
      const int page = kv::reader::StartPageOf(gStartPage, labelled, kv::reader::PageLabelNumber(label),
                                               book->GetPageCount());
      m_wndPage.LoadChapterRanges();
      book->GoToPage(page, true);
      ShowTopBar(TRUE);
      SetTimer(kReaderHideBarsTimer, 1000, nullptr);
      gStartPage = 0;
    }
    if (IsWindowVisible()) {
      // Sent, so the initial search command is handled before the layout is refreshed.
      if (!gInitialSearchText.IsEmpty()) SendMessage(WM_COMMAND, 23341, 0);
      m_wndPage.RefreshLayout(-1);
    }
    if (m_wndPage.m_hWnd) m_wndPage.SendMessage(kBookNotifyMessage, 512, 0);
  }
  LoadTableOfContents();
  RefreshPageNumber();
  // IsBookOpen also proves that the book is not null, which the calls in this block rely on.
  if (m_nMode == 1 && IsLive(m_pBottomBar) && IsBookOpen()) {
    m_pBottomBar->SetPageCount(book->GetPageCount());
    // A page's own label, such as iv, is preferred; a page without one shows its number.
    wchar_t label[100] = {0};
    if (book->GetPageLabel(book->GetCurrentPage(), label, 100) > 0)
      m_pBottomBar->SetPageBoxText(label);
    else
      m_pBottomBar->SetPageBoxText(CString(std::to_wstring(book->GetCurrentPage()).c_str()));
    // Edit value, slider and text all use the capped zoom, so a book at 650 percent shows as 400
    // %.
    const int zoom = std::min(book->CurrentZoom(), 400);
    m_pBottomBar->zoomValue = zoom;
    m_pBottomBar->SetZoomSlider(zoom, 400);
    m_pBottomBar->SetZoomText(CString((std::to_wstring(zoom) + L" %").c_str()));
  }
  // This runs without a book too, so UpdateForBook can be handed null.
  if (IsLive(m_pTopBar)) m_pTopBar->UpdateForBook(book);
  if (m_wndPage.m_hWnd) {
    m_wndPage.LoadIconData();
    m_wndPage.SyncDrawLayerFile(FALSE);
  }
  if (m_bWantsScrollBar) RecalcLayout();
}

// --- keys

BOOL CFullScreenFrame::PreTranslateMessage(MSG* pMsg) {
  if (m_bDestroying || !m_hWnd) return FALSE;
  if (pMsg->message == WM_KEYDOWN) {
    HWND focus = ::GetFocus();
    wchar_t name[101] = {0};
    if (focus) ::GetClassNameW(focus, name, 100);
    const bool ctrl = ::GetKeyState(VK_CONTROL) < 0, shift = ::GetKeyState(VK_SHIFT) < 0;
    // The rule sees the focused control's class name, the key, and Ctrl and Shift. It is asked
    // before the accelerators, so a key meant for a text box is not taken as a reader command.
    const auto rule = kv::reader::FocusKeyRuleFor(name, static_cast<unsigned>(pMsg->wParam), ctrl, shift);
    if (rule.action != kv::reader::FocusKeyAction::kContinue) {
      // A rich edit's own window class may take the key first.
      if (CWnd* edit = CWnd::FromHandlePermanent(focus))
        if (_wcsicmp(name, L"RICHEDIT50W") == 0 && edit->PreTranslateMessage(pMsg)) return TRUE;
      switch (rule.action) {
        // The key goes straight to the control, and TRUE ends its handling. The message loop then
        // does not translate it, so no WM_CHAR follows from it.
        case kv::reader::FocusKeyAction::kSendToControl:
          ::SendMessageW(focus, pMsg->message, pMsg->wParam, pMsg->lParam);
          return TRUE;
        case kv::reader::FocusKeyAction::kPostCommand:
          ::PostMessageW(focus, WM_COMMAND, rule.command, 0);
          return TRUE;
        // FALSE lets the message loop deliver the key normally, but past the accelerators and the
        // base class.
        default:
          return FALSE;
      }
    }
    // Escape leaves either of these two tools through a command to the page window. The key is not
    // used up and still reaches the accelerators.
    if (pMsg->wParam == VK_ESCAPE && m_wndPage.m_hWnd &&
        (m_wndPage.stack.toolId == 32840 || m_wndPage.stack.toolId == 33449))
      m_wndPage.SendMessage(WM_COMMAND, 32842, 0);
  }
  if (m_hAccel && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST &&
      ::TranslateAcceleratorW(m_hWnd, m_hAccel, pMsg))
    return TRUE;
  return CFrameWnd::PreTranslateMessage(pMsg);
}

// --- closing

void CFullScreenFrame::OnClose() {
  if (m_bNotifyOwner && IsLive(m_pOwner)) m_pOwner->SendMessage(kBookNotifyMessage, 197, m_nOwnerValue);
  if (m_nMode == 1) {
    // Done before the question, so the icon data is saved even if the user then decides to stay.
    if (m_wndPage.m_hWnd) m_wndPage.SaveIconData();
    // Closing on the spread the lesson progress was last saved at asks nothing.
    const CSaveProgressDlg* progress = m_wndPage.progressPanel;
    const bool saved =
        progress && progress->m_hWnd && progress->lastSavedSpread == m_wndPage.ShownSpreadFirstPage();
    if (!saved) {
      const int answer = GetReaderFrameParts()->CloseQuestion(this);
      if (answer == 0) return;  // its close box keeps the reader
      // Only IDOK runs the progress dialog; any other nonzero answer closes without it.
      if (answer == IDOK) GetReaderFrameParts()->RunSaveProgress(this, Book());
    }
    if (!m_hWnd) return;
    if (m_bEmbedded && IsLive(m_pOwner)) m_pOwner->SendMessage(kBookNotifyMessage, kBookFullScreenClosing, 0);
  }
  if (m_nMode == 3) gDrawingToolSwitch = TRUE;
  // Everything needed after DestroyWindow is copied to locals first, because the frame no longer
  // exists by then. The owner's window is also checked again, as it may have gone in the meantime.
  CWnd* owner = m_pOwner;
  const bool tellOwner = !m_bEmbedded && IsLive(owner) && Book() && m_nOwnerValue != 0;
  const int ownerValue = m_nOwnerValue;
  const HWND ownerWnd = owner ? owner->m_hWnd : nullptr;
  DestroyWindow();  // the frame deletes itself with its window
  if (tellOwner && ::IsWindow(ownerWnd)) ::PostMessageW(ownerWnd, kBookNotifyMessage, 1793, ownerValue);
}

void CFullScreenFrame::DeleteChildren() {
  // The slot is emptied before the child's window is destroyed, so messages handled during the
  // destruction find null instead of a half-destroyed child. It also makes a second call harmless,
  // and both OnDestroy and the destructor make one.
  const auto drop = [](auto*& slot) {
    auto* child = slot;
    slot = nullptr;
    if (!child) return;
    if (child->m_hWnd && ::IsWindow(child->m_hWnd)) child->DestroyWindow();
    delete child;
  };
  drop(m_pTopBar);
  drop(m_pBottomBar);
  drop(m_pScrollBar);
  drop(m_pSearch);
  drop(m_pOutline);
  drop(m_pBookmarks);
  drop(m_pThumbnails);
  drop(m_pAnnotations);
  drop(m_pAttachments);
  drop(m_pLayers);
  drop(m_pActivity);
}

void CFullScreenFrame::OnDestroy() {
  // Set before anything is taken down, so that layout calls and notifications arriving during the
  // teardown return at once.
  m_bDestroying = true;
  KillTimer(kReaderHideBarsTimer);
  KillTimer(kReaderSlidersTimer);
  CFrameWnd::OnDestroy();
  if (m_nMode == 3) {
    gDrawingToolSwitch = TRUE;
    // When a mode 3 reader ends while another frame is the current one, that frame is told, and
    // with launch mode 2 it is also brought to the front.
    if (gFullScreenFrame && gFullScreenFrame != this && gFullScreenFrame->m_hWnd) {
      if (gLaunchMode == L"2") ::SetForegroundWindow(gFullScreenFrame->m_hWnd);
      gFullScreenFrame->PostMessage(kReaderGoToTocPage, 0, 0);
    }
  }
  if (m_pLoadingWnd && m_pLoadingWnd->m_hWnd) m_pLoadingWnd->DestroyWindow();
  DeleteChildren();
}

void CFullScreenFrame::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  CFrameWnd::OnActivate(state, other, minimized);
  // Posted, so the raising happens after Windows has finished the activation and its own
  // reordering.
  if (state != WA_INACTIVE) PostMessage(kReaderRaiseOwned);
}

// Owned windows stay above their owner on Windows; under Wine without a window manager the
// activated frame is drawn over them (the buttons over the pages and the bars, which still get
// the clicks meant for what shows). Raised again without activation, bottom-most first, they keep
// their order among themselves.
LRESULT CFullScreenFrame::OnRaiseOwned(WPARAM, LPARAM) {
  struct Owned {
    HWND owner;
    std::vector<HWND> windows;  // top to bottom
    static BOOL CALLBACK Add(HWND hWnd, LPARAM lParam) {
      // The enumeration callback must be a plain function, so the collecting object travels
      // through lParam.
      auto* self = reinterpret_cast<Owned*>(lParam);
      // Takes only visible windows owned directly by this frame; hidden bars are left alone.
      if (::GetWindow(hWnd, GW_OWNER) == self->owner && ::IsWindowVisible(hWnd))
        self->windows.push_back(hWnd);
      return TRUE;
    }
  } owned{m_hWnd, {}};
  ::EnumThreadWindows(::GetCurrentThreadId(), Owned::Add, reinterpret_cast<LPARAM>(&owned));
  // With A, B and C from top to bottom, C is raised first, then B, then A, which leaves A on top
  // again. SWP_NOOWNERZORDER keeps the frame's own place unchanged.
  for (auto it = owned.windows.rbegin(); it != owned.windows.rend(); ++it)
    ::SetWindowPos(*it, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  return 0;
}
