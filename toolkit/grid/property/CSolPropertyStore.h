// The root of a property tree that a property grid shows. Deleting a store deletes its whole
// tree (the values listed by compounds excepted: they belong to their own stores).
#pragma once

#include "toolkit/grid/property/CSolPropertyCategory.h"

class CSolPropertyStore : public CSolPropertyCategory {
  DECLARE_DYNCREATE(CSolPropertyStore)
public:
  explicit CSolPropertyStore(LPCWSTR lpszName = nullptr);
  ~CSolPropertyStore() override;
};
