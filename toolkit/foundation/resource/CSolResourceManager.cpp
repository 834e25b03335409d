/*
 * Loads strings, menus, accelerator tables, bitmaps and raw resource bytes from the module
 * AfxGetResourceHandle returns, in one of two modes. With custom languages off, typed loads go to
 * the ordinary Win32 or class-library loaders and their language arguments are ignored. With them
 * on, a load tries one exact language and then a second; strings, menus and accelerators are built
 * from a CSolResourceBuffer copy, bitmaps from the resource handle. The short overloads supply the
 * desired and neutral languages and pass on to the Ex forms. The holder at the end creates the
 * manager on demand and owns it.
 */
#include "toolkit/foundation/resource/CSolResourceManager.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CMenu.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/rules/ResourceRules.h"

namespace {

// Out parameters are optional, so writes to them go through here and a null pointer is skipped.
template <class T>
void Set(T* p, T value) {
  if (p) *p = value;
}

}  // namespace

void CSolResourceBuffer::Empty() {
  std::free(m_pData);
  m_pData = nullptr;
  m_nSize = 0;
}

BOOL CSolResourceBuffer::Load(HINSTANCE hModule, LPCWSTR lpszType, LPCWSTR lpszName, WORD wLang) {
  Empty();
  HRSRC hRsrc = ::FindResourceExW(hModule, lpszType, lpszName, wLang);
  if (!hRsrc) return FALSE;
  const DWORD nSize = ::SizeofResource(hModule, hRsrc);
  if (nSize == 0) return TRUE;
  HGLOBAL hData = ::LoadResource(hModule, hRsrc);
  const void* pData = hData ? ::LockResource(hData) : nullptr;
  if (!pData) return FALSE;
  // The size is stored only after the copy has succeeded, so a failed load leaves a null pointer
  // together with size 0.
  m_pData = static_cast<BYTE*>(std::calloc(nSize, 1));
  if (!m_pData) return FALSE;
  std::memcpy(m_pData, pData, nSize);
  m_nSize = nSize;
  return TRUE;
}

// 0x0409 is US English, the same value GetLangIdNeutral returns, so until another language is set
// the second lookup is skipped. A layout of -1 means that none has been set.
CSolResourceManager::CSolResourceManager()
    : m_bCustomLang(false), m_wLangDesired(0x0409), m_nLangLayout(-1) {}

// Null means that there is no replacement template.
LPCDLGTEMPLATEW CSolResourceManager::OnAdjustDialogTemplate(LPCDLGTEMPLATEW, CWnd*, BOOL, BOOL) {
  return nullptr;
}

// A layout that was set explicitly wins over any language. Otherwise, with custom languages on,
// the desired language alone decides, and the user's Windows language is asked only when they are
// off.
BOOL CSolResourceManager::OnQueryLangLayout() const {
  if (GetLangLayout() != -1) return GetLangLayout();
  if (IsCustomLangAllowed()) return GetLangIdDesired() == 0x0401;
  return kv::toolkit::IsRightToLeftLanguage(::GetUserDefaultLangID());
}

// Returns the previous value so that a caller can put it back; -1 returns the choice to
// OnQueryLangLayout's language rules.
int CSolResourceManager::SetLangLayout(int nLayout) {
  const int old = m_nLangLayout;
  m_nLangLayout = nLayout;
  return old;
}

int CSolResourceManager::GetLocaleInfo(LCTYPE lcType, LPWSTR lpBuffer, int nSize) const {
  std::vector<LCID> locales;
  if (IsCustomLangAllowed()) {
    // SORT_DEFAULT is 0, so the locale has the language's own value: 0x0409 gives LCID 0x0409.
    locales.push_back(MAKELCID(GetLangIdDesired(), SORT_DEFAULT));
    locales.push_back(MAKELCID(GetLangIdNeutral(), SORT_DEFAULT));
  }
  locales.push_back(LOCALE_USER_DEFAULT);
  locales.push_back(LOCALE_SYSTEM_DEFAULT);
  locales.push_back(0);
  // GetLocaleInfoW returns 0 on failure, which includes a buffer that is too small, and the next
  // locale is then tried. The first nonzero count is returned; with nSize 0 that is the length
  // needed, terminator included.
  for (LCID lcid : locales)
    if (int n = ::GetLocaleInfoW(lcid, lcType, lpBuffer, nSize)) return n;
  return 0;
}

