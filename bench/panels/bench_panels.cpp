// The outline panel's speed (windows build, under Wine).
//
//   wine bench_panels.exe --fill [FILE]
// Fills the panel's tree (SetBook on a freshly opened book) for FILE, or without one for two
// generated outlines of 50,000 entries (100 top-level entries of 499 children each: first all
// closed, then all open), and beside each, in the same run, the engine's own reading of the
// same entries (every child list read, every title decoded) and a bare TVM_INSERTITEM loop of
// the same texts into a plain tree. Prints the times and the ratio fill / (read + insert).
//
//   wine bench_panels.exe --find
// FindItemForPage for every page of a 1,000-page book over a 5,000-entry outline (50 top-level
// entries of 99 children, pages in order); prints the median and the largest time.
//
//   wine bench_panels.exe --attachment FILE OUTDIR
// Writes each attachment of FILE into OUTDIR as the attachments panel writes one
// (EmbeddedFileItem::SaveToFolder), three times; prints the best time and how far the working
// set grew above where it stood before (sampled every millisecond by a second thread). The host
// side, bench/panels/attachment.sh, makes the document with a 100 MB attachment and times qpdf
// --show-attachment beside it.
//
//   wine bench_panels.exe --annotations [--reps N]
// The annotation list over a generated book of 500 pages with 2,000 annotations (notes with
// texts, squares, highlights and circles, four a page, made in a shuffled creation order): all
// pages' annotations loaded first, then the time from the load-all notice (0xA0FFFFFF) to the
// finished tree, and beside it, in the same run, a full build of the same tree (the sort
// command); prints both, the items of each and the ratio (target at most 1.5).
//
//   wine bench_panels.exe --search FILE WORD [--reps N]
// The search panel over FILE (the 1,000-page textbook of bench/panels/search.sh): from Start to
// "Completed" with its one-second polls, and the longest poll (fetching the hits and building
// their snippets); beside it, in the same run, the text services' own search of the same book on
// a freshly opened copy (bench_search's loop over CTextFindTool::SearchPage). Prints both times,
// the ratio and the hits; besides, what explains the difference: the snippets of every hit
// built alone (they read each page with hits once more) and the background worker alone.
//
//   wine bench_panels.exe --strip FILE [--size N]
// The thumbnails panel's page strip over FILE (bench/panels/strip.sh: the 1,000-page textbook of
// make_textbook.py) in a window of three columns and four rows at size N (160): scrolled a
// screen at a time from the top to the end, the time from each scroll until every picture of
// that screen has arrived and been drawn; prints the time per page, the pictures' pixel size
// (for mutool draw -w -h beside it), the thumbnail cache's count against its limit, and the
// working set after the first and after the last screen.
//
//   wine bench_panels.exe --cards FILE FOLDER
// The card strip over FILE with the pictures of FOLDER ("<n>.jpg", bench/panels/strip.sh makes
// them with Ghostscript): a repaint of the visible cards from the decoded-picture cache beside
// the same repaint decoding every visible card again, and decoding every card of the book
// once (what a paint that loads every card's file costs).
#include <windows.h>

#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/book/BookBenchHost.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "engine/core/base/ByteString.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/outline/PdfOutline.h"
#include "engine/document/outline/PdfOutlineItem.h"
#include "annotations/editor/CPDFAnnotEditor.h"
#include "book/BookManagers.h"
#include "annotations/CTavroAnnotManager.h"
#include "panels/CAnnotationViewEx.h"
#include "panels/CEmbeddedFileViewEx.h"
#include "panels/COutlineView.h"
#include "panels/CSearchView.h"
#include "panels/CThumbnailListCtrl.h"
#include "panels/CThumbnailListCtrlLibraryEx.h"
#include "panels/OutlinePanelRules.h"
#include "panels/PanelsResource.h"
#include "platform/mfc/window/CWinApp.h"
#include "tests/support/PdfFixture.h"
#include "text/CTextFindTool.h"
#include "text/CTextSelection.h"
#include "talk/CTalkClient.h"
#include "text/WordSearcher.h"

