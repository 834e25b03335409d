// The main view's commands: the table of ids (with the skinned tool bars' duplicates) routed
// through the page layers and the active tool before the view's own handling, the menu state
// of each after an idle update, the zoom, fit, layout, rotation, page and history commands, the
// tools, the slide show, the selection commands and saving a copy.
#include <windows.h>

#include "shell/AppGlobals.h"
#include "shell/AppSettings.h"
#include "app/QuorrelDoc.h"
#include "app/QuorrelView.h"
#include "app/ViewCommandRules.h"
#include "app/ViewLayoutRules.h"
#include "shell/WindowHelperRules.h"
#include "shell/WindowHelpers.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/engine/CMyPDF.h"
#include "layers/CLayerArticle.h"
#include "layers/CLayerStack.h"
#include "layers/CLayerText.h"
#include "layers/tools/CToolTextSelect.h"
#include "layers/tools/CToolZoomIn.h"
#include "layers/tools/CToolZoomOut.h"
#include "panels/dialogs/CDocInfoDlg.h"
#include "panels/dialogs/CPreferencesDlg.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CFileDialog.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "reader/CFullScreenFrame.h"
#include "reader/skin/SkinFiles.h"
#include "resources/resource.h"
#include "services/settings/CIniFile.h"
#include "text/CTextFindTool.h"
#include "text/CTextSelection.h"
#include "text/CViewHistoryManager.h"

namespace {

// Commands that end or replace the book being printed: open, close, reload, full screen, exit.
bool CancelsPrint(UINT id) {
  return id == 57601 || id == 57602 || id == ID_FILE_RELOAD || id == 32800 || id == 57665;
}

const int kHandTool = 32842;
const int kTextTool = 32840;
const int kZoomInTool = 32826;
const int kZoomOutTool = 32827;
const UINT kHandCursor = 140;
const WPARAM kSaveCopyResult = 2560;

}  // namespace

