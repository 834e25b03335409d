/*
 * Wraps an IDataObject so that callers can ask for a clipboard format and get plain global memory
 * back. Attach stores the pointer without adding a reference, and m_bAutoRelease decides whether
 * letting go of it releases one. The queries build a FORMATETC through FormatFor and fail quietly
 * when no object is attached.
 */
#include "platform/mfc/window/COleDataObject.h"

namespace {

FORMATETC FormatFor(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    if (lpFormatEtc)
        return *lpFormatEtc;
    FORMATETC fe = {cfFormat, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return fe;
}

}  // namespace

void COleDataObject::Attach(LPDATAOBJECT lpDataObject, BOOL bAutoRelease)
{
    // Lets go of the earlier object under its own m_bAutoRelease, before the flag is overwritten.
    Release();
    m_lpDataObject = lpDataObject;
    m_bAutoRelease = bAutoRelease;
}

// Nothing is released here: a reference the wrapper owned passes to the caller.
LPDATAOBJECT COleDataObject::Detach()
{
    LPDATAOBJECT p = m_lpDataObject;
    m_lpDataObject = nullptr;
    return p;
}

void COleDataObject::Release()
{
    if (m_lpDataObject && m_bAutoRelease)
        m_lpDataObject->Release();
    m_lpDataObject = nullptr;
}

LPDATAOBJECT COleDataObject::GetIDataObject(BOOL bAddRef)
{
    if (m_lpDataObject && bAddRef)
        m_lpDataObject->AddRef();
    return m_lpDataObject;
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    if (!m_lpDataObject)
        return FALSE;
    FORMATETC fe = FormatFor(cfFormat, lpFormatEtc);
    return m_lpDataObject->QueryGetData(&fe) == S_OK;
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    if (!m_lpDataObject)
        return nullptr;
    FORMATETC fe = FormatFor(cfFormat, lpFormatEtc);
    // Overrides the caller's lpFormatEtc too, since only an HGLOBAL can be copied below.
    fe.tymed = TYMED_HGLOBAL;
    STGMEDIUM medium = {};
    if (FAILED(m_lpDataObject->GetData(&fe, &medium)))
        return nullptr;
    HGLOBAL hCopy = nullptr;
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
        const SIZE_T n = ::GlobalSize(medium.hGlobal);
        // A movable block of zero bytes cannot be locked, so empty data still gets one byte.
        hCopy = ::GlobalAlloc(GMEM_MOVEABLE, n ? n : 1);
        void* pFrom = ::GlobalLock(medium.hGlobal);
        void* pTo = hCopy ? ::GlobalLock(hCopy) : nullptr;
        if (pFrom && pTo)
            memcpy(pTo, pFrom, n);
        if (pTo)
            ::GlobalUnlock(hCopy);
        if (pFrom)
            ::GlobalUnlock(medium.hGlobal);
        if (hCopy && (!pFrom || !pTo)) {
            ::GlobalFree(hCopy);
            hCopy = nullptr;
        }
    }
    ::ReleaseStgMedium(&medium);
    return hCopy;
}