namespace {

using Clock = std::chrono::steady_clock;

CWinApp theApp(L"Kaviro Panels Bench");

// `tops` top-level entries of `kids` children each over `pages` pages (entry i of the reading
// order leads to page i * pages / total + 1), open or closed.
std::string generatedOutline(int tops, int kids, int pages, bool open) {
  PdfFixture f;
  const int total = tops * (1 + kids);
  const int firstPage = 10, firstEntry = firstPage + pages;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 3 0 R >>");
  std::string pageRefs;
  for (int i = 0; i < pages; ++i) pageRefs += std::to_string(firstPage + i) + " 0 R ";
  f.object(2, "<< /Type /Pages /Kids [" + pageRefs + "] /Count " + std::to_string(pages) + " >>");
  for (int i = 0; i < pages; ++i)
    f.object(firstPage + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
  auto num = [&](int top, int kid) {
    return firstEntry + top * (1 + kids) + 1 + kid;
  };  // kid -1: the top entry
  auto page = [&](int order) { return firstPage + (int)((long long)order * pages / total); };
  f.object(3, "<< /Type /Outlines /First " + std::to_string(num(0, -1)) + " 0 R /Last " +
                  std::to_string(num(tops - 1, -1)) + " 0 R /Count " + std::to_string(open ? total : tops) +
                  " >>");
  int order = 0;
  for (int t = 0; t < tops; ++t) {
    std::string links = " /Parent 3 0 R";
    if (t > 0) links += " /Prev " + std::to_string(num(t - 1, -1)) + " 0 R";
    if (t + 1 < tops) links += " /Next " + std::to_string(num(t + 1, -1)) + " 0 R";
    if (kids > 0)
      links += " /First " + std::to_string(num(t, 0)) + " 0 R /Last " + std::to_string(num(t, kids - 1)) +
               " 0 R /Count " + std::to_string(open ? kids : -kids);
    f.object(num(t, -1), "<< /Title (Chapter " + std::to_string(t + 1) + ") /Dest [" +
                             std::to_string(page(order++)) + " 0 R /Fit]" + links + " >>");
    for (int k = 0; k < kids; ++k) {
      std::string kl = " /Parent " + std::to_string(num(t, -1)) + " 0 R";
      if (k > 0) kl += " /Prev " + std::to_string(num(t, k - 1)) + " 0 R";
      if (k + 1 < kids) kl += " /Next " + std::to_string(num(t, k + 1)) + " 0 R";
      f.object(num(t, k), "<< /Title (Section " + std::to_string(t + 1) + "." + std::to_string(k + 1) +
                              ") /Dest [" + std::to_string(page(order++)) + " 0 R /Fit]" + kl + " >>");
    }
  }
  return f.finishClassic("/Root 1 0 R");
}

std::wstring writeTemp(const std::string& name, const std::string& bytes) {
  wchar_t folder[MAX_PATH];
  ::GetTempPathW(MAX_PATH, folder);
  std::wstring path = std::wstring(folder) + std::wstring(name.begin(), name.end());
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return L"";
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
  return path;
}

struct Texts {
  std::vector<std::wstring> text;
  std::vector<int> parent;  // index of the parent entry, -1 at the top
  std::vector<bool> expanded;
};

// The engine's reading: a fresh document, every child list read (open entries only when
// `openOnly`, as the panel does), every title decoded. Answers milliseconds and the texts.
double engineRead(const std::wstring& path, bool openOnly, Texts* texts) {
  std::string utf8(path.begin(), path.end());
  const auto t0 = Clock::now();
  PdfDocument doc(new ByteString(utf8.c_str()), nullptr);
  const double openMs = Ms(t0);
  const auto t1 = Clock::now();
  PdfOutline* outline = doc.getOutline();
  struct Frame {
    std::vector<PdfOutlineItem*>* list;
    size_t next;
    int parent;
  };
  std::vector<Frame> stack;
  if (outline && outline->getItems()) stack.push_back({outline->getItems(), 0, -1});
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == f.list->size()) {
      stack.pop_back();
      continue;
    }
    PdfOutlineItem* item = (*f.list)[f.next++];
    const int parent = f.parent;
    texts->text.push_back(kv::panels::outlineTreeText(item->getTitle()));
    texts->parent.push_back(parent);
    const bool open = item->hasKids() && (item->isOpen() || !openOnly);
    texts->expanded.push_back(open);
    if (open) {
      item->open();
      if (item->getKids()) stack.push_back({item->getKids(), 0, (int)texts->text.size() - 1});
    }
  }
  (void)openMs;
  return Ms(t1);
}

