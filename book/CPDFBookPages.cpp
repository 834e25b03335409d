// The page commands of the open document: each edits the page tree through a page composer over
// the update layer while nothing else of the book runs, then brings every cache and manager in
// line with the edited tree. Also the mapping between page numbers and page objects.
#include <vector>

#include "book/CPDFBook.h"
#include "book/cache/CPageImageCache.h"
#include "book/engine/CMyPDF.h"
#include "book/output/PageCommandRules.h"
#include "book/BookAnnotEditor.h"
#include "book/BookRenderHost.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "platform/mfc/base/CSingleLock.h"
#include "platform/mfc/base/StringConversion.h"
#include "text/CTextFindTool.h"
#include "text/CTextService.h"
#include "writer/compose/PageComposer.h"
#include "writer/incremental/XTavroIncrementalWriter.h"
#include "writer/update/XPDUpdater.h"

namespace {

// A path argument (text or a string-resource id) as the composer's UTF-8 text; empty when
// there is none.
CStringA Utf8Path(LPCWSTR path) {
  if (!path) return CStringA();
  const CString text(path);
  return CStringA(CW2A(text, CP_UTF8));
}

// The annotation editor lists a page's annotations with replies after what they answer.
void UseEditorCollector(BookAnnotEditor* editor, PageComposer* composer) {
  if (PageAnnotCollector* collector = editor ? editor->GetPageCollector() : nullptr)
    composer->setAnnotCollector(collector);
}

}  // namespace

int CPDFBook::StopAllJobs() {
  if (!pdf) return 0;
  StopBackgroundWork();
  if (findTool) findTool->ClearResults();
  ClearTextSelection();
  return 1;
}

int CPDFBook::DeletePage(int page) {
  if (!updater || pageCount <= 0) return 0;
  StopAllJobs();
  CSingleLock lock(&renderLock, TRUE);
  PageComposer composer(updater, 0);
  UseEditorCollector(annotEditor, &composer);
  const int result = composer.deletePage(page);
  if (result > 0) {
    OnPagesChanged();
    if (const int target = kv::book::PageAfterDelete(pageCount, spreadFirstPage)) GoToPage(target, false);
  }
  return result;
}

int CPDFBook::InsertBlankPage(int page) {
  if (!updater) return 0;
  StopAllJobs();
  CSingleLock lock(&renderLock, TRUE);
  PageComposer composer(updater, 0);
  UseEditorCollector(annotEditor, &composer);
  const int result = composer.insertBlankPage(page);
  if (result > 0) OnPagesChanged();
  return result;
}

int CPDFBook::MovePage(int page, int behindPage) {
  if (!updater) return 0;
  StopAllJobs();
  CSingleLock lock(&renderLock, TRUE);
  PageComposer composer(updater, 0);
  UseEditorCollector(annotEditor, &composer);
  const int result = composer.movePage(page, behindPage);
  if (result > 0) OnPagesChanged();
  return result;
}

int CPDFBook::CopyPage(int page, int behindPage) {
  if (!updater) return 0;
  StopAllJobs();
  CSingleLock lock(&renderLock, TRUE);
  PageComposer composer(updater, 0);
  UseEditorCollector(annotEditor, &composer);
  const int result = composer.copyPage(page, behindPage);
  if (result > 0) OnPagesChanged();
  return result;
}

int CPDFBook::RotatePage(int page, int delta) {
  if (!updater) return 0;
  StopAllJobs();
  CSingleLock lock(&renderLock, TRUE);
  PdfDocument* doc = GetPDFDoc();
  PdfCatalog* catalog = doc ? doc->getCatalog() : nullptr;
  // The catalog answers from its page-ordered index when it has one, else from the page.
  const int current =
      catalog && page >= 1 && page <= catalog->getNumPages() ? catalog->getPageRotate(page) : 0;
  PageComposer composer(updater, 0);
  UseEditorCollector(annotEditor, &composer);
  const int result = composer.rotatePage(page, kv::book::RotationAfterTurn(current, delta));
  if (result > 0) OnPagesChanged();
  return result;
}

