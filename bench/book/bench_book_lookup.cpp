// What the pointer and the copy command cost (windows build, under Wine; run_lookup.py runs it).
//
//   wine bench_book_lookup.exe --lookup LINKS.pdf
// Page 1 of LINKS.pdf holds many links and other annotations. Prints the time of one pass over
// the rectangles of the page's links and annotations (the work a lookup must do) and the time of
// FindLinkAtViewPoint plus FindAnnotAtViewPoint at a point, averaged over points spread over the
// page, and their ratio.
//
//   wine bench_book_lookup.exe --copy TEXT.pdf
// Selects every page of TEXT.pdf (a range kept as its ends) and copies it to the clipboard;
// prints the copy's time and the characters copied.
#include "bench/book/BookBenchHost.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "book/BookInternals.h"
#include "book/BookManagers.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/engine/CMyPDF.h"
#include "book/interaction/TextSelectionPlan.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/annots/PdfAnnotList.h"
#include "engine/document/links/PdfLink.h"
#include "engine/document/links/PdfLinkList.h"

namespace {

using Clock = std::chrono::steady_clock;

double usSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

// The annotation editor the lookups need: a page lock that costs nothing.
class BenchEditor : public BookAnnotEditor {
public:
  int Bind(PdfDocument*, XPDUpdater*) override { return 1; }
  void Unbind() override {}
  void SetAuthor(const char*, int) override {}
  int CountAllAnnots() override { return 0; }
  int LockPage(int) override { return 0; }
  int UnlockPage() override { return 1; }
  int GetAnnotFlagsByRef(int, int) override { return 0; }
  int SetAnnotFlagsByRef(int, int, int) override { return 0; }
  void ClearChanges() override {}
};

// A progress window that is never cancelled, as a user who waits for the copy.
class BenchUi : public BookUiServices {
public:
  CProgressDlg* OpenProgressWindow(LPCWSTR, HWND) override {
    return reinterpret_cast<CProgressDlg*>(&window);
  }
  void SetProgressMessage(CProgressDlg*, LPCWSTR) override {}
  void SetProgressPosition(CProgressDlg*, long long, long long) override {}
  void AnchorProgressWindow(CProgressDlg*, HWND, ProgressAnchor, ProgressAnchor) override {}
  bool IsProgressCancelled(CProgressDlg*) override { return false; }
  void ShowProgressWindow(CProgressDlg*) override {}
  void HideProgressWindow(CProgressDlg*) override {}
  void ShowCloseButton(CProgressDlg*, LPCWSTR) override {}
  void CloseProgressWindow(CProgressDlg*) override {}
  int RunProgressDialog(LPCWSTR, ProgressWorker worker, void* job, HWND) override {
    return worker(job, reinterpret_cast<CProgressDlg*>(&window));
  }
  CIniFile* OpenSkinIniFile(LPCWSTR) override { return nullptr; }
  Gdiplus::Image* LoadSkinBitmap(LPCWSTR) override { return nullptr; }

private:
  int window = 0;
};

class BenchFactory : public BookManagerFactory {
public:
  BookAnnotEditor* CreateAnnotEditor() override { return new BenchEditor(); }
  BookUiServices* GetUiServices() override { return &ui; }

private:
  BenchUi ui;
};

std::wstring wide(const char* s) {
  std::wstring out;
  for (; *s; ++s) out += static_cast<wchar_t>(static_cast<unsigned char>(*s));
  return out;
}

CPDFBook* openBook(const char* path, HWND host) {
  CPDFBook* book = CPDFBook::Create();
  Internals(book).noLastSettings = 1;
  if (!book->Open(wide(path).c_str())) {
    delete book;
    return nullptr;
  }
  Internals(book).view->host = host;
  Internals(book).viewMode = 1;
  book->AttachView(Internals(book).view, 1);
  book->LayoutPages(Internals(book).view);
  return book;
}

// One pass over the rectangles of page 1's links and annotations, as a lookup must make: how
// many hold the point (so that the pass is not optimised away).
int onePass(PdfLinkList* links, PdfAnnotList* annots, double x, double y) {
  int held = 0;
  for (int i = links->getCount() - 1; i >= 0; --i) held += links->getLink(i)->isInsideRect(x, y);
  for (int i = annots->getCount() - 1; i >= 0; --i) {
    PdfAnnot* a = annots->getAnnot(i);
    held += a->xMin <= x && x <= a->xMax && a->yMin <= y && y <= a->yMax;
  }
  return held;
}

int lookup(CPDFBook* book) {
  PdfLinkList* links = book->GetPageLinks(1);
  PdfAnnotList* annots = book->LoadPageAnnots(1);
  if (!links || !annots) {
    fprintf(stderr, "no links or annotations on page 1\n");
    return 1;
  }
  RECT page = book->GetPageLayoutRect(1);
  // A grid of points over the page, in client pixels and in page points.
  std::vector<POINT> points;
  const int steps = 40;
  for (int i = 0; i < steps; ++i)
    for (int j = 0; j < steps; ++j)
      points.push_back({page.left + (int)((page.right - page.left) * (i + 0.5) / steps),
                        page.top + (int)((page.bottom - page.top) * (j + 0.5) / steps)});
  std::vector<std::pair<double, double>> pagePoints;
  for (const POINT& p : points) {
    PagePoint q = book->ViewToPagePoint(p.x, p.y, nullptr);
    pagePoints.emplace_back(q.x, q.y);
  }
  // Warm: the lists are made on first use.
  book->FindLinkAtViewPoint(points[0].x, points[0].y);
  book->FindAnnotAtViewPoint(points[0].x, points[0].y);

  double bestPass = 1e30, bestLookup = 1e30;
  long long held = 0, found = 0;
  for (int round = 0; round < 5; ++round) {
    Clock::time_point t0 = Clock::now();
    for (const auto& q : pagePoints) held += onePass(links, annots, q.first, q.second);
    bestPass = std::min(bestPass, usSince(t0) / pagePoints.size());
    t0 = Clock::now();
    for (const POINT& p : points) {
      found += book->FindLinkAtViewPoint(p.x, p.y) != nullptr;
      found += book->FindAnnotAtViewPoint(p.x, p.y) != nullptr;
    }
    bestLookup = std::min(bestLookup, usSince(t0) / points.size());
  }
  printf(
      "lookup: %d links, %d annotations; one pass %.2f us, link and annotation lookup %.2f us a point, "
      "ratio %.2f (limit 3); %lld held, %lld found\n",
      links->getCount(), annots->getCount(), bestPass, bestLookup, bestLookup / bestPass, held, found);
  return 0;
}

int copy(CPDFBook* book) {
  const int last = book->pageCount;
  if (book->SelectText({1, 0, 0}, {last, kPageEnd, kPageEnd}, 1) <= 0) {
    fprintf(stderr, "nothing selected\n");
    return 1;
  }
  Clock::time_point t0 = Clock::now();
  int copied = book->CopySelectedText();
  double ms = usSince(t0) / 1000.0;
  printf("copy: %d pages, %d characters in %.1f ms\n", last, copied, ms);
  return copied > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: bench_book_lookup --lookup|--copy FILE.pdf\n");
    return 2;
  }
  ULONG_PTR token = startBookBench();
  BenchFactory factory;
  SetBookManagerFactory(&factory);
  HWND host = makeBookBenchHost(L"KaviroLookupBench", L"lookup");
  CPDFBook* book = openBook(argv[2], host);
  if (!book) {
    fprintf(stderr, "cannot open %s\n", argv[2]);
    return 1;
  }
  int rc = std::string(argv[1]) == "--copy" ? copy(book) : lookup(book);
  delete book;
  SetBookManagerFactory(nullptr);
  DestroyWindow(host);
  Gdiplus::GdiplusShutdown(token);
  return rc;
}
