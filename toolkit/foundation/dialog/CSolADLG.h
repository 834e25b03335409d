// The dialog adaptor at the bottom of the resizable dialog's window layers: the dialog class
// as it is, so that the window-state and anchoring layers stack on any dialog base.
#pragma once

#include "platform/mfc/window/CWnd.h"

template <class TBase>
class CSolADLG : public TBase {
public:
  CSolADLG() = default;
  explicit CSolADLG(UINT nIDTemplate, CWnd* pParentWnd = nullptr) : TBase(nIDTemplate, pParentWnd) {}
  ~CSolADLG() override = default;
};
