// The page window's input: the tools, the mouse with the hand drag and page turning, the cursor,
// the keys, tooltips; and what it carries over its pages: the skin's popup buttons, the page
// buttons, the chapter notice with the chapter ranges of config.xml, and the "RUBY" layer.
#include <msxml2.h>

#include <algorithm>
#include <cwchar>
#include <string_view>
#include <vector>

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "reader/CFullScreenScrollBar.h"
#include "book/layout/PageTurnLoop.h"
#include "engine/content/graphics/OCDisplayNode.h"
#include "engine/content/graphics/OptionalContentGroup.h"
#include "engine/core/base/ByteString.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CRectTracker.h"
#include "reader/CFullScreenFrame.h"
#include "reader/CFullScreenWnd.h"
#include "reader/rules/PageWindowRules.h"
#include "reader/rules/SkinValueParsers.h"
#include "reader/skin/CDialogSK.h"
#include "reader/skin/SkinFiles.h"
#include "services/settings/CIniFile.h"
#include "services/xml/CXMLDoc.h"
#include "services/xml/CXMLElement.h"
#include "shell/AppFolders.h"
#include "shell/WindowHelpers.h"

// The hand's drag: a rubber band that draws nothing and scrolls the pages with the pointer.
class CFSHandTracker : public CRectTracker {
public:
  // A minimum size of zero lets the band shrink to nothing, so short drags are not held to a
  // minimum width or height.
  explicit CFSHandTracker(CFullScreenWnd* window) : window(window) { m_sizeMin = CSize(0, 0); }
  void DrawTrackerRect(LPCRECT, CWnd*, CDC*, CWnd*) override {}
  void OnChangedRect(const CRect& rectOld) override {
    // The band starts at the press, so the change in its width and height is the pointer's
    // movement since the last call. The widths may be negative, as the band is allowed to invert.
    const int dx = m_rect.Width() - rectOld.Width();
    const int dy = m_rect.Height() - rectOld.Height();
    // Without movement the flag stays false, which is how TrackHand tells a plain click from a
    // drag.
    if (dx == 0 && dy == 0) return;
    moved = true;
    // The scroll goes against the pointer so that the page goes with it: 10 pixels to the right
    // from scrollX 50 gives scrollX 40.
    window->ScrollTo(window->scrollX - dx, window->scrollY - dy);
    // Paints the invalid area at once instead of waiting for the queue, so the page keeps up with
    // the hand.
    window->UpdateWindow();
  }
  bool moved = false;

private:
  // Not owned; the tracker lives on the stack of TrackHand, inside a call on this window.
  CFullScreenWnd* window;
};

// --- tools

void CFullScreenWnd::SetTool(int commandId, HCURSOR cursor, CToolBase* tool) {
  // The stack gets the book view only while there is a book, so a tool chosen without one receives
  // null.
  stack.SetTool(commandId, cursor, tool, book ? bookView : nullptr);
}

// The hand is the state with no tool object: the mouse code recognises it by kToolHand together
// with a null tool. Its cursor is loaded once and kept.
void CFullScreenWnd::SelectHandTool() {
  if (!handCursor) handCursor = CToolBase::LoadToolCursor(kCursorHand);
  SetTool(kToolHand, handCursor, nullptr);
}

// --- the mouse

