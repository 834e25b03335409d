/*
 * Walks a book's article threads bead by bead. Commands, timer ticks and book notices choose a new
 * position, and ShowBead then moves the book to that bead and tells the host window what to show.
 * The choice itself is made by the kv::layers functions from the bead counts, which are gathered
 * afresh for each question. View mode 0 in the book marks reading, while rememberedViewMode holds
 * the mode to go back to. The slide show uses a timer that is stopped at each tick and started
 * again after the next bead is shown.
 */
#include "layers/CLayerArticle.h"

#include <algorithm>

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "engine/document/threads/Article.h"
#include "engine/document/threads/ArticleBead.h"
#include "engine/document/threads/ArticleList.h"
#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CWnd.h"
#include "services/settings/ViewerPreferences.h"
#include "text/CPageViewInfo.h"

using kv::layers::BeadCommand;
using kv::layers::BeadPosition;

// Three id ranges share one pair of handlers, which tell the commands apart through BeadCommandOf.
// An id added here must be known there too, since OnCmdMsg uses the same function to decide which
// ids to hold back outside reading.
BEGIN_MESSAGE_MAP(CLayerArticle, CLayerBase)
ON_COMMAND_RANGE(312, 315, OnBeadCommand)
ON_UPDATE_COMMAND_UI_RANGE(312, 315, OnUpdateBeadCommand)
ON_COMMAND_RANGE(32771, 32772, OnBeadCommand)
ON_UPDATE_COMMAND_UI_RANGE(32771, 32772, OnUpdateBeadCommand)
ON_COMMAND_RANGE(32796, 32797, OnBeadCommand)
ON_UPDATE_COMMAND_UI_RANGE(32796, 32797, OnUpdateBeadCommand)
ON_COMMAND(CLayerArticle::kSlideShowCommand, OnSlideShow)
ON_UPDATE_COMMAND_UI(CLayerArticle::kSlideShowCommand, OnUpdateSlideShow)
END_MESSAGE_MAP()

CLayerArticle::CLayerArticle(LPCWSTR, CPDFBook* book, CWnd* host) : CLayerBase(L"ARTICLE", book, host) {
  // Without a book, mode 1 stands in as the mode to return to.
  rememberedViewMode = book ? book->GetViewMode() : 1;
}

CLayerArticle::~CLayerArticle() { StopSlideTimer(); }

// The timer is stopped before the base switches windows, because StopSlideTimer needs the old host
// to kill it. The position goes as well, since its indexes refer to the old book's article list.
int CLayerArticle::Attach(CPDFBook* newBook, CWnd* newHost) {
  StopSlideTimer();
  CLayerBase::Attach(newBook, newHost);
  position = BeadPosition{};
  rememberedViewMode = book ? book->GetViewMode() : 1;
  return 0;
}

void CLayerArticle::Deselect() { StopSlideTimer(); }

// Unlike Attach, this keeps rememberedViewMode, as the book stays the same.
void CLayerArticle::Reset() {
  StopSlideTimer();
  position = BeadPosition{};
}

kv::layers::BeadCounts CLayerArticle::BeadCounts() const {
  kv::layers::BeadCounts counts;
  ArticleList* list = book ? book->GetArticles() : nullptr;
  if (!list) return counts;
  for (int i = 0; i < list->getNumArticles(); ++i) {
    Article* article = list->getArticle(i);
    // A null article still adds an entry, so that an index into the counts remains the article's
    // index: 3 beads, null, 2 beads gives 3, 0, 2.
    counts.push_back(article ? article->getNumBeads() : 0);
  }
  return counts;
}

bool CLayerArticle::Reading() const { return book && kv::layers::IsReading(book->GetViewMode(), position); }

BOOL CLayerArticle::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (!book || !book->IsOpen() || !book->GetArticles()) return FALSE;
  const bool ours =
      kv::layers::BeadCommandOf(static_cast<int>(nID)) != BeadCommand::None || nID == kSlideShowCommand;
  // FALSE means not handled, so the command can be routed on to another target. Ids outside the
  // bead and slide-show commands go to the map even when not reading.
  if (ours && !Reading()) return FALSE;
  return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Checks the command again even though the menu state is updated separately, because a command can
// arrive without that update. One copy of the counts serves both the check and the move.
void CLayerArticle::OnBeadCommand(UINT id) {
  const BeadCommand command = kv::layers::BeadCommandOf(static_cast<int>(id));
  const kv::layers::BeadCounts counts = BeadCounts();
  if (!kv::layers::BeadCommandEnabled(command, position, counts)) return;
  position = kv::layers::BeadCommandTarget(command, position, counts);
  ShowBead();
}

void CLayerArticle::OnUpdateBeadCommand(CCmdUI* ui) {
  ui->Enable(kv::layers::BeadCommandEnabled(kv::layers::BeadCommandOf(static_cast<int>(ui->m_nID)), position,
                                            BeadCounts()));
}

void CLayerArticle::OnSlideShow() {
  // A running show is stopped before availability is asked, so it can be ended even when a new one
  // could not start.
  if (slideTimer) {
    StopSlideTimer();
    return;
  }
  if (book && kv::layers::SlideShowAvailable(book->GetViewMode(), position, BeadCounts())) StartSlideTimer();
}

void CLayerArticle::OnUpdateSlideShow(CCmdUI* ui) {
  ui->Enable(book && kv::layers::SlideShowAvailable(book->GetViewMode(), position, BeadCounts()));
  ui->SetCheck(slideTimer != 0 ? 1 : 0);
}

