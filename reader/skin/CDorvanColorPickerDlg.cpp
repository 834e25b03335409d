/*
 * Runs a colour popup in which several controls show one colour and must stay in step. The field
 * and the bar let their base class handle the mouse, then send kColorChangedMessage to the dialog,
 * which hands it to SetCurrentColor; a click on a recent swatch reaches the same method as a
 * command. That method stores m_color, recolours the large swatch and updates only the pickers
 * that did not report the change. The recent colours and the last window corner live in function
 * statics shared by all dialogs: OnInitDialog reads them, OnOK and OnDestroy write them. The text
 * tip at the end is independent of the dialog.
 */
#include "reader/skin/CDorvanColorPickerDlg.h"

#include <gdiplus.h>

#include <vector>

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/AfxDDX.h"
#include "platform/mfc/window/CDataExchange.h"
#include "reader/skin/CDorvanCommonDlg.h"
#include "reader/skin/PopupResource.h"
#include "reader/skin/SkinFiles.h"

namespace {

// Painted round the circle of a swatch and also used for m_lightBrush behind the top band and the
// bar, so a swatch's square corners don't show against that band.
const COLORREF kPickerSwatchBack = RGB(244, 249, 252);
const COLORREF kPickerDialogBack = RGB(230, 246, 255);
// All bits set. RGB() leaves the top byte zero, so no real colour can equal it.
const COLORREF kPickerNoColor = COLORREF(-1);

// With no device context given to the enumeration, the rectangles are in virtual screen
// coordinates, the same ones a window position uses. Returning TRUE keeps the enumeration going to
// the next monitor.
BOOL CALLBACK AddPickerMonitor(HMONITOR, HDC, LPRECT rect, LPARAM data) {
  auto* monitors = reinterpret_cast<std::vector<kv::reader::SkinRect>*>(data);
  kv::reader::SkinRect r;
  r.left = rect->left;
  r.top = rect->top;
  r.right = rect->right;
  r.bottom = rect->bottom;
  monitors->push_back(r);
  return TRUE;
}

// Resizes only when both w and h are given; leaving either out sets SWP_NOSIZE, and the zeros
// passed for the size are then ignored. The pickers and swatches rely on this to keep the size
// they already have.
void PlacePickerChild(CWnd& control, int x, int y, int w = -1, int h = -1) {
  if (!control.m_hWnd) return;
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  if (w < 0 || h < 0) flags |= SWP_NOSIZE;
  control.SetWindowPos(nullptr, x, y, w < 0 ? 0 : w, h < 0 ? 0 : h, flags);
}

// Accepts null because GetDlgItem returns it for a control the template lacks. Right and bottom
// are exclusive, so the size is a plain difference.
void PlacePickerChild(CWnd* control, const kv::reader::SkinRect& r) {
  if (control && control->m_hWnd)
    control->SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                          SWP_NOZORDER | SWP_NOACTIVATE);
}

// The swatch without a bitmap, drawn with GDI where GDI+ is not running.
void DrawSwatchWithGdi(HDC dc, int w, int h, COLORREF face) {
  HBRUSH back = ::CreateSolidBrush(kPickerSwatchBack);
  RECT all = {0, 0, w, h};
  ::FillRect(dc, &all, back);
  ::DeleteObject(back);
  // Without a colour only the background and the dotted ring are drawn.
  if (face != kPickerNoColor) {
    HBRUSH fill = ::CreateSolidBrush(face);
    HGDIOBJ oldBrush = ::SelectObject(dc, fill);
    // With no pen GDI draws the shape one pixel smaller. For w = 34 the box 2..33 then gives a
    // disc about 30 pixels wide, matching the w - 4 of the GDI+ drawing.
    HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
    ::Ellipse(dc, 2, 2, w - 1, h - 1);
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldBrush);
    ::DeleteObject(fill);
  }
  // PS_DOT works only at a width of one; a thicker pen from CreatePen would come out solid.
  HPEN dash = ::CreatePen(PS_DOT, 1, RGB(215, 215, 215));
  HGDIOBJ oldPen = ::SelectObject(dc, dash);
  // The hollow brush keeps the ring from painting over the disc just drawn.
  HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  ::Ellipse(dc, 1, 1, w - 1, h - 1);
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(dash);
}

}  // namespace