void CFullScreenWnd::OnLButtonDown(UINT flags, CPoint point) {
  // The order of this handler matters: article limits, current page, armed icon, layers or tool,
  // turn handles, and last the hand drag. A step that takes the press ends it.
  SetFocus();
  if (!IsBookOpen()) return;
  // The book works in document coordinates, which are the client point plus the scroll offset; the
  // tools, layers and InsertIcon get the client point.
  const POINT document = {point.x + scrollX, point.y + scrollY};
  // In article reading a press outside the article is not the page's.
  if (book->GetViewMode() == kViewModeNone && book->IsOutsideArticleBead(document)) return;
  // A rectangle of one pixel makes the page under the press the current one. This must come before
  // InsertIcon, which records the current page with the icon.
  const RECT one = {point.x, point.y, point.x + 1, point.y + 1};
  book->SyncCurrentPageToView(one);
  if (pendingIconKind) {
    // An armed icon lands here, on the page under the press.
    const int kind = pendingIconKind;
    // Disarmed before the insertion, so one arming places at most one icon, even when InsertIcon
    // returns early.
    pendingIconKind = 0;
    InsertIcon(pendingIconLabel, kind, pendingIconTarget, point.x, point.y);
    if (handCursor) ::SetCursor(handCursor);
    return;
  }
  // With layers active the stack handles the press, otherwise the chosen tool alone is asked.
  // Double clicks and right presses follow the same split.
  if (layersActive) {
    if (stack.OnLButtonDown(flags, point)) return;
  } else if (stack.tool && stack.tool->OnLButtonDown(flags, point)) {
    return;
  }
  // The book takes presses on its turn handles: the page follows the pointer from here.
  if (book->SelectPageAtPoint(document.x, document.y)) return;
  const SIZE laid = book->GetLaidOutSize();
  // If the layout fits the window in both directions there is nothing to scroll. One side that is
  // too large is enough to start the drag.
  if (laid.cx <= clientWidth && laid.cy <= clientHeight) {
    CWnd::OnLButtonDown(flags, point);
    return;
  }
  TrackHand(point);
}

// Runs the drag to its end before returning; start is in client coordinates. The result tells
// whether the pointer moved.
bool CFullScreenWnd::TrackHand(CPoint start) {
  HCURSOR grab = CToolBase::LoadToolCursor(139);
  // The hand cursor stands in if the grabbing one cannot be loaded. The cursor shown before is put
  // back after the drag.
  HCURSOR previous = ::SetCursor(grab ? grab : handCursor);
  CFSHandTracker tracker(this);
  // TRUE lets the band invert, without which a drag to the left or upwards would not be followed.
  tracker.TrackRubberBand(this, start, TRUE);
  ::SetCursor(previous);
  return tracker.moved;
}

// The stack is offered the release whether or not the layers are active, unlike the press. If it
// declines, the book may finish a page turn begun in OnLButtonDown.
void CFullScreenWnd::OnLButtonUp(UINT flags, CPoint point) {
  if (stack.OnLButtonUp(flags, point)) return;
  if (IsBookOpen() && book->OnPageTurnMouseUp(bookView, point.x + scrollX, point.y + scrollY)) return;
  CWnd::OnLButtonUp(flags, point);
}

void CFullScreenWnd::OnLButtonDblClk(UINT flags, CPoint point) {
  // The same limit as for a single press: in article reading a double click outside the article is
  // dropped.
  if (IsBookOpen() && book->GetViewMode() == kViewModeNone &&
      book->IsOutsideArticleBead(POINT{point.x + scrollX, point.y + scrollY}))
    return;
  if (layersActive) {
    if (stack.OnLButtonDblClk(flags, point)) return;
  } else if (stack.tool && stack.tool->OnLButtonDblClk(flags, point)) {
    return;
  }
  CWnd::OnLButtonDblClk(flags, point);
}

