/*
 * Connects OLE drag and drop to virtual handlers. Register gives OLE the embedded m_xDropTarget,
 * whose DragEnter, DragOver, DragLeave and Drop forward to the owner with client coordinates and a
 * temporary COleDataObject. DragEnter keeps a reference to the data because DragOver receives
 * none, and DragLeave or Drop gives it up. m_dropEffectCurrent carries the last negotiated effect
 * into Drop. The base handlers refuse everything, so a subclass must override them to accept data.
 */
#include "platform/mfc/window/COleDropTarget.h"

#include "platform/mfc/window/COleDataObject.h"
#include "platform/mfc/window/CWnd.h"

IMPLEMENT_DYNAMIC(COleDropTarget, CCmdTarget)

COleDropTarget::COleDropTarget() : m_xDropTarget(this) {}

COleDropTarget::~COleDropTarget()
{
    // In a destructor this reaches the Revoke of this class, not a subclass's override.
    Revoke();
    // Still set if the target is destroyed in the middle of a drag.
    if (m_lpDataObject) {
        m_lpDataObject->Release();
        m_lpDataObject = nullptr;
    }
}

BOOL COleDropTarget::Register(CWnd* pWnd)
{
    if (m_hWndRegistered || !pWnd || !::IsWindow(pWnd->GetSafeHwnd()))
        return FALSE;
    if (FAILED(::RegisterDragDrop(pWnd->m_hWnd, &m_xDropTarget)))
        return FALSE;
    m_pWnd = pWnd;
    // The handle is kept beside m_pWnd so that Revoke can work without touching the CWnd.
    m_hWndRegistered = pWnd->m_hWnd;
    return TRUE;
}

void COleDropTarget::Revoke()
{
    if (m_hWndRegistered) {
        // A window that is already gone took its registration with it.
        if (::IsWindow(m_hWndRegistered))
            ::RevokeDragDrop(m_hWndRegistered);
        m_hWndRegistered = nullptr;
    }
    m_pWnd = nullptr;
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}
DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}
BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint)
{
    return FALSE;
}
DROPEFFECT COleDropTarget::OnDropEx(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint)
{
    // With this answer Drop goes on to call OnDrop.
    return DROPEFFECT(-1);
}
void COleDropTarget::OnDragLeave(CWnd*) {}
DROPEFFECT COleDropTarget::OnDragScroll(CWnd*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}

CPoint COleDropTarget::ToClient(POINTL pt) const
{
    POINT p = {pt.x, pt.y};
    // Without a registered window the point stays in screen coordinates.
    if (m_hWndRegistered)
        ::ScreenToClient(m_hWndRegistered, &p);
    return CPoint(p);
}

