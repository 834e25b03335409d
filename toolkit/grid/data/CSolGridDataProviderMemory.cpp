/*
 * Stores the grid as an array of column pointers, each leading to an array of cell pointers
 * indexed by row; a null column entry means that its row table was not made yet, and a null cell
 * entry means an empty cell. Cells, texts and pointer arrays come from three allocators, which may
 * be one and the same object. Inserting, removing, swapping and moving shift pointers, never cell
 * contents, and then renumber the sort order whose keys name the shifted dimension. Sorting
 * compares ranks worked out beforehand where it can, and the cells themselves otherwise.
 */
#include "toolkit/grid/data/CSolGridDataProviderMemory.h"

#include <objidl.h>

#include <cmath>
#include <cstring>
#include <cwchar>
#include <functional>
#include <new>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/mfc/base/CException.h"
#include "toolkit/grid/data/CSolAlloc.h"
#include "toolkit/grid/data/CSolGridCell.h"
#include "toolkit/grid/rules/GridQuickSort.h"
#include "toolkit/grid/rules/GridSortRanks.h"
#include "toolkit/grid/rules/GridTableRules.h"

using namespace kv::toolkit;

IMPLEMENT_DYNAMIC(CSolGridDataProviderMemory, CSolGridDataProviderBL)

namespace {

// Column entries and row entries are both plain pointers, so one size serves every table
// computation below.
constexpr ULONG kEntryBytes = sizeof(void*);
// The style bits by which equal values are ordered: the check box kind and the checked bit.
constexpr DWORD kSortStyleMask = 0x000B0000;

// Throws instead of returning null, so the constructor needs no checks. The reference returned
// belongs to the caller.
IMalloc* MakeAllocator(UINT nItemsPerBlock) {
  CSolAlloc* alloc = CSolAlloc::Create(nItemsPerBlock, FALSE, nullptr, TRUE);
  if (!alloc) AfxThrowMemoryException();
  return alloc;
}

// What a sorted cell's value looks like to the guess that ranks start from (RankGridItems): cheap
// to order, and mostly in the order the cells' own comparison gives. Only the ranks' cost
// depends on it, never their answers.
struct SortGuess {
  uint64_t key = 0;  // the kind in the top 4 bits, then the value's start (the order's first say)
  uint32_t kind = 0;
  double number = 0;
  // Borrowed from the cell's own buffer or from a held BSTR, so it must not outlive either.
  const wchar_t* text = nullptr;
  uint32_t length = 0;
  DWORD styles = 0;
};

// The numeric order matters: it becomes the top bits of the key, so the guess puts empty values
// first, then numbers, then texts.
enum : uint32_t { kGuessEmpty, kGuessNumber, kGuessOrdinal, kGuessWords, kGuessOther };

// Folds only A to Z; other letters stay as they are, which is enough for a guess.
wchar_t FoldAsciiCase(wchar_t c) { return c >= L'A' && c <= L'Z' ? wchar_t(c + (L'a' - L'A')) : c; }

// The first five characters in 12 bits each (higher ones clipped: the key may only tie where
// the full guess does not).
uint64_t TextKey(uint32_t kind, const wchar_t* text, uint32_t length, bool fold) {
  // Example: kind 3 with "Ab" folded gives 0x61 at bit 48 and 0x62 at bit 36, so the key is
  // 0x3061062000000000. Shorter texts leave zeros and so come before their longer continuations.
  uint64_t key = uint64_t(kind) << 60;
  for (uint32_t i = 0; i < 5 && i < length; ++i) {
    const unsigned c = unsigned(fold ? FoldAsciiCase(text[i]) : text[i]);
    key |= uint64_t(c < 0xFFF ? c : 0xFFF) << (48 - 12 * i);
  }
  return key;
}

uint64_t NumberKey(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  // Makes the bits of a double sort as an unsigned integer: negative values are inverted, since
  // their magnitude grows downwards, and the others get the top bit set. So -1.0 yields
  // 0x400FFFFFFFFFFFFF and 1.0 yields 0xBFF0000000000000. The shift below drops the lowest four
  // bits to make room for the kind; numbers that tie because of it are told apart by GuessLess.
  bits = (bits >> 63) ? ~bits : bits | (uint64_t(1) << 63);
  return (uint64_t(kGuessNumber) << 60) | (bits >> 4);
}

// The number a plain value holds, or false.
bool NumberOf(const VARIANT& v, double& d) {
  switch (v.vt) {
    case VT_I1:
      d = v.cVal;
      break;
    case VT_I2:
      d = v.iVal;
      break;
    case VT_I4:
    case VT_INT:
    case VT_ERROR:
      d = v.lVal;
      break;
    case VT_UI1:
      d = v.bVal;
      break;
    case VT_UI2:
      d = v.uiVal;
      break;
    case VT_UI4:
    case VT_UINT:
      d = v.ulVal;
      break;
    case VT_I8:
      // Large 64-bit integers may lose low digits here, which can only make the guess less exact.
      d = double(v.llVal);
      break;
    case VT_UI8:
      d = double(v.ullVal);
      break;
    case VT_R4:
      d = v.fltVal;
      break;
    case VT_R8:
    case VT_DATE:
      d = v.dblVal;
      break;
    case VT_BOOL:
      // VARIANT_TRUE is -1, so it is turned into 1 to place true after false.
      d = v.boolVal ? 1 : 0;
      break;
    default:
      return false;
  }
  // A NaN is neither less than nor greater than anything and would break the ordering, so it is
  // refused and ends up among the other kinds.
  return !std::isnan(d);
}

// The guess between values of equal keys.
bool GuessLess(const SortGuess& a, const SortGuess& b) {
  switch (a.kind) {
    case kGuessNumber:
      if (a.number != b.number) return a.number < b.number;
      break;
    case kGuessOrdinal:
      if (const int c = std::wcscmp(a.text, b.text)) return c < 0;
      break;
    case kGuessWords: {
      // Letters apart from their case first, then the first difference of case, small letters
      // first, then the length.
      const uint32_t n = a.length < b.length ? a.length : b.length;
      for (uint32_t i = 0; i < n; ++i) {
        const wchar_t x = FoldAsciiCase(a.text[i]), y = FoldAsciiCase(b.text[i]);
        if (x != y) return x < y;
      }
      if (a.length != b.length) return a.length < b.length;
      // Small letters have the higher codes, hence the reversed comparison: "ab" goes before "aB"
      // because 0x62 is greater than 0x42.
      for (uint32_t i = 0; i < n; ++i)
        if (a.text[i] != b.text[i]) return a.text[i] > b.text[i];
      break;
    }
    default:
      break;
  }
  return a.styles < b.styles;
}

// The values read for a guess, cleared however the ranking ends.
struct HeldVariants {
  std::vector<VARIANT> values;
  ~HeldVariants() {
    for (VARIANT& v : values) ::VariantClear(&v);
  }
};

}  // namespace

