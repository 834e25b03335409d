// A picture from a file through GDI+ (PNG, BMP, GIF, JPEG), kept as a bitmap the object owns:
// 32 bits with premultiplied alpha when the file has transparency, else 24 bits. Draws with
// its alpha and can hand its bitmap over (Detach).
#pragma once

#include <windows.h>

class CImage
{
public:
    CImage() = default;
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;
    ~CImage();

    // S_OK, or E_FAIL with the object empty when the file is missing or does not decode.
    HRESULT Load(LPCWSTR pszFileName);
    void Attach(HBITMAP hBitmap);
    HBITMAP Detach();
    void Destroy();

    BOOL IsNull() const { return m_hBitmap == nullptr; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int GetBPP() const { return m_nBPP; }
    bool HasAlpha() const { return m_bHasAlpha; }
    operator HBITMAP() const { return m_hBitmap; }

    // At (x, y) in its own size, or stretched to the rectangle; blended when it has alpha.
    BOOL Draw(HDC hDestDC, int xDest, int yDest) const;
    BOOL Draw(HDC hDestDC, const RECT& rectDest) const;

private:
    HBITMAP m_hBitmap = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBPP = 0;
    bool m_bHasAlpha = false;
};
