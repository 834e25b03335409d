// The file-attachment tool: a click, then a file that the document embeds, shown as an icon at
// the click. The tool ends after one attachment; a cancelled dialog or a file the book cannot
// embed makes none and keeps the tool.
#pragma once

#include "layers/tools/CToolAnnotCreator.h"

extern const wchar_t kAttachFileFilter[];

class CToolAnnotFileAttach : public CToolAnnotCreator {
public:
  CToolAnnotFileAttach(CPDFBook* book, CWnd* host);
  BOOL OnLButtonDown(UINT flags, POINT point) override;
};