// Allocators passed in are shared by AddRef, and missing ones are created here. A granularity of 0
// or 1 becomes 1, which also keeps the division in AllocText valid.
CSolGridDataProviderMemory::CSolGridDataProviderMemory(IMalloc* pMallocText, IMalloc* pMallocCells,
                                                       IMalloc* pMallocArrays, ULONG nTextGranularity)
    : m_pMallocText(pMallocText),
      m_pMallocCells(pMallocCells),
      m_pMallocArrays(pMallocArrays),
      m_nTextGranularity(nTextGranularity < 2 ? 1 : nTextGranularity),
      m_nColumnTotal(0),
      m_nRowTotal(0),
      m_pColumns(nullptr) {
  if (m_pMallocText) m_pMallocText->AddRef();
  if (m_pMallocCells) m_pMallocCells->AddRef();
  if (m_pMallocArrays) m_pMallocArrays->AddRef();
  try {
    if (!m_pMallocCells) m_pMallocCells = MakeAllocator(256);
    bool plainText = false;
    if (!m_pMallocText) {
      // Rounded text blocks can share the cell allocator. Without rounding, texts get an allocator
      // of their own, made with one item per block, and the pointer arrays then share that one if
      // none was given.
      if (m_nTextGranularity > 1) {
        m_pMallocText = m_pMallocCells;
        m_pMallocText->AddRef();
      } else {
        m_pMallocText = MakeAllocator(1);
        plainText = true;
      }
    }
    if (!m_pMallocArrays) {
      if (plainText) {
        m_pMallocArrays = m_pMallocText;
        m_pMallocArrays->AddRef();
      } else {
        m_pMallocArrays = MakeAllocator(1);
      }
    }
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the references
    // gathered so far are dropped here. Each member is either null or holds one reference at this
    // point.
    for (IMalloc* m : {m_pMallocText, m_pMallocCells, m_pMallocArrays})
      if (m) m->Release();
    throw;
  }
}

// The order matters: cells go first while their row tables still exist, then the tables, then the
// default cells, and the allocators last. The default cells must be cleared here and not in the
// base destructor, because by then GetCellAllocator no longer reaches this class.
CSolGridDataProviderMemory::~CSolGridDataProviderMemory() {
  if (m_nColumnTotal && m_nRowTotal)
    SetCellRange(0, 0, m_nColumnTotal, m_nRowTotal, nullptr, false, nullptr, false);
  if (m_pColumns) {
    for (ULONG c = 0; c < m_nColumnTotal; ++c)
      if (m_pColumns[c]) m_pMallocArrays->Free(m_pColumns[c]);
    m_pMallocArrays->Free(m_pColumns);
    m_pColumns = nullptr;
  }
  ClearColumnDefaultCells();
  ClearRowDefaultCells();
  m_pMallocText->Release();
  m_pMallocCells->Release();
  m_pMallocArrays->Release();
}

IMalloc* CSolGridDataProviderMemory::GetCellAllocator() { return m_pMallocCells; }

// Rounds the count up to a multiple of the granularity: with 16, a request for 17 characters gets
// 32. The sum is done in 64 bits so that it cannot wrap. No room is added for a terminator, so the
// caller has to count it.
LPWSTR CSolGridDataProviderMemory::AllocText(ULONG nCharCount) {
  if (nCharCount < 1) return nullptr;
  const uint64_t rounded =
      (uint64_t(nCharCount) + m_nTextGranularity - 1) / m_nTextGranularity * m_nTextGranularity;
  if (rounded > kGridMaxTableBytes / sizeof(WCHAR)) return nullptr;
  return static_cast<LPWSTR>(m_pMallocText->Alloc(SIZE_T(rounded * sizeof(WCHAR))));
}

