// The small piece of the ActiveX template library that the program's hosted controls use (the
// media control, the web and movie controls): a window-handle wrapper (`CWindow`), the ActiveX
// host window (`CAxWindowT`) over the system's own atl.dll, and the COM-object holder
// (`CComObject`) that gives a class written with its interfaces' methods its reference count.
// atl.dll's exported AtlAxWinInit registers its host window class "AtlAxWin" (the class
// "AtlAxWin120" belongs to the statically linked library, which this build does not have); the
// host makes the control named by a CLSID text, activates it in place inside its window and
// answers it. Loaded at run time: without atl.dll no host window is made.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <ocidl.h>

#include <new>

namespace ATL {

// The host window's own interface, as atl.dll's host answers it.
struct IAxWinHostWindow : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE CreateControl(LPCOLESTR name, HWND window, IStream* stream) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateControlEx(LPCOLESTR name, HWND window, IStream* stream,
                                                      IUnknown** control, REFIID adviseIid,
                                                      IUnknown* advise) = 0;
    virtual HRESULT STDMETHODCALLTYPE AttachControl(IUnknown* control, HWND window) = 0;
    virtual HRESULT STDMETHODCALLTYPE QueryControl(REFIID iid, void** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetExternalDispatch(IDispatch* dispatch) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetExternalUIHandler(IUnknown* handler) = 0;
};
// {B6EA2050-048A-11D1-82B9-00C04FB9942E}
extern const IID IID_IAxWinHostWindow;

// Loads atl.dll once per process and registers its host window class; false without it.
bool AtlAxWinInit();

// The host of the window (atl.dll's AtlAxGetHost), queried for iid.
HRESULT AtlAxQueryHost(HWND window, REFIID iid, void** out);
// Makes the control named (a CLSID text, "{...}") in the host window: through the host's
// IAxWinHostWindow when it answers one, else through atl.dll's AtlAxCreateControl, which makes
// the host in the window as well.
HRESULT AtlAxCreateControlIn(HWND window, LPCOLESTR name, IStream* stream, IUnknown** container);
// The control the window hosts (atl.dll's AtlAxGetControl), queried for iid.
HRESULT AtlAxQueryControl(HWND window, REFIID iid, void** out);

class CWindow
{
public:
    HWND m_hWnd = nullptr;

    CWindow(HWND window = nullptr) : m_hWnd(window) {}
    operator HWND() const { return m_hWnd; }

    HWND Create(LPCWSTR className, HWND parent, const RECT& rect, LPCWSTR name, DWORD style,
                DWORD exStyle = 0, UINT id = 0);
    BOOL DestroyWindow();
    BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
    BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE)
    {
        return ::MoveWindow(m_hWnd, x, y, width, height, repaint);
    }
    BOOL GetWindowRect(RECT* rect) const { return ::GetWindowRect(m_hWnd, rect); }
    HWND GetParent() const { return ::GetParent(m_hWnd); }
    HWND GetWindow(UINT command) const { return ::GetWindow(m_hWnd, command); }
};

template <class TBase = CWindow> class CAxWindowT : public TBase
{
public:
    CAxWindowT(HWND window = nullptr) : TBase(window) {}

    static LPCWSTR GetWndClassName() { return L"AtlAxWin"; }

    // The host window, hosting the control its name names (none for an empty name).
    HWND Create(HWND parent, const RECT& rect, LPCWSTR name = nullptr, DWORD style = 0, DWORD exStyle = 0,
                UINT id = 0)
    {
        if (!AtlAxWinInit())
            return nullptr;
        return TBase::Create(GetWndClassName(), parent, rect, name, style, exStyle, id);
    }
    HRESULT CreateControl(LPCOLESTR name, IStream* stream = nullptr, IUnknown** container = nullptr)
    {
        return AtlAxCreateControlIn(this->m_hWnd, name, stream, container);
    }
    HRESULT QueryHost(REFIID iid, void** out) { return AtlAxQueryHost(this->m_hWnd, iid, out); }
    HRESULT QueryControl(REFIID iid, void** out) { return AtlAxQueryControl(this->m_hWnd, iid, out); }
};
using CAxWindow = CAxWindowT<CWindow>;

// A COM object of class Base, which implements its interfaces' methods and answers them in
// `InternalQueryInterface(iid, out)` (without counting a reference). Made with a count of 0, as
// CreateInstance answers it: the first holder counts itself; the last Release deletes it.
template <class Base> class CComObject : public Base
{
public:
    static HRESULT CreateInstance(CComObject<Base>** out)
    {
        if (!out)
            return E_POINTER;
        *out = new (std::nothrow) CComObject<Base>();
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(::InterlockedIncrement(&refs)); }
    STDMETHOD_(ULONG, Release)() override
    {
        const LONG left = ::InterlockedDecrement(&refs);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }
    STDMETHOD(QueryInterface)(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        const HRESULT hr = this->InternalQueryInterface(iid, out);
        if (SUCCEEDED(hr) && *out)
            AddRef();
        return hr;
    }

private:
    CComObject() = default;
    virtual ~CComObject() = default;
    LONG refs = 0;
};

}  // namespace ATL