void CFullScreenWnd::OnMouseMove(UINT flags, CPoint point) {
  if (!book) {
    CWnd::OnMouseMove(flags, point);
    return;
  }
  // The reader's bars slide in and out under the pointer.
  if (auto* frame = dynamic_cast<CFullScreenFrame*>(GetParent())) {
    // The bars are served before any tool or layer can take the move, so they react whichever tool
    // is chosen.
    frame->TrackTopBar(point.x, point.y);
    if (bottomBarTracking) frame->TrackBottomBar(point.x, point.y);
  }
  // Overlay buttons that show only under the pointer.
  CPoint screen = point;
  ClientToScreen(&screen);
  for (CScrollerDlg* button : overlayButtons) {
    // m_hidden marks the buttons that appear under the pointer. Buttons without the flag stay as
    // PositionOverlayButton left them.
    if (!button || !button->m_hWnd || !button->m_hidden) continue;
    CRect area;
    // A hidden window keeps its rectangle, so the test also works for a button that is not shown.
    // Both sides of the comparison are in screen coordinates.
    button->GetWindowRect(&area);
    const bool inside = area.PtInRect(screen) != FALSE;
    const bool shown = button->IsWindowVisible() != FALSE;
    if (shown && !inside) button->ShowWindow(SW_HIDE);
    // Shown without activation, so the reader keeps the keyboard focus while the pointer passes
    // over the button.
    if (!shown && inside) button->ShowWindow(SW_SHOWNA);
  }
  const int x = point.x + scrollX, y = point.y + scrollY;
  if (IsBookOpen()) {
    // A page turned by the hand follows the pointer first.
    if (book->IsTurningPage() && book->OnPageTurnMouseMove(bookView, x, y)) return;
    if (book->GetViewMode() == kViewModeNone && book->IsOutsideArticleBead(POINT{x, y})) return;
  }
  // The tool is asked first here even with active layers; the layers then follow in the order of
  // the stack.
  if (stack.tool && stack.tool->OnMouseMove(flags, point)) return;
  if (!layersActive) {
    CWnd::OnMouseMove(flags, point);
    return;
  }
  for (CLayerBase* layer : stack.layers)
    if (layer && layer->OnMouseMove(flags, point)) return;
  if (IsBookOpen()) {
    // Only the plain hand reacts to the turn handles. Under another tool the page's cursor is
    // cleared, so that a shape set earlier does not linger.
    if (stack.toolId == kToolHand && !stack.tool) {
      if (book->OnPageTurnMouseMove(bookView, x, y)) return;
    } else {
      book->ClearPageCursor();
    }
  }
  CWnd::OnMouseMove(flags, point);
}

void CFullScreenWnd::OnRButtonDown(UINT flags, CPoint point) {
  if (layersActive) {
    if (stack.OnRButtonDown(flags, point)) return;
  } else if (stack.tool && stack.tool->OnRButtonDown(flags, point)) {
    return;
  }
  // The setting suppresses just the menu; the layers or the tool have already had their chance at
  // the press.
  if (hideContextMenu) return;
  CPoint screen = point;
  ClientToScreen(&screen);
  ShowContextMenu(screen);
}

void CFullScreenWnd::ShowContextMenu(CPoint screen) {
  // The menu of a language library, else the program's own (the resource module is switched for
  // the call and restored). The chosen command reaches the frame, which hands it to this window.
  HINSTANCE resources = AfxGetResourceHandle();
  // The menu is looked up in the current resource module first. A null module handle name means
  // the running program, which then serves as the source for the duration of the call.
  const bool own = !::FindResourceW(resources, MAKEINTRESOURCEW(contextMenuId), RT_MENU);
  if (own) AfxSetResourceHandle(::GetModuleHandleW(nullptr));
  CWnd* frame = GetParent();
  // The frame is the menu's owner when there is one, so the command is sent to it; otherwise this
  // window receives the command.
  TrackMenuPopup(static_cast<UINT>(contextMenuId), frame ? frame : this, screen.x, screen.y);
  if (own) AfxSetResourceHandle(resources);
}

void CFullScreenWnd::OnContextMenu(CWnd* wnd, CPoint pos) {
  // From this window the press has already shown the menu.
  if (!wnd || wnd->m_hWnd == m_hWnd) return;
  // A request from another window is turned into a right press at the same spot, so layers and
  // tools see it before the menu does. The position arrives in screen coordinates.
  CPoint client = pos;
  ScreenToClient(&client);
  OnRButtonDown(0, client);
}

BOOL CFullScreenWnd::OnMouseWheel(UINT, short, CPoint) {
  // The wheel does not move the reader's pages.
  return TRUE;
}

void CFullScreenWnd::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  if (code == SB_THUMBTRACK && verticalScroll) {
    int position = static_cast<int>(pos);
    // The bar's whole position, for columns taller than 65,535 pixels.
    if (scrollBar && scrollBar->m_hWnd) position = scrollBar->GetPos();
    ScrollTo(scrollX, position);
    return;
  }
  // Scroll codes other than thumb tracking go to the base class.
  CWnd::OnVScroll(code, pos, bar);
}

void CFullScreenWnd::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  CWnd::OnActivate(state, other, minimized);
  if (state != WA_INACTIVE) ::ShowCursor(TRUE);
}

