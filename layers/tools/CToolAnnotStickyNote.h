// The sticky-note tool: a press puts a note icon at the press point, selected and announced at
// once; the tool stays for the next note.
#pragma once

#include "layers/tools/CToolAnnotCreator.h"

class CToolAnnotStickyNote : public CToolAnnotCreator {
public:
  CToolAnnotStickyNote(CPDFBook* book, CWnd* host);
  BOOL OnLButtonDown(UINT flags, POINT point) override;
};
