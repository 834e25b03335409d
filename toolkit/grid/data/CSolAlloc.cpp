/*
 * Gives the allocator core a COM face: the IMalloc methods pass straight to m_core, and the core's
 * raw heap calls return through its owner pointer to the virtual AllocRaw, FreeRaw and ReallocRaw.
 * A derived class can so change the heap without touching the bookkeeping.
 */
#include "toolkit/grid/data/CSolAlloc.h"

#include <cstdlib>
#include <new>

CSolAlloc::Core::Core(CSolAlloc* pOwner, UINT nItemsPerBlock, BOOL bReleaseEmpty, BOOL bZeroFill)
    : GridAllocCore(nItemsPerBlock, bReleaseEmpty != FALSE, bZeroFill != FALSE, pOwner), m_pOwner(pOwner) {}

CSolAlloc::CSolAlloc(UINT nItemsPerBlock, BOOL bReleaseEmpty, IUnknown* pOuter, BOOL bZeroFill)
    : m_pOuter(pOuter), m_nRefs(1), m_core(this, nItemsPerBlock, bReleaseEmpty, bZeroFill) {}

CSolAlloc* CSolAlloc::Create(UINT nItemsPerBlock, BOOL bReleaseEmpty, IUnknown* pOuter, BOOL bZeroFill) {
  try {
    // A failed allocation yields null through nothrow; the catch turns an exception from the
    // constructors into null as well.
    return new (std::nothrow) CSolAlloc(nItemsPerBlock, bReleaseEmpty, pOuter, bZeroFill);
  } catch (...) {
    return nullptr;
  }
}

CSolAlloc::~CSolAlloc() {
  // Here, not in the core's destructor: there FreeRaw would no longer reach this class.
  m_core.HeapMinimize();
}

STDMETHODIMP CSolAlloc::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_NOINTERFACE;
  if (IsEqualIID(riid, IID_IUnknown)) {
    // With an outer object, IUnknown is the outer's, so the reference is counted on whichever
    // pointer is handed out.
    IUnknown* unknown = m_pOuter ? m_pOuter : static_cast<IUnknown*>(this);
    unknown->AddRef();
    *ppv = unknown;
    return S_OK;
  }
  if (IsEqualIID(riid, IID_IMalloc)) {
    AddRef();
    *ppv = static_cast<IMalloc*>(this);
    return S_OK;
  }
  if (m_pOuter) return m_pOuter->QueryInterface(riid, ppv);
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CSolAlloc::AddRef() { return ULONG(++m_nRefs); }

STDMETHODIMP_(ULONG) CSolAlloc::Release() {
  // Kept in a local because delete this takes m_nRefs with it before the return value is formed.
  const LONG n = --m_nRefs;
  if (n == 0) delete this;
  return n > 0 ? ULONG(n) : 0;
}

STDMETHODIMP_(void*) CSolAlloc::Alloc(SIZE_T cb) { return m_core.Alloc(cb); }
STDMETHODIMP_(void*) CSolAlloc::Realloc(void* pv, SIZE_T cb) { return m_core.Realloc(pv, cb); }
STDMETHODIMP_(void) CSolAlloc::Free(void* pv) { m_core.Free(pv); }
STDMETHODIMP_(SIZE_T) CSolAlloc::GetSize(void* pv) { return m_core.GetSize(pv); }
STDMETHODIMP_(int) CSolAlloc::DidAlloc(void* pv) { return m_core.DidAlloc(pv); }
STDMETHODIMP_(void) CSolAlloc::HeapMinimize() { m_core.HeapMinimize(); }

void* CSolAlloc::AllocRaw(SIZE_T cb) { return std::malloc(cb); }
void CSolAlloc::FreeRaw(void* pv) { std::free(pv); }
void* CSolAlloc::ReallocRaw(void* pv, SIZE_T cb) { return std::realloc(pv, cb); }
