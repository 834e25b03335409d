// The process-wide resource manager through which toolkit code loads its resources. By
// default it uses the application's resource module as the class library does; with its
// custom-language lookup on it searches the desired language first and then the neutral one.
#pragma once

#include <windows.h>

#include "platform/mfc/base/CString.h"

// These two are used here only through pointers, so declarations are enough.
class CMenu;
class CWnd;

// A heap copy of a resource's bytes.
class CSolResourceBuffer {
public:
  CSolResourceBuffer() = default;
  ~CSolResourceBuffer() { Empty(); }
  // The buffer owns its block; a member-wise copy would free the same memory twice.
  CSolResourceBuffer(const CSolResourceBuffer&) = delete;
  CSolResourceBuffer& operator=(const CSolResourceBuffer&) = delete;

  void Empty();
  // Frees the old block, then copies the resource of that exact language. A resource of
  // size 0 leaves the buffer empty and counts as found.
  BOOL Load(HINSTANCE hModule, LPCWSTR lpszType, LPCWSTR lpszName, WORD wLang);

  // Valid until the next Load, Empty or the buffer's destruction. Null when nothing is loaded, and
  // also after a successful Load of a zero-size resource, so check it before parsing.
  const BYTE* GetData() const { return m_pData; }
  DWORD GetSize() const { return m_nSize; }

private:
  // Comes from calloc, so it has to be released with free, as Empty does.
  BYTE* m_pData = nullptr;
  // Zero exactly when m_pData is null.
  DWORD m_nSize = 0;
};

// The loaders call one another through virtual methods, so one override reaches many of them. With
// custom languages on, strings, menus and accelerators all pass through LoadResourceBufferEx, and
// bitmaps through FindResourceHandleEx.
class CSolResourceManager {
public:
  CSolResourceManager();
  // Virtual because the holder deletes derived managers through a base pointer.
  virtual ~CSolResourceManager() = default;

  virtual LPCDLGTEMPLATEW OnAdjustDialogTemplate(LPCDLGTEMPLATEW lpTemplate, CWnd* pDialog, BOOL bFlag1,
                                                 BOOL bFlag2);
  // The lookups ask this method and the language getters rather than reading the fields, so an
  // override changes their behaviour as well.
  virtual BOOL IsCustomLangAllowed() const { return m_bCustomLang; }
  virtual void AllowCustomLang(BOOL bAllow) { m_bCustomLang = bAllow != FALSE; }
  virtual BOOL OnQueryLangLayout() const;
  virtual int GetLangLayout() const { return m_nLangLayout; }
  virtual int SetLangLayout(int nLayout);
  virtual WORD GetLangIdDesired() const { return m_wLangDesired; }
  virtual void SetLangIdDesired(WORD wLang) { m_wLangDesired = wLang; }
  // The second language tried by the short overloads, and the value pwLang starts with before a
  // search.
  virtual WORD GetLangIdNeutral() const { return 0x0409; }
  virtual int GetLocaleInfo(LCTYPE lcType, LPWSTR lpBuffer, int nSize) const;
  // The basic search for one language. Both out pointers may be null; the result is the module
  // that holds the resource, or null.
  virtual HINSTANCE FindResourceHandleEx(LPCWSTR lpszType, LPCWSTR lpszName, WORD wLang, WORD* pwLang,
                                         HRSRC* phRsrc);
  virtual HINSTANCE FindResourceHandleSingleOrDefault(LPCWSTR lpszType, LPCWSTR lpszName, WORD wLang1,
                                                      WORD wLang2, WORD* pwLang, HRSRC* phRsrc);
  virtual HINSTANCE FindResourceHandle(LPCWSTR lpszType, LPCWSTR lpszName, WORD* pwLang = nullptr,
                                       HRSRC* phRsrc = nullptr);
  virtual BOOL LoadResourceBufferEx(CSolResourceBuffer& buffer, LPCWSTR lpszType, LPCWSTR lpszName,
                                    WORD wLang, WORD* pwLang, HINSTANCE* phModule);
  // Tries wLang1, then wLang2 if it differs; pwLang tells which one matched while custom languages
  // are on.
  virtual BOOL LoadResourceBufferSingleOrDefault(CSolResourceBuffer& buffer, LPCWSTR lpszType,
                                                 LPCWSTR lpszName, WORD wLang1, WORD wLang2, WORD* pwLang,
                                                 HINSTANCE* phModule);
  virtual BOOL LoadResourceBuffer(CSolResourceBuffer& buffer, LPCWSTR lpszType, LPCWSTR lpszName,
                                  WORD* pwLang = nullptr, HINSTANCE* phModule = nullptr);
  virtual BOOL LoadStringEx(CString& str, UINT nID, WORD wLang1, WORD wLang2, WORD* pwLang,
                            HINSTANCE* phModule);
  virtual BOOL LoadString(CString& str, UINT nID, WORD* pwLang = nullptr, HINSTANCE* phModule = nullptr);
  // On success any menu pMenu already held is destroyed and replaced. A null pMenu gives FALSE.
  virtual BOOL LoadMenuEx(CMenu* pMenu, LPCWSTR lpszName, WORD wLang1, WORD wLang2, WORD* pwLang,
                          HINSTANCE* phModule);
  virtual BOOL LoadMenu(CMenu* pMenu, UINT nID, WORD* pwLang = nullptr, HINSTANCE* phModule = nullptr);
  virtual BOOL LoadMenu(CMenu* pMenu, LPCWSTR lpszName, WORD* pwLang = nullptr,
                        HINSTANCE* phModule = nullptr);
  virtual HACCEL LoadAcceleratorTableEx(LPCWSTR lpszName, WORD wLang1, WORD wLang2, WORD* pwLang,
                                        HINSTANCE* phModule);
  virtual HACCEL LoadAcceleratorTable(LPCWSTR lpszName, WORD* pwLang = nullptr,
                                      HINSTANCE* phModule = nullptr);
  virtual HACCEL LoadAcceleratorTable(UINT nID, WORD* pwLang = nullptr, HINSTANCE* phModule = nullptr);
  virtual HBITMAP LoadBitmapEx(LPCWSTR lpszName, WORD wLang1, WORD wLang2, WORD* pwLang, HINSTANCE* phModule);
  virtual HBITMAP LoadBitmap(LPCWSTR lpszName, WORD* pwLang = nullptr, HINSTANCE* phModule = nullptr);
  virtual HBITMAP LoadBitmap(UINT nID, WORD* pwLang = nullptr, HINSTANCE* phModule = nullptr);

private:
  bool m_bCustomLang;
  WORD m_wLangDesired;
  // -1 while unset. Any other value is returned by OnQueryLangLayout as it stands, so 0 forces
  // left-to-right even for a right-to-left language.
  int m_nLangLayout;
};

// Sole owner of the current manager: it deletes it on replacement and on its own destruction, so
// nobody else may delete what Get returns.
class CSolResourceManagerHolder {
public:
  CSolResourceManagerHolder() = default;
  ~CSolResourceManagerHolder();
  CSolResourceManagerHolder(const CSolResourceManagerHolder&) = delete;
  CSolResourceManagerHolder& operator=(const CSolResourceManagerHolder&) = delete;

  // Made on first use; never null.
  CSolResourceManager* Get();
  // Creates the manager if need be, so callers can use the arrow without a null check.
  CSolResourceManager* operator->() { return Get(); }
  // Replaces the manager (null: a default one).
  void Install(CSolResourceManager* pManager);

private:
  // Null until the first Get or Install.
  CSolResourceManager* m_pManager = nullptr;
};

extern CSolResourceManagerHolder g_ResourceManager;
