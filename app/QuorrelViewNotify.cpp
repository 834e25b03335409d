// The main view's answers to the book's notifications, as the host of the book's dispatch: the
// link actions and pending opens answered at once, the tool and the page layers of the stack
// before the view's own reactions, and the rest passed on to the frame.
#include "app/QuorrelDoc.h"
#include "app/QuorrelView.h"
#include "text/CTextSelection.h"
#include "book/CPDFBook.h"
#include "book/BookLauncher.h"
#include "book/BookResource.h"
#include "book/CPDFBookView.h"
#include "book/interaction/ActionRules.h"
#include "book/layout/PageCoordinates.h"
#include "engine/core/base/ByteString.h"
#include "engine/document/links/LinkNavigation.h"
#include "reader/CFullScreenFrame.h"
#include "services/http/HttpStream.h"
#include "services/settings/CPropertyMap.h"
#include "layers/CLayerStack.h"
#include "media/CStickerAnimationManager.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "text/CViewHistoryManager.h"

LRESULT CQuorrelView::OnBookNotify(WPARAM code, LPARAM value) {
  if (!m_hWnd || !::IsWindow(m_hWnd)) {
    // A progress text is the window's to free, delivered or not.
    if (code == kBookDownloadProgress) HttpStream::TakeProgressText(value);
    return 0;
  }
  if (code == kBookReaderFrameGone) {
    // The reader closed itself (its question answered, or the program ends): nothing to take back.
    fullScreenFrame = nullptr;
    return 1;
  }
  return dispatch.Dispatch(code, value);
}

POINT CQuorrelView::GetScrollPosition() {
  const CPoint scroll = GetDeviceScrollPosition();
  return POINT{scroll.x, scroll.y};
}

LRESULT CQuorrelView::OnImmediateCode(WPARAM code, LPARAM value) {
  if (code == kBookHostAction) {
    // A link's action: the tool and the layers may take it; else the view runs it.
    if (!bookView || !value) return 0;
    if (LRESULT answer = stack.OnViewNotify(code, value)) return answer;
    return RunNamedAction(reinterpret_cast<LinkAction*>(value));
  }
  // A document waits to be opened: the frame opens it, unless a layer took the code.
  if (stack.OnViewNotify(code, value)) return 1;
  if (CFrameWnd* frame = GetParentFrame()) frame->SendMessage(kBookNotifyMessage, code, value);
  return 1;
}

void CQuorrelView::GetNotifyHandlers(std::vector<BookNotifyHandler*>* handlers) {
  stack.GetNotifyHandlers(handlers);
}

LRESULT CQuorrelView::OnHostNotify(WPARAM code, LPARAM value) { return OnViewReaction(code, value); }

void CQuorrelView::RefreshModified() {
  if (auto* doc = dynamic_cast<CQuorrelDoc*>(GetDocument()))
    if (book && (doc->CDocument::IsModified() != 0) != (book->IsModified() != 0))
      doc->SetModifiedFlag(book->IsModified());
}

HWND CQuorrelView::GetForwardWindow() {
  CFrameWnd* frame = GetParentFrame();
  return frame ? frame->m_hWnd : nullptr;
}

bool CQuorrelView::KeepsOwnAnswer(WPARAM code) {
  // The sender reads the view's answer: whether the destination was shown, whether this window
  // took the page.
  return code == kBookGoToDest || code == kBookShowInOtherViewer;
}

