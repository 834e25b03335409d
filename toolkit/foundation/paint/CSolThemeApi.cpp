/*
 * Binds to the visual-styles library at run time and wraps a few of its functions. The constructor
 * finds or loads the module and fills a table of addresses, and each wrapper checks its entry
 * before calling through it. Open stores one theme handle, which GetThemeColor then uses and Close
 * releases. The destructor closes that handle before it lets go of the library.
 */
#include "toolkit/foundation/paint/CSolThemeApi.h"

// The position of a name is its index in m_pfn, so a name inserted in the middle shifts the ones
// after it and breaks the index constants below.
const char* const CSolThemeApi::kFunctionNames[CSolThemeApi::kFunctionCount] = {
    "OpenThemeData",
    "CloseThemeData",
    "DrawThemeBackground",
    "DrawThemeText",
    "GetThemeBackgroundContentRect",
    "GetThemeBackgroundExtent",
    "GetThemePartSize",
    "GetThemeTextExtent",
    "GetThemeTextMetrics",
    "GetThemeBackgroundRegion",
    "HitTestThemeBackground",
    "DrawThemeEdge",
    "DrawThemeIcon",
    "IsThemePartDefined",
    "IsThemeBackgroundPartiallyTransparent",
    "GetThemeColor",
    "GetThemeMetric",
    "GetThemeString",
    "GetThemeBool",
    "GetThemeInt",
    "GetThemeEnumValue",
    "GetThemePosition",
    "GetThemeFont",
    "GetThemeRect",
    "GetThemeMargins",
    "GetThemeIntList",
    "GetThemePropertyOrigin",
    "SetWindowTheme",
    "GetThemeFilename",
    "GetThemeSysColor",
    "GetThemeSysColorBrush",
    "GetThemeSysBool",
    "GetThemeSysSize",
    "GetThemeSysFont",
    "GetThemeSysString",
    "GetThemeSysInt",
    "IsThemeActive",
    "IsAppThemed",
    "GetWindowTheme",
    "EnableThemeDialogTexture",
    "IsThemeDialogTextureEnabled",
    "GetThemeAppProperties",
    "SetThemeAppProperties",
    "GetCurrentThemeName",
    "GetThemeDocumentationProperty",
    "DrawThemeParentBackground",
    "EnableTheming",
    "DrawThemeBackgroundEx",
};

namespace {

// These must match the positions in kFunctionNames: entry 15 there is GetThemeColor and entry 37
// is IsAppThemed.
enum {
  kOpenThemeData = 0,
  kCloseThemeData = 1,
  kGetThemeColor = 15,
  kIsAppThemed = 37,
  kGetCurrentThemeName = 43,
};

typedef HANDLE(WINAPI* PFN_OPEN)(HWND, LPCWSTR);
typedef HRESULT(WINAPI* PFN_CLOSE)(HANDLE);
typedef HRESULT(WINAPI* PFN_COLOR)(HANDLE, int, int, int, COLORREF*);
typedef BOOL(WINAPI* PFN_THEMED)();
typedef HRESULT(WINAPI* PFN_NAME)(LPWSTR, int, LPWSTR, int, LPWSTR, int);

// The caller picks the type, and nothing checks it against the table entry, so index and type have
// to be changed together.
template <class T>
T As(FARPROC p) {
  return reinterpret_cast<T>(reinterpret_cast<void*>(p));
}

}  // namespace

CSolThemeApi::CSolThemeApi() : m_hTheme(nullptr), m_hModule(nullptr), m_nFlags(0), m_pfn{} {
  // GetModuleHandleW adds no reference, so the flag that allows FreeLibrary is set only when
  // LoadLibraryW did the work.
  m_hModule = ::GetModuleHandleW(L"UxTheme.dll");
  if (!m_hModule) {
    m_hModule = ::LoadLibraryW(L"UxTheme.dll");
    if (m_hModule) m_nFlags |= 1;
  }
  if (m_hModule)
    for (int i = 0; i < kFunctionCount; ++i) m_pfn[i] = ::GetProcAddress(m_hModule, kFunctionNames[i]);
}

CSolThemeApi::~CSolThemeApi() {
  // Closing needs a function inside the library, so it has to happen before the library is freed.
  Close();
  if (m_hModule && (m_nFlags & 1)) ::FreeLibrary(m_hModule);
}

BOOL CSolThemeApi::IsAppThemed() const {
  if (!m_hModule || !m_pfn[kIsAppThemed]) return FALSE;
  return As<PFN_THEMED>(m_pfn[kIsAppThemed])();
}

HRESULT CSolThemeApi::GetCurrentThemeName(LPWSTR pszThemeFile, int cchThemeFile, LPWSTR pszColor,
                                          int cchColor) const {
  if (!m_pfn[kGetCurrentThemeName]) return 1;
  return As<PFN_NAME>(m_pfn[kGetCurrentThemeName])(pszThemeFile, cchThemeFile, pszColor, cchColor, nullptr,
                                                   0);
}

// Needs an earlier successful Open; without a handle it answers 1, as it does for a missing
// function.
HRESULT CSolThemeApi::GetThemeColor(int nPart, int nState, int nProperty, COLORREF* pColor) const {
  if (!m_pfn[kGetThemeColor] || !m_hTheme) return 1;
  return As<PFN_COLOR>(m_pfn[kGetThemeColor])(m_hTheme, nPart, nState, nProperty, pColor);
}

// Closing first pairs each opened handle with one close, so this object holds one theme at a time.
HANDLE CSolThemeApi::Open(HWND hWnd, LPCWSTR lpszClassList) {
  Close();
  m_hTheme = m_pfn[kOpenThemeData] ? As<PFN_OPEN>(m_pfn[kOpenThemeData])(hWnd, lpszClassList) : nullptr;
  return m_hTheme;
}

void CSolThemeApi::Close() {
  // The handle is only ever one that Open stored, so the call cannot be handed a stale or
  // foreign handle (there is no fault guard to fall back on).
  if (m_hTheme && m_pfn[kCloseThemeData]) As<PFN_CLOSE>(m_pfn[kCloseThemeData])(m_hTheme);
  m_hTheme = nullptr;
}

void CSolThemeApi::HideFunction(int nIndex) {
  if (nIndex >= 0 && nIndex < kFunctionCount) m_pfn[nIndex] = nullptr;
}