HRESULT STDMETHODCALLTYPE COleDropTarget::XDropTarget::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropTarget)) {
        *ppv = static_cast<IDropTarget*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// The object lives as long as its COleDropTarget, which revokes the registration before it
// goes: the counts OLE keeps need not free anything.
ULONG STDMETHODCALLTYPE COleDropTarget::XDropTarget::AddRef()
{
    // A constant nonzero count, as the lifetime does not depend on it; QueryInterface can
    // therefore skip AddRef.
    return 2;
}
ULONG STDMETHODCALLTYPE COleDropTarget::XDropTarget::Release()
{
    return 1;
}

// Each callback is the system calling us: nothing thrown by a handler may pass through it.
HRESULT STDMETHODCALLTYPE COleDropTarget::XDropTarget::DragEnter(IDataObject* pDataObj, DWORD grfKeyState,
                                                                 POINTL pt, DWORD* pdwEffect)
{
    if (!pdwEffect)
        return E_INVALIDARG;
    COleDropTarget* o = m_pOwner;
    try {
        // Drops the reference left by a drag that ended without DragLeave or Drop.
        if (o->m_lpDataObject)
            o->m_lpDataObject->Release();
        o->m_lpDataObject = pDataObj;
        if (pDataObj)
            pDataObj->AddRef();
        COleDataObject data;
        // FALSE because the wrapper only borrows the object: its destructor must not release a
        // reference it never took.
        data.Attach(pDataObj, FALSE);
        // Limits the answer to what the source allows: copy or move (3) against a source offering
        // only copy (1) gives 1.
        o->m_dropEffectCurrent = o->OnDragEnter(o->m_pWnd, &data, grfKeyState, o->ToClient(pt)) & *pdwEffect;
        *pdwEffect = o->m_dropEffectCurrent;
        return S_OK;
    } catch (...) {
        *pdwEffect = DROPEFFECT_NONE;
        return E_UNEXPECTED;
    }
}

HRESULT STDMETHODCALLTYPE COleDropTarget::XDropTarget::DragOver(DWORD grfKeyState, POINTL pt,
                                                                DWORD* pdwEffect)
{
    if (!pdwEffect)
        return E_INVALIDARG;
    COleDropTarget* o = m_pOwner;
    try {
        const CPoint point = o->ToClient(pt);
        const DROPEFFECT scroll = o->OnDragScroll(o->m_pWnd, grfKeyState, point);
        COleDataObject data;
        data.Attach(o->m_lpDataObject, FALSE);
        DROPEFFECT effect = o->OnDragOver(o->m_pWnd, &data, grfKeyState, point);
        // A scroll answer replaces that of OnDragOver, so OnDragScroll must include the copy or
        // move bit it wants shown.
        if (scroll & DROPEFFECT_SCROLL)
            effect = scroll;
        // The scroll bit is let through even when the source did not list it.
        o->m_dropEffectCurrent = effect & (*pdwEffect | DROPEFFECT_SCROLL);
        *pdwEffect = o->m_dropEffectCurrent;
        return S_OK;
    } catch (...) {
        *pdwEffect = DROPEFFECT_NONE;
        return E_UNEXPECTED;
    }
}

HRESULT STDMETHODCALLTYPE COleDropTarget::XDropTarget::DragLeave()
{
    COleDropTarget* o = m_pOwner;
    HRESULT hr = S_OK;
    try {
        o->OnDragLeave(o->m_pWnd);
    } catch (...) {
        hr = E_UNEXPECTED;
    }
    // Outside the try block, so the reference is given up even when the handler threw.
    if (o->m_lpDataObject) {
        o->m_lpDataObject->Release();
        o->m_lpDataObject = nullptr;
    }
    return hr;
}

HRESULT STDMETHODCALLTYPE COleDropTarget::XDropTarget::Drop(IDataObject* pDataObj, DWORD, POINTL pt,
                                                            DWORD* pdwEffect)
{
    if (!pdwEffect)
        return E_INVALIDARG;
    COleDropTarget* o = m_pOwner;
    HRESULT hr = S_OK;
    try {
        COleDataObject data;
        data.Attach(pDataObj, FALSE);
        const CPoint point = o->ToClient(pt);
        // The last effect shown to the user, cut to what the source allows now. Scroll plus copy,
        // with copy and move allowed, becomes plain copy.
        const DROPEFFECT dropDefault = o->m_dropEffectCurrent & *pdwEffect & ~DROPEFFECT(DROPEFFECT_SCROLL);
        DROPEFFECT effect = o->OnDropEx(o->m_pWnd, &data, dropDefault, *pdwEffect, point);
        if (effect == DROPEFFECT(-1)) {
            effect = dropDefault;
            // OnDrop only says whether it took the data; the effect reported on success is
            // dropDefault.
            if (!o->OnDrop(o->m_pWnd, &data, effect, point))
                effect = DROPEFFECT_NONE;
        }
        *pdwEffect = effect;
    } catch (...) {
        *pdwEffect = DROPEFFECT_NONE;
        hr = E_UNEXPECTED;
    }
    if (o->m_lpDataObject) {
        o->m_lpDataObject->Release();
        o->m_lpDataObject = nullptr;
    }
    return hr;
}