int CPDFBook::InsertPagesFromFile(int position, LPCWSTR path) {
  const CStringA target = Utf8Path(path);
  if (!updater || target.IsEmpty()) return 0;
  StopAllJobs();
  CSingleLock lock(&renderLock, TRUE);
  PageComposer composer(updater, 0);
  UseEditorCollector(annotEditor, &composer);
  const int result =
      composer.insertPagesFromFile(kv::book::InsertPosition(position, pageCount), target, nullptr);
  if (result > 0) OnPagesChanged();
  return result;
}

int CPDFBook::ExtractPages(const int* ranges, int count, LPCWSTR path) {
  const std::vector<int> list = kv::book::PageRangeList(ranges, count);
  const CStringA target = Utf8Path(path);
  if (!updater || list.empty() || target.IsEmpty()) return 0;
  StopAllJobs();
  CSingleLock lock(&renderLock, TRUE);
  PageComposer composer(updater, 0);
  UseEditorCollector(annotEditor, &composer);
  // The composer writes beside the target and replaces it only with a complete file.
  return composer.extractPages(&list, target);
}

int CPDFBook::OnPagesChanged() {
  PdfDocument* doc = GetPDFDoc();
  if (!pdf || !doc || !doc->getCatalog()) return 0;
  pageCount = doc->getCatalog()->getNumPages();
  modified = 1;

  pageLabelMap.reset();
  pageLabelDoc = nullptr;
  BuildPageLabelMap();

  pdf->FlushCaches();
  if (textService) {
    textService->Reset();
    // Its page bound would otherwise keep the old count: new pages would have no text and
    // removed ones would still be asked for.
    textService->pageCount = pageCount;
  }
  // The overlay images are keyed by annotation and stay valid; page images and thumbnails
  // show the old pages.
  if (pageImageCache) pageImageCache->Clear();
  if (thumbnailCache) thumbnailCache->Clear();
  if (renderHost) renderHost->failures.Clear();
  webLinksDone.clear();

  {
    OsLockGuard guard(pdf->GetDocLock());
    if (annotEditor) {
      annotEditor->Unbind();
      annotEditor->Bind(doc, updater);
    }
    if (talkClient) {
      // The talks name pages and annotations of the old tree: all of them are forgotten (the
      // server is told of the top-level ones). One round per talk, so a client that keeps a
      // talk cannot hold the loop.
      for (int rounds = talkClient->GetTalkCount(); rounds > 0; --rounds) {
        BookTalk* talk = talkClient->GetTalk(0);
        if (!talk || !talkClient->ForgetTalk(talk)) break;
        if (BookTalk* parent = talk->GetParent()) parent->RemoveReply(talk);
        delete talk;
      }
    }
    if (formModel) {
      formModel->Unbind();
      formModel->DeleteFieldList();
      formModel->Load(doc, updater);
    }
    if (testManager) testManager->Clear();
    if (bookmarkList) {
      bookmarkList->Clear();
      bookmarkList->Bind(doc, updater);
    }
    if (userTags) userTags->RemoveTag(-1);
    embeddedFileWriter.doc = doc;
    embeddedFileWriter.updater = updater;
    LoadArticles();
  }

  if (bookmarkList) bookmarkList->RemoveStale();
  if (userTags && bookmarkList) userTags->LoadFromBookmarkList(bookmarkList);
  if (annotManager && annotEditor) annotManager->LoadPageAnnots(annotEditor, 0);
  if (testManager) testManager->ScanFields();
  return pageCount;
}

int CPDFBook::GetPageObjectNumber(int page) {
  PdfDocument* doc = GetPDFDoc();
  PdfCatalog* catalog = doc ? doc->getCatalog() : nullptr;
  // The catalog loads a page whose reference is not known yet, under its page lock.
  PdfRef* ref = catalog ? catalog->getPageRef(page) : nullptr;
  return ref && ref->num > 0 ? ref->num : 0;
}

int CPDFBook::FindPageByObjectNumber(int objNum) {
  PdfDocument* doc = GetPDFDoc();
  PdfCatalog* catalog = doc ? doc->getCatalog() : nullptr;
  if (!catalog || objNum <= 0) return 0;
  const int count = catalog->getNumPages();
  for (int page = 1; page <= count; ++page) {
    if (GetPageObjectNumber(page) == objNum) return page;
  }
  return 0;
}
