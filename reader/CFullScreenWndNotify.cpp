// The page window's answers to the book's notifications, as the host of the book's dispatch: the
// reader's own requests, the link actions and pending opens answered at once, the tool and the
// layers before the window's own reactions, and the rest passed on to the frame.
#include <algorithm>
#include <string>
#include <string_view>

#include "book/BookLauncher.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/interaction/ActionRules.h"
#include "engine/core/base/ByteString.h"
#include "engine/document/links/LinkNavigation.h"
#include "media/CStickerAnimationManager.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CFileDialog.h"
#include "reader/CFullScreenWnd.h"
#include "reader/rules/PageWindowRules.h"
#include "reader/skin/CDialogSK.h"
#include "reader/skin/CDorvanCommonDlg.h"
#include "services/http/HttpStream.h"
#include "text/CPageViewInfo.h"
#include "text/CTextSelection.h"

namespace {

ReaderPrompts ownPrompts;
// Null until SetReaderPrompts is called; GetReaderPrompts then answers with ownPrompts, so callers
// get an object in either case.
ReaderPrompts* installedPrompts = nullptr;

std::u16string u16(const CString& text) {
  const wchar_t* p = text;
  return std::u16string(p, p + text.GetLength());
}

CString fromU16(const std::u16string& text) {
  return CString(reinterpret_cast<const wchar_t*>(text.c_str()), static_cast<int>(text.size()));
}

// The full path of a joined link path; empty when the system cannot make one of it.
CString FullPathOf(const CString& path) {
  // Without a buffer the call returns the size needed with the ending null; zero means failure,
  // and more than 32768 is refused before anything is allocated.
  const DWORD needed = ::GetFullPathNameW(path, 0, nullptr, nullptr);
  if (needed == 0 || needed > 32768) return CString();
  std::wstring buffer(needed + 1, L'\0');
  const DWORD n = ::GetFullPathNameW(path, needed + 1, buffer.data(), nullptr);
  // On success the count excludes the null, so n does not exceed needed; a larger value means that
  // the path outgrew the buffer between the two calls, and the buffer is dropped.
  return n == 0 || n > needed ? CString() : CString(buffer.c_str(), static_cast<int>(n));
}

}  // namespace

// 0 means cancelled, 1 that the archive is opened where it lies, 2 that a copy is saved first;
// RunLaunch acts on these numbers, not on m_choice.
int ReaderPrompts::ZipChoice(CWnd* parent, LPCWSTR) {
  CZipDlg question(parent);
  if (question.DoModal() != IDOK) return 0;
  return question.m_choice == 0 ? 1 : 2;
}

CString ReaderPrompts::SavePath(CWnd* parent, LPCWSTR defaultName) {
  CFileDialog dialog(FALSE, L".zip", defaultName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     L"All zip(*.zip)|*.zip|All Files(*.*)|*.*||", parent);
  CString title;
  if (!title.LoadString(61444)) title = L"Save the copy as";
  // The dialog keeps just the pointer to this text, so title has to live until DoModal has
  // returned.
  dialog.m_ofn.lpstrTitle = title;
  return dialog.DoModal() == IDOK ? dialog.GetPathName() : CString();
}

int ReaderPrompts::Message(CWnd* parent, LPCWSTR text, LPCWSTR title, UINT type) {
  return CommonMessageBox(text ? text : L"", title ? title : L"", static_cast<int>(type), parent);
}

ReaderPrompts* GetReaderPrompts() { return installedPrompts ? installedPrompts : &ownPrompts; }

void SetReaderPrompts(ReaderPrompts* prompts) { installedPrompts = prompts; }

LRESULT CFullScreenWnd::OnBookNotify(WPARAM code, LPARAM value) { return OnBookViewNotify(code, value); }

