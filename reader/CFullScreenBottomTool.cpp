/*
 * Runs the reader's bottom bar: a background picture with picture buttons, edit boxes for page,
 * search and zoom, and two sliders that follow the width of the frame. OnInitDialog takes over the
 * dialog's controls and fills the button map; after that each resize goes through ApplyOffsets,
 * which moves buttons and edits, and then LayoutSliders. User input goes to the frame as commands,
 * with the values left in members and text boxes for the getters, and the setters at the end show
 * the outcome. Outside readerMode 1 the bar is a small clip handle with its sliders hidden.
 */
#include "reader/CFullScreenBottomTool.h"

#include <algorithm>

#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CPaintDC.h"
#include "reader/CFullScreenTool.h"
#include "reader/ReaderFrameParts.h"
#include "reader/skin/CImageCommandMap.h"
#include "reader/skin/CSliderTooltip.h"
#include "shell/AppFolders.h"

namespace {

CString Number(int value) { return CString(std::to_wstring(value).c_str()); }

// The prompt is both the text shown in an empty search box and the mark by which OnSearchSetFocus
// knows the box is empty, so both must get it from here.
CString SearchPrompt() {
  CString prompt;
  if (!prompt.LoadString(6017) || prompt.IsEmpty()) prompt = L"Search";
  return prompt;
}

RECT ToRect(const kv::reader::SkinRect& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

BEGIN_MESSAGE_MAP(CFullScreenBottomTool, CFullScreenBar)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_WM_CTLCOLOR()
ON_EN_SETFOCUS(CFullScreenBottomTool::kPageEditId, OnPageEditSetFocus)
ON_EN_SETFOCUS(CFullScreenBottomTool::kSearchEditId, OnSearchSetFocus)
ON_EN_KILLFOCUS(CFullScreenBottomTool::kSearchEditId, OnSearchKillFocus)
ON_BN_CLICKED(CFullScreenBottomTool::kGoButtonId, OnGoClicked)
ON_MESSAGE(CBitmapSlider::kDragMessage, OnSliderDrag)
ON_MESSAGE(CBitmapSlider::kChangedMessage, OnSliderChanged)
END_MESSAGE_MAP()

CFullScreenBottomTool::CFullScreenBottomTool()
    : CFullScreenBar(kTemplate, nullptr),
      m_pageEdit(nullptr, 32801),
      m_searchEdit(nullptr, 23341),
      m_zoomEdit(nullptr, 0) {}

// Reads the skin before there is a window. The split values are raw at this point; ApplyOffsets
// clamps them once the background picture's size is known, and LayoutButtons replaces the
// transparency and key colour.
CFullScreenBottomTool::CFullScreenBottomTool(CWnd* frame, const CString& skinFile, int alignment)
    : CFullScreenBar(kTemplate, frame),
      m_pageEdit(frame, 32801),
      m_searchEdit(frame, 23341),
      m_zoomEdit(frame, 0),
      m_skinFile(skinFile) {
  m_map = CreateImageCommandMap();
  const ReaderBarSkin skin = ReadReaderBarSkin(skinFile, alignment, m_cropMode);
  skinAlignment = skin.alignment;
  m_splitX = skin.splitX;
  m_splitY = skin.splitY;
  m_cropMode = skin.cropMode;
  m_transparency = skin.transparency;
  m_transparentColor = skin.color;
  m_useColorKey = skin.useColorKey;
  m_searchEdit.m_focusOnClick = TRUE;
  m_zoomEdit.m_focusOnClick = TRUE;
}

// The bar owns m_map, whether the constructor or CreateBar made it.
CFullScreenBottomTool::~CFullScreenBottomTool() {
  m_closing = TRUE;
  delete m_map;
}

// Measures the frame, not the bar, so the width class follows the reader window; 0 means there is
// no frame window.
int CFullScreenBottomTool::FrameClientWidth() const {
  CWnd* frame = Frame();
  if (!frame || !frame->GetSafeHwnd()) return 0;
  RECT client;
  frame->GetClientRect(&client);
  return client.right - client.left;
}

BOOL CFullScreenBottomTool::CreateBar(CWnd* frame) {
  // A null frame keeps the one given to the constructor.
  if (frame) m_frame = frame;
  if (!m_map) m_map = CreateImageCommandMap();
  if (!Create(kTemplate, frame)) return FALSE;
  if (readerMode == 1) SetEditButtonCaption(SearchPrompt());
  return TRUE;
}

BOOL CFullScreenBottomTool::OnInitDialog() {
  CDialog::OnInitDialog();
  // Must be set before BuildButtons: the layout calls ApplyOffsets, which returns at once while
  // this is FALSE. Until here it also keeps early WM_SIZE and WM_PAINT messages from touching
  // controls that are not attached yet.
  m_built = TRUE;
  m_pageSlider.SubclassDlgItem(kPageSliderId, this);
  m_zoomSlider.SubclassDlgItem(kZoomSliderId, this);
  m_pageEdit.SubclassDlgItem(kPageEditId, this);
  m_searchEdit.SubclassDlgItem(kSearchEditId, this);
  m_zoomEdit.SubclassDlgItem(kZoomEditId, this);
  m_zoomText.SubclassDlgItem(kZoomTextId, this);
  if (m_pageEdit.m_hWnd) m_pageEdit.SetLimitText(UINT(kv::reader::kPageEditTextLimit));
  for (CBitmapSlider* slider : {&m_pageSlider, &m_zoomSlider}) slider->SetMargin();
  BuildButtons();
  SetBackgroundStyle(5);
  // Comes after BuildButtons because LayoutButtons decides the key colour: green for the full bar,
  // grey for the clip handle.
  if (LayeredWindowsAvailable()) {
    if (m_transparency < 100)
      SetTransparency(kv::reader::SkinTransparencyAlpha(m_transparency), m_transparentColor, m_useColorKey);
    else if (m_useColorKey)
      SetTransparency(255, m_transparentColor, m_useColorKey);
  }
  // The zoom slider's two-part scale puts 100 % in the middle of its track.
  m_zoomSlider.m_bScaled = TRUE;
  // The clip handle of these modes has no place for the edits.
  if (readerMode == 2 || readerMode == 3)
    for (CWnd* edit : {static_cast<CWnd*>(&m_searchEdit), static_cast<CWnd*>(&m_pageEdit),
                       static_cast<CWnd*>(&m_zoomEdit)})
      if (edit->m_hWnd) edit->ShowWindow(SW_HIDE);
  return TRUE;
}

// Empties the map and lets LayoutButtons fill it. LayoutButtons adds buttons only when the width
// class differs from m_widthClass, so this has to run before a layout has stored the current
// class.
void CFullScreenBottomTool::BuildButtons() {
  if (!m_map) return;
  m_map->RemoveAll();
  m_map->m_buttonOwner = GetParent();
  LayoutButtons(1);
  if (readerMode == 1 && m_pageEdit.m_hWnd && m_searchEdit.m_hWnd && m_zoomEdit.m_hWnd && m_zoomText.m_hWnd) {
    // A font that already has a handle is kept, since controls may be using it. Both sizes are
    // made here, and LayoutSliders later picks one by width class.
    const auto make = [](CFont& font, int height) {
      if (!font.GetSafeHandle())
        font.CreateFont(height, 0, 0, 0, 700, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, L"KoPub돋움체 Medium");
    };
    make(m_smallFont, 10);
    make(m_wideFont, 14);
    for (CWnd* c : {static_cast<CWnd*>(&m_pageEdit), static_cast<CWnd*>(&m_searchEdit),
                    static_cast<CWnd*>(&m_zoomEdit), static_cast<CWnd*>(&m_zoomText)})
      c->SetFont(&m_wideFont);
  }
}

// Gives both sliders their pictures for the width class and the lock state in m_unlocked. Only the
// page track has a separate active picture; the other parts pass the same file twice.
void CFullScreenBottomTool::SetSliderPictures(kv::reader::BarWidthClass cls) {
  const kv::reader::BottomBarPictures p = kv::reader::BottomPictures(cls, m_unlocked == 1);
  const CString folder = GetResourcesFolder();
  m_pageSlider.SetBitmapChannel(folder + p.pageTrack.c_str(), folder + p.pageTrackActive.c_str());
  m_pageSlider.SetBitmapThumb(folder + p.pageThumb.c_str(), folder + p.pageThumb.c_str());
  m_zoomSlider.SetBitmapChannel(folder + p.zoomTrack.c_str(), folder + p.zoomTrack.c_str());
  m_zoomSlider.SetBitmapThumb(folder + p.zoomThumb.c_str(), folder + p.zoomThumb.c_str());
}

// Works in two steps in readerMode 1: the background and hover pictures are reloaded on every
// call, so a change of lock shows at once, while buttons and slider places are rebuilt only when
// the width class changes. Other modes build the clip handle once.
void CFullScreenBottomTool::LayoutButtons(int unlocked) {
  // Set ahead of the early return, so these values replace those from the skin even when there is
  // no frame to lay out for.
  m_transparency = 100;
  m_transparentColor = RGB(0, 255, 0);
  m_useColorKey = TRUE;
  CWnd* frame = Frame();
  if (!m_map || !frame || !frame->GetSafeHwnd()) return;
  const int clientWidth = FrameClientWidth();
  const CString folder = GetResourcesFolder();
  if (readerMode == 1) {
    const kv::reader::BarWidthClass cls = kv::reader::BarWidthClassOf(clientWidth);
    const kv::reader::BottomBarPictures p = kv::reader::BottomPictures(cls, unlocked == 1);
    // The lock follows at once: new pictures for the buttons there are.
    if (!CDialogSK::SetBackgroundImage(folder + p.background.c_str())) FreeBackground();
    m_map->LoadStateBitmap(1, folder + p.hover.c_str());
    m_map->LoadStateBitmap(2, folder + p.hover.c_str());
    if (m_hWnd) Invalidate();
    // Resizing within one class skips the rebuild; the existing buttons are then only shifted by
    // ApplyOffsets.
    if (int(cls) != m_widthClass) {
      m_widthClass = int(cls);
      ++m_buildCount;
      if (m_pageSlider.m_hWnd) m_pageSlider.ShowWindow(SW_HIDE);
      if (m_zoomSlider.m_hWnd) m_zoomSlider.ShowWindow(SW_HIDE);
      const int margin = kv::reader::BottomBarMargin(clientWidth, m_bitmapWidth);
      m_map->RemoveAll();
      for (const kv::reader::BarButton& b : kv::reader::BottomButtons(cls)) {
        if (CImageCommandButton* button =
                CImageCommandButton::Create(ToRect(b.rect), frame, WM_COMMAND, b.commandId, b.toggle)) {
          button->m_notifyOwner = frame;
          m_map->AddButton(button);
        }
      }
      // Remembered for LayoutSliders, which passes it to PageSliderPlaceOnResize on later size
      // changes.
      m_pageSliderLeft = cls == kv::reader::BarWidthClass::kWide ? 204 : 162;
      if (m_pageSlider.m_hWnd && m_zoomSlider.m_hWnd) {
        const kv::reader::SliderPlace page = kv::reader::PageSliderPlaceOnBuild(cls, margin);
        const kv::reader::SliderPlace zoom = kv::reader::ZoomSliderPlace(cls, margin);
        const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW;
        m_pageSlider.SetWindowPos(nullptr, page.x, page.y, page.width, page.height, flags);
        m_zoomSlider.SetWindowPos(nullptr, zoom.x, zoom.y, zoom.width, zoom.height, flags);
        // Follows the SetWindowPos calls because the thumbs take their size from the track.
        SetSliderPictures(cls);
        m_pageSlider.m_nMin = 1;
        m_pageSlider.m_nMax = pageCount;
        // A rebuilt page slider starts at 1 and gets its page from the next SetPageNumber,
        // SetPageText or SetPageValue; the zoom slider takes the stored m_zoomPercent right away.
        m_pageSlider.SetPos(1);
        m_pageSlider.m_bDrawFocusRect = FALSE;
        m_zoomSlider.m_nMin = 1;
        m_zoomSlider.m_nMax = 400;
        m_zoomSlider.m_bDrawFocusRect = FALSE;
        m_zoomSlider.SetPos(m_zoomPercent);
      }
      // The new buttons need their offsets now, and the edits must move over them; a rebuild
      // started by SetRangeOption has no WM_SIZE after it to do this.
      if (m_hWnd) {
        RECT own;
        GetClientRect(&own);
        ApplyOffsets(own.right, own.bottom);
      }
    }
  } else {
    m_transparentColor = RGB(119, 119, 119);
    for (CBitmapSlider* slider : {&m_pageSlider, &m_zoomSlider}) {
      slider->m_bEnable = TRUE;
      if (slider->m_hWnd) slider->ShowWindow(SW_HIDE);
    }
    // In these modes m_widthClass is only a mark that the handle is built: the first pass stores 1
    // and later passes leave pictures and buttons alone, whatever the width.
    if (m_widthClass != 1) {
      m_widthClass = 1;
      ++m_buildCount;
      const kv::reader::BarPictures p = kv::reader::ClipHandlePictures(gReaderApp.courseKind, skinAlignment);
      if (!CDialogSK::SetBackgroundImage(folder + p.normal.c_str())) FreeBackground();
      m_map->LoadStateBitmap(1, folder + p.hover.c_str());
      m_map->LoadStateBitmap(2, folder + p.hover.c_str());
      m_map->RemoveAll();
      for (const kv::reader::BarButton& b :
           kv::reader::ClipHandleButtons(gReaderApp.courseKind, m_bitmapWidth, skinAlignment)) {
        if (CImageCommandButton* button =
                CImageCommandButton::Create(ToRect(b.rect), frame, WM_COMMAND, b.commandId, b.toggle)) {
          button->m_notifyOwner = frame;
          m_map->AddButton(button);
        }
      }
    }
  }
  // Made once, hidden, when both the bar and the page slider have windows. The slider only borrows
  // the pointer, so OnDestroy clears it there too.
  if (!m_pSliderTip && m_hWnd && m_pageSlider.m_hWnd) {
    m_pSliderTip = new CSliderTooltip(this);
    m_pSliderTip->m_autoDelete = TRUE;
    if (m_pSliderTip->Create(CSliderTooltip::kTemplateId, this)) {
      m_pSliderTip->ShowWindow(SW_HIDE);
      m_pageSlider.m_pTooltip = m_pSliderTip;
    } else {
      // Back to null, so that the next layout tries again and the slider never gets a tip without
      // a window.
      delete m_pSliderTip;
      m_pSliderTip = nullptr;
    }
  }
}

// Places the sliders for the current frame width and renews their pictures, fonts, ranges and
// positions. LayoutButtons runs first because it may load another background, and the margin is
// computed from that picture's width.
void CFullScreenBottomTool::LayoutSliders() {
  if (readerMode != 1 || !m_pageSlider.m_hWnd || !m_zoomSlider.m_hWnd) return;
  if (m_unlocked == 0 || m_unlocked == 1) LayoutButtons(m_unlocked);
  const int clientWidth = FrameClientWidth();
  const int margin = kv::reader::BottomBarMargin(clientWidth, m_bitmapWidth);
  // The class is chosen by width alone here: 1215 gives kSmall, 1216 gives kWide.
  const kv::reader::BarWidthClass cls =
      clientWidth >= 1216 ? kv::reader::BarWidthClass::kWide : kv::reader::BarWidthClass::kSmall;
  const kv::reader::BottomBarPictures p = kv::reader::BottomPictures(cls, m_unlocked == 1);
  const CString folder = GetResourcesFolder();
  const kv::reader::SliderPlace page =
      kv::reader::PageSliderPlaceOnResize(clientWidth, margin, m_pageSliderLeft);
  const kv::reader::SliderPlace zoom = kv::reader::ZoomSliderPlace(cls, margin);
  const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  m_pageSlider.SetWindowPos(nullptr, page.x, page.y, page.width, page.height, flags);
  m_pageSlider.SetBitmapChannel(folder + p.pageTrack.c_str(), folder + p.pageTrackActive.c_str());
  m_zoomSlider.SetWindowPos(nullptr, zoom.x, zoom.y, zoom.width, zoom.height, flags);
  m_zoomSlider.SetBitmapChannel(folder + p.zoomTrack.c_str(), folder + p.zoomTrack.c_str());
  // The handles again: they take the track's new size.
  m_pageSlider.SetBitmapThumb(folder + p.pageThumb.c_str(), folder + p.pageThumb.c_str());
  m_zoomSlider.SetBitmapThumb(folder + p.zoomThumb.c_str(), folder + p.zoomThumb.c_str());
  CFont& font = cls == kv::reader::BarWidthClass::kWide ? m_wideFont : m_smallFont;
  if (font.GetSafeHandle())
    for (CWnd* c : {static_cast<CWnd*>(&m_pageEdit), static_cast<CWnd*>(&m_searchEdit),
                    static_cast<CWnd*>(&m_zoomEdit), static_cast<CWnd*>(&m_zoomText)})
      if (c->m_hWnd) c->SetFont(&font, FALSE);
  m_pageSlider.m_nMin = 1;
  m_pageSlider.m_nMax = pageCount;
  // Setting the same position again applies it to the new range and track size.
  m_pageSlider.SetPos(m_pageSlider.m_nPos);
  m_zoomSlider.m_nMin = 1;
  m_zoomSlider.m_nMax = 400;
  m_zoomSlider.SetPos(m_zoomPercent);
  if (m_zoomText.m_hWnd) m_zoomText.SetWindowText(Number(m_zoomPercent) + L" %");
}

// Lays a control over a button's shifted rectangle, drawn in by the given insets. With insets 0,
// 8, 8, 0 a button at (10, 0)-(60, 30) puts the control at (10, 8)-(52, 30). Without the control
// or the button nothing moves.
void CFullScreenBottomTool::MoveOver(CWnd& control, UINT buttonId, int left, int top, int right, int bottom) {
  if (!control.m_hWnd || !m_map) return;
  CImageCommandButton* button = m_map->FindButton(WM_COMMAND, buttonId);
  if (!button) return;
  RECT r = button->MovedRect();
  r.left += left;
  r.top += top;
  r.right -= right;
  r.bottom -= bottom;
  RECT now;
  control.GetWindowRect(&now);
  ScreenToClient(&now);
  // Compared first so that a layout that changes nothing does not move, and so repaint, the
  // control.
  if (!::EqualRect(&now, &r)) control.MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// ApplyOffsets comes first for the buttons there are; if LayoutSliders then crosses into another
// width class, LayoutButtons rebuilds them and applies the offsets again itself.
void CFullScreenBottomTool::OnSize(UINT type, int cx, int cy) {
  CDialogSK::OnSize(type, cx, cy);
  if (!m_built || !m_map) return;
  ApplyOffsets(cx, cy);
  LayoutSliders();
}

// Shifts the buttons for a bar of cx by cy, then moves the edits and the zoom text over the
// buttons that mark their places. The order matters, because MovedRect must already include the
// new offset.
void CFullScreenBottomTool::ApplyOffsets(int cx, int cy) {
  if (!m_built || !m_map) return;
  m_cropMode = 1;
  m_splitX = kv::reader::ClampBarSplit(m_splitX, m_bitmapWidth);
  m_splitY = kv::reader::ClampBarSplit(m_splitY, m_bitmapHeight);
  // Spare width is halved and spare height is used whole: a 1200 by 50 picture in a 1301 by 60 bar
  // gives dx 50 and dy 10. A bar smaller than the picture gives 0, never a negative shift.
  const int dx = cx >= m_bitmapWidth ? (cx - m_bitmapWidth) / 2 : 0;
  const int dy = cy > m_bitmapHeight ? cy - m_bitmapHeight : 0;
  m_map->SetOffset(1, m_splitX, m_splitY, dx, dy);
  MoveOver(m_pageEdit, 1099, 0, 8, 8, 0);
  MoveOver(m_searchEdit, 591, 8, 8, 8, 0);
  MoveOver(m_zoomEdit, 6111, 8, 8, 8, 0);
  // This button is only a place holder: it stays hidden and m_zoomText is put on its rectangle.
  if (CImageCommandButton* zoom = m_map->FindButton(WM_COMMAND, 6237)) {
    zoom->m_visible = FALSE;
    const RECT r = zoom->MovedRect();
    // For a button at (100, 5)-(180, 35) this gives (103, 15)-(167, 37): 16 narrower and 8 lower
    // in height than the button, and reaching 2 below its bottom edge.
    const RECT want = {r.left + 3, r.top + 10, r.left + 3 + (r.right - r.left) - 16,
                       r.top + 10 + (r.bottom - r.top) - 8};
    if (m_zoomText.m_hWnd) {
      RECT now;
      m_zoomText.GetWindowRect(&now);
      ScreenToClient(&now);
      if (!::EqualRect(&now, &want))
        m_zoomText.MoveWindow(want.left, want.top, want.right - want.left, want.bottom - want.top);
    }
  }
  CWnd* frame = Frame();
  // Exactly one of the buttons 32932 and 32933 shows, by whether the frame is maximised. With no
  // frame window it counts as not maximised.
  const bool maximised = frame && frame->GetSafeHwnd() && ::IsZoomed(frame->GetSafeHwnd());
  if (CImageCommandButton* b = m_map->FindButton(WM_COMMAND, 32932)) b->m_visible = !maximised;
  if (CImageCommandButton* b = m_map->FindButton(WM_COMMAND, 32933)) b->m_visible = maximised;
}

void CFullScreenBottomTool::OnPaint() {
  // Constructed before the early return, because BeginPaint is what validates the window; without
  // it Windows would keep sending WM_PAINT.
  CPaintDC paint(this);
  if (!m_built || !m_map) return;
  m_map->DrawAll(&paint);
  // The sliders lie over the bar: only the part of them it painted over is theirs to paint
  // again (each window's paint costs a copy of the whole layered bar under Wine).
  for (CBitmapSlider* slider : {&m_pageSlider, &m_zoomSlider}) {
    if (!slider->m_hWnd || !slider->IsWindowVisible()) continue;
    RECT r, part;
    slider->GetWindowRect(&r);
    ScreenToClient(&r);
    // The overlap is turned into the slider's own coordinates: a slider from x 200 to 400 and a
    // painted area from 0 to 250 overlap at 200 to 250, which becomes 0 to 50 in the slider.
    if (!::IntersectRect(&part, &r, &paint.m_ps.rcPaint)) continue;
    ::OffsetRect(&part, -r.left, -r.top);
    slider->InvalidateRect(&part, FALSE);
  }
}

// The button map gets the mouse first here and in the move and release handlers; only what it does
// not take goes on to the default handling.
void CFullScreenBottomTool::OnLButtonDown(UINT flags, CPoint point) {
  if (m_built && m_map && m_map->OnLButtonDown(point.x, point.y)) return;
  CDialogSK::OnLButtonDown(flags, point);
}

void CFullScreenBottomTool::OnMouseMove(UINT, CPoint point) {
  if (m_built && m_map && m_map->OnMouseMove(point.x, point.y)) return;
  Default();
}

void CFullScreenBottomTool::OnLButtonUp(UINT, CPoint point) {
  if (m_built && m_map && m_map->OnLButtonUp(point.x, point.y)) return;
  Default();
}

void CFullScreenBottomTool::OnDestroy() {
  m_closing = TRUE;
  // Cleared before the tip window is destroyed, so the slider can't reach a tip that is going
  // away. The tip was made with m_autoDelete, so it is not deleted here.
  m_pageSlider.m_pTooltip = nullptr;
  if (m_pSliderTip && m_pSliderTip->m_hWnd) m_pSliderTip->DestroyWindow();
  m_pSliderTip = nullptr;
  CDialogSK::OnDestroy();
}

// Enter and Escape reach a dialog as OK and Cancel. Both are ignored until m_closing is set, so
// neither key can close the bar while the reader is in use.
void CFullScreenBottomTool::OnOK() {
  if (m_closing) CDialogSK::OnOK();
}

void CFullScreenBottomTool::OnCancel() {
  if (m_closing) CDialogSK::OnCancel();
}

// Turns Enter in one of the edits into a request to the frame, before the dialog could treat it as
// its default button. Elsewhere in the bar Enter returns FALSE and is dispatched as an ordinary
// key, and Escape is swallowed until the bar is closing.
BOOL CFullScreenBottomTool::PreTranslateMessage(MSG* msg) {
  if (!m_built) return CWnd::PreTranslateMessage(msg);
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
    CWnd* frame = Frame();
    const int id = ::GetDlgCtrlID(msg->hwnd);
    if (id == 32801) {
      if (frame) frame->PostMessage(WM_COMMAND, 32801, 0);
      return TRUE;
    }
    if (msg->hwnd == m_searchEdit.m_hWnd) {
      if (frame) frame->SendMessage(WM_COMMAND, 23341, 0);
      return TRUE;
    }
    if (msg->hwnd == m_zoomEdit.m_hWnd) {
      // The flag makes GetZoomBoxText and ReadControls use the typed text, and it holds only
      // during this call. The message must therefore be sent, not posted: a posted one would be
      // handled after the flag is cleared.
      m_zoomFromEdit = TRUE;
      if (frame) frame->SendMessage(kZoomTypedMessage, 0, 0);
      m_zoomFromEdit = FALSE;
      return TRUE;
    }
    return FALSE;
  }
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE && !m_closing) return TRUE;
  return CDialogSK::PreTranslateMessage(msg);
}

void CFullScreenBottomTool::OnPageEditSetFocus() {
  CString text;
  m_pageEdit.GetWindowText(text);
  m_pageEdit.SetSel(
      0, kv::reader::PageEditSelectionEnd(std::wstring_view(text.GetString(), size_t(text.GetLength()))));
}

// Text equal to the prompt counts as empty, so a user's own entry that matches it is cleared as
// well.
void CFullScreenBottomTool::OnSearchSetFocus() {
  if (readerMode != 1) return;
  CString text;
  m_searchEdit.GetWindowText(text);
  if (text == SearchPrompt()) m_searchEdit.SetWindowText(L"");
}

void CFullScreenBottomTool::OnSearchKillFocus() {
  if (readerMode != 1) return;
  CString text;
  m_searchEdit.GetWindowText(text);
  if (text.IsEmpty()) m_searchEdit.SetWindowText(SearchPrompt());
}

void CFullScreenBottomTool::OnGoClicked() {
  if (CWnd* frame = Frame()) frame->PostMessage(WM_COMMAND, 32801, 0);
}

// While a thumb is dragged only the text follows; no command goes to the frame until
// OnSliderChanged.
LRESULT CFullScreenBottomTool::OnSliderDrag(WPARAM id, LPARAM position) {
  if (id == kPageSliderId && m_pageEdit.m_hWnd) {
    // The offset turns a slider position into the number shown to the user: offset 4 at position
    // 10 shows 14. The sum is made in 64 bits so that it can't overflow an int.
    const long long shown = static_cast<long long>(m_pageSlider.m_nDisplayOffset) + int(position);
    m_pageEdit.SetWindowText(CString(std::to_wstring(shown).c_str()));
  } else if (id == kZoomSliderId && m_zoomText.m_hWnd) {
    m_zoomText.SetWindowText(Number(int(position)) + L" %");
  }
  return 0;
}

LRESULT CFullScreenBottomTool::OnSliderChanged(WPARAM id, LPARAM position) {
  CWnd* frame = Frame();
  if (id == kPageSliderId) {
    m_pageSlider.Invalidate();
    // Stored before the command is posted, so the value is there when the frame handles it. Enter
    // in the page box and the go button post the same 32801.
    m_pageSliderValue = int(position);
    if (frame) frame->PostMessage(WM_COMMAND, 32801, 0);
  } else if (id == kZoomSliderId) {
    m_zoomSlider.Invalidate();
    // m_zoomPercent stays as it was until RefreshControls or SetZoomSlider sets it; a layout
    // before then puts the slider back to the old percentage.
    m_zoomSliderValue = int(position);
    if (m_zoomText.m_hWnd) m_zoomText.SetWindowText(Number(int(position)) + L" %");
    if (frame) frame->PostMessage(WM_COMMAND, 6238, 0);
  }
  return 0;
}

// The edits get a white ground and the zoom text none, so that the bar's picture shows through it.
// The zoom text is matched by handle because it does not ask with CTLCOLOR_EDIT. The brushes are
// stock objects and need no deleting.
HBRUSH CFullScreenBottomTool::OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) {
  const HWND control = wnd ? wnd->GetSafeHwnd() : nullptr;
  const HDC hdc = dc ? dc->GetSafeHdc() : nullptr;
  if (hdc && (kind == CTLCOLOR_EDIT || control == m_zoomText.m_hWnd)) {
    ::SetBkMode(hdc, TRANSPARENT);
    if (control == m_pageEdit.m_hWnd || control == m_searchEdit.m_hWnd || control == m_zoomEdit.m_hWnd ||
        control == m_zoomText.m_hWnd)
      ::SetTextColor(hdc, RGB(89, 89, 89));
    if (control == m_zoomText.m_hWnd) return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    return static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
  }
  if (hdc && control && ::GetDlgCtrlID(control) == 1205) {
    ::SetBkMode(hdc, TRANSPARENT);
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
  }
  return CDialogSK::OnCtlColor(dc, wnd, kind);
}

