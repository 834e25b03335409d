/*
 * Turns clicks, keys and the book's notifications into work on form widgets. A click or key is
 * resolved to a widget's object number, which becomes focusedWidget; the widget's actions then run
 * around the field's own change, be it a button switched, an editor opened or a test answer
 * checked. Annotations are reached only between LockPage and UnlockPage, and actions are executed
 * after the unlock. An open editor is ended before the focus moves, since EndEdit works on the
 * widget that still has it. Changes to the form are followed by FlushAnnotChanges, and those to
 * the document's values by SetModified.
 */
#include "forms/CLayerWidget.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cwchar>
#include <memory>
#include <set>
#include <string>

#include "annotations/editor/CPDFAnnotEditor.h"
#include "book/CPDFBook.h"
#include "book/BookHostDispatch.h"
#include "book/CPDFBookView.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/forms/AnnotValueFormat.h"
#include "engine/document/links/LinkAction.h"
#include "engine/document/links/LinkFormActions.h"
#include "engine/document/links/LinkMedia.h"
#include "forms/BookTestManager.h"
#include "forms/CButtonTracker.h"
#include "forms/FormField.h"
#include "forms/FormFieldModel.h"
#include "layers/textbox/TB_Edit.h"
#include "layers/CToolBase.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CFileDialog.h"
#include "platform/mfc/window/CWnd.h"
#include "services/xml/CFormXMLDoc.h"

// The layer's pointer and key input, the focus and its moves, and the book's notifications.

namespace {

// Field flag bits: bit 1 is read-only, bit 2 required, and bit 18 makes a choice field a
// drop-down.
const int kReadOnly = 1, kRequired = 2, kCombo = 0x20000;

// Passing -1 makes the API count the terminating zero: "A" gives n = 2, and the resize drops the
// extra byte. An n of 1 or less is a failure or no text, and both give an empty string.
std::string Utf8(LPCWSTR text) {
  if (!text || !*text) return std::string();
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return std::string();
  std::string out((size_t)n, '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
  out.resize((size_t)n - 1);
  return out;
}

std::wstring Wide(const std::string& text) {
  if (text.empty()) return std::wstring();
  // The length is passed explicitly, so no terminator is counted and nothing has to be trimmed as
  // in Utf8.
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), (int)text.size(), nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring out((size_t)n, L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), (int)text.size(), &out[0], n);
  return out;
}

// A whole decimal integer (sign allowed, spaces around), saturated to the int range; false for
// anything else.
bool DecimalInt(const CString& text, int* out) {
  const wchar_t* s = text.GetString();
  while (*s == L' ') ++s;
  bool negative = *s == L'-';
  if (*s == L'-' || *s == L'+') ++s;
  long long v = 0;
  bool digits = false;
  for (; *s >= L'0' && *s <= L'9'; ++s) {
    digits = true;
    // Digits stop adding once v has passed INT_MAX + 1, so a long run cannot overflow: 99999999999
    // stays at 9999999999 and is then clamped to INT_MAX. The one extra step lets -2147483648
    // through exactly.
    if (v <= (long long)INT_MAX + 1) v = v * 10 + (*s - L'0');
  }
  while (*s == L' ') ++s;
  // A sign without digits fails here, and so does anything left over, such as the "a" of "12a".
  if (!digits || *s) return false;
  if (negative) v = -v;
  *out = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int)v;
  return true;
}

// The high bit of the key state says the key is down; the low bit is only its toggle.
bool ShiftHeld() { return (::GetKeyState(VK_SHIFT) & 0x8000) != 0; }

}  // namespace

// --- pointer ---

int CLayerWidget::HitTestWidget(int, int x, int y) {
  // Takes view coordinates, so callers add Origin() to a client point first. Returns the widget's
  // object number, or 0 for none. The first argument is not used.
  if (!model || !annotEditor || !book || !book->IsOpen()) return 0;
  int page = 0;
  const PagePoint p = book->ViewToPagePoint(x, y, &page);
  if (p.page < 1) return 0;
  // The lock returns the number of annotations, or a negative value on failure. In that case the
  // loop does not run and the unlock below is skipped.
  const int count = annotEditor->LockPage(p.page);
  int found = 0;
  // The search ends at the first match, so where widgets overlap the lowest index wins. The edges
  // of a rectangle count as inside.
  for (int index = 0; index < count && !found; ++index) {
    int field = -1;
    // CountsAt rules out annotations that do not count as widgets here and gives the field index
    // used below.
    if (!CountsAt(index, &field)) continue;
    PdfAnnot* annot = annotEditor->GetAnnot(index);
    if (p.x < annot->xMin || p.x > annot->xMax || p.y < annot->yMin || p.y > annot->yMax) continue;
    // A test question that does not check on click is no widget to the pointer; other test
    // widgets always are.
    if (TestObject* test = TestWidgetOf(annot->ref.num)) {
      if (test->isQuestion && !test->checkOnClick) continue;
      found = annot->ref.num;
      continue;
    }
    // A read-only button is no widget to the pointer.
    if ((model->GetFieldFlags(field) & kReadOnly) && model->GetField(field)->isType("Btn")) continue;
    found = annot->ref.num;
  }
  if (count >= 0) annotEditor->UnlockPage();
  return found;
}