BOOL CQuorrelView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  const UINT id = static_cast<UINT>(kv::app::canonicalViewCommand(static_cast<int>(nID)));
  if (nCode == CN_COMMAND && !pHandlerInfo && gPrinting && CancelsPrint(id)) {
    // The print loop runs further up the stack: it is cancelled, and the command comes again
    // once the loop has ended, so that no page is printed from a closed or replaced book.
    gPrintCancelled = 1;
    if (CFrameWnd* frame = GetParentFrame()) frame->PostMessage(WM_COMMAND, nID, 0);
    return TRUE;
  }
  // Commands and their updates reach the layers from the last to the first, then the tool,
  // through their command maps; then the view's own table.
  if (stack.OnCmdMsg(id, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (nCode == static_cast<int>(CN_UPDATE_COMMAND_UI) && pExtra && !pHandlerInfo) {
    if (UpdateViewCommand(id, static_cast<CCmdUI*>(pExtra))) return TRUE;
  } else if (nCode == CN_COMMAND && pHandlerInfo) {
    // The menu's probe for a handler: every command of the table has one here.
    if (kv::app::isViewCommand(static_cast<int>(id))) return TRUE;
  } else if (nCode == CN_COMMAND) {
    if (RunViewCommand(id)) return TRUE;
  }
  return CScrollView::OnCmdMsg(id, nCode, pExtra, pHandlerInfo);
}

kv::app::ViewCommandState CQuorrelView::CommandState() {
  kv::app::ViewCommandState s;
  s.bookAttached = book != nullptr;
  s.bookOpen = IsBookOpen();
  s.fitMode = fitMode;
  s.toolCommandId = stack.toolId;
  s.slideShowRunning = slideShowTimer != 0;
  s.paintedOnce = paintedOnce;
  s.printing = gPrinting != 0;
  if (history) {
    s.historyIndex = history->current;
    s.historyCount = static_cast<int>(history->entries.GetSize());
  }
  s.layerCanCopy = stack.CanEditAny(kLayerEditCopy);
  s.layerCanPaste = stack.CanEditAny(kLayerEditPaste);
  s.layerHasSelection = stack.CanEditAny(kLayerEditSelection);
  s.articleLayer = stack.Find(L"ARTICLE") != nullptr;
  s.documentPropertiesDialog = s.preferencesDialog = true;
  if (book) {
    s.viewMode = book->GetViewMode();
    s.pageTurnMode = book->GetPageTurnMode();
    s.pageTurnDirection = book->GetPageTurnDirection();
    s.startAtLeft = book->StartsAtLeft();
    s.readRightToLeft = book->ReadsRightToLeft();
    s.hasArticles = s.bookOpen && book->HasArticles();
    if (s.bookOpen) {
      s.copyAllowed = book->CanCopy();
      s.printAllowed = CanPrintBook();
      if (CTextSelection* selection = book->LockTextSelection()) {
        s.selectionHasText = selection->textLength > 0;
        s.selectionHasQuads = selection->quads && selection->quads->length > 0;
      }
      book->UnlockTextSelection();
      s.canGoPrev = book->CanGoPrevPage();
      s.canGoNext = book->CanGoNextPage();
      s.canGoFirst = book->CanGoFirstPage();
      s.canGoLast = book->CanGoLastPage();
    }
  }
  return s;
}

bool CQuorrelView::UpdateViewCommand(UINT id, CCmdUI* ui) {
  const kv::app::CommandUpdate u = kv::app::viewCommandUpdate(static_cast<int>(id), CommandState());
  if (!u.handled) return false;
  ui->Enable(u.enabled);
  if (u.check >= 0) ui->SetCheck(u.check);
  return true;
}

bool CQuorrelView::RunViewCommand(UINT id) {
  if (const int zoom = kv::app::zoomOfCommand(static_cast<int>(id))) {
    SetZoomKeepPosition(zoom);
    return true;
  }
  if (const int fit = kv::app::fitOfCommand(static_cast<int>(id))) {
    ToggleFit(fit);
    return true;
  }
  if (const int mode = kv::app::viewModeOfCommand(static_cast<int>(id))) {
    ChangeViewMode(mode);
    return true;
  }
  switch (id) {
    case 32771:
    case 32772:
    case 32796:
    case 32797:
      SetFocus();
      if (!IsBookOpen()) return true;
      if (id == 32771 && book->CanGoPrevPage()) book->GoPrevPage();
      if (id == 32772 && book->CanGoNextPage()) book->GoNextPage();
      if (id == 32796 && book->CanGoFirstPage()) book->GoFirstPage();
      if (id == 32797 && book->CanGoLastPage()) book->GoLastPage();
      return true;
    case 32786:
    case 32787:
      ZoomStep(id == 32786);
      return true;
    case 32780:
    case 32781:
    case 32782:
    case 32783:
      ArrowCommand(id);
      return true;
    case 32814:
    case 32815:
      Rotate(id == 32814 ? 90 : -90);
      return true;
    case 32829:
    case 32831:
      GoHistory(id == 32829 ? 1 : -1);
      return true;
    case kHandTool:
      SelectHandTool();
      return true;
    case kTextTool:
    case kZoomInTool:
    case kZoomOutTool:
      if (stack.toolId != static_cast<int>(id)) SelectTool(static_cast<int>(id));
      return true;
    case 32818:
      ToggleSlideShow();
      return true;
    case 33797:
      // Read Article: the article layer starts or ends reading.
      if (auto* article = dynamic_cast<CLayerArticle*>(stack.Find(L"ARTICLE"))) article->Restart();
      return true;
    case 32912:
      Escape();
      return true;
    case 32887:
      if (IsBookOpen()) {
        CDocInfoDlg dialog(this);
        dialog.m_pBook = book;
        dialog.DoModal();
      }
      return true;
    case 32890: {
      CPreferencesDlg dialog(this);
      if (dialog.DoModal() != IDOK) return true;
      // The bookmark tags follow the preference; the book takes the new layout and background.
      if (CFrameWnd* main = GetParentFrame())
        main->PostMessage(WM_COMMAND, GetRegistryBool(L"DrawBookmarkTags", 0) ? 33213 : 33214, 0);
      if (book) {
        if (IsBookOpen()) {
          const int page = book->GetCurrentPage();
          book->ApplyInitialLayout();
          book->GoToPage(page, true);
        }
        book->SetBackgroundColor(static_cast<int>(gBackgroundColor));
      }
      RelayoutKeepPage(-1);
      return true;
    }
    case 32822:
      if (CFrameWnd* frame = GetParentFrame()) frame->RecalcLayout();
      Invalidate(TRUE);
      return true;
    case 32813:
      if (book && !kv::app::isContinuousViewMode(book->GetViewMode())) {
        book->TogglePageTurnMode();
        Invalidate(TRUE);
        if (CFrameWnd* frame = GetParentFrame()) frame->PostMessage(WM_COMMAND, 32879, 0);
      }
      return true;
    case 32836:
      if (!book) return true;
      book->SetPageTurnMode(0);
      if (kv::app::isContinuousViewMode(book->GetViewMode()))
        RelayoutKeepPage(-1);
      else
        Invalidate(TRUE);
      if (CFrameWnd* frame = GetParentFrame()) frame->PostMessage(WM_COMMAND, 32879, 0);
      return true;
    case 32837:
    case 32838:
    case 32839:
      if (!book) return true;
      book->SetPageTurnDirection(id == 32839 ? kTurnByLandscape : static_cast<PageTurnDirection>(id - 32836));
      RelayoutKeepPage(-1);
      return true;
    case 32819:
    case 32820:
    case 32821:
    case 32896:
      return true;
    case 57642:
      SelectAll();
      return true;
    case 57634:
      CopySelection();
      return true;
    case 57637: {
      ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
      stack.Paste();
      return true;
    }
    case 57632:
      Deselect();
      return true;
    case 32938:
      stack.Delete();
      SyncModifiedFlag();
      return true;
    case 57611:
      SaveCopy();
      return true;
    case 57607:
    case 57608:
      OnFilePrint(id);
      return true;
    case 32800:
      if (fullScreenFrame)
        CloseFullScreenReader();
      else
        OpenFullScreen();
      return true;
    case 32854:
      CloseFullScreenReader();
      return true;
    case 33770:
    case 33772:
      // Which page of a spread stands on the left changes: the spread of the current page is
      // chosen again and the pages are laid out anew where the reader was.
      if (!book) return true;
      if (id == 33770)
        book->SetStartAtLeft(!book->StartsAtLeft());
      else
        book->SetReadsRightToLeft(!book->ReadsRightToLeft());
      if (IsBookOpen()) {
        book->GoToPage(book->GetCurrentPage(), true);
        RelayoutKeepPage(-1);
      }
      return true;
    case 32868:
    case 32869:
      if (CTextFindTool* find = IsBookOpen() ? book->GetTextFindTool() : nullptr) {
        if (id == 32868)
          find->matchCase = !find->matchCase;
        else
          find->wholeWord = !find->wholeWord;
        find->ClearResults();
      }
      return true;
    case 33325:
    case 33326:
      PostMessage(kBookNotifyMessage, id == 33325 ? 214 : 215, 0);
      return true;
    default:
      return false;
  }
}

void CQuorrelView::SyncModifiedFlag() {
  if (auto* doc = dynamic_cast<CQuorrelDoc*>(GetDocument()))
    if (book) doc->SetModifiedFlag(book->IsModified());
}

PagePoint CQuorrelView::TopLeftPagePoint() {
  const CPoint scroll = GetDeviceScrollPosition();
  PagePoint point = {book->GetCurrentPage(), 0, 0};
  if (!book->DocToPagePoint(scroll.x, scroll.y, &point)) point = {book->GetCurrentPage(), 0, 0};
  return point;
}

void CQuorrelView::ScrollToPagePoint(const PagePoint& point) {
  const POINT p = book->PageToDocPoint(point.page, point.x, point.y);
  ScrollTo(p.x, p.y);
}

void CQuorrelView::ToggleFit(int fit) {
  const kv::app::FitToggle toggle = kv::app::toggleFit(fitMode, fit);
  fitMode = toggle.fitMode;
  if (!toggle.refit || !IsBookOpen()) return;
  BeginLayoutChange();
  int first = book->GetCurrentPage(), last = book->GetCurrentPage();
  book->GetSpreadPages(&first, &last);
  if (first < 1) first = 1;
  if (fit == kv::app::kFitPage) {
    book->SetFitZoom(first, kv::app::kFitPage);
    UpdateScrollSizes();
    ScrollToPageTop(first);
  } else {
    const PagePoint point = TopLeftPagePoint();
    book->SetFitZoom(first, fit);
    UpdateScrollSizes();
    ScrollToPagePoint(point);
  }
  EndLayoutChange();
}

void CQuorrelView::ZoomStep(bool in) {
  fitMode = kv::app::kFitNone;
  if (!IsBookOpen()) return;
  const int page = book->GetCurrentPage();
  const int width = book->GetFitZoom(page, kv::app::kFitWidth);
  const int height = book->GetFitZoom(page, kv::app::kFitHeight);
  const int zoom = book->GetZoomStep(in, GetZoomPercent(), width, height);
  SetZoomKeepPosition(zoom);
  fitMode = kv::app::fitModeAfterZoomStep(zoom, width, height);
}

void CQuorrelView::ChangeViewMode(int mode) {
  if (!IsBookOpen() || book->GetViewMode() == mode) return;
  const PagePoint point = TopLeftPagePoint();
  int first = book->GetCurrentPage(), last = book->GetCurrentPage();
  book->GetSpreadPages(&first, &last);
  if (mode == kViewModeSingle && book->GetViewMode() == kViewModeTwoPages && book->GetCurrentPage() == last &&
      last != first) {
    // The right-hand page of the spread stays current; other book modes keep the two pages.
    if (book->GetModeText() == kBookModeText) book->ShowCurrentPageAlone();
  } else {
    book->SetViewMode(mode);
  }
  BeginLayoutChange();
  fitMode = kv::app::fitModeForLayout(book->GetViewMode(), gInitialFitSingle, gInitialFitDouble);
  book->SetFitZoom(point.page, fitMode);
  UpdateScrollSizes();
  ScrollToPagePoint(point);
  EndLayoutChange();
}

void CQuorrelView::Rotate(int degrees) {
  if (!IsBookOpen() || !book->HasDocument()) return;
  BeginLayoutChange();
  book->SetRotation(book->GetViewRotation() + degrees);
  if (!IsContinuous()) {
    RelayoutKeepPage(-1);
  } else {
    if (fitMode >= kv::app::kFitPage)
      book->SetFitZoom(book->GetCurrentPage(), fitMode);
    else
      book->LayoutPages(bookView);
    UpdateScrollSizes();
    ScrollToPageTop(book->GetCurrentPage());
  }
  EndLayoutChange();
}

void CQuorrelView::GoHistory(int step) {
  if (!history) return;
  const int index = history->current + step;
  if (index < 0 || index >= history->entries.GetSize()) return;
  history->current = index;
  RestoreView(history->entries[index], true);
}

void CQuorrelView::ArrowCommand(UINT id) {
  static const UINT keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN};
  if (stack.tool && stack.tool->OnKeyDown(keys[id - 32780])) return;
  const DWORD style = GetStyle();
  const kv::app::ArrowMove move =
      kv::app::arrowCommandMove(static_cast<int>(id), (style & WS_HSCROLL) != 0, (style & WS_VSCROLL) != 0);
  if (move.pageStep != 0)
    RunViewCommand(move.pageStep < 0 ? 32771 : 32772);
  else
    OnScrollBy(CSize(move.dx, move.dy), TRUE);
}