// Filters in order: a window that is gone answers 0, the reader's commands end here with 1, and
// the rest goes to the dispatch, for which the methods below act as host.
LRESULT CFullScreenWnd::OnBookViewNotify(WPARAM code, LPARAM value) {
  if (!m_hWnd || !::IsWindow(m_hWnd)) {
    // A progress text is the window's to free, delivered or not.
    if (code == kBookDownloadProgress) HttpStream::TakeProgressText(value);
    return 0;
  }
  if (code == kBookReaderCommand) {
    HandleReaderRequest(value);
    return 1;
  }
  if (code == kBookReaderShowChildren) {
    ShowAllOverlayButtons(true);
    ShowQuickBar(true);
  }
  return dispatch.Dispatch(code, value);
}

void CFullScreenWnd::HandleReaderRequest(LPARAM value) {
  switch (value) {
    case 100: {
      CWnd* frame = GetParent();
      if (frame && frame->m_hWnd) {
        ::SetForegroundWindow(frame->m_hWnd);
        ::SetWindowPos(frame->m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
        frame->SendMessage(kBookNotifyMessage, kBookReaderCommand, 100);
      }
      break;
    }
    case 41001:
      SelectHandTool();
      ShowTableOfContents();
      break;
    case 41011:
      DoToolCommand(907);
      break;
    default:
      break;
  }
}

LRESULT CFullScreenWnd::OnImmediateCode(WPARAM code, LPARAM value) {
  if (code == kBookHostAction) {
    if (!value) return 0;
    // The layers get the action first; a nonzero answer ends it, and zero lets it run as a launch
    // or named action.
    if (LRESULT answer = stack.OnViewNotify(code, value)) return answer;
    return RunLinkAction(reinterpret_cast<LinkAction*>(value));
  }
  // A document waits to be opened: the book opens it and is attached again.
  if (!book) return 0;
  book->OpenPendingDocument(static_cast<int>(value));
  SetBook(book);
  return 1;
}

void CFullScreenWnd::GetNotifyHandlers(std::vector<BookNotifyHandler*>* handlers) {
  stack.GetNotifyHandlers(handlers);
}

HWND CFullScreenWnd::GetForwardWindow() {
  CWnd* frame = GetParent();
  return frame ? frame->m_hWnd : nullptr;
}

bool CFullScreenWnd::KeepsOwnAnswer(WPARAM code) {
  return !kv::reader::PassesNotificationOn(static_cast<int>(code), 0);
}

// Breaking out of the switch answers 1, as an unknown code does too; just a destination answers
// for itself, with 0 when it leads nowhere.
LRESULT CFullScreenWnd::OnHostNotify(WPARAM code, LPARAM value) {
  switch (code) {
    case kBookShowPage:
      // Scrolling needs a real page in continuous layout; a value below 1, or any other layout,
      // takes the refresh. The fall-through then updates the icon windows and prepares the
      // stickers for the pages now shown.
      if (value < 1 || !IsContinuous())
        RefreshLayout(static_cast<int>(value));
      else
        ScrollToPage(static_cast<int>(value));
      if (book) UpdateNoticeButton(book->GetCurrentPage());
      ApplyRubyLayer();
      [[fallthrough]];
    case kBookPageChanged:
      if (frameMode == 1 && !icons.empty()) UpdateIconWindows();
      if (stickers && IsBookOpen()) {
        // These starting values make an empty loop if the book leaves them as they are. The bounds
        // also trim what it reports: a range of 0 to 1 in a 50-page book prepares page 1 alone.
        int first = 0, last = -1;
        book->GetVisiblePageRange(&first, &last);
        for (int page = std::max(first, 1); page <= last && page <= book->GetPageCount(); ++page)
          stickers->PreparePage(page);
      }
      break;
    case kBookSelectionChanged:
      if (value && IsBookOpen()) {
        int page = 0;
        double box[4] = {0, 0, 0, 0};
        // Page and box are copied out while the selection is locked, so the scroll below runs
        // after the unlock. Without a selection page stays 0 and the whole window is repainted.
        if (CTextSelection* selection = book->LockTextSelection()) {
          page = selection->pageNumber;
          selection->GetBoundingBox(box);
        }
        book->UnlockTextSelection();
        if (page <= 0 || !ScrollRectIntoView(page, box)) Invalidate(TRUE);
      }
      break;
    case kBookGoToDest:
      return GoToDestination(reinterpret_cast<LinkDest*>(value));
    case kBookBeginLayoutChange:
      BeginUpdate();
      break;
    case kBookEndLayoutChange:
      // The scroll and the buttons come before EndUpdate, while the window is still held. A null
      // value skips both, and freezeCount keeps an end without its begin from calling EndUpdate.
      if (const auto* point = reinterpret_cast<const PagePoint*>(value)) {
        if (IsBookOpen()) ScrollToPagePoint(*point);
        UpdateOverlayButtons();
      }
      if (freezeCount > 0) EndUpdate();
      break;
    case kBookShowViewInfo:
      if (const auto* info = reinterpret_cast<const CPageViewInfo*>(value)) {
        // pointPage wins when it is above 0, else page is used. fitMode is written after the zoom,
        // and a zoomMode of 0 or less leaves it alone.
        ZoomToPoint(info->zoom, info->pointPage > 0 ? info->pointPage : info->page, info->centerX,
                    info->centerY);
        if (info->zoomMode > 0) fitMode = info->zoomMode;
      }
      break;
    case kBookScrollToRect:
      if (value && book) ScrollRectIntoView(book->GetCurrentPage(), reinterpret_cast<const double*>(value));
      break;
    case kBookInstallTool:
      if (value)
        stack.OfferTool(reinterpret_cast<CToolBase*>(value), book ? bookView : nullptr);
      else
        SelectHandTool();
      break;
    case kBookDownloadState:
      // The dispatch has told the book of an error or of the completion (then comes the second
      // value, once the book has finished it).
      if (!book) break;
      // Apart from the two completion values a non-negative value is taken as a page number, and
      // it costs a new layout only if that page is visible; negative values change nothing here.
      if (value == kDownloadCompleteDelivered) {
        if (IsContinuous()) RefreshLayout(book->GetCurrentPage());
        Invalidate(TRUE);
      } else if (value >= 0 && value != kDownloadComplete && book->IsPageVisible(static_cast<int>(value))) {
        RefreshLayout(static_cast<int>(value));
        Invalidate(TRUE);
      }
      break;
    case 197:
      // dimmed makes 197 and 198 a pair: repeating either does nothing, so the frame is not
      // switched twice. Here the frame is enabled before this window takes the focus.
      if (dimmed) {
        dimmed = 0;
        if (CWnd* frame = GetParent()) frame->EnableWindow(TRUE);
        Invalidate(TRUE);
        UpdateWindow();
        SetFocus();
      }
      break;
    case 198:
      if (!dimmed) {
        dimmed = 1;
        if (CWnd* frame = GetParent()) frame->EnableWindow(FALSE);
        Invalidate(TRUE);
        UpdateWindow();
      }
      break;
    case 199:
      UpdateOverlayButtons();
      Invalidate(TRUE);
      break;
    case 200:
      ShowAllOverlayButtons(false);
      ShowQuickBar(false);
      break;
    case kBookAttached:
      return 1;
    default:
      break;
  }
  return 1;
}

int CFullScreenWnd::GoToDestination(LinkDest* dest) {
  if (!dest || !IsBookOpen()) return 0;
  const int page = book->GetDestPageNumber(dest);
  if (page < 1 || page > book->GetPageCount()) return 0;
  if (!freeZoom) {
    if (page != book->GetCurrentPage()) book->TurnToPage(page);
    return 1;
  }
  if (page != book->GetCurrentPage()) book->GoToPage(page, true);
  if (frameMode == 1 && !IsFixedSinglePageMode()) {
    // A destination opens on its spread, fitted.
    book->SetViewMode(kViewModeSingle);
    DoToolCommand(902);
    PostMessage(WM_COMMAND, 32775, 0);
  }
  if (frameMode == 1 || frameMode == 2)
    if (CWnd* frame = GetParent()) frame->PostMessage(WM_COMMAND, 32801, 0);
  return 1;
}

// An answer of 1 means the action was taken, 0 that it was not: no name, an unknown name or
// another kind of action.
LRESULT CFullScreenWnd::RunLinkAction(LinkAction* action) {
  if (!action) return 0;
  if (action->getKind() == actionLaunch) return RunLaunch(action);
  if (action->getKind() != actionNamed) return 0;
  const ByteString* name = static_cast<LinkNamed*>(action)->getName();
  if (!name || !name->data) return 0;
  // A length below zero is raised to 0; cast directly, -1 would become the largest size_t and the
  // view would run far past the name.
  switch (kv::reader::NamedActionOf(
      std::string_view(name->data, static_cast<size_t>(std::max(name->length, 0))))) {
    case kv::reader::NamedAction::kCloseDocument:
      if (CWnd* frame = GetParent())
        frame->PostMessage(kBookNotifyMessage, kBookDocCommand, kDocCommandClose);
      return 1;
    case kv::reader::NamedAction::kResetPage:
      // The dispatch drops it while a reset is already under way.
      if (!dispatch.IsResetting()) dispatch.Dispatch(kBookDocCommand, kDocCommandResetPage);
      return 1;
    case kv::reader::NamedAction::kKTapOpenAll:
      dispatch.Dispatch(kBookDocCommand, kDocCommandOpenAllTaps);
      return 1;
    case kv::reader::NamedAction::kKTapCloseAll:
      dispatch.Dispatch(kBookDocCommand, kDocCommandCloseAllTaps);
      return 1;
    case kv::reader::NamedAction::kCheckAnswers:
      SendMessage(WM_COMMAND, 33374, 0);
      return 1;
    case kv::reader::NamedAction::kClearAnswers:
      SendMessage(WM_COMMAND, 33375, 0);
      return 1;
    default:
      return 0;
  }
}

// Answers 0 only without a book or a readable file name. From there on the action counts as taken,
// so a cancelled prompt, a failed copy and a file that does not open all answer 1.
LRESULT CFullScreenWnd::RunLaunch(LinkAction* action) {
  CString fileName;
  if (!book || !PdfStringToCString(fileName, static_cast<LinkLaunch*>(action)->getFileName()) ||
      fileName.IsEmpty())
    return 0;
  // The name is joined to the book's own path and made absolute once, so the type check, the zip
  // question and the opener all start from the same path.
  CString target = FullPathOf(fromU16(LaunchTargetPath(u16(book->GetFilePath()), u16(fileName))));
  if (target.IsEmpty()) return 1;
  ReaderPrompts* prompts = GetReaderPrompts();
  INT_PTR result = 0;
  if (kv::reader::IsRefusedLaunchType(static_cast<LPCWSTR>(target))) {
    // A document hands no program to the shell: refused as a file that does not open.
    result = kv::reader::kRefusedLaunchResult;
  } else {
    if (kv::reader::IsZipPath(static_cast<LPCWSTR>(target))) {
      const int choice = prompts->ZipChoice(this, target);
      if (choice == 0) return 1;
      if (choice == 2) {
        const int slash = target.ReverseFind(L'\\');
        const CString copyPath = prompts->SavePath(this, slash >= 0 ? target.Mid(slash + 1) : target);
        // FALSE lets the copy replace an existing file, which the dialog in SavePath asks about
        // beforehand.
        if (copyPath.IsEmpty() || !::CopyFileW(target, copyPath, FALSE)) return 1;
        target = copyPath;
      }
    }
    result = GetBookLauncher()->OpenShown(target, nullptr,
                                          kv::reader::LaunchShowCommand(static_cast<LPCWSTR>(target)));
  }
  // As with ShellExecute, values up to 32 are failures; the refused result must lie in that range
  // too for the message to show.
  if (result <= 32) {
    CString message;
    message.Format(L"ERROR(%d): Fail to open (%s)", static_cast<int>(result), static_cast<LPCWSTR>(target));
    prompts->Message(this, message, L"", MB_OK | MB_ICONWARNING);
  }
  return 1;
}
