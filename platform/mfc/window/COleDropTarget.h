// A window's OLE drop target: Register makes the window a drop site, and the system's
// IDropTarget calls arrive as the virtual callbacks below with the window, the drag's data and
// the point in the window's client coordinates. The program initialises OLE first
// (OleInitialize); Revoke, or the object's destruction, ends it.
#pragma once

#include <windows.h>
#include <ole2.h>

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/base/CPoint.h"

class CWnd;
class COleDataObject;

typedef DWORD DROPEFFECT;

class COleDropTarget : public CCmdTarget
{
    DECLARE_DYNAMIC(COleDropTarget)
public:
    COleDropTarget();
    ~COleDropTarget() override;

    // FALSE when the window is missing, already has a target, or OLE refuses.
    BOOL Register(CWnd* pWnd);
    virtual void Revoke();
    CWnd* GetRegisteredWnd() const { return m_pWnd; }
    // The interface OLE is given for the window (what a drag source's DoDragDrop calls).
    IDropTarget* GetDropTargetInterface() { return &m_xDropTarget; }

    virtual DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point);
    // (DROPEFFECT)-1 leaves the drop to OnDrop.
    virtual DROPEFFECT OnDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropDefault,
                                DROPEFFECT dropList, CPoint point);
    virtual void OnDragLeave(CWnd* pWnd);
    virtual DROPEFFECT OnDragScroll(CWnd* pWnd, DWORD dwKeyState, CPoint point);

    // The system's side: the object OLE holds while the window is registered.
    class XDropTarget : public IDropTarget
    {
    public:
        explicit XDropTarget(COleDropTarget* pOwner) : m_pOwner(pOwner) {}
        virtual ~XDropTarget() = default;
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
        ULONG STDMETHODCALLTYPE AddRef() override;
        ULONG STDMETHODCALLTYPE Release() override;
        HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt,
                                            DWORD* pdwEffect) override;
        HRESULT STDMETHODCALLTYPE DragOver(DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override;
        HRESULT STDMETHODCALLTYPE DragLeave() override;
        HRESULT STDMETHODCALLTYPE Drop(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt,
                                       DWORD* pdwEffect) override;

    private:
        COleDropTarget* m_pOwner;
    };

private:
    friend class XDropTarget;
    CPoint ToClient(POINTL pt) const;
    XDropTarget m_xDropTarget;
    CWnd* m_pWnd = nullptr;
    HWND m_hWndRegistered = nullptr;
    IDataObject* m_lpDataObject = nullptr;  // held from DragEnter to DragLeave or Drop
    DROPEFFECT m_dropEffectCurrent = DROPEFFECT_NONE;
};