BOOL CLayerWidget::OnLButtonDown(UINT, POINT point) {
  if (!book || !model || !annotEditor || !host || !host->m_hWnd) return FALSE;
  // The layer takes the mouse only while the hand tool is chosen; for other tools the click is
  // passed on by returning FALSE.
  if (!bookView || bookView->GetLastToolCommand() != kToolHand) return FALSE;
  // The open edit ends before the hit test, so a click beside every widget closes the editor too.
  EndEdit(false);
  const POINT origin = Origin();
  const int hit = HitTestWidget(0, point.x + origin.x, point.y + origin.y);
  if (!hit) {
    ClearFocus(true);
    return FALSE;
  }
  if (hit != focusedWidget) {
    InvalidateWidget(focusedWidget);
    focusedWidget = hit;
    InvalidateWidget(hit);
    // Paints at once, so the new focus is visible before the actions and the button tracking below
    // keep the thread busy.
    host->UpdateWindow();
  }
  TestObject* test = TestWidgetOf(hit);
  // A test widget that takes the click ends it here: no field actions run and no editor opens.
  if (test && ClickTestWidget(test, &point)) return TRUE;
  WidgetSpot spot;
  if (!Locate(hit, &spot)) return TRUE;
  // The order is "D" for the press, then the field's own change, then the action without a
  // trigger, then "U" for the release. OnKeyDown keeps the same order for buttons.
  RunAction(hit, spot.page, "D", L"D");
  FormField* field = model->GetField(spot.field);
  if (field && (field->isType("Btn") || field->isType("Sig"))) {
    // True only when the button's state really switched, so a push button or signature does not
    // mark the document modified here.
    if (ActivateButton(spot, hit, true, point)) book->SetModified(true);
  }
  if (field && (field->isType("Tx") || field->isType("Ch"))) BuildInPlaceEditor(hit);
  RunAction(hit, spot.page, nullptr, nullptr);
  RunAction(hit, spot.page, "U", L"U");
  // An answer whose question checks itself: checked after the answer changed.
  if (test && !test->isQuestion && tests) {
    // The lock lives only in this block and is gone before the changes are flushed.
    auto hold = tests->Hold();
    TestObject* question = tests->Checker().QuestionOf(test);
    if (question && question->autoCheckAnswer) tests->Checker().CheckAnswer(question, true);
  }
  book->FlushAnnotChanges();
  return TRUE;
}

TestObject* CLayerWidget::TestWidgetOf(int objNum) {
  return tests && objNum > 0 ? tests->Checker().Find(objNum) : nullptr;
}

// True means the click is used up; false lets the field handle it as usual. A null press means
// there is no mouse position, as when ActivateWidget calls, and the kinds that track the mouse are
// then left to the field.
bool CLayerWidget::ClickTestWidget(TestObject* test, const POINT* press) {
  auto hold = tests->Hold();
  TestChecker& checker = tests->Checker();
  if (test->isQuestion && test->checkOnClick) {
    // An answered question is checked; an unanswered one is emptied of its marks and, when it
    // shows correct answers, filled in.
    int changed = 0;
    if (checker.IsAnswered(test, true)) {
      checker.CheckAnswer(test, true);
    } else {
      changed = checker.ClearAnswers(test, false, true);
      if (test->showCorrectAnswer) changed += checker.FillCorrectAnswer(test, true);
    }
    // Values written are changes of the document, one field or more.
    if (changed > 0) book->SetModified(true);
    book->FlushAnnotChanges();
    return true;
  }
  // An answer touched: its question's marks go; the answer itself takes the click as its field.
  if (!test->isQuestion && test->testType != L"Coloring")
    checker.ClearAnswers(checker.QuestionOf(test), false, true);
  // The answers a field cannot take by itself track the mouse; the lock is not held meanwhile,
  // so that pages render while the mouse moves.
  const bool line = test->kind == TestObjectKind::Line && !test->isQuestion;
  const bool spot = test->kind == TestObjectKind::SpotDifference;
  const bool coloring = test->kind == TestObjectKind::Coloring;
  if (!press || !(line || spot || coloring)) return false;
  hold.unlock();
  const int result = line   ? TrackLineAnswer(test, *press)
                     : spot ? TrackSpotAnswer(test, *press)
                            : ClickColoring(test, *press);
  // A result of 0 means the click was not taken, 1 that it was taken without a change, and more
  // than 1 that an answer changed.
  if (result > 1) {
    book->SetModified(true);
    book->FlushAnnotChanges();
  }
  return result > 0;
}