double bareInsert(HWND host, const Texts& texts) {
  HWND tree = ::CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES,
                                0, 0, 300, 800, host, nullptr, nullptr, nullptr);
  std::vector<HTREEITEM> items(texts.text.size());
  const auto t0 = Clock::now();
  ::SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
  for (size_t i = 0; i < texts.text.size(); ++i) {
    TVINSERTSTRUCTW insert = {};
    insert.hParent = texts.parent[i] < 0 ? TVI_ROOT : items[size_t(texts.parent[i])];
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_STATE;
    insert.item.pszText = const_cast<LPWSTR>(texts.text[i].c_str());
    insert.item.state = texts.expanded[i] ? TVIS_EXPANDED : 0;
    insert.item.stateMask = TVIS_EXPANDED;
    items[i] = reinterpret_cast<HTREEITEM>(
        ::SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
  }
  ::SendMessageW(tree, WM_SETREDRAW, TRUE, 0);
  ::UpdateWindow(tree);
  const double ms = Ms(t0);
  ::DestroyWindow(tree);
  return ms;
}

void fill(const wchar_t* label, const std::wstring& path, HWND host) {
  Texts texts;
  const double readMs = engineRead(path, true, &texts);
  const double insertMs = bareInsert(host, texts);
  std::unique_ptr<CPDFBook> book(CPDFBook::Create());
  book->SetRemembersLastSettings(false);
  if (book->Open(path.c_str()) != 1) {
    wprintf(L"%ls: does not open\n", path.c_str());
    return;
  }
  CWnd* parent = CWnd::FromHandle(host);
  auto* view = new COutlineView(parent);
  view->Create(IDD_OUTLINE_VIEW_READER, parent);
  view->SetWindowPos(nullptr, 0, 0, 300, 800, SWP_NOZORDER | SWP_SHOWWINDOW);
  const auto t0 = Clock::now();
  view->SetBook(book.get());
  view->UpdateWindow();
  const double fillMs = Ms(t0);
  const unsigned items = view->GetTree().GetCount();
  wprintf(
      L"%ls: %u tree items (%zu entries read); fill %.2f ms, engine read %.2f ms, bare insert %.2f ms, "
      L"fill / (read + insert) %.2f\n",
      label, items, texts.text.size(), fillMs, readMs, insertMs, fillMs / (readMs + insertMs));
  view->DestroyWindow();
  delete view;
  book->Close(false);
}

void find(HWND host) {
  const std::wstring path = writeTemp("kv-bench-find.pdf", generatedOutline(50, 99, 1000, false));
  std::unique_ptr<CPDFBook> book(CPDFBook::Create());
  book->SetRemembersLastSettings(false);
  if (book->Open(path.c_str()) != 1) return;
  CWnd* parent = CWnd::FromHandle(host);
  auto* view = new COutlineView(parent);
  view->Create(IDD_OUTLINE_VIEW_READER, parent);
  view->SetBook(book.get());
  std::vector<double> times;
  int found = 0;
  for (int page = 1; page <= 1000; ++page) {
    const auto t0 = Clock::now();
    found += view->FindItemForPage(page, FALSE) != nullptr;
    times.push_back(Ms(t0));
  }
  std::vector<double> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  wprintf(L"find: 1000 pages over 5000 entries, %d found; median %.4f ms, first %.4f ms, largest %.4f ms\n",
          found, sorted[sorted.size() / 2], times.front(), sorted.back());
  view->DestroyWindow();
  delete view;
  book->Close(false);
}

struct EditorFactory : BookManagerFactory {
  BookAnnotEditor* CreateAnnotEditor() override { return new CPDFAnnotEditor(); }
};

SIZE_T workingSet() {
  PROCESS_MEMORY_COUNTERS counters = {sizeof(counters)};
  ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters));
  return counters.WorkingSetSize;
}

