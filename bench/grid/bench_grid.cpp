// The grid window over a data provider with 100,000 rows of four cell kinds (text, Variant
// integer, Bool, provider text) in item mode and a 1,000 × 700 client (windows build, under
// Wine): a Page Down with its repaint beside the system's list-view control in owner-data
// report view scrolling the same rows in the same run, as shares of a 60 Hz frame (median and
// 90th percentile; target: at most 1); a header click's sort of the rows by the text column
// beside std::sort of the same texts (target: at most 400 ms); and the memory a 10-character
// text cell costs (target: at most 160 bytes).
//
//   bench_grid [PAGES]
#include <windows.h>

#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/grid/GridPageDowns.h"
#include "platform/mfc/base/CRect.h"
#include "toolkit/grid/CSolGridWnd.h"
#include "toolkit/grid/cells/CSolGridCellBool.h"
#include "toolkit/grid/cells/CSolGridCellString.h"
#include "toolkit/grid/cells/CSolGridCellVariant.h"
#include "toolkit/grid/data/CSolGridDataProviderMemory.h"
#include "toolkit/grid/rules/GridBaseRules.h"

namespace {

namespace rules = kv::toolkit;

constexpr int kRows = 100000, kColumns = 4, kClientWidth = 1000, kClientHeight = 700;

// Ten letters of a fixed sequence per row.
std::wstring RowText(int row) {
  std::wstring text(10, L'a');
  unsigned state = unsigned(row) * 2654435761u + 7;
  for (wchar_t& c : text) {
    state = state * 1103515245u + 12345u;
    c = wchar_t(L'a' + (state >> 16) % 26);
  }
  return text;
}

double Percentile90(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() * 9 / 10];
}

size_t PrivateBytes() {
  PROCESS_MEMORY_COUNTERS_EX counters = {};
  counters.cb = sizeof counters;
  ::GetProcessMemoryInfo(::GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                         sizeof counters);
  // Wine leaves PrivateUsage at 0; the pages in use stand for the memory there.
  return counters.PrivateUsage ? counters.PrivateUsage : counters.WorkingSetSize;
}

// The list view's texts, answered on request.
std::vector<std::wstring>* g_texts = nullptr;

LRESULT CALLBACK ListParentProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NOTIFY) {
    auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
    if (info->hdr.code == LVN_GETDISPINFOW && (info->item.mask & LVIF_TEXT) && g_texts) {
      static wchar_t buffer[32];
      const int row = info->item.iItem;
      switch (info->item.iSubItem) {
        case 0:
          lstrcpynW(buffer, (*g_texts)[size_t(row)].c_str(), 32);
          break;
        case 1:
          std::swprintf(buffer, 32, L"%d", row % 1000);
          break;
        case 2:
          lstrcpynW(buffer, row % 2 ? L"True" : L"False", 32);
          break;
        default:
          lstrcpynW(buffer, (*g_texts)[size_t(kRows - 1 - row)].c_str(), 32);
          break;
      }
      info->item.pszText = buffer;
      return 0;
    }
  }
  return ::DefWindowProcW(hWnd, msg, wParam, lParam);
}

