/*
 * Selects text with the mouse or the keyboard and offers actions on a mouse selection. The range
 * lives in the text layer as anchor and current, together with the caret rectangles, and is passed
 * on to the book. A mouse drag writes that state from the tracker and then opens the popup; a key
 * press moves current from there and opens none. The caret is drawn by toggling, so caretOnScreen
 * must stay in step with what is painted. A popup action ends in a command that may delete the
 * tool.
 */
#include "layers/tools/CToolTextSelect.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "annotations/CTavroHighlightAnnot.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "layers/CLayerText.h"
#include "layers/rules/CreationToolRules.h"
#include "layers/tools/CTextRangeSelectTracker.h"
#include "layers/tools/ToolPrompts.h"
#include "platform/mfc/window/CWnd.h"
#include "text/CTextSelection.h"
#include "text/CTextService.h"

const wchar_t kTextToolHighlightAuthor[] = L"KXhighlight";

namespace {

bool KeyHeld(int key) { return ::GetKeyState(key) < 0; }

// The Unicode text on the clipboard, empty when there is none or it cannot be opened.
CString ClipboardText(HWND owner) {
  CString text;
  if (!::IsClipboardFormatAvailable(CF_UNICODETEXT) || !::OpenClipboard(owner)) return text;
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(::GlobalLock(data))) {
      // The clipboard's block bounds the text even when it lacks its end mark.
      const size_t capacity = ::GlobalSize(data) / sizeof(wchar_t);
      // Counted in characters, not bytes: a block of 20 bytes allows 10 wchar_t at most.
      size_t length = 0;
      while (length < capacity && chars[length]) ++length;
      text = CString(std::wstring(chars, length).c_str());
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return text;
}

bool HasTextSelection(CPDFBook* book) {
  const bool any = book->LockTextSelection() != nullptr;
  book->UnlockTextSelection();
  return any;
}

}  // namespace

CToolTextSelect::CToolTextSelect(CPDFBook* book, CWnd* host, CLayerText* textLayer)
    : CToolAnnotCreator(book, host, kToolTextSelect), textLayer(textLayer) {
  cursor = LoadToolCursor(kCursorTextSelect);
}

// Toggles the caret, so a second call at the same place removes it. A visible caret must be taken
// off with this call before the stored position changes, or its image stays behind.
void CToolTextSelect::DrawCaret() {
  if (!textLayer || !book) return;
  // The layer draws no caret before any word or on a page out of sight.
  const TextCaretPosition& at = textLayer->current;
  if (at.page <= 0 || at.word < 0 || !book->IsPageVisible(at.page)) {
    caretOnScreen = false;
    return;
  }
  textLayer->ToggleCaret(nullptr);
  caretOnScreen = !caretOnScreen;
}

void CToolTextSelect::Activate() {
  CToolAnnotCreator::Activate();
  if (!textLayer) return;
  textLayer->caretShown = true;
  caretOnScreen = false;
  DrawCaret();
}

void CToolTextSelect::Deactivate() {
  if (!textLayer || !book || !book->IsOpen() || !host) return;
  if (caretOnScreen) DrawCaret();
  textLayer->caretShown = false;
}

BOOL CToolTextSelect::OnLButtonDown(UINT, POINT point) {
  if (!book || !book->IsOpen() || !host || !host->m_hWnd) return TRUE;
  if (textLayer) {
    textLayer->caretShown = false;
    if (caretOnScreen) DrawCaret();
  }
  CTextRangeSelectTracker tracker(host, book, kv::layers::TextPlace(), point.x, point.y);
  // The result is ignored: a plain click also has to place the caret.
  tracker.TrackRubberBand(host, CPoint(point.x, point.y), TRUE);
  // The tracker leaves its caret frame on the screen.
  caretOnScreen = tracker.current.word >= 0;
  HDC dc = ::GetDC(host->m_hWnd);
  if (dc) book->DrawTextSelection(dc);
  if (textLayer) {
    textLayer->anchor = {tracker.anchor.page, tracker.anchor.word, tracker.anchor.character};
    textLayer->current = {tracker.current.page, tracker.current.word, tracker.current.character};
    std::copy(tracker.caret, tracker.caret + 4, textLayer->caretRect);
    std::copy(tracker.caret, tracker.caret + 4, textLayer->goalRect);
  }
  const kv::layers::TextPlace& a = tracker.anchor;
  const kv::layers::TextPlace& c = tracker.current;
  // Both ends at one place mean an empty range, which clears the selection instead of setting one.
  if (a.page == c.page && a.word == c.word && a.character == c.character)
    book->ClearTextSelection();
  else
    book->SelectText(BookTextPosition{a.page, a.word, a.character},
                     BookTextPosition{c.page, c.word, c.character}, 0);
  if (dc) {
    book->DrawTextSelection(dc);
    ::ReleaseDC(host->m_hWnd, dc);
  }
  RunActionPopup();
  // The tool may be gone now (a choice returned to the hand tool): nothing of it is touched.
  return TRUE;
}