HINSTANCE CSolResourceManager::FindResourceHandleEx(LPCWSTR lpszType, LPCWSTR lpszName, WORD wLang,
                                                    WORD* pwLang, HRSRC* phRsrc) {
  // The results are reset first, so a failed search still leaves defined values: the neutral
  // language and a null handle.
  Set(pwLang, GetLangIdNeutral());
  Set<HRSRC>(phRsrc, nullptr);
  HINSTANCE hModule = AfxGetResourceHandle();
  if (!IsCustomLangAllowed()) {
    // FindResourceW takes the name before the type, while FindResourceExW below takes the type
    // first. Windows picks the language here, so wLang has no effect and pwLang keeps the neutral
    // value.
    HRSRC hRsrc = ::FindResourceW(hModule, lpszName, lpszType);
    Set(phRsrc, hRsrc);
    return hRsrc ? hModule : nullptr;
  }
  HRSRC hRsrc = ::FindResourceExW(hModule, lpszType, lpszName, wLang);
  if (!hRsrc) return nullptr;
  Set(pwLang, wLang);
  Set(phRsrc, hRsrc);
  return hModule;
}

HINSTANCE CSolResourceManager::FindResourceHandleSingleOrDefault(LPCWSTR lpszType, LPCWSTR lpszName,
                                                                 WORD wLang1, WORD wLang2, WORD* pwLang,
                                                                 HRSRC* phRsrc) {
  if (HINSTANCE h = FindResourceHandleEx(lpszType, lpszName, wLang1, pwLang, phRsrc)) return h;
  // A second search for the same language could only fail again.
  if (wLang2 == wLang1) return nullptr;
  return FindResourceHandleEx(lpszType, lpszName, wLang2, pwLang, phRsrc);
}

HINSTANCE CSolResourceManager::FindResourceHandle(LPCWSTR lpszType, LPCWSTR lpszName, WORD* pwLang,
                                                  HRSRC* phRsrc) {
  return FindResourceHandleSingleOrDefault(lpszType, lpszName, GetLangIdDesired(), GetLangIdNeutral(), pwLang,
                                           phRsrc);
}

BOOL CSolResourceManager::LoadResourceBufferEx(CSolResourceBuffer& buffer, LPCWSTR lpszType, LPCWSTR lpszName,
                                               WORD wLang, WORD* pwLang, HINSTANCE* phModule) {
  Set(pwLang, GetLangIdNeutral());
  Set<HINSTANCE>(phModule, nullptr);
  HINSTANCE hModule = AfxGetResourceHandle();
  // 0x0400 is MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), the user's default language; wLang counts
  // only while custom languages are on.
  const WORD wUse = IsCustomLangAllowed() ? wLang : WORD(0x0400);
  if (!buffer.Load(hModule, lpszType, lpszName, wUse)) return FALSE;
  // Without custom languages wLang took no part in the search, so the neutral value set above
  // stays.
  if (IsCustomLangAllowed()) Set(pwLang, wLang);
  Set(phModule, hModule);
  return TRUE;
}

BOOL CSolResourceManager::LoadResourceBufferSingleOrDefault(CSolResourceBuffer& buffer, LPCWSTR lpszType,
                                                            LPCWSTR lpszName, WORD wLang1, WORD wLang2,
                                                            WORD* pwLang, HINSTANCE* phModule) {
  if (LoadResourceBufferEx(buffer, lpszType, lpszName, wLang1, pwLang, phModule)) return TRUE;
  if (wLang2 == wLang1) return FALSE;
  return LoadResourceBufferEx(buffer, lpszType, lpszName, wLang2, pwLang, phModule);
}

BOOL CSolResourceManager::LoadResourceBuffer(CSolResourceBuffer& buffer, LPCWSTR lpszType, LPCWSTR lpszName,
                                             WORD* pwLang, HINSTANCE* phModule) {
  return LoadResourceBufferSingleOrDefault(buffer, lpszType, lpszName, GetLangIdDesired(), GetLangIdNeutral(),
                                           pwLang, phModule);
}