// --- what the frame asks

void CFullScreenBottomTool::SetEditButtonCaption(const CString& text) {
  if (m_searchEdit.m_hWnd) m_searchEdit.SetWindowText(text);
}

// Before the bar is built the value is only stored; LayoutSliders applies a stored 0 or 1 on the
// next size change.
void CFullScreenBottomTool::SetRangeOption(int value) {
  if (value == m_unlocked) return;
  m_unlocked = value;
  if (m_built && readerMode == 1) LayoutButtons(m_unlocked);
}

// Shows a plain page number: page 12 of 120 puts "12" in the box and "/ 120" on the button beside
// it.
void CFullScreenBottomTool::SetPageNumber(int page, int total) {
  if (m_map)
    if (CImageCommandButton* b = m_map->FindButton(WM_COMMAND, 32914)) b->SetCaption(L"/ " + Number(total));
  if (m_pageEdit.m_hWnd) m_pageEdit.SetWindowText(Number(page));
  // A plain number needs no offset; one left over from SetPageText would make the next drag show
  // shifted numbers.
  m_pageSlider.m_nDisplayOffset = 0;
  m_pageSlider.SetPos(page);
  if (m_zoomText.m_hWnd) m_zoomText.SetWindowText(Number(m_zoomPercent) + L" %");
  m_zoomSlider.m_nDisplayOffset = 0;
  m_zoomSlider.SetPos(m_zoomPercent);
}