int attachment(const std::wstring& path, const std::wstring& folder) {
  EditorFactory factory;
  SetBookManagerFactory(&factory);
  std::unique_ptr<CPDFBook> book(CPDFBook::Create());
  book->SetRemembersLastSettings(false);
  if (book->Open(path.c_str()) != 1) {
    wprintf(L"%ls: does not open\n", path.c_str());
    return 1;
  }
  auto* editor = dynamic_cast<CPDFAnnotEditor*>(book->annotEditor);
  EmbeddedFileList list;
  list.doc = book->GetPDFDoc();
  list.updater = editor ? editor->GetUpdater() : nullptr;
  list.writer = editor ? editor->GetWriter() : nullptr;
  std::vector<EmbeddedFileItem*> items;
  book->LockDocument();
  ListEmbeddedFiles(items, list);
  book->UnlockDocument();
  int failures = 0;
  for (EmbeddedFileItem* item : items) {
    double best = 1e18;
    SIZE_T growth = 0;
    CString written;
    for (int run = 0; run < 3; ++run) {
      item->DeleteSavedFile();
      const SIZE_T before = workingSet();
      std::atomic<bool> done{false};
      std::atomic<SIZE_T> highest{before};
      std::thread sampler([&] {
        while (!done) {
          const SIZE_T now = workingSet();
          if (now > highest) highest = now;
          ::Sleep(1);
        }
      });
      const auto t0 = Clock::now();
      book->LockDocument();
      written = item->SaveToFolder(folder.c_str());
      book->UnlockDocument();
      const double ms = Ms(t0);
      done = true;
      sampler.join();
      best = std::min(best, ms);
      growth = std::max(growth, highest - before);
    }
    if (written.IsEmpty()) ++failures;
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    ::GetFileAttributesExW(written, GetFileExInfoStandard, &data);
    const unsigned long long bytes = (unsigned long long)data.nFileSizeHigh << 32 | data.nFileSizeLow;
    wprintf(L"attachment %ls: %llu bytes to %ls; best of 3 %.1f ms; working set grew %.1f MB at most\n",
            static_cast<LPCWSTR>(item->m_name), bytes, static_cast<LPCWSTR>(written), best,
            growth / 1048576.0);
    // The copy stays for the host's comparison.
    item->m_saved = 0;
  }
  FreeEmbeddedFileItems(items);
  book->Close(false);
  SetBookManagerFactory(nullptr);
  return failures ? 1 : 0;
}

struct SearchRun {
  double ms = 0;
  double longestPollMs = 0;
  int polls = 0;
  int pages = 0;
  long long hits = 0;
  int rows = 0;
};

// The panel from Start to the poll that sees the search done.
SearchRun panelSearch(const std::wstring& file, const std::wstring& word, HWND host) {
  SearchRun run;
  std::unique_ptr<CPDFBook> book(CPDFBook::Create());
  book->SetRemembersLastSettings(false);
  if (book->Open(file.c_str()) != 1) return run;
  CWnd* parent = CWnd::FromHandle(host);
  auto* view = new CSearchView(parent, IDD_SEARCH_VIEW_READER);
  if (!view->Create(IDD_SEARCH_VIEW_READER, parent)) return run;
  view->ShowWindow(SW_SHOW);
  view->SetBook(book.get());
  view->GetDlgItem(IDC_SEARCH_EDIT)->SetWindowText(word.c_str());
  const Clock::time_point t0 = Clock::now();
  view->SendMessage(WM_COMMAND, IDC_SEARCH_START, 0);
  MSG msg;
  while (view->GetPollTimer() && ::GetMessageW(&msg, nullptr, 0, 0)) {
    const bool poll = msg.message == WM_TIMER && msg.hwnd == view->m_hWnd;
    const Clock::time_point p0 = Clock::now();
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
    if (poll) {
      run.longestPollMs = std::max(run.longestPollMs, Ms(p0));
      ++run.polls;
    }
  }
  run.ms = Ms(t0);
  run.pages = view->GetRowsConsumed();
  run.rows = view->GetList().GetItemCount();
  if (CTextFindTool* tool = view->GetFindTool()) {
    std::lock_guard<std::mutex> guard(tool->lock);
    for (CTextSelection* hit : tool->hits) run.hits += hit ? hit->GetRangeCount() : 0;
  }
  view->DestroyWindow();
  delete view;
  book->Close(false);
  return run;
}