void CQuorrelView::SetTool(int commandId, HCURSOR newCursor, CToolBase* newTool) {
  // The book view hears of the new tool only while a book is attached.
  stack.SetTool(commandId, newCursor, newTool, book ? bookView : nullptr);
}

void CQuorrelView::SelectHandTool() {
  HCURSOR hand = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kHandCursor));
  SetTool(kHandTool, hand ? hand : handCursor, nullptr);
  if (m_hWnd) SetFocus();
}

void CQuorrelView::SelectTool(int commandId) {
  switch (commandId) {
    case kTextTool:
      // The text tool keeps its caret in the view's text layer.
      SetTool(kTextTool, nullptr,
              new CToolTextSelect(book, this, dynamic_cast<CLayerText*>(stack.Find(L"TEXT"))));
      break;
    case kZoomInTool:
      SetTool(0, nullptr, new CToolZoomIn(book, this, kZoomInTool));
      break;
    case kZoomOutTool:
      SetTool(0, nullptr, new CToolZoomOut(book, this));
      break;
    default:
      SelectHandTool();
      break;
  }
}

void CQuorrelView::ToggleSlideShow() {
  if (slideShowTimer) {
    KillTimer(slideShowTimer);
    slideShowTimer = 0;
  } else {
    slideShowTimer = SetTimer(kSlideShowTimerId, static_cast<UINT>(std::max(gSlideShowInterval, 1)), nullptr);
  }
}

