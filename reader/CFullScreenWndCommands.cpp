// The page window's commands and their update rules: zoom and fit, pages, step scrolling,
// layouts, rotation, page turning and the slide show, tools, selection, copy and save, and the
// tool commands the reader's bars send.
#include <algorithm>

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/layout/HostViewRules.h"
#include "layers/CLayerText.h"
#include "layers/DrawLayers.h"
#include "layers/tools/CToolImageCapture.h"
#include "layers/tools/CToolTextSelect.h"
#include "layers/tools/CToolZoomIn.h"
#include "layers/tools/CToolZoomOut.h"
#include "platform/mfc/window/CCmdUI.h"
#include "reader/CFullScreenFrame.h"
#include "reader/CFullScreenThumbnailDlg.h"
#include "reader/CFullScreenWnd.h"

#include "panels/CTocDlg.h"
#include "panels/PanelsResource.h"
#include "reader/ReaderFrameParts.h"
#include "reader/rules/PageWindowRules.h"
#include "shell/AppGlobals.h"

namespace {

// The frame's top bar laid out again for a page layout and lock: it forgets its width class,
// takes the two values and is sized again.
void SetTopBarLayout(CWnd* parent, int onePage, int unlocked) {
  // The cast gives null for a null parent as well as for a parent of another kind, so outside a
  // reader frame, or before the top bar has a window, the call does nothing.
  auto* frame = dynamic_cast<CFullScreenFrame*>(parent);
  if (!frame || !frame->m_pTopBar || !::IsWindow(frame->m_pTopBar->m_hWnd)) return;
  frame->m_pTopBar->ForgetWidthClass();
  frame->m_pTopBar->SetLayoutButtons(onePage, unlocked);
  RECT client;
  frame->m_pTopBar->GetClientRect(&client);
  frame->m_pTopBar->SendMessage(WM_SIZE, client.bottom, client.right);
}

}  // namespace

namespace {

// The window's own commands (3 and 901 to 920 are the tool commands).
bool IsPageWindowCommand(UINT id) {
  // Answers only whether the window has the command; nothing runs here. OnCmdMsg relies on it for
  // handler queries, so an id added to RunCommand belongs in this list too, and an id listed here
  // must have a case there.
  if (id == 3 || (id >= 901 && id <= 920)) return true;
  if (kv::reader::ReaderZoomPresetOfCommand(static_cast<int>(id))) return true;
  switch (id) {
    case 32786:
    case 32787:
    case 32779:
    case 32823:
    case 32851:
    case 32822:
    case 32818:
    case 32771:
    case 32772:
    case 32796:
    case 32797:
    case 32780:
    case 32781:
    case 32782:
    case 32783:
    case 32803:
    case 32804:
    case 32859:
    case 32860:
    case 32814:
    case 32815:
    case 32839:
    case 32837:
    case 32838:
    case 32813:
    case 32842:
    case 32840:
    case 32826:
    case 32827:
    case 1207:
    case 57632:
    case 57634:
    case 57603:
    case 57604:
    case 57602:
    case 32854:
    case 32938:
    case 40207:
      return true;
    default:
      return false;
  }
}

// The view that opened the reader (its frame's owner), or null.
CWnd* OwnerViewOf(CWnd* window) {
  // A null window and a parent that is not the reader frame both end as null, so callers test the
  // result before sending to it.
  auto* frame = dynamic_cast<CFullScreenFrame*>(window ? window->GetParent() : nullptr);
  return frame ? frame->GetOwnerView() : nullptr;
}

}  // namespace

// Read by the table of contents through its owner object and by OnOverviewClosed, which switches
// the layout only while this is false.
bool CFullScreenWnd::IsFixedSinglePageMode() { return false; }

// What the table of contents asks of the page window.
class PageWindowTocOwner : public TocDlgOwner {
public:
  // Keeps a plain pointer to the window and does not own it; the window must outlive this object
  // and the dialog that calls it.
  explicit PageWindowTocOwner(CFullScreenWnd* windowA) : window(windowA) {}
  CWnd* TocOwnerWindow() override { return window; }
  bool TocOwnerShowsOnePage() override { return window->IsFixedSinglePageMode(); }
  void TocOwnerToolCommand(int id) override { window->DoToolCommand(id); }
  // Drops the window's pointer when the dialog goes, so ShowTableOfContents does not test a dialog
  // that has been deleted.
  void TocDlgGone() override { window->tocDlg = nullptr; }

private:
  CFullScreenWnd* window;
};

