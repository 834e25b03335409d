/*
 * Exercises the memory provider as a grid would: inserting, removing and moving columns and rows,
 * filling cells, keeping icons and texts, and sorting by several keys. Put and TextAt write and
 * read cells as text, while Keys and Indexes build and read sort orders. RecordingEvents captures
 * what a sort or move reports, and CountingProvider counts comparisons. Further tests make an
 * allocation fail midway, replay the reported swaps, compare the two ways of sorting and measure
 * memory per cell. Columns must exist before cells can be put, since each column holds its own
 * table of rows.
 */
#include "toolkit/grid/data/CSolGridDataProviderMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/ProcessMemoryParts.h"
#include "toolkit/foundation/command/CSolCmdIcon.h"
#include "toolkit/grid/data/CSolAlloc.h"
#include "toolkit/grid/data/CSolGridCell.h"
#include "toolkit/grid/data/tests/GridTestCells.h"

namespace {

// Records what a provider reports.
struct RecordingEvents : CSolGridDataProvider::IDataProviderEvents {
  struct Swap {
    BOOL columns;
    ULONG first, second, counter;
  };
  void OnSortBegin(BOOL bColumns) override { log.push_back(bColumns ? "begin columns" : "begin rows"); }
  void OnSortEnd(BOOL bColumns) override { log.push_back(bColumns ? "end columns" : "end rows"); }
  // Swaps are kept apart from the log, so a test can compare the log with an exact list however
  // many swaps a sort makes.
  void OnItemsSwap(BOOL bColumns, ULONG nFirst, ULONG nSecond, ULONG nCounter) override {
    swaps.push_back({bColumns, nFirst, nSecond, nCounter});
  }
  void OnItemMove(BOOL bColumns, ULONG nFrom, ULONG nTo) override {
    log.push_back((bColumns ? "move column " : "move row ") + std::to_string(nFrom) + " " +
                  std::to_string(nTo));
  }
  std::vector<std::string> log;
  std::vector<Swap> swaps;
};

// A provider that counts its comparisons.
class CountingProvider : public CSolGridDataProviderMemory {
public:
  // Besides counting, this override makes the class a derived provider, whose sorts call
  // CompareItems at each step instead of ranking the cells first.
  int CompareItems(ULONG a, ULONG b, BOOL bColumns, const CSolGridDataSortOrder& order) override {
    ++compares;
    return CSolGridDataProviderMemory::CompareItems(a, b, bColumns, order);
  }
  long compares = 0;
};

// Each pair is an index and whether it sorts ascending; earlier pairs take precedence. Nothing is
// checked here, so tests can pass repeated or missing indexes on to SetSortOrder.
CSolGridDataSortOrder Keys(std::initializer_list<std::pair<int, bool>> keys) {
  CSolGridDataSortOrder order;
  for (const auto& key : keys) order.Add(key.first, key.second);
  return order;
}

// Directions are dropped; only the indexes and their order of precedence are returned.
std::vector<int> Indexes(const CSolGridDataProvider& provider, BOOL bColumns) {
  CSolGridDataSortOrder order;
  provider.GetSortOrder(order, bColumns);
  std::vector<int> out;
  for (int i = 0; i < order.GetCount(); ++i) out.push_back(order.GetAt(i).index);
  return out;
}

// A missing cell and a cell with an empty text both give an empty string, so tests that must tell
// them apart call GetCell.
CString TextAt(CSolGridDataProvider& provider, ULONG col, ULONG row) {
  CString text;
  if (CSolGridCell* cell = provider.GetCell(col, row)) cell->GetText(text);
  return text;
}

// The value dies on return, yet later reads find its text, because the provider stores its own
// copy. The result is not checked, so a refused write shows up only when the cell is read.
void Put(CSolGridDataProvider& provider, ULONG col, ULONG row, LPCWSTR text) {
  GridTestTextCell value = Text(text);
  provider.SetCellRange(col, row, 1, 1, &value, true);
}

TEST(GridDataProvider, EdgeCases) {
  struct Case {
    const char* name;
    std::function<void(CountingProvider&, RecordingEvents&)> run;
  };
  const Case cases[] = {
      {"columns are appended at the total and refused above it",
       [](CountingProvider& p, RecordingEvents&) {
         EXPECT_TRUE(p.InsertColumns(0, 2));
         // Index 2 equals the total and appends, giving 3 columns; index 4 would then leave a gap
         // and is refused.
         EXPECT_TRUE(p.InsertColumns(2, 1));
         EXPECT_FALSE(p.InsertColumns(4, 1));
         EXPECT_EQ(p.GetColumnTotal(), 3u);
         EXPECT_TRUE(p.InsertColumns(9, 0)) << "none to insert";
       }},
      {"rows without columns are counted; new columns get tables of that many rows",
       [](CountingProvider& p, RecordingEvents&) {
         EXPECT_TRUE(p.InsertRows(5, 10)) << "no index check without columns";
         EXPECT_EQ(p.GetRowTotal(), 10u);
         EXPECT_TRUE(p.InsertColumns(0, 2));
         // Row 9 is the last of the 10 rows counted before any column existed, so this write
         // proves that the new table has full length.
         Put(p, 1, 9, L"last");
         EXPECT_EQ(TextAt(p, 1, 9), CString(L"last"));
         EXPECT_FALSE(p.InsertRows(11, 1));
         // An insert at 0 moves the text from row 9 to row 10.
         EXPECT_TRUE(p.InsertRows(0, 1));
         EXPECT_EQ(TextAt(p, 1, 10), CString(L"last")) << "rows move up past an insert";
       }},
      {"removing every row keeps the columns with empty tables",
       [](CountingProvider& p, RecordingEvents&) {
         p.InsertColumns(0, 3);
         p.InsertRows(0, 4);
         Put(p, 2, 3, L"x");
         EXPECT_TRUE(p.RemoveRows(0, 4));
         EXPECT_EQ(p.GetColumnTotal(), 3u);
         EXPECT_EQ(p.GetRowTotal(), 0u);
         // New rows start empty; the cells removed before do not come back.
         EXPECT_TRUE(p.InsertRows(0, 2));
         EXPECT_EQ(p.GetCell(2, 1), nullptr);
         EXPECT_TRUE(p.RemoveColumns(0, 3));
         EXPECT_EQ(p.GetRowTotal(), 2u) << "removing every column keeps the rows";
       }},
      {"removing rows 2 and 3 of 10 renumbers the column order",
       [](CountingProvider& p, RecordingEvents&) {
         p.InsertColumns(0, 2);
         p.InsertRows(0, 10);
         // Columns are sorted by rows, so their keys are row numbers. Removing rows 2 and 3 leaves
         // key 1 alone, drops key 3 and turns key 7 into 5.
         EXPECT_TRUE(p.SetSortOrder(Keys({{1, true}, {3, true}, {7, false}}), TRUE));
         EXPECT_TRUE(p.RemoveRows(2, 2));
         EXPECT_EQ(Indexes(p, TRUE), (std::vector<int>{1, 5}));
         // Eight rows remain, 0 to 7: row 8 does not exist, and two rows from 7 on would reach
         // past the end.
         EXPECT_FALSE(p.RemoveRows(8, 1));
         EXPECT_FALSE(p.RemoveRows(7, 2));
       }},
      {"GetCell with find-default stores nothing without a default and one copy with it",
       [](CountingProvider& p, RecordingEvents&) {
         p.InsertColumns(0, 2);
         p.InsertRows(0, 3);
         // The fourth argument asks for the default cell to fill an empty place; the fifth chooses
         // the column's default (true) or the row's (false).
         EXPECT_EQ(p.GetCell(0, 1, nullptr, true, true), nullptr);
         EXPECT_EQ(p.GetCell(0, 1), nullptr);
         GridTestTextCell def = Text(L"default");
         EXPECT_TRUE(p.SetColumnDefaultCell(0, &def));
         // The cell handed out is a copy of the default stored at that place, so changing it
         // leaves the default alone, and later calls find it even without asking for defaults.
         CSolGridCell* made = p.GetCell(0, 1, nullptr, true, true);
         ASSERT_NE(made, nullptr);
         EXPECT_NE(made, p.GetColumnDefaultCell(0));
         EXPECT_EQ(made->GetDataProvider(), &p);
         EXPECT_EQ(p.GetCell(0, 1, nullptr, true, true), made) << "the same object the second time";
         EXPECT_EQ(p.GetCell(0, 1), made);
         EXPECT_EQ(p.GetCell(0, 2, nullptr, true, false), nullptr) << "the row's default is asked";
         EXPECT_EQ(p.GetCell(2, 0, nullptr, true, true), nullptr) << "out of range";
         EXPECT_FALSE(p.SetRowDefaultCell(2, nullptr)) << "no default to remove";
         // Passing the stored default back in must work, so the provider may not destroy the old
         // cell while it still needs the new one.
         EXPECT_TRUE(p.SetColumnDefaultCell(0, p.GetColumnDefaultCell(0))) << "the stored cell itself";
         EXPECT_TRUE(p.SetColumnDefaultCell(0, nullptr));
         // Given a class, GetCell fills the empty place with a new cell of that class, with no
         // default involved.
         CSolGridCell* typed = p.GetCell(1, 0, RUNTIME_CLASS(GridTestTextCell));
         ASSERT_NE(typed, nullptr);
         EXPECT_TRUE(typed->IsKindOf(RUNTIME_CLASS(GridTestTextCell)));
       }},
      {"SetCellRange counts what it sets, replaces and clears",
       [](CountingProvider& p, RecordingEvents&) {
         p.InsertColumns(0, 3);
         p.InsertRows(0, 4);
         // The 99 shows that the count is written even when nothing happens.
         ULONG count = 99;
         EXPECT_TRUE(p.SetCellRange(0, 0, 3, 4, nullptr, false, nullptr, true, true, &count));
         EXPECT_EQ(count, 0u) << "no cells, no value: nothing";
         GridTestTextCell value = Text(L"v");
         EXPECT_TRUE(p.SetCellRange(1, 1, 2, 2, &value, false, nullptr, true, true, &count));
         EXPECT_EQ(count, 4u);
         EXPECT_EQ(TextAt(p, 2, 2), CString(L"v"));
         GridTestTextCell other = Text(L"w");
         // Column 2 already has cells in rows 1 and 2, so two are replaced and two are new; both
         // kinds count, giving 4.
         EXPECT_TRUE(p.SetCellRange(2, 0, 1, 4, &other, true, nullptr, true, true, &count));
         EXPECT_EQ(count, 4u);
         // A null value clears. Two cells are left in column 1 and four in column 2, hence 6.
         EXPECT_TRUE(p.SetCellRange(0, 0, 3, 4, nullptr, false, nullptr, true, true, &count));
         EXPECT_EQ(count, 6u);
         // An empty range is refused rather than treated as nothing to do, and so is one that
         // starts at column 2 of 3 and is two wide.
         EXPECT_FALSE(p.SetCellRange(0, 0, 0, 4, &value, false, nullptr, true, true, &count));
         EXPECT_FALSE(p.SetCellRange(2, 0, 2, 1, &value, false, nullptr, true, true, &count));
       }},
      {"a row sort with 2 reserved rows of 2 fails and of 3 compares nothing",
       [](CountingProvider& p, RecordingEvents& events) {
         p.InsertColumns(0, 1);
         p.InsertRows(0, 2);
         // The FALSE does not mean refusal: the counts read back below show that the 2 was stored.
         EXPECT_FALSE(p.SetReservedCounts(0, 2)) << "the grid adjusts its storage itself";
         ULONG cols = 9, rows = 9;
         p.GetReservedCounts(&cols, &rows);
         EXPECT_EQ(cols, 0u);
         EXPECT_EQ(rows, 2u);
         // The order itself is accepted although both rows are reserved; only the explicit Sort
         // reports that there is nothing to sort.
         EXPECT_TRUE(p.SetSortOrder(Keys({{0, true}}), FALSE, &events));
         EXPECT_FALSE(p.Sort(FALSE, &events));
         // With three rows and two reserved, a single row is left, so the sort succeeds without
         // comparing.
         p.InsertRows(2, 1);
         const long before = p.compares;
         EXPECT_TRUE(p.Sort(FALSE, &events));
         EXPECT_EQ(p.compares, before);
       }},
      {"an equal sort order sorts nothing; a repeated key is refused",
       [](CountingProvider& p, RecordingEvents& events) {
         p.InsertColumns(0, 2);
         p.InsertRows(0, 5);
         EXPECT_TRUE(p.SetSortOrder(Keys({{1, false}}), FALSE, &events));
         // The two entries are the begin and end of one sort. Setting the same order again must
         // add neither entries nor comparisons.
         EXPECT_EQ(events.log.size(), 2u);
         const long before = p.compares;
         EXPECT_TRUE(p.SetSortOrder(Keys({{1, false}}), FALSE, &events));
         EXPECT_EQ(p.compares, before);
         EXPECT_EQ(events.log.size(), 2u);
         // A key counts as repeated only if both index and direction match, so column 1 may appear
         // once in each direction.
         EXPECT_FALSE(p.SetSortOrder(Keys({{1, true}, {1, true}}), FALSE, &events));
         EXPECT_TRUE(p.SetSortOrder(Keys({{1, true}, {1, false}}), FALSE, &events)) << "both directions pass";
         EXPECT_FALSE(p.SetSortOrder(Keys({{2, true}}), FALSE, &events)) << "no column 2";
       }},
      {"MoveItem to the same or the next place reports nothing",
       [](CountingProvider& p, RecordingEvents& events) {
         p.InsertColumns(0, 4);
         p.InsertRows(0, 1);
         for (ULONG c = 0; c < 4; ++c) Put(p, c, 0, std::to_wstring(c).c_str());
         EXPECT_TRUE(p.MoveItem(TRUE, 1, 1, &events));
         // The target is a place counted before the item is taken out, so moving 1 to 2 puts it
         // back where it was.
         EXPECT_TRUE(p.MoveItem(TRUE, 1, 2, &events));
         EXPECT_TRUE(events.log.empty());
         // Item 0 lands in front of the item at place 3: 0123 becomes 1203.
         EXPECT_TRUE(p.MoveItem(TRUE, 0, 3, &events));
         EXPECT_EQ(events.log, (std::vector<std::string>{"move column 0 3"}));
         std::wstring order;
         for (ULONG c = 0; c < 4; ++c) order += TextAt(p, c, 0).GetString();
         EXPECT_EQ(order, L"1203");
         EXPECT_FALSE(p.MoveItem(TRUE, 4, 0, &events));
         EXPECT_FALSE(p.MoveItem(TRUE, 0, 5, &events));
       }},
      {"icons: -1 appends, (0, -1) removes all",
       [](CountingProvider& p, RecordingEvents&) {
         CSolCmdIcon icon;
         // With TRUE the same local icon can be inserted repeatedly and stays the caller's; with
         // FALSE the provider takes over the heap object.
         EXPECT_EQ(p.InsertIcon(&icon, -1, TRUE), 0);
         EXPECT_EQ(p.InsertIcon(&icon, -1, TRUE), 1);
         EXPECT_EQ(p.InsertIcon(&icon, 7, TRUE), 2) << "past the end appends";
         EXPECT_EQ(p.InsertIcon(new CSolCmdIcon, 0, FALSE), 0) << "owned from then on";
         EXPECT_EQ(p.InsertIcon(nullptr), -1);
         EXPECT_EQ(p.GetIconCount(), 4);
         // Starting at the count removes nothing and returns 0, as does a count of 0; a count of
         // -1 takes everything from the start index on.
         EXPECT_EQ(p.RemoveIcons(4, 1), 0);
         EXPECT_EQ(p.RemoveIcons(1, 0), 0);
         EXPECT_EQ(p.RemoveIcons(0, -1), 4);
         EXPECT_EQ(p.GetIconCount(), 0);
         EXPECT_EQ(p.GetIcon(0), nullptr);
       }},
      {"totals past 2^31 - 1 or tables past the cap are refused and change nothing",
       [](CountingProvider& p, RecordingEvents&) {
         EXPECT_TRUE(p.InsertColumns(0, 2));
         EXPECT_TRUE(p.InsertRows(0, 3));
         EXPECT_FALSE(p.InsertRows(0, 0x7FFFFFFF));
         // With 8-byte pointers, 0x10000000 rows need 2^31 bytes for each column. The row total
         // alone would be acceptable, so this tests the cap on table size.
         EXPECT_FALSE(p.InsertRows(0, 0x10000000)) << "a row table of 2 GiB";
         // In 32 bits, 2 + 0xFFFFFFFF wraps round to 1, so a check on the plain sum would let this
         // through.
         EXPECT_FALSE(p.InsertColumns(0, 0xFFFFFFFF));
         EXPECT_EQ(p.GetRowTotal(), 3u);
         EXPECT_EQ(p.GetColumnTotal(), 2u);
         // Writing to the last cell shows that the refused inserts left the tables usable, not
         // only the totals unchanged.
         Put(p, 1, 2, L"still here");
         EXPECT_EQ(TextAt(p, 1, 2), CString(L"still here"));
       }},
      {"texts are rounded to the granularity",
       [](CountingProvider& p, RecordingEvents&) {
         EXPECT_EQ(p.AllocText(0), nullptr);
         LPWSTR text = p.AllocText(5);
         ASSERT_NE(text, nullptr);
         EXPECT_EQ(p.GetTextAllocator()->GetSize(text), 64u) << "32 characters of 2 bytes";
         p.FreeText(text);
         p.FreeText(nullptr);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh provider and recorder, so none depends on another. A failed ASSERT
    // inside a case leaves only its lambda, and the remaining cases still run.
    CountingProvider provider;
    RecordingEvents events;
    c.run(provider, events);
  }
}

// A plain allocator whose reallocations fail from a chosen one on, once.
class FailingArrays : public CSolAlloc {
public:
  FailingArrays() : CSolAlloc(1, FALSE, nullptr, TRUE) {}
  void* ReallocRaw(void* pv, SIZE_T cb) override {
    // failAt counts calls down. With 2, the first call passes and the second returns null; the
    // counter then rests at 0 and later calls succeed, so the provider can still undo its work.
    if (failAt > 0 && --failAt == 0) return nullptr;
    return CSolAlloc::ReallocRaw(pv, cb);
  }
  int failAt = 0;
};

TEST(GridDataProvider, AFailedRowInsertBringsEveryTableBack) {
  // The test keeps its own reference, so the allocator outlives the provider and its blocks can be
  // counted after the inner scope ends. Release then gives that reference up.
  FailingArrays* arrays = new FailingArrays;
  {
    CSolGridDataProviderMemory provider(nullptr, nullptr, arrays, 32);
    provider.InsertColumns(0, 3);
    provider.InsertRows(0, 4);
    // Each cell's text is its own column and row, so a table that was shifted and not restored
    // shows up as a wrong text.
    for (ULONG c = 0; c < 3; ++c)
      for (ULONG r = 0; r < 4; ++r)
        Put(provider, c, r, (std::to_wstring(c) + L"," + std::to_wstring(r)).c_str());
    // The tables grow from the last column to the first: the middle one fails.
    arrays->failAt = 2;
    // Column 2 has already grown when column 1 fails, so the provider must bring it back; column 0
    // has not been touched.
    EXPECT_FALSE(provider.InsertRows(1, 1000));
    EXPECT_EQ(provider.GetRowTotal(), 4u);
    for (ULONG c = 0; c < 3; ++c)
      for (ULONG r = 0; r < 4; ++r)
        EXPECT_EQ(TextAt(provider, c, r), CString((std::to_wstring(c) + L"," + std::to_wstring(r)).c_str()));
    // Two rows inserted at 1 move the old row 1 to row 3, which is why "2,1" is read there, and
    // row 1 is new and empty.
    ASSERT_TRUE(provider.InsertRows(1, 2));
    EXPECT_EQ(TextAt(provider, 2, 3), CString(L"2,1"));
    EXPECT_EQ(provider.GetCell(0, 1), nullptr);
  }
  EXPECT_EQ(arrays->GetCore().GetBlockCount(), 0u) << "every table given back";
  arrays->Release();
}

TEST(GridDataProvider, SortsRowsByTwoKeysAndReportsEverySwap) {
  constexpr ULONG kRows = 1000;
  CSolGridDataProviderMemory provider;
  provider.InsertColumns(0, 3);
  provider.InsertRows(0, kRows);
  // The fixed seed gives the same rows in each run, so a failure can be repeated.
  std::mt19937 rng(135);
  struct Row {
    int a, b, id;
  };
  std::vector<Row> rows;
  wchar_t text[16];
  for (ULONG r = 0; r < kRows; ++r) {
    const Row row{int(rng() % 10), int(rng() % 100), int(r)};
    rows.push_back(row);
    // Cells compare as text, so numbers are padded with zeros: "02" sorts before "10", where "2"
    // would not.
    swprintf(text, 16, L"%02d", row.a);
    Put(provider, 0, r, text);
    swprintf(text, 16, L"%03d", row.b);
    Put(provider, 1, r, text);
    swprintf(text, 16, L"%05d", row.id);
    Put(provider, 2, r, text);
  }
  RecordingEvents events;
  ASSERT_TRUE(provider.SetSortOrder(Keys({{0, true}, {1, false}}), FALSE, &events));
  EXPECT_EQ(events.log, (std::vector<std::string>{"begin rows", "end rows"}));
  ASSERT_FALSE(events.swaps.empty());

  std::vector<Row> want = rows;
  // This is the expected order: a ascending, then b descending. Rows equal in both keys may come
  // out in either order, so only a and b are compared with it, never the id.
  std::stable_sort(want.begin(), want.end(),
                   [](const Row& x, const Row& y) { return x.a != y.a ? x.a < y.a : x.b > y.b; });
  for (ULONG r = 0; r < kRows; ++r) {
    const int a = _wtoi(TextAt(provider, 0, r).GetString());
    const int b = _wtoi(TextAt(provider, 1, r).GetString());
    const int id = _wtoi(TextAt(provider, 2, r).GetString());
    ASSERT_EQ(a, want[r].a) << r;
    ASSERT_EQ(b, want[r].b) << r;
    // Whole rows move: the third column stayed with its keys.
    ASSERT_EQ(rows[size_t(id)].a, a);
    ASSERT_EQ(rows[size_t(id)].b, b);
  }
  // The counter runs, and the swaps replayed on the keys sort them.
  std::vector<Row> replay = rows;
  // Applying the swaps in the order reported must turn the original rows into the provider's
  // result, ties included. A listener that mirrors rows by these events relies on this, so no swap
  // may go missing or be reported out of order.
  for (size_t i = 0; i < events.swaps.size(); ++i) {
    ASSERT_EQ(events.swaps[i].counter, ULONG(i));
    ASSERT_FALSE(events.swaps[i].columns);
    std::swap(replay[events.swaps[i].first], replay[events.swaps[i].second]);
  }
  for (ULONG r = 0; r < kRows; ++r) ASSERT_EQ(replay[r].id, _wtoi(TextAt(provider, 2, r).GetString()));
}

// The provider ranks each key's cells once and sorts by the ranks; a derived provider sorts by
// asking the cells at every step. Both make the same swaps: texts that compare through their
// VARIANT (the system's word order: case, hyphens, accents, digits) with duplicates, the ties
// decided by a second key.
TEST(GridDataProvider, RankedSortsSwapAsSortsThatAskTheCells) {
  static const wchar_t* const kWords[] = {
      L"apple", L"Apple",       L"APPLE",  L"banana",      L"co-op",   L"coop", L"Zebra",
      L"zebra", L"\u00E9clair", L"eclair", L"10",          L"9",       L"a b",  L"a-b",
      L"",      L"_x",          L"\u3042", L"stra\u00DFe", L"strasse", L"Ab",   L"aB"};
  constexpr ULONG kRows = 600;
  std::mt19937 rng(12);
  std::vector<std::pair<int, int>> values;
  // 7919 is prime and shares no factor with 600, so the second values are a permutation of 0 to
  // 599. No two rows tie on both keys, and each value identifies its row.
  for (ULONG r = 0; r < kRows; ++r)
    values.emplace_back(int(rng() % std::size(kWords)), int(r * 7919 % kRows));
  auto fill = [&](CSolGridDataProviderMemory& provider) {
    provider.InsertColumns(0, 2);
    provider.InsertRows(0, kRows);
    wchar_t text[16];
    for (ULONG r = 0; r < kRows; ++r) {
      // Without a buffer of its own the cell compares through its VARIANT, which brings in the
      // system's word order instead of the ordinal one.
      GridTestTextCell word = Text(kWords[values[r].first], false);
      provider.SetCellRange(0, r, 1, 1, &word, true);
      swprintf(text, 16, L"%04d", values[r].second);
      Put(provider, 1, r, text);
    }
  };
  // Only the first key changes direction; the second stays descending.
  for (bool ascending : {true, false}) {
    CSolGridDataProviderMemory ranked;
    CountingProvider asking;
    fill(ranked);
    fill(asking);
    RecordingEvents rankedEvents, askingEvents;
    ASSERT_TRUE(ranked.SetSortOrder(Keys({{0, ascending}, {1, false}}), FALSE, &rankedEvents));
    ASSERT_TRUE(asking.SetSortOrder(Keys({{0, ascending}, {1, false}}), FALSE, &askingEvents));
    // More comparisons than rows shows that this provider really took the other path; otherwise
    // two identical sorts would be compared.
    EXPECT_GT(asking.compares, long(kRows)) << "the derived provider asked the cells";
    // The sizes must match first, because the loop indexes both lists by the same i.
    ASSERT_EQ(rankedEvents.swaps.size(), askingEvents.swaps.size());
    for (size_t i = 0; i < askingEvents.swaps.size(); ++i) {
      ASSERT_EQ(rankedEvents.swaps[i].first, askingEvents.swaps[i].first) << i;
      ASSERT_EQ(rankedEvents.swaps[i].second, askingEvents.swaps[i].second) << i;
    }
    // Column 1 is unique, so equal texts there mean that the same row ended up in the same place.
    for (ULONG r = 0; r < kRows; ++r) ASSERT_EQ(TextAt(ranked, 1, r), TextAt(asking, 1, r)) << r;
  }
}

TEST(GridDataProvider, ColumnSortsSwapColumnsAndRenumberTheRowOrder) {
  CSolGridDataProviderMemory provider;
  provider.InsertColumns(0, 3);
  provider.InsertRows(0, 1);
  Put(provider, 0, 0, L"c");
  Put(provider, 1, 0, L"a");
  Put(provider, 2, 0, L"b");
  // This order names column 0 as its key; with a single row it moves nothing, but the provider
  // must keep it up to date from here on.
  provider.SetSortOrder(Keys({{0, true}}), FALSE);  // rows by column 0
  RecordingEvents events;
  // Sorting the columns by row 0 turns c, a, b into a, b, c. The column with c moves from 0 to 2,
  // so the row key has to become 2.
  ASSERT_TRUE(provider.SetSortOrder(Keys({{0, true}}), TRUE, &events));
  std::wstring order;
  for (ULONG c = 0; c < 3; ++c) order += TextAt(provider, c, 0).GetString();
  EXPECT_EQ(order, L"abc");
  EXPECT_EQ(Indexes(provider, FALSE), (std::vector<int>{2})) << "the row key followed its column";
}

TEST(GridDataProvider, CellsCostAtMostTwiceTheirObject) {
  constexpr ULONG kRows = 100000, kColumns = 4;
  // Memory is measured as the growth of the busy C runtime heap, so anything else allocated
  // between two readings would distort the result.
  const unsigned long long start = MeasureProcessMemory().crtHeapBusy;
  unsigned long long pooled = 0;
  {
    CSolGridDataProviderMemory provider;
    provider.InsertColumns(0, kColumns);
    provider.InsertRows(0, kRows);
    CSolGridCell value;
    ASSERT_TRUE(provider.SetCellRange(0, 0, kColumns, kRows, &value, true));
    // The reading is taken while the provider is alive, so it includes its tables and bookkeeping
    // as well as the 400,000 cells.
    pooled = MeasureProcessMemory().crtHeapBusy - start;
    EXPECT_NE(provider.GetCell(3, kRows - 1), nullptr);
  }
  std::vector<CSolGridCell*> cells;
  // Reserving before the second reading keeps the vector's buffer out of it; one pointer per cell
  // is added below instead, to match the provider's row tables.
  cells.reserve(kRows * kColumns);
  const unsigned long long before = MeasureProcessMemory().crtHeapBusy;
  for (ULONG i = 0; i < kRows * kColumns; ++i) cells.push_back(new CSolGridCell);
  const unsigned long long plain =
      MeasureProcessMemory().crtHeapBusy - before + kRows * kColumns * sizeof(void*);
  for (CSolGridCell* cell : cells) delete cell;
  const double perPooled = double(pooled) / (kRows * kColumns);
  const double perNew = double(plain) / (kRows * kColumns);
  std::printf(
      "bytes per cell: provider %.1f (slot, bitmap, row-table entry), one new each %.1f (with a pointer), "
      "object %u\n",
      perPooled, perNew, unsigned(sizeof(CSolGridCell)));
  // A reading of 0 would pass the upper limit below, so it is ruled out first. Only the provider's
  // figure is tested; the cost with new is printed for comparison.
  EXPECT_GT(pooled, 0u);
  EXPECT_LE(perPooled, 2.0 * sizeof(CSolGridCell));
}

}  // namespace
