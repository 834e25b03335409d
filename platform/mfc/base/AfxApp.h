// Helper functions around the application object: the application and its modules,
// message boxes and window-class registration.
#pragma once

#include "platform/mfc/base/CWinThread.h"

// The application object (platform/mfc/window/CWinApp.h), or null.
class CWinApp;
CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
void AfxSetInstanceHandle(HINSTANCE hInstance);
// The module whose resources are loaded (a language resource library, for example).
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hResource);
LPCWSTR AfxGetAppName();

// Shows a message through the application's DoMessageBox (a plain message box when
// there is no application object).
int AfxMessageBox(LPCWSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);

// Registers (once) a window class with these attributes and DefWindowProc, and returns
// its generated name, valid for the life of the process. Throws CResourceException
// when the class cannot be registered.
LPCWSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                            HICON hIcon = nullptr);
// Registers a window class of the caller's own (its name and attributes as given); TRUE when
// it is registered now or was already known to the system under that name.
BOOL AfxRegisterClass(WNDCLASSW* lpWndClass);