void CQuorrelView::Escape() {
  Deselect();
  if (slideShowTimer) {
    KillTimer(slideShowTimer);
    slideShowTimer = 0;
  }
  if (stack.toolId != kHandTool && stack.toolId != kTextTool) SelectHandTool();
}

void CQuorrelView::Deselect() {
  stack.Deselect();
  SyncModifiedFlag();
}

void CQuorrelView::SelectAll() {
  if (!book) return;
  if (stack.SelectAll()) return;
  SelectTool(kTextTool);
  if (!IsBookOpen() || !m_hWnd) return;
  // The pages shown: all of them in the continuous modes, the page in single-page mode, the
  // spread and whatever neighbours are also in sight in two-page mode.
  int first = book->GetCurrentPage(), last = book->GetCurrentPage();
  if (kv::app::isContinuousViewMode(book->GetViewMode())) {
    first = 1;
    last = book->GetPageCount();
  } else if (book->GetViewMode() == kViewModeTwoPages) {
    book->GetSpreadPages(&first, &last);
    while (first > 1 && book->IsPageVisible(first - 1)) --first;
    while (last < book->GetPageCount() && book->IsPageVisible(last + 1)) ++last;
  }
  if (first < 1 || last < first) return;
  // One page is asked for its text directly; a range of pages gathers the text of each page
  // (the book's mode means the one or the other), so that Copy has text in both cases.
  const int mode = first == last ? 0 : 1;
  HDC dc = ::GetDC(m_hWnd);
  book->DrawTextSelection(dc);
  book->SelectText(BookTextPosition{first, 0, 0}, BookTextPosition{last, kPageEnd, kPageEnd}, mode);
  book->DrawTextSelection(dc);
  ::ReleaseDC(m_hWnd, dc);
}