BOOL CLayerWidget::OnMouseMove(UINT, POINT point) {
  if (!book || !model || !annotEditor) return FALSE;
  if (!bookView || bookView->GetLastToolCommand() != kToolHand) return FALSE;
  const POINT origin = Origin();
  if (HitTestWidget(1, point.x + origin.x, point.y + origin.y)) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    // The same arrow is given to the book as the page cursor; it stays set until ClearPageCursor
    // is called once the pointer is off the widgets.
    book->SetPageCursor((int)(ULONG_PTR)IDC_ARROW);
    return TRUE;
  }
  book->ClearPageCursor();
  return FALSE;
}

// Looks the action up under the page lock and executes it after the unlock. A page that cannot be
// locked, or a widget or trigger without an action, does nothing.
void CLayerWidget::RunAction(int objNum, int page, const char* trigger, LPCWSTR triggerName) {
  if (!annotEditor || !book || annotEditor->LockPage(page) < 0) return;
  const int index = annotEditor->FindAnnotByRef(objNum);
  LinkAction* action = index >= 0 ? annotEditor->GetAnnotAction(index, trigger) : nullptr;
  PdfAnnot* annot = index >= 0 ? annotEditor->GetAnnot(index) : nullptr;
  annotEditor->UnlockPage();
  // The action runs with the page unlocked: it may reach other pages' annotations.
  if (action) book->ExecuteAction(action, annot, nullptr, triggerName);
}

// Returns true only when the state was changed, which callers use to decide on SetModified.
bool CLayerWidget::SwitchButton(const WidgetSpot& spot) {
  FormField* field = model->GetField(spot.field);
  if (!field || !field->IsStateButton()) return false;
  const bool on = model->IsWidgetOn(spot.field, spot.widget) != 0;
  // A radio button that is on stays on: only another one switches it off.
  if (on && field->IsRadio()) return false;
  if (!model->SetButtonState(spot.field, spot.widget, on ? 0 : 1)) return false;
  // on is the state before the switch, so this is a check box just turned off. Its field value is
  // emptied unless the field is required.
  if (on && !field->IsRadio() && !(model->GetFieldFlags(spot.field) & kRequired))
    model->SetFieldValue(spot.field, L"");
  return true;
}

// track tells a mouse press, which is followed until it ends, from a key. Push buttons and
// signatures have no state to switch, so the result for them is always false and the caller's
// actions do the work.
bool CLayerWidget::ActivateButton(const WidgetSpot& spot, int objNum, bool track, POINT press) {
  FormField* field = model->GetField(spot.field);
  if (!field) return false;
  const bool signature = field->isType("Sig");
  const int push = signature || field->IsPushButton() ? 1 : 0;
  if (track) {
    // These defaults stay in force when the page cannot be locked or the annotation is not found.
    CString highlight;
    int style = 1;
    double width = 1;
    if (annotEditor->LockPage(spot.page) >= 0) {
      const int index = annotEditor->FindAnnotByRef(objNum);
      if (index >= 0) {
        std::unique_ptr<ByteString> h(annotEditor->GetAnnotNameEntry(index, "H"));
        if (h && h->length > 0) highlight = CString(Wide(std::string(h->data, (size_t)h->length)).c_str());
        style = annotEditor->GetBorderStyle(index);
        width = annotEditor->GetBorderWidth(index);
      }
      annotEditor->UnlockPage();
    }
    const POINT origin = Origin();
    // Origin is taken off so that the rectangle is in the same client coordinates as press.
    RECT r = ClientRectOf(spot.page, spot.rect);
    ::OffsetRect(&r, -origin.x, -origin.y);
    CButtonTracker tracker(host, book, bookView, r, highlight, style, width, push);
    const bool released = tracker.Track(press);
    if (!released || push) return false;
  } else if (push) {
    return false;
  }
  return SwitchButton(spot);
}