void CLayerArticle::StartSlideTimer() {
  if (!host || !host->m_hWnd) return;
  // An interval of 0 or less becomes 1 millisecond; a negative value would turn huge in the cast
  // to UINT. If SetTimer fails it returns 0, which here means that no show is running.
  const int interval = std::max(1, g_viewerPreferences.SlideShowInterval);
  slideTimer = host->SetTimer(kSlideShowCommand, static_cast<UINT>(interval), nullptr);
}

// May be called with no show running. The id is cleared even when the window is gone, since its
// timers went with it.
void CLayerArticle::StopSlideTimer() {
  if (slideTimer && host && host->m_hWnd && ::IsWindow(host->m_hWnd)) host->KillTimer(slideTimer);
  slideTimer = 0;
}

// Posted rather than sent, so the host handles the command after the current handler has returned.
void CLayerArticle::PostToHost(UINT command) {
  if (host && host->m_hWnd) host->PostMessage(WM_COMMAND, command, 0);
}

// FALSE leaves a tick with another id to other handlers; TRUE claims our own, even when the show
// ends with it. Stopping first means that ticks cannot pile up while a bead is being shown, and
// the next interval starts after it.
BOOL CLayerArticle::OnTimer(UINT_PTR id) {
  if (!slideTimer || id != slideTimer) return FALSE;
  StopSlideTimer();
  if (!Reading()) return TRUE;
  BeadPosition next;
  if (!kv::layers::SlideShowStep(position, BeadCounts(), g_viewerPreferences.SlideShowRepeat != 0, &next))
    return TRUE;  // past the last bead of a show that does not repeat
  position = next;
  ShowBead();
  StartSlideTimer();
  return TRUE;
}

// Checks everything before touching the book, so a bead that cannot be shown leaves view mode and
// page as they were. Page numbers run from 1 to GetPageCount.
void CLayerArticle::ShowBead() {
  ArticleList* list = book ? book->GetArticles() : nullptr;
  if (!list || !kv::layers::BeadExists(position, BeadCounts())) return;
  Article* article = list->getArticle(position.article);
  ArticleBead* bead = article ? article->getBead(position.bead) : nullptr;
  if (!bead || bead->pageNum < 1 || bead->pageNum > book->GetPageCount()) return;
  const int page = bead->pageNum;
  double rect[4] = {bead->xMin, bead->yMin, bead->xMax, bead->yMax};
  // A bead without width or height has nothing to fit: its page is shown whole instead.
  if (!kv::layers::BeadFitsZoom(rect)) {
    double box[4] = {0, 0, 0, 0};
    if (!book->GetPageCropBox(page, box) || !kv::layers::BeadFitsZoom(box)) return;
    std::copy(box, box + 4, rect);
  }
  book->SetViewMode(0);
  book->GoToPage(page, false);
  book->SetArticleBead(rect, bead->objNum);
  book->LayoutPages(bookView);

  CPageViewInfo* info = CPageViewInfo::Create();
  info->zoom = book->GetFitRectZoom(rect);
  info->page = page;
  // The centre is the midpoint of the rectangle: 100, 200, 300, 260 gives 200 and 230. For a bead
  // without an area, it is the centre of the crop box.
  info->centerX = static_cast<float>((rect[0] + rect[2]) / 2);
  info->centerY = static_cast<float>((rect[1] + rect[3]) / 2);
  info->zoomMode = 1;
  // SendMessage returns after the host has handled the message, so info can be deleted right
  // below. A posted message would carry a dangling pointer.
  if (host && host->m_hWnd)
    host->SendMessage(kBookNotifyMessage, kBookShowViewInfo, reinterpret_cast<LPARAM>(info));
  delete info;
}

void CLayerArticle::Restart() {
  if (!book) return;
  if (book->GetViewMode() != 0) {
    position = kv::layers::ReadingStart(position);
    // Saved before ShowBead sets the mode to 0; afterwards the mode to return to would be lost.
    rememberedViewMode = book->GetViewMode();
    ShowBead();
    return;
  }
  PostToHost(static_cast<UINT>(kv::layers::ViewCommandOfMode(rememberedViewMode)));
}

// Keeps the layer in step with the book. Closing or a failed opening takes the book out of mode 0;
// the two reader notices find the current bead again from the object number the book reports.
LRESULT CLayerArticle::OnViewNotify(WPARAM code, LPARAM) {
  if (!book) return 0;
  switch (code) {
    case kBookOpenFailed:
    case kBookClosing:
      if (book->GetViewMode() == 0) book->SetViewMode(kv::layers::ModeAfterReading(rememberedViewMode));
      break;
    case kBookLeaveReader:
      if (book->GetViewMode() != 0) break;
      // The book view is attached to a different window than this layer's host, so the notice is
      // passed to the view's Post and nothing changes here.
      if (bookView && host && bookView->host != host->m_hWnd) {
        bookView->Post(kBookLeaveReader, 0);
        break;
      }
      [[fallthrough]];
    case kBookReaderShowChildren: {
      if (book->GetViewMode() != 0) break;
      position = BeadPosition{};
      ArticleList* list = book->GetArticles();
      const int objNum = book->GetArticleBeadObject();
      BeadPosition found;
      if (list && objNum > 0) {
        if (ArticleBead* bead = list->findBead(objNum, 0)) {
          // findBead yields a bead, but the position needs indexes, so the article is located by
          // comparing pointers and the bead's index is asked of that article.
          for (int i = 0; i < list->getNumArticles(); ++i)
            if (list->getArticle(i) == bead->article) {
              found.article = i;
              found.bead = bead->article->findBead(objNum);
              break;
            }
        }
      }
      // If either index was not found there is no bead to show, and the host gets a command
      // instead.
      if (found.article < 0 || found.bead < 0) {
        PostToHost(32803);
      } else {
        position = found;
        ShowBead();
      }
      break;
    }
    default:
      break;
  }
  return 0;
}
