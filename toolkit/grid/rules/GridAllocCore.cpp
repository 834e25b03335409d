/*
 * Hands out memory either from pooled blocks, which are chained by exact item size and divided
 * into equal slots, or as single raw allocations behind a small header; IsPooled decides which. In
 * both modes m_blocks holds the addresses of the live raw allocations, and a header is read only
 * after its address is found there. PooledAlloc and PooledFree keep a block's bitmap, used count,
 * hint and place in the list of blocks with room in step. A block that becomes empty is released
 * if its chain has others.
 */
#include "toolkit/grid/rules/GridAllocCore.h"

#include <cstdlib>
#include <cstring>

namespace kv::toolkit {

namespace {

uint64_t RoundUp16(uint64_t n) { return (n + 15) & ~uint64_t(15); }

}  // namespace

// The header of a pooled block. Besides the owner, the links and the item size it keeps what
// makes Alloc and Free cheap: the slots in use (a full block is skipped without reading its
// bitmap), the layout, and the first bitmap byte that may have a clear bit.
struct GridAllocCore::Block {
  const void* owner;
  Block* next;
  Block* prev;
  // Links of a second list, through the blocks of a chain that still have a free slot. It is
  // independent of next and prev, which join all blocks of the chain.
  Block* availNext;
  Block* availPrev;
  uint32_t itemSize;
  uint32_t used;
  // Distance between neighbouring items, including the 4-byte word in front of each item.
  uint32_t stride;
  uint32_t firstItem;
  // No bitmap byte before this one has a clear bit, so a search may start here. Freeing a slot in
  // an earlier byte must lower it.
  uint32_t hint;
  uint32_t inAvail;
  uint64_t strideInverse;  // ceil(2^40 / stride): the slot of an offset without a division
  uint64_t reserved;

