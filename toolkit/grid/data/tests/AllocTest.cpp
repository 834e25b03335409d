/*
 * Tests an IMalloc implementation that hands out items from blocks or, for tiny item counts,
 * without pooling. The cases cover its answers to null, zero and foreign pointers, the moments
 * when blocks are taken from and given back to the raw heap, and reference counting with and
 * without an outer object. One helper counts raw heap calls, the other plays the outer object.
 */
#include "toolkit/grid/data/CSolAlloc.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Counts what reaches the raw heap through the allocator's own virtual functions.
class CountingSolAlloc : public CSolAlloc {
public:
  CountingSolAlloc(UINT nItems, BOOL bReleaseEmpty) : CSolAlloc(nItems, bReleaseEmpty, nullptr, TRUE) {}
  // Blocks must go back while this class still exists: once the base destructor runs, virtual
  // calls no longer reach the counting overrides.
  ~CountingSolAlloc() override { HeapMinimize(); }
  void* AllocRaw(SIZE_T cb) override {
    ++allocs;
    return CSolAlloc::AllocRaw(cb);
  }
  void FreeRaw(void* pv) override {
    ++frees;
    CSolAlloc::FreeRaw(pv);
  }
  long allocs = 0, frees = 0;
};

// An outer object that answers one interface of its own.
class Outer : public IUnknown {
public:
  STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override {
    ++queries;
    if (IsEqualIID(riid, IID_IStream)) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  STDMETHOD_(ULONG, AddRef)() override { return ULONG(++refs); }
  // Only counts and never deletes, since the test keeps the object on the stack.
  STDMETHOD_(ULONG, Release)() override { return ULONG(--refs); }
  long refs = 1, queries = 0;
};

TEST(SolAlloc, TheAllocatorsCasesInBothModes) {
  struct Case {
    UINT items;
    // 20000 items are capped at 10000 slots per block, while 1 and 0 switch pooling off.
    bool pooled;
    UINT slots;
  } cases[] = {{20000, true, 10000}, {256, true, 256}, {1, false, 1}, {0, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    CSolAlloc* alloc = CSolAlloc::Create(c.items, FALSE, nullptr, TRUE);
    ASSERT_NE(alloc, nullptr);
    EXPECT_EQ(alloc->GetCore().IsPooled(), c.pooled);
    EXPECT_EQ(alloc->GetCore().GetItemsPerBlock(), c.slots);
    EXPECT_EQ(alloc->Alloc(0), nullptr);
    // Realloc of null does not allocate here, although IMalloc callers may expect it; the block
    // count below shows that nothing was opened.
    EXPECT_EQ(alloc->Realloc(nullptr, 8), nullptr);
    EXPECT_EQ(alloc->GetCore().GetBlockCount(), 0u);
    EXPECT_EQ(alloc->GetSize(nullptr), SIZE_T(-1));
    EXPECT_EQ(alloc->DidAlloc(nullptr), -1);
    auto* p = static_cast<BYTE*>(alloc->Alloc(48));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(p) % 16, 0u);
    EXPECT_EQ(p[0] | p[47], 0);
    // Size 0 answers null but does not free: p still belongs to the allocator and is freed further
    // down.
    EXPECT_EQ(alloc->Realloc(p, 0), nullptr);
    EXPECT_EQ(alloc->DidAlloc(p), 1);
    CSolAlloc* other = CSolAlloc::Create(c.items, FALSE, nullptr, FALSE);
    void* q = other->Alloc(48);
    EXPECT_EQ(alloc->GetSize(q), 0u);
    alloc->Free(q);
    EXPECT_EQ(other->DidAlloc(q), 1) << "Free of another allocator's memory is ignored";
    other->Free(q);
    alloc->Free(p);
    other->Release();
    EXPECT_EQ(alloc->Release(), 0u);
  }
}

TEST(SolAlloc, RawHeapGoesThroughTheVirtualFunctions) {
  CountingSolAlloc alloc(256, FALSE);
  void* items[257];
  for (void*& p : items) p = alloc.Alloc(40);
  EXPECT_EQ(alloc.allocs, 2) << "the 257th item opens a second block";
  // The first 256 frees empty the first block while the second still exists, so it is given back;
  // the last free empties the only block left.
  for (void* p : items) alloc.Free(p);
  EXPECT_EQ(alloc.frees, 1) << "the chain's only block stays";
  alloc.HeapMinimize();
  EXPECT_EQ(alloc.frees, 2);
}

TEST(SolAlloc, QueryInterfaceAndReferences) {
  CSolAlloc* alloc = CSolAlloc::Create(16, TRUE, nullptr, FALSE);
  void* out = nullptr;
  EXPECT_EQ(alloc->QueryInterface(IID_IMalloc, nullptr), E_NOINTERFACE);
  ASSERT_EQ(alloc->QueryInterface(IID_IMalloc, &out), S_OK);
  EXPECT_EQ(out, static_cast<IMalloc*>(alloc));
  ASSERT_EQ(alloc->QueryInterface(IID_IUnknown, &out), S_OK);
  EXPECT_EQ(out, static_cast<IUnknown*>(alloc));
  EXPECT_EQ(alloc->QueryInterface(IID_IStream, &out), E_NOINTERFACE);
  // Create gave one reference and the two successful queries one each, so three releases end at 0;
  // the failed query added none.
  EXPECT_EQ(alloc->Release(), 2u);
  EXPECT_EQ(alloc->Release(), 1u);
  EXPECT_EQ(alloc->Release(), 0u);

  Outer outer;
  CSolAlloc* inner = CSolAlloc::Create(16, TRUE, &outer, FALSE);
  EXPECT_EQ(outer.refs, 1) << "no reference is added to the outer object";
  ASSERT_EQ(inner->QueryInterface(IID_IUnknown, &out), S_OK);
  EXPECT_EQ(out, static_cast<IUnknown*>(&outer));
  EXPECT_EQ(outer.refs, 2);
  ASSERT_EQ(inner->QueryInterface(IID_IStream, &out), S_OK);
  // One query for two calls: IUnknown was answered with the outer pointer directly, and only the
  // unknown interface was passed on.
  EXPECT_EQ(outer.queries, 1);
  ASSERT_EQ(inner->QueryInterface(IID_IMalloc, &out), S_OK);
  EXPECT_EQ(out, static_cast<IMalloc*>(inner));
  // The IMalloc query counted on the inner object, not the outer one, so two releases are needed.
  inner->Release();
  EXPECT_EQ(inner->Release(), 0u);
}

}  // namespace