BOOL CFullScreenWnd::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  // TRUE ends the processing, so the cursor stays as it is while the overview is shown.
  if (overviewShown) return TRUE;
  if (hitTest != HTCLIENT || wnd != this) return CWnd::OnSetCursor(wnd, hitTest, message);
  // The order of choice is the tool's own cursor, the page's cursor when no tool is set, the
  // cursor given with the tool, and finally the arrow.
  HCURSOR shape = stack.tool ? stack.tool->GetCursor() : nullptr;
  if (!shape && !stack.tool && book && book->GetPageCursor()) {
    const int id = book->GetPageCursor();
    // The annotation cursor is a resource of the program: the language module is tried first, then
    // the executable. Other ids are system cursors, which are loaded with a null module.
    if (id == pageCursorAnnotation) {
      shape = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
      if (!shape) shape = ::LoadCursorW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id));
    } else {
      shape = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(id));
    }
  }
  if (!shape) shape = stack.cursor ? stack.cursor : ::LoadCursorW(nullptr, IDC_ARROW);
  ::SetCursor(shape);
  return TRUE;
}

// --- keys

void CFullScreenWnd::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  // A key the tool takes does not reach the default handling.
  if (stack.tool && stack.tool->OnKeyDown(key)) return;
  CWnd::OnKeyDown(key, repeat, flags);
}

BOOL CFullScreenWnd::PreTranslateMessage(MSG* pMsg) {
  // A rich-edit control in the reader keeps its keys.
  if (HWND focus = ::GetFocus()) {
    wchar_t className[32] = {0};
    ::GetClassNameW(focus, className, 32);
    // Returning before the shortcuts and accelerators lets the control handle Ctrl+C, Escape and
    // the rest itself. The name is compared without regard to case.
    if (_wcsicmp(className, L"RICHEDIT50W") == 0) return FALSE;
  }
  if (pMsg->message == WM_KEYDOWN) {
    const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
    // Taken ahead of the tool and the accelerator table, so neither sees this key once the command
    // has been run.
    if (ctrl && pMsg->wParam == 'C') {
      RunCommand(57634);
      return TRUE;
    }
    if (ctrl && pMsg->wParam == VK_TAB) return TRUE;  // the drawing layer's window has no place yet
    // Escape leaves text selection for the hand. Under other tools it passes on to the tool and
    // the accelerators.
    if (pMsg->wParam == VK_ESCAPE && stack.toolId == kToolTextSelect) {
      SelectHandTool();
      return TRUE;
    }
  }
  if (stack.tool && stack.tool->PreTranslateMessage(pMsg)) return TRUE;
  // The table applies to keyboard messages for this window or its children; a key meant for
  // another window is not turned into a command here.
  if (accel && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST &&
      (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd))) {
    if (::TranslateAcceleratorW(m_hWnd, accel, pMsg)) return TRUE;
  }
  return CWnd::PreTranslateMessage(pMsg);
}

INT_PTR CFullScreenWnd::OnToolHitTest(CPoint point, TOOLINFOW* pTI) const {
  // A result of -1 means no tooltip at this point.
  if (!book || !book->IsOpen()) return -1;
  // The method must be const to match the base class, while the stack's hit test is called on a
  // non-const object.
  return const_cast<CLayerStack&>(stack).OnToolHitTest(point, pTI);
}

// --- overlay buttons

int CFullScreenWnd::LoadPopupButtons(LPCWSTR skinFile) {
  // Returns the number of buttons made, or 0 if the skin file cannot be opened.
  CIniFile* ini = OpenSkinIniFile(skinFile);
  if (!ini) return 0;
  int made = 0;
  for (int i = 1; i <= 99; ++i) {
    const std::wstring section = kv::reader::SkinSectionName(L"PopupButton", i);
    const CString command = ini->GetString(section.c_str(), L"Cmd", L"");
    const CString image = ini->GetString(section.c_str(), L"Img", L"");
    // The sections must be numbered without gaps: if 1, 2 and 4 exist, reading ends at 3 and
    // section 4 is not used. An unknown command or a picture that fails to load skips just that
    // one button.
    if (command.IsEmpty() || image.IsEmpty()) break;
    const int id = kv::reader::SkinCommandIdFromName(static_cast<LPCWSTR>(command));
    if (id == 0) continue;
    HBITMAP bitmap = LoadSkinBitmap(image);
    if (!bitmap) continue;
    const CString place = ini->GetString(section.c_str(), L"Pos", L"RT,4,4");
    const kv::reader::SkinPosition position = kv::reader::ParseSkinPosition(static_cast<LPCWSTR>(place));
    if (AddSkinButton(id, bitmap, position.horizontal, position.vertical, position.x, position.y) >= 0)
      ++made;
  }
  // The loop has no early return, so the file opened above is closed on each path.
  CloseSkinIniFile(ini);
  return made;
}

