// The main view's back and forward history: saved views oldest first and the one being shown.
// Recording after going back drops the forward part; nothing is recorded while the view is
// moving to an entry of the history itself.
#pragma once

#include "platform/mfc/base/CPtrArray.h"
#include "platform/mfc/base/CTypedPtrArray.h"
#include "text/CPageViewInfo.h"

class CViewHistoryManager {
public:
  CViewHistoryManager() = default;
  virtual ~CViewHistoryManager();
  CViewHistoryManager(const CViewHistoryManager&) = delete;
  CViewHistoryManager& operator=(const CViewHistoryManager&) = delete;

  void Clear();
  // Takes the entry; while navigating it is deleted unrecorded.
  void Push(CPageViewInfo* info);

  bool CanGoBack() const { return current - 1 >= 0 && current - 1 < entries.GetSize(); }
  bool CanGoForward() const { return current + 1 >= 0 && current + 1 < entries.GetSize(); }

  CTypedPtrArray<CPtrArray, CPageViewInfo*> entries;
  int current = -1;
  bool navigating = false;
};
