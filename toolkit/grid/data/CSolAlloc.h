// The grid's IMalloc: a plain mode with a header in front of every block, and a pooled mode
// that carves fixed-size slots out of larger blocks, one chain per item size, so that the
// many cells and text buffers of a grid cost a slot each (kv::toolkit::GridAllocCore holds
// the bookkeeping). The in-memory data provider keeps its cells, texts and tables in these;
// cells are placed into them by their Clone. User-interface thread only: the reference count
// is a plain counter.
#pragma once

#include <objidl.h>
#include <windows.h>

#include "toolkit/grid/rules/GridAllocCore.h"

class CSolAlloc : public IMalloc {
public:
  // nItemsPerBlock 0 or 1: plain; 2 and more (capped at 10000): pooled. bReleaseEmpty releases
  // a chain's only block as soon as it is empty; bZeroFill zeroes new memory. The outer object
  // answers IUnknown and other interfaces; no reference is added to it.
  CSolAlloc(UINT nItemsPerBlock, BOOL bReleaseEmpty, IUnknown* pOuter, BOOL bZeroFill);
  // Null, without an exception, when the allocator cannot be made.
  static CSolAlloc* Create(UINT nItemsPerBlock, BOOL bReleaseEmpty, IUnknown* pOuter, BOOL bZeroFill);

  // IUnknown, IMalloc, in their slot order.
  STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;
  STDMETHOD_(void*, Alloc)(SIZE_T cb) override;
  STDMETHOD_(void*, Realloc)(void* pv, SIZE_T cb) override;
  STDMETHOD_(void, Free)(void* pv) override;
  STDMETHOD_(SIZE_T, GetSize)(void* pv) override;
  STDMETHOD_(int, DidAlloc)(void* pv) override;
  STDMETHOD_(void, HeapMinimize)() override;

  // In the pooled mode empty lone blocks are released first. Blocks that still hold items
  // stay: the users free every item before the last Release. A derived allocator that
  // replaces the raw heap calls HeapMinimize in its own destructor, while its FreeRaw is
  // still its own.
  virtual ~CSolAlloc();

  // Every block of both modes comes from and goes back to these (the C run-time heap here).
  virtual void* AllocRaw(SIZE_T cb);
  virtual void FreeRaw(void* pv);
  virtual void* ReallocRaw(void* pv, SIZE_T cb);

  // The bookkeeping, for tests and the provider's memory figures.
  const kv::toolkit::GridAllocCore& GetCore() const { return m_core; }

  CSolAlloc(const CSolAlloc&) = delete;
  CSolAlloc& operator=(const CSolAlloc&) = delete;

private:
  // Sends the core's raw heap calls to the allocator's virtual ones.
  class Core : public kv::toolkit::GridAllocCore {
  public:
    Core(CSolAlloc* pOwner, UINT nItemsPerBlock, BOOL bReleaseEmpty, BOOL bZeroFill);

  protected:
    void* AllocRaw(size_t cb) override { return m_pOwner->AllocRaw(cb); }
    void FreeRaw(void* pv) override { m_pOwner->FreeRaw(pv); }
    void* ReallocRaw(void* pv, size_t cb) override { return m_pOwner->ReallocRaw(pv, cb); }

  private:
    CSolAlloc* m_pOwner;
  };

  IUnknown* m_pOuter;
  LONG m_nRefs;
  Core m_core;
};