// Returns the button's index in overlayButtons, or -1 on failure. The list owns the button from
// push_back on; until then a failing step must delete it here. The index holds until a button
// before it is removed.
int CFullScreenWnd::AddSkinButton(int commandId, HBITMAP bitmap, wchar_t horizontal, wchar_t vertical, int x,
                                  int y) {
  auto* button = new CScrollerDlg(this);
  button->m_autoRepeat = FALSE;
  button->m_anchor[0] = horizontal;
  button->m_anchor[1] = vertical;
  button->m_x = x;
  button->m_y = y;
  button->m_hidden = FALSE;
  button->m_appearance1 = 200;
  button->m_appearance2 = 50;
  button->m_colorKeyOn = TRUE;
  button->m_color = RGB(0, 255, 0);
  if (!button->SetBackgroundBitmap(bitmap)) {
    delete button;
    return -1;
  }
  button->m_commandId = commandId;
  if (!button->Create(CScrollerDlg::kTemplateId, this)) {
    delete button;
    return -1;
  }
  // The skin's pictures stand on pure green, which the window leaves out.
  button->SetTransparency(255, button->m_color, button->m_colorKeyOn);
  overlayButtons.push_back(button);
  PositionOverlayButton(button);
  return static_cast<int>(overlayButtons.size()) - 1;
}

int CFullScreenWnd::AddOverlayButton(int commandId, LPCWSTR imagePath, LPCWSTR anchors) {
  auto* button = new CButtonDlg(this);
  button->m_autoRepeat = FALSE;
  // The second letter is read only after the first is known to exist, so a short string is not
  // read past its end. Letters not given leave the button's own anchors in place.
  if (anchors && anchors[0]) {
    button->m_anchor[0] = anchors[0];
    if (anchors[1]) button->m_anchor[1] = anchors[1];
  }
  button->m_x = 10;
  button->m_y = 0;
  button->m_hidden = FALSE;
  button->m_colorKeyOn = FALSE;
  button->m_appearance1 = 200;
  button->m_appearance2 = 50;
  // All states start with the same picture, so the button can be drawn before
  // SetOverlayButtonImages gives it a separate pressed one.
  button->m_currentPath = button->m_normalPath = button->m_pressedPath = imagePath ? imagePath : L"";
  button->m_imageType = L"";
  button->m_commandId = commandId;
  if (!button->Create(CScrollerDlg::kTemplateId, this)) {
    delete button;
    return -1;
  }
  overlayButtons.push_back(button);
  PositionOverlayButton(button);
  return static_cast<int>(overlayButtons.size()) - 1;
}

void CFullScreenWnd::CreatePageButtons() {
  const CString resources = GetResourcesFolder();
  // If a button cannot be made its index is -1, which SetOverlayButtonImages ignores, so the other
  // button is still set up.
  const int left = AddOverlayButton(32771, resources + L"Main\\btn_page_left_normal.png", L"LM");
  const int right = AddOverlayButton(32772, resources + L"Main\\btn_page_right_normal.png", L"RM");
  SetOverlayButtonImages(left, resources + L"Main\\btn_page_left_normal.png",
                         resources + L"Main\\btn_page_left_pressed.png");
  SetOverlayButtonImages(right, resources + L"Main\\btn_page_right_normal.png",
                         resources + L"Main\\btn_page_right_pressed.png");
  UpdateOverlayButtons();
}

void CFullScreenWnd::SetOverlayButtonImages(int index, LPCWSTR normalPath, LPCWSTR pressedPath) {
  // Accepts the -1 of a failed creation and does nothing. A null path below is stored as an empty
  // string.
  if (index < 0 || index >= static_cast<int>(overlayButtons.size()) || !overlayButtons[index]) return;
  overlayButtons[index]->m_normalPath = normalPath ? normalPath : L"";
  overlayButtons[index]->m_pressedPath = pressedPath ? pressedPath : L"";
}

