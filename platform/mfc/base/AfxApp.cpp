/*
 * Keeps the program-wide application and module handles and builds message boxes and window-class
 * registration on them. The handles live in one state object made on first use; a null handle
 * means "not set" and is resolved when asked for. The application name and message boxes go
 * through the thread hooks when those are filled in, and have plain fallbacks until then.
 */
#include "platform/mfc/base/AfxApp.h"

#include "platform/mfc/base/AfxModuleState.h"
#include "platform/mfc/base/AfxThreadHooks.h"
#include "platform/mfc/base/CCriticalSection.h"
#include "platform/mfc/base/CException.h"
#include "platform/mfc/base/CString.h"

#include <cwchar>
#include <list>
#include <string>

AFX_MODULE_STATE& AfxModuleState()
{
    static AFX_MODULE_STATE state;
    return state;
}

CWinApp* AfxGetApp()
{
    return AfxModuleState().pApp;
}

HINSTANCE AfxGetInstanceHandle()
{
    HINSTANCE h = AfxModuleState().hInstance;
    return h ? h : ::GetModuleHandleW(nullptr);
}

void AfxSetInstanceHandle(HINSTANCE hInstance)
{
    AfxModuleState().hInstance = hInstance;
}

// Falls back in two steps: the resource module, then the instance handle, which itself falls back
// to the executable's module.
HINSTANCE AfxGetResourceHandle()
{
    HINSTANCE h = AfxModuleState().hResourceInstance;
    return h ? h : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE hResource)
{
    AfxModuleState().hResourceInstance = hResource;
}

LPCWSTR AfxGetAppName()
{
    auto pfn = AfxThreadHooks().pfnAppName;
    return pfn ? pfn() : L"";
}

int AfxMessageBox(LPCWSTR lpszText, UINT nType, UINT nIDHelp)
{
    if (auto pfn = AfxThreadHooks().pfnMessageBox)
        return pfn(lpszText, nType, nIDHelp);
    return ::MessageBoxW(::GetActiveWindow(), lpszText, L"", nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString text;
    text.LoadString(nIDPrompt);
    // With no help id given, the prompt's own string id serves as the help id.
    if (nIDHelp == (UINT)-1)
        nIDHelp = nIDPrompt;
    return AfxMessageBox(text.GetString(), nType, nIDHelp);
}

BOOL AfxRegisterClass(WNDCLASSW* lpWndClass)
{
    if (!lpWndClass || !lpWndClass->lpszClassName)
        return FALSE;
    WNDCLASSW existing = {};
    // Registering a name twice would fail in Windows, so an existing class counts as success; its
    // attributes are not compared with the given ones.
    if (::GetClassInfoW(lpWndClass->hInstance, lpWndClass->lpszClassName, &existing))
        return TRUE;
    return ::RegisterClassW(lpWndClass) != 0;
}

// The name is made from the module and the attributes, so equal arguments find the same class and
// get the same pointer back. The lock covers both the search and the registration, or two threads
// could register the same name at once.
LPCWSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    static CCriticalSection lock;
    static std::list<std::wstring> names;  // stable addresses for the returned pointers

    HINSTANCE hInst = AfxGetInstanceHandle();
    CString name;
    if (!hCursor && !hbrBackground && !hIcon)
        name.Format(L"Afx:%p:%x", hInst, nClassStyle);
    else
        name.Format(L"Afx:%p:%x:%p:%p:%p", hInst, nClassStyle, hCursor, hbrBackground, hIcon);

    lock.Lock();
    for (const auto& n : names) {
        if (n == name.GetString()) {
            lock.Unlock();
            return n.c_str();
        }
    }
    WNDCLASSW wc = {};
    // The system may know the class even though this list does not; it is then only added to the
    // list.
    if (!::GetClassInfoW(hInst, name, &wc)) {
        wc.style = nClassStyle;
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = hInst;
        wc.hIcon = hIcon;
        wc.hCursor = hCursor;
        wc.hbrBackground = hbrBackground;
        wc.lpszClassName = name;
        if (!::RegisterClassW(&wc)) {
            // The lock is not released by a destructor, so it must be let go before the throw.
            lock.Unlock();
            AfxThrowResourceException();
        }
    }
    names.emplace_back(name.GetString());
    LPCWSTR result = names.back().c_str();
    lock.Unlock();
    return result;
}
