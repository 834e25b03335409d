/*
 * Puts a draggable picture icon over a book page and, while the pointer rests on it, shows a small
 * tip with a delete button. The icon keeps its place in screen coordinates in m_x and m_y, and
 * takes its size from the picture and the shared gIconZoom. Hover and leave messages on either
 * window drive one hide timer in the tip, so the tip survives the pointer's passage from icon to
 * tip. Dragging runs through OnMoving, which writes the new place into the host's record. Deletion
 * starts in the tip, goes through the host, and ends in a posted message that destroys the icon
 * and, with it, the tip.
 */
#include "reader/CSkinDlgEx.h"

#include <gdiplus.h>

#include "platform/mfc/window/CPaintDC.h"
#include "reader/skin/CDorvanCommonDlg.h"
#include "reader/skin/CSliderTooltip.h"
#include "reader/skin/SkinFiles.h"
#include "shell/AppFolders.h"

// Shared by all icons. Changing it resizes no window by itself: an icon's window takes the new
// size when its UpdatePosition runs.
int gIconZoom = 100;

int CPageIconHost::AskDelete(CWnd* parent, const CString& text) {
  return CommonMessageBox(text, L"", 4, parent);
}

namespace {

// The armed flag keeps further mouse moves from renewing the request, so hover is reported once
// per visit. The leave handlers must clear the flag, or the next visit would go unnoticed.
void TrackHoverAndLeave(HWND window, BOOL& armed) {
  if (armed) return;
  TRACKMOUSEEVENT track = {sizeof(track), TME_HOVER | TME_LEAVE, window, 1};
  armed = ::TrackMouseEvent(&track);
}

bool IsEscapeOrEnter(const MSG* msg) {
  return msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN);
}

}  // namespace

// --- the link tip

BEGIN_MESSAGE_MAP(CSkinTooltip, CDialogSK)
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEHOVER()
ON_WM_MOUSELEAVE()
ON_WM_TIMER()
ON_BN_CLICKED(CSkinTooltip::kCloseId, OnCloseClicked)
END_MESSAGE_MAP()

CSkinTooltip::CSkinTooltip(LPCWSTR text, int anchorX, int anchorY, CWnd* parent)
    : CDialogSK(kTemplateId, parent), m_text(text ? text : L""), m_anchorX(anchorX), m_anchorY(anchorY) {
  m_backgroundPath = GetResourcesFolder() + L"icon\\tooltip_link.bmp";
}

CSkinTooltip::~CSkinTooltip() = default;

BOOL CSkinTooltip::OnInitDialog() {
  CDialog::OnInitDialog();
  SetBackgroundImage(m_backgroundPath);
  SetBackgroundStyle(4);
  SetDefaultColorKey();
  MoveTooltipWindow(this, m_anchorX, m_anchorY);
  // The template's plain button makes way for the picture button.
  if (HWND plain = ::GetDlgItem(m_hWnd, kCloseId)) ::DestroyWindow(plain);
  RECT client;
  GetClientRect(&client);
  const CRect place(client.right - 22, 4, client.right - 4, 24);
  if (m_closeButton.Create(L"Close", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, place, this, kCloseId)) {
    const CString folder = GetResourcesFolder();
    SetSkinButtonImages(m_closeButton, 0, folder + L"icon\\btn_tooltip_close_nor.png",
                        folder + L"icon\\btn_tooltip_close_pre.png", 0, 18, 18, FALSE);
  }
  m_font.CreateFont(16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, L"KoPubDotum Bold");
  return TRUE;
}

