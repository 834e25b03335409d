/*
 * Decodes picture files with GDI+ into a 32-bit DIB section and draws it with plain GDI. Load
 * checks size limits before allocating, copies the pixels row by row, and fills in the members
 * last, so a failure at any step leaves the object empty. The alpha flag recorded there decides
 * whether Draw blends or copies.
 */
#include "platform/mfc/gdi/CImage.h"

#include <gdiplus.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// GDI+ is started once for the process the first time a picture is loaded and stays up.
bool ImageGdiplusReady()
{
    // The static initialiser runs once even when threads race, and a failed start is remembered,
    // not retried.
    static const bool ready = [] {
        Gdiplus::GdiplusStartupInput input;
        ULONG_PTR token = 0;
        return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    }();
    return ready;
}

// A decoder allocates what the header asks for: no picture beyond these is made.
const UINT kImageMaxSide = 16384;
// 16 << 20 is 16,777,216 pixels, 64 MB at four bytes each. 16384 by 1024 just fits; 16384 by 1025
// is refused although both sides are within the limit.
const uint64_t kImageMaxPixels = uint64_t(16) << 20;

}  // namespace

CImage::~CImage()
{
    Destroy();
}

void CImage::Destroy()
{
    if (m_hBitmap)
        ::DeleteObject(m_hBitmap);
    m_hBitmap = nullptr;
    m_nWidth = m_nHeight = m_nBPP = 0;
    m_bHasAlpha = false;
}

// Takes ownership only if GDI can describe the bitmap. The alpha flag stays false, so attached
// bitmaps are drawn opaque.
void CImage::Attach(HBITMAP hBitmap)
{
    Destroy();
    BITMAP info = {};
    if (!hBitmap || !::GetObjectW(hBitmap, sizeof(info), &info))
        return;
    m_hBitmap = hBitmap;
    m_nWidth = info.bmWidth;
    m_nHeight = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    m_nBPP = info.bmBitsPixel;
}

HBITMAP CImage::Detach()
{
    HBITMAP bitmap = m_hBitmap;
    // Cleared first so that Destroy resets the sizes without deleting the bitmap being handed out.
    m_hBitmap = nullptr;
    Destroy();
    return bitmap;
}

HRESULT CImage::Load(LPCWSTR pszFileName)
{
    Destroy();
    if (!pszFileName || !*pszFileName || !ImageGdiplusReady())
        return E_FAIL;
    if (::GetFileAttributesW(pszFileName) == INVALID_FILE_ATTRIBUTES)
        return E_FAIL;
    std::unique_ptr<Gdiplus::Bitmap> picture(Gdiplus::Bitmap::FromFile(pszFileName, FALSE));
    if (!picture || picture->GetLastStatus() != Gdiplus::Ok)
        return E_FAIL;
    const UINT w = picture->GetWidth(), h = picture->GetHeight();
    if (w == 0 || h == 0 || w > kImageMaxSide || h > kImageMaxSide || uint64_t(w) * h > kImageMaxPixels)
        return E_FAIL;
    const bool alpha = (INT(picture->GetPixelFormat()) & PixelFormatAlpha) != 0;

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = LONG(w);
    // A negative height makes the DIB top-down, so row 0 in memory is the top row, matching the
    // order of the copy below.
    info.bmiHeader.biHeight = -LONG(h);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        if (bitmap)
            ::DeleteObject(bitmap);
        return E_FAIL;
    }
    Gdiplus::Rect all(0, 0, INT(w), INT(h));
    Gdiplus::BitmapData data = {};
    // AlphaBlend expects premultiplied colours, so GDI+ converts to that form while locking.
    const INT format = alpha ? PixelFormat32bppPARGB : PixelFormat32bppRGB;
    if (picture->LockBits(&all, Gdiplus::ImageLockModeRead, format, &data) != Gdiplus::Ok) {
        ::DeleteObject(bitmap);
        return E_FAIL;
    }
    for (UINT y = 0; y < h; ++y) {
        auto* to = static_cast<uint8_t*>(bits) + size_t(y) * w * 4;
        // Stride may be wider than the row or negative, hence the signed offset; the DIB's own
        // rows are exactly w * 4 bytes.
        const auto* from = static_cast<const uint8_t*>(data.Scan0) + ptrdiff_t(y) * data.Stride;
        std::memcpy(to, from, size_t(w) * 4);
        // The fourth byte has no meaning in the RGB format, so it is set to opaque.
        if (!alpha)
            for (UINT x = 0; x < w; ++x)
                to[x * 4 + 3] = 0xFF;
    }
    picture->UnlockBits(&data);
    m_hBitmap = bitmap;
    m_nWidth = int(w);
    m_nHeight = int(h);
    // Opaque pictures are stored with 32 bits too; m_bHasAlpha tells the two apart.
    m_nBPP = 32;
    m_bHasAlpha = alpha;
    return S_OK;
}

BOOL CImage::Draw(HDC hDestDC, int xDest, int yDest) const
{
    RECT r = {xDest, yDest, xDest + m_nWidth, yDest + m_nHeight};
    return Draw(hDestDC, r);
}

BOOL CImage::Draw(HDC hDestDC, const RECT& rectDest) const
{
    if (!m_hBitmap || !hDestDC)
        return FALSE;
    HDC source = ::CreateCompatibleDC(hDestDC);
    if (!source)
        return FALSE;
    // The old bitmap is selected back before the context goes, because a bitmap can sit in one
    // context at a time and cannot be deleted while selected.
    HGDIOBJ old = ::SelectObject(source, m_hBitmap);
    const int w = rectDest.right - rectDest.left, h = rectDest.bottom - rectDest.top;
    BOOL ok;
    if (m_bHasAlpha) {
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        ok = ::AlphaBlend(hDestDC, rectDest.left, rectDest.top, w, h, source, 0, 0, m_nWidth, m_nHeight,
                          blend);
    } else if (w == m_nWidth && h == m_nHeight) {
        ok = ::BitBlt(hDestDC, rectDest.left, rectDest.top, w, h, source, 0, 0, SRCCOPY);
    } else {
        // COLORONCOLOR drops surplus pixels instead of combining them; the caller's mode is put
        // back afterwards.
        const int oldMode = ::SetStretchBltMode(hDestDC, COLORONCOLOR);
        ok = ::StretchBlt(hDestDC, rectDest.left, rectDest.top, w, h, source, 0, 0, m_nWidth, m_nHeight,
                          SRCCOPY);
        ::SetStretchBltMode(hDestDC, oldMode);
    }
    ::SelectObject(source, old);
    ::DeleteDC(source);
    return ok;
}