std::vector<double> ListPageDowns(HWND list, int pages) {
  std::vector<double> times;
  ::SendMessageW(list, WM_KEYDOWN, VK_HOME, 0);
  ::UpdateWindow(list);
  for (int i = 0; i < pages; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    ::SendMessageW(list, WM_KEYDOWN, VK_NEXT, 0);
    ::UpdateWindow(list);
    ::GdiFlush();
    times.push_back(Ms(t0));
  }
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  const int pages = argc > 1 ? std::max(4, std::atoi(argv[1])) : 60;
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_LISTVIEW_CLASSES};
  ::InitCommonControlsEx(&icc);
  std::vector<std::wstring> texts;
  texts.reserve(kRows);
  for (int r = 0; r < kRows; ++r) texts.push_back(RowText(r));

  // The memory of 10-character text cells, counted on a provider of their own.
  size_t cellBytes = 0;
  {
    CSolGridDataProviderMemory provider;
    provider.InsertColumns(0, 1);
    provider.InsertRows(0, ULONG(kRows));
    const size_t before = PrivateBytes();
    for (int r = 0; r < kRows; ++r)
      if (CSolGridCell* cell = provider.GetCell(0, ULONG(r), RUNTIME_CLASS(CSolGridCellString)))
        cell->SetText(texts[size_t(r)].c_str(), 0);
    cellBytes = (PrivateBytes() - before) / size_t(kRows);
  }

  CWnd frame;
  frame.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                 CRect(0, 0, kClientWidth + 40, kClientHeight + 40), nullptr, 0);
  CSolGridWnd grid;
  if (!grid.Create(&frame, CRect(0, 0, kClientWidth, kClientHeight), 1,
                   0x000A | rules::kGridSelectCells | rules::kGridHorzLines | rules::kGridVertLines,
                   WS_CHILD | WS_VISIBLE)) {
    std::printf("the grid could not be made\n");
    return 1;
  }
  grid.InsertColumns(0, kColumns, FALSE);
  grid.InsertRows(0, kRows, FALSE);
  grid.SetTopOuterRowCount(1, FALSE);
  grid.ModifyGridStyle(CSolGridWnd::kSortTop, 0, FALSE);
  static const wchar_t* const kNames[kColumns] = {L"Text", L"Number", L"Flag", L"Provider text"};
  for (int c = 0; c < kColumns; ++c)
    if (CSolGridCell* header = grid.GetCell(c, 0, RUNTIME_CLASS(CSolGridCellHeader), TRUE)) {
      header->SetText(kNames[c], 0);
      header->SetExtent(200, 0);
    }
  for (int r = 0; r < kRows; ++r) {
    grid.GetCellAt(0, r, 0, 0, RUNTIME_CLASS(CSolGridCellString), TRUE)->SetText(texts[size_t(r)].c_str(), 0);
    static_cast<CSolGridCellVariant*>(grid.GetCellAt(1, r, 0, 0, RUNTIME_CLASS(CSolGridCellVariant), TRUE))
        ->SetVariantType(r % 1000, VT_I4);
    static_cast<CSolGridCellBool*>(grid.GetCellAt(2, r, 0, 0, RUNTIME_CLASS(CSolGridCellBool), TRUE))
        ->SetValue(r % 2);
    grid.GetCellAt(3, r, 0, 0, RUNTIME_CLASS(CSolGridCellStringDM), TRUE)
        ->SetText(texts[size_t(kRows - 1 - r)].c_str(), 0);
  }
  grid.UpdateScrollBars();
  grid.UpdateWindow();

  // The list view beside it: owner data, report view, the same rows and client size.
  WNDCLASSW wc = {};
  wc.lpfnWndProc = ListParentProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"KaviroBenchListParent";
  ::RegisterClassW(&wc);
  const HWND parent = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0, kClientWidth,
                                        kClientHeight, nullptr, nullptr, wc.hInstance, nullptr);
  const HWND list =
      ::CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, 0, 0,
                        kClientWidth, kClientHeight, parent, nullptr, wc.hInstance, nullptr);
  for (int c = 0; c < kColumns; ++c) {
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = 200;
    column.pszText = const_cast<wchar_t*>(kNames[c]);
    ::SendMessageW(list, LVM_INSERTCOLUMNW, WPARAM(c), reinterpret_cast<LPARAM>(&column));
  }
  g_texts = &texts;
  ::SendMessageW(list, LVM_SETITEMCOUNT, WPARAM(kRows), 0);
  ::SetFocus(list);
  ::UpdateWindow(list);

  // Page Downs, alternating so that neither side meets a warmer machine.
  std::vector<double> gridTimes, listTimes;
  for (int round = 0; round < 2; ++round) {
    const std::vector<double> g = GridPageDowns(grid, pages, 0), l = ListPageDowns(list, pages);
    gridTimes.insert(gridTimes.end(), g.begin(), g.end());
    listTimes.insert(listTimes.end(), l.begin(), l.end());
  }

  // A header click's sort by the text column, beside std::sort of the same texts.
  CSolGridDataSortOrder order;
  order.Add(0, TRUE);
  auto t0 = std::chrono::steady_clock::now();
  grid.SortBy(FALSE, order, FALSE, FALSE, TRUE);
  grid.UpdateWindow();
  const double sortMs = Ms(t0);
  std::vector<std::wstring> copy = texts;
  t0 = std::chrono::steady_clock::now();
  std::sort(copy.begin(), copy.end());
  const double stdSortMs = Ms(t0);

  const double frameMs = 1000.0 / 60.0;
  std::printf("rows %d, columns %d, client %d x %d, page downs %d a side\n", kRows, kColumns, kClientWidth,
              kClientHeight, int(gridTimes.size()));
  std::printf(
      "Page Down with repaint, grid: median %.3f ms (%.2f of a 60 Hz frame), 90th percentile %.3f ms "
      "(%.2f) (target: at most 1)\n",
      Median(gridTimes), Median(gridTimes) / frameMs, Percentile90(gridTimes),
      Percentile90(gridTimes) / frameMs);
  std::printf(
      "Page Down with repaint, list view (owner data): median %.3f ms (%.2f), 90th percentile %.3f ms "
      "(%.2f); grid / list view %.2f\n",
      Median(listTimes), Median(listTimes) / frameMs, Percentile90(listTimes),
      Percentile90(listTimes) / frameMs, Median(listTimes) > 0 ? Median(gridTimes) / Median(listTimes) : 0);
  std::printf(
      "sort by the text column: %.1f ms (target: at most 400), std::sort of the texts %.1f ms, ratio "
      "%.1f\n",
      sortMs, stdSortMs, stdSortMs > 0 ? sortMs / stdSortMs : 0);
  std::printf("a 10-character text cell: %zu bytes (target: at most 160)\n", cellBytes);
  ::DestroyWindow(parent);
  grid.DestroyWindow();
  frame.DestroyWindow();
  return 0;
}
