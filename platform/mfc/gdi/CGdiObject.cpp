/*
 * Implements two kinds of wrapper over GDI handles. Owning wrappers get their handle through
 * Attach, are counted process-wide, and delete it on destruction. Temporary ones are made by
 * AfxGdiTempObject, cached per thread, and have their handle field cleared before deletion so that
 * the destructor leaves the GDI object alone.
 */
#include "platform/mfc/gdi/CGdiObject.h"

#include "platform/mfc/gdi/CBitmap.h"
#include "platform/mfc/gdi/CBrush.h"
#include "platform/mfc/gdi/CFont.h"
#include "platform/mfc/gdi/CPalette.h"
#include "platform/mfc/gdi/CPen.h"
#include "platform/mfc/gdi/CRgn.h"

#include "platform/mfc/base/CThreadLocal.h"

#include <atomic>
#include <unordered_map>

IMPLEMENT_DYNCREATE(CGdiObject, CObject)

namespace {

// Temporary wrappers of the calling thread, keyed by handle. They never own their
// handle: deleting one only forgets it.
struct GdiTempMap
{
    std::unordered_map<HGDIOBJ, CGdiObject*> objects;
    ~GdiTempMap() { clear(); }
    void clear()
    {
        // The map is emptied before the wrappers are destroyed, so no entry ever points to a
        // deleted one.
        auto old = std::move(objects);
        objects.clear();
        for (auto& [h, obj] : old) {
            obj->m_hObject = nullptr;
            delete obj;
        }
    }
};

GdiTempMap& ThreadGdiObjects()
{
    static CThreadLocal<GdiTempMap> maps;
    return *maps.GetData();
}

CGdiObject* NewWrapperFor(HGDIOBJ hObject)
{
    switch (::GetObjectType(hObject)) {
    case OBJ_PEN:
    case OBJ_EXTPEN:
        return new CPen;
    case OBJ_BRUSH:
        return new CBrush;
    case OBJ_FONT:
        return new CFont;
    case OBJ_BITMAP:
        return new CBitmap;
    case OBJ_REGION:
        return new CRgn;
    case OBJ_PAL:
        return new CPalette;
    default:
        // Kinds without a wrapper class, and handles GDI does not recognise, get the plain base.
        return new CGdiObject;
    }
}

}  // namespace

namespace {

// Atomic because wrappers on different threads attach and detach at the same time.
std::atomic<LONG> g_nOwnedHandles{0};

}  // namespace

LONG CGdiObject::GetOwnedHandleCount()
{
    return g_nOwnedHandles.load();
}

CGdiObject* AfxGdiTempObject(HGDIOBJ hObject)
{
    if (!hObject)
        return nullptr;
    auto it = ThreadGdiObjects().objects.find(hObject);
    if (it != ThreadGdiObjects().objects.end())
        return it->second;
    CGdiObject* obj = NewWrapperFor(hObject);
    // Set directly, not through Attach, so the wrapper neither owns the handle nor raises the
    // count.
    obj->m_hObject = hObject;
    ThreadGdiObjects().objects.emplace(hObject, obj);
    return obj;
}

CGdiObject::CGdiObject() : m_hObject(nullptr) {}

CGdiObject::~CGdiObject()
{
    DeleteObject();
}

HGDIOBJ CGdiObject::GetSafeHandle() const
{
    // The layer is built with -fno-delete-null-pointer-checks for this idiom.
    const void* self = this;
    return self ? m_hObject : nullptr;
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject)
{
    return AfxGdiTempObject(hObject);
}

void CGdiObject::DeleteTempMap()
{
    ThreadGdiObjects().clear();
}

BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    // Tested before DeleteObject, so a failed creation passed straight in keeps the old handle.
    if (!hObject)
        return FALSE;
    DeleteObject();
    m_hObject = hObject;
    ++g_nOwnedHandles;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    if (h)
        --g_nOwnedHandles;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // Detaching first leaves the wrapper empty and the count lowered even when GDI refuses the
    // deletion.
    HGDIOBJ h = Detach();
    return ::DeleteObject(h);
}

// The stock handle counts as owned until it is detached or deleted.
BOOL CGdiObject::CreateStockObject(int nIndex)
{
    // Stock objects are never deleted by GDI, so owning one is harmless.
    return Attach(::GetStockObject(nIndex));
}

int CGdiObject::GetObject(int nCount, LPVOID lpObject) const
{
    return m_hObject ? ::GetObjectW(m_hObject, nCount, lpObject) : 0;
}

UINT CGdiObject::GetObjectType() const
{
    return m_hObject ? ::GetObjectType(m_hObject) : 0;
}

BOOL CGdiObject::UnrealizeObject()
{
    return m_hObject ? ::UnrealizeObject(m_hObject) : FALSE;
}
