/*
 * Wraps a common controls image list, with owning objects filled through Attach and per-thread
 * temporary ones made by FromHandle. Most methods forward to the ImageList functions with the
 * stored handle. Archiving goes through a memory stream: Write lets the system produce the bytes
 * and then copies them out, while Read collects and checks the bytes piece by piece before the
 * system parses them.
 */
#include "platform/mfc/gdi/CImageList.h"

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/base/CArchive.h"
#include "platform/mfc/gdi/CBitmap.h"
#include "platform/mfc/gdi/CDC.h"

#include "platform/mfc/base/CThreadLocal.h"

#include <objbase.h>

#include <unordered_map>
#include <vector>

#include "platform/mfc/rules/ImageListBytes.h"

IMPLEMENT_DYNCREATE(CImageList, CObject)

namespace {

struct ImageListTempMap
{
    std::unordered_map<HIMAGELIST, CImageList*> lists;
    ~ImageListTempMap() { clear(); }
    void clear()
    {
        auto old = std::move(lists);
        lists.clear();
        for (auto& [h, list] : old) {
            // Without this the destructor would destroy a list that the temporary wrapper does not
            // own.
            list->m_hImageList = nullptr;
            delete list;
        }
    }
};

ImageListTempMap& ThreadImageLists()
{
    static CThreadLocal<ImageListTempMap> maps;
    return *maps.GetData();
}

HBITMAP BitmapOf(CBitmap* p)
{
    return p ? static_cast<HBITMAP>(p->GetSafeHandle()) : nullptr;
}

}  // namespace

CImageList::CImageList() : m_hImageList(nullptr) {}

CImageList::~CImageList()
{
    DeleteImageList();
}

HIMAGELIST CImageList::GetSafeHandle() const
{
    // The same null-object idiom as CGdiObject::GetSafeHandle, dependent on the same compiler
    // switch.
    const void* self = this;
    return self ? m_hImageList : nullptr;
}

CImageList* CImageList::FromHandle(HIMAGELIST hImageList)
{
    if (!hImageList)
        return nullptr;
    auto it = ThreadImageLists().lists.find(hImageList);
    if (it != ThreadImageLists().lists.end())
        return it->second;
    auto* list = new CImageList;
    // Stored without Attach, as the wrapper only borrows the list. A later call with the same
    // handle on this thread answers the same object until DeleteTempMap.
    list->m_hImageList = hImageList;
    ThreadImageLists().lists.emplace(hImageList, list);
    return list;
}

void CImageList::DeleteTempMap()
{
    ThreadImageLists().clear();
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow)
{
    return Attach(::ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}

// cx is the width of one image, and the system derives the count from the strip: a bitmap 64
// pixels wide with cx 16 gives 4 images.
BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask)
{
    return Attach(::ImageList_LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nBitmapID), cx, nGrow,
                                         crMask, IMAGE_BITMAP, LR_CREATEDIBSECTION));
}

BOOL CImageList::Create(CImageList* pImageList)
{
    // The copy is made before Attach destroys the current list, so passing the object itself
    // works.
    return pImageList ? Attach(::ImageList_Duplicate(pImageList->m_hImageList)) : FALSE;
}

BOOL CImageList::Attach(HIMAGELIST hImageList)
{
    // A null handle is turned away before the current list is destroyed, so a failed Create keeps
    // the old images.
    if (!hImageList)
        return FALSE;
    DeleteImageList();
    m_hImageList = hImageList;
    return TRUE;
}

HIMAGELIST CImageList::Detach()
{
    HIMAGELIST h = m_hImageList;
    m_hImageList = nullptr;
    return h;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList)
        return FALSE;
    // Detach empties the member before the list is destroyed, so the object never holds a dead
    // handle.
    return ::ImageList_Destroy(Detach());
}

int CImageList::GetImageCount() const
{
    return ::ImageList_GetImageCount(m_hImageList);
}
// Growing the list adds slots without defined pictures; fill them with Replace before drawing.
BOOL CImageList::SetImageCount(UINT uNewCount)
{
    return ::ImageList_SetImageCount(m_hImageList, uNewCount);
}
BOOL CImageList::GetIconSize(int* cx, int* cy) const
{
    return ::ImageList_GetIconSize(m_hImageList, cx, cy);
}
COLORREF CImageList::SetBkColor(COLORREF cr)
{
    return ::ImageList_SetBkColor(m_hImageList, cr);
}
COLORREF CImageList::GetBkColor() const
{
    return ::ImageList_GetBkColor(m_hImageList);
}

BOOL CImageList::GetImageInfo(int nImage, IMAGEINFO* pImageInfo) const
{
    return ::ImageList_GetImageInfo(m_hImageList, nImage, pImageInfo);
}

// A wide bitmap can add several images at once; the answer is the index of the first, or -1 on
// failure.
int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask)
{
    return ::ImageList_Add(m_hImageList, BitmapOf(pbmImage), BitmapOf(pbmMask));
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask)
{
    return ::ImageList_AddMasked(m_hImageList, BitmapOf(pbmImage), crMask);
}

int CImageList::Add(HICON hIcon)
{
    // Index -1 appends; an existing index, as in Replace, overwrites that image.
    return ::ImageList_ReplaceIcon(m_hImageList, -1, hIcon);
}

