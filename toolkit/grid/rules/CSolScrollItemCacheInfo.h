// The visible range an item window last reported to its derived window: per axis the scroll
// position, the limit and the page, with four flags saying whether each axis is at its
// beginning or its end. A virtual-data window compares the new record with the old one to
// fetch only what became visible.
#pragma once

#include <cstdint>

class CSolScrollItemCacheInfo {
public:
  // Flag bits.
  enum : uint8_t {
    kHorzAtBegin = 0x01,
    kHorzAtEnd = 0x02,
    kVertAtBegin = 0x04,
    kVertAtEnd = 0x08,
  };
  // Members of a masked comparison: the six ints, then the four flags.
  enum : uint32_t {
    kCmpHorzPos = 0x001,
    kCmpHorzLimit = 0x002,
    kCmpHorzPage = 0x004,
    kCmpVertPos = 0x008,
    kCmpVertLimit = 0x010,
    kCmpVertPage = 0x020,
    kCmpHorzAtBegin = 0x040,
    kCmpHorzAtEnd = 0x080,
    kCmpVertAtBegin = 0x100,
    kCmpVertAtEnd = 0x200,
    kCmpInts = 0x03F,
    kCmpAll = 0x3FF,
  };

  CSolScrollItemCacheInfo() = default;
  CSolScrollItemCacheInfo(int nPosH, int nMaxH, int nPageH, int nPosV, int nMaxV, int nPageV, bool bBeginH,
                          bool bEndH, bool bBeginV, bool bEndV);

  void Assign(const CSolScrollItemCacheInfo& other) { *this = other; }
  // One axis: its three ints and its two flags.
  void AssignH(const CSolScrollItemCacheInfo& other);
  void AssignV(const CSolScrollItemCacheInfo& other);
  void Empty() { *this = CSolScrollItemCacheInfo(); }
  void EmptyH();
  void EmptyV();

  // The six ints only: the flags follow from them for one window.
  bool operator==(const CSolScrollItemCacheInfo& other) const;
  bool operator!=(const CSolScrollItemCacheInfo& other) const { return !(*this == other); }
  // The members the mask names (kCmp*) are equal.
  bool IsEqual(const CSolScrollItemCacheInfo& other, uint32_t nMask) const;

  bool IsBeginH() const { return (m_nFlags & kHorzAtBegin) != 0; }
  bool IsEndH() const { return (m_nFlags & kHorzAtEnd) != 0; }
  bool IsBeginV() const { return (m_nFlags & kVertAtBegin) != 0; }
  bool IsEndV() const { return (m_nFlags & kVertAtEnd) != 0; }

  int m_nPosH = 0;
  int m_nMaxH = 0;
  int m_nPageH = 0;
  int m_nPosV = 0;
  int m_nMaxV = 0;
  int m_nPageV = 0;
  uint8_t m_nFlags = 0;
};
