// Drawing objects and device contexts on a memory bitmap.
#include "platform/mfc/gdi/CBitmap.h"
#include "platform/mfc/gdi/CBrush.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/gdi/CFont.h"
#include "platform/mfc/gdi/CImage.h"
#include "platform/mfc/gdi/CImageList.h"
#include "platform/mfc/gdi/CPalette.h"
#include "platform/mfc/gdi/CPen.h"
#include "platform/mfc/gdi/CRgn.h"

#include <gdiplus.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/base/CArchive.h"
#include "platform/mfc/base/CMemFile.h"

namespace {

// A 64 x 64 memory context with a compatible bitmap selected.
struct MemoryCanvas
{
    // Declared before the bitmap, so it is destroyed after it.
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    MemoryCanvas()
    {
        CDC screen;
        // Borrowed from GetDC, so it must be detached and given to ReleaseDC before the wrapper's
        // destructor can treat it as its own.
        screen.Attach(::GetDC(nullptr));
        dc.CreateCompatibleDC(&screen);
        // Made compatible with the screen, not with the new memory context: that one still holds
        // its initial monochrome bitmap, and a bitmap compatible with it would have no colours.
        bitmap.CreateCompatibleBitmap(&screen, 64, 64);
        ::ReleaseDC(nullptr, screen.Detach());
        old = dc.SelectObject(&bitmap);
    }
    // The bitmap has to leave the context before the members are destroyed, because GDI does not
    // delete a bitmap that is still selected.
    ~MemoryCanvas() { dc.SelectObject(old); }
};

}  // namespace

TEST(Gdi, ShapesAndFillsLandOnTheBitmap)
{
    MemoryCanvas c;
    c.dc.FillSolidRect(0, 0, 64, 64, RGB(255, 255, 255));
    CBrush red(RGB(255, 0, 0));
    // Covers pixels 10 to 19 in both directions, which is why the checks below expect white at 9
    // and at 20.
    c.dc.FillRect(CRect(10, 10, 20, 20), &red);
    CPen bluePen(PS_SOLID, 1, RGB(0, 0, 255));
    CPen* oldPen = c.dc.SelectObject(&bluePen);
    c.dc.MoveTo(0, 40);
    c.dc.LineTo(64, 40);
    // The blue pen is destroyed before the canvas, so it must be out of the context by the end of
    // the test.
    c.dc.SelectObject(oldPen);
    // Draws only the one-pixel frame over columns 30 to 39 and rows 0 to 9; the inside, checked at
    // (35, 5), keeps the white background.
    c.dc.Draw3dRect(CRect(30, 0, 40, 10), RGB(0, 255, 0), RGB(0, 0, 0));

    EXPECT_EQ(c.dc.GetPixel(15, 15), RGB(255, 0, 0));
    EXPECT_EQ(c.dc.GetPixel(9, 9), RGB(255, 255, 255));
    EXPECT_EQ(c.dc.GetPixel(20, 20), RGB(255, 255, 255));  // right and bottom are exclusive
    EXPECT_EQ(c.dc.GetPixel(5, 40), RGB(0, 0, 255));
    EXPECT_EQ(c.dc.GetPixel(30, 0), RGB(0, 255, 0));  // top-left edge
    EXPECT_EQ(c.dc.GetPixel(39, 5), RGB(0, 0, 0));    // bottom-right edge
    EXPECT_EQ(c.dc.GetPixel(35, 5), RGB(255, 255, 255));
}