void CSolGridDataProviderMemory::FreeText(LPWSTR lpszText) {
  if (lpszText) m_pMallocText->Free(lpszText);
}

ULONG CSolGridDataProviderMemory::GetColumnTotal() const { return m_nColumnTotal; }

ULONG CSolGridDataProviderMemory::GetRowTotal() const { return m_nRowTotal; }

// Null means either that there are no rows or that memory ran out. The zero fill is what marks
// every cell as empty.
CSolGridCell** CSolGridDataProviderMemory::MakeRowTable() {
  if (m_nRowTotal == 0) return nullptr;
  auto* table = static_cast<CSolGridCell**>(m_pMallocArrays->Alloc(SIZE_T(m_nRowTotal) * kEntryBytes));
  if (table) std::memset(table, 0, SIZE_T(m_nRowTotal) * kEntryBytes);
  return table;
}

// Destroys the cells but keeps the table; the entries become null so that none points at a
// destroyed cell.
void CSolGridDataProviderMemory::DestroyColumnCells(CSolGridCell** pRowTable, ULONG nFirst, ULONG nCount) {
  if (!pRowTable) return;
  for (ULONG r = nFirst; r < nFirst + nCount; ++r) {
    CSolGridCell::DestroyCell(pRowTable[r], m_pMallocCells);
    pRowTable[r] = nullptr;
  }
}

// Inserting at the total appends. The column array exists whenever there is at least one column,
// which other methods rely on.
BOOL CSolGridDataProviderMemory::InsertColumns(ULONG nColNo, ULONG nInsertCount) {
  if (nInsertCount == 0) return TRUE;
  if (nColNo > m_nColumnTotal) return FALSE;
  if (!GridTotalCanGrow(m_nColumnTotal, nInsertCount, kEntryBytes)) return FALSE;
  const ULONG newTotal = m_nColumnTotal + nInsertCount;
  if (!m_pColumns) {
    m_pColumns = static_cast<CSolGridCell***>(m_pMallocArrays->Alloc(SIZE_T(nInsertCount) * kEntryBytes));
    if (!m_pColumns) return FALSE;
    std::memset(m_pColumns, 0, SIZE_T(nInsertCount) * kEntryBytes);
  } else {
    auto* grown =
        static_cast<CSolGridCell***>(m_pMallocArrays->Realloc(m_pColumns, SIZE_T(newTotal) * kEntryBytes));
    if (!grown) return FALSE;
    m_pColumns = grown;
    // With 3 columns and 2 inserted at 1, entries 1 and 2 move to 3 and 4, and slots 1 and 2 are
    // cleared. The clearing is needed because the old pointers are still there, and would
    // otherwise have two owners.
    std::memmove(m_pColumns + nColNo + nInsertCount, m_pColumns + nColNo,
                 SIZE_T(m_nColumnTotal - nColNo) * kEntryBytes);
    std::memset(m_pColumns + nColNo, 0, SIZE_T(nInsertCount) * kEntryBytes);
  }
  m_nColumnTotal = newTotal;
  // New columns get row tables while memory lasts; the rest make theirs on demand.
  if (m_nRowTotal)
    for (ULONG c = nColNo; c < nColNo + nInsertCount; ++c)
      if (!(m_pColumns[c] = MakeRowTable())) break;
  // The sort order of rows names columns as its keys, so it is the one that shifts when columns
  // are inserted.
  m_sortOrderRows.Renumber(int(nColNo), int(nInsertCount), TRUE);
  return TRUE;
}