// Shows a page by its printed label. The box holds the label, so the button caption carries the
// real position: page 5 of 120 gives "5/120".
void CFullScreenBottomTool::SetPageText(const CString& label, int page, int total) {
  if (m_map)
    if (CImageCommandButton* b = m_map->FindButton(WM_COMMAND, 32914))
      b->SetCaption(Number(page) + L"/" + Number(total));
  const std::wstring_view text(label.GetString(), size_t(label.GetLength()));
  if (m_pageEdit.m_hWnd) m_pageEdit.SetWindowText(kv::reader::CutPageEditText(text).c_str());
  // OnSliderDrag adds this to the slider position so that the numbers shown in a drag follow the
  // label.
  m_pageSlider.m_nDisplayOffset = kv::reader::PageLabelDisplayOffset(text, page);
  m_pageSlider.SetPos(page);
  if (m_pageEdit.m_hWnd) m_pageEdit.UpdateWindow();
}

void CFullScreenBottomTool::ShowPageDisplay(const CString& label, int page, int count) {
  if (label.IsEmpty())
    SetPageNumber(page, count);
  else
    SetPageText(label, page, count);
}

CString CFullScreenBottomTool::GetPageBoxText() {
  CString text;
  if (m_pageEdit.m_hWnd) m_pageEdit.GetWindowText(text);
  return text;
}

