/*
 * Extends the text editor with a drop-down button and a list window. A press on the button opens
 * or closes the list, which is created at the first opening, refilled at each later one and
 * deleted with the box. The list reports back by message; a reported choice goes through
 * SetCurSel, and the editor's loss-of-focus handling then ends the edit. The arrow keys step
 * through the same choices without the list.
 */
#include "layers/textbox/TB_Combo.h"

#include "layers/textbox/TB_Keys.h"
#include "platform/mfc/gdi/CDC.h"

BEGIN_MESSAGE_MAP(TB_Combo, TB_Edit)
ON_WM_KEYDOWN()
ON_WM_LBUTTONDOWN()
ON_WM_KILLFOCUS()
ON_MESSAGE(WM_USER + 100, OnListNotify)
END_MESSAGE_MAP()

TB_Combo::TB_Combo(const TB_FontDesc* font, uint32_t flags) : TB_Edit(font, flags) {}

TB_Combo::~TB_Combo() { delete list; }

// The index is stored even when it lies outside the texts or the window is hidden; the editor's
// text changes just for a valid index in a visible window.
void TB_Combo::SetCurSel(int index) {
  choice.curSel = index;
  if (m_hWnd && ::IsWindowVisible(m_hWnd) && index >= 0 && index < (int)choice.texts.size())
    TB_Edit::SetText(choice.texts[index]);
}

std::u16string TB_Combo::GetText() { return choice.GetText(TB_Edit::GetText(), core.readOnly); }

bool TB_Combo::IsListOpen() const { return list && list->m_hWnd && ::IsWindowVisible(list->m_hWnd); }

// The button is a 20 pixel strip at the end of the text's reading direction, so it moves from
// right to bottom, left and top with the quarter turns. A 200 x 30 box without rotation gives
// {180, 0, 200, 30}, which shrinks to {181, 1, 199, 29}.
RECT TB_Combo::GetButtonRect() {
  int w = geometry.pageRect.Width(), h = geometry.pageRect.Height();
  RECT r;
  switch (geometry.quarterTurns) {
    case 0:
      r = {w - 20, 0, w, h};
      break;
    case 1:
      r = {0, h - 20, w, h};
      break;
    case 2:
      r = {0, 0, 20, h};
      break;
    default:
      r = {0, 0, w, 20};
      break;
  }
  ::InflateRect(&r, -1, -1);
  buttonRect = r;
  return r;
}

void TB_Combo::PaintContent(CDC* cdc) {
  HDC dc = cdc->m_hDC;
  RECT r = GetButtonRect();
  HBRUSH face = ::CreateSolidBrush(0xDEDEDE);
  ::FillRect(dc, &r, face);
  ::DeleteObject(face);
  HBRUSH frame = ::CreateSolidBrush(0x7B7984);
  ::FrameRect(dc, &r, frame);
  ::DeleteObject(frame);
  HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(WHITE_PEN));
  ::MoveToEx(dc, r.left + 1, r.bottom - 2, nullptr);
  ::LineTo(dc, r.left + 1, r.top + 1);
  ::LineTo(dc, r.right - 1, r.top + 1);
  ::SelectObject(dc, oldPen);
  if (r.right - r.left > 8 && r.bottom - r.top > 8) {
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    POINT p[3];
    // The first point is the tip of the arrow. It points to where "down" lies for the turned text:
    // down, left, up, then right.
    switch (geometry.quarterTurns) {
      case 0:
        p[0] = {cx, cy + 5}, p[1] = {cx - 4, cy - 3}, p[2] = {cx + 4, cy - 3};
        break;
      case 1:
        p[0] = {cx - 5, cy}, p[1] = {cx + 3, cy - 4}, p[2] = {cx + 3, cy + 4};
        break;
      case 2:
        p[0] = {cx, cy - 3}, p[1] = {cx - 4, cy + 5}, p[2] = {cx + 4, cy + 5};
        break;
      default:
        p[0] = {cx + 5, cy}, p[1] = {cx - 3, cy - 4}, p[2] = {cx - 3, cy + 4};
        break;
    }
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(DKGRAY_BRUSH));
    oldPen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
    ::Polygon(dc, p, 3);
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldBrush);
  }
  TB_Edit::PaintContent(cdc);
}