BOOL CSolGridDataProviderMemory::InsertRows(ULONG nRowNo, ULONG nInsertCount) {
  if (nInsertCount == 0) return TRUE;
  if (!GridTotalCanGrow(m_nRowTotal, nInsertCount, kEntryBytes)) return FALSE;
  // Without columns there are no row tables to grow; columns inserted later size theirs by this
  // count.
  if (m_nColumnTotal == 0) {
    m_nRowTotal += nInsertCount;
    return TRUE;
  }
  if (nRowNo > m_nRowTotal) return FALSE;
  const ULONG oldTotal = m_nRowTotal, newTotal = m_nRowTotal + nInsertCount;
  // From the last column to the first; on a failure the tables already grown go back.
  ULONG c = m_nColumnTotal;
  // Remembers which tables were newly allocated: these hold no valid entries, so a rollback frees
  // them and the second pass clears them whole.
  std::vector<bool> made(m_nColumnTotal, false);
  // Only grows the tables and shifts nothing yet. Until every table has its new size the old
  // entries keep their places and the row total is unchanged, so a failure can be undone by
  // shrinking alone.
  while (c-- > 0) {
    CSolGridCell** table = m_pColumns[c];
    CSolGridCell** grown;
    if (table) {
      grown = static_cast<CSolGridCell**>(m_pMallocArrays->Realloc(table, SIZE_T(newTotal) * kEntryBytes));
    } else {
      grown = static_cast<CSolGridCell**>(m_pMallocArrays->Alloc(SIZE_T(newTotal) * kEntryBytes));
      made[c] = grown != nullptr;
    }
    if (!grown) {
      // Columns after c were already handled. Column c itself needs nothing, because a failed
      // Realloc leaves the old block in place.
      for (ULONG back = c + 1; back < m_nColumnTotal; ++back) {
        if (made[back]) {
          m_pMallocArrays->Free(m_pColumns[back]);
          m_pColumns[back] = nullptr;
        } else if (void* shrunk =
                       m_pMallocArrays->Realloc(m_pColumns[back], SIZE_T(oldTotal) * kEntryBytes)) {
          m_pColumns[back] = static_cast<CSolGridCell**>(shrunk);
        }
      }
      return FALSE;
    }
    // Stored at once, since Realloc may have moved the block and the old pointer would be stale.
    m_pColumns[c] = grown;
  }
  m_nRowTotal = newTotal;
  for (c = 0; c < m_nColumnTotal; ++c) {
    CSolGridCell** table = m_pColumns[c];
    if (made[c]) {
      std::memset(table, 0, SIZE_T(newTotal) * kEntryBytes);
      continue;
    }
    // With 5 rows and 2 inserted at 3, entries 3 and 4 move to 5 and 6 and slots 3 and 4 are
    // cleared.
    std::memmove(table + nRowNo + nInsertCount, table + nRowNo, SIZE_T(oldTotal - nRowNo) * kEntryBytes);
    std::memset(table + nRowNo, 0, SIZE_T(nInsertCount) * kEntryBytes);
  }
  m_sortOrderColumns.Renumber(int(nRowNo), int(nInsertCount), TRUE);
  return TRUE;
}

// The position must name an existing column even when the count is 0. The sum of position and
// count is formed in 64 bits, so a huge count cannot wrap past the check.
BOOL CSolGridDataProviderMemory::RemoveColumns(ULONG nColNo, ULONG nRemoveCount) {
  if (nColNo >= m_nColumnTotal) return FALSE;
  if (nRemoveCount == 0) return TRUE;
  if (uint64_t(nColNo) + nRemoveCount > m_nColumnTotal) return FALSE;
  const bool all = nColNo == 0 && nRemoveCount == m_nColumnTotal;
  for (ULONG c = nColNo; c < nColNo + nRemoveCount; ++c) {
    if (!m_pColumns || !m_pColumns[c]) continue;
    DestroyColumnCells(m_pColumns[c], 0, m_nRowTotal);
    m_pMallocArrays->Free(m_pColumns[c]);
    m_pColumns[c] = nullptr;
  }
  // Removing everything frees the array instead of shrinking it, as IMalloc::Realloc to zero bytes
  // frees the block and returns null.
  if (all) {
    if (m_pColumns) m_pMallocArrays->Free(m_pColumns);
    m_pColumns = nullptr;
    m_nColumnTotal = 0;
    m_sortOrderRows.Clear();
    return TRUE;
  }
  if (m_pColumns) {
    // The remaining entries close the gap before the shrink, which cuts off the end of the block.
    std::memmove(m_pColumns + nColNo, m_pColumns + nColNo + nRemoveCount,
                 SIZE_T(m_nColumnTotal - nColNo - nRemoveCount) * kEntryBytes);
    // A table that cannot shrink stays as it is: its tail is unused.
    if (void* shrunk =
            m_pMallocArrays->Realloc(m_pColumns, SIZE_T(m_nColumnTotal - nRemoveCount) * kEntryBytes))
      m_pColumns = static_cast<CSolGridCell***>(shrunk);
  }
  m_nColumnTotal -= nRemoveCount;
  m_sortOrderRows.Renumber(int(nColNo), int(nRemoveCount), FALSE);
  return TRUE;
}

BOOL CSolGridDataProviderMemory::RemoveRows(ULONG nRowNo, ULONG nRemoveCount) {
  if (nRowNo >= m_nRowTotal) return FALSE;
  if (nRemoveCount == 0) return TRUE;
  if (uint64_t(nRowNo) + nRemoveCount > m_nRowTotal) return FALSE;
  // With no rows left every row table is freed and its column entry set to null. The columns
  // themselves stay, and a later InsertRows allocates their tables anew.
  if (nRowNo == 0 && nRemoveCount == m_nRowTotal) {
    for (ULONG c = 0; m_pColumns && c < m_nColumnTotal; ++c) {
      if (!m_pColumns[c]) continue;
      DestroyColumnCells(m_pColumns[c], 0, m_nRowTotal);
      m_pMallocArrays->Free(m_pColumns[c]);
      m_pColumns[c] = nullptr;
    }
    m_nRowTotal = 0;
    m_sortOrderColumns.Clear();
    return TRUE;
  }
  if (m_nColumnTotal == 0) {
    m_nRowTotal -= nRemoveCount;
    m_sortOrderColumns.Clear();
    return TRUE;
  }
  const ULONG newTotal = m_nRowTotal - nRemoveCount;
  for (ULONG c = 0; m_pColumns && c < m_nColumnTotal; ++c) {
    CSolGridCell** table = m_pColumns[c];
    if (!table) continue;
    // The removed cells are destroyed before the move overwrites their entries, which are the
    // pointers that own them.
    DestroyColumnCells(table, nRowNo, nRemoveCount);
    std::memmove(table + nRowNo, table + nRowNo + nRemoveCount, SIZE_T(newTotal - nRowNo) * kEntryBytes);
    if (void* shrunk = m_pMallocArrays->Realloc(table, SIZE_T(newTotal) * kEntryBytes))
      m_pColumns[c] = static_cast<CSolGridCell**>(shrunk);
  }
  m_nRowTotal = newTotal;
  // Sorting columns uses rows as keys, so this order follows the removed rows.
  m_sortOrderColumns.Renumber(int(nRowNo), int(nRemoveCount), FALSE);
  return TRUE;
}

