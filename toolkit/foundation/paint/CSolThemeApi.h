// The visual-styles functions of UxTheme.dll, looked up by name: the library is optional and
// so is each function. Every wrapper reports failure instead of calling a missing function.
#pragma once

#include "platform/mfc/base/Afx.h"

class CSolThemeApi {
public:
  enum { kFunctionCount = 48 };
  // The names in table order; the addresses are kept in the same order.
  static const char* const kFunctionNames[kFunctionCount];

  CSolThemeApi();
  ~CSolThemeApi();
  CSolThemeApi(const CSolThemeApi&) = delete;
  CSolThemeApi& operator=(const CSolThemeApi&) = delete;

  BOOL IsAppThemed() const;
  // 1 (failure) when the function is missing.
  HRESULT GetCurrentThemeName(LPWSTR pszThemeFile, int cchThemeFile, LPWSTR pszColor, int cchColor) const;
  HRESULT GetThemeColor(int nPart, int nState, int nProperty, COLORREF* pColor) const;
  // Closes an open handle first; answers the new handle (null when the function is missing).
  HANDLE Open(HWND hWnd, LPCWSTR lpszClassList);
  // Closes the handle this object opened; nothing when none is open.
  void Close();
  HANDLE GetHandle() const { return m_hTheme; }

  HMODULE GetModule() const { return m_hModule; }
  FARPROC GetFunction(int nIndex) const {
    return nIndex >= 0 && nIndex < kFunctionCount ? m_pfn[nIndex] : nullptr;
  }
  // Tests hide functions (or the whole library) to run the fallbacks.
  void HideFunction(int nIndex);

private:
  HANDLE m_hTheme;
  HMODULE m_hModule;
  BYTE m_nFlags;  // bit 0: this object loaded the library and frees it
  FARPROC m_pfn[kFunctionCount];
};
