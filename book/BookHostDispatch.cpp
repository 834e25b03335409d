#include "book/BookHostDispatch.h"

#include <memory>

#include "book/CPDFBook.h"
#include "book/engine/CMyPDF.h"

namespace {

// Clears the re-entry guard of the page resets however the handling ends.
class GuardScope {
public:
  explicit GuardScope(bool* flag) : flag(flag) { *flag = true; }
  ~GuardScope() { *flag = false; }

private:
  bool* flag;
};

// The zoom shown: the book's resolution in percent of the device's; 0 without an open book.
int ZoomPercent(CPDFBook* book) { return book && book->IsOpen() ? book->CurrentZoom() : 0; }

}  // namespace

LRESULT BookHostDispatch::Dispatch(WPARAM code, LPARAM value) {
  // A progress text is a heap copy that this dispatch owns from here on, whoever handles or
  // ignores the code; the receivers only read it while it is delivered.
  std::unique_ptr<CString> progressText;
  if (code == kBookDownloadProgress) {
    progressText.reset(reinterpret_cast<CString*>(value));
    value = progressText ? reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(*progressText)) : 0;
  }
  // So is the text of an edited field: each notification carries its own copy.
  std::unique_ptr<wchar_t[]> editedText;
  if (code == kBookFieldEdited) editedText.reset(reinterpret_cast<wchar_t*>(value));

  switch (code) {
    case kBookHostAction:
    case kBookOpenPending:
      return host->OnImmediateCode(code, value);
    case kBookQueryScroll: {
      const POINT p = host->GetScrollPosition();
      // In 64 bits the position of a document taller than 65,535 pixels is kept whole.
      return (static_cast<LRESULT>(p.y) << 16) | (p.x & 0xFFFF);
    }
    case kBookQueryScrollX:
      return host->GetScrollPosition().x;
    case kBookQueryScrollY:
      return host->GetScrollPosition().y;
    case kBookQueryZoom:
      return ZoomPercent(host->GetBook());
    default:
      break;
  }
  if (IsLayingOut()) return 0;

  std::unique_ptr<GuardScope> docCommandGuard;
  if (code == kBookDocCommand && (value == kDocCommandResetPage || value == kDocCommandResetAllPages)) {
    if (inDocCommand) return 0;
    docCommandGuard.reset(new GuardScope(&inDocCommand));
  }

  bool handled = false;
  std::vector<BookNotifyHandler*> handlers;
  host->GetNotifyHandlers(&handlers);
  for (BookNotifyHandler* handler : handlers) {
    if (handler && handler->OnViewNotify(code, value)) {
      handled = true;
      break;
    }
  }
  if (code == kBookFrameMoved) return handled ? 1 : 0;

  host->RefreshModified();

  LRESULT answer = 1;
  if (!handled) {
    CPDFBook* book = host->GetBook();
    if (book && code == kBookDownloadProgress) {
      book->OnDownloadProgress(value ? reinterpret_cast<LPCWSTR>(value) : L"");
    } else if (book && code == kBookDownloadState && value < 0) {
      book->OnDownloadError(static_cast<int>(value));
    }
    answer = host->OnHostNotify(code, value);
    if (book && code == kBookDownloadState && value == kDownloadComplete) {
      book->OnDownloadComplete();
      // Layers and frames learn of the completion only after the book has finished it.
      Dispatch(kBookDownloadState, kDownloadCompleteDelivered);
    }
  }

  // A code a handler took ends there: neither the host nor its frame sees it.
  if (handled) return 1;
  if (host->KeepsOwnAnswer(code)) return answer;
  if (HWND forward = host->GetForwardWindow()) {
    SendMessageW(forward, kBookNotifyMessage, code, value);
    return 1;
  }
  return answer;
}
