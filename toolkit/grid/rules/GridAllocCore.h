// The grid allocator's bookkeeping without COM: a plain mode with a header in front of every
// block, and a pooled mode that carves fixed-size slots out of larger blocks, one chain of
// blocks per item size, so that many equally sized objects (cells, text buffers rounded to a
// granularity) cost one slot each instead of one heap allocation each. The windows build's
// IMalloc (`CSolAlloc`) is a thin shell over it; its tests and the native ones share it.
//
// Pooled block, one AllocRaw allocation: the header (owner, next, prev, item size, and the
// links of the chain's blocks that have room), the slot bitmap (slot i in use when bit i % 8 of byte i / 8 is
// set), then the slots. Each slot is a 32-bit back-offset word (the distance from the block's start to that
// word) directly in front of the item. Items hold objects with pointers and VARIANTs, so the first item and
// the slot stride are rounded to 16 bytes: every item address is 16-aligned on the 64-bit target.
//
// Plain block: 16 bytes in front of the caller's bytes (the requested size as 32 bits, then the
// owner), so the caller's bytes keep the heap's 16-byte alignment.
//
// Alloc takes the chain's head when it has room, else the block that last got room back (the
// chain keeps its blocks with room in a list), and makes a new block only when every block of
// the chain is full: finding room never walks the chain, whose blocks lie far apart in memory.
//
// Memory handed to Free, Realloc, GetSize and DidAlloc is recognised as this allocator's only
// when its block is one this allocator made (a set of block addresses), so the memory of
// another allocator is ignored without reading its blocks' fields. In the pooled mode the
// 32-bit word in front of the memory is read to find the candidate block: the memory handed in
// must be some heap's memory (any allocator's item), as the system's IMalloc expects too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace kv::toolkit {

constexpr uint32_t kGridAllocMaxItemsPerBlock = 10000;
constexpr size_t kGridAllocAlign = 16;
// Flag bits.
constexpr uint8_t kGridAllocReleaseEmpty = 1;  // release a chain's only block once it is empty
constexpr uint8_t kGridAllocZeroFill = 2;      // zero new memory

// Where the parts of a pooled block lie, for one item size.
struct GridPoolLayout {
  uint32_t itemsPerBlock = 0;
  uint32_t bitmapBytes = 0;
  uint32_t itemSize = 0;
  uint64_t firstItemOffset = 0;  // 16-aligned; its back-offset word lies 4 bytes before it
  uint64_t slotStride = 0;       // a multiple of 16, at least item size + 4
  uint64_t blockBytes = 0;
};

// The items per block of a requested count (capped at 10000) and the bitmap bytes: the
// requested count / 8, plus one when the capped count is above 1 and the request is not a
// multiple of 8 (enough for the capped count: the request is never below it).
uint32_t GridAllocItemsPerBlock(uint32_t requested);
uint32_t GridAllocBitmapBytes(uint32_t requested);

// The layout for an item size; false when the block would pass kGridPoolMaxBlockBytes.
constexpr uint64_t kGridPoolMaxBlockBytes = uint64_t(1) << 32;
bool ComputeGridPoolLayout(uint32_t itemsPerBlock, uint32_t bitmapBytes, uint32_t itemSize,
                           GridPoolLayout& out);
// The slot whose back-offset word has this value, or -1 when the value names no slot.
int64_t GridPoolSlotOfBackOffset(const GridPoolLayout& layout, uint32_t backOffset);
uint64_t GridPoolItemOffset(const GridPoolLayout& layout, uint32_t slot);
// The lowest clear bit among the first count bits, or -1.
int64_t GridPoolLowestClearBit(const uint8_t* bitmap, uint32_t count, uint32_t fromByte = 0);

// A set of block addresses, open-addressed: every Free and DidAlloc asks it, so it must cost
// about as much as a heap's own bookkeeping.
class GridBlockSet {
public:
  bool Contains(const void* p) const {
    if (!p || m_slots.empty()) return false;
    const size_t mask = m_slots.size() - 1;
    for (size_t i = Home(p);; i = (i + 1) & mask) {
      if (m_slots[i] == p) return true;
      if (!m_slots[i]) return false;
    }
  }
  // False when the table cannot grow.
  bool Insert(const void* p);
  void Erase(const void* p);
  size_t Size() const { return m_count; }

private:
  // Blocks are 16-aligned: the low bits say nothing.
  size_t Home(const void* p) const {
    return size_t(((uint64_t(reinterpret_cast<uintptr_t>(p)) >> 4) * 0x9E3779B97F4A7C15ull) >> m_shift);
  }
  bool Grow();