// The text services' own search of the book, page by page on this thread.
SearchRun serviceSearch(const std::wstring& file, const std::wstring& word) {
  SearchRun run;
  std::unique_ptr<CPDFBook> book(CPDFBook::Create());
  book->SetRemembersLastSettings(false);
  if (book->Open(file.c_str()) != 1) return run;
  CTextFindTool tool(book->GetTextService());
  std::vector<uint16_t> text(word.begin(), word.end());
  text.push_back(0);
  const Clock::time_point t0 = Clock::now();
  for (int page = 1; page <= book->GetPageCount(); ++page) run.hits += tool.SearchPage(page, text.data());
  run.ms = Ms(t0);
  run.pages = int(tool.hits.size());
  // What the panel adds to each hit: its snippet (the page's text read once a page).
  const Clock::time_point s0 = Clock::now();
  size_t snippets = 0;
  for (CTextSelection* hit : tool.hits) {
    std::vector<kv::panels::SnippetRange> ranges;
    for (int j = 0; j < hit->GetRangeCount(); ++j) {
      const TextRange* r = hit->GetRange(j);
      ranges.push_back({{r->startWord, r->startChar}, {r->endWord, r->endChar}});
    }
    snippets += kv::panels::buildPageSnippets(book->GetTextService(), hit->pageNumber, ranges).size();
  }
  run.longestPollMs = Ms(s0);
  run.rows = int(snippets);
  book->Close(false);
  return run;
}

// The same search by the background worker alone (lowest priority), without a panel.
double workerSearch(const std::wstring& file, const std::wstring& word) {
  std::unique_ptr<CPDFBook> book(CPDFBook::Create());
  book->SetRemembersLastSettings(false);
  if (book->Open(file.c_str()) != 1) return 0;
  CTextFindTool tool(book->GetTextService());
  std::vector<uint16_t> text(word.begin(), word.end());
  text.push_back(0);
  const Clock::time_point t0 = Clock::now();
  StartWordSearch(&tool, text.data(), book->GetPageCount());
  while (CountWordSearcherJobs() > 0) ::Sleep(5);
  const double ms = Ms(t0);
  book->Close(false);
  return ms;
}

// 500 pages, four annotations a page: a note with a two-line text, a square, a highlight and a
// circle, their creation dates shuffled so that no page's order is the reading order.
std::string generatedAnnotations(int pages) {
  PdfFixture f;
  const int firstPage = 10, firstAnnot = firstPage + pages;
  std::string pageRefs;
  for (int i = 0; i < pages; ++i) pageRefs += std::to_string(firstPage + i) + " 0 R ";
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [" + pageRefs + "] /Count " + std::to_string(pages) + " >>");
  unsigned seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % 100000;
  };
  for (int p = 0; p < pages; ++p) {
    std::string refs;
    for (int k = 0; k < 4; ++k) {
      const int num = firstAnnot + p * 4 + k;
      refs += std::to_string(num) + " 0 R ";
      const unsigned stamp = next();
      char date[64];
      std::snprintf(date, sizeof date, "(D:2026%02u%02u%02u%02u00Z)", 1 + stamp % 12, 1 + stamp % 28,
                    stamp % 24, stamp % 60);
      const std::string common = " /T (author " + std::to_string(stamp % 7) + ") /NM (a" +
                                 std::to_string(num) + ") /CreationDate " + date + " /M " + date;
      switch (k) {
        case 0:
          f.object(num, "<< /Type /Annot /Subtype /Text /Rect [20 20 40 40] /C [1 1 0] /Contents (note " +
                            std::to_string(num) + "\\nsecond line)" + common + " >>");
          break;
        case 1:
          f.object(num, "<< /Type /Annot /Subtype /Square /Rect [50 50 90 90] /C [0 0 1]" + common + " >>");
          break;
        case 2:
          f.object(
              num,
              "<< /Type /Annot /Subtype /Highlight /Rect [10 60 90 70] /QuadPoints [10 70 90 70 10 60 90 60] "
              "/C [1 1 0]" +
                  common + " >>");
          break;
        default:
          f.object(num, "<< /Type /Annot /Subtype /Circle /Rect [20 20 80 80] /C [1 0 0]" + common + " >>");
      }
    }
    f.object(firstPage + p, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Annots [" + refs + "] >>");
  }
  return f.finishClassic("/Root 1 0 R");
}

struct AnnotFactory : BookManagerFactory {
  BookAnnotManager* CreateAnnotManager() override { return new CTavroAnnotManager(); }
  BookAnnotEditor* CreateAnnotEditor() override { return new CPDFAnnotEditor(); }
  BookTalkClient* CreateTalkClient() override {
    auto* client = new CTalkClient();
    client->messageSink = [](void*, LPCWSTR) {};
    return client;
  }
};