void CQuorrelView::CopySelection() {
  ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  if (!book) return;
  if (stack.Copy()) return;
  if (IsBookOpen() && book->CanCopy()) book->CopySelectedText();
}

void CQuorrelView::SaveCopy() {
  if (!IsBookOpen()) return;
  if (IsIEProtectedMode()) {
    // Inside a protected-mode browser only the broker may write where the user chose: the copy
    // is written to a temporary file of the program and handed over.
    wchar_t target[MAX_PATH] = {};
    HANDLE state = ShowProtectedSaveCopyDialog(this, book, nullptr, target);
    if (!state || !target[0]) {
      SendMessage(kBookNotifyMessage, kSaveCopyResult, 0);
      return;
    }
    const CString source = book->GetOpenSource().IsEmpty() ? book->GetFilePath() : book->GetOpenSource();
    const CString temporary = book->GetTempFilePath(source, L".pdf");
    ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    const int result = temporary.IsEmpty() ? 0 : book->SaveCopyAs(temporary);
    // A copy that was not written is not handed over: the broker's save is cancelled instead.
    if (result > 0)
      IESaveFile(state, temporary);
    else
      IECancelSaveFile(state);
    SendMessage(kBookNotifyMessage, kSaveCopyResult, result);
    return;
  }
  CString title, filter;
  title.LoadString(IDS_SAVE_COPY_TITLE);
  filter.LoadString(IDS_SAVE_COPY_FILTER);
  const CString filePath = book->GetFilePath();
  const std::wstring name = kv::app::makeDefaultSaveName(
      static_cast<LPCWSTR>(filePath), static_cast<LPCWSTR>(book->GetDisplayName()),
      static_cast<LPCWSTR>(book->GetOpenSource()), L".pdf");
  CFileDialog dialog(FALSE, L"pdf", name.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, this);
  if (!title.IsEmpty()) dialog.m_ofn.lpstrTitle = title;
  const CString path = dialog.DoModal() == IDOK ? dialog.GetPathName() : CString();
  if (path.IsEmpty()) {
    SendMessage(kBookNotifyMessage, kSaveCopyResult, 0);
    return;
  }
  // Any spelling of the open file (short name, slashes, case) is the open file: writing over it
  // while the book reads it would lose the document.
  if (!book->IsModified() && IsSameFilePath(path, filePath)) return;
  ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  const int result = book->SaveCopyAs(path);
  // A copy onto the open file saved its edits: the document says so too.
  SyncModifiedFlag();
  SendMessage(kBookNotifyMessage, kSaveCopyResult, result);
}

