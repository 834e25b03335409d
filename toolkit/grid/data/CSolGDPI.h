// The icon list layer of a data provider: the icons that cells name by index, owned by the
// list (removed icons and all icons at destruction are deleted).
#pragma once

#include <vector>

#include "toolkit/foundation/command/CSolCmdIcon.h"

template <class Base>
class CSolGDPI : public Base {
public:
  ~CSolGDPI() override {
    for (CSolCmdIcon* icon : m_arrIcons) delete icon;
  }

  INT GetIconCount() const override { return INT(m_arrIcons.size()); }

  CSolCmdIcon* GetIcon(INT nIndex) override {
    return nIndex >= 0 && nIndex < GetIconCount() ? m_arrIcons[size_t(nIndex)] : nullptr;
  }

  // The position is the index when it lies in 0 to the count, else the end.
  INT InsertIcon(CSolCmdIcon* pIcon, INT nIndex = -1, BOOL bCopyIcon = TRUE) override {
    if (!pIcon) return -1;
    const INT count = GetIconCount();
    const INT at = nIndex >= 0 && nIndex <= count ? nIndex : count;
    CSolCmdIcon* stored = bCopyIcon ? new CSolCmdIcon(*pIcon) : pIcon;
    m_arrIcons.insert(m_arrIcons.begin() + at, stored);
    return at;
  }

  // A negative count removes up to the end; the count is cut at the end.
  INT RemoveIcons(INT nIndex = 0, INT nCount = -1) override {
    const INT total = GetIconCount();
    if (nIndex < 0 || nCount == 0 || total == 0 || nIndex >= total) return 0;
    if (nCount < 0 || nCount > total - nIndex) nCount = total - nIndex;
    for (INT i = 0; i < nCount; ++i) delete m_arrIcons[size_t(nIndex + i)];
    m_arrIcons.erase(m_arrIcons.begin() + nIndex, m_arrIcons.begin() + nIndex + nCount);
    return nCount;
  }

protected:
  std::vector<CSolCmdIcon*> m_arrIcons;
};