// Returns false when the tool goes on: nothing selected, or the popup cancelled. After true the
// tool may have been deleted, so a caller must not touch it.
bool CToolTextSelect::RunActionPopup() {
  if (!HasTextSelection(book)) return false;
  CToolPrompts* prompts = GetToolPrompts();
  const int choice = prompts->RunSearchCopy(host);
  if (choice == kPopupSearch) {
    // Sent, not posted, so the command has been handled before the clipboard is read on the next
    // line.
    host->SendMessage(WM_COMMAND, 57634, 0);
    const CString text = ClipboardText(host->m_hWnd);
    if (!text.IsEmpty()) prompts->RunWebSearch(text, host);
  } else if (choice == kPopupCopy) {
    host->SendMessage(WM_COMMAND, 57634, 0);
    if (textLayer) textLayer->Deselect();
    book->ClearTextSelection();
    prompts->ShowMessage(ToolText(kStringClipboard, L"Clipboard."), host);
  } else if (choice == kPopupHighlight) {
    prompts->ShowMessageDialog(ToolText(kStringHighlighted, L"Text was highlighted. (Can be deleted)"), 12,
                               host);
    MakeHighlight();
  }
  if (caretOnScreen) DrawCaret();
  if (textLayer) textLayer->Deselect();
  // Cancelling drops the stored caret and the selection but sends no command, so the tool stays.
  if (choice == kPopupCancelled) {
    if (textLayer) textLayer->current = TextCaretPosition();
    book->ClearTextSelection();
    return false;
  }
  book->ClearTextSelection();
  // The text tool ends after one action: the host deletes it here.
  host->SendMessage(WM_COMMAND, kToolHand, 0);
  return true;
}

// Reads the range from the text layer, so it has to run before RunActionPopup() deselects there
// and clears the book's selection. A selection in several parts gets no highlight.
void CToolTextSelect::MakeHighlight() {
  if (!book->annotManager || book->GetTextSelectionCount() != 1) return;
  CTextSelection* selection = book->LockTextSelection() ? book->TakeTextSelection(0) : nullptr;
  book->UnlockTextSelection();
  if (!selection) return;
  if (selection->quads && selection->quads->length > 0 && textLayer) {
    // The range is kept in text order, whichever way the drag went.
    TextCaretPosition from = textLayer->anchor, to = textLayer->current;
    if (kv::layers::TextPlaceBefore(to.word, to.character, from.word, from.character)) std::swap(from, to);
    if (CTavroHighlightAnnot* highlight =
            CTavroHighlightAnnot::Create(selection, from.word, from.character, to.word, to.character)) {
      highlight->SetPage(selection->pageNumber > 0 ? selection->pageNumber : book->GetCurrentPage());
      highlight->SetAuthor(kTextToolHighlightAuthor);
      AddOrDrop(highlight, 0, 0);
    }
  }
  delete selection;
}