BOOL CSolResourceManager::LoadStringEx(CString& str, UINT nID, WORD wLang1, WORD wLang2, WORD* pwLang,
                                       HINSTANCE* phModule) {
  str.Empty();
  Set(pwLang, GetLangIdNeutral());
  Set<HINSTANCE>(phModule, nullptr);
  if (!IsCustomLangAllowed()) {
    Set(phModule, AfxGetResourceHandle());
    return str.LoadString(nID);
  }
  CSolResourceBuffer buffer;
  // Win32 keeps strings in blocks of sixteen numbered from 1: string 100 is entry 4 of block 7.
  // The language fallback therefore works on whole blocks, and when wLang1 has the block, wLang2
  // is not asked for an entry missing from it.
  const UINT nBlock = kv::toolkit::StringBlockOf(nID);
  // MAKEINTRESOURCEW keeps only the low 16 bits, so a larger number would name a different block.
  if (nBlock > 0xFFFF) return FALSE;
  if (!LoadResourceBufferSingleOrDefault(buffer, MAKEINTRESOURCEW(6), MAKEINTRESOURCEW(nBlock), wLang1,
                                         wLang2, pwLang, phModule))
    return FALSE;
  // TRUE below means that the block was found. An entry that cannot be read leaves str empty, so a
  // caller that needs text must look at the string too.
  std::u16string text;
  if (buffer.GetData() && kv::toolkit::ReadStringBlockEntry(buffer.GetData(), buffer.GetSize(),
                                                            kv::toolkit::StringEntryOf(nID), text))
    str = CString(reinterpret_cast<const wchar_t*>(text.c_str()), int(text.size()));
  return TRUE;
}

BOOL CSolResourceManager::LoadString(CString& str, UINT nID, WORD* pwLang, HINSTANCE* phModule) {
  return LoadStringEx(str, nID, GetLangIdDesired(), GetLangIdNeutral(), pwLang, phModule);
}

BOOL CSolResourceManager::LoadMenuEx(CMenu* pMenu, LPCWSTR lpszName, WORD wLang1, WORD wLang2, WORD* pwLang,
                                     HINSTANCE* phModule) {
  Set(pwLang, GetLangIdNeutral());
  Set<HINSTANCE>(phModule, nullptr);
  if (!pMenu) return FALSE;
  HMENU hMenu = nullptr;
  if (!IsCustomLangAllowed()) {
    hMenu = ::LoadMenuW(AfxGetResourceHandle(), lpszName);
    Set(phModule, AfxGetResourceHandle());
  } else {
    CSolResourceBuffer buffer;
    if (!LoadResourceBufferSingleOrDefault(buffer, MAKEINTRESOURCEW(4), lpszName, wLang1, wLang2, pwLang,
                                           phModule) ||
        !buffer.GetData())
      return FALSE;
    // The menu is built from the template during this call, so the buffer may be freed when the
    // scope ends.
    hMenu = ::LoadMenuIndirectW(buffer.GetData());
  }
  if (!hMenu) return FALSE;
  // The old menu is destroyed only once the new one exists, so a failed load leaves pMenu as it
  // was.
  if (pMenu->m_hMenu) pMenu->DestroyMenu();
  // When attaching fails nothing owns the new menu, so it is destroyed here; the old one is
  // already gone by then.
  if (!pMenu->Attach(hMenu)) {
    ::DestroyMenu(hMenu);
    return FALSE;
  }
  return TRUE;
}

BOOL CSolResourceManager::LoadMenu(CMenu* pMenu, UINT nID, WORD* pwLang, HINSTANCE* phModule) {
  return LoadMenu(pMenu, MAKEINTRESOURCEW(nID), pwLang, phModule);
}

BOOL CSolResourceManager::LoadMenu(CMenu* pMenu, LPCWSTR lpszName, WORD* pwLang, HINSTANCE* phModule) {
  return LoadMenuEx(pMenu, lpszName, GetLangIdDesired(), GetLangIdNeutral(), pwLang, phModule);
}