// ---- CDorvanColorPickerBtn ------------------------------------------------------------------

void CDorvanColorPickerBtn::SetColorButton(COLORREF color, int width, int height, LPCWSTR bitmapPath) {
  // May be called before the window exists: colour and size are kept in members, and the calls
  // that need a window are guarded by m_hWnd.
  m_nFlatStyle = BUTTONSTYLE_NOBORDERS;
  m_bDrawFocus = FALSE;
  if (m_hWnd) SetWindowText(L"");
  SetFaceColor(color, TRUE);
  m_width = width;
  m_height = height;
  // A null or empty path, a refused header or a failed load leaves the present m_bitmap alone, and
  // DrawItem draws a circle if there is none.
  if (bitmapPath && *bitmapPath && CheckPictureFileHeader(bitmapPath)) {
    if (HBITMAP bitmap = HBITMAP(
            ::LoadImageW(nullptr, bitmapPath, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION))) {
      // m_bitmap owns its handle, so the old one is freed before the new one is attached;
      // otherwise it would leak.
      m_bitmap.DeleteObject();
      m_bitmap.Attach(bitmap);
    }
  }
  if (m_hWnd) SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Paints in one of two ways: a loaded bitmap goes over the face colour straight onto the button,
// otherwise a circle is built off screen and copied over in one step, which avoids flicker.
void CDorvanColorPickerBtn::DrawItem(LPDRAWITEMSTRUCT dis) {
  if (!dis) return;
  HDC dc = dis->hDC;
  const RECT item = dis->rcItem;
  const COLORREF face = GetFaceColor();
  if (m_bitmap.GetSafeHandle()) {
    if (face != kPickerNoColor) {
      HBRUSH brush = ::CreateSolidBrush(face);
      ::FillRect(dc, &item, brush);
      ::DeleteObject(brush);
    }
    // The bitmap's own size is needed as the source extent, because TransparentBlt scales it to
    // m_width by m_height. Pure green pixels are skipped, so the face filled above shows through
    // them.
    BITMAP info = {};
    ::GetObjectW(m_bitmap.GetSafeHandle(), sizeof(info), &info);
    HDC source = ::CreateCompatibleDC(dc);
    // The previous object must go back before the DC is deleted, since m_bitmap stays in use for
    // later paints.
    HGDIOBJ old = ::SelectObject(source, m_bitmap.GetSafeHandle());
    ::TransparentBlt(dc, item.left, item.top, m_width, m_height, source, 0, 0, info.bmWidth,
                     info.bmHeight < 0 ? -info.bmHeight : info.bmHeight, RGB(0, 255, 0));
    ::SelectObject(source, old);
    ::DeleteDC(source);
    return;
  }
  // Until SetColorButton has given a size, the item rectangle supplies it.
  const int w = m_width > 0 ? m_width : item.right - item.left;
  const int h = m_height > 0 ? m_height : item.bottom - item.top;
  if (w <= 0 || h <= 0) return;
  HDC memory = ::CreateCompatibleDC(dc);
  HBITMAP canvas = ::CreateCompatibleBitmap(dc, w, h);
  // Either creation can fail alone, so each is released separately.
  if (!memory || !canvas) {
    if (canvas) ::DeleteObject(canvas);
    if (memory) ::DeleteDC(memory);
    return;
  }
  HGDIOBJ old = ::SelectObject(memory, canvas);
  bool drawn = false;
  {
    // The inner block ends the Graphics before plain GDI touches the same memory DC again. Its
    // status is not Ok when GDI+ has not been started, which leaves drawn false.
    Gdiplus::Graphics graphics(memory);
    if (graphics.GetLastStatus() == Gdiplus::Ok) {
      graphics.SetPageUnit(Gdiplus::UnitWorld);
      graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
      graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
      graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHighQuality);
      Gdiplus::SolidBrush back(Gdiplus::Color(255, GetRValue(kPickerSwatchBack), GetGValue(kPickerSwatchBack),
                                              GetBValue(kPickerSwatchBack)));
      graphics.FillRectangle(&back, 0, 0, w, h);
      if (face != kPickerNoColor) {
        Gdiplus::SolidBrush fill(Gdiplus::Color(255, GetRValue(face), GetGValue(face), GetBValue(face)));
        // Fill and ring meet exactly. For w = 82 the disc spans 2 to 80; the ring's centre line
        // runs from 1 to 81 and its 2-pixel pen covers 0 to 2 and 80 to 82, so it ends at the
        // canvas edge.
        graphics.FillEllipse(&fill, 2, 2, w - 4, h - 4);
      }
      Gdiplus::Pen outline(Gdiplus::Color(255, 215, 215, 215), 2);
      outline.SetDashStyle(Gdiplus::DashStyleDash);
      graphics.DrawEllipse(&outline, 1, 1, w - 2, h - 2);
      // A failed call leaves its status in the Graphics, so this single check covers the drawing
      // calls above.
      drawn = graphics.GetLastStatus() == Gdiplus::Ok;
    }
  }
  // The fallback starts by filling the whole canvas, so nothing of a half-finished GDI+ drawing
  // remains.
  if (!drawn) DrawSwatchWithGdi(memory, w, h, face);
  ::BitBlt(dc, item.left, item.top, w, h, memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteObject(canvas);
  ::DeleteDC(memory);
}

// ---- The reporting pickers ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDorvanColorPickerCtrl, CMFCColorPickerCtrl)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

void CDorvanColorPickerCtrl::OnLButtonDown(UINT flags, CPoint point) {
  // The base class must run first, as it moves the selection that GetColor then returns.
  // SendMessage is synchronous, so the dialog's other controls are up to date when this handler
  // ends.
  CMFCColorPickerCtrl::OnLButtonDown(flags, point);
  GetParent()->SendMessage(kColorChangedMessage, GetColor(), 2);
}

void CDorvanColorPickerCtrl::OnLButtonUp(UINT flags, CPoint point) {
  CMFCColorPickerCtrl::OnLButtonUp(flags, point);
  GetParent()->SendMessage(kColorChangedMessage, GetColor(), 2);
}

void CDorvanColorPickerCtrl::OnMouseMove(UINT flags, CPoint point) {
  CMFCColorPickerCtrl::OnMouseMove(flags, point);
  // Reports only while the left button is the sole flag set, so moving over the field without
  // pressing changes nothing.
  if (flags == MK_LBUTTON) GetParent()->SendMessage(kColorChangedMessage, GetColor(), 2);
}

BEGIN_MESSAGE_MAP(CDorvanColorLuminanceCtrl, CMFCColorPickerCtrl)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

void CDorvanColorLuminanceCtrl::OnLButtonDown(UINT flags, CPoint point) {
  // Same order as in the field, but source 1 makes the dialog update the field instead of the bar.
  CMFCColorPickerCtrl::OnLButtonDown(flags, point);
  GetParent()->SendMessage(kColorChangedMessage, GetColor(), 1);
}

void CDorvanColorLuminanceCtrl::OnLButtonUp(UINT flags, CPoint point) {
  CMFCColorPickerCtrl::OnLButtonUp(flags, point);
  GetParent()->SendMessage(kColorChangedMessage, GetColor(), 1);
}

void CDorvanColorLuminanceCtrl::OnMouseMove(UINT flags, CPoint point) {
  CMFCColorPickerCtrl::OnMouseMove(flags, point);
  if (flags == MK_LBUTTON) GetParent()->SendMessage(kColorChangedMessage, GetColor(), 1);
}

// ---- CDorvanLineCtrl ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDorvanLineCtrl, CStatic)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

void CDorvanLineCtrl::OnPaint() {
  // BeginPaint and EndPaint must run even for a plain fill: they validate the region, without
  // which WM_PAINT would keep coming.
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT rc;
  GetClientRect(&rc);
  HBRUSH brush = ::CreateSolidBrush(m_color);
  ::FillRect(dc, &rc, brush);
  ::DeleteObject(brush);
  ::EndPaint(m_hWnd, &ps);
}

// Claims the background as erased, because OnPaint covers the whole client area; a separate erase
// would flicker.
BOOL CDorvanLineCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

// ---- CDorvanColorPickerDlg ------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDorvanColorPickerDlg, CModelessDlg)

BEGIN_MESSAGE_MAP(CDorvanColorPickerDlg, CModelessDlg)
ON_WM_DESTROY()
ON_WM_CTLCOLOR()
ON_COMMAND_RANGE(6090, 6097, OnRecent)
ON_MESSAGE(kColorChangedMessage, OnColorChanged)
END_MESSAGE_MAP()

kv::reader::RecentColors& CDorvanColorPickerDlg::RecentColors() {
  static kv::reader::RecentColors colors;
  return colors;
}

POINT& CDorvanColorPickerDlg::LastPosition() {
  // The defaults apply only to the first popup of a run. The reference returned is how OnDestroy
  // replaces them.
  static POINT position = {kv::reader::kPickerDefaultX, kv::reader::kPickerDefaultY};
  return position;
}

CDorvanColorPickerDlg::CDorvanColorPickerDlg(COLORREF color, CWnd* parent)
    : CModelessDlg(IDD_COLOR_PICKER, parent, kv::reader::kPopupCloseFlag, kv::reader::kPopupNoIcon),
      m_color(color) {
  // The lines read their colour at each paint, so setting it before any window exists is enough.
  m_line6099.m_color = RGB(160, 220, 255);
  m_line6101.m_color = RGB(232, 233, 233);
  m_line6103.m_color = RGB(255, 255, 255);
}

CDorvanColorPickerDlg::~CDorvanColorPickerDlg() = default;

void CDorvanColorPickerDlg::DoDataExchange(CDataExchange* dx) {
  CModelessDlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_PICKER_CURRENT, m_current);
  DDX_Control(dx, IDC_PICKER_FIELD, m_field);
  DDX_Control(dx, IDC_PICKER_LUMINANCE, m_bar);
  // The eight ids must be consecutive and agree with the command range in the message map, because
  // OnRecent turns an id back into an index by subtraction.
  for (int i = 0; i < 8; ++i) DDX_Control(dx, IDC_PICKER_RECENT + i, m_recent[i]);
  DDX_Control(dx, IDC_PICKER_LINE_BOTTOM, m_line6099);
  DDX_Control(dx, IDC_PICKER_LINE_TOP, m_line6101);
  DDX_Control(dx, IDC_PICKER_LINE_SWATCH, m_line6103);
  DDX_Control(dx, IDOK, m_completion);
}

