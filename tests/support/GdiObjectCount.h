#pragma once
// The number of GDI and USER objects the calling process holds, for tests that check painting
// and windows free what they make. Windows answers it through GetGuiResources; Wine answers 0
// there, so the GDI count is taken from the process's handle table instead: Wine accepts a handle
// value without its generation bits for a live entry, so probing every index finds each live
// object once (well under a millisecond for the whole table).
#include <windows.h>

inline unsigned long GdiObjectCount() {
  const DWORD reported = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
  if (reported != 0) return reported;
  unsigned long live = 0;
  for (UINT_PTR index = 1; index < 0x10000; ++index)
    if (::GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0) ++live;
  return live;
}

// The USER objects: Wine answers 0 in GetGuiResources here too; there the windows of the calling
// thread, children included, stand for them (a leaked tooltip or edit shows; icons and cursors
// hold GDI bitmaps under Wine and show in the GDI count).
inline unsigned long UserObjectCount() {
  const DWORD reported = ::GetGuiResources(::GetCurrentProcess(), GR_USEROBJECTS);
  if (reported != 0) return reported;
  struct Count {
    static BOOL CALLBACK Window(HWND, LPARAM lParam) {
      ++*reinterpret_cast<unsigned long*>(lParam);
      return TRUE;
    }
    // A top-level window and every window under it (EnumChildWindows goes all the way down).
    static BOOL CALLBACK Tree(HWND hWnd, LPARAM lParam) {
      ++*reinterpret_cast<unsigned long*>(lParam);
      ::EnumChildWindows(hWnd, Window, lParam);
      return TRUE;
    }
  };
  unsigned long windows = 0;
  ::EnumThreadWindows(::GetCurrentThreadId(), Count::Tree, reinterpret_cast<LPARAM>(&windows));
  return windows;
}