void CFullScreenWnd::PositionOverlayButton(CScrollerDlg* button) {
  // Nothing is placed while the page window is hidden or has no width yet, so buttons made early
  // need another call once it is shown.
  if (!button || !button->m_hWnd || !m_hWnd || !IsWindowVisible() || clientWidth <= 0) return;
  CRect client;
  GetClientRect(&client);
  // The area is converted to the screen because the button is placed in screen coordinates.
  ClientToScreen(&client);
  CRect own;
  button->GetClientRect(&own);
  const kv::reader::SkinRect area{static_cast<int>(client.left), static_cast<int>(client.top),
                                  static_cast<int>(client.right), static_cast<int>(client.bottom)};
  // The place follows from the two anchor letters, the page window's area and the button's own
  // size.
  const kv::reader::ScrollPoint place = kv::reader::OverlayButtonOrigin(
      button->m_anchor[0], button->m_anchor[1], area, own.Width(), own.Height());
  button->SetWindowPos(nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // A button flagged m_hidden is placed but kept out of sight, and OnMouseMove shows it when the
  // pointer enters its rectangle. The overview hides the others as well.
  button->ShowWindow(overviewShown || button->m_hidden ? SW_HIDE : SW_SHOWNA);
}

void CFullScreenWnd::ShowAllOverlayButtons(bool show) {
  for (CScrollerDlg* button : overlayButtons) {
    if (!button || !button->m_hWnd) continue;
    if (show)
      PositionOverlayButton(button);
    else
      button->ShowWindow(SW_HIDE);
  }
}

void CFullScreenWnd::DestroyOverlayButtons() {
  for (CScrollerDlg* button : overlayButtons) {
    if (!button) continue;
    // The window is destroyed before its object is deleted, because its messages are handled by
    // that object.
    if (button->m_hWnd) button->DestroyWindow();
    delete button;
  }
  overlayButtons.clear();
}

// Returns the first button with the command, or null. The index is written only on a match, and
// passing null for it is allowed.
CScrollerDlg* CFullScreenWnd::FindOverlayButton(int commandId, int* index) {
  for (size_t i = 0; i < overlayButtons.size(); ++i) {
    if (overlayButtons[i] && overlayButtons[i]->m_commandId == commandId) {
      if (index) *index = static_cast<int>(i);
      return overlayButtons[i];
    }
  }
  return nullptr;
}

// --- chapters

BOOL CFullScreenWnd::LoadChapterRanges() {
  // The old ranges go first, so a failed load leaves the list empty and not with those of another
  // book.
  chapterRanges.clear();
  CXMLDoc xml;
  IXMLDOMDocument* doc = xml.Load(gSkinFolder + L"\\config.xml");
  if (!doc) return FALSE;
  BOOL found = FALSE;
  IXMLDOMNodeList* nodes = nullptr;
  BSTR query = ::SysAllocString(L"dorvan/toc_list/toc");
  if (query && SUCCEEDED(doc->selectNodes(query, &nodes)) && nodes) {
    long count = 0;
    nodes->get_length(&count);
    // TRUE means that the query succeeded, even if no entry qualified and the list stays empty.
    found = TRUE;
    // The number of ranges is capped, so a long list in the file stops being read at
    // kMaxChapterRanges.
    for (long i = 0; i < count && chapterRanges.size() < kv::reader::kMaxChapterRanges; ++i) {
      IXMLDOMNode* node = nullptr;
      if (FAILED(nodes->get_item(i, &node)) || !node) continue;
      IXMLDOMElement* element = nullptr;
      if (SUCCEEDED(node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element))) &&
          element) {
        CXMLElement entry(element);
        // Only entries marked exactly "true" count; the comparison is case-sensitive. The page
        // numbers are read as decimal and packed into one value.
        if (entry.GetAttribute(L"launcherList") == L"true") {
          const int first = kv::reader::ReadBase10Prefix(static_cast<LPCWSTR>(entry.GetAttribute(L"page")));
          const int last = kv::reader::ReadBase10Prefix(static_cast<LPCWSTR>(entry.GetAttribute(L"endPage")));
          chapterRanges.push_back(kv::reader::PackChapterRange(first, last));
        }
        element->Release();
      }
      node->Release();
    }
    nodes->Release();
  }
  // The interface references and the query string are released by hand, each on the path that
  // obtained it.
  if (query) ::SysFreeString(query);
  doc->Release();
  return found;
}

