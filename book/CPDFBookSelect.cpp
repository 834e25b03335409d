// Text selection and copying: the book's text service and find tool, the per-page selections
// under selectionLock, long ranges kept as their two ends, and the copy to the clipboard with
// the document's notice.
#include <windows.h>

#include <string>

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/engine/CMyPDF.h"
#include "book/interaction/CopiedText.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/objects/PdfTextString.h"
#include "platform/mfc/base/CSingleLock.h"
#include "text/CTextFindTool.h"
#include "text/CTextSelection.h"
#include "text/CTextService.h"

namespace {

// Copies by textLength, not up to a terminator; a selection without text adds nothing. The
// selection itself must not be null.
void appendSelectionText(std::u16string* text, const CTextSelection* selection) {
  if (selection->text && selection->textLength > 0)
    text->append(reinterpret_cast<const char16_t*>(selection->text), (size_t)selection->textLength);
}

// The document information's notice; false when there is none.
bool copyNotice(CMyPDF* pdf, std::u16string* notice) {
  bool found = false;
  PdfObject info, entry;
  pdf->GetDocInfo(&info);
  if (info.isDict() && info.lookupInDict("_text_copyright_", &entry) && entry.isString()) {
    // An entry that is present but converts to no characters still answers true, with the notice
    // left as the caller passed it.
    found = true;
    // The first call only measures, the second converts: a length of 9 gets a buffer of 10 for the
    // terminator, and 9 characters are assigned.
    int length = pdfTextToWide(entry.getString(), nullptr, 0);
    if (length > 0) {
      std::wstring wide((size_t)length + 1, L'\0');
      pdfTextToWide(entry.getString(), &wide[0], length + 1);
      notice->assign(reinterpret_cast<const char16_t*>(wide.c_str()), (size_t)length);
    }
  }
  entry.release();
  info.release();
  return found;
}

// A page of a long copy, read once: its words stay out of the service's page cache and its
// operator list is not recorded, so the copy neither pushes the pages on screen out of those caches
// nor spends time and memory recording lists that nothing will replay. A page already cached is
// used as it is.
CTextSelection* CopyPageText(CTextService* service, const PageSelectionRange& range) {
  CTextPageCacheEntry* entry = service->LockPageText(range.page, false, true, true);
  // The range is taken while the page text is still locked. The selection outlives the lock and is
  // the caller's to delete.
  CTextSelection* selection = service->SelectRange(entry, true, false, range.startWord, range.startChar,
                                                   range.endWord, range.endChar);
  service->UnlockPageText();
  return selection;
}

// The block stays ours until SetClipboardData succeeds; from then on the system owns it and it
// must not be freed. That is why each failure path frees it and the last path does not.
bool putOnClipboard(const std::u16string& text) {
  // The clipboard needs a movable block, and one more character for the terminator: 5 characters
  // take 12 bytes.
  HGLOBAL block = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  if (!block) return false;
  wchar_t* data = static_cast<wchar_t*>(GlobalLock(block));
  if (!data) {
    GlobalFree(block);
    return false;
  }
  memcpy(data, text.data(), text.size() * sizeof(wchar_t));
  data[text.size()] = 0;
  GlobalUnlock(block);
  if (!OpenClipboard(nullptr)) {
    GlobalFree(block);
    return false;
  }
  if (!EmptyClipboard() || !SetClipboardData(CF_UNICODETEXT, block)) {
    CloseClipboard();
    GlobalFree(block);
    return false;
  }
  CloseClipboard();
  return true;
}

}  // namespace

// Made on first use and kept; null while no document is open, so callers have to check the answer.
CTextService* CPDFBook::GetTextService() {
  if (textService) return textService;
  if (!IsOpen()) return nullptr;
  textService = new CTextService(GetPDFDoc());
  // Pages whose text is extracted keep their operator lists, which rendering can use again.
  textService->recordOperatorLists = true;
  textService->articles = articles;
  return textService;
}

CTextFindTool* CPDFBook::GetTextFindTool() {
  if (!findTool) {
    CTextService* service = GetTextService();
    if (!service) return nullptr;
    findTool = new CTextFindTool(service);
  }
  findTool->book = this;
  return findTool;
}

// The lock is held on return even when the answer is null, so each call needs its
// UnlockTextSelection. The pointer stays owned by the list.
CTextSelection* CPDFBook::LockTextSelection() {
  selectionLock.Lock();
  return selections.empty() ? nullptr : selections.front();
}

void CPDFBook::UnlockTextSelection() { selectionLock.Unlock(); }

int CPDFBook::GetTextSelectionCount() {
  CSingleLock lock(&selectionLock, TRUE);
  return static_cast<int>(selections.size());
}

// Drops both forms of selection, the per-page list and the deferred ends; the -1 left in the ends
// is what CopySelectedText reads as not deferred.
int CPDFBook::ClearTextSelection() {
  CSingleLock lock(&selectionLock, TRUE);
  for (CTextSelection* selection : selections) delete selection;
  selections.clear();
  selectionSource = 0;
  for (int i = 0; i < 3; ++i) deferredStart[i] = deferredEnd[i] = -1;
  return 0;
}

