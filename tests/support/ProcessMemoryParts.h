#pragma once
// Where a process's committed memory lies, for benchmarks that follow a working set and need to
// say what grows: the blocks the heaps hold in use, the free space inside the heaps (memory the
// heaps keep committed but hand out to nobody: a working set that grows there is fragmentation,
// not data kept), and the private memory, mapped files and module images as the system counts
// them.
#include <windows.h>
#include <malloc.h>

#include <vector>

struct ProcessMemoryParts {
  unsigned long long heapBusy = 0;       // bytes in blocks the heaps handed out
  unsigned long long heapBlocks = 0;     // how many such blocks
  unsigned long long heapFree = 0;       // bytes in the heaps' free blocks
  unsigned long long heapCommitted = 0;  // the heaps' regions as committed
  // The same three for the C run-time's heap alone (malloc and new); the others are the
  // process heap and the system libraries' own heaps (GDI+ among them).
  unsigned long long crtHeapBusy = 0, crtHeapFree = 0, crtHeapCommitted = 0;
  unsigned long long privateBytes = 0;
  unsigned long long mappedBytes = 0;
  unsigned long long imageBytes = 0;
};

inline ProcessMemoryParts MeasureProcessMemory() {
  ProcessMemoryParts parts;
  DWORD count = ::GetProcessHeaps(0, nullptr);
  std::vector<HANDLE> heaps(count + 16);
  count = ::GetProcessHeaps((DWORD)heaps.size(), heaps.data());
  if (count > heaps.size()) count = (DWORD)heaps.size();
  const HANDLE crt = reinterpret_cast<HANDLE>(::_get_heap_handle());
  for (DWORD i = 0; i < count; ++i) {
    if (!::HeapLock(heaps[i])) continue;
    unsigned long long busy = 0, free = 0, committed = 0;
    PROCESS_HEAP_ENTRY entry = {};
    while (::HeapWalk(heaps[i], &entry)) {
      if (entry.wFlags & PROCESS_HEAP_REGION) {
        committed += entry.Region.dwCommittedSize;
      } else if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
        busy += entry.cbData;
        ++parts.heapBlocks;
      } else if (!(entry.wFlags & PROCESS_HEAP_UNCOMMITTED_RANGE)) {
        free += entry.cbData;
      }
    }
    ::HeapUnlock(heaps[i]);
    parts.heapBusy += busy, parts.heapFree += free, parts.heapCommitted += committed;
    if (heaps[i] == crt)
      parts.crtHeapBusy = busy, parts.crtHeapFree = free, parts.crtHeapCommitted = committed;
  }
  MEMORY_BASIC_INFORMATION info;
  const char* at = nullptr;
  while (::VirtualQuery(at, &info, sizeof info) == sizeof info) {
    if (info.State == MEM_COMMIT) {
      if (info.Type == MEM_PRIVATE)
        parts.privateBytes += info.RegionSize;
      else if (info.Type == MEM_MAPPED)
        parts.mappedBytes += info.RegionSize;
      else if (info.Type == MEM_IMAGE)
        parts.imageBytes += info.RegionSize;
    }
    const char* next = static_cast<const char*>(info.BaseAddress) + info.RegionSize;
    if (next <= at) break;
    at = next;
  }
  return parts;
}