int annotations(int reps, HWND host) {
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  AnnotFactory factory;
  SetBookManagerFactory(&factory);
  const std::wstring path = writeTemp("kv-bench-annotations.pdf", generatedAnnotations(500));
  std::vector<double> loads, builds;
  UINT loadItems = 0, buildItems = 0;
  for (int r = 0; r < reps; ++r) {
    std::unique_ptr<CPDFBook> book(CPDFBook::Create());
    book->SetRemembersLastSettings(false);
    if (book->Open(path.c_str()) != 1) {
      wprintf(L"the generated book does not open\n");
      return 1;
    }
    auto* view = new CAnnotationViewEx(CWnd::FromHandle(host));
    view->Create(CAnnotationViewEx::kHostTemplate, CWnd::FromHandle(host));
    view->SetBook(book.get());
    for (int page = 1; page <= book->GetPageCount(); ++page)
      book->annotManager->LoadPageAnnots(book->annotEditor, page);
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    const auto t0 = Clock::now();
    view->SendMessage(WM_USER + 100, 11, static_cast<LPARAM>(0xA0FFFFFFu));
    loads.push_back(Ms(t0));
    loadItems = view->Tree().GetCount();
    const auto t1 = Clock::now();
    view->SendMessage(WM_COMMAND, 33161, 0);
    builds.push_back(Ms(t1));
    buildItems = view->Tree().GetCount();
    view->DestroyWindow();
    delete view;
    book->Close(false);
  }
  SetBookManagerFactory(nullptr);
  const double load = Median(loads), build = Median(builds);
  wprintf(
      L"annotation list, 500 pages, 2000 annotations: load-all notice to tree %.1f ms (%u items), full build "
      L"%.1f ms (%u items): ratio %.2f (target 1.5), median of %d\n",
      load, loadItems, build, buildItems, build > 0 ? load / build : 0.0, reps);
  ::CoUninitialize();
  return loadItems == buildItems && loadItems > 2000 ? 0 : 1;
}

int search(const std::wstring& file, const std::wstring& word, int reps, HWND host) {
  double best = 1e30, bestService = 1e30, longest = 0;
  SearchRun last, lastService;
  for (int r = 0; r < reps; ++r) {
    last = panelSearch(file, word, host);
    lastService = serviceSearch(file, word);
    best = std::min(best, last.ms);
    bestService = std::min(bestService, lastService.ms);
    longest = std::max(longest, last.longestPollMs);
  }
  wprintf(L"search \"%ls\": panel %d pages, %lld hits, %d rows, %d polls; service %d pages, %lld hits\n",
          word.c_str(), last.pages, last.hits, last.rows, last.polls, lastService.pages, lastService.hits);
  wprintf(L"the snippets of every hit alone: %.0f ms; the background worker alone %.0f ms\n",
          lastService.longestPollMs, workerSearch(file, word));
  wprintf(
      L"panel Start to Completed %.0f ms, text services' search %.0f ms: ratio %.2f (target 1.2); longest "
      L"poll "
      L"%.1f ms (target 100)\n",
      best, bestService, bestService > 0 ? best / bestService : 0.0, longest);
  return last.pages == lastService.pages && last.hits == lastService.hits ? 0 : 1;
}

// --- The strips ---

CThumbnailListCtrl* gStrip = nullptr;
std::vector<char> gArrived;

LRESULT CALLBACK stripHostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_USER + 100 && wp == 5 && gStrip) {
    if (lp > 0 && size_t(lp) < gArrived.size()) gArrived[size_t(lp)] = 1;
    gStrip->UpdateThumbnails(int(lp));
    return 0;
  }
  if (msg == WM_USER + 100) return 0;
  return DefWindowProcW(hwnd, msg, wp, lp);
}

void pumpFor(DWORD ms) {
  const DWORD end = ::GetTickCount() + ms;
  do {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (ms) ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  } while (ms && int(::GetTickCount() - end) < 0);
}