void CFullScreenBottomTool::SetPageBoxText(const CString& text) {
  if (m_pageEdit.m_hWnd)
    m_pageEdit.SetWindowText(
        kv::reader::CutPageEditText(std::wstring_view(text.GetString(), size_t(text.GetLength()))).c_str());
}

void CFullScreenBottomTool::SetPageValue(int page) { m_pageSlider.SetPos(page); }

// The range goes in before the position is set again, so SetPos works with the new count. The
// layouts also read pageCount and would otherwise bring back the old range.
void CFullScreenBottomTool::SetPageCount(int count) {
  pageCount = count;
  m_pageSlider.m_nMin = 1;
  m_pageSlider.m_nMax = count;
  m_pageSlider.SetPos(m_pageSlider.m_nPos);
}

// Returns the raw typed text while Enter in the zoom edit is being handled; at other times it
// returns the shown text, which normally ends in " %", as in "150 %".
CString CFullScreenBottomTool::GetZoomBoxText() {
  CString text;
  if (m_zoomFromEdit && m_zoomEdit.m_hWnd)
    m_zoomEdit.GetWindowText(text);
  else if (m_zoomText.m_hWnd)
    m_zoomText.GetWindowText(text);
  return text;
}

// Carries zoomValue to the controls; ReadControls is the other direction. Setting m_zoomPercent
// too keeps the next layout from restoring the old zoom.
void CFullScreenBottomTool::RefreshControls() {
  m_zoomPercent = zoomValue;
  m_zoomSlider.SetPos(zoomValue);
  if (m_zoomText.m_hWnd) m_zoomText.SetWindowText(Number(zoomValue) + L" %");
}

