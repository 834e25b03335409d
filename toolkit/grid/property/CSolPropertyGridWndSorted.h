// The sorted property view: every value of the store at the top level in name order, no
// category rows, names indented by a fixed 19 pixels.
#pragma once

#include "toolkit/grid/property/CSolPropertyGridWnd.h"

class CSolPropertyGridWndSorted : public CSolPropertyGridWnd {
  DECLARE_DYNCREATE(CSolPropertyGridWndSorted)
public:
  explicit CSolPropertyGridWndSorted(CSolPropertyGridCtrl* pCtrl = nullptr);
  ~CSolPropertyGridWndSorted() override;

  void FillItem(CSolPropertyItem* pItem, CSolPropertyItem* pParentItem) override;
};