  std::vector<const void*> m_slots;
  size_t m_count = 0;
  unsigned m_shift = 64;
};

class GridAllocCore {
public:
  // itemsPerBlock 0 or 1: the plain mode; 2 and more (capped at 10000): pooled. owner is what
  // the blocks name as their allocator (this object when null).
  GridAllocCore(uint32_t itemsPerBlock, bool releaseEmpty, bool zeroFill, const void* owner = nullptr);
  // In the pooled mode HeapMinimize runs first (through this class's FreeRaw: a derived
  // allocator that replaces the heap calls HeapMinimize in its own destructor). Blocks that
  // still hold items are not released: the users free every item first.
  virtual ~GridAllocCore();

  // Null for 0 bytes or on failure.
  void* Alloc(size_t cb);
  // A null pv or a cb of 0 gives null and changes nothing; a failure leaves pv allocated.
  void* Realloc(void* pv, size_t cb);
  // Memory of another allocator is ignored.
  void Free(void* pv);
  // All bits set for null; 0 for memory of another allocator.
  size_t GetSize(const void* pv) const;
  // -1 for null, 1 for this allocator's memory, else 0.
  int DidAlloc(const void* pv) const;
  // Pooled: releases every chain that is one empty block.
  void HeapMinimize();

  bool IsPooled() const { return m_itemsPerBlock > 1; }
  uint32_t GetItemsPerBlock() const { return m_itemsPerBlock; }
  uint32_t GetBitmapBytes() const { return m_bitmapBytes; }
  uint8_t GetFlags() const { return m_flags; }
  const void* GetOwner() const { return m_owner; }

  // What the allocator holds: blocks of both modes, the blocks of one size's chain (0 when it
  // has none) and whether a size has a chain in the map.
  size_t GetBlockCount() const { return m_blocks.Size(); }
  size_t GetChainBlockCount(uint32_t itemSize) const;
  bool HasChain(uint32_t itemSize) const { return m_heads.count(itemSize) != 0; }
  // The pooled block that holds an item, for tests: null when it is none of this allocator's.
  const void* GetBlockOf(const void* pv) const;

  GridAllocCore(const GridAllocCore&) = delete;
  GridAllocCore& operator=(const GridAllocCore&) = delete;

protected:
  // All block memory of both modes goes through these three, so that a derived allocator can
  // replace the heap underneath.
  virtual void* AllocRaw(size_t cb);
  virtual void FreeRaw(void* pv);
  virtual void* ReallocRaw(void* pv, size_t cb);

private:
  struct Block;
  struct PlainHeader;
  // A size's chain: its head and its blocks with room.
  struct Chain {
    Block* head;
    Block* avail;
  };

  void* PooledAlloc(uint32_t cb);
  void* PooledRealloc(void* pv, size_t cb);
  void PooledFree(Block* block, uint32_t slot);
  Block* NewBlock(uint32_t itemSize);
  void ReleaseBlock(Block* block);
  void Compact(Chain& chain, Block* block);
  static void AvailPush(Chain& chain, Block* block);
  static void AvailRemove(Chain& chain, Block* block);
  // The block and slot of a pooled item, or null.
  Block* FindPooled(const void* pv, uint32_t* slot) const;
  PlainHeader* FindPlain(const void* pv) const;
  // The chain of a size (the last one asked is kept), or null.
  Chain* FindChain(uint32_t itemSize);
  void EraseChain(uint32_t itemSize);

  const void* m_owner;
  uint32_t m_itemsPerBlock;
  uint32_t m_bitmapBytes;
  uint8_t m_flags;
  std::unordered_map<uint32_t, Chain> m_heads;
  uint32_t m_cachedSize = 0;
  Chain* m_cachedChain = nullptr;  // a node's value: stays valid until that entry is erased
  GridBlockSet m_blocks;
};

}  // namespace kv::toolkit