void CFullScreenWnd::ShowTableOfContents() {
  if (!m_hWnd || !book) return;
  // At most one table of contents exists: an open one is destroyed first, since its content
  // belongs to the book it was made with. The pointer is then cleared even when there was no live
  // window to destroy.
  if (tocDlg && tocDlg->m_hWnd && ::IsWindow(tocDlg->m_hWnd)) tocDlg->DestroyWindow();
  tocDlg = nullptr;
  // Made at the first use and kept for later dialogs, as it holds nothing but the window pointer.
  if (!tocOwner) tocOwner = new PageWindowTocOwner(this);
  auto* dialog = new CTocDlg(book);
  // A dialog whose window was never made gets no destroy message to delete itself on, so it is
  // deleted here, and tocDlg stays null.
  if (!dialog->Create(IDD_TOC_DIALOG, this)) {
    delete dialog;
    return;
  }
  tocDlg = dialog;
  dialog->m_pOwner = tocOwner;
  CRect own, box;
  GetWindowRect(&own);
  dialog->GetWindowRect(&box);
  // Leaves a gap of 10 pixels at the right: with the window's right edge at 1600 and a dialog 300
  // wide, x is 1600 - 10 - 300 = 1290. The top is a fixed 100, and SWP_NOSIZE makes the two zeros
  // for the size count for nothing.
  dialog->SetWindowPos(nullptr, own.right - 10 - box.Width(), 100, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  dialog->ShowWindow(SW_SHOW);
}

BOOL CFullScreenWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The layers from the last to the first, then the tool; then the window's own table.
  if (book && stack.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  // Three kinds of call arrive here: an update request carries a CCmdUI and no handler info, a
  // handler query carries handler info, and a plain command has none. A query must not run the
  // command, so it is split off before RunCommand.
  if (nCode == static_cast<int>(CN_UPDATE_COMMAND_UI) && pExtra && !pHandlerInfo) {
    if (UpdateCommand(nID, static_cast<CCmdUI*>(pExtra))) return TRUE;
  } else if (nCode == CN_COMMAND && pHandlerInfo) {
    if (IsPageWindowCommand(nID)) return TRUE;
  } else if (nCode == CN_COMMAND) {
    if (RunCommand(nID)) return TRUE;
  }
  // Whatever the layers and the window's own rules did not claim goes on to the MFC message map.
  return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

bool CFullScreenWnd::UpdateCommand(UINT id, CCmdUI* ui) {
  // A book object can exist without an open document, so rules that read the document test open,
  // while others test just the pointer.
  const bool open = IsBookOpen();
  // Without a book the mode is -1, which matches none of the layouts 1 to 4, so no layout item is
  // checked.
  const int viewMode = book ? book->GetViewMode() : -1;
  switch (id) {
    case 32779:
    case 32823:
    case 32851:
      // The id is turned into its fit mode and compared: 32779 is 1, 32823 is 2 and 32851 is 3.
      // With fitMode 2 only 32823 is checked; with no fit none is.
      ui->SetCheck(fitMode == (id == 32779 ? 1 : id == 32823 ? 2 : 3) ? 1 : 0);
      return true;
    case 32818:
      ui->SetCheck(slideTimer ? 1 : 0);
      return true;
    case 32771:
    case 32772:
    case 40207:
      // A book object is enough to enable these; whether a page can really be turned is tested
      // when the command runs.
      ui->Enable(book && IsWindowEnabled());
      return true;
    case 32796:
      ui->Enable(open && book->CanGoFirstPage());
      return true;
    case 32797:
      ui->Enable(open && book->CanGoLastPage());
      return true;
    case 32803:
    case 32804:
    case 32859:
    case 32860: {
      const int mode = id == 32803 ? 1 : id == 32804 ? 2 : id == 32859 ? 3 : 4;
      ui->SetCheck(viewMode == mode ? 1 : 0);
      return true;
    }
    case 32814:
    case 32815:
      ui->Enable(open);
      return true;
    case 32839:
    case 32837:
    case 32838: {
      const int direction = id == 32839 ? 0 : id == 32837 ? 1 : 2;
      ui->Enable(book != nullptr);
      // The three directions act as a radio group: 32839 is direction 0, 32837 is 1 and 32838 is
      // 2, the same numbers RunCommand passes to SetPageTurnDirection.
      ui->SetCheck(book && static_cast<int>(book->GetPageTurnDirection()) == direction ? 1 : 0);
      return true;
    }
    case 32813:
      // Layouts 3 and 4 have no page turning to switch; TogglePageTurnAnimation refuses them by
      // the same limit, so the two tests must change together.
      ui->Enable(book && viewMode < 3);
      ui->SetCheck(book && book->GetPageTurnMode() ? 1 : 0);
      return true;
    case 32842:
    case 32840:
    case 32826:
    case 32827:
      ui->SetCheck(stack.toolId == static_cast<int>(id) ? 1 : 0);
      return true;
    case 57632: {
      // The layers are asked first, and the book's text selection is looked at only when no layer
      // has one. The lock is released whatever it returned, and its result is used just as a yes
      // or no, never after the release.
      bool selection = stack.CanEditAny(kLayerEditSelection);
      if (!selection && open) {
        selection = book->LockTextSelection() != nullptr;
        book->UnlockTextSelection();
      }
      ui->Enable(selection);
      return true;
    }
    case 57603:
      // Saving needs a changed, modifiable document that is local rather than streamed. RunCommand
      // repeats the same four tests.
      ui->Enable(open && book->IsModified() && book->GetStreamState() == kBookStreamLocal &&
                 book->CanModify());
      return true;
    case 57604:
      ui->Enable(open && book->CanModify());
      return true;
    case 32938:
      ui->Enable(stack.CanEditAny(kLayerEditSelection));
      return true;
    default:
      // These stay enabled even without a book: closing the reader needs none, and the zoom,
      // refresh and step commands test for one themselves.
      if (kv::reader::ReaderZoomPresetOfCommand(static_cast<int>(id)) || id == 32822 || id == 32780 ||
          id == 32781 || id == 32782 || id == 32783 || id == 57602 || id == 32854) {
        ui->Enable(TRUE);
        return true;
      }
      // Commands such as 32786 or 1207 have no rule. With false, MFC may ask whether a handler
      // exists, and IsPageWindowCommand then answers that query.
      return false;
  }
}

bool CFullScreenWnd::RunCommand(UINT id) {
  // A result of 0 means the id is no zoom preset; any other value is the preset itself, handled
  // before the switch.
  if (const int preset = kv::reader::ReaderZoomPresetOfCommand(static_cast<int>(id))) {
    RelativeZoom(preset);
    return true;
  }
  switch (id) {
    case 32786:
    case 32787:
      ZoomStep(id == 32786);
      return true;
    case 32779:
      ToggleFit(kv::book::kFitPage);
      return true;
    case 32823:
      ToggleFit(kv::book::kFitWidth);
      return true;
    case 32851:
      ToggleFit(kv::book::kFitHeight);
      return true;
    case 32822:
      if (book) RefreshLayout(-1);
      return true;
    case 32818:
      ToggleSlideShow();
      return true;
    case 32771:
      // The page window takes the focus even when the page cannot be turned, so the keys reach it
      // afterwards.
      SetFocus();
      if (IsWindowEnabled() && IsBookOpen() && book->CanGoPrevPage()) book->GoPrevPage();
      return true;
    case 32772:
      SetFocus();
      if (IsWindowEnabled() && IsBookOpen() && book->CanGoNextPage()) book->GoNextPage();
      return true;
    case 32796:
    case 32797:
      SetFocus();
      // Frame mode 3 blocks the jumps to the first and last page, though not the single page steps
      // above.
      if (frameMode != 3 && IsWindowEnabled() && IsBookOpen()) {
        if (id == 32796 && book->CanGoFirstPage()) book->GoFirstPage();
        if (id == 32797 && book->CanGoLastPage()) book->GoLastPage();
      }
      return true;
    case 32780:
    case 32781:
    case 32782:
    case 32783:
      StepScroll(id);
      return true;
    case 32803:
      ChangeLayout(1);
      return true;
    case 32804:
      ChangeLayout(2);
      return true;
    case 32859:
      ChangeLayout(3);
      return true;
    case 32860:
      ChangeLayout(4);
      return true;
    case 32814:
      Rotate(90);
      return true;
    case 32815:
      Rotate(-90);
      return true;
    case 32839:
      SetPageTurnDirection(0);
      return true;
    case 32837:
      SetPageTurnDirection(1);
      return true;
    case 32838:
      SetPageTurnDirection(2);
      return true;
    case 32813:
      TogglePageTurnAnimation();
      return true;
    case 32842:
      SelectHandTool();
      return true;
    case 32840:
      // The command is a toggle: given again while the text tool is active, it goes back to the
      // hand tool.
      if (stack.toolId == kToolTextSelect) {
        SelectHandTool();
      } else {
        // A new text tool starts from a fresh caret.
        auto* text = dynamic_cast<CLayerText*>(stack.Find(L"TEXT"));
        // The layer may be absent or of another type; the tool is then made with a null text
        // layer.
        if (text) {
          text->Deselect();
          text->ResetSelection();
        }
        SetTool(0, nullptr, new CToolTextSelect(book, this, text));
      }
      return true;
    case 32826:
      // Unlike the text tool, a zoom tool that is already active is left in place, so no second
      // one is made.
      if (stack.toolId != kToolZoomIn) SetTool(0, nullptr, new CToolZoomIn(book, this, kToolZoomIn));
      return true;
    case 32827:
      if (stack.toolId != kToolZoomOut) SetTool(0, nullptr, new CToolZoomOut(book, this));
      return true;
    case 920:
      // Flips the flag and nothing else. The top bar is updated by DoToolCommand, which calls back
      // here after it has used the old value.
      toolPopupShown = !toolPopupShown;
      return true;
    case 1207:
      // The lock: an unlocked bar follows the pointer, a locked one stays; its pictures follow.
      if (auto* frame = dynamic_cast<CFullScreenFrame*>(GetParent())) {
        // Reads the flag before the flip below. Starting at 0, the first press gives unlocked 0:
        // tracking stops and the bar is shown; the flag becomes 1. The second press gives unlocked
        // 1: tracking resumes and the bar is hidden; the flag returns to 0.
        const int unlocked = bottomBarExpanded ? 1 : 0;
        if (frame->m_pBottomBar && ::IsWindow(frame->m_pBottomBar->m_hWnd))
          frame->m_pBottomBar->SetRangeOption(unlocked);
        bottomBarTracking = unlocked;
        frame->ShowBottomBar(unlocked ? FALSE : TRUE);
      }
      bottomBarExpanded = !bottomBarExpanded;
      return true;
    case 57632:
      Erase();
      return true;
    case 57634:
      // Copying is left to the view that opened the reader. The message is sent, so it has been
      // handled when this returns; without such a view nothing happens.
      if (CWnd* view = OwnerViewOf(this)) view->SendMessage(WM_COMMAND, 57634, 0);
      return true;
    case 57603:
      if (IsBookOpen() && book->IsModified() && book->GetStreamState() == kBookStreamLocal &&
          book->CanModify())
        book->Save(book->GetFilePath());
      return true;
    case 57604:
      return true;
    case 57602:
    case 32854:
      // Posted rather than sent, so that the frame closes after this handler has returned and not
      // while the window is still inside its own command.
      if (CWnd* frame = GetParent()) frame->PostMessage(WM_CLOSE, 0, 0);
      return true;
    case 32938:
      stack.Delete();
      if (book) book->SetModified(true);
      return true;
    case 40207: {
      CString text;
      if (!text.LoadString(6018)) text = L"The chapter is not copied.";
      GetReaderPrompts()->Message(this, text, L"", MB_OK);
      return true;
    }
    default:
      // The range stops at 919 because 920 has its own case above. DoToolCommand calls RunCommand
      // for 920, so sending it back there would recurse without end.
      if (id == 3 || (id >= 901 && id <= 919)) {
        DoToolCommand(static_cast<int>(id));
        return true;
      }
      return false;
  }
}

void CFullScreenWnd::DoToolCommand(int id) {
  // Every tool command starts from the hand tool, including ids without a case below; command 3
  // does nothing more than this.
  SelectHandTool();
  switch (id) {
    case 901:
      overviewShown = true;
      ShowOverlayWindows(false);
      ShowPageOverview();
      break;
    case 902:
      if (!book) break;
      // Both values describe the state after the command: the first is 1 when the layout will not
      // be single pages, the second is the opposite of toolPopupShown. Going from single pages
      // with the flag at 0 passes 1 and 1. They are computed before ChangeLayout, which alters the
      // view mode.
      SetTopBarLayout(GetParent(), book->GetViewMode() == kViewModeSingle ? 1 : 0, !toolPopupShown);
      if (book->GetViewMode() == kViewModeSingle) {
        ChangeLayout(2);
      } else {
        ChangeLayout(1);
        // Single pages fit the width; Fit Width then finds its mode set and only clears it.
        ToggleFit(kv::book::kFitWidth);
      }
      break;
    case 903:
      SetTool(kToolImageCapture, CToolBase::LoadToolCursor(kCursorCapture),
              new CToolImageCapture(book, this));
      break;
    case 908:
      // The drawings of this window print with the pages the owner view prints.
      SetDrawLayerWindow(&stack.layers);
      if (CWnd* view = OwnerViewOf(this)) view->PostMessage(WM_COMMAND, 57607, 0);
      break;
    case 910:
      ShowProgressPanel();
      break;
    case 914:
      PostMessage(kBookNotifyMessage, kBookReaderCommand, 41001);
      break;
    case 920:
      // The flag is flipped only on the next line, so its old value here equals the opposite of
      // the new one, the same meaning command 902 gives this argument. With the flag at 0 the bar
      // gets 0 and the flag then becomes 1.
      SetTopBarLayout(GetParent(), book && book->GetViewMode() != kViewModeSingle ? 1 : 0, toolPopupShown);
      RunCommand(920);
      break;
    default:
      break;
  }
}

// --- zoom and fit

void CFullScreenWnd::ZoomStep(bool in) {
  if (!IsBookOpen()) return;
  // The fit is dropped before the step and decided again at the end from the new zoom and the two
  // fit percentages, so the fit buttons show the mode that belongs to the result.
  fitMode = kv::book::kFitNone;
  const int page = book->GetCurrentPage();
  const int width = book->GetFitZoom(page, kv::book::kFitWidth);
  const int height = book->GetFitZoom(page, kv::book::kFitHeight);
  const int zoom = book->GetZoomStep(in, GetZoomPercent(), width, height);
  ZoomTo(zoom);
  fitMode = kv::book::fitModeAfterZoomStep(zoom, width, height);
}

void CFullScreenWnd::RelativeZoom(int preset) {
  if (!book) return;
  // A current page below 1 is raised to 1, since page numbers start there and the fit is computed
  // for a real page.
  const int page = std::max(book->GetCurrentPage(), 1);
  const int width = book->GetFitZoom(page, kv::book::kFitWidth);
  const int height = book->GetFitZoom(page, kv::book::kFitHeight);
  // Must come before the ToggleFit calls below: with fit width still set, a preset that means fit
  // width would switch the mode off instead of fitting the page.
  fitMode = kv::book::kFitNone;
  const kv::reader::RelativeZoom zoom = kv::reader::RelativeZoomTo(preset, width, height);
  switch (zoom.action) {
    case kv::reader::ZoomAction::kFitPage:
      ToggleFit(kv::book::kFitPage);
      break;
    case kv::reader::ZoomAction::kFitWidth:
      ToggleFit(kv::book::kFitWidth);
      break;
    case kv::reader::ZoomAction::kFitHeight:
      ToggleFit(kv::book::kFitHeight);
      break;
    default:
      ZoomTo(zoom.zoom);
      break;
  }
}

void CFullScreenWnd::ToggleFit(int mode) {
  // Asking for the mode already in force clears it without a refit: fitMode 2 and mode 2 only end
  // the fit and leave the zoom alone. The new mode is stored even without an open book.
  const kv::book::FitToggle toggle = kv::book::toggleFit(fitMode, mode);
  fitMode = toggle.fitMode;
  if (!toggle.refit || !IsBookOpen()) return;
  BeginUpdate();
  // The spread call may move both numbers; just the first page is used, so in a two-page layout
  // the fit and the scroll start at the spread's first page.
  int first = book->GetCurrentPage(), last = first;
  book->GetSpreadPages(&first, &last);
  first = std::max(first, 1);
  if (mode == kv::book::kFitWidth) {
    // Fit width keeps the reading place. The point at the top-left corner is taken in page terms
    // before the zoom changes and scrolled back to afterwards, because the old pixel offsets mean
    // another place at the new zoom.
    const PagePoint point = TopLeftPagePoint();
    book->SetFitZoom(first, mode);
    ScrollToPagePoint(point);
  } else {
    book->SetFitZoom(first, mode);
    ScrollToPage(first);
  }
  EndUpdate();
}

void CFullScreenWnd::StepScroll(UINT id) {
  if (!book || frameMode == 3) return;
  const SIZE laid = book->GetLaidOutSize();
  // The rule gets the command, the step size, the laid-out size and the client size, and gives
  // either a page step or a distance. The page step is tested first, so a move that turns the page
  // does not scroll as well.
  const kv::reader::StepScroll move =
      kv::reader::StepScrollMove(static_cast<int>(id), kv::reader::StepScrollSize(gScrollSize), laid.cx,
                                 laid.cy, clientWidth, clientHeight);
  if (move.pageStep > 0) {
    if (IsBookOpen() && book->CanGoNextPage()) book->GoNextPage();
  } else if (move.pageStep < 0) {
    if (IsBookOpen() && book->CanGoPrevPage()) book->GoPrevPage();
  } else if (move.dx || move.dy) {
    // ScrollTo takes a position, so the distance is added to the current one: scrollY 300 with dy
    // 50 asks for 350.
    ScrollTo(scrollX + move.dx, scrollY + move.dy);
  }
}

void CFullScreenWnd::ChangeLayout(int viewMode) {
  if (!IsBookOpen()) return;
  const int current = book->GetViewMode();
  // Single pages are let through even when already shown, so choosing them again restores fit
  // width; the view mode is then not set a second time. Other layouts have nothing to do when they
  // are current.
  if (viewMode != 1 && current == viewMode) return;
  BeginUpdate();
  const PagePoint point = TopLeftPagePoint();
  if (current != viewMode) book->SetViewMode(viewMode);
  // Takes a setting only from 1 to 4, the known fit modes. A setting of 0 or 7 gives the layout's
  // own default.
  auto preference = [](int value, int otherwise) { return value >= 1 && value <= 4 ? value : otherwise; };
  switch (viewMode) {
    case 1:
      // Single pages ignore the settings and fit the width. Layout 3 follows gInitialFitSingle,
      // layouts 2 and 4 follow gInitialFitDouble.
      fitMode = kv::book::kFitWidth;
      break;
    case 2:
      fitMode = preference(gInitialFitDouble, kv::book::kFitPage);
      break;
    case 3:
      fitMode = preference(gInitialFitSingle, kv::book::kFitWidth);
      break;
    default:
      fitMode = preference(gInitialFitDouble, kv::book::kFitWidth);
      break;
  }
  // The fit comes before the scroll because the saved page point can only be turned into a
  // position once the new layout has its sizes. The whole change runs between BeginUpdate and
  // EndUpdate, so an early return in between would leave them unpaired.
  FitPage(std::max(book->GetCurrentPage(), 1), fitMode);
  ScrollToPagePoint(point);
  EndUpdate();
}

void CFullScreenWnd::Rotate(int degrees) {
  if (!IsBookOpen()) return;
  BeginUpdate();
  // Adds to the present rotation and passes the sum as it is: 270 and 90 give 360, 0 and -90 give
  // -90.
  book->SetRotation(book->GetViewRotation() + degrees);
  // Page by page, the layout is refreshed around the point at the corner. A continuous layout is
  // fitted again and scrolled to the start of the current page, with the overlay buttons updated
  // first.
  if (!IsContinuous()) {
    RefreshLayout(-1);
  } else {
    const int page = book->GetCurrentPage();
    FitPage(page, fitMode);
    UpdateOverlayButtons();
    ScrollToPage(page);
  }
  EndUpdate();
}

// --- page turning and the slide show

void CFullScreenWnd::ToggleSlideShow() {
  // slideTimer doubles as the running flag: nonzero means the show is on, which also sets the
  // menu's check mark. The second call stops the show.
  if (slideTimer) {
    KillTimer(kReaderSlideTimerId);
    slideTimer = 0;
    return;
  }
  slideTimer = SetTimer(kReaderSlideTimerId,
                        static_cast<UINT>(kv::reader::SlideShowInterval(gSlideShowInterval)), nullptr);
}

void CFullScreenWnd::SetPageTurnDirection(int direction) {
  if (!book) return;
  book->SetPageTurnDirection(static_cast<PageTurnDirection>(direction));
  RefreshLayout(-1);
}

void CFullScreenWnd::TogglePageTurnAnimation() {
  if (!book || book->GetViewMode() >= 3) return;
  book->TogglePageTurnMode();
  // Before the window exists only the book's setting changes, as there is nothing to repaint and
  // no frame to tell.
  if (m_hWnd) {
    Invalidate(TRUE);
    if (CWnd* frame = GetParent()) frame->PostMessage(WM_COMMAND, 32879, 0);
  }
}

void CFullScreenWnd::OnTimer(UINT_PTR id) {
  // Layers run timers of their own and may hold the page window's for one tick.
  if (stack.OnTimer(id)) return;
  // The flag is tested along with the id because a timer message already in the queue can still
  // arrive after KillTimer; such a late tick must not turn a page.
  if (id == kReaderSlideTimerId && slideTimer) {
    // The timer runs for one tick at a time: it is stopped before the page turn and set again
    // afterwards. A slow turn therefore cannot pile up ticks, and the interval counts from the end
    // of the turn.
    KillTimer(kReaderSlideTimerId);
    slideTimer = 0;
    if (!IsBookOpen()) return;
    // At the last page the repeat setting decides between going to the first page and stopping. A
    // stop returns with slideTimer at 0, so the show counts as off.
    switch (kv::reader::SlideShowStep(book->CanGoNextPage(), gSlideShowRepeat != 0)) {
      case kv::reader::SlideStep::kNext:
        book->GoNextPage();
        break;
      case kv::reader::SlideStep::kFirst:
        book->GoFirstPage();
        break;
      case kv::reader::SlideStep::kStop:
        return;
    }
    // The handle is tested again after the page turn before a timer is set on it. The interval is
    // read anew each time, so a changed setting takes effect from the next page.
    if (m_hWnd)
      slideTimer = SetTimer(kReaderSlideTimerId,
                            static_cast<UINT>(kv::reader::SlideShowInterval(gSlideShowInterval)), nullptr);
    return;
  }
  if (id == kReaderRepaintTimerId) {
    // A windows timer repeats until killed, and this repaint is wanted once. The pending flag is
    // set before the invalidation so that the paint that follows finds it.
    KillTimer(kReaderRepaintTimerId);
    repaintTimer = 0;
    repaintPending = 1;
    Invalidate(FALSE);
    return;
  }
  CWnd::OnTimer(id);
}

// --- selection

void CFullScreenWnd::Erase() {
  // The layers' selection is cleared even without a book; the text selection belongs to the book
  // and needs one.
  stack.Deselect();
  if (!book) return;
  Invalidate(FALSE);
  book->ClearTextSelection();
}

// --- messages of other windows

void CFullScreenWnd::ShowOverlayWindows(bool show) {
  // Used in pairs around the overview: false before it opens, true when it closes or could not be
  // made. The top bar also moves to the bottom of the window order while hidden, and is not
  // activated on its return.
  ShowAllOverlayButtons(show);
  ShowQuickBar(show);
  if (auto* frame = dynamic_cast<CFullScreenFrame*>(GetParent()))
    if (frame->m_pTopBar && frame->m_pTopBar->m_hWnd && ::IsWindow(frame->m_pTopBar->m_hWnd))
      ::SetWindowPos(frame->m_pTopBar->m_hWnd, show ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void CFullScreenWnd::ShowPageOverview() {
  RECT client;
  GetClientRect(&client);
  // An overview that is still open is laid over the page area again instead of being made twice.
  // Its position is given in screen coordinates, hence the conversion of the client origin.
  if (overviewWnd && overviewWnd->m_hWnd && ::IsWindow(overviewWnd->m_hWnd)) {
    POINT origin = {0, 0};
    ClientToScreen(&origin);
    overviewWnd->SetWindowPos(&CWnd::wndTopMost, origin.x, origin.y, client.right, client.bottom,
                              SWP_SHOWWINDOW);
    return;
  }
  auto* frame = dynamic_cast<CFullScreenFrame*>(GetParent());
  if (!frame) return;
  auto* overview = new CFullScreenThumbnailDlg(this);
  // The view, the book and the page window are set before Create, so they are there for whatever
  // the dialog does while its window is being made.
  overview->m_pOwnerView = frame->GetOwnerView();
  overview->m_pBook = book;
  overview->m_pPageWnd = this;
  // The template is the program's own, whatever the resource module is.
  const HINSTANCE resources = AfxGetResourceHandle();
  AfxSetResourceHandle(::GetModuleHandleW(nullptr));
  // The resource handle belongs to the whole module state, so it is put back directly after this
  // call, before the result is looked at; the failure path then cannot leave it changed.
  const BOOL made = overview->Create(kOverviewTemplate, this);
  AfxSetResourceHandle(resources);
  // Undoes what command 901 did beforehand: the shown flag is cleared and the hidden buttons and
  // bars come back.
  if (!made || !overview->m_hWnd) {
    delete overview;
    overviewShown = false;
    ShowOverlayWindows(true);
    return;
  }
  overviewWnd = overview;
  overview->CreateList();
  overview->ShowWindow(SW_SHOW);
}

LRESULT CFullScreenWnd::OnOverviewClosed(WPARAM show, LPARAM) {
  overviewShown = false;
  // The sender decides what happens to the floating windows: a show value of 0 keeps them hidden.
  ShowOverlayWindows(show != 0);
  if (IsBookOpen() && !IsFixedSinglePageMode() && book->GetViewMode() != kViewModeTwoPages) {
    BeginUpdate();
    // Taken before the view mode changes, so the reader stays at the same place once the two-page
    // layout has been fitted.
    const PagePoint point = TopLeftPagePoint();
    book->SetViewMode(kViewModeTwoPages);
    fitMode = gInitialFitSingle >= 1 && gInitialFitSingle <= 4 ? gInitialFitSingle : kv::book::kFitPage;
    FitPage(std::max(book->GetCurrentPage(), 1), fitMode);
    ScrollToPagePoint(point);
    EndUpdate();
  }
  return 1;
}

LRESULT CFullScreenWnd::OnOpenDocumentMessage(WPARAM keepDrawings, LPARAM path) {
  if (!book) return 0;
  // Read before the book is closed, so the layout can be restored for the next document.
  const int viewMode = book->GetViewMode();
  // The old drawings are synchronised for saving while their book is still open; the second call,
  // with FALSE, waits until the new book has been set.
  if (keepDrawings) SyncDrawLayerFile(TRUE);
  book->Close(true);
  // The parameter is the address of a CString in this process, so the sender must keep the string
  // alive until the call returns; a sent message does that, a posted one may not.
  const auto* text = reinterpret_cast<const CString*>(path);
  // A path that does not open leaves an empty window that still answers.
  if (text && !text->IsEmpty()) book->Open(*text);
  // The same book object is reused for the new document, so it is set again to bind the window and
  // its layers to the new content.
  SetBook(book);
  // The former layout is restored only when it was one of 1 to 4 and the new document opened in
  // another; otherwise the layout chosen by SetBook stands.
  if (IsBookOpen() && viewMode >= 1 && viewMode <= 4 && viewMode != book->GetViewMode()) {
    BeginUpdate();
    book->SetViewMode(viewMode);
    FitPage(std::max(book->GetCurrentPage(), 1), fitMode);
    EndUpdate();
  }
  if (keepDrawings) SyncDrawLayerFile(FALSE);
  return 1;
}

LRESULT CFullScreenWnd::OnScrollByClientSizeMessage(WPARAM, LPARAM) {
  // The target is a position, not a distance: a client area of 800 by 600 asks for 799, 599
  // wherever the view stood before.
  ScrollTo(clientWidth - 1, clientHeight - 1);
  return 1;
}
