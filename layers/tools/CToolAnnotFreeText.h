// The text box tool (33295: drag the box) and the typewriter tool (33352: a click makes a box of
// 12 points): the new free text is selected and opened for typing at once. A band smaller than
// 5 pixels either way makes nothing.
#pragma once

#include <windows.h>

#include "layers/tools/CToolAnnotCreator.h"

// The text-colour announcement the annotation layer answers (book notification 0xE01).
constexpr WPARAM kAnnotTextColorNotice = 0xE01;

class CToolAnnotFreeText : public CToolAnnotCreator {
public:
  // toolId: kToolAnnotTextBox or kToolAnnotTypewriter.
  CToolAnnotFreeText(CPDFBook* book, CWnd* host, int toolId);

  BOOL OnLButtonDown(UINT flags, POINT point) override;

  bool IsTypewriter() const { return toolId == kToolAnnotTypewriter; }
};
