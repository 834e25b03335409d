/*
 * Runs the note window of an annotation, shown on the page or opened from a list, and keeps its
 * text and place in step with the annotation, the PDF page and the talk data. UpdateTexts loads
 * the values, LayoutControls places the parts and Paint draws them, to the screen or into a
 * snapshot bitmap. SaveText writes the text back and SaveToAnnotation the rectangle; both then
 * tell the book view through a message carrying a code and the annotation's id. The functions at
 * the end fill a tree with replies and render snapshots through short-lived notes.
 */
#include "panels/dialogs/CPopupNoteDlg.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "annotations/AnnotTextUtils.h"
#include "annotations/CTavroAnnotManager.h"
#include "annotations/CTavroAnnotation.h"
#include "annotations/editor/CPDFAnnotEditor.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "panels/dialogs/PopupNoteRules.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/AfxDDX.h"
#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CDataExchange.h"
#include "platform/mfc/window/CTreeCtrl.h"
#include "reader/skin/CImageCommandMap.h"
#include "shell/WindowHelpers.h"
#include "talk/CTalk.h"
#include "talk/CTalkClass.h"
#include "talk/CTalkClient.h"
#include "talk/CTalker.h"

namespace {

constexpr UINT kNoteEdit = 1137;
constexpr UINT kAuthorStatic = 1138;
constexpr UINT kDateStatic = 1139;
constexpr UINT kTitleStatic = 1140;
constexpr UINT kMenuFromList = 213;
constexpr UINT kMenuOnPage = 224;
constexpr UINT kCmdRevert = 33153;
constexpr UINT kCmdReply = 33139;
constexpr UINT kCmdShowList = 33151;
constexpr UINT kCmdCloseFromList = 33138;

std::wstring Wide(const CString& text) { return std::wstring(text.GetString(), text.GetLength()); }

// This helper and the two after it return null both for a missing book and for a member of another
// type, so callers test the result before use.
CTalkClient* TalkClientOf(CPDFBook* book) {
  return book ? dynamic_cast<CTalkClient*>(book->GetTalkClient()) : nullptr;
}
CTavroAnnotManager* ManagerOf(CPDFBook* book) {
  return book ? dynamic_cast<CTavroAnnotManager*>(book->annotManager) : nullptr;
}
CPDFAnnotEditor* EditorOf(CPDFBook* book) {
  return book ? dynamic_cast<CPDFAnnotEditor*>(book->annotEditor) : nullptr;
}

// The element name of the class's first input; "" when the talk has no class or it no input.
CString FirstInputName(CTalk* talk) {
  if (!talk || !talk->talkClass || talk->talkClass->inputs.GetSize() < 1) return CString();
  CTalkInput* input = talk->talkClass->inputs[0];
  return input ? input->elementNm : CString();
}
// Needed beside FirstInputName, whose empty result can mean either no input or an input with an
// empty name.
bool HasFirstInput(CTalk* talk) {
  return talk && talk->talkClass && talk->talkClass->inputs.GetSize() >= 1 && talk->talkClass->inputs[0];
}

CString TalkerName(CTalk* talk) {
  return talk && talk->talker ? talk->talker->GetAttribute(L"nm") : CString();
}

// Gives the control's rectangle in the parent's client coordinates, or zeros when the control does
// not exist.
RECT ChildRectOf(CWnd* parent, UINT id) {
  RECT r = {0, 0, 0, 0};
  if (CWnd* child = parent->GetDlgItem(id)) {
    child->GetWindowRect(&r);
    parent->ScreenToClient(&r);
  }
  return r;
}

kv::panels::NoteRect ToNote(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
RECT ToRect(const kv::panels::NoteRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

}  // namespace

BEGIN_MESSAGE_MAP(CPopupNoteDlg, CDialogSK)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_GETMINMAXINFO()
ON_WM_MOVING()
ON_WM_MOVE()
ON_WM_SIZING()
ON_WM_NCACTIVATE()
ON_WM_CONTEXTMENU()
ON_CONTROL(EN_KILLFOCUS, kNoteEdit, OnEditKillFocus)
ON_CONTROL(EN_CHANGE, kNoteEdit, OnEditChange)
ON_CONTROL(EN_UPDATE, kNoteEdit, OnEditChange)
ON_COMMAND(kCmdRevert, OnRevert)
ON_COMMAND(kCmdReply, OnReply)
ON_COMMAND(kCmdShowList, OnShowList)
ON_UPDATE_COMMAND_UI(kCmdRevert, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(kCmdReply, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(kCmdShowList, OnUpdateAlways)
END_MESSAGE_MAP()

CPopupNoteDlg::CPopupNoteDlg(CWnd* parent) : CDialogSK(kTemplateChild, parent) {
  // Owned by the note and deleted in the destructor; its buttons are added in OnInitDialog.
  m_map = CreateImageCommandMap();
}

CPopupNoteDlg::~CPopupNoteDlg() { delete m_map; }

void CPopupNoteDlg::DoDataExchange(CDataExchange* pDX) {
  CDialogSK::DoDataExchange(pDX);
  DDX_Control(pDX, kNoteEdit, m_edit);
}

// The note keeps only the talk's id and looks it up on each use, so a talk that is no longer found
// gives null and not a stale pointer.
CTalk* CPopupNoteDlg::GetTalk() {
  if (m_talkId.IsEmpty()) return nullptr;
  CTalkClient* talks = TalkClientOf(m_book);
  return talks ? talks->FindTalk(m_talkId) : nullptr;
}

// Expects m_annot, m_book and m_talkId to be set before the window is created, as they decide its
// size, texts and read-only state.
BOOL CPopupNoteDlg::OnInitDialog() {
  CDialogSK::OnInitDialog();
  // A child window is layered only on systems that compose child windows; the page's note is
  // a child, the list's a popup.
  if (LayeredWindowsAvailable() && (GetStyle() & WS_POPUP)) SetTransparency(220, 0, FALSE);
  m_movable = TRUE;

  // The widest a note may be, also used in OnGetMinMaxInfo: the screen plus both dialog frames
  // less 2, so 1920 with 3-pixel frames gives 1924.
  const int desktop = ::GetSystemMetrics(SM_CXSCREEN) + 2 * ::GetSystemMetrics(SM_CXDLGFRAME) - 2;
  const kv::panels::NoteSize size =
      kv::panels::noteInitialSize(m_annot ? m_annot->author.size() : 0, desktop);
  SetWindowPos(nullptr, 0, 0, size.width, size.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

  m_map->RemoveAll();
  RECT client;
  GetClientRect(&client);
  // A 15-pixel square set 4 pixels in from the top right corner: in a client area 200 wide it runs
  // from 181 to 196.
  const RECT closeBox = {client.right - 4 - 15, client.top + 4, client.right - 4, client.top + 4 + 15};
  // The order of buttons in the map is fixed: 0 is the close box, then 1 title, 2 author and 3
  // date. UpdateTexts, LayoutControls and Paint rely on these positions.
  m_map->AddButton(CImageCommandButton::Create(closeBox, this, WM_CLOSE, 0, 0));
  const struct {
    UINT id;
    int align;
  } captions[] = {{kTitleStatic, 0}, {kAuthorStatic, 0}, {kDateStatic, 2}};
  for (const auto& c : captions) {
    CImageCommandButton* button =
        CImageCommandButton::Create(ChildRectOf(this, c.id), this, WM_COMMAND, c.id, 0);
    button->m_align = c.align;
    m_map->AddButton(button);
  }

  // Comes after the buttons are added, because it also writes their captions.
  UpdateTexts();
  if (CTalk* talk = GetTalk()) {
    CTalkClient* talks = TalkClientOf(m_book);
    // When a talk is found, its ownership replaces any m_readOnly value the maker set before
    // creation.
    m_readOnly = talks && !talks->IsMyTalk(talk) ? 1 : 0;
  }
  // The edit is hidden but still holds the text and the place, which Paint reads to draw the text
  // itself.
  if (m_readOnly && m_edit.GetSafeHwnd()) m_edit.ShowWindow(SW_HIDE);
  LayoutControls();
  // TRUE leaves the focus to the dialog manager. The other path puts the caret after the last
  // character, takes the focus itself and so must return FALSE.
  if (!m_listOpenedB && m_readOnly) return TRUE;
  if (m_edit.GetSafeHwnd()) {
    const int length = m_edit.GetWindowTextLength();
    m_edit.SetSel(length, length);
    m_edit.SetFocus();
  }
  return FALSE;
}

// Fills the texts from the annotation first and then lets the talk override them, so a note
// without a talk still shows the annotation's own values.
void CPopupNoteDlg::UpdateTexts() {
  if (!GetSafeHwnd()) return;
  CString title, author, date;
  if (m_annot) {
    // A colour of -1 means none was set, and the note becomes pale yellow.
    m_backgroundColor = m_annot->color == -1 ? RGB(255, 255, 200) : static_cast<COLORREF>(m_annot->color);
    title = CString(m_annot->subject.c_str());
    author = CString(m_annot->author.c_str());
    std::wstring when = CaptionTimeText(m_annot->modificationTime);
    // Drops one enclosing pair of brackets, so [abc] becomes abc; text without both brackets stays
    // as it is.
    if (when.size() >= 2 && when.front() == L'[' && when.back() == L']')
      when = when.substr(1, when.size() - 2);
    date = CString(when.c_str());
    if (m_edit.GetSafeHwnd()) m_edit.SetWindowText(kv::panels::noteTextForEdit(m_annot->contents).c_str());
  }
  // Only a talk whose class has a first input takes over. The author from the annotation stays
  // when the talk has no talker.
  if (CTalk* talk = GetTalk(); talk && HasFirstInput(talk)) {
    const CString value = talk->GetFieldValue(FirstInputName(talk));
    if (m_edit.GetSafeHwnd()) m_edit.SetWindowText(kv::panels::noteTextForEdit(Wide(value)).c_str());
    title.Format(L"%s", talk->classNm.GetString());
    if (talk->talker) author = TalkerName(talk);
    date = CString(kv::panels::stampDateText(Wide(talk->tstamp)).c_str());
  }
  SetWindowText(title);
  SetDlgItemText(kTitleStatic, title);
  SetDlgItemText(kAuthorStatic, author);
  SetDlgItemText(kDateStatic, date);
  const CString texts[3] = {title, author, date};
  // Button 0 is the close box, so the captions start at 1; the count test covers a map that is not
  // filled yet.
  for (int i = 0; i < 3 && i + 1 < m_map->Count(); ++i) m_map->Button(i + 1)->m_caption = texts[i];
}

// Size messages can arrive before DoDataExchange has attached the edit; the early return makes
// those calls harmless.
void CPopupNoteDlg::LayoutControls() {
  if (!GetSafeHwnd() || !m_edit.GetSafeHwnd()) return;
  RECT client;
  GetClientRect(&client);
  RECT editRect;
  m_edit.GetWindowRect(&editRect);
  ScreenToClient(&editRect);
  const bool hasClose = m_map->Count() > 0 && m_map->Button(0)->m_message == WM_CLOSE;
  // The edit's current top goes in along with the caption rectangles, so the layout starts from
  // where the controls stand now.
  const kv::panels::NoteLayout l = kv::panels::noteLayout(
      client.right, client.bottom, editRect.top, ToNote(ChildRectOf(this, kTitleStatic)),
      ToNote(ChildRectOf(this, kAuthorStatic)), ToNote(ChildRectOf(this, kDateStatic)), hasClose);
  m_edit.SetWindowPos(nullptr, l.edit.left, l.edit.top, l.edit.width(), l.edit.height(),
                      SWP_NOZORDER | SWP_NOACTIVATE);
  // EM_SETRECT takes coordinates relative to the edit, so the rectangle starts at 0,0 and covers
  // the size just given.
  RECT format = {0, 0, l.edit.width(), l.edit.height()};
  m_edit.SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&format));
  // CLR_INVALID stands for no background chosen; the caption colour is then worked out against
  // white.
  m_captionColor =
      kv::panels::noteCaptionColor(m_backgroundColor == CLR_INVALID ? 0xFFFFFF : m_backgroundColor);
  if (hasClose) m_map->Button(0)->m_rect = ToRect(l.closeBox);
  // Same order as buttons 1 to 3 in the map.
  const kv::panels::NoteRect* rects[3] = {&l.title, &l.author, &l.date};
  for (int i = 0; i < 3 && i + 1 < m_map->Count(); ++i) {
    m_map->Button(i + 1)->m_rect = ToRect(*rects[i]);
    m_map->Button(i + 1)->m_textColor = m_captionColor;
  }
}

// Draws the whole note into the given device context. Both OnEraseBkgnd and CaptureSnapshot use
// it, so it must not assume that the target is the screen.
void CPopupNoteDlg::Paint(HDC dc) {
  RECT client;
  GetClientRect(&client);
  PaintBackground(dc);
  // The frame with the sizing grips in both bottom corners.
  const HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
  // The null brush keeps Rectangle from filling over the background just painted. Both old objects
  // are selected back near the end.
  const HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  ::Rectangle(dc, client.left, client.top, client.right, client.bottom);
  RECT inner = client;
  ::InflateRect(&inner, -1, -2);
  // Draws two diagonals per corner. In a client area of 200 by 100 inner ends at 199,98, so the
  // longer right one runs from 199,89 to 190,98.
  for (int d : {9, 6}) {
    ::MoveToEx(dc, inner.right, inner.bottom - d, nullptr);
    ::LineTo(dc, inner.right - d, inner.bottom);
    ::MoveToEx(dc, inner.left, inner.bottom - d, nullptr);
    ::LineTo(dc, inner.left + d, inner.bottom);
  }
  // The white card behind the edit, and the text itself when the edit is not there to show it.
  if (m_edit.GetSafeHwnd()) {
    RECT editRect;
    m_edit.GetWindowRect(&editRect);
    ScreenToClient(&editRect);
    // The card reaches 2 pixels past the edit on each side.
    RECT card = editRect;
    ::InflateRect(&card, 2, 2);
    ::FillRect(dc, &card, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    // In a snapshot the edit, being a window of its own, draws nothing into this context; in a
    // read-only note it is hidden. Both cases need the text drawn here, blue for read-only and
    // black otherwise.
    if (m_snapshotPainting || m_readOnly) {
      CString text;
      m_edit.GetWindowText(text);
      const std::wstring shown = kv::panels::noteTextFromEdit(Wide(text));
      RECT format = {0, 0, 0, 0};
      // The edit answers in its own coordinates, so the result is shifted to the note's. If it is
      // empty, the edit's full rectangle is used.
      m_edit.SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
      ::OffsetRect(&format, editRect.left, editRect.top);
      if (format.right <= format.left || format.bottom <= format.top) format = editRect;
      // WM_GETFONT gives null when the system font is in use; the context then keeps its font and
      // there is nothing to restore.
      HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
      const HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
      ::SetBkMode(dc, TRANSPARENT);
      ::SetTextColor(dc, m_readOnly ? RGB(0, 0, 255) : RGB(0, 0, 0));
      ::DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &format,
                  DT_LEFT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
      if (oldFont) ::SelectObject(dc, oldFont);
    }
  }
  // The close box: a crossed square.
  if (m_map->Count() > 0 && m_map->Button(0)->m_message == WM_CLOSE) {
    // The right and bottom edges are exclusive in GDI, so the second diagonal starts at right - 1
    // and ends one pixel beyond the left edge.
    RECT box = m_map->Button(0)->m_rect;
    ::InflateRect(&box, -1, -1);
    ::Rectangle(dc, box.left, box.top, box.right, box.bottom);
    ::MoveToEx(dc, box.left, box.top, nullptr);
    ::LineTo(dc, box.right, box.bottom);
    ::MoveToEx(dc, box.right - 1, box.top, nullptr);
    ::LineTo(dc, box.left - 1, box.bottom);
  }
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
  // The wrapper is attached only for DrawAll. Without the Detach its destructor would delete a
  // context that belongs to the caller.
  CDC target;
  target.Attach(dc);
  m_map->DrawAll(&target);
  target.Detach();
}

// The note is drawn during the erase, and TRUE tells Windows that the background needs no further
// work.
BOOL CPopupNoteDlg::OnEraseBkgnd(CDC* dc) {
  if (dc) Paint(dc->GetSafeHdc());
  return TRUE;
}

// Renders the note into a new bitmap that passes to the caller, or returns null when there is no
// window or GDI fails.
HBITMAP CPopupNoteDlg::CaptureSnapshot() {
  if (!GetSafeHwnd() || !m_edit.GetSafeHwnd()) return nullptr;
  RECT client;
  GetClientRect(&client);
  // A client area shrunk to nothing still gives a bitmap of 1 by 1.
  const int w = std::max<int>(1, client.right), h = std::max<int>(1, client.bottom);
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  // Made from the screen context, since a new memory context holds a monochrome bitmap and would
  // yield another one.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, w, h);
  ::ReleaseDC(nullptr, screen);
  // Either creation can fail alone, so whichever succeeded is released.
  if (!memory || !bitmap) {
    if (bitmap) ::DeleteObject(bitmap);
    if (memory) ::DeleteDC(memory);
    return nullptr;
  }
  // The old bitmap is selected back before the context is deleted, so the new one is free for use
  // by the caller.
  const HGDIOBJ old = ::SelectObject(memory, bitmap);
  // Raised only around Paint, so that ordinary painting leaves the text to the visible edit.
  m_snapshotPainting = 1;
  Paint(memory);
  m_snapshotPainting = 0;
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
  return bitmap;
}

void CPopupNoteDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  LayoutControls();
  if (m_listOpenedA || !(GetStyle() & WS_POPUP)) Invalidate(TRUE);
}

void CPopupNoteDlg::OnLButtonDown(UINT flags, CPoint point) {
  RECT client;
  GetClientRect(&client);
  // The corners are tested before the image buttons, so a press on a grip always sizes the note.
  const int corner = kv::panels::noteSizingCorner(client.right, client.bottom, point.x, point.y);
  if (corner) {
    ::SetCursor(::LoadCursor(nullptr, corner == HTBOTTOMRIGHT ? IDC_SIZENWSE : IDC_SIZENESW));
    // Posting a non-client press with the corner's hit code starts the system's own sizing, though
    // the press was in the client area.
    PostMessage(WM_NCLBUTTONDOWN, corner, MAKELPARAM(point.x, point.y));
    return;
  }
  if (m_map->OnLButtonDown(point.x, point.y)) return;
  CDialogSK::OnLButtonDown(flags, point);
}

void CPopupNoteDlg::OnMouseMove(UINT flags, CPoint point) {
  RECT client;
  GetClientRect(&client);
  // The same test as in OnLButtonDown, so the sizing cursor appears exactly where a press would
  // size.
  const int corner = kv::panels::noteSizingCorner(client.right, client.bottom, point.x, point.y);
  if (corner) {
    ::SetCursor(::LoadCursor(nullptr, corner == HTBOTTOMRIGHT ? IDC_SIZENWSE : IDC_SIZENESW));
    return;
  }
  if (m_map->OnMouseMove(point.x, point.y)) return;
  Default();
  (void)flags;
}

void CPopupNoteDlg::OnLButtonUp(UINT flags, CPoint point) {
  if (m_map->OnLButtonUp(point.x, point.y)) return;
  Default();
  (void)flags;
}

void CPopupNoteDlg::OnDestroy() { Default(); }

// Packs the message as a code in the top byte and the annotation's id in the low 24 bits: code
// 0x03000000 with id 5 gives 0x03000005. An unknown annotation is sent as 0xFFFFFF.
void CPopupNoteDlg::PostToView(UINT flags) {
  CTavroAnnotManager* manager = ManagerOf(m_book);
  CPDFBookView* view = m_book ? m_book->GetBookView() : nullptr;
  if (!view) return;
  const int id = manager && m_annot ? manager->GetAnnotId(m_annot) : -1;
  view->Post(kBookAnnotsChanged,
             static_cast<LPARAM>(flags | (id < 0 ? 0xFFFFFFu : (static_cast<uint32_t>(id) & 0xFFFFFFu))));
}

// Who ends the window depends on who opened it. A note from the list asks its panel, a note of a
// known annotation asks the view, and only one with neither destroys itself.
void CPopupNoteDlg::OnClose() {
  // Posted and not sent, so this handler has returned before the panel acts on the command.
  if (m_listOpenedA) {
    if (m_ownerPanel && m_ownerPanel->GetSafeHwnd())
      m_ownerPanel->PostMessage(WM_COMMAND, kCmdCloseFromList, 0);
    return;
  }
  CTavroAnnotManager* manager = ManagerOf(m_book);
  const int id = manager && m_annot ? manager->GetAnnotId(m_annot) : -1;
  // A manager can only come from a book, so m_book needs no test of its own here.
  if (manager && id >= 0 && m_book->GetBookView()) {
    PostToView(0x02000000u);
    return;
  }
  // m_deleteOnClose is read after the window has gone, so the object must outlive its window;
  // nothing may use it after the delete.
  DestroyWindow();
  // A window whose maker keeps it (the page's note seam) is deleted by that maker.
  if (m_deleteOnClose) delete this;
}

// Reached by Escape and also by the IDCANCEL that OnNcActivate posts.
void CPopupNoteDlg::OnCancel() { OnClose(); }

void CPopupNoteDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
  Default();
  if (!info) return;
  info->ptMinTrackSize.x = kv::panels::kNoteMinTrackWidth;
  info->ptMinTrackSize.y = kv::panels::kNoteMinTrackHeight;
  const int w = ::GetSystemMetrics(SM_CXSCREEN) + 2 * ::GetSystemMetrics(SM_CXDLGFRAME) - 2;
  const int h = ::GetSystemMetrics(SM_CYSCREEN) + 2 * ::GetSystemMetrics(SM_CYDLGFRAME) - 2;
  info->ptMaxSize.x = info->ptMaxTrackSize.x = w;
  info->ptMaxSize.y = info->ptMaxTrackSize.y = h;
}

void CPopupNoteDlg::OnMoving(UINT side, LPRECT rect) {
  // A non-empty m_moveTrack marks a drag in progress; OnMove looks for it.
  GetWindowRect(&m_moveTrack);
  if (!rect) return;
  // The note is kept inside its parent's client area, or on the screen when it has no parent.
  RECT bounds = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  if (CWnd* parent = GetParent(); parent && parent->GetSafeHwnd()) {
    parent->GetClientRect(&bounds);
    parent->ClientToScreen(&bounds);
  }
  // A popup's rectangle is in screen coordinates, a child's in its parent's client ones.
  RECT box = bounds;
  if (!(GetStyle() & WS_POPUP) && GetParent()) GetParent()->ScreenToClient(&box);
  *rect = ToRect(kv::panels::keepNoteInside(ToNote(*rect), ToNote(box)));
  (void)side;
}

void CPopupNoteDlg::OnMove(int x, int y) {
  Default();
  // Only a move that followed WM_MOVING counts as the user's. Placement by SetWindowPos leaves
  // m_moved alone, so it does not look like a new position when saving.
  if (!::IsRectEmpty(&m_moveTrack)) {
    ::SetRectEmpty(&m_moveTrack);
    m_moved = 1;
  }
  (void)x;
  (void)y;
}

void CPopupNoteDlg::OnSizing(UINT side, LPRECT rect) {
  Default();
  // These sides shift the left or top edge and thus the stored corner. Sizing from the right, the
  // bottom or the bottom right corner leaves it in place.
  if (side == WMSZ_LEFT || side == WMSZ_TOP || side == WMSZ_TOPLEFT || side == WMSZ_TOPRIGHT ||
      side == WMSZ_BOTTOMLEFT)
    m_moved = 1;
  (void)rect;
}

BOOL CPopupNoteDlg::OnNcActivate(BOOL active) {
  // Losing activation closes the note. The command is posted so that the change of activation
  // completes first.
  if (!active) PostMessage(WM_COMMAND, IDCANCEL, 0);
  return static_cast<BOOL>(Default());
}

void CPopupNoteDlg::OnContextMenu(CWnd* wnd, CPoint point) {
  // Stays empty while the edit is hidden, and no point lies in an empty rectangle, so the note's
  // menu then opens over its whole area. Over a visible edit it does not open.
  RECT editRect = {0, 0, 0, 0};
  if (m_edit.GetSafeHwnd() && m_edit.IsWindowVisible()) {
    m_edit.GetClientRect(&editRect);
    m_edit.ClientToScreen(&editRect);
  }
  if (!::PtInRect(&editRect, point))
    TrackMenuPopup(m_listOpenedA ? kMenuFromList : kMenuOnPage, this, point.x, point.y);
  Default();
  (void)wnd;
}

// Leaving the edit is what saves the text.
void CPopupNoteDlg::OnEditKillFocus() { SaveText(); }

void CPopupNoteDlg::OnRevert() { RevertChanges(); }

void CPopupNoteDlg::OnReply() {
  if (!m_listOpenedA) PostToView(0x03000000u);
}

void CPopupNoteDlg::OnShowList() {
  if (!m_listOpenedA) PostToView(0x04000000u);
}

void CPopupNoteDlg::OnUpdateAlways(CCmdUI* ui) { ui->Enable(TRUE); }

// Reloads place and text from the stored data, which drops what was typed since the last save.
void CPopupNoteDlg::RevertChanges() {
  PlaceOnPage(m_book);
  UpdateTexts();
  LayoutControls();
  Invalidate(TRUE);
}

// Moves the note to where the annotation says. The position is in page coordinates and follows the
// view, while width and height are window pixels used unchanged.
void CPopupNoteDlg::PlaceOnPage(CPDFBook* book) {
  if (!book || !GetSafeHwnd() || !m_annot || m_listOpenedA) return;
  m_popupShown = m_annot->popupShown;
  m_x = m_annot->popupLeft;
  m_y = m_annot->popupTop;
  m_width = m_annot->popupWidth;
  m_height = m_annot->popupHeight;
  // No size stored yet: the window's present size and a corner of the annotation's box become the
  // popup rectangle. They are also written to the annotation, so a later save without changes
  // finds nothing new.
  if (m_width <= 0 || m_height <= 0) {
    RECT window;
    GetWindowRect(&window);
    m_width = window.right - window.left;
    m_height = window.bottom - window.top;
    double box[4];
    m_annot->GetBBox(box);
    m_x = box[2];
    m_y = box[1];
    m_annot->popupLeft = m_x;
    m_annot->popupTop = m_y;
    m_annot->popupWidth = m_width;
    m_annot->popupHeight = m_height;
  }
  if (m_width <= 0 || m_height <= 0) return;
  CPDFBookView* view = book->GetBookView();
  HWND viewWindow = book->GetViewWindow();
  if (!view || !viewWindow) return;
  // The point is relative to the view window, which suits a child; a popup needs screen
  // coordinates.
  POINT at = book->PageToViewPoint(m_annot->page, static_cast<float>(m_x), static_cast<float>(m_y));
  if (GetStyle() & WS_POPUP) ::ClientToScreen(viewWindow, &at);
  SetWindowPos(nullptr, at.x, at.y, m_width, m_height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Returns -1 when the note cannot be saved, 0 when the rectangle is unchanged, 1 when saved
// without a talk, and otherwise the result of SetAppearance plus 1.
int CPopupNoteDlg::SaveToAnnotation(CPDFBook* book) {
  if (!book || !GetSafeHwnd() || !m_annot || m_listOpenedA || m_listOpenedB) return -1;
  HWND viewWindow = book->GetViewWindow();
  if (!book->GetBookView() || !viewWindow) return -1;
  // Taken before the comparison below, so the picture is renewed even when the rectangle has not
  // changed.
  m_annot->SetPopupSnapshot(CaptureSnapshot());
  RECT window;
  GetWindowRect(&window);
  // The corner is converted only after a real move. Going from page to pixels and back can round,
  // which would make an untouched note look changed.
  if (m_moved) {
    POINT corner = {window.left, window.top};
    ::ScreenToClient(viewWindow, &corner);
    int page = m_annot->page;
    const PagePoint p = book->ViewToPagePoint(corner.x, corner.y, &page);
    m_x = p.x;
    m_y = p.y;
  }
  m_width = window.right - window.left;
  m_height = window.bottom - window.top;
  // Exact comparison works because unmoved values are plain copies made by PlaceOnPage.
  if (m_x == m_annot->popupLeft && m_y == m_annot->popupTop && m_width == m_annot->popupWidth &&
      m_height == m_annot->popupHeight) {
    m_moved = 0;
    return 0;
  }
  m_annot->popupLeft = m_x;
  m_annot->popupTop = m_y;
  m_annot->popupShown = m_popupShown;
  m_annot->popupWidth = m_width;
  m_annot->popupHeight = m_height;
  // A successful LockPage must be matched by UnlockPage, also when the annotation is not found.
  // Annotations without an object number are not in the PDF yet and are skipped.
  if (CPDFAnnotEditor* editor = EditorOf(book);
      editor && m_annot->objNum > 0 && editor->LockPage(m_annot->page) != -1) {
    const int index = editor->FindAnnotByRef(m_annot->objNum);
    if (index >= 0) {
      double r[4];
      kv::panels::notePopupRect(m_x, m_y, m_width, m_height, r);
      const int popup = editor->GetPopupRef(index);
      // An existing popup object gets the new rectangle; when there is none, or its reference is
      // not found, one is created.
      const int popupIndex = popup > 0 ? editor->FindAnnotByRef(popup) : -1;
      if (popupIndex >= 0)
        editor->SetAnnotRect(popupIndex, false, r[0], r[1], r[2], r[3]);
      else
        editor->CreatePopup(index, m_popupShown > 0 ? 1 : 0, r[0], r[1], r[2], r[3]);
    }
    editor->UnlockPage();
  }
  int result = 1;
  if (CTalk* talk = GetTalk()) {
    result = talk->SetAppearance(m_annot->page, m_annot->ToXmlString()) + 1;
    if (CTalkClient* talks = TalkClientOf(book)) talks->modified = TRUE;
  }
  if (CTavroAnnotManager* manager = ManagerOf(book)) manager->SetModified(true);
  // PostToView works from m_book, so it must be set first.
  m_book = book;
  PostToView(0x30000000u);
  m_moved = 0;
  return result;
}

void CPopupNoteDlg::SaveText() {
  if (!m_edit.GetSafeHwnd() || !m_annot) return;
  CString edited;
  m_edit.GetWindowText(edited);
  const std::wstring text = kv::panels::noteTextFromEdit(Wide(edited));
  // The annotation's contents change only if this note shows the annotation's own talk. A note for
  // a reply has another id and must not overwrite them. Two empty ids also match.
  if (m_talkId.CompareNoCase(CString(m_annot->talkId.c_str())) == 0 && text != m_annot->contents)
    m_annot->SetContents(text.c_str());
  CTalk* talk = GetTalk();
  // The steps below run only when a talk exists and SetFieldValue returns nonzero.
  if (!talk || !talk->SetFieldValue(FirstInputName(talk), text.c_str())) return;
  if (CPDFAnnotEditor* editor = EditorOf(m_book); editor && editor->LockPage(m_annot->page) != -1) {
    // Searched by the talk's object number and not the annotation's, so the text of a reply goes
    // to the reply's own object.
    const int index = talk->objNum > 0 ? editor->FindAnnotByRef(talk->objNum) : -1;
    if (index >= 0) {
      editor->SetAnnotContents(index, text.c_str());
      // For free text the rectangle is read back after the new contents are set, and the
      // annotation's boxes follow it.
      if (m_annot->type == kAnnotTypeFreeText && talk->objNum == m_annot->objNum) {
        double x0, y0, x1, y1;
        if (editor->GetAnnotRect(index, &x0, &y0, &x1, &y1, false)) {
          m_annot->SetBBox(x0, y0, x1, y1);
          m_annot->SetInnerRect(x0, y0, x1, y1);
        }
      }
    }
    editor->UnlockPage();
  }
  if (CTalkClient* talks = TalkClientOf(m_book)) talks->modified = TRUE;
  CTavroAnnotManager* manager = ManagerOf(m_book);
  if (manager) manager->SetModified(true);
  const int id = manager ? manager->GetAnnotId(m_annot) : -1;
  CPDFBookView* view = m_book ? m_book->GetBookView() : nullptr;
  if (id < 0 || !view) return;
  if (m_listOpenedA && m_listOpenedB)
    view->Post(kBookAnnotsChanged, static_cast<LPARAM>(0x07000000u | (id & 0xFFFFFF)));
  // A reply is reported with code 0x04 and a top-level talk with 0x30. Send returns only when the
  // view has handled the message.
  view->Send(kBookAnnotsChanged, static_cast<LPARAM>((talk->parent ? 0x04000000u : 0x30000000u) |
                                                     (static_cast<uint32_t>(id) & 0xFFFFFFu)));
}

// --- the list's reply lines and the page's snapshots ---

CString GetReplyItemText(CTalk* talk) {
  if (!talk) return CString();
  const bool hasInput = HasFirstInput(talk);
  // hasInput is passed on beside the value, so that an empty text can be told from a missing
  // input.
  const std::wstring value = hasInput ? Wide(talk->GetFieldValue(FirstInputName(talk))) : std::wstring();
  return CString(
      kv::panels::replyItemText(Wide(TalkerName(talk)), Wide(talk->tstamp), hasInput, value).c_str());
}

// Adds the replies below talk depth first and returns how many were added: replies A and C, with B
// under A, go in as A, B, C and give 3.
int InsertReplyItems(CTalk* talk, CTreeCtrl* tree, HTREEITEM parent) {
  if (!talk || !tree || !tree->GetSafeHwnd()) return 0;
  // An explicit stack in place of recursion: replies nest as deep as the talk data says.
  struct Level {
    CTalk* talk;
    HTREEITEM item;
    int next;
  };
  std::vector<Level> stack{{talk, parent, 0}};
  int inserted = 0;
  while (!stack.empty()) {
    Level& top = stack.back();
    // next moves on before any push, so the level resumes with the following reply. The push may
    // reallocate the vector, so top must not be used after it.
    CTalk* reply = TalkReplyAt(top.talk, top.next++);
    if (!reply) {
      stack.pop_back();
      continue;
    }
    const CString text = GetReplyItemText(reply);
    HTREEITEM item = tree->InsertItem(text, 0, 0, top.item, TVI_LAST);
    // A reply that cannot be inserted is left out together with the replies below it.
    if (!item) continue;
    // The item holds a bare pointer, so the tree's items must not be used after their talks are
    // freed.
    tree->SetItemData(item, reinterpret_cast<DWORD_PTR>(reply));
    ++inserted;
    stack.push_back(Level{reply, item, 0});
  }
  return inserted;
}

// Creates a note just long enough to take its picture for the page. It returns 1 only when a new
// snapshot was stored; an annotation that already has one gives 0.
int OpenAnnotationPopup(CTavroAnnotation* annot, CPDFBook* book, CWnd* parent) {
  if (!annot || annot->popupShown <= 0 || annot->popupWidth <= 0 || annot->popupHeight <= 0 ||
      annot->GetPopupSnapshot())
    return 0;
  if (!parent || !parent->GetSafeHwnd()) return 0;
  auto* note = new CPopupNoteDlg(parent);
  // This function deletes the note itself, so the note must not do so when it closes.
  note->m_deleteOnClose = 0;
  note->m_annot = annot;
  note->m_book = book;
  note->m_readOnly = 1;
  note->m_talkId = CString(annot->talkId.c_str());
  int done = 0;
  if (note->Create(CPopupNoteDlg::kTemplateChild, parent)) {
    // Placing comes before the capture because it gives the window the stored size.
    note->PlaceOnPage(book);
    annot->SetPopupSnapshot(note->CaptureSnapshot());
    done = annot->GetPopupSnapshot() ? 1 : 0;
    note->DestroyWindow();
  }
  delete note;
  return done;
}

void OpenAllAnnotationPopups(CPDFBook* book, CWnd* parent) {
  CTavroAnnotManager* manager = ManagerOf(book);
  if (!book || !manager) return;
  // A note whose talk is the user's own takes the focus while it is created, so the focus is
  // remembered here and put back at the end.
  HWND focus = ::GetFocus();
  // Pages count from 1, annotations within a page from 0. Snapshots of notes that are not in view
  // are dropped, so they are drawn afresh when they show again.
  for (int page = 1; page <= book->GetPageCount(); ++page) {
    const bool visible = book->IsPageVisible(page);
    for (int i = 0; i < manager->GetAnnotCount(page); ++i) {
      CTavroAnnotation* annot = manager->GetAnnot(i, page);
      if (!annot || annot->popupShown <= 0) continue;
      if (visible && manager->IsAnnotShown(annot, page))
        OpenAnnotationPopup(annot, book, parent);
      else
        annot->SetPopupSnapshot(nullptr);
    }
  }
  // The window may have been destroyed in the meantime, so its handle is checked again.
  if (focus && ::IsWindow(focus)) ::SetFocus(focus);
}