BOOL CDorvanColorPickerDlg::OnInitDialog() {
  CModelessDlg::OnInitDialog();
  SetBackgroundColor(RGB(255, 255, 255), TRUE);
  if (!m_lightBrush.GetSafeHandle()) m_lightBrush.CreateSolidBrush(kPickerSwatchBack);
  if (!m_backBrush.GetSafeHandle()) m_backBrush.CreateSolidBrush(kPickerDialogBack);

  CRect field, bar;
  // The layout is derived from the sizes the pickers have now, so they are measured before
  // anything is moved.
  m_field.GetClientRect(&field);
  m_bar.GetClientRect(&bar);
  // Opens where the last one was closed, unless that is on no monitor any more.
  std::vector<kv::reader::SkinRect> monitors;
  ::EnumDisplayMonitors(nullptr, nullptr, AddPickerMonitor, reinterpret_cast<LPARAM>(&monitors));
  POINT& last = LastPosition();
  // Copies, so adjusting the opening place doesn't alter the remembered corner.
  int x = last.x, y = last.y;
  kv::reader::PickerOpenPosition(x, y, monitors);
  // The layout is computed twice. This pass, with a client size of zero, serves only for the
  // window size; once the window has that size, the real client area is measured and the second
  // pass places the children.
  const kv::reader::ColorPickerLayout first =
      kv::reader::ColorPickerDialogLayout(field.Width(), field.Height(), bar.Width(), 0, 0);
  SetWindowPos(nullptr, x, y, first.windowWidth, first.windowHeight, SWP_NOZORDER | SWP_NOACTIVATE);

  CRect client;
  GetClientRect(&client);
  const kv::reader::ColorPickerLayout l = kv::reader::ColorPickerDialogLayout(
      field.Width(), field.Height(), bar.Width(), client.Width(), client.Height());
  m_field.SetType(CMFCColorPickerCtrl::PICKER);
  m_field.SetPalette(&m_palette);
  // Field and bar both start from m_color, so they agree before the first report.
  m_field.SetColor(m_color);
  PlacePickerChild(m_field, l.fieldX, l.fieldY);
  m_bar.SetType(CMFCColorPickerCtrl::LUMINANCE);
  m_bar.SetPalette(&m_palette);
  m_bar.SetColor(m_color);
  m_bar.SetLuminanceBarWidth(10);
  PlacePickerChild(m_bar, l.barX, l.barY);

  PlacePickerChild(&m_line6101, l.line6101);
  PlacePickerChild(GetDlgItem(IDC_PICKER_BAND_TOP), l.band6081);
  m_current.SetColorButton(m_color, 82, 82, Pictures() + L"Draw\\btn_popup_tool_color_selected.bmp");
  PlacePickerChild(m_current, l.swatch.left, l.swatch.top);
  PlacePickerChild(&m_line6103, l.line6103);
  const auto& recent = RecentColors().Entries();
  for (int i = 0; i < 8; ++i) {
    // A null path means no bitmap, so these are drawn as circles. The list must hold at least
    // eight entries.
    m_recent[i].SetColorButton(COLORREF(recent[i]), 34, 34, nullptr);
    m_recent[i].SetMouseCursorHand();
    PlacePickerChild(m_recent[i], l.recentX[i], l.recentY[i]);
  }
  PlacePickerChild(&m_line6099, l.line6099);
  PlacePickerChild(GetDlgItem(IDC_PICKER_BAND_BOTTOM), l.band6082);

  const CString folder = Pictures();
  SetSkinButtonImages(m_completion, l.completion.left, folder + L"btn_popup_completion_nor.png",
                      folder + L"btn_popup_completion_pre.png", l.completion.top, 82, 32, TRUE);
  // The same colour as the brush of the bottom band, so the button's background blends into it.
  m_completion.SetFaceColor(kPickerDialogBack, TRUE);
  m_completion.m_bTransparent = FALSE;
  // The bands lie under the swatches and lines.
  for (int band : {IDC_PICKER_BAND_TOP, IDC_PICKER_BAND_BOTTOM})
    if (HWND h = ::GetDlgItem(m_hWnd, band))
      ::SetWindowPos(h, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return TRUE;
}

// The reporting control is left out of the update because it already shows the colour: a drag in
// the field (2) sets only the bar, a move of the bar (1) only the field, and a recent swatch (0)
// sets both. The early return keeps an uncoloured swatch from replacing m_color.
void CDorvanColorPickerDlg::SetCurrentColor(COLORREF color, int source) {
  if (color == kPickerNoColor) return;
  m_color = color;
  m_current.SetFaceColor(color, TRUE);
  switch (source) {
    case 2:
      m_bar.SetColor(color);
      break;
    case 1:
      m_field.SetColor(color);
      break;
    case 0:
      m_bar.SetColor(color);
      m_field.SetColor(color);
      break;
    default:
      break;
  }
}

LRESULT CDorvanColorPickerDlg::OnColorChanged(WPARAM wParam, LPARAM lParam) {
  SetCurrentColor(COLORREF(wParam), int(lParam));
  return 1;
}

void CDorvanColorPickerDlg::OnRecent(UINT id) {
  // Unsigned, so an id below the first swatch would wrap to a huge value and fail the range test
  // too.
  const UINT i = id - IDC_PICKER_RECENT;
  if (i < 8) SetCurrentColor(m_recent[i].GetFaceColor(), 0);
}

void CDorvanColorPickerDlg::OnOK() {
  kv::reader::RecentColors& recent = RecentColors();
  // A colour joins the list only on completion, not while dragging, and one already listed neither
  // repeats nor changes its place. The swatches are recoloured from the list because adding an
  // entry can shift the others.
  if (!recent.Contains(m_color)) {
    recent.Complete(m_color);
    for (int i = 0; i < 8; ++i)
      if (m_recent[i].m_hWnd) m_recent[i].SetFaceColor(COLORREF(recent.Entries()[i]), TRUE);
  }
  EndDialog(IDOK);
}

void CDorvanColorPickerDlg::OnDestroy() {
  // The rectangle is read while the window still exists. It is in screen coordinates, as
  // OnInitDialog expects, and is kept however the popup was closed.
  CRect window;
  GetWindowRect(&window);
  CModelessDlg::OnDestroy();
  LastPosition() = POINT{window.left, window.top};
}

HBRUSH CDorvanColorPickerDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  // The default handler still sets up the DC; only the bar and the two bands get another brush.
  // Windows uses the brush after the return and doesn't delete it, so both are members that live
  // as long as the dialog.
  HBRUSH brush = CDialogEx::OnCtlColor(dc, wnd, ctlColor);
  const int id = wnd ? wnd->GetDlgCtrlID() : 0;
  // The bar asks with CTLCOLOR_BTN because the MFC colour picker is a button class, while the
  // bands are statics.
  if ((ctlColor == CTLCOLOR_BTN && id == IDC_PICKER_LUMINANCE) ||
      (ctlColor == CTLCOLOR_STATIC && id == IDC_PICKER_BAND_TOP))
    return HBRUSH(m_lightBrush.GetSafeHandle());
  if (ctlColor == CTLCOLOR_STATIC && id == IDC_PICKER_BAND_BOTTOM) return HBRUSH(m_backBrush.GetSafeHandle());
  return brush;
}

