#include "text/CViewHistoryManager.h"

CViewHistoryManager::~CViewHistoryManager() { Clear(); }

void CViewHistoryManager::Clear() {
  for (INT_PTR i = 0; i < entries.GetSize(); ++i) delete entries[i];
  entries.RemoveAll();
  current = -1;
}

void CViewHistoryManager::Push(CPageViewInfo* info) {
  if (!info) return;
  // The caller hands the entry over in every case, so one that is not kept is freed here.
  if (navigating) {
    delete info;
    return;
  }
  const INT_PTR keep = current + 1;
  for (INT_PTR i = entries.GetSize() - 1; i >= keep && i >= 0; --i) {
    delete entries[i];
    entries.RemoveAt(i);
  }
  entries.Add(info);
  current = static_cast<int>(entries.GetSize() - 1);
}
