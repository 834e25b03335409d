/*
 * Builds, copies and compares records of a window's scroll state, treating the horizontal and
 * vertical axes separately. The integers are plain members, while the begin and end states of both
 * axes share one flag byte, so the per-axis copies must mask it. Clearing an axis is a copy from a
 * default record, and equality is a masked comparison limited to the integers.
 */
#include "toolkit/grid/rules/CSolScrollItemCacheInfo.h"

CSolScrollItemCacheInfo::CSolScrollItemCacheInfo(int nPosH, int nMaxH, int nPageH, int nPosV, int nMaxV,
                                                 int nPageV, bool bBeginH, bool bEndH, bool bBeginV,
                                                 bool bEndV)
    : m_nPosH(nPosH), m_nMaxH(nMaxH), m_nPageH(nPageH), m_nPosV(nPosV), m_nMaxV(nMaxV), m_nPageV(nPageV) {
  // The four states become one byte: bBeginH and bEndV alone give 0x01 | 0x08 = 0x09.
  m_nFlags = uint8_t((bBeginH ? kHorzAtBegin : 0) | (bEndH ? kHorzAtEnd : 0) | (bBeginV ? kVertAtBegin : 0) |
                     (bEndV ? kVertAtEnd : 0));
}

void CSolScrollItemCacheInfo::AssignH(const CSolScrollItemCacheInfo& other) {
  m_nPosH = other.m_nPosH;
  m_nMaxH = other.m_nMaxH;
  m_nPageH = other.m_nPageH;
  // Only the two horizontal bits are replaced. With 0x05 here and 0x0A in other, 0x04 is kept and
  // 0x02 taken over, giving 0x06.
  m_nFlags =
      uint8_t((m_nFlags & ~(kHorzAtBegin | kHorzAtEnd)) | (other.m_nFlags & (kHorzAtBegin | kHorzAtEnd)));
}

void CSolScrollItemCacheInfo::AssignV(const CSolScrollItemCacheInfo& other) {
  m_nPosV = other.m_nPosV;
  m_nMaxV = other.m_nMaxV;
  m_nPageV = other.m_nPageV;
  m_nFlags =
      uint8_t((m_nFlags & ~(kVertAtBegin | kVertAtEnd)) | (other.m_nFlags & (kVertAtBegin | kVertAtEnd)));
}

// A default record has zeros and no flags, so an emptied axis is neither at its beginning nor at
// its end.
void CSolScrollItemCacheInfo::EmptyH() { AssignH(CSolScrollItemCacheInfo()); }

void CSolScrollItemCacheInfo::EmptyV() { AssignV(CSolScrollItemCacheInfo()); }

bool CSolScrollItemCacheInfo::operator==(const CSolScrollItemCacheInfo& other) const {
  return IsEqual(other, kCmpInts);
}

// Members outside the mask are ignored, so a mask of 0 makes any two records equal.
bool CSolScrollItemCacheInfo::IsEqual(const CSolScrollItemCacheInfo& other, uint32_t nMask) const {
  const struct {
    uint32_t bit;
    bool equal;
  } members[] = {
      {kCmpHorzPos, m_nPosH == other.m_nPosH},           {kCmpHorzLimit, m_nMaxH == other.m_nMaxH},
      {kCmpHorzPage, m_nPageH == other.m_nPageH},        {kCmpVertPos, m_nPosV == other.m_nPosV},
      {kCmpVertLimit, m_nMaxV == other.m_nMaxV},         {kCmpVertPage, m_nPageV == other.m_nPageV},
      {kCmpHorzAtBegin, IsBeginH() == other.IsBeginH()}, {kCmpHorzAtEnd, IsEndH() == other.IsEndH()},
      {kCmpVertAtBegin, IsBeginV() == other.IsBeginV()}, {kCmpVertAtEnd, IsEndV() == other.IsEndV()},
  };
  for (const auto& m : members)
    if ((nMask & m.bit) && !m.equal) return false;
  return true;
}
