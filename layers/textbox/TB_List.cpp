/*
 * Draws the list into an off-screen bitmap and hands mouse, key and timer messages to the model,
 * whose returned step says which timers to run and whether to redraw. OnPaint only copies the
 * bitmap, so a change of items, colours or selection shows after Redraw, not before. Items are
 * added before ShowAt, which fits the font to them and places the window. Results go to the owner
 * or the parent as WM_USER + 100 messages.
 */
#include "layers/textbox/TB_List.h"

#include "layers/textbox/TB_Combo.h"
#include "layers/textbox/TB_Keys.h"
#include "platform/mfc/window/CPaintDC.h"

namespace {

bool listKeyDown(int vk) { return ::GetKeyState(vk) < 0; }

RECT listRect(const TB_Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

void fill(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = ::CreateSolidBrush(colour);
  ::FillRect(dc, &r, brush);
  ::DeleteObject(brush);
}

TB_FontDesc defaultListFont() {
  TB_FontDesc f;
  f.face = u"돋움";
  f.height = 100;
  f.weight = 600;
  return f;
}

}  // namespace

BEGIN_MESSAGE_MAP(TB_List, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_TIMER()
ON_WM_KEYDOWN()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

TB_List::TB_List()
    : logFont(defaultListFont()),
      content(&measurer, TBF_JUSTIFY | TBF_FIT | TBF_VCENTER | TBF_SINGLELINE, &logFont, 0, 0, 100, 100) {}

TB_List::~TB_List() {
  // The window goes first, while the members its message handlers use still exist.
  if (m_hWnd) DestroyWindow();
  if (backBuffer) ::DeleteObject(backBuffer);
}

BOOL TB_List::CreateList(CWnd* parent, LPCWSTR name, UINT id) {
  // Created with no area and without WS_VISIBLE. ShowAt sizes the window but does not show it, so
  // the caller does that.
  return Create(nullptr, name, WS_CHILD | WS_DISABLED, {0, 0, 0, 0}, parent, id);
}

void TB_List::ResetContent() { model.items.clear(); }

int TB_List::AddItem(const std::u16string& text, bool selected) {
  model.items.push_back({text, selected, {}});
  return model.Count() - 1;
}

int TB_List::ShowAt(int top) {
  content.logFont = logFont;
  model.fontHeight = logFont.height;
  // The fit comes before placement and drawing because it sets the item height and the transform
  // that PaintItems uses.
  model.FitItemFont(content);
  RECT parent = {};
  if (HWND p = ::GetParent(m_hWnd)) ::GetClientRect(p, &parent);
  if (!model.ShowAt(top, {parent.left, parent.top, parent.right, parent.bottom})) return 0;
  const TB_Rect& w = model.windowRect;
  ::MoveWindow(m_hWnd, w.left, w.top, w.Width(), w.Height(), TRUE);
  Redraw();
  return 1;
}

int TB_List::SelectItem(int index) {
  model.SelectItem(index);
  Redraw();
  return index;
}

int TB_List::GetSelItems(int* out, int max) const {
  std::vector<int> selected = model.GetSelItems();
  // Without a buffer the answer is the total number selected, so a caller can ask for the size
  // first. With five selected and max 3, the first three indices are copied and 3 is returned.
  if (out && max > 0) {
    int n = (int)selected.size() < max ? (int)selected.size() : max;
    for (int i = 0; i < n; ++i) out[i] = selected[i];
    return n;
  }
  return (int)selected.size();
}

void TB_List::Redraw() {
  // An empty list keeps its former bitmap; clearing the items alone does not blank the window.
  if (!m_hWnd || model.items.empty()) return;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  if (client.right <= 0 || client.bottom <= 0) return;
  HDC window = ::GetDC(m_hWnd);
  HDC dc = ::CreateCompatibleDC(window);
  HBITMAP bitmap = ::CreateCompatibleBitmap(window, client.right, client.bottom);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  fill(dc, client, borderColor);
  RECT inner = client;
  ::InflateRect(&inner, -model.borderWidth, -model.borderWidth);
  fill(dc, inner, backColor);
  ::IntersectClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
  PaintItems(dc);
  // An arrow appears only where there is something to scroll to. With 10 items and a page of 4,
  // topIndex 0 shows just the down arrow and topIndex 6 just the up arrow.
  if (model.pageSize < model.Count()) {
    if (model.topIndex > 0) PaintArrow(dc, model.upArrowRect, true);
    if (model.pageSize < model.Count() - model.topIndex) PaintArrow(dc, model.downArrowRect, false);
  }
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::ReleaseDC(m_hWnd, window);
  // The old bitmap is dropped only now that its replacement is finished. The new one had to be
  // deselected above, because a bitmap can be selected into one DC at a time and OnPaint selects
  // it into its own.
  if (backBuffer) ::DeleteObject(backBuffer);
  backBuffer = bitmap;
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void TB_List::PaintItems(HDC dc) {
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // Slots are laid out on each repaint, so the model's hit tests match what was last drawn. A
  // changed topIndex therefore needs a Redraw before the next mouse position is judged.
  model.LayoutItems({client.left, client.top, client.right, client.bottom});
  for (const TB_ListItem& item : model.items)
    if (item.selected) fill(dc, listRect(item.rect), selBackColor);
  int saved = ::SaveDC(dc);
  ::SetGraphicsMode(dc, GM_ADVANCED);
  const CXForm& t = model.transform;
  // Only rotation and scale go into the world transform. Each item's position comes from the
  // window origin set in the loop, where an origin of -x - 1 shifts the output by x + 1 pixels.
  XFORM xf = {t.eM11, t.eM12, t.eM21, t.eM22, 0, 0};
  ::SetWorldTransform(dc, &xf);
  ::SetBkMode(dc, TRANSPARENT);
  int q = model.QuarterTurns();
  for (const TB_ListItem& item : model.items) {
    const TB_Rect& s = item.rect;
    // The corner where the turned text begins.
    int x = q == 1 || q == 2 ? s.right : s.left;
    // Turn 0 starts at the top left, 1 at the top right, 2 at the bottom right and 3 at the bottom
    // left.
    int y = q >= 2 ? s.bottom : s.top;
    ::SetWindowOrgEx(dc, -x - 1, -y - 1, nullptr);
    ::SetTextColor(dc, item.selected ? selTextColor : textColor);
    content.SetText(item.text);
    painter.Paint(dc, content, 0, 0);
  }
  ::RestoreDC(dc, saved);
  // Drawn after RestoreDC because the slots are in client pixels, not in the turned space of the
  // text. XOR with white inverts the pixels below, so the frame shows on selected and plain items
  // alike.
  if (model.focusIndex >= 0 && model.focusIndex < model.Count()) {
    HPEN pen = ::CreatePen(PS_SOLID, 1, 0xFFFFFF);
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    int rop = ::SetROP2(dc, R2_XORPEN);
    const TB_Rect& s = model.items[model.focusIndex].rect;
    ::Rectangle(dc, s.left, s.top, s.right, s.bottom);
    ::SetROP2(dc, rop);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
  }
}

void TB_List::PaintArrow(HDC dc, const TB_Rect& band, bool up) {
  RECT r = listRect(band);
  fill(dc, r, 0xDEDEDE);
  HBRUSH frame = ::CreateSolidBrush(0x7B7984);
  ::FrameRect(dc, &r, frame);
  ::DeleteObject(frame);
  HPEN light = ::CreatePen(PS_SOLID, 1, up ? 0xF4F4F4 : 0xFFFFFF);
  HGDIOBJ oldPen = ::SelectObject(dc, light);
  ::MoveToEx(dc, r.left + 1, r.bottom - 2, nullptr);
  ::LineTo(dc, r.left + 1, r.top + 1);
  ::LineTo(dc, r.right - 1, r.top + 1);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(light);
  // A triangle towards the list's start (up band) or end, 3 pixels inside the band.
  int q = model.QuarterTurns();
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2, half = (model.arrowSize - 3) / 2;
  // The direction towards the list's start, per quarter turn: up, right, down, left.
  static const int towardsStart[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  int dx = towardsStart[q][0] * (up ? 1 : -1), dy = towardsStart[q][1] * (up ? 1 : -1);
  // With arrowSize 16, reach is 5 and half is 6. At turn 0 the up arrow has its tip at (cx, cy -
  // 5) and its base from (cx - 6, cy + 5) to (cx + 6, cy + 5).
  int reach = model.arrowSize / 2 - 3;
  POINT tip = {cx + dx * reach, cy + dy * reach};
  POINT a = {cx - dx * reach + dy * half, cy - dy * reach + dx * half};
  POINT b = {cx - dx * reach - dy * half, cy - dy * reach - dx * half};
  POINT points[3] = {tip, a, b};
  HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(DKGRAY_BRUSH));
  oldPen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
  ::Polygon(dc, points, 3);
  ::SelectObject(dc, oldPen);
  ::SelectObject(dc, oldBrush);
}

int TB_List::OnCreate(LPCREATESTRUCT cs) {
  int result = CWnd::OnCreate(cs);
  // A list made disabled (the drop-down's) does not take the focus from its box.
  if (::IsWindowEnabled(m_hWnd)) ::SetFocus(m_hWnd);
  Redraw();
  return result;
}

void TB_List::OnPaint() {
  // Constructed even when there is no bitmap: it validates the update region, without which
  // Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  if (!backBuffer) return;
  HDC memory = ::CreateCompatibleDC(dc.m_hDC);
  HGDIOBJ old = ::SelectObject(memory, backBuffer);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  ::BitBlt(dc.m_hDC, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
}

// The bitmap has the client area's size, so a new size needs a new bitmap.
void TB_List::OnSize(UINT, int, int) { Redraw(); }

void TB_List::Apply(const TB_ListStep& step) {
  // Timers are killed before one is set, so a step asking for both ends with its timer running.
  if (step.stopTimer) ::KillTimer(m_hWnd, 1), ::KillTimer(m_hWnd, 2);
  if (step.startTimer) ::SetTimer(m_hWnd, step.startTimer, 200, nullptr);
  if (step.changed) Redraw();
}

void TB_List::OnLButtonDown(UINT, CPoint point) {
  TB_ListStep step = model.Press(point.x, point.y, listKeyDown(VK_CONTROL), listKeyDown(VK_SHIFT));
  // The list is hidden before the owner hears of the choice, since SendMessageW returns only after
  // the owner has handled it.
  if (model.dropDown && step.choice >= 0) {
    ::ShowWindow(m_hWnd, SW_HIDE);
    if (owner) ::SendMessageW(((CWnd*)owner)->m_hWnd, WM_USER + 100, kTextBoxListChoice, step.choice);
    return;
  }
  // Capture keeps moves coming when the pointer leaves the window, which lets a drag scroll the
  // list. A press on an arrow runs a timer instead.
  if (!model.dropDown && !step.startTimer) ::SetCapture(m_hWnd);
  Apply(step);
}

void TB_List::OnMouseMove(UINT, CPoint point) {
  Apply(model.Move(point.x, point.y, listKeyDown(VK_CONTROL)));
}

void TB_List::OnLButtonUp(UINT, CPoint) {
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  Apply(model.Release());
}

void TB_List::OnTimer(UINT_PTR id) {
  TB_ListStep step = model.Timer((int)id);
  // Stops only the timer that fired, whereas Apply stops both.
  if (step.stopTimer) ::KillTimer(m_hWnd, id);
  if (step.changed) Redraw();
}

void TB_List::NotifyParent() {
  if (HWND parent = ::GetParent(m_hWnd)) ::SendMessageW(parent, WM_USER + 100, 213, 0);
}

void TB_List::OnKeyDown(UINT key, UINT, UINT) {
  TB_ListStep step = model.KeyDown((int)key, listKeyDown(VK_CONTROL), listKeyDown(VK_SHIFT));
  if (step.endEdit) {
    ::KillTimer(m_hWnd, 1);
    ::KillTimer(m_hWnd, 2);
    ::ShowWindow(m_hWnd, SW_HIDE);
    NotifyParent();
    return;
  }
  Apply(step);
}

void TB_List::OnKillFocus(CWnd*) {
  ::KillTimer(m_hWnd, 1);
  ::KillTimer(m_hWnd, 2);
  ::ShowWindow(m_hWnd, SW_HIDE);
  // A list laid over a field reports the end of the edit; a drop-down list only hides.
  if (!model.dropDown) NotifyParent();
}

// Sends navigation and editing keys straight to the list, before dialog handling can use Enter or
// the arrows to move between controls. TRUE ends the message here, so no character message follows
// from it.
BOOL TB_List::PreTranslateMessage(MSG* msg) {
  if (msg->hwnd == m_hWnd && msg->message == WM_KEYDOWN) {
    int vk = (int)msg->wParam;
    if (vk == TB_VK_BACK || vk == TB_VK_RETURN || vk == TB_VK_SPACE ||
        (vk >= TB_VK_PRIOR && vk <= TB_VK_DOWN) || vk == TB_VK_INSERT || vk == TB_VK_DELETE) {
      ::SendMessageW(m_hWnd, WM_KEYDOWN, msg->wParam, msg->lParam);
      return TRUE;
    }
  }
  return CWnd::PreTranslateMessage(msg);
}