int strip(const std::wstring& file, int size) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = stripHostProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"KvStripBench";
  RegisterClassW(&wc);
  const int cellW = size + 10, cellH = size + 30;
  RECT frame = {0, 0, 3 * cellW + ::GetSystemMetrics(SM_CXVSCROLL), 4 * cellH};
  ::AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
  HWND hostWnd = CreateWindowW(wc.lpszClassName, L"strip bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                               frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                               wc.hInstance, nullptr);
  CWnd* host = CWnd::FromHandle(hostWnd);
  std::unique_ptr<CPDFBook> book(CPDFBook::Create());
  book->SetRemembersLastSettings(false);
  if (book->Open(file.c_str()) != 1) {
    wprintf(L"cannot open %ls\n", file.c_str());
    return 1;
  }
  book->GetBookView()->host = hostWnd;
  book->AttachView(book->GetBookView(), 1);
  RECT client;
  ::GetClientRect(hostWnd, &client);
  auto* view = new CThumbnailListCtrl;
  view->Create(nullptr, L"Tavro_TumbnailList", WS_CHILD | WS_VISIBLE, client, host,
               CThumbnailListCtrl::kControlId);
  view->m_pBook = book.get();
  view->SetThumbnailSize(size);
  view->RecalcLayout();
  gStrip = view;
  const int pages = book->GetPageCount();
  gArrived.assign(size_t(pages) + 1, 0);
  RECT inner;
  view->GetClientRect(&inner);
  const int screenRows = std::max(1, int(inner.bottom) / cellH);
  const int screens = (view->m_rows + screenRows - 1) / screenRows;
  double totalMs = 0, worstMs = 0;
  int drawnPages = 0, failed = 0;
  size_t firstSet = 0;
  int biggestCount = 0;
  for (int screen = 0; screen < screens; ++screen) {
    const Clock::time_point t0 = Clock::now();
    view->ScrollToPosition(CPoint(0, screen * screenRows * cellH));
    ::UpdateWindow(view->m_hWnd);
    const kv::panels::PageSpan range = view->m_lastRange;
    // Every picture of the screen in: arrived (code 5, drawn by its handler) or there already.
    auto complete = [&] {
      for (int page = range.first; page <= range.last; ++page)
        if (!gArrived[size_t(page)] && view->m_missing > 0) return false;
      return true;
    };
    const DWORD deadline = ::GetTickCount() + 30000;
    while (!complete() && int(::GetTickCount() - deadline) < 0) pumpFor(1);
    if (!complete()) ++failed;
    const double ms = Ms(t0);
    totalMs += ms;
    worstMs = std::max(worstMs, ms);
    drawnPages += range.last - range.first + 1;
    biggestCount = std::max(biggestCount, book->GetThumbnailCount());
    if (screen == 0) firstSet = workingSet();
  }
  const size_t lastSet = workingSet();
  RECT picture = book->GetThumbnailRect(RECT{5, 5, cellW - 5, cellH - 25}, 1);
  wprintf(L"strip of %d pages at size %d: %d screens, %d pages drawn, %d screens incomplete\n", pages, size,
          screens, drawnPages, failed);
  wprintf(L"pictures %ld x %ld; time per page %.2f ms (the worst screen %.0f ms)\n",
          picture.right - picture.left, picture.bottom - picture.top, drawnPages ? totalMs / drawnPages : 0.0,
          worstMs);
  wprintf(L"thumbnail cache: %d pictures at the end, at most %d, limit %d\n", book->GetThumbnailCount(),
          biggestCount, book->GetThumbnailLimit());
  wprintf(L"working set after the first screen %.1f MB, after the last %.1f MB: grew %.1f MB (target 20)\n",
          firstSet / 1048576.0, lastSet / 1048576.0, (double(lastSet) - double(firstSet)) / 1048576.0);
  gStrip = nullptr;
  view->DestroyWindow();
  delete view;
  book->Close(false);
  ::DestroyWindow(hostWnd);
  return failed ? 1 : 0;
}