void TB_Combo::ShowList() {
  if (choice.texts.empty()) return;
  GetText();  // an edited text brings the choice in line first
  HWND parent = ::GetParent(m_hWnd);
  if (!list) {
    list = new TB_List();
    list->owner = this;
    list->model.dropDown = true;
    if (!list->CreateList(CWnd::FromHandle(parent))) return;
  }
  list->model.borderWidth = borderWidth;
  list->borderColor = borderColor;
  list->textColor = textColor;
  // The list needs a solid background, so the -1 that stands for none becomes white.
  list->backColor = backColor == (COLORREF)-1 ? 0xFFFFFF : backColor;
  list->logFont = content->logFont;
  list->logFont.height = fontSize;
  list->model.contentRect = content->layoutRect;
  list->model.pageRect = geometry.pageRect;
  list->model.rotation = geometry.quarterTurns * 90;
  // The entries are rebuilt at each opening, which picks up changes made to the texts in the
  // meantime.
  list->ResetContent();
  for (size_t i = 0; i < choice.texts.size(); ++i) list->AddItem(choice.texts[i], (int)i == choice.curSel);
  list->ShowAt(-1);
  if (choice.curSel >= 0) list->SelectItem(choice.curSel);
  ::ShowWindow(list->m_hWnd, SW_SHOW);
  ::EnableWindow(list->m_hWnd, TRUE);
}

void TB_Combo::HideList() {
  if (list && list->m_hWnd) ::ShowWindow(list->m_hWnd, SW_HIDE);
}

// The index must be valid, since the text is fetched without a check. The commands are sent, not
// posted, so the selection is settled before the list is touched.
void TB_Combo::Choose(int index) {
  choice.curSel = index;
  TB_Edit::SetText(choice.texts[index]);
  ::SendMessageW(m_hWnd, WM_COMMAND, TB_CMD_SELECT_ALL, 0);
  if (core.readOnly) ::SendMessageW(m_hWnd, WM_COMMAND, TB_CMD_COLLAPSE, 0);
  if (IsListOpen()) list->SelectItem(index);
}

void TB_Combo::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (key == TB_VK_UP || key == TB_VK_DOWN) {
    int next = choice.Step(key == TB_VK_UP ? -1 : 1);
    // The arrow keys are consumed even when the step leads nowhere, so they do not move the caret
    // between lines.
    if (next != choice.curSel && next >= 0) Choose(next);
    return;
  }
  TB_Edit::OnKeyDown(key, repeat, flags);
}

void TB_Combo::OnLButtonDown(UINT, CPoint point) {
  if (!::GetParent(m_hWnd)) return;
  RECT button = GetButtonRect();
  POINT p = {point.x, point.y};
  if (::PtInRect(&button, p)) {
    if (IsListOpen())
      HideList();
    else
      ShowList();
  } else if (IsListOpen()) {
    // A press beside the button does not reach the base class, so it places no caret and starts no
    // drag selection.
    HideList();
  }
}

void TB_Combo::OnKillFocus(CWnd* next) {
  // The list is hidden before the base class tells the parent that editing has ended.
  HideList();
  TB_Edit::OnKillFocus(next);
}

LRESULT TB_Combo::OnListNotify(WPARAM code, LPARAM value) {
  if (code == kTextBoxListChoice && value >= 0) SetCurSel((int)value);
  if (code == kTextBoxListClose) HideList();
  // Both list codes end the edit; the choice is stored first, so the parent is notified with it in
  // place.
  TB_Edit::OnKillFocus(nullptr);
  return 0;
}