  uint8_t* Bitmap() { return reinterpret_cast<uint8_t*>(this + 1); }
  uint8_t* Item(uint32_t slot) {
    return reinterpret_cast<uint8_t*>(this) + firstItem + uint64_t(slot) * stride;
  }
};

// Stands directly before the user's memory. Its size equals the alignment unit, so the memory
// after it is aligned like the raw allocation.
struct GridAllocCore::PlainHeader {
  uint32_t size;
  uint32_t reserved;
  const void* owner;
};

uint32_t GridAllocItemsPerBlock(uint32_t requested) {
  return requested > kGridAllocMaxItemsPerBlock ? kGridAllocMaxItemsPerBlock : requested;
}

// Works from the uncapped request: 12 items need 12 / 8 + 1 = 2 bytes, 16 need 2. A request for 1
// gets no bitmap.
uint32_t GridAllocBitmapBytes(uint32_t requested) {
  uint32_t bytes = requested / 8;
  if (GridAllocItemsPerBlock(requested) > 1 && requested % 8 != 0) ++bytes;
  return bytes;
}

bool ComputeGridPoolLayout(uint32_t itemsPerBlock, uint32_t bitmapBytes, uint32_t itemSize,
                           GridPoolLayout& out) {
  // The header is 80 bytes (GridAllocCore::Block), a multiple of 16.
  constexpr uint64_t kHeader = 80;
  out = GridPoolLayout();
  if (itemsPerBlock < 2 || itemSize == 0) return false;
  if (uint64_t(bitmapBytes) * 8 < itemsPerBlock) return false;
  out.itemsPerBlock = itemsPerBlock;
  out.bitmapBytes = bitmapBytes;
  out.itemSize = itemSize;
  // The extra 4 bytes leave room for the word in front of the first item. With 2 bitmap bytes, 80
  // + 2 + 4 = 86 rounds up to 96.
  out.firstItemOffset = RoundUp16(kHeader + bitmapBytes + 4);
  // The 4 bytes after an item hold the next item's word. An item of 20 bytes takes 24, rounded up
  // to 32; 12 of them make a block of 96 + 384 = 480 bytes.
  out.slotStride = RoundUp16(uint64_t(itemSize) + 4);
  out.blockBytes = out.firstItemOffset + out.slotStride * itemsPerBlock;
  return out.blockBytes <= kGridPoolMaxBlockBytes;
}

// The word in front of an item holds the item's offset less 4. With items from 96 and a stride of
// 32, 124 means offset 128, hence slot 1. Offsets between slots or outside the item area give -1.
int64_t GridPoolSlotOfBackOffset(const GridPoolLayout& layout, uint32_t backOffset) {
  const uint64_t item = uint64_t(backOffset) + 4;
  if (item < layout.firstItemOffset || layout.slotStride == 0) return -1;
  const uint64_t rel = item - layout.firstItemOffset;
  if (rel % layout.slotStride != 0) return -1;
  const uint64_t slot = rel / layout.slotStride;
  return slot < layout.itemsPerBlock ? int64_t(slot) : -1;
}

uint64_t GridPoolItemOffset(const GridPoolLayout& layout, uint32_t slot) {
  return layout.firstItemOffset + uint64_t(slot) * layout.slotStride;
}

int64_t GridPoolLowestClearBit(const uint8_t* bitmap, uint32_t count, uint32_t fromByte) {
  const uint32_t bytes = (count + 7) / 8;
  uint32_t i = fromByte;
  // Eight bytes at a time while whole words remain: a full word is all bits set.
  for (; i + 8 <= bytes; i += 8) {
    uint64_t word;
    std::memcpy(&word, bitmap + i, 8);
    if (word == ~uint64_t(0)) continue;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Bit k of the word is bit k % 8 of byte i + k / 8.
    const uint64_t index = uint64_t(i) * 8 + unsigned(__builtin_ctzll(~word));
    // Bits past count are padding and stay clear. With count 12 and bytes FF 0F the first clear
    // bit is 12, which means that the slots are all taken.
    return index < count ? int64_t(index) : -1;
#else
    break;
#endif
  }
  for (; i < bytes; ++i) {
    if (bitmap[i] == 0xFF) continue;
    const uint64_t index = uint64_t(i) * 8 + unsigned(__builtin_ctz(~unsigned(bitmap[i]) & 0xFF));
    return index < count ? int64_t(index) : -1;
  }
  return -1;
}

// Doubles the table and enters the old pointers again, since their places depend on its size. The
// size stays a power of two, as the masks require. If memory runs out, the old table is put back
// unchanged.
bool GridBlockSet::Grow() {
  std::vector<const void*> old;
  old.swap(m_slots);
  const size_t size = old.empty() ? 16 : old.size() * 2;
  try {
    m_slots.assign(size, nullptr);
  } catch (...) {
    m_slots.swap(old);
    return false;
  }
  // 16 slots give 64 - 4 = 60. It has to match the new size before Home is used below.
  m_shift = 64 - unsigned(__builtin_ctzll(size));
  const size_t mask = size - 1;
  for (const void* p : old) {
    if (!p) continue;
    size_t i = Home(p);
    while (m_slots[i]) i = (i + 1) & mask;
    m_slots[i] = p;
  }
  return true;
}

bool GridBlockSet::Insert(const void* p) {
  // At most half the slots are filled, so each probe in this class meets an empty slot and ends.
  // The ninth entry makes a table of 16 grow to 32.
  if ((m_count + 1) * 2 > m_slots.size() && !Grow()) return false;
  const size_t mask = m_slots.size() - 1;
  size_t i = Home(p);
  while (m_slots[i]) {
    // A duplicate counts as success and leaves the count alone.
    if (m_slots[i] == p) return true;
    i = (i + 1) & mask;
  }
  m_slots[i] = p;
  ++m_count;
  return true;
}

void GridBlockSet::Erase(const void* p) {
  if (!p || m_slots.empty()) return;
  const size_t mask = m_slots.size() - 1;
  size_t i = Home(p);
  while (m_slots[i] != p) {
    if (!m_slots[i]) return;
    i = (i + 1) & mask;
  }
  m_slots[i] = nullptr;
  --m_count;
  // Entries after the hole that would no longer be found move back into it.
  for (size_t j = (i + 1) & mask; m_slots[j]; j = (j + 1) & mask) {
    const size_t home = Home(m_slots[j]);
    // True if the entry's home lies after the hole, so its probe does not cross it. With a hole at
    // 3 and an entry at 5, home 4 stays and home 2 moves. The second form handles wrap-around:
    // with a hole at 14 and an entry at 1, home 15 stays and home 14 moves.
    const bool reachable = i <= j ? (home > i && home <= j) : (home > i || home <= j);
    if (reachable) continue;
    m_slots[i] = m_slots[j];
    m_slots[j] = nullptr;
    // The moved entry leaves a new hole, and the scan goes on from there until it meets an empty
    // slot.
    i = j;
  }
}

GridAllocCore::GridAllocCore(uint32_t itemsPerBlock, bool releaseEmpty, bool zeroFill, const void* owner)
    : m_owner(owner ? owner : this),
      m_itemsPerBlock(GridAllocItemsPerBlock(itemsPerBlock)),
      m_bitmapBytes(GridAllocBitmapBytes(itemsPerBlock)),
      m_flags(uint8_t((releaseEmpty ? kGridAllocReleaseEmpty : 0) | (zeroFill ? kGridAllocZeroFill : 0))) {
  m_heads.reserve(10);
}

GridAllocCore::~GridAllocCore() {
  if (IsPooled()) HeapMinimize();
}

void* GridAllocCore::AllocRaw(size_t cb) { return std::malloc(cb); }
void GridAllocCore::FreeRaw(void* pv) { std::free(pv); }
void* GridAllocCore::ReallocRaw(void* pv, size_t cb) { return std::realloc(pv, cb); }

void* GridAllocCore::Alloc(size_t cb) {
  if (cb == 0) return nullptr;
  if (IsPooled()) return cb > UINT32_MAX ? nullptr : PooledAlloc(uint32_t(cb));
  // Sizes are stored in 32 bits, and the sum with the header must not overflow either.
  if (cb > UINT32_MAX - sizeof(PlainHeader)) return nullptr;
  void* raw = AllocRaw(cb + sizeof(PlainHeader));
  if (!raw) return nullptr;
  auto* header = static_cast<PlainHeader*>(raw);
  header->size = uint32_t(cb);
  header->reserved = 0;
  header->owner = m_owner;
  // An allocation missing from the set could not be found again by Free, so it is given back at
  // once.
  if (!m_blocks.Insert(raw)) {
    FreeRaw(raw);
    return nullptr;
  }
  void* user = header + 1;
  if (m_flags & kGridAllocZeroFill) std::memset(user, 0, cb);
  return user;
}

// Does not stand in for Alloc or Free: a null pointer or a size of 0 returns null, and in the
// second case the memory stays allocated.
void* GridAllocCore::Realloc(void* pv, size_t cb) {
  if (!pv || cb == 0) return nullptr;
  if (IsPooled()) return PooledRealloc(pv, cb);
  PlainHeader* header = FindPlain(pv);
  if (!header || cb > UINT32_MAX - sizeof(PlainHeader)) return nullptr;
  // Read before ReallocRaw, which may move the memory and so end the old header's life.
  const uint32_t oldSize = header->size;
  void* raw = ReallocRaw(header, cb + sizeof(PlainHeader));
  // The old allocation is still valid and still registered, so the caller keeps pv.
  if (!raw) return nullptr;
  if (raw != header) {
    // Only the old address is used here; the memory behind it is already gone.
    m_blocks.Erase(header);
    // Room for one entry more was there before: the set never has to grow here.
    m_blocks.Insert(raw);
  }
  header = static_cast<PlainHeader*>(raw);
  header->size = uint32_t(cb);
  header->owner = m_owner;
  uint8_t* user = reinterpret_cast<uint8_t*>(header + 1);
  if ((m_flags & kGridAllocZeroFill) && cb > oldSize) std::memset(user + oldSize, 0, cb - oldSize);
  return user;
}

// Null and pointers this object did not hand out are ignored.
void GridAllocCore::Free(void* pv) {
  if (!pv) return;
  if (IsPooled()) {
    uint32_t slot = 0;
    if (Block* block = FindPooled(pv, &slot)) PooledFree(block, slot);
    return;
  }
  if (PlainHeader* header = FindPlain(pv)) {
    m_blocks.Erase(header);
    FreeRaw(header);
  }
}

// Null gives SIZE_MAX and a foreign pointer 0. Otherwise it is the size asked for, without the
// rounding of the slots.
size_t GridAllocCore::GetSize(const void* pv) const {
  if (!pv) return SIZE_MAX;
  if (IsPooled()) {
    const Block* block = FindPooled(pv, nullptr);
    return block ? block->itemSize : 0;
  }
  const PlainHeader* header = FindPlain(pv);
  return header ? header->size : 0;
}

int GridAllocCore::DidAlloc(const void* pv) const {
  if (!pv) return -1;
  if (IsPooled()) return FindPooled(pv, nullptr) ? 1 : 0;
  return FindPlain(pv) ? 1 : 0;
}

// Releases the chains that consist of one empty block; blocks with items in use stay. One pass
// collects up to 64, so 100 such chains take passes of 64 and 36 and a last one that finds none.
void GridAllocCore::HeapMinimize() {
  if (!IsPooled()) return;
  // Collected first, released after: releasing changes the map.
  Block* lone[64];
  for (;;) {
    size_t n = 0;
    for (const auto& entry : m_heads) {
      Block* head = entry.second.head;
      if (head->used == 0 && !head->next && !head->prev && n < 64) lone[n++] = head;
    }
    if (n == 0) return;
    for (size_t i = 0; i < n; ++i) {
      // The chain must go first, because its size is read from the block that is released next.
      EraseChain(lone[i]->itemSize);
      ReleaseBlock(lone[i]);
    }
  }
}

size_t GridAllocCore::GetChainBlockCount(uint32_t itemSize) const {
  auto it = m_heads.find(itemSize);
  if (it == m_heads.end()) return 0;
  size_t n = 0;
  for (const Block* b = it->second.head; b; b = b->next) ++n;
  // PooledAlloc may make a block in the middle of the chain its head, so the blocks before it are
  // counted too.
  for (const Block* b = it->second.head->prev; b; b = b->prev) ++n;
  return n;
}

const void* GridAllocCore::GetBlockOf(const void* pv) const {
  return IsPooled() ? FindPooled(pv, nullptr) : nullptr;
}

GridAllocCore::PlainHeader* GridAllocCore::FindPlain(const void* pv) const {
  const auto at = reinterpret_cast<uintptr_t>(pv);
  if (at < sizeof(PlainHeader)) return nullptr;
  auto* header = reinterpret_cast<PlainHeader*>(at - sizeof(PlainHeader));
  // Membership is tested by address alone, before anything is read through the header pointer.
  if (!m_blocks.Contains(header)) return nullptr;
  if (header->owner != m_owner || header->size == 0) return nullptr;
  return header;
}

// Takes an item's address back to its block through the word in front of it, then checks the set,
// the owner, the exact slot position and the bitmap bit. A pointer into the middle of an item or
// to a freed slot gives null.
GridAllocCore::Block* GridAllocCore::FindPooled(const void* pv, uint32_t* slot) const {
  const auto at = reinterpret_cast<uintptr_t>(pv);
  if (!pv || at < 4 || (at & (kGridAllocAlign - 1)) != 0) return nullptr;
  uint32_t backOffset;
  std::memcpy(&backOffset, reinterpret_cast<const void*>(at - 4), 4);
  if (at - 4 < backOffset) return nullptr;
  auto* block = reinterpret_cast<Block*>(at - 4 - backOffset);
  if (!m_blocks.Contains(block)) return nullptr;
  if (block->owner != m_owner || block->itemSize == 0) return nullptr;
  const uint64_t rel = uint64_t(backOffset) + 4;
  if (rel < block->firstItem || rel - block->firstItem > UINT32_MAX) return nullptr;
  // Exact for every multiple of the stride below 2^32 (blocks are at most 4 GiB); any other
  // offset fails the check after it.
  const uint32_t offset = uint32_t(rel - block->firstItem);
  // With a stride of 32 the inverse is 2^35, so offset 64 gives 2^41 >> 40 = 2. Offset 40 gives 1,
  // and the remainder of 8 is then refused.
  const uint32_t index = uint32_t((uint64_t(offset) * block->strideInverse) >> 40);
  // The index is bounded before the bitmap is read with it.
  if (offset - index * block->stride != 0 || index >= m_itemsPerBlock) return nullptr;
  if (!(block->Bitmap()[index / 8] & (1u << (index % 8)))) return nullptr;  // not handed out
  if (slot) *slot = index;
  return block;
}

GridAllocCore::Block* GridAllocCore::NewBlock(uint32_t itemSize) {
  static_assert(sizeof(Block) == 80, "ComputeGridPoolLayout counts an 80-byte header");
  static_assert(sizeof(PlainHeader) == kGridAllocAlign);
  GridPoolLayout layout;
  if (!ComputeGridPoolLayout(m_itemsPerBlock, m_bitmapBytes, itemSize, layout)) return nullptr;
  if (layout.blockBytes > SIZE_MAX) return nullptr;
  void* raw = AllocRaw(size_t(layout.blockBytes));
  if (!raw) return nullptr;
  if ((reinterpret_cast<uintptr_t>(raw) & (kGridAllocAlign - 1)) != 0) {
    // A heap that does not align to 16 would misalign every item.
    FreeRaw(raw);
    return nullptr;
  }
  // Zeros make the whole block free: empty bitmap, no links, used and hint at 0, and not in the
  // list of blocks with room.
  std::memset(raw, 0, size_t(layout.blockBytes));
  auto* block = static_cast<Block*>(raw);
  block->owner = m_owner;
  block->itemSize = itemSize;
  block->stride = uint32_t(layout.slotStride);
  block->strideInverse = ((uint64_t(1) << 40) + layout.slotStride - 1) / layout.slotStride;
  block->firstItem = uint32_t(layout.firstItemOffset);
  for (uint32_t i = 0; i < m_itemsPerBlock; ++i) {
    const uint32_t word = uint32_t(GridPoolItemOffset(layout, i) - 4);
    // The word is stored at the very offset it contains: slot 1 at offset 128 has 124 written at
    // byte 124. FindPooled subtracts it and 4 from an item's address to reach the block.
    std::memcpy(static_cast<uint8_t*>(raw) + word, &word, 4);
  }
  if (!m_blocks.Insert(raw)) {
    FreeRaw(raw);
    return nullptr;
  }
  return block;
}

// The caller must have taken the block out of its chain and of the list of blocks with room; only
// the set is updated here.
void GridAllocCore::ReleaseBlock(Block* block) {
  m_blocks.Erase(block);
  FreeRaw(block);
}

GridAllocCore::Chain* GridAllocCore::FindChain(uint32_t itemSize) {
  // Repeated calls for one size skip the map lookup. This relies on the map keeping an entry's
  // address while others are added.
  if (m_cachedChain && m_cachedSize == itemSize) return m_cachedChain;
  auto it = m_heads.find(itemSize);
  if (it == m_heads.end()) return nullptr;
  m_cachedSize = itemSize;
  m_cachedChain = &it->second;
  return m_cachedChain;
}

void GridAllocCore::EraseChain(uint32_t itemSize) {
  // The cached pointer would otherwise point into the erased entry.
  if (m_cachedSize == itemSize) m_cachedChain = nullptr;
  m_heads.erase(itemSize);
}

// Adds the block at the front. The inAvail flag makes a second push harmless; without it the list
// could link a block to itself.
void GridAllocCore::AvailPush(Chain& chain, Block* block) {
  if (block->inAvail) return;
  block->availPrev = nullptr;
  block->availNext = chain.avail;
  if (chain.avail) chain.avail->availPrev = block;
  chain.avail = block;
  block->inAvail = 1;
}

void GridAllocCore::AvailRemove(Chain& chain, Block* block) {
  if (!block->inAvail) return;
  if (block->availPrev)
    block->availPrev->availNext = block->availNext;
  else
    chain.avail = block->availNext;
  if (block->availNext) block->availNext->availPrev = block->availPrev;
  block->availNext = block->availPrev = nullptr;
  block->inAvail = 0;
}

void* GridAllocCore::PooledAlloc(uint32_t cb) {
  Block* chosen = nullptr;
  Chain* chain = FindChain(cb);
  if (chain) {
    Block* head = chain->head;
    // The head is tried first, then a block from the list of those with room. A new block is made
    // only when that list is empty too.
    chosen = head->used < m_itemsPerBlock ? head : chain->avail;
    // Making this block the head lets the next allocations of the size find room at the first
    // test.
    if (chosen && chosen != head) chain->head = chosen;
    if (!chosen) {
      chosen = NewBlock(cb);
      if (!chosen) return nullptr;
      // Linked in right after the head, which stays the map's head.
      chosen->prev = head;
      chosen->next = head->next;
      if (head->next) head->next->prev = chosen;
      head->next = chosen;
      AvailPush(*chain, chosen);
    }
  } else {
    // First use of this size: the new block becomes the head of a chain of its own. If the map
    // cannot take the entry, the block is released and the allocation fails.
    chosen = NewBlock(cb);
    if (!chosen) return nullptr;
    try {
      chain = &m_heads.emplace(cb, Chain{chosen, nullptr}).first->second;
    } catch (...) {
      ReleaseBlock(chosen);
      return nullptr;
    }
    AvailPush(*chain, chosen);
  }
  const int64_t slot = GridPoolLowestClearBit(chosen->Bitmap(), m_itemsPerBlock, chosen->hint);
  if (slot < 0) return nullptr;  // cannot happen: a block with room was chosen
  chosen->Bitmap()[slot / 8] |= uint8_t(1u << (slot % 8));
  // The search started at the hint and took the lowest free slot, so the bytes before this one are
  // full. Taking slot 11 sets the hint to 1.
  chosen->hint = uint32_t(slot / 8);
  // A full block leaves the list, which must hold only blocks with a free slot.
  if (++chosen->used == m_itemsPerBlock) AvailRemove(*chain, chosen);
  uint8_t* item = chosen->Item(uint32_t(slot));
  // A reused slot still holds the bytes of its last item, so clearing the block when it was made
  // is not enough.
  if (m_flags & kGridAllocZeroFill) std::memset(item, 0, cb);
  return item;
}

// A chain serves one exact size, so any change of size copies the item into another chain, even if
// its slot had room. When that allocation fails, pv stays valid.
void* GridAllocCore::PooledRealloc(void* pv, size_t cb) {
  Block* block = FindPooled(pv, nullptr);
  if (!block) return nullptr;
  const uint32_t oldSize = block->itemSize;
  if (cb == oldSize) return pv;
  void* moved = Alloc(cb);
  if (!moved) return nullptr;
  std::memcpy(moved, pv, cb < oldSize ? cb : oldSize);
  Free(pv);
  if ((m_flags & kGridAllocZeroFill) && cb > oldSize)
    std::memset(static_cast<uint8_t*>(moved) + oldSize, 0, cb - oldSize);
  return moved;
}

void GridAllocCore::PooledFree(Block* block, uint32_t slot) {
  Chain* chain = FindChain(block->itemSize);
  if (!chain) return;  // cannot happen: every block belongs to a chain
  block->Bitmap()[slot / 8] &= uint8_t(~(1u << (slot % 8)));
  // Compares the count before the decrement: a block that was full has just gained a free slot and
  // goes back into the list.
  if (block->used-- == m_itemsPerBlock) AvailPush(*chain, block);
  if (slot / 8 < block->hint) block->hint = slot / 8;
  // A block of a chain of several becomes empty only here, and compaction releases it at
  // once: other blocks of the chain are never empty, so only an emptied block needs the walk.
  if (block->used == 0 && (block->next || block->prev)) {
    Compact(*chain, block);
    // Compact has released this block by now, so it must not be touched again.
    return;
  }
  // Reached with an empty block only when it is alone in its chain. Without the flag it stays
  // ready for the next allocation, until HeapMinimize.
  if ((m_flags & kGridAllocReleaseEmpty) && block->used == 0 && !block->next && !block->prev) {
    EraseChain(block->itemSize);
    ReleaseBlock(block);
  }
}

// Releases the empty blocks, walking forward from the given one and then backward from the
// survivor, and leaves at least one block. In a chain A, B, C where B was emptied, the forward
// walk drops B and picks C, the backward walk keeps A, and C becomes the head.
void GridAllocCore::Compact(Chain& chain, Block* block) {
  auto unlinkAndRelease = [&](Block* b) {
    if (b->prev) b->prev->next = b->next;
    if (b->next) b->next->prev = b->prev;
    // Must come before the release, since both lists run through the block's own memory.
    AvailRemove(chain, b);
    ReleaseBlock(b);
  };
  bool released = false;
  Block* survivor = block;
  for (Block* cur = block; cur;) {
    // Read before the block may be released.
    Block* next = cur->next;
    if (cur->used == 0) {
      if (cur == survivor) {
        if (!next) break;  // the chain's last block stays
        survivor = next;
      }
      unlinkAndRelease(cur);
      released = true;
    }
    cur = next;
  }
  // Starts at the survivor itself, because the forward walk may have stopped at an empty last
  // block. That block goes now if there is one before it.
  for (Block* cur = survivor; cur;) {
    Block* prev = cur->prev;
    if (cur->used == 0) {
      if (cur == survivor) {
        if (!prev) break;
        survivor = prev;
      }
      unlinkAndRelease(cur);
      released = true;
    }
    cur = prev;
  }
  // The old head may be among the released blocks, so the chain is pointed at one that is known to
  // remain.
  if (released) chain.head = survivor;
}

}  // namespace kv::toolkit