// Takes the typed zoom only while Enter in the zoom edit is being handled. A result of 0 or less
// leaves zoomValue unchanged, and the display waits for RefreshControls.
void CFullScreenBottomTool::ReadControls() {
  if (!m_zoomFromEdit || !m_zoomEdit.m_hWnd) return;
  CString text;
  m_zoomEdit.GetWindowText(text);
  const int value =
      kv::reader::TypedZoomPercent(std::wstring_view(text.GetString(), size_t(text.GetLength())));
  if (value > 0) zoomValue = value;
}

// The maximum given here lasts until the next LayoutSliders or rebuild, which sets 400 again. The
// zoom text is not touched.
void CFullScreenBottomTool::SetZoomSlider(int percent, int maximum) {
  m_zoomPercent = percent;
  m_zoomSlider.m_nMax = maximum;
  m_zoomSlider.SetPos(percent);
}

void CFullScreenBottomTool::SetZoomText(const CString& text) {
  if (m_zoomText.m_hWnd) m_zoomText.SetWindowText(text);
  // The zoom text is drawn without a ground of its own, so the bar must paint beneath it to remove
  // the old characters.
  if (m_hWnd) Invalidate();
}

// In screen coordinates, for placing other windows by the button; an empty CRect when the bar or
// the button does not exist.
CRect CFullScreenBottomTool::SearchButtonRect() {
  if (!m_map || !m_hWnd) return CRect();
  CImageCommandButton* b = m_map->FindButton(WM_COMMAND, 23341);
  if (!b) return CRect();
  RECT r = b->MovedRect();
  ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return CRect(r);
}

// The middle of the button's top edge: left 600 and right 641 give x 620.
POINT CFullScreenBottomTool::GetSearchButtonAnchor() {
  const CRect r = SearchButtonRect();
  return {(r.left + r.right) / 2, r.top};
}

// Returns the box as it stands, so a box the user has not filled gives the prompt text, not an
// empty string.
CString CFullScreenBottomTool::GetSearchText() {
  CString text;
  if (m_searchEdit.m_hWnd) m_searchEdit.GetWindowText(text);
  return text;
}