HACCEL CSolResourceManager::LoadAcceleratorTableEx(LPCWSTR lpszName, WORD wLang1, WORD wLang2, WORD* pwLang,
                                                   HINSTANCE* phModule) {
  Set(pwLang, GetLangIdNeutral());
  Set<HINSTANCE>(phModule, nullptr);
  if (!IsCustomLangAllowed()) {
    Set(phModule, AfxGetResourceHandle());
    return ::LoadAcceleratorsW(AfxGetResourceHandle(), lpszName);
  }
  CSolResourceBuffer buffer;
  if (!LoadResourceBufferSingleOrDefault(buffer, MAKEINTRESOURCEW(9), lpszName, wLang1, wLang2, pwLang,
                                         phModule) ||
      !buffer.GetData())
    return nullptr;
  const auto entries = kv::toolkit::ReadAcceleratorEntries(buffer.GetData(), buffer.GetSize());
  // CreateAcceleratorTableW needs at least one entry.
  if (entries.empty()) return nullptr;
  std::vector<ACCEL> table;
  // Bit 0x80 marks the last entry in the resource form and is not an ACCEL flag, so it is masked
  // off: 0x89 becomes 0x09, a virtual key with Ctrl.
  for (const auto& e : entries) table.push_back({BYTE(e.flags & 0x7F), e.key, e.command});
  // A table created this way is not released like one from LoadAcceleratorsW: the caller has to
  // call DestroyAcceleratorTable.
  return ::CreateAcceleratorTableW(table.data(), int(table.size()));
}

HACCEL CSolResourceManager::LoadAcceleratorTable(LPCWSTR lpszName, WORD* pwLang, HINSTANCE* phModule) {
  return LoadAcceleratorTableEx(lpszName, GetLangIdDesired(), GetLangIdNeutral(), pwLang, phModule);
}

HACCEL CSolResourceManager::LoadAcceleratorTable(UINT nID, WORD* pwLang, HINSTANCE* phModule) {
  return LoadAcceleratorTable(MAKEINTRESOURCEW(nID), pwLang, phModule);
}

HBITMAP CSolResourceManager::LoadBitmapEx(LPCWSTR lpszName, WORD wLang1, WORD wLang2, WORD* pwLang,
                                          HINSTANCE* phModule) {
  Set(pwLang, GetLangIdNeutral());
  Set<HINSTANCE>(phModule, nullptr);
  if (!IsCustomLangAllowed()) {
    Set(phModule, AfxGetResourceHandle());
    return ::LoadBitmapW(AfxGetResourceHandle(), lpszName);
  }
  HRSRC hRsrc = nullptr;
  // The bitmap reader takes the module and resource handle, so this path finds the resource
  // instead of copying it to a buffer.
  HINSTANCE hModule =
      FindResourceHandleSingleOrDefault(MAKEINTRESOURCEW(2), lpszName, wLang1, wLang2, pwLang, &hRsrc);
  if (!hModule) return nullptr;
  Set(phModule, hModule);
  return CSolPaintManager::ReadBitmapFromResource(hModule, hRsrc);
}

HBITMAP CSolResourceManager::LoadBitmap(LPCWSTR lpszName, WORD* pwLang, HINSTANCE* phModule) {
  return LoadBitmapEx(lpszName, GetLangIdDesired(), GetLangIdNeutral(), pwLang, phModule);
}

HBITMAP CSolResourceManager::LoadBitmap(UINT nID, WORD* pwLang, HINSTANCE* phModule) {
  return LoadBitmap(MAKEINTRESOURCEW(nID), pwLang, phModule);
}

CSolResourceManagerHolder::~CSolResourceManagerHolder() {
  delete m_pManager;
  m_pManager = nullptr;
}

CSolResourceManager* CSolResourceManagerHolder::Get() {
  if (!m_pManager) m_pManager = new CSolResourceManager;
  return m_pManager;
}

void CSolResourceManagerHolder::Install(CSolResourceManager* pManager) {
  // Installing the current manager again would delete it and then keep the dead pointer. Two nulls
  // go on, so that a default manager is made.
  if (pManager == m_pManager && pManager) return;
  delete m_pManager;
  // The holder now owns pManager, which must come from new. Pointers obtained earlier from Get are
  // no longer valid.
  m_pManager = pManager ? pManager : new CSolResourceManager;
}
