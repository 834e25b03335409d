#pragma once
// The number of GDI objects the calling process holds, for tests that check painting frees what
// it makes. Windows answers it through GetGuiResources; Wine answers 0 there, so the count is
// taken from the process's handle table instead: Wine accepts a handle value without its
// generation bits for a live entry, so probing every index finds each live object once (well
// under a millisecond for the whole table).
#include <windows.h>

inline unsigned long GdiObjectCount() {
  const DWORD reported = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
  if (reported != 0) return reported;
  unsigned long live = 0;
  for (UINT_PTR index = 1; index < 0x10000; ++index)
    if (::GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0) ++live;
  return live;
}