void CQuorrelView::OpenSkinReader() {
  if (!fullScreenFrame && IsBookOpen()) OpenFullScreen();
}

void CQuorrelView::OpenFullScreen() {
  SendMessage(kBookNotifyMessage, kBookEnterReader, 0);
  CString skin;
  if (CIniFile* ini = OpenSkinIniFile(gSkinFile)) {
    skin = ini->GetString(L"Skin", L"FullScreen", L"");
    CloseSkinIniFile(ini);
  }
  gFullScreenScroller = 0;
  if (!OpenFullScreenReader(skin)) return;
  if (slideShowTimer) {
    // The show goes on in the reader.
    KillTimer(slideShowTimer);
    slideShowTimer = 0;
    fullScreenFrame->PostMessage(WM_COMMAND, 32818, 0);
  }
  SendMessage(kBookNotifyMessage, kBookLeaveReader, 0);
}

bool CQuorrelView::OpenFullScreenReader(LPCWSTR skin) {
  CFullScreenFrame* frame = book ? gMakeFullScreenFrame() : nullptr;
  if (frame) {
    book->SetRemembersLastSettings(false);
    frame->m_nMode = 1;
    frame->m_bBottomSlides = 1;
    frame->m_bTopSlides = 1;
    frame->m_nTopAlign = 2;
    frame->m_nBottomAlign = 4;
    frame->m_bFullWidthBars = 1;
    CRect rect;
    GetWindowRect(&rect);
    if (frame->Create(this, book, skin, WS_OVERLAPPEDWINDOW | WS_MAXIMIZE, 0, rect, nullptr)) {
      frame->ShowWindow(SW_SHOW);
      frame->CreatePageButtons();
      gFullScreenWindow = frame->GetPageWindow();
      gFullScreenFrame = frame;
      fullScreenFrame = frame;
      return true;
    }
    // A frame whose window failed has deleted itself (PostNcDestroy).
  }
  AfxMessageBox(
      L"\uD504\uB85C\uADF8\uB7A8\uC744 \uC2E4\uD589\uD560 \uC218 \uC5C6\uC2B5\uB2C8\uB2E4. "
      L"\uAD00\uB9AC\uC790\uC5D0\uAC8C \uBB38\uC758\uD558\uC2ED\uC2DC\uC624",
      MB_OK);
  return false;
}

void CQuorrelView::CloseFullScreenReader() {
  if (CFullScreenFrame* frame = fullScreenFrame) {
    fullScreenFrame = nullptr;
    if (frame->m_hWnd && ::IsWindow(frame->m_hWnd)) {
      frame->SendMessage(kBookNotifyMessage, kBookReaderWindowTakeOver, 0);
      frame->DestroyWindow();  // the frame deletes itself with its window
    } else {
      delete frame;
    }
  }
  gFullScreenFrame = nullptr;
  gFullScreenWindow = nullptr;
  SendMessage(kBookNotifyMessage, kBookReaderTakeOver, 0);
  if (!paintedOnce) {
    SetBook(book);
  } else if (book && bookView) {
    BeginLayoutChange();
    bookView->host = m_hWnd;
    int first = book->GetCurrentPage(), last = book->GetCurrentPage();
    book->GetSpreadPages(&first, &last);
    if (first < 1) first = book->GetCurrentPage();
    book->AttachView(bookView, first);
    if (IsBookOpen()) {
      if (fitMode >= kv::app::kFitPage)
        book->SetFitZoom(first, fitMode);
      else
        book->LayoutPages(bookView);
      UpdateScrollSizes();
      ScrollToPageTop(first);
      bookView->NotifyPageChanged(book->GetCurrentPage());
    }
    EndLayoutChange();
  }
  SendMessage(kBookNotifyMessage, kBookReaderShowChildren, 0);
}