void CSkinTooltip::OnPaint() {
  CPaintDC paint(this);
  HDC dc = paint.GetSafeHdc();
  RECT r;
  GetClientRect(&r);
  r.left += 5;
  // The raised top edge lifts the vertically centred line by half of it, 2 pixels.
  r.top -= 4;
  r.right -= 20;
  HGDIOBJ old = ::SelectObject(
      dc, m_font.GetSafeHandle() ? m_font.GetSafeHandle() : ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(40, 40, 40));
  ::DrawTextW(dc, m_text, m_text.GetLength(), &r,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  ::SelectObject(dc, old);
}

void CSkinTooltip::OnMouseMove(UINT, CPoint) {
  TrackHoverAndLeave(m_hWnd, m_tracking);
  Default();
}

void CSkinTooltip::OnMouseHover(UINT, CPoint) {
  ShowWindow(SW_SHOWNOACTIVATE);
  // Sent directly rather than set as a timer: OnTimer then cancels the hide that the icon started
  // when the pointer left it for the tip.
  SendMessage(WM_TIMER, kShowTimer);
  Default();
}

void CSkinTooltip::OnMouseLeave() {
  m_tracking = FALSE;
  SetTimer(kHideTimer, 100, nullptr);
  Default();
}

void CSkinTooltip::OnTimer(UINT_PTR id) {
  if (id == kHideTimer) ShowWindow(SW_HIDE);
  if (id == kShowTimer) ShowWindow(SW_SHOWNOACTIVATE);
  // Killing the timer makes a hide happen once, and lets a show request cancel a hide that is
  // still pending.
  if (id == kHideTimer || id == kShowTimer) KillTimer(kHideTimer);
  Default();
}

void CSkinTooltip::OnCloseClicked() {
  CString text;
  if (!text.LoadString(38) || text.IsEmpty()) text = L"Are you sure you want to delete it?";
  CSkinDlgEx* owner = m_owner;
  CPageIconHost* host = owner ? owner->m_pHost : nullptr;
  const int answer = host ? host->AskDelete(this, text) : CommonMessageBox(text, L"", 4, this);
  // The record goes first and the lists are refreshed without it, while the icon object still
  // exists to serve as the lookup key.
  if (answer == IDYES && owner) {
    if (host) {
      host->RemoveIconRecord(owner);
      host->RefreshIconLists();
    }
    // The icon's destruction takes this tip with it: it runs once this handler has returned.
    ShowWindow(SW_HIDE);
    owner->PostMessage(CSkinDlgEx::kDestroyMessage);
    return;
  }
  // Any answer but Yes keeps the icon and starts the tip's 100 ms hide timer, as if the pointer
  // had left.
  if (m_hWnd) OnMouseLeave();
}

BOOL CSkinTooltip::PreTranslateMessage(MSG* msg) {
  // Returning FALSE here skips the dialog's own key handling, so Escape and Enter are not turned
  // into cancel or OK commands.
  if (IsEscapeOrEnter(msg)) return FALSE;
  return CDialogSK::PreTranslateMessage(msg);
}

// --- the icon

IMPLEMENT_DYNAMIC(CSkinDlgEx, CDialogEx)

BEGIN_MESSAGE_MAP(CSkinDlgEx, CDialogEx)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEHOVER()
ON_WM_MOUSELEAVE()
ON_WM_MOVING()
ON_WM_LBUTTONUP()
ON_WM_SETCURSOR()
ON_MESSAGE(CSkinDlgEx::kDestroyMessage, OnDestroyRequest)
END_MESSAGE_MAP()

CSkinDlgEx::CSkinDlgEx(LPCWSTR title, LPCWSTR imagePath, int x, int y, CWnd* pageWindow)
    : CDialogEx(kTemplateId, pageWindow),
      m_title(title ? title : L""),
      m_pPageWindow(pageWindow),
      m_x(x),
      m_y(y) {
  // With no usable picture, m_image stays null and both dimensions stay 0; OnPaint then draws
  // nothing. GDI+ keeps the file open for as long as the bitmap lives.
  if (imagePath && *imagePath && CheckPictureFileHeader(imagePath)) {
    auto* image = Gdiplus::Bitmap::FromFile(imagePath);
    if (image && image->GetLastStatus() == Gdiplus::Ok) {
      m_image = image;
      m_imageWidth = int(image->GetWidth());
      m_imageHeight = int(image->GetHeight());
    } else {
      delete image;
    }
  }
}

// The cast is needed because m_image is a void pointer: the bitmap's destructor would not run
// without it.
CSkinDlgEx::~CSkinDlgEx() { delete static_cast<Gdiplus::Bitmap*>(m_image); }

// When PageIconSize gives no size, the previous one is returned, which is 0 x 0 until a first size
// has been computed.
SIZE CSkinDlgEx::IconSize() const {
  if (const auto size = kv::reader::PageIconSize(m_imageWidth, m_imageHeight, gIconZoom))
    m_lastSize = {size->width, size->height};
  return m_lastSize;
}

// A quarter of the picture width, scaled by the zoom and left unrounded: 200 pixels at 150 % give
// 75.0, so an icon at x = 100 has its tip anchored at int(137.5) = 137.
double CSkinDlgEx::IconWidthExact() const {
  return gIconZoom > 0 ? double(m_imageWidth) * gIconZoom / 100.0 * 0.25 : double(m_lastSize.cx);
}

void CSkinDlgEx::MoveTip(bool hiddenToo) {
  // A hidden tip is placed when it is shown.
  if (m_pTooltip && m_pTooltip->m_hWnd && (hiddenToo || m_pTooltip->IsWindowVisible()))
    MoveTooltipWindow(m_pTooltip, int(m_x + IconWidthExact() * 0.5), m_y - 4);
}

BOOL CSkinDlgEx::OnInitDialog() {
  CDialog::OnInitDialog();
  IconSize();
  m_pTooltip = new CSkinTooltip(m_title, int(m_x + IconWidthExact() * 0.5), m_y - 4, this);
  m_pTooltip->m_owner = this;
  // A failed creation leaves m_pTooltip null and the icon works without a tip, which is why the
  // other methods test the pointer.
  if (!m_pTooltip->Create(CSkinTooltip::kTemplateId, this)) {
    delete m_pTooltip;
    m_pTooltip = nullptr;
  }
  UpdatePosition();
  // The layered style must be set before the colour key can apply. The key matches the brush in
  // OnEraseBkgnd, so whatever the picture leaves uncovered is transparent; the two colours must
  // change together.
  ModifyStyleEx(0, WS_EX_LAYERED);
  ::SetLayeredWindowAttributes(m_hWnd, RGB(240, 240, 240), 0, LWA_COLORKEY);
  return TRUE;
}

// The tip's window may already be gone with its owner, so its handle is tested before the object
// is deleted. Deleting this must stay the last step, as no member may be touched afterwards.
void CSkinDlgEx::PostNcDestroy() {
  if (m_pTooltip) {
    if (m_pTooltip->m_hWnd) m_pTooltip->DestroyWindow();
    delete m_pTooltip;
    m_pTooltip = nullptr;
  }
  CDialogEx::PostNcDestroy();
  if (m_autoDelete) delete this;
}

void CSkinDlgEx::UpdatePosition() {
  if (!m_hWnd) return;
  const SIZE size = IconSize();
  RECT now;
  GetWindowRect(&now);
  // A move keeps the picture: only a new size paints again (a scroll moves many icons at once).
  const bool sameSize = now.right - now.left == size.cx && now.bottom - now.top == size.cy;
  if (!sameSize || now.left != m_x || now.top != m_y)
    SetWindowPos(nullptr, m_x, m_y, size.cx, size.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE | (sameSize ? SWP_NOSIZE : 0));
  if (!sameSize) Invalidate();
  MoveTip(false);
}

void CSkinDlgEx::SetTitle(LPCWSTR title) {
  m_title = title ? title : L"";
  if (m_pTooltip) {
    m_pTooltip->m_text = m_title;
    if (m_pTooltip->m_hWnd) m_pTooltip->Invalidate();
  }
}

// The page's client corners are mapped to the screen because m_x and m_y are screen coordinates.
// Touching an edge counts as inside: with a right edge of 1000, an icon 50 wide fits at x = 950
// but not at 951.
BOOL CSkinDlgEx::IsInsideParent() const {
  CWnd* parent = m_pPageWindow;
  if (!parent || !parent->GetSafeHwnd()) return FALSE;
  RECT client;
  ::GetClientRect(parent->GetSafeHwnd(), &client);
  ::MapWindowPoints(parent->GetSafeHwnd(), nullptr, reinterpret_cast<POINT*>(&client), 2);
  const SIZE size = IconSize();
  return m_x >= client.left && m_y >= client.top && m_x + size.cx <= client.right &&
         m_y + size.cy <= client.bottom;
}

void CSkinDlgEx::OnPaint() {
  // Constructed before the test for a picture, since it validates the update region; without that
  // Windows would keep sending WM_PAINT.
  CPaintDC paint(this);
  auto* image = static_cast<Gdiplus::Bitmap*>(m_image);
  if (!image) return;
  const SIZE size = IconSize();
  Gdiplus::Graphics graphics(paint.GetSafeHdc());
  graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
  graphics.DrawImage(image, 0, 0, int(size.cx), int(size.cy));
}

BOOL CSkinDlgEx::OnEraseBkgnd(CDC* dc) {
  if (dc) {
    RECT r;
    GetClientRect(&r);
    HBRUSH key = ::CreateSolidBrush(RGB(240, 240, 240));
    ::FillRect(dc->GetSafeHdc(), &r, key);
    ::DeleteObject(key);
  }
  return TRUE;
}

void CSkinDlgEx::OnLButtonDown(UINT, CPoint) {
  m_dragging = TRUE;
  Default();
}

void CSkinDlgEx::OnMouseMove(UINT, CPoint point) {
  if (m_dragging) {
    POINT screen = point;
    ClientToScreen(&screen);
    // Posing as a caption press makes Windows run its own move loop for this captionless window,
    // and that loop sends the WM_MOVING messages OnMoving handles. The message expects screen
    // coordinates.
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
  }
  TrackHoverAndLeave(m_hWnd, m_tracking);
  Default();
}

void CSkinDlgEx::OnMouseHover(UINT, CPoint) {
  // The tip is not moved while hidden, so it has to be placed before it is shown.
  MoveTip(true);
  if (m_pTooltip && m_pTooltip->m_hWnd) m_pTooltip->SendMessage(WM_TIMER, CSkinTooltip::kShowTimer);
  Default();
}

void CSkinDlgEx::OnMouseLeave() {
  m_tracking = FALSE;
  // The 200 ms delay gives the pointer time to reach the tip, whose hover handler cancels the
  // hide.
  if (m_pTooltip && m_pTooltip->m_hWnd) m_pTooltip->SetTimer(CSkinTooltip::kHideTimer, 200, nullptr);
  Default();
}

void CSkinDlgEx::OnMoving(UINT side, LPRECT rect) {
  CDialogEx::OnMoving(side, rect);
  if (!rect) return;
  m_x = rect->left;
  m_y = rect->top;
  MoveTip(false);
  if (m_pHost) {
    kv::reader::IconPlaceInput in;
    // The host supplies the page's geometry; the icon's place and zoom are filled in here. If the
    // host declines, or there is no record or no computed place, the record stays as it was.
    if (m_pHost->IconPageGeometry(in)) {
      in.x = m_x;
      in.y = m_y;
      in.zoomPercent = gIconZoom;
      CPageIconHost::Record* record = m_pHost->FindIconRecord(this);
      const auto place = kv::reader::PageIconRecordPlace(in);
      if (record && place) {
        record->x = float(place->x);
        record->y = float(place->y);
        record->page = m_pHost->SyncCurrentPageToView(*rect);
        m_pHost->RefreshIconLists();
      }
    }
  }
  if (m_pPageWindow && m_pPageWindow->GetSafeHwnd()) {
    RECT parent;
    ::GetWindowRect(m_pPageWindow->GetSafeHwnd(), &parent);
    // WM_MOVING lets the handler alter the proposed rectangle, so writing the kept one back
    // through rect is what holds the window within the page window.
    const kv::reader::SkinRect kept =
        kv::reader::KeepIconInside({rect->left, rect->top, rect->right, rect->bottom},
                                   {parent.left, parent.top, parent.right, parent.bottom});
    *rect = {kept.left, kept.top, kept.right, kept.bottom};
    // The window and its tip stay where the kept rectangle puts them.
    m_x = rect->left;
    m_y = rect->top;
    MoveTip(false);
  }
}

void CSkinDlgEx::OnLButtonUp(UINT, CPoint) {
  m_dragging = FALSE;
  if (m_pHost)
    if (CPageIconHost::Record* record = m_pHost->FindIconRecord(this)) m_pHost->OpenIconTarget(*record);
  Default();
}

LRESULT CSkinDlgEx::OnDestroyRequest(WPARAM, LPARAM) {
  // With m_autoDelete set, the object no longer exists after this call, so only a constant is
  // returned.
  DestroyWindow();
  return 0;
}

BOOL CSkinDlgEx::OnSetCursor(CWnd*, UINT, UINT) {
  ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
  // TRUE stops further cursor handling, which would otherwise replace the hand.
  return TRUE;
}

BOOL CSkinDlgEx::PreTranslateMessage(MSG* msg) {
  if (IsEscapeOrEnter(msg)) return FALSE;
  return CDialogEx::PreTranslateMessage(msg);
}
