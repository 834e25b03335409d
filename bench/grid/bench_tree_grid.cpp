// The tree grid and the property grid (windows build, under Wine). A page of the 2,000-node
// tree grid (20 books, 9 chapters, 10 sections, all open, a name and a number column, a 600 x
// 420 client): Page Down with its repaint beside the system's tree-view control holding the
// same nodes, as shares of a 60 Hz frame (median and 90th percentile; target: at most 1). A
// store of 2,000 values in 50 categories shown by a property grid control, both views rebuilt,
// beside the tree-view control filled with the same 2,050 names in sorted order (target: at
// most 200 ms).
//
//   bench_tree_grid [PAGES]
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <vector>

#include "bench/BenchTiming.h"
#include "platform/mfc/base/CRect.h"
#include "toolkit/grid/CSolTreeGridWnd.h"
#include "toolkit/grid/cells/CSolGridCellString.h"
#include "toolkit/grid/cells/CSolGridCellVariant.h"
#include "toolkit/grid/property/CSolPropertyCategory.h"
#include "toolkit/grid/property/CSolPropertyGridCtrl.h"
#include "toolkit/grid/property/CSolPropertyStore.h"
#include "toolkit/grid/property/CSolPropertyValue.h"
#include "toolkit/grid/rules/GridBaseRules.h"

namespace {

namespace rules = kv::toolkit;

// Chapters count per book and sections per chapter, so a book with all below it is 1 + 9 × (1 +
// 10) = 100 nodes and the tree holds 2,000.
constexpr int kBooks = 20, kChapters = 9, kSections = 10, kWidth = 600, kHeight = 420;
constexpr int kCategories = 50, kValuesPerCategory = 40;

// Takes its own copy, so sorting leaves the caller's samples in the order they were measured. The
// index rounds down and stays in range for any non-empty input: 80 samples give index 72, the 73rd
// smallest.
double Percentile90(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() * 9 / 10];
}

// Runs the step n times and answers each run's milliseconds. The flush belongs to the timed span:
// GDI may batch drawing calls, and without it a step could end before its drawing was handed over.
template <class Step>
std::vector<double> Time(int n, Step step) {
  std::vector<double> times;
  for (int i = 0; i < n; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    step();
    ::GdiFlush();
    times.push_back(Ms(t0));
  }
  return times;
}

// Numbers the nodes depth first from 1, the order in which main fills the tree-view control, so
// both hold the same names: Book 1, Chapter 2, Sections 3 to 12, Chapter 13, and Book 2 gets 101.
// A change to the order or the names here must be made there too.
void FillTree(CSolTreeGridWnd& grid) {
  LONG number = 1;
  wchar_t name[64];
  // The siblings are inserted in one call, and the loop then walks them from the node it returns;
  // the chapters and sections below do the same.
  for (HTREEITEM book = grid.InsertChildNodes(nullptr, -1, kBooks, FALSE); book;
       book = grid.GetNextSiblingNode(book)) {
    std::swprintf(name, 64, L"Book %ld", number);
    grid.GetNodeCell(book, 0, 0, RUNTIME_CLASS(CSolGridCellString), TRUE, TRUE)->SetText(name, 0);
    // The number moves on only here, after the name was made from it, so both columns of a row
    // show the same number.
    static_cast<CSolGridCellVariant*>(
        grid.GetNodeCell(book, 1, 0, RUNTIME_CLASS(CSolGridCellVariant), TRUE, TRUE))
        ->SetVariantType(number++, VT_I4);
    for (HTREEITEM chapter = grid.InsertChildNodes(book, -1, kChapters, FALSE); chapter;
         chapter = grid.GetNextSiblingNode(chapter)) {
      std::swprintf(name, 64, L"Chapter %ld", number);
      grid.GetNodeCell(chapter, 0, 0, RUNTIME_CLASS(CSolGridCellString), TRUE, TRUE)->SetText(name, 0);
      static_cast<CSolGridCellVariant*>(
          grid.GetNodeCell(chapter, 1, 0, RUNTIME_CLASS(CSolGridCellVariant), TRUE, TRUE))
          ->SetVariantType(number++, VT_I4);
      for (HTREEITEM section = grid.InsertChildNodes(chapter, -1, kSections, FALSE); section;
           section = grid.GetNextSiblingNode(section)) {
        std::swprintf(name, 64, L"Section %ld", number);
        grid.GetNodeCell(section, 0, 0, RUNTIME_CLASS(CSolGridCellString), TRUE, TRUE)->SetText(name, 0);
        static_cast<CSolGridCellVariant*>(
            grid.GetNodeCell(section, 1, 0, RUNTIME_CLASS(CSolGridCellVariant), TRUE, TRUE))
            ->SetVariantType(number++, VT_I4);
      }
    }
  }
}