BOOL CImageList::Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask)
{
    return ::ImageList_Replace(m_hImageList, nImage, BitmapOf(pbmImage), BitmapOf(pbmMask));
}

int CImageList::Replace(int nImage, HICON hIcon)
{
    return ::ImageList_ReplaceIcon(m_hImageList, nImage, hIcon);
}
// Later images move down by one, so indices stored elsewhere must be adjusted. Index -1 removes
// them all.
BOOL CImageList::Remove(int nImage)
{
    return ::ImageList_Remove(m_hImageList, nImage);
}
// Makes a new icon that the caller must free with DestroyIcon.
HICON CImageList::ExtractIcon(int nImage)
{
    return ::ImageList_GetIcon(m_hImageList, nImage, ILD_NORMAL);
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle)
{
    return pDC ? ::ImageList_Draw(m_hImageList, nImage, pDC->m_hDC, pt.x, pt.y, nStyle) : FALSE;
}

BOOL CImageList::DrawEx(CDC* pDC, int nImage, POINT pt, SIZE sz, COLORREF clrBk, COLORREF clrFg, UINT nStyle)
{
    return pDC ? ::ImageList_DrawEx(m_hImageList, nImage, pDC->m_hDC, pt.x, pt.y, sz.cx, sz.cy, clrBk, clrFg,
                                    nStyle)
               : FALSE;
}

// nOverlay is a one-based slot, chosen when drawing by putting INDEXTOOVERLAYMASK(nOverlay) into
// the style.
BOOL CImageList::SetOverlayImage(int nImage, int nOverlay)
{
    return ::ImageList_SetOverlayImage(m_hImageList, nImage, nOverlay);
}

namespace {

// A memory stream holding the bytes, at its start; null when it cannot be made.
IStream* StreamOver(const std::vector<uint8_t>& bytes)
{
    IStream* stream = nullptr;
    // TRUE ties the memory block to the stream, so the last Release frees both.
    if (FAILED(::CreateStreamOnHGlobal(nullptr, TRUE, &stream)) || !stream)
        return nullptr;
    ULONG written = 0;
    LARGE_INTEGER zero = {};
    // Writing leaves the position at the end; without the seek a reader would find no data.
    if (FAILED(stream->Write(bytes.data(), ULONG(bytes.size()), &written)) || written != bytes.size() ||
        FAILED(stream->Seek(zero, STREAM_SEEK_SET, nullptr))) {
        stream->Release();
        return nullptr;
    }
    return stream;
}

// Appends count bytes, keeping what was read before. A short read answers false with the vector
// already enlarged, so the caller must then drop the contents.
bool ReadInto(CArchive* pArchive, std::vector<uint8_t>& bytes, size_t count)
{
    const size_t at = bytes.size();
    bytes.resize(at + count);
    return count == 0 || pArchive->Read(bytes.data() + at, UINT(count)) == count;
}

}  // namespace

BOOL CImageList::Read(CArchive* pArchive)
{
    using namespace kv::mfc;
    DeleteImageList();
    if (!pArchive)
        return FALSE;
    std::vector<uint8_t> bytes;
    ImageListHeader header;
    if (!ReadInto(pArchive, bytes, kImageListHeaderBytes) ||
        ReadImageListHeader(bytes.data(), bytes.size(), header) != ImageListFormStatus::kOk)
        return FALSE;
    // One pass for the image bitmap and a second for the mask when the header announces one.
    for (int bitmap = 0; bitmap < (header.mask() ? 2 : 1); ++bitmap) {
        const size_t at = bytes.size();
        size_t rest = 0;
        // The order matters: the bitmap header is read first, its check yields the remaining size
        // in rest and compares it with what the archive still holds, and only then is that much
        // memory requested.
        if (!ReadInto(pArchive, bytes, kBitmapHeaderBytes) ||
            CheckBitmapHeader(bytes.data() + at, kBitmapHeaderBytes, pArchive->GetBytesLeft(), &rest) !=
                ImageListFormStatus::kOk ||
            !ReadInto(pArchive, bytes, rest))
            return FALSE;
    }
    IStream* stream = StreamOver(bytes);
    if (!stream)
        return FALSE;
    HIMAGELIST hImageList = ::ImageList_Read(stream);
    stream->Release();
    // A null handle from the system becomes FALSE here, with the list still empty from the start
    // of the method.
    return Attach(hImageList);
}

BOOL CImageList::Write(CArchive* pArchive)
{
    if (!pArchive || !m_hImageList)
        return FALSE;
    IStream* stream = nullptr;
    if (FAILED(::CreateStreamOnHGlobal(nullptr, TRUE, &stream)) || !stream)
        return FALSE;
    // Written to memory first, so a failure in the system call puts nothing into the archive.
    BOOL ok = ::ImageList_Write(m_hImageList, stream);
    HGLOBAL memory = nullptr;
    STATSTG stat = {};
    // The length comes from Stat because the global block can be larger than the data in it.
    if (ok && SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME)) &&
        SUCCEEDED(::GetHGlobalFromStream(stream, &memory))) {
        const void* data = ::GlobalLock(memory);
        if (data)
            pArchive->Write(data, UINT(stat.cbSize.QuadPart));
        ::GlobalUnlock(memory);
        ok = data != nullptr;
    } else {
        ok = FALSE;
    }
    // Frees the memory block too, so it has to follow the copy and the unlock.
    stream->Release();
    return ok;
}
