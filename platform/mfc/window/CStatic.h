// A static control: text, icon, bitmap or frame.
#pragma once

#include "platform/mfc/window/CWnd.h"

class CImageList;

// Keeps no copy of the image handles it passes on.
class CStatic : public CWnd
{
    DECLARE_DYNAMIC(CStatic)
public:
    CStatic();
    ~CStatic() override;

    // The default id 0xFFFF is the usual one for labels that are never looked up by id.
    BOOL Create(LPCWSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xFFFF);
    HICON SetIcon(HICON hIcon);
    HICON GetIcon() const;
    HBITMAP SetBitmap(HBITMAP hBitmap);
    HBITMAP GetBitmap() const;
    HCURSOR SetCursor(HCURSOR hCursor);
    HENHMETAFILE SetEnhMetaFile(HENHMETAFILE hMetaFile);
};