// Takes ownership in every case: a selection without quads is deleted here, so after an answer of
// 0 the caller must not touch it.
int CPDFBook::AddTextSelection(CTextSelection* selection, int source) {
  if (!selection) return 0;
  CSingleLock lock(&selectionLock, TRUE);
  int quads = selection->quads ? selection->quads->length : 0;
  if (quads <= 0) {
    delete selection;
    return 0;
  }
  selectionSource = source;
  selections.push_back(selection);
  return quads;
}

// Ownership passes to the caller, and later selections move down one index. No lock is taken here,
// so the call belongs between LockTextSelection and UnlockTextSelection.
CTextSelection* CPDFBook::TakeTextSelection(int index) {
  if (index < 0 || (size_t)index >= selections.size()) return nullptr;
  CTextSelection* selection = selections[(size_t)index];
  selections.erase(selections.begin() + index);
  return selection;
}

// Replaces the current selection. The answer is the number of quads selected, 1 for a range kept
// only as its ends, or 0 when nothing was selected.
int CPDFBook::SelectText(BookTextPosition start, BookTextPosition end, int mode) {
  if (!IsOpen()) return 0;
  ClearTextSelection();
  if (findTool) {
    std::lock_guard<std::mutex> guard(findTool->lock);
    // The find tool has its own lock for this text; selectionLock has already been released by
    // ClearTextSelection, so the two are not held together here.
    findTool->searchText.assign(1, 0);
  }
  CTextService* service = GetTextService();
  if (!service) return 0;
  if (start.page == end.page) {
    CTextSelection* selection = service->SelectText(start.page, true, mode != 0, start.word, start.character,
                                                    end.word, end.character);
    return selection ? AddTextSelection(selection, 0) : 0;
  }
  // The page loop below counts upward: ends on pages 9 and 4, left in that order, would select
  // nothing.
  OrderSelectionEnds(&start, &end);
  if (IsDeferredSelection(start, end)) {
    CSingleLock lock(&selectionLock, TRUE);
    // No page text is read here; CopySelectedText extracts it page by page from these ends.
    deferredStart[0] = start.page, deferredStart[1] = start.word, deferredStart[2] = start.character;
    deferredEnd[0] = end.page, deferredEnd[1] = end.word, deferredEnd[2] = end.character;
    return 1;
  }
  int quads = 0;
  for (int page = start.page; page <= end.page; ++page) {
    PageSelectionRange range = PageRangeOf(start, end, page);
    CTextSelection* selection = service->SelectText(page, mode != 0, false, range.startWord, range.startChar,
                                                    range.endWord, range.endChar);
    if (selection) quads += AddTextSelection(selection, 0);
  }
  return quads;
}

// Answers the number of UTF-16 units copied, separators and notice included, or 0 when copying is
// not permitted, nothing is selected, the user cancels or the clipboard refuses.
int CPDFBook::CopySelectedText() {
  if (!IsOpen() || !pdf->CanCopy()) return 0;
  std::u16string text;
  bool deferred;
  {
    CSingleLock lock(&selectionLock, TRUE);
    deferred = deferredStart[0] > 0 && deferredEnd[0] > 0;
    if (!deferred) {
      for (size_t i = 0; i < selections.size(); ++i) {
        if (i) text += kPageTextSeparator;
        appendSelectionText(&text, selections[i]);
      }
    } else {
      BookTextPosition start = {deferredStart[0], deferredStart[1], deferredStart[2]};
      BookTextPosition end = {deferredEnd[0], deferredEnd[1], deferredEnd[2]};
      BookUiServices* ui = Ui();
      CProgressDlg* window = ui ? ui->OpenProgressWindow(L"", HostWindow()) : nullptr;
      CTextService* service = GetTextService();
      bool cancelled = false;
      for (int page = start.page; page <= end.page && !cancelled; ++page) {
        // Pages 10 to 14 report positions 0 to 4 out of 5.
        if (window) ui->SetProgressPosition(window, page - start.page, (long long)end.page - start.page + 1);
        // Without a window the user could not cancel a long copy: it does not start.
        if (!window || ui->IsProgressCancelled(window) || !service) {
          cancelled = true;
          break;
        }
        CTextSelection* selection = nullptr;
        // A page that already has a selection in the list is not extracted again. That one belongs
        // to the list, so only the temporary is deleted below.
        for (CTextSelection* kept : selections)
          if (kept->pageNumber == page) selection = kept;
        CTextSelection* temporary = nullptr;
        if (!selection) {
          selection = temporary = CopyPageText(service, PageRangeOf(start, end, page));
        }
        if (selection) appendSelectionText(&text, selection);
        // Added even when the page gave no text: pages 10 to 14 always get four separators.
        if (page != end.page) text += kPageTextSeparator;
        delete temporary;
      }
      if (window) {
        ui->HideProgressWindow(window);
        ui->CloseProgressWindow(window);
      }
      // A cancelled copy keeps no partial text, and the empty text ends the call below before the
      // clipboard is touched.
      if (cancelled) text.clear();
    }
    // The notice only follows copied text; it never goes to the clipboard alone.
    if (!text.empty() && pdf->CanCopy()) {
      std::u16string notice;
      if (copyNotice(pdf, &notice)) AppendCopyNotice(&text, notice);
    }
  }
  if (text.empty() || !pdf->CanCopy()) return 0;
  if (!putOnClipboard(text)) return 0;
  if (!deferred) {
    if (HWND host = HostWindow()) InvalidateRect(host, nullptr, FALSE);
  }
  return (int)text.size();
}