// ---- C_ColorToolTip -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(C_ColorToolTip, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

C_ColorToolTip::C_ColorToolTip() {
  LOGFONTW lf = {};
  // Negative, so 14 is the character height without internal leading. If the named face is not
  // installed, GDI picks a substitute, guided by the family and the character set.
  lf.lfHeight = -14;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = ANTIALIASED_QUALITY;
  lf.lfPitchAndFamily = FF_SWISS;
  wcscpy_s(lf.lfFaceName, L"KoPub\uB3CB\uC6C0\uCCB4 Medium");
  m_font.CreateFontIndirect(&lf);
}

C_ColorToolTip::~C_ColorToolTip() {
  // Destroyed here, while the object is still whole, so messages sent during destruction find
  // valid members.
  if (m_hWnd) DestroyWindow();
}

BOOL C_ColorToolTip::Create(CWnd* parent, int width, int height) {
  LPCWSTR windowClass = AfxRegisterWndClass(0, ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)));
  // Without a usable parent the tip is created with no owner.
  HWND owner = parent && ::IsWindow(parent->m_hWnd) ? parent->m_hWnd : nullptr;
  if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, windowClass, L"", WS_POPUP, 0, 0, 1, 1, owner, nullptr))
    return FALSE;
  // Moves the 1 by 1 window to the last stored position. It stays hidden until ShowText, having
  // neither WS_VISIBLE nor a show flag.
  SetWindowPos(nullptr, m_x, m_y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  m_width = width;
  m_height = height;
  return TRUE;
}