namespace {

std::u16string u16(const CString& text) {
  const wchar_t* p = text;
  return std::u16string(p, p + text.GetLength());
}

CString fromU16(const std::u16string& text) {
  return CString(reinterpret_cast<const wchar_t*>(text.c_str()), (int)text.size());
}

CString fullPathOf(const CString& path) {
  wchar_t buffer[MAX_PATH * 2];
  const DWORD n = ::GetFullPathNameW(path, MAX_PATH * 2, buffer, nullptr);
  return n == 0 || n >= MAX_PATH * 2 ? CString() : CString(buffer, (int)n);
}

// A launch from a link of the book: a companion PDF opens in a new viewer of this program, any
// other file only after the reader agreed to run it. Both go through the book's launcher.
LRESULT RunLaunchAction(CPDFBook* book, LinkLaunch* launch) {
  CString fileName;
  if (!book || !PdfStringToCString(fileName, launch->getFileName()) || fileName.IsEmpty()) return 0;
  // Beside the book's file; a name from the root stays on the book's drive.
  const CString target = fullPathOf(fromU16(LaunchTargetPath(u16(book->GetFilePath()), u16(fileName))));
  // A quote would end the argument early and let the rest of the name pass as switches.
  if (target.IsEmpty() || target.Find(L'"') >= 0) return 1;
  BookLauncher* launcher = GetBookLauncher();
  INT_PTR result;
  if (EndsWithPdf(u16(target))) {
    // A companion document: opened by a viewer of its own, as a document and not a program,
    // so no warning.
    wchar_t program[MAX_PATH];
    const DWORD n = ::GetModuleFileNameW(nullptr, program, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 1;
    result = launcher->Open(program, L"\"" + target + L"\"");
  } else {
    // Anything else may be a program: it runs only when the reader agrees, having seen the
    // whole path it resolved to.
    CString format, warning;
    if (!format.LoadString(IDS_BOOK_RUN_FILE_WARNING)) return 1;
    warning.Format(format, (LPCWSTR)target);
    if (AfxMessageBox(warning, MB_YESNO | MB_ICONQUESTION) != IDYES) return 1;
    result = launcher->Open(target, nullptr);
  }
  if (result <= 32) {
    CString message;
    message.Format(L"ERROR(%d): Fail to open (%s)", (int)result, (LPCWSTR)fileName);
    AfxMessageBox(message, MB_OK | MB_ICONWARNING);
  }
  return 1;
}

}  // namespace

LRESULT CQuorrelView::RunNamedAction(LinkAction* action) {
  if (action && action->getKind() == actionLaunch)
    return RunLaunchAction(book, static_cast<LinkLaunch*>(action));
  if (!action || action->getKind() != actionNamed) return 0;
  const ByteString* name = static_cast<LinkNamed*>(action)->getName();
  if (!name) return 0;
  auto is = [name](const char* text) { return name->compare(text) == 0; };
  if (is("tavro_close_doc")) {
    if (CFrameWnd* frame = GetParentFrame())
      frame->PostMessage(kBookNotifyMessage, kBookDocCommand, kDocCommandClose);
  } else if (is("tavro_reset_page")) {
    // The dispatch drops it while a reset is already under way.
    dispatch.Dispatch(kBookDocCommand, kDocCommandResetPage);
  } else if (is("tavro_ktap_open_all")) {
    dispatch.Dispatch(kBookDocCommand, kDocCommandOpenAllTaps);
  } else if (is("tavro_ktap_close_all")) {
    dispatch.Dispatch(kBookDocCommand, kDocCommandCloseAllTaps);
  } else if (is("tavro_check_answers")) {
    SendMessage(WM_COMMAND, 33374, 0);
  } else if (is("tavro_clear_answers")) {
    SendMessage(WM_COMMAND, 33375, 0);
  } else {
    return 0;
  }
  return 1;
}

void CQuorrelView::BringToFront() {
  // The window system's notices that reached this thread before the request are taken in first
  // (the filter matches no message, so nothing leaves the queue). Under Wine a loss of focus
  // queued while this thread was busy, taken in only after the frame has come forward, would see
  // the frame in front without the window system's focus and hand the foreground to the desktop.
  MSG pending;
  ::PeekMessageW(&pending, m_hWnd, WM_QUEUESYNC, WM_QUEUESYNC, PM_NOREMOVE);
  // Only a top-level window can be the foreground window: the view's is its frame.
  HWND top = ::GetAncestor(m_hWnd, GA_ROOT);
  HWND foreground = ::GetForegroundWindow();
  const DWORD mine = ::GetCurrentThreadId();
  const DWORD theirs = foreground ? ::GetWindowThreadProcessId(foreground, nullptr) : mine;
  const bool attached = theirs != mine && ::AttachThreadInput(mine, theirs, TRUE);
  ::SetForegroundWindow(top ? top : m_hWnd);
  ::BringWindowToTop(m_hWnd);
  SetFocus();
  if (attached) ::AttachThreadInput(mine, theirs, FALSE);
  // Detaching can leave the other thread's input in front without an active window (Wine does
  // so), while the frame stays active on this thread's own input: it is put in front once more.
  if (top && ::GetForegroundWindow() != top) ::SetForegroundWindow(top);
}

LRESULT CQuorrelView::OnViewReaction(WPARAM code, LPARAM value) {
  switch (code) {
    case kBookShowPage:
      if (value <= 0 || !IsContinuous())
        RelayoutKeepPage(static_cast<int>(value));
      else
        ScrollToPageTop(static_cast<int>(value));
      PrepareVisiblePages();
      break;
    case kBookPageChanged:
      PrepareVisiblePages();
      break;
    case kBookGoToDest:
      return GoToDest(reinterpret_cast<LinkDest*>(value));
    case kBookBeginLayoutChange:
      BeginLayoutChange();
      break;
    case kBookEndLayoutChange: {
      UpdateScrollSizes();
      if (const auto* point = reinterpret_cast<const PagePoint*>(value)) {
        if (book && book->IsOpen()) {
          const POINT p = book->PageToDocPoint(point->page, point->x, point->y);
          ScrollTo(p.x, p.y);
        }
      }
      if (layoutDepth > 0) EndLayoutChange();
      break;
    }
    case kBookShowViewInfo:
      if (const auto* info = reinterpret_cast<const CPageViewInfo*>(value)) {
        ZoomAtPoint(info->zoom, info->pointPage > 0 ? info->pointPage : info->page, info->centerX,
                    info->centerY);
        if (info->zoomMode > 0) fitMode = info->zoomMode;
      }
      break;
    case kBookSelectionChanged:
      // The search panel's selection: its first page's box comes into view.
      if (value && IsBookOpen()) {
        int page = 0;
        double box[4] = {0, 0, 0, 0};
        if (CTextSelection* selection = book->LockTextSelection()) {
          page = selection->pageNumber;
          selection->GetBoundingBox(box);
        }
        book->UnlockTextSelection();
        if (page > 0) ScrollPageRectIntoView(page, box);
        Invalidate(FALSE);
      }
      break;
    case kBookScrollToRect:
      if (value && book)
        ScrollPageRectIntoView(book->GetCurrentPage(), reinterpret_cast<const double*>(value));
      break;
    case kBookInstallTool:
      // A null tool changes nothing here (the full-screen window returns to the hand).
      stack.OfferTool(reinterpret_cast<CToolBase*>(value), book ? bookView : nullptr);
      break;
    case kBookRestoreView:
      RestoreView(reinterpret_cast<const CPageViewInfo*>(value), false);
      break;
    case kBookDownloadState:
      // The dispatch has told the book of an error or of the completion (then comes the second
      // value, once the book has finished it) and of every progress text.
      if (!book) break;
      if (value == kDownloadCompleteDelivered) {
        if (auto* doc = dynamic_cast<CQuorrelDoc*>(GetDocument()))
          if (!book->GetFilePath().IsEmpty()) doc->SetPathName(book->GetFilePath(), TRUE);
        if (IsContinuous()) RelayoutKeepPage(book->GetCurrentPage());
      } else if (value >= 0 && value != kDownloadComplete && book->IsPageVisible(static_cast<int>(value))) {
        RelayoutKeepPage(static_cast<int>(value));
        Invalidate(TRUE);
      }
      break;
    case kBookOpenFailed:
    case kBookClosing:
    case kBookDestroyed:
      SetBook(nullptr);
      break;
    case kBookSelectHandTool:
      SelectHandTool();
      break;
    case kBookShowInOtherViewer:
      if (IsBookOpen()) book->TurnToPage(static_cast<int>(value));
      BringToFront();
      return kBookShowInOtherViewer;
    case kBookPropertyChanged:
      if (book && book->GetProperties()) {
        const auto* changed = reinterpret_cast<LPCWSTR>(value);
        CString present;
        auto reread = [&](LPCWSTR name, int* target) {
          if (changed && wcscmp(changed, name) != 0) return;
          *target = book->GetProperties()->Lookup(name, present) ? book->GetProperties()->GetInt(name) : 1;
        };
        reread(L"EnableAnnotation", &annotationLayerEnabled);
        reread(L"EnableBookmark", &bookmarkLayerEnabled);
      }
      break;
    default:
      break;
  }
  return 0;
}
