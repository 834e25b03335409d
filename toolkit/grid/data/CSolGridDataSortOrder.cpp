/*
 * Keeps a list of sort keys, loads and stores it, and hands searching, checking, merging,
 * renumbering and swapping to the shared sort key functions. No cell is touched here, so the owner
 * of the grid data has to call the renumbering methods in step with its own changes to rows and
 * columns, or the keys point at the wrong items.
 */
#include "toolkit/grid/data/CSolGridDataSortOrder.h"

#include "platform/mfc/base/CArchive.h"
#include "toolkit/grid/rules/GridArchiveForms.h"

using namespace kv::toolkit;

IMPLEMENT_SERIAL(CSolGridDataSortOrder, CObject, 1)

CSolGridDataSortOrder::CSolGridDataSortOrder() = default;

CSolGridDataSortOrder::CSolGridDataSortOrder(const CSolGridDataSortOrder& other)
    : m_arrItems(other.m_arrItems) {}

CSolGridDataSortOrder& CSolGridDataSortOrder::operator=(const CSolGridDataSortOrder& other) {
  Assign(other);
  return *this;
}

CSolGridDataSortOrder::~CSolGridDataSortOrder() = default;

void CSolGridDataSortOrder::Assign(const CSolGridDataSortOrder& other) {
  if (&other != this) m_arrItems = other.m_arrItems;
}

void CSolGridDataSortOrder::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    std::vector<uint8_t> bytes;
    AppendGridSortKeys(bytes, m_arrItems);
    ar.Write(bytes.data(), UINT(bytes.size()));
    return;
  }
  m_arrItems.clear();
  DWORD count = 0;
  ar >> count;
  // Tested before the buffer is sized, so a damaged count cannot ask for a huge allocation. At the
  // header's 5 bytes a key, a count of 3 needs 15 more bytes.
  if (!GridSortKeyCountFits(count, ar.GetBytesLeft())) AfxThrowArchiveException(CArchiveException::endOfFile);
  std::vector<uint8_t> bodies(size_t(count) * kGridSortKeyBytes);
  if (!bodies.empty() && ar.Read(bodies.data(), UINT(bodies.size())) != bodies.size())
    AfxThrowArchiveException(CArchiveException::endOfFile);
  // Decoded into a local list and swapped in last, so an exception on the way cannot leave a
  // half-filled order.
  std::vector<ITEM_INFO> keys;
  DecodeGridSortKeyBodies(bodies.data(), count, keys);
  m_arrItems.swap(keys);
}

int CSolGridDataSortOrder::Find(int nIndex) const { return FindGridSortKey(m_arrItems, nIndex); }

BOOL CSolGridDataSortOrder::IsValid() const { return AreGridSortKeysValid(m_arrItems); }

void CSolGridDataSortOrder::Merge(const CSolGridDataSortOrder& other, BOOL bToggle) {
  MergeGridSortKeys(m_arrItems, other.m_arrItems, bToggle != FALSE);
}

void CSolGridDataSortOrder::Renumber(int nIndex, int nCount, BOOL bInsert) {
  RenumberGridSortKeys(m_arrItems, nIndex, nCount, bInsert != FALSE);
}

void CSolGridDataSortOrder::RenumberForMove(int nFrom, int nTo) {
  RenumberGridSortKeysForMove(m_arrItems, nFrom, nTo);
}

void CSolGridDataSortOrder::SwapIndexes(int nFirst, int nSecond) {
  SwapGridSortKeys(m_arrItems, nFirst, nSecond);
}
