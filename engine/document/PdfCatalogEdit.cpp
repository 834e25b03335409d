// Keeping the page list in step with the update layer's edits of the page tree.
#include <climits>

#include "engine/document/PageTreeNode.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfPage.h"

void PdfCatalog::forgetPageTree() {
  delete pagesRoot;
  pagesRoot = nullptr;
  // The index's page numbers, boxes and byte ranges are those of the file as stored; after an
  // edit they would name the wrong pages (and the tables would be one entry short). Pages now
  // come from the edited tree and their own attributes.
  dropPageIndex();
}

void PdfCatalog::insertPage(int n, int num, int gen) {
  // Render threads load pages under the same lock: they never see the list half moved.
  std::lock_guard<std::recursive_mutex> guard(pageLock);
  if (n < 1 || n > numPages + 1 || numPages == INT_MAX) return;
  if ((int)pages.size() < numPages + 1) {
    pages.resize((size_t)numPages + 32, nullptr);
    pageRefs.resize((size_t)numPages + 32, PdfRef{-1, -1});
  }
  for (int i = numPages; i >= n; --i) {
    pages[i] = pages[i - 1];
    pageRefs[i] = pageRefs[i - 1];
    if (pages[i]) pages[i]->setPageNum(i + 1);
  }
  pages[n - 1] = nullptr;
  pageRefs[n - 1] = PdfRef{num, gen};
  ++numPages;
  forgetPageTree();
  loadPage(n);
}

void PdfCatalog::pageTreeRebuilt() {
  std::lock_guard<std::recursive_mutex> guard(pageLock);
  forgetPageTree();
}

void PdfCatalog::removePage(int n) {
  std::lock_guard<std::recursive_mutex> guard(pageLock);
  if (n < 1 || n > numPages) return;
  if (pages[n - 1]) removedPages.push_back(pages[n - 1]);
  for (int i = n; i < numPages; ++i) {
    pages[i - 1] = pages[i];
    pageRefs[i - 1] = pageRefs[i];
    if (pages[i - 1]) pages[i - 1]->setPageNum(i);
  }
  pages[numPages - 1] = nullptr;
  pageRefs[numPages - 1] = PdfRef{-1, -1};
  --numPages;
  forgetPageTree();
}