TEST(Gdi, SelectObjectAnswersThePreviousObjectOfItsClass)
{
    MemoryCanvas c;
    CPen pen(PS_SOLID, 3, RGB(1, 2, 3));
    CPen* previous = c.dc.SelectObject(&pen);
    ASSERT_NE(previous, nullptr);
    EXPECT_TRUE(previous->IsKindOf(RUNTIME_CLASS(CPen)));
    // Compares handles rather than wrapper addresses, since the handle is what identifies the pen.
    EXPECT_EQ(c.dc.GetCurrentPen()->m_hObject, pen.m_hObject);
    // The temporary wrapper of a handle is the same object until the map is cleared.
    EXPECT_EQ(CGdiObject::FromHandle(previous->m_hObject), previous);
    HGDIOBJ stockFont = ::GetStockObject(DEFAULT_GUI_FONT);
    CGdiObject* wrapped = CGdiObject::FromHandle(stockFont);
    // The wrapper's class follows the type of the handle: a stock font comes back as a CFont even
    // through the base class's FromHandle.
    EXPECT_TRUE(wrapped->IsKindOf(RUNTIME_CLASS(CFont)));
    // Must come before DeleteTempMap, which ends the life of temporary wrappers such as the one
    // behind previous.
    c.dc.SelectObject(previous);
    CGdiObject::DeleteTempMap();
    // The handles outlive their temporary wrappers.
    EXPECT_EQ(::GetObjectType(stockFont), DWORD(OBJ_FONT));
}

TEST(Gdi, MappingModesConvertPointsAndSizes)
{
    MemoryCanvas c;
    c.dc.SetMapMode(MM_TEXT);
    // Moves the origin only, so logical (5, 5) becomes device (5 + 10, 5 + 20) = (15, 25).
    c.dc.SetViewportOrg(10, 20);
    CPoint pt(5, 5);
    c.dc.LPtoDP(&pt);
    EXPECT_EQ(pt, CPoint(15, 25));
    c.dc.DPtoLP(&pt);
    EXPECT_EQ(pt, CPoint(5, 5));
    // Sizes convert as lengths: the origin drops out and the sign stays positive.
    c.dc.SetMapMode(MM_ANISOTROPIC);
    // The extents take effect because the mode is already MM_ANISOTROPIC; GDI ignores them in
    // fixed modes such as MM_TEXT.
    c.dc.SetWindowExt(100, 100);
    c.dc.SetViewportExt(200, -50);
    CSize size(10, 10);
    // Horizontally 10 * 200 / 100 = 20; vertically 10 * -50 / 100 = -5, reported as 5.
    c.dc.LPtoDP(&size);
    EXPECT_EQ(size, CSize(20, 5));
    c.dc.DPtoLP(&size);
    EXPECT_EQ(size, CSize(10, 10));
}