// Moves the caret by one step and sets the selection to match. FALSE is returned for a key that is
// no caret step and when the book is not open or has no text service; a step that finds no place
// still returns TRUE.
BOOL CToolTextSelect::OnKeyDown(UINT key) {
  if (!book || !book->IsOpen()) return FALSE;
  kv::layers::CaretStep step;
  if (!kv::layers::CaretStepOfKey(key, KeyHeld(VK_CONTROL), &step)) return FALSE;
  CTextService* service = book->GetTextService();
  if (!service) return FALSE;
  if (!textLayer || !host || !host->m_hWnd) return TRUE;
  TextCaretPosition& current = textLayer->current;
  TextCaretPosition& anchor = textLayer->anchor;
  const int mode = book->GetViewMode();
  const bool continuous = mode == kViewModeOneColumn || mode == kViewModeTwoColumns;
  // 1. The caret onto the shown page.
  if (continuous) {
    // In the continuous modes the caret decides: the view goes to the caret's page. In the other
    // modes the page shown decides, and a caret elsewhere is put on its first word.
    if (current.page <= 0) {
      current.page = book->GetCurrentPage();
      current.word = -1;
    }
    if (current.word < 0) {
      current.word = 0;
      current.character = 0;
      anchor = current;
    }
    if (current.page != book->GetCurrentPage()) book->GoToPage(current.page, true);
  } else if (current.word < 0 || current.page != book->GetCurrentPage()) {
    current = {book->GetCurrentPage(), 0, 0};
    anchor = current;
  }
  // 2. The move, keeping the column of vertical moves.
  TextPosition position = {current.word, current.character};
  double caret[4];
  // A vertical move starts from the goal rectangle, which vertical moves leave unchanged. Moving
  // down through a short line therefore does not lose the original column.
  std::copy(step.vertical ? textLayer->goalRect : textLayer->caretRect,
            (step.vertical ? textLayer->goalRect : textLayer->caretRect) + 4, caret);
  // A working copy, like position and caret: the text layer's caret takes the result only in step
  // 5, once a place has been found.
  int page = current.page;
  int answer = service->MoveTextPosition(page, &position, caret, step.horizontal, step.vertical);
  // 3. Off the page: on over the next pages in that direction.
  if (answer < 0 || answer == kv::layers::kOffPageEnd) {
    auto turnTo = [&](int target) {
      if (continuous)
        book->GoToPage(target, true);
      else
        book->TurnToPage(target);
      return book->GetCurrentPage();
    };
    auto settle = [&](int onPage, bool atEnd) {
      // The position asked for lies beyond one end of the page, and a move of zero steps lets the
      // service settle it on the text.
      position = atEnd ? TextPosition{kTextPositionMax, kTextPositionMax} : TextPosition{-1, 0};
      return service->MoveTextPosition(onPage, &position, caret, 0, 0);
    };
    const kv::layers::CaretWalk walk =
        kv::layers::WalkCaretOffPage(answer, page, book->GetPageCount(), turnTo, settle);
    page = walk.page;
    answer = walk.answer;
  }
  // 4. No place to go.
  if (!kv::layers::IsCaretPosition(answer)) return TRUE;
  // 5. The new caret and selection.
  HDC dc = ::GetDC(host->m_hWnd);
  // The old selection and caret are drawn over before the state changes, and the new ones are
  // drawn after it.
  if (dc) book->DrawTextSelection(dc);
  if (caretOnScreen) DrawCaret();
  current = {page, position.word, position.ch};
  std::copy(caret, caret + 4, textLayer->caretRect);
  if (step.horizontal) std::copy(caret, caret + 4, textLayer->goalRect);
  // With Shift the anchor stays: an anchor at word 3 and a step from 5 to 6 select 3 to 6. Without
  // it both ends become 6 and the range is empty.
  if (!(KeyHeld(VK_SHIFT) && anchor.word >= 0)) anchor = current;
  book->SelectText(BookTextPosition{anchor.page, anchor.word, anchor.character},
                   BookTextPosition{current.page, current.word, current.character}, 0);
  textLayer->caretShown = true;
  DrawCaret();
  if (dc) {
    book->DrawTextSelection(dc);
    ::ReleaseDC(host->m_hWnd, dc);
  }
  // 6. The host brings the caret into view.
  double shown[4] = {std::min(caret[0], caret[2]), std::min(caret[1], caret[3]), std::max(caret[0], caret[2]),
                     std::max(caret[1], caret[3])};
  // Has to be sent: shown is a local array, and a posted message would arrive after it is gone.
  if (bookView) bookView->Send(kBookScrollToRect, reinterpret_cast<LPARAM>(shown));
  return TRUE;
}
