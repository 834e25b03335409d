// The categorised property view: categories nest as in the store and each level lists its
// categories and values mixed, in name order; categories expand and collapse.
#pragma once

#include "toolkit/grid/property/CSolPropertyGridWnd.h"

class CSolPropertyGridWndCategorized : public CSolPropertyGridWnd {
  DECLARE_DYNCREATE(CSolPropertyGridWndCategorized)
public:
  explicit CSolPropertyGridWndCategorized(CSolPropertyGridCtrl* pCtrl = nullptr);
  ~CSolPropertyGridWndCategorized() override;
};