TEST(Gdi, RegionsCombineAndClip)
{
    CRgn a;
    CRgn b;
    CRgn both;
    ASSERT_TRUE(a.CreateRectRgn(0, 0, 10, 10));
    ASSERT_TRUE(b.CreateRectRgn(5, 5, 15, 15));
    // CombineRgn writes into an existing region, so the destination starts as an empty rectangle.
    ASSERT_TRUE(both.CreateRectRgn(0, 0, 0, 0));
    // The squares overlap from (5, 5) to (10, 10), a single rectangle, hence SIMPLEREGION; their
    // union below is not a rectangle, hence COMPLEXREGION.
    EXPECT_EQ(both.CombineRgn(&a, &b, RGN_AND), SIMPLEREGION);
    CRect box;
    both.GetRgnBox(&box);
    EXPECT_EQ(box, CRect(5, 5, 10, 10));
    EXPECT_EQ(both.CombineRgn(&a, &b, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(both.PtInRegion(12, 12));
    // (12, 2) lies within the union's bounding box but in neither square, so this tells a true
    // region test from a box test.
    EXPECT_FALSE(both.PtInRegion(12, 2));

    MemoryCanvas c;
    c.dc.FillSolidRect(0, 0, 64, 64, RGB(0, 0, 0));
    c.dc.SelectClipRgn(&a);
    // Asks for the whole canvas, but the clip lets only the 10 x 10 square of region a turn white.
    c.dc.FillSolidRect(0, 0, 64, 64, RGB(255, 255, 255));
    // Null removes the clip, so the pixel at (20, 20) can be read; GetPixel returns CLR_INVALID
    // outside the clipping region.
    c.dc.SelectClipRgn(nullptr);
    EXPECT_EQ(c.dc.GetPixel(5, 5), RGB(255, 255, 255));
    EXPECT_EQ(c.dc.GetPixel(20, 20), RGB(0, 0, 0));
}

TEST(Gdi, FontsTextAndImageLists)
{
    MemoryCanvas c;
    CFont font;
    // The size is in tenths of a point, so 120 is 12 points; at 96 dots per inch that gives a
    // height of -(96 * 12 / 72) = -16.
    ASSERT_TRUE(font.CreatePointFont(120, L"Tahoma", &c.dc));
    LOGFONTW lf = {};
    ASSERT_TRUE(font.GetLogFont(&lf));
    // 12 points at the context's resolution, as a character height.
    EXPECT_EQ(lf.lfHeight, -::MulDiv(c.dc.GetDeviceCaps(LOGPIXELSY), 12, 72));
    CFont* oldFont = c.dc.SelectObject(&font);
    CSize wide = c.dc.GetTextExtent(CString(L"WWWW"));
    CSize narrow = c.dc.GetTextExtent(CString(L"iiii"));
    // Holds because the font is proportional; in a fixed-pitch font both strings would be equally
    // wide.
    EXPECT_GT(wide.cx, narrow.cx);
    EXPECT_GT(wide.cy, 0);
    c.dc.SelectObject(oldFont);

    CImageList images;
    // Room for two images at first, growing by two, so adding the four-image strip below also
    // exercises growth.
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 2));
    CBitmap square;
    {
        MemoryCanvas source;
        source.dc.FillSolidRect(0, 0, 64, 64, RGB(0, 128, 0));
        // The bitmap is taken out of the context before its handle moves to square, which then
        // outlives the source canvas. Clearing old leaves the canvas destructor no bitmap to put
        // back.
        source.dc.SelectObject(source.old);
        source.old = nullptr;
        square.Attach(source.bitmap.Detach());
    }
    // Returns the index of the first image added. The mask colour does not occur in the strip, so
    // its images are fully opaque.
    EXPECT_EQ(images.Add(&square, RGB(255, 0, 255)), 0);
    EXPECT_EQ(images.GetImageCount(), 4);  // a 64-pixel strip holds four 16-pixel images
    c.dc.FillSolidRect(0, 0, 64, 64, RGB(255, 255, 255));
    // Covers pixels 20 to 35, so (25, 25) shows the image and (40, 40) still shows the background.
    EXPECT_TRUE(images.Draw(&c.dc, 1, CPoint(20, 20), ILD_NORMAL));
    EXPECT_EQ(c.dc.GetPixel(25, 25), RGB(0, 128, 0));
    EXPECT_EQ(c.dc.GetPixel(40, 40), RGB(255, 255, 255));
}

