/*
 * Gives a dialog a painted title bar in place of the system's caption, with close and help
 * buttons, an icon and a balloon help tip. The constructor loads the pictures, OnInitDialog
 * adjusts style and size and creates the tip, and OnNcCalcSize makes room for the taller bar.
 * Mouse handlers turn a point into a title part, record it in m_hotPart and m_pressedPart, and
 * call PaintNonClient, which picks the button images from those two fields. A button press takes
 * the mouse capture, so the release arrives in OnLButtonUp, which closes the dialog or toggles the
 * tip. Handlers that let the system draw its frame call Default before painting over it.
 */
#include "reader/skin/CModelessDlg.h"

#include <commctrl.h>

#include "platform/mfc/gdi/CBitmap.h"
#include "reader/rules/PopupRules.h"
#include "reader/skin/SkinFiles.h"
#include "shell/AppFolders.h"

namespace {

const COLORREF kPopupTitleColor = RGB(0, 125, 197);
const COLORREF kPopupBackColor = RGB(230, 246, 255);
const COLORREF kPopupTitleTextColor = RGB(255, 255, 255);
const COLORREF kPopupTipBackColor = RGB(225, 225, 225);
const COLORREF kPopupTipTextColor = RGB(94, 94, 94);
const COLORREF kPopupMaskColor = RGB(0, 255, 0);
const UINT_PTR kPopupTipTimer = 1;

// A bitmap file into an image list of 30 x 30 cells with the green mask; the list exists even
// when the file doesn't.
void LoadPopupStrip(CImageList& list, const CString& path, int initial) {
  // The initial argument is only the room reserved at first; the list grows by one image when it
  // is full. An existing list is kept, so a second load would append to it.
  if (!list.GetSafeHandle()) list.Create(30, 30, ILC_COLOR24 | ILC_MASK, initial, 1);
  if (!CheckPictureFileHeader(path)) return;
  HBITMAP bitmap =
      HBITMAP(::LoadImageW(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  if (!bitmap) return;
  // The strip is cut by its width, so a 90 pixel wide bitmap gives three images. The list copies
  // the pixels, which is why the bitmap can be deleted right after.
  ImageList_AddMasked(list.GetSafeHandle(), bitmap, kPopupMaskColor);
  ::DeleteObject(bitmap);
}

void CreatePopupFont(CFont& font, int height, int weight) {
  LOGFONTW lf = {};
  // A negative height asks for the height of the characters themselves; a positive one would
  // include the internal leading and give smaller letters.
  lf.lfHeight = -height;
  lf.lfWeight = weight;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = OUT_CHARACTER_PRECIS;
  lf.lfClipPrecision = CLIP_CHARACTER_PRECIS;
  lf.lfQuality = ANTIALIASED_QUALITY;
  wcscpy_s(lf.lfFaceName, L"KoPubDotum Bold");
  font.CreateFontIndirect(&lf);
}

RECT PopupToRect(const kv::reader::SkinRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

}  // namespace

// ---- CModelessBtnInfo -----------------------------------------------------------------------

CModelessBtnInfo::~CModelessBtnInfo() { m_images.DeleteImageList(); }

void CModelessBtnInfo::LoadBitmapFile(const CString& path) {
  // The old list goes first, because LoadPopupStrip adds to a list that exists and image 0 would
  // stay the old picture.
  m_images.DeleteImageList();
  LoadPopupStrip(m_images, path, 2);
  m_cellWidth = 30;
  m_cellHeight = 30;
  m_shown = TRUE;
}

// ---- CModelessToolTip -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CModelessToolTip, CToolTipCtrl)
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CModelessToolTip::SetTipText(const CString& text) {
  m_text = text;
  // Before the window exists the text is only kept; OnInitDialog hands it over once the tip is
  // created.
  if (!m_hWnd) return;
  CWnd* parent = GetOwner();
  // Removing the old tool first keeps a changed text from registering a second one. An empty text
  // ends here, leaving no tool at all.
  DelTool(parent, 0);
  if (m_text.IsEmpty()) return;
  AddTool(parent, m_text, nullptr, 0);
  TTTOOLINFOW ti;
  FillInToolInfo(ti, parent, 0);
  ti.lpszText = const_cast<LPWSTR>(m_text.GetString());
  // A tracking tip appears only through TrackActivate, at the place given by TrackPosition, and
  // not when the mouse rests on the tool.
  ti.uFlags = TTF_TRACK;
  SetToolInfo(&ti);
}

// Takes a point in the owner's client coordinates; TrackPosition wants screen ones. The position
// is set before activation so that the balloon doesn't first appear at its old place.
void CModelessToolTip::ShowAt(int x, int y) {
  if (m_text.IsEmpty() || !m_hWnd) return;
  CWnd* parent = GetOwner();
  POINT p = {x, y};
  if (parent) ::ClientToScreen(parent->m_hWnd, &p);
  m_shown = TRUE;
  TrackPosition(p.x, p.y);
  TTTOOLINFOW ti;
  FillInToolInfo(ti, parent, 0);
  TrackActivate(&ti, TRUE);
  // The tip hides itself after three seconds. Setting the same timer again restarts the count, so
  // showing it anew gives the full time.
  SetTimer(kPopupTipTimer, 3000);
}

// Can be called when the tip is already hidden or was never created. Clearing m_shown makes the
// next help click show the tip again.
void CModelessToolTip::Hide() {
  if (!m_hWnd) return;
  KillTimer(kPopupTipTimer);
  m_shown = FALSE;
  TTTOOLINFOW ti;
  FillInToolInfo(ti, GetOwner(), 0);
  TrackActivate(&ti, FALSE);
}

void CModelessToolTip::OnTimer(UINT_PTR id) {
  // The control's own timers share the number: ours is not passed on, so that the control
  // doesn't take it for its show timer.
  if (id == kPopupTipTimer) {
    Hide();
    return;
  }
  Default();
}

void CModelessToolTip::OnLButtonDown(UINT, CPoint) {
  Hide();
  Default();
}

// ---- CModelessDlg ---------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CModelessDlg, CDialogEx)

BEGIN_MESSAGE_MAP(CModelessDlg, CDialogEx)
ON_WM_NCPAINT()
ON_WM_NCACTIVATE()
ON_WM_NCCALCSIZE()
ON_WM_NCHITTEST()
ON_WM_NCLBUTTONDOWN()
ON_WM_NCMOUSEMOVE()
ON_WM_NCMOUSELEAVE()
ON_WM_LBUTTONUP()
ON_WM_SHOWWINDOW()
ON_WM_CAPTURECHANGED()
ON_WM_DESTROY()
ON_MESSAGE(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()

CModelessDlg::CModelessDlg() { Construct(kv::reader::kPopupCloseFlag, kv::reader::kPopupNoIcon); }

CModelessDlg::CModelessDlg(UINT templateId, CWnd* parent, int buttonFlags, int iconIndex)
    : CDialogEx(templateId, parent) {
  Construct(buttonFlags, iconIndex);
}

// Runs before there is a window, so it only loads pictures, makes fonts and stores numbers;
// whatever needs a handle waits for OnInitDialog.
void CModelessDlg::Construct(int buttonFlags, int iconIndex) {
  m_buttonFlags = buttonFlags;
  m_iconIndex = iconIndex;
  m_titleHeight = kv::reader::kPopupTitleHeight;
  const CString folder = Pictures();
  if (buttonFlags & kv::reader::kPopupCloseFlag)
    m_closeButton.LoadBitmapFile(folder + L"btn_popup_close.bmp");
  if (buttonFlags & kv::reader::kPopupHelpFlag) m_helpButton.LoadBitmapFile(folder + L"btn_popup_help.bmp");
  LoadPopupStrip(m_titleIcons, folder + L"icon_popup_title.bmp", 8);
  m_extraTop = kv::reader::PopupExtraTop(::GetSystemMetrics(SM_CYCAPTION), ::GetSystemMetrics(SM_CYBORDER));
  // From 8 to 38 is 30 pixels each way, one cell of the icon strip.
  if (iconIndex != kv::reader::kPopupNoIcon) m_iconRect = RECT{8, 8, 38, 38};
  CreatePopupFont(m_titleFont, 22, FW_BOLD);
  CreatePopupFont(m_tipFont, 16, FW_NORMAL);
}

CModelessDlg::~CModelessDlg() {
  // OnDestroy has normally destroyed the tip already. If not, its window must go before m_tipFont,
  // which it draws with.
  if (m_helpTip.m_hWnd) m_helpTip.DestroyWindow();
  m_titleFont.DeleteObject();
  m_tipFont.DeleteObject();
  m_titleIcons.DeleteImageList();
}

// One folder shared by all dialogs and returned by reference so that it can be set. It has to be
// set before a dialog is constructed, since Construct loads the pictures.
CString& CModelessDlg::PictureFolder() {
  static CString folder;
  return folder;
}

CString CModelessDlg::Pictures() {
  CString folder = PictureFolder().IsEmpty() ? GetResourcesFolder() : PictureFolder();
  // An empty folder stays empty: adding the backslash would turn a relative file name into a path
  // from the drive's root.
  if (!folder.IsEmpty() && folder.Right(1) != L"\\") folder += L"\\";
  return folder;
}

BOOL CModelessDlg::OnInitDialog() {
  CDialogEx::OnInitDialog();
  m_resizable = (GetStyle() & WS_THICKFRAME) != 0;
  // Without WS_SYSMENU the system draws no close button of its own in the caption.
  ModifyStyle(WS_SYSMENU | DS_MODALFRAME, 0);
  SetBackgroundColor(kPopupBackColor, TRUE);

  CRect window;
  GetWindowRect(&window);
  int dpi = 96;
  if (HDC dc = ::GetDC(m_hWnd)) {
    dpi = ::GetDeviceCaps(dc, LOGPIXELSX);
    ::ReleaseDC(m_hWnd, dc);
  }
  const kv::reader::PopupSize size =
      kv::reader::PopupInitialSize(window.Width(), window.Height(), m_extraTop, dpi, m_dpiScaling != FALSE);
  // SWP_FRAMECHANGED makes the system apply the changed style and send WM_NCCALCSIZE again, even
  // if the size stays the same.
  SetWindowPos(nullptr, 0, 0, size.width, size.height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);

  if (m_helpTip.CreateEx(this, TTS_BALLOON | TTS_NOPREFIX, WS_EX_TOPMOST)) {
    m_helpTip.SetFont(&m_tipFont);
    m_helpTip.SetMaxTipWidth(300);
    m_helpTip.SetTipBkColor(kPopupTipBackColor);
    m_helpTip.SetTipTextColor(kPopupTipTextColor);
    RECT margins = {10, 10, 10, 10};
    m_helpTip.SendMessage(TTM_SETMARGIN, 0, reinterpret_cast<LPARAM>(&margins));
    if (!m_helpTip.m_text.IsEmpty()) m_helpTip.SetTipText(m_helpTip.m_text);
  }
  return TRUE;
}

BOOL CModelessDlg::PreTranslateMessage(MSG* msg) {
  // The tip sees the message before the base class, which may consume it.
  if (m_helpTip.m_hWnd) m_helpTip.RelayEvent(msg);
  return CDialogEx::PreTranslateMessage(msg);
}

int CModelessDlg::TitleHitPart(int x, int y) const {
  CRect window;
  GetWindowRect(&window);
  // A button counts once its picture was asked for, loaded or not.
  const int flags = (m_closeButton.m_shown ? kv::reader::kPopupCloseFlag : 0) |
                    (m_helpButton.m_shown ? kv::reader::kPopupHelpFlag : 0);
  const kv::reader::PopupTitleLayout layout = kv::reader::PopupTitleBar(window.Width(), flags, m_iconIndex);
  return kv::reader::PopupTitleHitPart(layout, m_draggable != FALSE, x, y);
}

// Goes from screen through client to title coordinates. OnLButtonUp uses the same last step, so a
// press and its release are judged alike.
int CModelessDlg::HitPart(CPoint screen) const {
  POINT p = screen;
  ::ScreenToClient(m_hWnd, &p);
  int x = p.x, y = p.y;
  kv::reader::PopupClientToTitle(x, y, ::GetSystemMetrics(SM_CYDLGFRAME), ::GetSystemMetrics(SM_CYBORDER));
  return TitleHitPart(x, y);
}

void CModelessDlg::PaintNonClient() {
  if (!m_hWnd || !::IsWindow(m_hWnd)) return;
  ++m_ncPaints;
  // This DC covers the whole window with its origin at the window's corner, so the layout's
  // coordinates can be used unchanged.
  HDC windowDc = ::GetWindowDC(m_hWnd);
  if (!windowDc) return;
  CRect rc;
  GetWindowRect(&rc);
  rc.NormalizeRect();
  const int w = rc.Width(), h = rc.Height();
  const kv::reader::PopupTitleLayout layout = kv::reader::PopupTitleBar(w, m_buttonFlags, m_iconIndex);
  m_titleRect = PopupToRect(layout.title);

  // The frames: the outer one and the one under the title bar, then a resizable dialog's
  // system frame covered in the background colour.
  HBRUSH title = ::CreateSolidBrush(kPopupTitleColor);
  const auto frames = kv::reader::PopupFrameRects(w, h, m_resizable && ::GetSystemMetrics(SM_CYFRAME) > 2,
                                                  ::GetSystemMetrics(SM_CYFRAME));
  for (size_t i = 0; i < frames.size(); ++i) {
    const RECT r = PopupToRect(frames[i]);
    ::FrameRect(windowDc, &r, i < 2 ? title : HBRUSH(m_brBkgr.GetSafeHandle()));
  }

  // The bar is composed off-screen and copied in one piece, so that it never flickers.
  const int barHeight = layout.title.bottom;
  HDC memory = ::CreateCompatibleDC(windowDc);
  HBITMAP bitmap = ::CreateCompatibleBitmap(windowDc, w, barHeight);
  if (memory && bitmap) {
    HGDIOBJ oldBitmap = ::SelectObject(memory, bitmap);
    const RECT bar = {0, 0, w, barHeight};
    ::FillRect(memory, &bar, title);
    if (m_buttonFlags & kv::reader::kPopupCloseFlag) {
      m_closeButton.m_rect = PopupToRect(layout.close);
      // The image follows from which part is hot and which is pressed, so handlers change those
      // fields first and then repaint.
      const int image = kv::reader::PopupButtonImage(kv::reader::kPopupPartClose, m_hotPart, m_pressedPart);
      if (m_closeButton.m_images.GetSafeHandle())
        ImageList_Draw(m_closeButton.m_images.GetSafeHandle(), image, memory, layout.close.left,
                       layout.close.top, ILD_NORMAL);
      if (m_buttonFlags & kv::reader::kPopupHelpFlag) {
        m_helpButton.m_rect = PopupToRect(layout.help);
        const int helpImage =
            kv::reader::PopupButtonImage(kv::reader::kPopupPartHelp, m_hotPart, m_pressedPart);
        if (m_helpButton.m_images.GetSafeHandle())
          ImageList_Draw(m_helpButton.m_images.GetSafeHandle(), helpImage, memory, layout.help.left,
                         layout.help.top, ILD_NORMAL);
      }
    }
    if (m_iconIndex != kv::reader::kPopupNoIcon && m_titleIcons.GetSafeHandle())
      ImageList_Draw(m_titleIcons.GetSafeHandle(), m_iconIndex, memory, m_iconRect.left, m_iconRect.top,
                     ILD_NORMAL);
    CString text;
    GetWindowText(text);
    if (!text.IsEmpty()) {
      HGDIOBJ oldFont = ::SelectObject(memory, m_titleFont.GetSafeHandle());
      ::SetBkMode(memory, TRANSPARENT);
      ::SetTextColor(memory, kPopupTitleTextColor);
      RECT textRect = PopupToRect(layout.text);
      ::DrawTextW(memory, text, text.GetLength(), &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      ::SelectObject(memory, oldFont);
    }
    ::BitBlt(windowDc, 0, 0, w, barHeight, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, oldBitmap);
  }
  // Either creation may fail, so each handle is tested by itself; the bar is then left unpainted
  // until the next call.
  if (bitmap) ::DeleteObject(bitmap);
  if (memory) ::DeleteDC(memory);
  ::DeleteObject(title);
  ::ReleaseDC(m_hWnd, windowDc);
}

void CModelessDlg::OnNcPaint() {
  Default();
  PaintNonClient();
}

// Default is not called, as it would redraw the system caption in its active or inactive colours.
// TRUE lets the activation change go ahead.
BOOL CModelessDlg::OnNcActivate(BOOL) {
  PaintNonClient();
  return TRUE;
}

void CModelessDlg::OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) {
  // On entry the first rectangle is the proposed window, and Default takes the frame and caption
  // off it. Lowering its top beforehand moves the client area down: with 10 extra and 26 of frame
  // and caption, it starts at 36.
  if (calcValidRects && params) params->rgrc[0].top += m_extraTop;
  Default();
}

LRESULT CModelessDlg::OnNcHitTest(CPoint point) {
  const int part = HitPart(point);
  const bool captured = ::GetCapture() == m_hWnd;
  // The system isn't asked for part 0 of a fixed-size dialog, nor when a captured mouse has left
  // the hot part; the fallback is then 0, which is HTNOWHERE.
  LRESULT fallback = (!m_resizable && part == 0) || (captured && part != m_hotPart) ? 0 : Default();
  // The bar is taller than the system's caption: all of it drags.
  if (part == kv::reader::kPopupPartTitle && fallback == HTNOWHERE) fallback = HTCAPTION;
  return kv::reader::PopupNcHitResult(part, m_resizable != FALSE, captured, m_hotPart, int(fallback));
}

void CModelessDlg::OnNcLButtonDown(UINT, CPoint point) {
  const int part = HitPart(point);
  m_hotPart = part;
  if (part == kv::reader::kPopupPartClose || part == kv::reader::kPopupPartHelp) {
    m_pressedPart = part;
    // With the capture the release reaches this window wherever the mouse is, as a client message.
    // Returning without Default keeps the system from starting its own caption handling.
    SetCapture();
    PaintNonClient();
    return;
  }
  Default();
}

void CModelessDlg::OnNcMouseMove(UINT, CPoint point) {
  if (!m_tracking) {
    TRACKMOUSEEVENT tme = {sizeof(tme), TME_HOVER | TME_LEAVE | TME_NONCLIENT, m_hWnd, 1};
    // A tracking request ends once the leave message is sent, so m_tracking avoids asking on every
    // move and OnNcMouseLeave clears it for the next entry.
    if (::TrackMouseEvent(&tme)) m_tracking = TRUE;
  }
  m_hotPart = HitPart(point);
  PaintNonClient();
  Default();
}

void CModelessDlg::OnNcMouseLeave() {
  m_tracking = FALSE;
  m_hotPart = kv::reader::kPopupPartTitle;
  PaintNonClient();
  Default();
}

void CModelessDlg::ReleaseTitleCapture() {
  // Cleared before the release, because ReleaseCapture sends WM_CAPTURECHANGED at once and
  // OnCaptureChanged would take the press as interrupted and repaint.
  m_pressedPart = 0;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

void CModelessDlg::OnLButtonUp(UINT, CPoint point) {
  if (::GetCapture() != m_hWnd) {
    Default();
    return;
  }
  int x = point.x, y = point.y;
  kv::reader::PopupClientToTitle(x, y, ::GetSystemMetrics(SM_CYDLGFRAME), ::GetSystemMetrics(SM_CYBORDER));
  const int part = TitleHitPart(x, y);
  if (part == kv::reader::kPopupPartClose) {
    // The capture is given up before WM_CLOSE, whose handling may destroy the window; nothing of
    // the dialog is touched afterwards.
    ReleaseTitleCapture();
    SendMessage(WM_CLOSE);
    return;
  }
  if (part == kv::reader::kPopupPartHelp) {
    if (m_helpTip.m_shown)
      m_helpTip.Hide();
    else
      m_helpTip.ShowAt(point.x, point.y);
  }
  ReleaseTitleCapture();
  if (::IsWindow(m_hWnd)) PaintNonClient();
}

void CModelessDlg::OnCaptureChanged(CWnd* wnd) {
  // Capture taken away (another window, a menu, the system): the press is over.
  if (m_pressedPart != 0 && (!wnd || wnd->m_hWnd != m_hWnd)) {
    m_pressedPart = 0;
    PaintNonClient();
  }
  Default();
}

void CModelessDlg::OnShowWindow(BOOL show, UINT) {
  Default();
  // The tip is a topmost window of its own and would otherwise stay on screen without its dialog.
  if (!show) m_helpTip.Hide();
}

void CModelessDlg::OnDestroy() {
  // Every way out ends the press and the tracking request.
  ReleaseTitleCapture();
  if (m_tracking) {
    TRACKMOUSEEVENT tme = {sizeof(tme), TME_CANCEL | TME_HOVER | TME_LEAVE | TME_NONCLIENT, m_hWnd, 0};
    ::TrackMouseEvent(&tme);
    m_tracking = FALSE;
  }
  // Hiding first stops the tip's timer while its window still exists.
  m_helpTip.Hide();
  if (m_helpTip.m_hWnd) m_helpTip.DestroyWindow();
  Default();
}

LRESULT CModelessDlg::OnSetText(WPARAM, LPARAM) {
  // The system paints its own caption with a new title: the bar goes back over it.
  const LRESULT result = Default();
  PaintNonClient();
  return result;
}
