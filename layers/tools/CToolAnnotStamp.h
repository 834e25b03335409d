// The stamp tool: a dragged box, then an image file (GIF, JPEG, BMP, TIFF) that the stamp shows
// in it. The tool ends after one stamp; a cancelled dialog or an image the book cannot add makes
// none and keeps the tool.
#pragma once

#include <windows.h>

#include "layers/tools/CToolAnnotCreator.h"
#include "platform/mfc/base/CString.h"

extern const wchar_t kStampImageFilter[];

class CToolAnnotStamp : public CToolAnnotCreator {
public:
  // imageName and imagePath: a preset image (the annotation layer passes none).
  CToolAnnotStamp(CPDFBook* book, CWnd* host, LPCWSTR imageName = L"", LPCWSTR imagePath = L"");
  BOOL OnLButtonDown(UINT flags, POINT point) override;

  CString imageName;
  CString imagePath;
};
