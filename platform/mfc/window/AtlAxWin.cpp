/*
 * Binds to the system's atl.dll at run time and makes, finds and queries ActiveX controls hosted
 * in a window. Every host call first goes through AtlAxWinInit, whose first use loads the library
 * and fills one shared table of function pointers. Queries for a host or a control then share
 * QueryThrough, while creation prefers the window's existing host and otherwise lets atl.dll make
 * one.
 */
#include "platform/mfc/window/AtlAxWin.h"

namespace ATL {

const IID IID_IAxWinHostWindow = {
    0xb6ea2050, 0x048a, 0x11d1, {0x82, 0xb9, 0x00, 0xc0, 0x4f, 0xb9, 0x94, 0x2e}};

namespace {

using AtlInitFn = BOOL(WINAPI*)();
using AtlGetFn = HRESULT(WINAPI*)(HWND, IUnknown**);
using AtlCreateFn = HRESULT(WINAPI*)(LPCOLESTR, HWND, IStream*, IUnknown**);

// atl.dll's functions, found once; the library stays loaded to the process's end (its window class
// lives in it).
struct AtlLibrary
{
    bool ready = false;
    AtlGetFn getHost = nullptr;
    AtlGetFn getControl = nullptr;
    AtlCreateFn createControl = nullptr;

    AtlLibrary()
    {
        HMODULE atl = ::LoadLibraryW(L"atl.dll");
        if (!atl)
            return;
        auto init =
            reinterpret_cast<AtlInitFn>(reinterpret_cast<void*>(::GetProcAddress(atl, "AtlAxWinInit")));
        getHost = reinterpret_cast<AtlGetFn>(reinterpret_cast<void*>(::GetProcAddress(atl, "AtlAxGetHost")));
        getControl =
            reinterpret_cast<AtlGetFn>(reinterpret_cast<void*>(::GetProcAddress(atl, "AtlAxGetControl")));
        createControl = reinterpret_cast<AtlCreateFn>(
            reinterpret_cast<void*>(::GetProcAddress(atl, "AtlAxCreateControl")));
        // The calls are joined so that init runs last, and only if all four exports were found. A
        // missing export therefore leaves ready false without registering the window class.
        ready = init && getHost && getControl && createControl && init();
    }
};

AtlLibrary& TheAtl()
{
    // A function-local static is constructed on the first call only, even with several threads, so
    // a failed load is remembered and not tried again.
    static AtlLibrary library;
    return library;
}

HRESULT QueryThrough(AtlGetFn get, HWND window, REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!get || !::IsWindow(window))
        return E_FAIL;
    IUnknown* unknown = nullptr;
    HRESULT hr = get(window, &unknown);
    // A success code with a null pointer becomes E_NOINTERFACE, so callers never see success
    // without an object.
    if (FAILED(hr) || !unknown)
        return FAILED(hr) ? hr : E_NOINTERFACE;
    // The query takes its own reference for the caller, so the one obtained from get is dropped
    // whatever the result.
    hr = unknown->QueryInterface(iid, out);
    unknown->Release();
    return hr;
}

}  // namespace

bool AtlAxWinInit()
{
    return TheAtl().ready;
}

HRESULT AtlAxQueryHost(HWND window, REFIID iid, void** out)
{
    if (!AtlAxWinInit())
        return E_FAIL;
    return QueryThrough(TheAtl().getHost, window, iid, out);
}

HRESULT AtlAxQueryControl(HWND window, REFIID iid, void** out)
{
    if (!AtlAxWinInit())
        return E_FAIL;
    return QueryThrough(TheAtl().getControl, window, iid, out);
}

HRESULT AtlAxCreateControlIn(HWND window, LPCOLESTR name, IStream* stream, IUnknown** container)
{
    if (container)
        *container = nullptr;
    if (!AtlAxWinInit() || !::IsWindow(window) || !name)
        return E_FAIL;
    IAxWinHostWindow* host = nullptr;
    if (SUCCEEDED(AtlAxQueryHost(window, IID_IAxWinHostWindow, reinterpret_cast<void**>(&host))) && host) {
        const HRESULT hr = host->CreateControl(name, window, stream);
        // On success the reference taken by the query passes to the caller through container;
        // otherwise it is released below.
        if (SUCCEEDED(hr) && container) {
            *container = host;  // the host holds the control
            return hr;
        }
        host->Release();
        return hr;
    }
    return TheAtl().createControl(name, window, stream, container);
}

HWND CWindow::Create(LPCWSTR className, HWND parent, const RECT& rect, LPCWSTR name, DWORD style,
                     DWORD exStyle, UINT id)
{
    // The rectangle gives edges but the system wants a size: left 10 and right 110 make a width of
    // 100. For a child window, the menu argument carries its id.
    m_hWnd = ::CreateWindowExW(exStyle, className, name ? name : L"", style, rect.left, rect.top,
                               rect.right - rect.left, rect.bottom - rect.top, parent,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                               ::GetModuleHandleW(nullptr), nullptr);
    return m_hWnd;
}

BOOL CWindow::DestroyWindow()
{
    // The handle is cleared only after success, so a failed call leaves the object still attached
    // to its window.
    if (!::DestroyWindow(m_hWnd))
        return FALSE;
    m_hWnd = nullptr;
    return TRUE;
}

}  // namespace ATL