void CSolGridDataProviderMemory::CompactMemory() {
  m_pMallocText->HeapMinimize();
  m_pMallocCells->HeapMinimize();
  m_pMallocArrays->HeapMinimize();
}

// The object made by the runtime class serves only as a template: it is cloned into the cell
// allocator, through which all cells of the table are later destroyed, and then deleted. Null is
// returned if the class is not a kind of cell or a CException is thrown. The caller owns the
// result.
CSolGridCell* CSolGridDataProviderMemory::MakeCellOfClass(CRuntimeClass* pClass) {
  CSolGridCell* pCell = nullptr;
  try {
    CObject* pObject = pClass->CreateObject();
    if (!pObject) return nullptr;
    if (pObject->IsKindOf(RUNTIME_CLASS(CSolGridCell))) {
      auto* pTemplate = static_cast<CSolGridCell*>(pObject);
      pCell = pTemplate->Clone(m_pMallocCells);
    }
    delete pObject;
  } catch (CException* e) {
    e->Delete();
    return nullptr;
  }
  if (pCell) pCell->SetDataProvider(this);
  return pCell;
}

CSolGridCell* CSolGridDataProviderMemory::DefaultCellFor(ULONG nColNo, ULONG nRowNo,
                                                         bool bUseColumnDefaultValue) {
  return bUseColumnDefaultValue ? GetColumnDefaultCell(nColNo) : GetRowDefaultCell(nRowNo);
}

// A read can change the table: if pInitRTC or bAutoFindValue is given, a missing cell is created
// and stored, so the next call returns the same object. pInitRTC takes precedence over the default
// cells. With neither, an empty position just gives null.
CSolGridCell* CSolGridDataProviderMemory::GetCell(ULONG nColNo, ULONG nRowNo, CRuntimeClass* pInitRTC,
                                                  bool bAutoFindValue, bool bUseColumnDefaultValue) {
  if (nColNo >= m_nColumnTotal || nRowNo >= m_nRowTotal || !m_pColumns) return nullptr;
  CSolGridCell** table = m_pColumns[nColNo];
  if (!table) {
    // A plain lookup must not allocate a row table only to find it empty.
    if (!pInitRTC && !bAutoFindValue) return nullptr;
    if (!(table = MakeRowTable())) return nullptr;
    m_pColumns[nColNo] = table;
  }
  if (table[nRowNo]) return table[nRowNo];
  CSolGridCell* pCell = nullptr;
  if (pInitRTC) {
    pCell = MakeCellOfClass(pInitRTC);
  } else if (bAutoFindValue) {
    CSolGridCell* pDefault = DefaultCellFor(nColNo, nRowNo, bUseColumnDefaultValue);
    if (!pDefault) return nullptr;
    pCell = pDefault->Clone(m_pMallocCells);
  }
  table[nRowNo] = pCell;
  return pCell;
}