BOOL CFullScreenWnd::IsChapterAvailable(int page) {
  // Without a book there is no chapter to miss, so UpdateNoticeButton puts up no notice.
  if (!IsBookOpen()) return TRUE;
  // A document without page labels labels its pages with their numbers.
  wchar_t label[11] = {0};
  // A negative result means that the page has no label, and the page number is used. Otherwise the
  // number comes from the label, since the ranges follow the printed numbering.
  const int n = book->GetPageLabel(page, label, 11) < 0 ? page : kv::reader::PageLabelNumber(label);
  const CString folder = gSkinFolder;
  return kv::reader::IsChapterAvailable(chapterRanges, n,
                                        [&folder](int position) {
                                          CString path;
                                          path.Format(L"%s\\ch%d", static_cast<LPCWSTR>(folder), position);
                                          // A chapter is present if its folder exists: position 3
                                          // asks for "ch3" in the skin folder. A plain file of
                                          // that name does not count.
                                          const DWORD attributes = ::GetFileAttributesW(path);
                                          return attributes != INVALID_FILE_ATTRIBUTES &&
                                                 (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
                                        })
             ? TRUE
             : FALSE;
}

// Keeps at most one notice, found by its command id. It goes when the page's chapter is available
// and is made when the chapter is not.
void CFullScreenWnd::UpdateNoticeButton(int page) {
  if (frameMode != 1) return;
  int index = -1;
  CScrollerDlg* notice = FindOverlayButton(40207, &index);
  if (IsChapterAvailable(page)) {
    if (notice) {
      if (notice->m_hWnd) notice->DestroyWindow();
      delete notice;
      // The index is still valid because the list has not changed since the search. Erasing
      // removes the dangling pointer and moves later buttons down by one.
      overlayButtons.erase(overlayButtons.begin() + index);
    }
    return;
  }
  // The notice is already there, so moving between pages of absent chapters does not stack up
  // further ones.
  if (notice) return;
  auto* button = new CButtonDlg(this);
  button->m_commandId = 40207;
  button->m_anchor[0] = L'C';
  button->m_anchor[1] = L'U';
  button->m_handCursor = TRUE;
  const CString image = GetResourcesFolder() + L"notice_notcopied.png";
  button->m_currentPath = button->m_normalPath = button->m_pressedPath = image;
  if (!button->Create(CScrollerDlg::kTemplateId, this)) {
    delete button;
    return;
  }
  overlayButtons.push_back(button);
  PositionOverlayButton(button);
}

namespace {

// The "RUBY" groups of the display tree, depth-first; the tree's depth is bounded by the document.
void CollectRubyGroups(OCDisplayNode* node, int depth, std::vector<OptionalContentGroup*>* groups) {
  // The root counts as depth 0 and nodes beyond depth 64 are ignored, which bounds the recursion.
  // A null child ends here too, so the loop below need not test for it.
  if (!node || depth > 64) return;
  OptionalContentGroup* group = node->group;
  // The name is a counted string, so its length is checked before four bytes are compared. The
  // match is exact, including case.
  if (group && group->name && group->name->length == 4 && std::string_view(group->name->data, 4) == "RUBY")
    groups->push_back(group);
  for (int i = 0; i < node->getNumKids(); ++i) CollectRubyGroups(node->getKid(i), depth + 1, groups);
}

}  // namespace

void CFullScreenWnd::ApplyRubyLayer() {
  // Only while the document has a layer state to keep.
  if (!IsBookOpen() || book->UpdateLayerRevision() == 0) return;
  std::vector<OptionalContentGroup*> groups;
  // The groups are collected before any state is changed, so the tree is not being walked while
  // layers switch.
  CollectRubyGroups(book->GetLayerDisplayOrder(), 0, &groups);
  for (OptionalContentGroup* group : groups)
    if ((group->state != 0) != (rubyOn != 0)) book->SetLayerState(group, rubyOn != 0);
}