// --- keys ---

BOOL CLayerWidget::OnKeyDown(UINT key, UINT, UINT) {
  if (!book || !model || !annotEditor || model->GetFieldCount() == 0) return FALSE;
  if (key == VK_TAB) {
    // Tab wraps round at the end of the form, and PrevWidget always wraps. The key is consumed
    // even when there is nowhere to go.
    const int next = ShiftHeld() ? PrevWidget(focusedWidget) : NextWidget(focusedWidget, true);
    if (next && next != focusedWidget) FocusWidget(next);
    return TRUE;
  }
  if ((key != VK_RETURN && key != VK_SPACE) || !focusedWidget) return FALSE;
  WidgetSpot spot;
  if (!Locate(focusedWidget, &spot)) return FALSE;
  FormField* field = model->GetField(spot.field);
  if (!field || !field->isType("Btn")) return FALSE;
  // Kept in a local so that every step below concerns the same widget, even if an action moves the
  // focus.
  const int widget = focusedWidget;
  RunAction(widget, spot.page, "D", L"D");
  if (ActivateButton(spot, widget, false, POINT{0, 0})) book->SetModified(true);
  RunAction(widget, spot.page, nullptr, nullptr);
  RunAction(widget, spot.page, "U", L"U");
  book->FlushAnnotChanges();
  InvalidateWidget(widget);
  return TRUE;
}

BOOL CLayerWidget::OnKeyUp(UINT, UINT, UINT) {
  // Key releases belong to an open in-place editor, which the text boxes bring.
  return FALSE;
}

BOOL CLayerWidget::PreTranslateMessage(tagMSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN) return FALSE;
  // The low word of lParam is the repeat count and the high word holds the key flags. Tab is
  // handled even with no widget focused, so it can enter the form.
  if (msg->wParam == VK_TAB) return OnKeyDown(VK_TAB, LOWORD(msg->lParam), HIWORD(msg->lParam));
  // The page windows hand their keys to the layers only here, and take Space as a page key
  // after it: Enter and Space reach a focused button this way (OnKeyDown leaves other widgets'
  // keys alone).
  if ((msg->wParam == VK_RETURN || msg->wParam == VK_SPACE) && focusedWidget)
    return OnKeyDown((UINT)msg->wParam, LOWORD(msg->lParam), HIWORD(msg->lParam));
  if (msg->wParam == VK_ESCAPE && book && activeEditor && focusedWidget) {
    // The typed value is dropped: the editor is let go before it is hidden.
    EndEdit(true);
    return TRUE;
  }
  return FALSE;
}

// --- the focus ---

std::vector<FocusSlot> CLayerWidget::FocusSlots() {
  std::vector<FocusSlot> slots;
  if (!model || !annotEditor) return slots;
  // Only the pages the form's widgets lie on are read.
  std::set<int> pages;
  // A set keeps each page once and in ascending order, so the slots come out sorted by page and,
  // within a page, by annotation index. That is the order the focus moves in.
  for (int i = 0; i < model->GetFieldCount(); ++i)
    for (int w = 0; w < model->GetWidgetCount(i); ++w) pages.insert(model->GetWidgetPage(i, w));
  for (int page : pages) {
    if (page < 1) continue;
    const int count = annotEditor->LockPage(page);
    for (int index = 0; index < count; ++index) {
      int field = -1;
      if (!CountsAt(index, &field)) continue;
      // The same rule as in HitTestWidget, so read-only buttons get the focus neither by mouse nor
      // by Tab.
      if ((model->GetFieldFlags(field) & kReadOnly) && model->GetField(field)->isType("Btn")) continue;
      slots.push_back(FocusSlot{page, index, annotEditor->GetAnnot(index)->ref.num});
    }
    if (count >= 0) annotEditor->UnlockPage();
  }
  return slots;
}