int cards(const std::wstring& file, const std::wstring& folder) {
  std::unique_ptr<CPDFBook> book(CPDFBook::Create());
  book->SetRemembersLastSettings(false);
  if (book->Open(file.c_str()) != 1) return 1;
  HWND hostWnd = makeBookBenchHost(L"KvCardsBench", L"cards bench");
  ::SetWindowPos(hostWnd, nullptr, 0, 0, 1600, 1000, SWP_NOZORDER);
  CWnd* host = CWnd::FromHandle(hostWnd);
  RECT client;
  ::GetClientRect(hostWnd, &client);
  auto* view = new CThumbnailListCtrlLibraryEx;
  view->SetImageFolder(folder.c_str());
  view->Create(nullptr, L"Tavro_Thumbnail", WS_CHILD | WS_VISIBLE, client, host,
               CThumbnailListCtrlLibraryEx::kControlId);
  view->SetBook(book.get());
  view->SetCellSize(80, FALSE);
  auto repaint = [&] {
    const Clock::time_point t0 = Clock::now();
    ::RedrawWindow(view->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ::GdiFlush();
    return Ms(t0);
  };
  repaint();  // decodes the visible cards once
  double cached = 1e30, uncached = 1e30;
  for (int i = 0; i < 5; ++i) cached = std::min(cached, repaint());
  const size_t budget = view->Pictures().Budget();
  view->Pictures().SetBudget(0);
  for (int i = 0; i < 3; ++i) {
    view->Pictures().Clear();
    uncached = std::min(uncached, repaint());
  }
  // Every card's file loaded once: what the paint that loads them all pays each time.
  CardPictureCache all(0);
  const int pages = book->GetPageCount();
  const Clock::time_point t0 = Clock::now();
  for (int page = 1; page <= pages; ++page) {
    wchar_t path[MAX_PATH];
    swprintf(path, MAX_PATH, L"%ls\\%d.jpg", folder.c_str(), page);
    all.Get(path);
  }
  const double every = Ms(t0);
  wprintf(L"cards: %d pages, %d visible cards at size 80 in %ld x %ld\n", pages, view->m_cardsDrawn,
          client.right, client.bottom);
  wprintf(
      L"repaint from the cache %.1f ms (target 16.7), decoding the visible cards again %.1f ms, decoding "
      L"every card %.1f ms; cache budget %.0f MB\n",
      cached, uncached, every, budget / 1048576.0);
  view->DestroyWindow();
  delete view;
  book->Close(false);
  ::DestroyWindow(hostWnd);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const ULONG_PTR token = startBookBench();
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES};
  ::InitCommonControlsEx(&icc);
  HWND host = makeBookBenchHost(L"KvPanelsBench", L"panels bench");
  const std::wstring mode = argc > 1 ? argv[1] : L"--fill";
  if (mode == L"--fill") {
    if (argc > 2) {
      fill(argv[2], argv[2], host);
    } else {
      fill(L"generated, closed", writeTemp("kv-bench-closed.pdf", generatedOutline(100, 499, 1000, false)),
           host);
      fill(L"generated, open", writeTemp("kv-bench-open.pdf", generatedOutline(100, 499, 1000, true)), host);
    }
  } else if (mode == L"--find") {
    find(host);
  } else if (mode == L"--search" && argc > 3) {
    const int reps = argc > 5 && std::wstring(argv[4]) == L"--reps" ? std::max(1, _wtoi(argv[5])) : 1;
    const int status = search(argv[2], argv[3], reps, host);
    ::DestroyWindow(host);
    Gdiplus::GdiplusShutdown(token);
    return status;
  } else if (mode == L"--annotations") {
    const int reps = argc > 3 && std::wstring(argv[2]) == L"--reps" ? std::max(1, _wtoi(argv[3])) : 3;
    const int status = annotations(reps, host);
    ::DestroyWindow(host);
    Gdiplus::GdiplusShutdown(token);
    return status;
  } else if (mode == L"--strip" && argc > 2) {
    const int size = argc > 4 && std::wstring(argv[3]) == L"--size" ? _wtoi(argv[4]) : 160;
    const int status = strip(argv[2], size);
    Gdiplus::GdiplusShutdown(token);
    return status;
  } else if (mode == L"--cards" && argc > 3) {
    const int status = cards(argv[2], argv[3]);
    Gdiplus::GdiplusShutdown(token);
    return status;
  } else if (mode == L"--attachment" && argc > 3) {
    const int status = attachment(argv[2], argv[3]);
    ::DestroyWindow(host);
    Gdiplus::GdiplusShutdown(token);
    return status;
  } else {
    wprintf(
        L"usage: bench_panels --fill [FILE] | --find | --annotations [--reps N] | --attachment FILE OUTDIR | "
        L"--search FILE WORD [--reps N] | --strip FILE [--size N] | --cards FILE FOLDER\n");
  }
  ::DestroyWindow(host);
  Gdiplus::GdiplusShutdown(token);
  return 0;
}