// An archive over a memory file holding the bytes, for loading.
std::vector<BYTE> ImageListArchiveBytes(CImageList& images)
{
    CMemFile file;
    {
        // The inner scope destroys the archive, and so flushes its buffer into the file, before
        // the length is taken.
        CArchive ar(&file, CArchive::store);
        EXPECT_TRUE(images.Write(&ar));
        ar << DWORD(0x5A5A5A5A);  // what follows the list must still be there
    }
    std::vector<BYTE> bytes(size_t(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

BOOL ReadImageList(CImageList& images, const std::vector<BYTE>& bytes, DWORD* after = nullptr)
{
    CMemFile file;
    file.Write(bytes.data(), UINT(bytes.size()));
    // Writing left the position at the end; without the rewind the archive would find nothing to
    // load.
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    const BOOL ok = images.Read(&ar);
    // The value behind the list is read only after a successful load, so a refused list leaves
    // *after untouched.
    if (ok && after)
        ar >> *after;
    return ok;
}

TEST(Gdi, ImageListsRoundTripThroughAnArchiveAndRefuseDamagedHeaders)
{
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 2));
    CBitmap strip;
    {
        MemoryCanvas source;
        source.dc.FillSolidRect(0, 0, 64, 64, RGB(0, 0, 200));
        // Colours only the second 16-pixel tile, x 16 to 31, so drawing image 1 later shows that
        // the order of the images survived.
        source.dc.FillSolidRect(16, 0, 16, 16, RGB(200, 0, 0));
        source.dc.SelectObject(source.old);
        source.old = nullptr;
        strip.Attach(source.bitmap.Detach());
    }
    ASSERT_EQ(images.Add(&strip, RGB(255, 0, 255)), 0);
    const std::vector<BYTE> bytes = ImageListArchiveBytes(images);
    // The bitmap starts at byte 28, and its file header of 14 bytes and info header of 40 make 54;
    // anything longer has pixel data too.
    ASSERT_GT(bytes.size(), 28u + 54u);

    CImageList back;
    DWORD after = 0;
    ASSERT_TRUE(ReadImageList(back, bytes, &after));
    // The marker comes back only if Read consumed exactly the bytes that Write produced.
    EXPECT_EQ(after, 0x5A5A5A5Au);
    EXPECT_EQ(back.GetImageCount(), images.GetImageCount());
    int cx = 0, cy = 0;
    EXPECT_TRUE(back.GetIconSize(&cx, &cy));
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(cy, 16);
    MemoryCanvas c;
    c.dc.FillSolidRect(0, 0, 64, 64, RGB(255, 255, 255));
    EXPECT_TRUE(back.Draw(&c.dc, 1, CPoint(0, 0), ILD_NORMAL));
    EXPECT_EQ(c.dc.GetPixel(5, 5), RGB(200, 0, 0));

    // A damaged header, a cut archive or an image count past the cap loads nothing.
    struct Damage
    {
        const char* name;
        // Counted from the start of the archive. In the info header at 28 + 14, biBitCount is at
        // offset 14 and the highest byte of biHeight at offset 11, so 0x7F there makes the height
        // enormous.
        size_t offset;
        BYTE value;
        // Nonzero cuts the archive to this many bytes, and offset and value are not used; zero
        // means one byte is overwritten instead.
        size_t keep;
    } damages[] = {
        {"magic", 0, 'X', 0},
        {"image size", 10, 0, 0},
        {"bitmap type", 28, 'X', 0},
        {"bit count", 28 + 14 + 14, 3, 0},
        {"bitmap height", 28 + 14 + 11, 0x7F, 0},
        {"cut", 0, 0, 28 + 54 + 10},
    };
    for (const Damage& d : damages) {
        std::vector<BYTE> damaged = bytes;
        if (d.keep)
            damaged.resize(d.keep);
        else
            damaged[d.offset] = d.value;
        CImageList refused;
        EXPECT_FALSE(ReadImageList(refused, damaged)) << d.name;
        // A refused load must also leave no half-built list behind.
        EXPECT_EQ(refused.GetSafeHandle(), nullptr) << d.name;
    }
    CImageList empty;
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    EXPECT_FALSE(empty.Write(&ar));
}

TEST(Gdi, OwnedHandleCountFollowsAttachDetachAndDelete)
{
    // Compared as a difference, because the count covers every wrapper and not just those of this
    // test.
    const LONG before = CGdiObject::GetOwnedHandleCount();
    {
        CBrush brush(RGB(1, 2, 3));
        CFont font;
        font.CreatePointFont(90, L"Tahoma");
        EXPECT_EQ(CGdiObject::GetOwnedHandleCount(), before + 2);
        // A temporary wrapper owns nothing.
        CGdiObject::FromHandle(brush.m_hObject);
        EXPECT_EQ(CGdiObject::GetOwnedHandleCount(), before + 2);
        // Attaching over an owned handle deletes the old one first.
        brush.Attach(::CreateSolidBrush(RGB(4, 5, 6)));
        EXPECT_EQ(CGdiObject::GetOwnedHandleCount(), before + 2);
        // Detach ends the wrapper's ownership without deleting the font, so the test has to delete
        // the handle itself.
        HGDIOBJ detached = font.Detach();
        EXPECT_EQ(CGdiObject::GetOwnedHandleCount(), before + 1);
        ::DeleteObject(detached);
        CGdiObject::DeleteTempMap();
    }
    EXPECT_EQ(CGdiObject::GetOwnedHandleCount(), before);
}

namespace {

// A picture file written through GDI+: a 4 x 3 red field whose left column is transparent
// (PNG) or green (BMP, which has no alpha).
std::wstring WritePicture(const wchar_t* name, bool png)
{
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    // GDI+ must be running before the first of its objects is constructed.
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    wchar_t folder[MAX_PATH];
    ::GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + name;
    {
        // The alpha channel needs the 32-bit format. Color takes alpha first, so (0, 0, 0, 0) is
        // fully transparent and (255, 200, 0, 0) is opaque red.
        Gdiplus::Bitmap picture(4, 3, png ? PixelFormat32bppARGB : PixelFormat24bppRGB);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                picture.SetPixel(x, y,
                                 x == 0 ? (png ? Gdiplus::Color(0, 0, 0, 0) : Gdiplus::Color(255, 0, 255, 0))
                                        : Gdiplus::Color(255, 200, 0, 0));
        // The system's PNG and BMP encoders.
        const CLSID pngEncoder = {
            0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
        const CLSID bmpEncoder = {
            0x557cf400, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
        picture.Save(path.c_str(), png ? &pngEncoder : &bmpEncoder, nullptr);
    }
    return path;
}

}  // namespace

TEST(Gdi, ImagesLoadPngAndBmpAndOwnTheirBitmap)
{
    const std::wstring png = WritePicture(L"kv_cimage.png", true);
    const std::wstring bmp = WritePicture(L"kv_cimage.bmp", false);
    MemoryCanvas c;
    // Taken after the canvas is built, so the canvas's own handles are part of the baseline.
    const LONG before = CGdiObject::GetOwnedHandleCount();
    c.dc.FillSolidRect(0, 0, 64, 64, RGB(0, 0, 255));

    CImage picture;
    ASSERT_EQ(picture.Load(png.c_str()), S_OK);
    EXPECT_EQ(picture.GetWidth(), 4);
    EXPECT_EQ(picture.GetHeight(), 3);
    EXPECT_TRUE(picture.HasAlpha());
    EXPECT_TRUE(picture.Draw(c.dc.GetSafeHdc(), 10, 10));
    EXPECT_EQ(c.dc.GetPixel(10, 10), RGB(0, 0, 255));  // transparent: the canvas shows
    // The picture's last pixel, (3, 2), lands at (10 + 3, 10 + 2).
    EXPECT_EQ(c.dc.GetPixel(13, 12), RGB(200, 0, 0));

    ASSERT_EQ(picture.Load(bmp.c_str()), S_OK);  // the previous bitmap goes
    EXPECT_FALSE(picture.HasAlpha());
    // Four by three pixels fill eight by six, so the green left column covers x 20 and 21 and red
    // fills the rest up to x 27.
    EXPECT_TRUE(picture.Draw(c.dc.GetSafeHdc(), CRect(20, 20, 28, 26)));  // stretched x 2
    EXPECT_EQ(c.dc.GetPixel(21, 21), RGB(0, 255, 0));
    EXPECT_EQ(c.dc.GetPixel(27, 25), RGB(200, 0, 0));

    // Handed over: the caller owns the bitmap, the image is empty.
    HBITMAP owned = picture.Detach();
    EXPECT_TRUE(picture.IsNull());
    BITMAP info = {};
    // A full-size answer shows that the handle is still a live bitmap after Detach.
    EXPECT_EQ(::GetObjectW(owned, sizeof(info), &info), int(sizeof(info)));
    ::DeleteObject(owned);

    // Missing and undecodable files leave the image empty.
    EXPECT_EQ(picture.Load(L"C:\\no\\such\\picture.png"), E_FAIL);
    wchar_t folder[MAX_PATH];
    ::GetTempPathW(MAX_PATH, folder);
    const std::wstring junk = std::wstring(folder) + L"kv_cimage_junk.png";
    // The file gets the real eight-byte PNG signature and then ten bytes of text, 18 in all, so it
    // looks like a PNG at the start but cannot be decoded.
    HANDLE file = ::CreateFileW(junk.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    ::WriteFile(file, "\x89PNG\r\n\x1a\nnot really", 18, &written, nullptr);
    ::CloseHandle(file);
    EXPECT_EQ(picture.Load(junk.c_str()), E_FAIL);
    EXPECT_TRUE(picture.IsNull());
    EXPECT_EQ(picture.Load(nullptr), E_FAIL);
    ::DeleteFileW(junk.c_str());
    ::DeleteFileW(png.c_str());
    ::DeleteFileW(bmp.c_str());
    // The replaced bitmap is gone, the detached one was deleted by hand and the failed loads kept
    // nothing, so the count is back at its start.
    EXPECT_EQ(CGdiObject::GetOwnedHandleCount(), before);
}