int CLayerWidget::NextWidget(int objNum, bool wrap) {
  if (!book || !model || !annotEditor) return 0;
  // Without a located widget the search starts from the current page with position -1, which is no
  // annotation's index.
  int page = book->GetCurrentPage(), position = -1;
  WidgetSpot spot;
  if (objNum > 0 && Locate(objNum, &spot)) {
    page = spot.page;
    if (annotEditor->LockPage(page) >= 0) {
      // The page is unlocked again before FocusSlots, which locks each page in turn.
      position = annotEditor->FindAnnotByRef(objNum);
      annotEditor->UnlockPage();
    }
  }
  return nextFocusSlot(FocusSlots(), book->GetPageCount(), page, position, true, wrap);
}

int CLayerWidget::PrevWidget(int objNum) {
  if (!book || !model || !annotEditor) return 0;
  int page = book->GetCurrentPage(), position = -1;
  WidgetSpot spot;
  if (objNum > 0 && Locate(objNum, &spot)) {
    page = spot.page;
    if (annotEditor->LockPage(page) >= 0) {
      position = annotEditor->FindAnnotByRef(objNum);
      annotEditor->UnlockPage();
    }
  }
  // Searches backwards from the same starting point as NextWidget, and always with wrapping.
  return nextFocusSlot(FocusSlots(), book->GetPageCount(), page, position, false, true);
}

