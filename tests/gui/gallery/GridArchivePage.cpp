// The file: the row sort order and the column sort order (their archive forms), the column and
// row totals (32 bits each), then column by column and row by row a kind byte (0 no cell, 1 a
// base cell, 2 a cell with extents) and the cell's archive form. check_grid_archive.py reads the
// same file with its own reader of these forms.
#include "GridArchivePage.h"

#include <cstdio>
#include <memory>
#include <string>

#include "platform/mfc/base/CArchive.h"
#include "platform/mfc/base/CException.h"
#include "platform/mfc/base/CFile.h"
#include "toolkit/grid/data/CSolGCE.h"
#include "toolkit/grid/data/CSolGridCell.h"
#include "toolkit/grid/data/CSolGridDataProviderMemory.h"

namespace {

constexpr ULONG kGridColumns = 3, kGridRows = 6;
// Files the reader accepts: a hostile total must not make it loop for long.
constexpr ULONG kMaxGridArchiveCells = 1u << 20;

using CHeaderCell = CSolGCE<CSolGridCell>;

CRuntimeClass* HeaderClass() { return &CHeaderCell::classCSolGCE; }

void AppendOrder(std::string& out, const char* name, const CSolGridDataSortOrder& order) {
  out += name;
  for (int i = 0; i < order.GetCount(); ++i)
    out += " " + std::to_string(order.GetAt(i).index) + (order.GetAt(i).ascending ? ":asc" : ":desc");
  out += "\n";
}

void AppendCell(std::string& out, ULONG col, ULONG row, CSolGridCell* cell) {
  char line[200];
  if (!cell) {
    std::snprintf(line, sizeof line, "cell %lu %lu none\n", col, row);
    out += line;
    return;
  }
  std::snprintf(line, sizeof line, "cell %lu %lu style %08lx ex %08lx icon %d data %lu", col, row,
                (unsigned long)cell->GetStyle(), (unsigned long)cell->GetStyleEx(), cell->GetIconIndex(),
                (unsigned long)cell->GetUserData());
  out += line;
  if (cell->IsKindOf(HeaderClass())) {
    INT v[5] = {};
    cell->GetExtent(v[0], 0), cell->GetExtent(v[1], -1), cell->GetExtent(v[2], 1);
    cell->GetExtentSpacing(v[3], TRUE), cell->GetExtentSpacing(v[4], FALSE);
    std::snprintf(line, sizeof line, " extents %d %d %d %d %d", v[0], v[1], v[2], v[3], v[4]);
    out += line;
  }
  out += "\n";
}

std::string Describe(CSolGridDataProvider& provider) {
  std::string out;
  CSolGridDataSortOrder rows, columns;
  provider.GetSortOrder(rows, FALSE);
  provider.GetSortOrder(columns, TRUE);
  AppendOrder(out, "rows-order", rows);
  AppendOrder(out, "columns-order", columns);
  out += "size " + std::to_string(provider.GetColumnTotal()) + " " + std::to_string(provider.GetRowTotal()) +
         "\n";
  for (ULONG c = 0; c < provider.GetColumnTotal(); ++c)
    for (ULONG r = 0; r < provider.GetRowTotal(); ++r) AppendCell(out, c, r, provider.GetCell(c, r));
  return out;
}

// Row 0 holds header cells with extents; below them check boxes, checked or not, that the rows
// are sorted by (a base cell orders by its check kind and state), and a user datum per row.
void Fill(CSolGridDataProviderMemory& provider) {
  provider.InsertColumns(0, kGridColumns);
  provider.InsertRows(0, kGridRows);
  provider.SetReservedCounts(0, 1);
  for (ULONG c = 0; c < kGridColumns; ++c) {
    CHeaderCell header;
    header.SetExtent(int(60 + 10 * c), 0);
    header.SetExtent(20, -1);
    header.SetExtent(400, 1);
    header.SetExtentSpacing(2, TRUE);
    header.SetExtentSpacing(int(c), FALSE);
    header.ModifyStyle(CSolGridCell::kSortArrow, 0);
    provider.SetCellRange(c, 0, 1, 1, &header, true);
  }
  static const DWORD kChecks[] = {0x90000, 0x10000, 0x30000, 0x10000, 0x90000};
  for (ULONG r = 1; r < kGridRows; ++r) {
    CSolGridCell cell;
    cell.ModifyStyle(kChecks[r - 1] | (r % 2 ? DWORD(CSolGridCell::kAlignRight) : 0), 0);
    cell.SetIconIndex(int(r) - 2);
    cell.SetUserData(1000 + r);
    provider.SetCellRange(0, r, 1, 1, &cell, true);
    cell.ModifyStyleEx(CSolGridCell::kExNoText, 0);
    provider.SetCellRange(2, r, 1, 1, &cell, true);
  }
  CSolGridDataSortOrder byChecks;
  byChecks.Add(0, TRUE);
  byChecks.Add(2, FALSE);
  provider.SetSortOrder(byChecks, FALSE);
  CSolGridDataSortOrder byRow;
  byRow.Add(1, FALSE);
  provider.SetSortOrder(byRow, TRUE);
}

void Store(CSolGridDataProvider& provider, CArchive& ar) {
  CSolGridDataSortOrder rows, columns;
  provider.GetSortOrder(rows, FALSE);
  provider.GetSortOrder(columns, TRUE);
  rows.Serialize(ar);
  columns.Serialize(ar);
  ar << DWORD(provider.GetColumnTotal()) << DWORD(provider.GetRowTotal());
  for (ULONG c = 0; c < provider.GetColumnTotal(); ++c)
    for (ULONG r = 0; r < provider.GetRowTotal(); ++r) {
      CSolGridCell* cell = provider.GetCell(c, r);
      const BYTE kind = !cell ? 0 : cell->IsKindOf(HeaderClass()) ? 2 : 1;
      ar << kind;
      if (cell) cell->Serialize(ar);
    }
}

// Loads into a fresh provider; the archive's exceptions go to the caller.
void Load(CSolGridDataProviderMemory& provider, CArchive& ar) {
  CSolGridDataSortOrder rows, columns;
  rows.Serialize(ar);
  columns.Serialize(ar);
  DWORD nColumns = 0, nRows = 0;
  ar >> nColumns >> nRows;
  // Every cell takes at least its kind byte.
  if (uint64_t(nColumns) * nRows > kMaxGridArchiveCells || uint64_t(nColumns) * nRows > ar.GetBytesLeft())
    AfxThrowArchiveException(CArchiveException::endOfFile);
  if (!provider.InsertColumns(0, nColumns) || !provider.InsertRows(0, nRows))
    AfxThrowArchiveException(CArchiveException::badIndex);
  for (ULONG c = 0; c < nColumns; ++c)
    for (ULONG r = 0; r < nRows; ++r) {
      BYTE kind = 0;
      ar >> kind;
      if (kind == 0) continue;
      if (kind > 2) AfxThrowArchiveException(CArchiveException::badClass);
      CSolGridCell* cell = provider.GetCell(c, r, kind == 2 ? HeaderClass() : RUNTIME_CLASS(CSolGridCell));
      if (!cell) AfxThrowMemoryException();
      cell->Serialize(ar);
    }
  // The orders as stored: no sort again, the cells are already in their order.
  ULONG reserved = 0;
  provider.GetReservedCounts(nullptr, &reserved);
  if (!rows.IsValid() || !provider.IsSortOrderInRange(rows, FALSE) || !columns.IsValid() ||
      !provider.IsSortOrderInRange(columns, TRUE))
    AfxThrowArchiveException(CArchiveException::badIndex);
  provider.SetReservedCounts(nColumns, nRows);  // nothing to sort: every item reserved
  provider.SetSortOrder(rows, FALSE);
  provider.SetSortOrder(columns, TRUE);
  provider.SetReservedCounts(0, reserved);
}

bool Report(const std::string& text, LPCWSTR lpszReport) {
  if (lpszReport && *lpszReport) {
    FILE* f = _wfopen(lpszReport, L"wb");
    if (!f) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
  }
  DWORD written = 0;
  return ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text.data(), DWORD(text.size()), &written, nullptr) !=
         0;
}

}  // namespace

int RunGridArchive(LPCWSTR lpszMode, LPCWSTR lpszFile, LPCWSTR lpszReport) {
  const std::wstring mode = lpszMode ? lpszMode : L"";
  try {
    CSolGridDataProviderMemory provider;
    if (mode == L"write") {
      Fill(provider);
      CFile file(lpszFile, CFile::modeCreate | CFile::modeWrite);
      CArchive ar(&file, CArchive::store);
      Store(provider, ar);
      ar.Close();
      file.Close();
    } else if (mode == L"read") {
      CFile file(lpszFile, CFile::modeRead);
      CArchive ar(&file, CArchive::load);
      Load(provider, ar);
    } else {
      return 2;
    }
    return Report(Describe(provider), lpszReport) ? 0 : 1;
  } catch (CException* e) {
    e->Delete();
    Report("error: the archive could not be " + std::string(mode == L"read" ? "read" : "written") + "\n",
           lpszReport);
    return 1;
  }
}