// Answers the new item's handle, which the callers pass back as the parent of the next level. The
// control copies the text during the call, so one buffer can serve every insert; the cast is there
// only because the structure's field is not const.
HTREEITEM TreeViewInsert(HWND tree, HTREEITEM parent, const wchar_t* text, HTREEITEM after) {
  TVINSERTSTRUCTW insert = {};
  insert.hParent = parent;
  insert.hInsertAfter = after;
  insert.item.mask = TVIF_TEXT;
  insert.item.pszText = const_cast<wchar_t*>(text);
  return reinterpret_cast<HTREEITEM>(
      ::SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

}  // namespace

int main(int argc, char** argv) {
  // Steps per round, not in total: two rounds make 80 samples a side by default. Text that is no
  // number reads as 0 and is raised to 4.
  const int pages = argc > 1 ? std::max(4, std::atoi(argv[1])) : 40;
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_TREEVIEW_CLASSES};
  ::InitCommonControlsEx(&icc);
  CWnd frame;
  frame.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                 CRect(0, 0, kWidth * 2 + 20, kHeight + 20), nullptr, 0);

  // The tree grid, every node open.
  CSolTreeGridWnd grid;
  if (!grid.Create(&frame, CRect(0, 0, kWidth, kHeight), 1,
                   0x000A | rules::kGridSelectRows | rules::kGridHorzLines,
                   WS_CHILD | WS_VISIBLE | WS_VSCROLL)) {
    std::printf("the tree grid could not be made\n");
    return 1;
  }
  grid.InsertColumns(-1, 2, FALSE);
  grid.SetTopOuterRowCount(1, FALSE);
  // The two extents add up to 560, which leaves 40 of the client's 600 pixels for the vertical
  // scroll bar.
  for (int c = 0; c < 2; ++c)
    if (CSolGridCell* header = grid.GetCell(c, 0, RUNTIME_CLASS(CSolGridCellHeader), TRUE))
      header->SetExtent(c == 0 ? 380 : 180, 0);
  FillTree(grid);
  // The scroll bars are brought up to date once the nodes are in, and the first paint is done here
  // so that it falls into no timed step.
  grid.UpdateScrollBars();
  grid.UpdateWindow();

  // The tree-view control with the same nodes.
  const HWND tree = ::CreateWindowExW(
      0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
      kWidth + 10, 0, kWidth, kHeight, frame.m_hWnd, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  wchar_t name[64];
  long number = 1;
  for (int b = 0; b < kBooks; ++b) {
    std::swprintf(name, 64, L"Book %ld", number++);
    const HTREEITEM book = TreeViewInsert(tree, TVI_ROOT, name, TVI_LAST);
    // Each parent is expanded only after its children are in, since expanding an item without
    // children has no effect.
    for (int c = 0; c < kChapters; ++c) {
      std::swprintf(name, 64, L"Chapter %ld", number++);
      const HTREEITEM chapter = TreeViewInsert(tree, book, name, TVI_LAST);
      for (int s = 0; s < kSections; ++s) {
        std::swprintf(name, 64, L"Section %ld", number++);
        TreeViewInsert(tree, chapter, name, TVI_LAST);
      }
      ::SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(chapter));
    }
    ::SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(book));
  }
  ::UpdateWindow(tree);

  std::vector<double> gridTimes, treeTimes;
  // The sides take turns, so a machine that slows down or speeds up during the run affects both.
  for (int round = 0; round < 2; ++round) {
    grid.SetFocus();
    // Every round starts again at the first book. The 40 default steps then keep moving through
    // the 2,000 nodes as long as a page holds fewer than 50 rows.
    grid.SetFocusNode(grid.GetChildNodeAt(grid.GetRootNode(), 0), TRUE);
    grid.SendMessage(WM_VSCROLL, SB_TOP, 0);
    grid.UpdateWindow();
    // SendMessage returns after the key is handled and UpdateWindow paints at once, so a step
    // holds the scroll and its repaint without waiting in the message queue.
    const std::vector<double> g = Time(pages, [&] {
      grid.SendMessage(WM_KEYDOWN, VK_NEXT, 1);
      grid.UpdateWindow();
    });
    ::SetFocus(tree);
    ::SendMessageW(tree, WM_KEYDOWN, VK_HOME, 0);
    ::UpdateWindow(tree);
    const std::vector<double> t = Time(pages, [&] {
      ::SendMessageW(tree, WM_KEYDOWN, VK_NEXT, 0);
      ::UpdateWindow(tree);
    });
    gridTimes.insert(gridTimes.end(), g.begin(), g.end());
    treeTimes.insert(treeTimes.end(), t.begin(), t.end());
  }

  // A store of 2,000 values in 50 categories, both views of a control rebuilt.
  CSolPropertyStore store(L"Bench");
  for (int c = 0; c < kCategories; ++c) {
    // 37 and 50 share no factor, so each number from 0 to 49 comes up once, in mixed order: 0, 37,
    // 24, 11. The categories therefore do not arrive sorted.
    std::swprintf(name, 64, L"Category %02d", (c * 37) % kCategories);
    auto* category = new CSolPropertyCategory(name);
    store.InsertItem(category, -1);
    for (int v = 0; v < kValuesPerCategory; ++v) {
      // Within a category the numbers climb by 131: the second category has 17, 148, 279. The
      // largest is 39 × 131 + 49 × 17 = 5942, so the remainder changes nothing, four digits are
      // enough and no name occurs twice.
      std::swprintf(name, 64, L"Value %04d", (v * 131 + c * 17) % 9973);
      auto* value = new CSolPropertyValue(name);
      if (CSolGridCell* cell = value->SetValueCellByRuntimeClass(RUNTIME_CLASS(CSolGridCellString)))
        cell->SetText(name, 0);
      category->InsertItem(value, -1);
    }
  }
  // Declared after the store and so destroyed before it.
  CSolPropertyGridCtrl ctrl;
  ctrl.Create(&frame, 2, CRect(0, 0, kWidth, kHeight), WS_CHILD);  // hidden: the rebuild, not the paint
  std::vector<double> rebuildTimes;
  for (int i = 0; i < 5; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    ctrl.SetPropertyStore(&store);
    rebuildTimes.push_back(Ms(t0));
    // Detaching is left out of the time, and each round starts from a control without a store.
    ctrl.SetPropertyStore(nullptr);
  }
  // The span covers creating and destroying the peer window as well as filling it, while the
  // rebuild above is timed on a control that already exists.
  std::vector<double> fillTimes = Time(5, [&] {
    const HWND peer = ::CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | TVS_HASBUTTONS, 0, 0, kWidth,
                                        kHeight, frame.m_hWnd, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    // The names are read back from the store, so both sides get the same ones. TVI_SORT finds each
    // item's place among its siblings as it is inserted, which puts the sorting inside the
    // measured time.
    for (int c = 0; c < store.GetChildCount(); ++c) {
      CSolPropertyItem* category = store.GetChildAt(c);
      const HTREEITEM parent = TreeViewInsert(peer, TVI_ROOT, category->GetName(), TVI_SORT);
      for (int v = 0; v < category->GetChildCount(); ++v)
        TreeViewInsert(peer, parent, category->GetChildAt(v)->GetName(), TVI_SORT);
    }
    ::DestroyWindow(peer);
  });

  // About 16.67 ms; a median of 5 ms would print as 0.30 of a frame.
  const double frameMs = 1000.0 / 60.0;
  std::printf("tree grid: %d nodes open, client %d x %d, page downs %d a side\n",
              kBooks * (1 + kChapters * (1 + kSections)), kWidth, kHeight, int(gridTimes.size()));
  std::printf(
      "Page Down with repaint, tree grid: median %.3f ms (%.2f of a 60 Hz frame), 90th percentile %.3f ms "
      "(%.2f) "
      "(target: at most 1)\n",
      Median(gridTimes), Median(gridTimes) / frameMs, Percentile90(gridTimes),
      Percentile90(gridTimes) / frameMs);
  // A tree-view median of 0 prints a ratio of 0 instead of dividing by it; the store's ratio below
  // does likewise.
  std::printf(
      "Page Down with repaint, tree-view control: median %.3f ms (%.2f); tree grid / tree view %.2f\n",
      Median(treeTimes), Median(treeTimes) / frameMs,
      Median(treeTimes) > 0 ? Median(gridTimes) / Median(treeTimes) : 0);
  std::printf(
      "store of %d values in %d categories, both views rebuilt: median %.1f ms (target: at most 200); "
      "the tree-view control filled with the same names, sorted: %.1f ms; ratio %.2f\n",
      kCategories * kValuesPerCategory, kCategories, Median(rebuildTimes), Median(fillTimes),
      Median(fillTimes) > 0 ? Median(rebuildTimes) / Median(fillTimes) : 0);
  // The children go before their parent. The tree-view control needs no call of its own, because
  // destroying the frame destroys its remaining child windows.
  ctrl.DestroyWindow();
  grid.DestroyWindow();
  frame.DestroyWindow();
  return 0;
}