// Without a new value the range is cleared, and empty cells are not counted. With one, existing
// cells are assigned in place, or replaced by clones when bReplace is set. Nothing is rolled back
// on failure: cells handled before it keep their new state, and the count includes them.
BOOL CSolGridDataProviderMemory::SetCellRange(ULONG nColNo, ULONG nRowNo, ULONG nColCount, ULONG nRowCount,
                                              const CSolGridCell* pCellNewValue, bool bReplace,
                                              CRuntimeClass* pInitRTC, bool bAutoFindValue,
                                              bool bUseColumnDefaultValue, ULONG* pUpdatedCellCount) {
  if (pUpdatedCellCount) *pUpdatedCellCount = 0;
  if (nColCount == 0 || nRowCount == 0) return FALSE;
  if (uint64_t(nColNo) + nColCount > m_nColumnTotal || uint64_t(nRowNo) + nRowCount > m_nRowTotal)
    return FALSE;
  if (!m_pColumns) return pCellNewValue ? FALSE : TRUE;
  try {
    for (ULONG c = nColNo; c < nColNo + nColCount; ++c) {
      CSolGridCell** table = m_pColumns[c];
      // Row tables are made only for writing; a column without one has nothing to clear.
      if (!table && pCellNewValue) table = m_pColumns[c] = MakeRowTable();
      if (!table) {
        if (pCellNewValue) return FALSE;
        continue;
      }
      for (ULONG r = nRowNo; r < nRowNo + nRowCount; ++r) {
        // A reference into the row table, so assigning to it changes the stored pointer.
        CSolGridCell*& entry = table[r];
        if (entry && !pCellNewValue) {
          CSolGridCell::DestroyCell(entry, m_pMallocCells);
          entry = nullptr;
          if (pUpdatedCellCount) ++*pUpdatedCellCount;
          continue;
        }
        if (!pCellNewValue) continue;
        if (entry && !bReplace) {
          entry->Assign(*pCellNewValue);
          if (pUpdatedCellCount) ++*pUpdatedCellCount;
          continue;
        }
        if (entry) {
          CSolGridCell::DestroyCell(entry, m_pMallocCells);
          // Reset before the new cell is made, so that a failure below leaves an empty position
          // and not a pointer to a destroyed cell.
          entry = nullptr;
        }
        CSolGridCell* pCell = nullptr;
        CSolGridCell* pDefault = nullptr;
        // A new cell starts from the given class, else from the default cell, and the value is
        // then assigned onto it. With bReplace, or when no default is found, it is simply a clone
        // of the value.
        if (!bReplace && pInitRTC) {
          if (!(pCell = MakeCellOfClass(pInitRTC))) return FALSE;
          pCell->Assign(*pCellNewValue);
        } else if (!bReplace && bAutoFindValue && (pDefault = DefaultCellFor(c, r, bUseColumnDefaultValue))) {
          if (!(pCell = pDefault->Clone(m_pMallocCells))) return FALSE;
          pCell->Assign(*pCellNewValue);
        } else {
          if (!(pCell = pCellNewValue->Clone(m_pMallocCells))) return FALSE;
        }
        pCell->SetDataProvider(this);
        entry = pCell;
        if (pUpdatedCellCount) ++*pUpdatedCellCount;
      }
    }
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
  return TRUE;
}

BOOL CSolGridDataProviderMemory::GetSortOrder(CSolGridDataSortOrder& order, BOOL bColumns) const {
  order.Assign(bColumns ? m_sortOrderColumns : m_sortOrderRows);
  return TRUE;
}

// The keys name the other dimension: sorting columns compares cells in certain rows, so its keys
// are checked against the row total, and the reverse.
BOOL CSolGridDataProviderMemory::IsSortOrderInRange(const CSolGridDataSortOrder& order, BOOL bColumns) const {
  return AreGridSortKeysInRange(order.GetItems(), bColumns ? m_nRowTotal : m_nColumnTotal);
}

BOOL CSolGridDataProviderMemory::SetSortOrder(const CSolGridDataSortOrder& order, BOOL bColumns,
                                              IDataProviderEvents* pEvents) {
  if (!order.IsValid() || !IsSortOrderInRange(order, bColumns)) return FALSE;
  CSolGridDataSortOrder& stored = bColumns ? m_sortOrderColumns : m_sortOrderRows;
  // Setting an order equal to the stored one does not sort again, so after cell values were edited
  // Sort has to be called directly.
  if (stored != order) {
    stored.Assign(order);
    Sort(bColumns, pEvents);
  }
  return TRUE;
}

// A missing cell comes before any present one, and two missing cells are equal.
int CSolGridDataProviderMemory::CompareCells(const CSolGridCell* pCell1, const CSolGridCell* pCell2) {
  if (!pCell1) return pCell2 ? -1 : 0;
  if (!pCell2) return 1;
  return pCell1->Compare(*pCell2, kSortStyleMask, 0);
}

// Goes through the keys until one decides. A descending key swaps the arguments, so missing cells
// then come last. The lookups pass bAutoFindValue, so comparing can fill empty positions from the
// column defaults.
int CSolGridDataProviderMemory::CompareItems(ULONG nFirst, ULONG nSecond, BOOL bColumns,
                                             const CSolGridDataSortOrder& order) {
  if (nFirst == nSecond) return 0;
  int fallback = 0;
  for (int k = 0; k < order.GetCount(); ++k) {
    const CSolGridDataSortOrder::ITEM_INFO& key = order.GetAt(k);
    const ULONG index = ULONG(key.index);
    CSolGridCell* a =
        bColumns ? GetCell(nFirst, index, nullptr, true, true) : GetCell(index, nFirst, nullptr, true, true);
    CSolGridCell* b = bColumns ? GetCell(nSecond, index, nullptr, true, true)
                               : GetCell(index, nSecond, nullptr, true, true);
    const int result = key.ascending ? CompareCells(a, b) : CompareCells(b, a);
    if (result != 0) return result;
    // If all keys tie, the addresses of the first key's cells decide. They travel with their items
    // during swaps, so the answer for two items stays the same throughout the sort. std::less is
    // used because it orders unrelated pointers reliably.
    if (k == 0) fallback = a == b ? 0 : (std::less<const void*>()(a, b) ? -1 : 1);
  }
  return fallback;
}

// The event is sent before the exchange, so the listener still sees the old arrangement.
// Exchanging columns swaps two pointers, while exchanging rows swaps one pair in every column.
BOOL CSolGridDataProviderMemory::SwapItems(ULONG nFirst, ULONG nSecond, ULONG& nSwapCounter,
                                           IDataProviderEvents* pEvents, BOOL bColumns) {
  if (m_pColumns && pEvents) pEvents->OnItemsSwap(bColumns, nFirst, nSecond, nSwapCounter);
  if (bColumns) {
    if (m_pColumns) std::swap(m_pColumns[nFirst], m_pColumns[nSecond]);
    m_sortOrderRows.SwapIndexes(int(nFirst), int(nSecond));
  } else if (m_pColumns) {
    // On the first swap of a sort all missing row tables are made, so the loop below and later
    // swaps can index every column unchecked. A failure here comes before any entry has moved.
    if (nSwapCounter == 0) {
      for (ULONG c = 0; c < m_nColumnTotal; ++c)
        if (!m_pColumns[c] && !(m_pColumns[c] = MakeRowTable())) return FALSE;
    }
    for (ULONG c = 0; c < m_nColumnTotal; ++c) std::swap(m_pColumns[c][nFirst], m_pColumns[c][nSecond]);
    m_sortOrderColumns.SwapIndexes(int(nFirst), int(nSecond));
  }
  ++nSwapCounter;
  return TRUE;
}

BOOL CSolGridDataProviderMemory::SortRange(BOOL bColumns, IDataProviderEvents* pEvents,
                                           const CSolGridDataSortOrder& order, ULONG& nSwapCounter,
                                           ULONG nLow, ULONG nHigh) {
  // Both bounds are inclusive. A failed swap is passed to the quicksort as false.
  return GridQuickSort(
      nLow, nHigh, [&](uint32_t a, uint32_t b) { return CompareItems(a, b, bColumns, order); },
      [&](uint32_t a, uint32_t b) { return SwapItems(a, b, nSwapCounter, pEvents, bColumns) != FALSE; });
}

// The sort of this class itself (a derived provider may answer any step its own way, so it goes
// the plain way): each key's cells are ranked once with as few of their costly comparisons as
// the ranking needs, and the quicksort then compares ranks. Its comparisons answer as
// CompareItems would, so it makes the same swaps and the events report the same steps. Cells are
// read once at the start: the swap events must not change the values being sorted. False when
// this way does not apply (a key cell missing, which the plain way would make from a default;
// cells that are not ordered); the caller then sorts the plain way.
bool CSolGridDataProviderMemory::SortByRanks(BOOL bColumns, IDataProviderEvents* pEvents,
                                             const CSolGridDataSortOrder& order, ULONG& nSwapCounter,
                                             ULONG nLow, ULONG nHigh, BOOL& bResult) {
  if (typeid(*this) != typeid(CSolGridDataProviderMemory) || !m_pColumns || nHigh <= nLow) return false;
  const uint32_t count = uint32_t(nHigh - nLow + 1);
  const int keys = order.GetCount();
  try {
    // One rank list per key, indexed by the item's offset from nLow.
    std::vector<std::vector<uint32_t>> ranks(static_cast<size_t>(keys));
    std::vector<CSolGridCell*> firstCells;  // the first key's cells, for equal ranks
    for (int k = 0; k < keys; ++k) {
      const ULONG index = ULONG(order.GetAt(k).index);
      std::vector<CSolGridCell*> cells(count);
      for (uint32_t i = 0; i < count; ++i) {
        const ULONG item = nLow + i;
        // For a column sort the item is the column and the key names a row; for a row sort it is
        // the other way round.
        CSolGridCell** table = bColumns ? m_pColumns[item] : m_pColumns[index];
        CSolGridCell* cell = table ? table[bColumns ? index : item] : nullptr;
        if (!cell) return false;
        cells[i] = cell;
      }
      // Must live until the ranking of this key is done, because the guesses point into its
      // strings.
      HeldVariants held;
      held.values.resize(count);
      for (VARIANT& v : held.values) ::VariantInit(&v);
      std::vector<SortGuess> guesses(count);
      for (uint32_t i = 0; i < count; ++i) {
        SortGuess& g = guesses[i];
        const CSolGridCell* cell = cells[i];
        g.styles = cell->GetStyle() & kSortStyleMask;
        if (LPCWSTR buffer = cell->GetTextBuffer()) {
          g.kind = kGuessOrdinal;
          g.text = buffer;
          g.length = uint32_t(std::wcslen(buffer));
          g.key = TextKey(g.kind, buffer, g.length, false);
          continue;
        }
        VARIANT& v = held.values[i];
        cell->GetVariant(v);
        if (v.vt == VT_EMPTY || v.vt == VT_NULL || (v.vt == VT_BSTR && ::SysStringLen(v.bstrVal) == 0)) {
          g.kind = kGuessEmpty;
        } else if (v.vt == VT_BSTR) {
          g.kind = kGuessWords;
          g.text = v.bstrVal;
          g.length = ::SysStringLen(v.bstrVal);
          g.key = TextKey(g.kind, g.text, g.length, true);
        } else if (NumberOf(v, g.number)) {
          g.kind = kGuessNumber;
          g.key = NumberKey(g.number);
        } else {
          g.kind = kGuessOther;
        }
        // Gives values without a key of their own, those of the other kind, at least their place
        // by kind; empty ones stay at 0.
        if (g.key == 0) g.key = uint64_t(g.kind) << 60;
      }
      if (!RankGridItems(
              count, [&](uint32_t i) { return guesses[i].key; },
              [&](uint32_t a, uint32_t b) { return GuessLess(guesses[a], guesses[b]); },
              [&](uint32_t a, uint32_t b) { return CompareCells(cells[a], cells[b]); }, ranks[size_t(k)]))
        return false;
      if (k == 0) firstCells.swap(cells);
    }
    // CompareItems over the ranks, which travel with their items.
    const auto compare = [&](uint32_t a, uint32_t b) -> int {
      if (a == b) return 0;
      // Ranks start at the first sorted item: with nLow 2, item 5 has slot 3.
      const uint32_t x = a - nLow, y = b - nLow;
      for (int k = 0; k < keys; ++k) {
        const std::vector<uint32_t>& r = ranks[size_t(k)];
        if (r[x] != r[y]) {
          const bool less = r[x] < r[y];
          // For ranks 1 and 4 under a descending key, less is true and ascending false, so the
          // result is 1 and the first item goes after the second.
          return (less == order.GetAt(k).ascending) ? -1 : 1;
        }
      }
      const CSolGridCell *p = firstCells[x], *q = firstCells[y];
      return p == q ? 0 : (std::less<const void*>()(p, q) ? -1 : 1);
    };
    const auto swap = [&](uint32_t a, uint32_t b) {
      // The data moves first; ranks and cells follow only if that succeeded, so they keep
      // describing the items in their current places.
      if (!SwapItems(a, b, nSwapCounter, pEvents, bColumns)) return false;
      const uint32_t x = a - nLow, y = b - nLow;
      for (std::vector<uint32_t>& r : ranks) std::swap(r[x], r[y]);
      std::swap(firstCells[x], firstCells[y]);
      return true;
    };
    // True is returned even if the quicksort failed: swaps may have happened by then, so the
    // caller takes bResult and does not start over.
    bResult = GridQuickSort(nLow, nHigh, compare, swap) ? TRUE : FALSE;
    return true;
  } catch (const std::bad_alloc&) {
    // Only the ranking allocates: nothing was swapped yet.
    return false;
  }
}

BOOL CSolGridDataProviderMemory::Sort(BOOL bColumns, IDataProviderEvents* pEvents) {
  // A copy: the swaps renumber the other dimension's order, never this one, but the order must
  // not change under the sort whatever a derived SwapItems does.
  const CSolGridDataSortOrder order(bColumns ? m_sortOrderColumns : m_sortOrderRows);
  if (order.IsEmpty()) return TRUE;
  if (!IsSortOrderInRange(order, bColumns)) return FALSE;
  const INT reserved = bColumns ? m_nReservedColumns : m_nReservedRows;
  // Reserved items at the front keep their places: with 10 rows and 1 reserved, rows 1 to 9 are
  // sorted.
  const ULONG first = reserved > 0 ? ULONG(reserved) : 0;
  const ULONG total = bColumns ? m_nColumnTotal : m_nRowTotal;
  if (total <= 1) return TRUE;
  if (pEvents) pEvents->OnSortBegin(bColumns);
  ULONG counter = 0;
  BOOL result = FALSE;
  if (!SortByRanks(bColumns, pEvents, order, counter, first, total - 1, result))
    result = SortRange(bColumns, pEvents, order, counter, first, total - 1);
  // Sent after a failed sort too, so that each OnSortBegin gets its OnSortEnd.
  if (pEvents) pEvents->OnSortEnd(bColumns);
  return result;
}

// nTo is counted before the item is taken out. Moving to nFrom or to nFrom + 1 therefore changes
// nothing and sends no event.
BOOL CSolGridDataProviderMemory::MoveItem(BOOL bColumns, ULONG nFrom, ULONG nTo,
                                          IDataProviderEvents* pEvents) {
  const ULONG total = bColumns ? m_nColumnTotal : m_nRowTotal;
  if (nFrom >= total || nTo > total) return FALSE;
  if (!m_pColumns || nTo == nFrom || uint64_t(nTo) == uint64_t(nFrom) + 1) return TRUE;
  // Works on the column array and on a single row table alike. For A B C D, moving 0 to 3 gives B
  // C A D, as A lands at slot 2; moving 3 to 1 gives A D B C.
  auto move = [&](auto* entries) {
    auto moved = entries[nFrom];
    if (nFrom < nTo) {
      std::memmove(entries + nFrom, entries + nFrom + 1, SIZE_T(nTo - 1 - nFrom) * kEntryBytes);
      entries[nTo - 1] = moved;
    } else {
      std::memmove(entries + nTo + 1, entries + nTo, SIZE_T(nFrom - nTo) * kEntryBytes);
      entries[nTo] = moved;
    }
  };
  if (bColumns) {
    move(m_pColumns);
    m_sortOrderRows.RenumberForMove(int(nFrom), int(nTo));
  } else {
    // A column without a row table has only empty cells, so there is nothing to move in it.
    for (ULONG c = 0; c < m_nColumnTotal; ++c)
      if (m_pColumns[c]) move(m_pColumns[c]);
    m_sortOrderColumns.RenumberForMove(int(nFrom), int(nTo));
  }
  // Unlike the swap event, this one is sent after the data and the sort order have changed.
  if (pEvents) pEvents->OnItemMove(bColumns, nFrom, nTo);
  return TRUE;
}
