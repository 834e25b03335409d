// A bitmap (device-dependent or a DIB section).
#pragma once

#include "platform/mfc/base/CSize.h"
#include "platform/mfc/gdi/CGdiObject.h"

class CDC;

class CBitmap : public CGdiObject
{
    DECLARE_DYNAMIC(CBitmap)
public:
    // Leaves the object without a bitmap until one of the load or create methods succeeds.
    CBitmap();

    static CBitmap* FromHandle(HBITMAP hBitmap);
    // Lends the handle to Win32 calls; ownership stays with this object.
    operator HBITMAP() const { return static_cast<HBITMAP>(GetSafeHandle()); }

    BOOL LoadBitmap(LPCWSTR lpszResourceName);
    BOOL LoadBitmap(UINT nIDResource);
    BOOL LoadOEMBitmap(UINT nIDBitmap);
    BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits);
    BOOL CreateBitmapIndirect(LPBITMAP lpBitmap);
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
    // Yields an ordinary compatible bitmap, with the same FALSE result for a null pDC.
    BOOL CreateDiscardableBitmap(CDC* pDC, int nWidth, int nHeight);

    int GetBitmap(BITMAP* pBitMap);
    DWORD SetBitmapBits(DWORD dwCount, const void* lpBits);
    DWORD GetBitmapBits(DWORD dwCount, LPVOID lpBits) const;
    // Stores a size for the caller's own use in 0.1 mm units; the pixel dimensions do not change.
    // Returns the previous size.
    CSize SetBitmapDimension(int nWidth, int nHeight);
    CSize GetBitmapDimension() const;
};