void C_ColorToolTip::SetSize(int width, int height) {
  // Before Create the call has no effect, and the size is not remembered.
  if (!m_hWnd) return;
  SetWindowPos(nullptr, m_x, m_y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  m_width = width;
  m_height = height;
}

void C_ColorToolTip::ShowText(int x, int y, const CString& text) {
  // Stored even without a window, so a later Create uses the position. It is in screen
  // coordinates, the tip being a popup.
  m_x = x;
  m_y = y;
  m_text = text;
  if (!m_hWnd) return;
  SetWindowPos(nullptr, x, y, m_width, m_height, SWP_NOZORDER | SWP_NOACTIVATE);
  // Shown without activation, so keyboard focus stays where the user is working.
  if (!IsWindowVisible()) ShowWindow(SW_SHOWNOACTIVATE);
  Invalidate();
  // Paints at once; WM_PAINT otherwise waits behind queued input, and the text would lag while the
  // mouse moves.
  UpdateWindow();
}

void C_ColorToolTip::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT rc;
  GetClientRect(&rc);
  // Fill, frame, then text: each step draws over the one before, so the border would vanish if the
  // fill came later.
  HBRUSH back = ::CreateSolidBrush(m_backColor);
  ::FillRect(dc, &rc, back);
  ::DeleteObject(back);
  HBRUSH border = ::CreateSolidBrush(m_borderColor);
  ::FrameRect(dc, &rc, border);
  ::DeleteObject(border);
  // The stock font must be selected back before EndPaint, since m_font lives on for later paints.
  HGDIOBJ oldFont = ::SelectObject(dc, m_font.GetSafeHandle());
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, m_textColor);
  ::DrawTextW(dc, m_text, m_text.GetLength(), &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  ::SelectObject(dc, oldFont);
  ::EndPaint(m_hWnd, &ps);
}

// OnPaint fills the whole client area, so no erase is needed.
BOOL C_ColorToolTip::OnEraseBkgnd(CDC*) { return TRUE; }