void CLayerWidget::PumpPending() {
  MSG msg;
  // Handles what is queued for the whole thread and returns when the queue is empty; it does not
  // wait. painting is tested before each message, so none is dispatched in the middle of a paint.
  while (!painting && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The quit belongs to the loop outside: posted again, and this pump ends.
      ::PostQuitMessage((int)msg.wParam);
      break;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

// Returns true when the view was moved. Without force, nothing happens if the rectangle already
// fits.
bool CLayerWidget::BringIntoView(int page, const double* rect, bool force) {
  if (!book || !host || !host->m_hWnd || page < 1 || page > book->GetPageCount()) return false;
  RECT client;
  host->GetClientRect(&client);
  const POINT origin = Origin();
  RECT r = ClientRectOf(page, rect);
  ::OffsetRect(&r, -origin.x, -origin.y);
  ::InflateRect(&r, 10, 10);
  // The rectangle was widened by 10 pixels on each side, so a widget ending at 795 in a client
  // area 800 wide reaches 805 and counts as outside.
  const bool inside = book->IsPageVisible(page) && r.left >= client.left && r.top >= client.top &&
                      r.right <= client.right && r.bottom <= client.bottom;
  if (inside && !force) return false;
  const int keep = focusedWidget;
  // Cleared while the view moves and messages are pumped, since a kWidgetFocusLeaves arriving then
  // would otherwise end the focus. It is restored below.
  focusedWidget = 0;
  host->SetFocus();
  if (book->GetCurrentPage() != page) book->GoToPage(page, true);
  // The corners may come in either order: 300, 500, 100, 450 becomes 100, 450, 300, 500. The array
  // is a local, so its address is good only until this method returns.
  const double normal[4] = {std::min(rect[0], rect[2]), std::min(rect[1], rect[3]),
                            std::max(rect[0], rect[2]), std::max(rect[1], rect[3])};
  if (bookView) bookView->Send(kBookScrollToRect, reinterpret_cast<LPARAM>(normal));
  host->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  PumpPending();
  focusedWidget = keep;
  return true;
}

void CLayerWidget::ShowPageRect(int page, const double* rect) {
  if (rect) BringIntoView(page, rect, false);
}

// Ends the old edit first, while focusedWidget still names the old widget. The editor is built
// last because its window is placed by where the widget lies once the view has scrolled.
void CLayerWidget::FocusWidget(int objNum) {
  if (!book || !model || !annotEditor) return;
  EndEdit(false);
  WidgetSpot spot;
  if (!Locate(objNum, &spot)) return;
  InvalidateWidget(focusedWidget);
  focusedWidget = objNum;
  BringIntoView(spot.page, spot.rect, false);
  focusedWidget = objNum;
  InvalidateFieldWidgets(spot.field);
  BuildInPlaceEditor(objNum);
}

// Focuses the first widget of the named field and returns its object number; 0 means no such
// field, which lets FocusByNameOrPath go on to the form's XML.
int CLayerWidget::FocusByName(LPCWSTR text) {
  if (!model || !text) return 0;
  const int field = model->FindFieldByName(text);
  const int num = field >= 0 ? model->GetWidgetRef(field, 0) : 0;
  if (num > 0) FocusWidget(num);
  return num;
}

void CLayerWidget::FocusByNameOrPath(LPCWSTR text) {
  if (!book || !host || !host->m_hWnd) return;
  if (!text || !*text) {
    host->SetFocus();
    return;
  }
  if (FocusByName(text)) return;
  // The fallback reads a page and four edges from the XML node at that path. All five must be
  // whole integers, or nothing moves. It only scrolls the rectangle into view and focuses no
  // widget.
  CFormXMLDoc* xml = book->GetFormXml();
  CString value;
  int page = 0;
  if (!xml || xml->ReadValue(text, L"page", value) != 1 || !DecimalInt(value, &page) || page < 1) return;
  static const wchar_t* const sides[4] = {L"left", L"top", L"right", L"bottom"};
  int edges[4] = {0, 0, 0, 0};
  for (int k = 0; k < 4; ++k) {
    // Emptied on each pass so that one side's text cannot stand in for the next.
    value = L"";
    if (xml->ReadValue(text, sides[k], value) != 1 || !DecimalInt(value, &edges[k])) return;
  }
  const double rect[4] = {(double)edges[0], (double)edges[1], (double)edges[2], (double)edges[3]};
  ShowPageRect(page, rect);
}

// --- notifications ---

int CLayerWidget::ActivateWidget(int objNum) {
  // Does what a click would do, without a mouse. Returns 0 if the number is not a counting widget,
  // and 1 otherwise, even when nothing changed.
  if (!book || !model || !annotEditor || objNum <= 0) return 0;
  WidgetSpot spot;
  if (!Locate(objNum, &spot) || !IsCounting(objNum, spot.page)) return 0;
  FormField* field = model->GetField(spot.field);
  bool changed = false;
  TestObject* test = TestWidgetOf(objNum);
  if (test) {
    auto hold = tests->Hold();
    TestChecker& checker = tests->Checker();
    if (test->isQuestion) {
      if (test->checkOnClick) ClickTestWidget(test);
      return 1;
    }
    if (test->testType == L"Coloring") return 1;
    TestObject* question = checker.QuestionOf(test);
    const std::wstring type = question ? question->testType : std::wstring();
    int count = checker.ClearAnswers(question, false, true);
    // Raised by one so that a line answer is flushed and marks the document modified even if no
    // marks were cleared.
    if (type == L"Line") ++count;
    if (type == L"Text" || type == L"MultiText") {
      // The answer shown, or taken back.
      count += checker.IsAnswered(question, true) ? checker.ClearAnswers(question, true, true)
                                                  : checker.FillCorrectAnswer(question, true);
    }
    // Other kinds of answer go on as their fields do.
    if (type == L"Text" || type == L"MultiText" || type == L"Line") {
      if (count > 0) {
        book->FlushAnnotChanges();
        book->SetModified(true);
      }
      return 1;
    }
  }
  if (field->isType("Ch") && !(test && test->kind == TestObjectKind::Line)) {
    const int count = model->GetOptionCount(spot.field);
    if (count > 0) {
      if (field->flags & kCombo) {
        const int selected = model->GetSelectedIndex(spot.field);
        // Steps to the next option and wraps: with three options, none selected gives 0, 0 gives
        // 1, and 2 gives 3 % 3 = 0.
        changed = model->SetSelectedIndex(spot.field, ((selected < 0 ? -1 : selected) + 1) % count) != 0;
      } else {
        int first = -1;
        // Only the first selected entry is asked for. The step then replaces the whole selection
        // by one option and keeps the scroll position.
        const int n = model->GetSelectedIndices(spot.field, &first, 1);
        const int next = ((n > 0 && first >= 0 ? first : -1) + 1) % count;
        changed = model->SetSelectedIndices(spot.field, &next, 1, model->GetTopIndex(spot.field)) != 0;
      }
    }
  } else if (field->isType("Btn") && field->IsPushButton()) {
    RunAction(objNum, spot.page, "D", L"D");
    RunAction(objNum, spot.page, nullptr, nullptr);
    RunAction(objNum, spot.page, "U", L"U");
    book->FlushAnnotChanges();
    return 1;
  } else if (field->isType("Btn")) {
    changed = SwitchButton(spot);
  }
  if (changed) {
    if (test && tests) {
      auto hold = tests->Hold();
      TestObject* question = tests->Checker().QuestionOf(test);
      if (question && question->autoCheckAnswer) tests->Checker().CheckAnswer(question, true);
    }
    book->FlushAnnotChanges();
    book->SetModified(true);
  }
  return 1;
}

int CLayerWidget::OnSetScore(LinkAction* action) {
  // The kind is checked before the cast below; other kinds of action are not handled and return 0.
  if (!action || action->getKind() != actionMediaExecute) return 0;
  auto* command = static_cast<LinkMediaExecute*>(action);
  const ByteString* text = command->getCommand();
  if (!text || command->getTargetNum() <= 0) return 0;
  // Copied by length so that the parser gets a zero-terminated string.
  const std::string bytes(text->data, (size_t)text->length);
  bool hasScore = false;
  int score = 0;
  if (!parseSetScore(bytes.c_str(), &hasScore, &score)) return 0;
  // The mark of the target question, on every widget of its field.
  if (TestObject* question = TestWidgetOf(command->getTargetNum())) {
    auto hold = tests->Hold();
    if (hasScore && question->isQuestion) {
      for (TestObject* widget : tests->Checker().ObjectsOf(question->fieldIndex)) {
        // The old answer is cleared before the score is set as the mark. A command without a
        // score, or one aimed at something other than a question, changes no marks but still
        // counts as handled.
        widget->ClearAnswer();
        widget->markState = score;
        tests->InvalidateWidget(widget);
      }
    }
  }
  if (book) book->FlushAnnotChanges();
  return 1;
}

// Returns 1 for a command it knows, even if the user cancels or the field does not exist, and 0
// for anything else.
int CLayerWidget::OnCommandText(LPCWSTR text) {
  if (!book || !model || !text) return 0;
  const std::vector<std::string> parts = splitCommandText(Utf8(text));
  if (parts.empty()) return 0;
  if (parts[0] == "SelectImage") {
    const std::wstring name = Wide(focusTargetOf(parts));
    const int field = model->FindFieldByName(name.c_str());
    // The image goes to the focused widget if it belongs to the named field, and otherwise to the
    // field's first widget.
    int position = focusedWidget ? model->GetWidgetIndex(field, focusedWidget) : 0;
    if (position < 0) position = 0;
    if (field < 0) return 1;
    CFileDialog dialog(TRUE, L"jpg", nullptr, OFN_HIDEREADONLY | OFN_EXPLORER,
                       L"Image Files(*.jpg,*.png,*.tif,*.bmp)|*.jpg;*.jpeg;*.png;*.tif;*.tiff;*.bmp|All "
                       L"Files(*.*)|*.*||",
                       host);
    dialog.m_ofn.lpstrTitle = L"Image File";
    if (dialog.DoModal() != IDOK) return 1;
    const int image = book->CreateImageXObjectFromFile(dialog.GetPathName());
    if (image > 0 && model->SetButtonIcon(field, position, image)) {
      book->SetModified(true);
      book->FlushAnnotChanges();
      InvalidateFieldWidgets(field);
    }
    return 1;
  }
  if (parts[0] == "popupwebview") {
    AfxMessageBox(text);
    return 1;
  }
  return 0;
}

// Runs the field's JavaScript format action on the stored value and puts the result on each of its
// widgets as display text. The stored value itself is not changed. A script that yields no valid
// formatter leaves the widgets as they are.
void CLayerWidget::Reformat(int field) {
  if (!book || !model || !annotEditor || field < 0 || field >= model->GetFieldCount()) return;
  LinkAction* action = model->GetFormatAction(field);
  if (!action || action->getKind() != actionJavaScript) return;
  const int page = model->GetWidgetPage(field, 0);
  if (page < 1 || annotEditor->LockPage(page) < 0) return;
  std::unique_ptr<AnnotValueFormat> formatter(
      AnnotValueFormat::create(static_cast<LinkJavaScript*>(action)->getScript()));
  if (formatter && formatter->isValid()) {
    std::unique_ptr<ByteString> value(model->GetFieldValue(field));
    std::unique_ptr<wchar_t[]> wide(pdfTextToNewWide(value.get()));
    std::unique_ptr<ByteString> shown(formatter->format(wide.get()));
    std::unique_ptr<wchar_t[]> shownWide(pdfTextToNewWide(shown.get()));
    for (int w = 0; w < model->GetWidgetCount(field); ++w)
      model->SetWidgetDisplayText(field, w, shownWide.get(), formatter->isNegativeRed() ? 1 : 0);
  }
  annotEditor->UnlockPage();
  book->FlushAnnotChanges();
}

LRESULT CLayerWidget::OnViewNotify(WPARAM code, LPARAM value) {
  // Codes about the form are the layer's only while it has one.
  const bool bound = book && model && annotEditor;
  switch (code) {
    case kWidgetFocusLeaves: {
      WidgetSpot spot;
      if (!focusedWidget || !book) return 0;
      int first = 0, last = 0;
      book->GetVisiblePageRange(&first, &last);
      // With pages 3 to 4 visible, a focused widget on page 5 loses the focus, and so does one
      // that can no longer be located.
      if (!Locate(focusedWidget, &spot) || spot.page < first || spot.page > last) {
        EndEdit(false);
        ClearFocus(true);
      }
      return 0;
    }
    case kWidgetActivate:
      return ActivateWidget((int)value);
    case kWidgetPlayRecord: {
      const auto* record = reinterpret_cast<const BookPlayAnnotRecord*>(value);
      return record && record->annot ? ActivateWidget(record->annot->ref.num) : 0;
    }
    case kWidgetHostAction:
      return OnSetScore(reinterpret_cast<LinkAction*>(value));
    case kWidgetDownloadState:
      // Only the completed download goes on to bind; other states are ignored.
      if (value != kDownloadCompleteDelivered) return 0;
      [[fallthrough]];
    case kWidgetBind:
      // A document from an address binds once it has arrived, and only once.
      if (book && book->GetStreamState() != kBookStreamDownloading && !modelBound) {
        BindFromBook();
        modelBound = true;
      }
      return 0;
    case kWidgetCloseEditor:
      // Releases the editor before hiding it, so the typed text is dropped.
      EndEdit(true);
      ClearFocus(true);
      return bound ? 1 : 0;
    case kWidgetFocusField: {
      if (!bound || value < 0 || value > INT_MAX) return 0;
      // value is a field index here, and the focus goes to that field's first widget.
      const int num = model->GetWidgetRef((int)value, 0);
      if (num > 0) FocusWidget(num);
      return 1;
    }
    case kWidgetCommandText:
      return OnCommandText(reinterpret_cast<LPCWSTR>(value));
    case kWidgetFlush:
      if (value && book) book->FlushAnnotChanges();
      return 0;
    case kWidgetEditEnded: {
      if (!bound || !activeEditor) return 0;
      // Committing comes before EndEdit(true), which lets the editor go. The host is told of the
      // new text only for the text editor, not for a list or drop-down.
      CommitEditor();
      if (activeEditor == (CWnd*)textEditor && textEditor && host && host->m_hWnd) {
        // Each notification carries its own copy of the text, which the host's dispatch frees.
        const std::u16string text = textEditor->GetText();
        const std::wstring line =
            editedFieldText(model->FindFieldByWidget(focusedWidget), std::wstring(text.begin(), text.end()));
        wchar_t* copy = new wchar_t[line.size() + 1];
        std::copy(line.begin(), line.end(), copy);
        copy[line.size()] = 0;
        // Once posted, the copy belongs to the receiver; it is freed here only if posting fails.
        if (!::PostMessageW(host->m_hWnd, kBookNotifyMessage, kBookFieldEdited,
                            reinterpret_cast<LPARAM>(copy)))
          delete[] copy;
      }
      EndEdit(true);
      return 1;
    }
    case kWidgetFocusNext: {
      if (!bound || value < 0 || value > INT_MAX) return 0;
      // value is a widget's object number. Unlike Tab, this move does not wrap.
      const int next = NextWidget((int)value, false);
      if (next && next != focusedWidget) FocusWidget(next);
      return 1;
    }
    case kWidgetReformat:
      if (!bound || value < 1 || value > INT_MAX) return 0;
      // value is the field index plus one, so 1 means field 0.
      Reformat((int)value - 1);
      return 1;
    case kWidgetFocusByName:
      if (!bound) return 0;
      FocusByNameOrPath(reinterpret_cast<LPCWSTR>(value));
      return 1;
    case kWidgetHighlight: {
      // LPARAM is 64 bits wide in a 64-bit build, so the value is clamped to the int range and not
      // cut off.
      const long long v = (long long)value;
      applyHighlightCode(v > INT_MAX   ? INT_MAX
                         : v < INT_MIN ? INT_MIN
                                       : (int)v,
                         &highlightFields, &showFocusFrame);
      if (host && host->m_hWnd) host->Invalidate(FALSE);
      return 1;
    }
    case kWidgetOpenFailed:
    case kWidgetClosing:
      // A failed open and a closing book both end the edit and delete the editor controls.
      DestroyEditors();
      return 0;
    default:
      return 0;
  }
}
