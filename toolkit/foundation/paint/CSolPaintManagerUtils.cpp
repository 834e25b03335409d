// The paint manager's drawing utilities: colour arithmetic, patterns and marks, gradients,
// text measuring, child clipping, paint messages, the default font and monitors.
#include "toolkit/foundation/paint/CSolPaintManager.h"

#include "platform/mfc/gdi/CPen.h"
#include "platform/mfc/window/CWnd.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/foundation/rules/ToolkitColors.h"
#include "toolkit/foundation/rules/ToolkitGeometry.h"

#include <climits>
#include <cwchar>

COLORREF CSolPaintManager::MixColors(COLORREF clrFirst, COLORREF clrSecond, int nWeight) {
  return kv::toolkit::MixColors(clrFirst, clrSecond, nWeight);
}

COLORREF CSolPaintManager::InvertColor(COLORREF clr) { return kv::toolkit::InvertColor(clr); }

int CSolPaintManager::GetDisplayBitsPerPixel() { return CSolPaintManagerSystem::Get().DisplayBitsPerPixel(); }

// The three output pointers must not be null, as each is written without a test. Saturation comes
// before luminance here.
void CSolPaintManager::RGBtoHSL(COLORREF clr, double* pHue, double* pSaturation, double* pLuminance) {
  double h, s, l;
  kv::toolkit::RGBtoHSL(clr, h, s, l);
  *pHue = h;
  *pSaturation = s;
  *pLuminance = l;
}

// Luminance comes before saturation, the reverse of the order in RGBtoHSL. All are plain doubles,
// so the compiler does not notice swapped arguments.
COLORREF CSolPaintManager::HSLtoRGB(double hue, double luminance, double saturation) {
  return kv::toolkit::HSLtoRGB(hue, luminance, saturation);
}

COLORREF CSolPaintManager::HSLtoRGBDegrees(double hue, double luminance, double saturation) {
  return kv::toolkit::HSLtoRGBDegrees(hue, luminance, saturation);
}

COLORREF CSolPaintManager::AdjustColorHSL(COLORREF clr, double huePercent, double luminancePercent,
                                          double saturationPercent) {
  return kv::toolkit::AdjustColorHSL(clr, huePercent, luminancePercent, saturationPercent);
}

// Returns a new 16 x 16 bitmap that the caller must delete, or null when GDI cannot create it.
HBITMAP CSolPaintManager::GenerateDitherBitmap(COLORREF clrBackground, COLORREF clrForeground,
                                               int nColumnMask, int nRowMask, int nColumnSkipMask,
                                               int nRowSkipMask, COLORREF clrSkip) {
  const CSolPaintManagerSystem& system = CSolPaintManagerSystem::Get();
  // The value -1 means "not given" and is replaced by a system colour. The background has to be
  // resolved first, because the skip colour may fall back on it.
  if (clrBackground == COLORREF(-1)) clrBackground = system.SysColor(COLOR_BTNFACE);
  if (clrForeground == COLORREF(-1)) clrForeground = system.SysColor(COLOR_BTNHIGHLIGHT);
  // The skip colour -1 is the background (resolved, so that it is a colour).
  if (clrSkip == COLORREF(-1)) clrSkip = clrBackground;
  HDC hScreen = ::GetDC(nullptr);
  HDC hDC = ::CreateCompatibleDC(hScreen);
  // Made compatible with the screen and not with the new memory context, whose initial bitmap is
  // monochrome and would yield a monochrome result.
  HBITMAP hBitmap = ::CreateCompatibleBitmap(hScreen, 16, 16);
  ::ReleaseDC(nullptr, hScreen);
  // Either object may exist without the other, so each is released on its own.
  if (!hDC || !hBitmap) {
    if (hBitmap) ::DeleteObject(hBitmap);
    if (hDC) ::DeleteDC(hDC);
    return nullptr;
  }
  // The previous bitmap is kept so that the new one can be deselected before it is returned; a
  // bitmap still selected into one context cannot be selected into another.
  HGDIOBJ hOld = ::SelectObject(hDC, hBitmap);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      ::SetPixelV(hDC, x, y,
                  kv::toolkit::DitherPixel(x, y, clrBackground, clrForeground, nColumnMask, nRowMask,
                                           nColumnSkipMask, nRowSkipMask, clrSkip));
  ::SelectObject(hDC, hOld);
  ::DeleteDC(hDC);
  return hBitmap;
}

// Builds a 16 x 16 icon from a filled colour bitmap and a mask. The caller owns the icon and must
// destroy it; the result is null when one of the GDI objects or the icon itself could not be made.
HICON CSolPaintManager::CreateSolidColorIcon(COLORREF clr) {
  HDC hScreen = ::GetDC(nullptr);
  HBITMAP hColor = ::CreateCompatibleBitmap(hScreen, 16, 16);
  HDC hDC = ::CreateCompatibleDC(hScreen);
  ::ReleaseDC(nullptr, hScreen);
  // Created without initial bits, so its content is undefined until the BLACKNESS fill. An
  // all-black mask makes each pixel of the icon opaque.
  HBITMAP hMask = ::CreateBitmap(16, 16, 1, 1, nullptr);
  HICON hIcon = nullptr;
  if (hColor && hDC && hMask) {
    // One context serves both bitmaps in turn. The original bitmap goes back in before the icon is
    // made, because CreateIconIndirect needs bitmaps that are not selected anywhere.
    HGDIOBJ hOld = ::SelectObject(hDC, hColor);
    RECT all = {0, 0, 16, 16};
    ::SetBkColor(hDC, clr);
    ::ExtTextOutW(hDC, 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
    ::SelectObject(hDC, hMask);
    ::PatBlt(hDC, 0, 0, 16, 16, BLACKNESS);
    ::SelectObject(hDC, hOld);
    // The leading TRUE asks for an icon and not a cursor, so the hot spot zeros have no effect.
    ICONINFO info = {TRUE, 0, 0, hMask, hColor};
    hIcon = ::CreateIconIndirect(&info);
  }
  // CreateIconIndirect copies the bitmaps, so both are deleted whether or not it succeeded.
  if (hDC) ::DeleteDC(hDC);
  if (hColor) ::DeleteObject(hColor);
  if (hMask) ::DeleteObject(hMask);
  return hIcon;
}

// Draws within the 7 x 7 pixels starting at (x, y): three columns stepping down, then four
// stepping up. Each column is two pixels of the mark with one shadow pixel below.
void CSolPaintManager::DrawCheckMark(CDC& dc, int x, int y, COLORREF clr) {
  // The shadow is the inverted colour, so the mark keeps an edge on a background of its own
  // colour. GetNearestColor turns it into one the device can show.
  const COLORREF clrShadow = dc.GetNearestColor(InvertColor(clr));
  for (int i = 0; i < 3; ++i) {
    dc.SetPixelV(x + i, y + i + 2, clr);
    dc.SetPixelV(x + i, y + i + 3, clr);
    dc.SetPixelV(x + i, y + i + 4, clrShadow);
  }
  // The long arm starts one row above the lowest point: column x + 2 has the mark on rows y + 4
  // and y + 5, column x + 3 on y + 3 and y + 4, and column x + 6 ends on y and y + 1.
  for (int i = 0; i < 4; ++i) {
    dc.SetPixelV(x + 3 + i, y - i + 3, clr);
    dc.SetPixelV(x + 3 + i, y - i + 4, clr);
    dc.SetPixelV(x + 3 + i, y - i + 5, clrShadow);
  }
}

// The shadow is drawn first, one pixel down and to the right, and the dot then covers all but its
// lower right rim. The reverse order would hide part of the dot.
void CSolPaintManager::DrawRadioDot(CDC& dc, int x, int y, COLORREF clr) {
  const COLORREF clrShadow = dc.GetNearestColor(InvertColor(clr));
  const COLORREF colors[2] = {clrShadow, clr};
  const int offsets[2] = {1, 0};
  for (int i = 0; i < 2; ++i) {
    CBrush brush(colors[i]);
    CPen pen(PS_SOLID, 1, colors[i]);
    // The old objects are selected back before brush and pen are destroyed at the end of each
    // pass, as GDI objects must not be deleted while selected.
    CBrush* pOldBrush = dc.SelectObject(&brush);
    CPen* pOldPen = dc.SelectObject(&pen);
    dc.Ellipse(x + offsets[i], y + offsets[i], x + offsets[i] + 6, y + offsets[i] + 6);
    dc.SelectObject(pOldPen);
    dc.SelectObject(pOldBrush);
  }
}

// Each side stops one pixel short of the corners, and the four unpainted corner pixels make the
// frame look rounded. For a 10 x 8 frame at (0, 0) the top line covers x 1 to 8 and the left line
// y 1 to 6.
void CSolPaintManager::DrawRoundedFrame3d(CDC& dc, int x, int y, int cx, int cy, COLORREF clrTopLeft,
                                          COLORREF clrBottomRight) {
  dc.FillSolidRect(x + 1, y, cx - 2, 1, clrTopLeft);
  dc.FillSolidRect(x, y + 1, 1, cy - 2, clrTopLeft);
  dc.FillSolidRect(x + cx - 1, y + 1, 1, cy - 2, clrBottomRight);
  dc.FillSolidRect(x + 1, y + cy - 1, cx - 2, 1, clrBottomRight);
}

void CSolPaintManager::DrawRoundedFrame3d(CDC& dc, const CRect& rect, COLORREF clrTopLeft,
                                          COLORREF clrBottomRight) {
  DrawRoundedFrame3d(dc, rect.left, rect.top, rect.Width(), rect.Height(), clrTopLeft, clrBottomRight);
}

// Starts at the first even x, so separately drawn pieces of a line keep the same rhythm. From 5 to
// 10 it sets 6 and 8; xTo itself is excluded.
void CSolPaintManager::DrawDotLineH(CDC& dc, int xFrom, int xTo, int y, COLORREF clr) {
  for (int x = xFrom + (xFrom & 1); x < xTo; x += 2) dc.SetPixelV(x, y, clr);
}

// The same rule applied to y: dots fall on even rows, whatever the value of x.
void CSolPaintManager::DrawDotLineV(CDC& dc, int x, int yFrom, int yTo, COLORREF clr) {
  for (int y = yFrom + (yFrom & 1); y < yTo; y += 2) dc.SetPixelV(x, y, clr);
}

// Uses the system's gradient function when it was found and the system is of the NT family, and
// draws bands of solid colour otherwise. In both ways a horizontal gradient starts with clrFirst
// at the left, but a vertical one has clrFirst at the bottom. nSteps matters only to the bands.
void CSolPaintManager::FillGradientRect(CDC& dc, const CRect& rect, COLORREF clrFirst, COLORREF clrSecond,
                                        BOOL bVertical, int nSteps) {
  if (g_PaintManager.m_pfnGradientFill && g_PaintManager.IsNtFamily()) {
    // The first vertex is the upper left corner, so the colours are swapped for a vertical
    // gradient to put clrSecond at the top.
    const COLORREF clrLeftTop = bVertical ? clrSecond : clrFirst;
    const COLORREF clrRightBottom = bVertical ? clrFirst : clrSecond;
    // TRIVERTEX channels have 16 bits, so each 8-bit value is moved to the high byte: 0x80 becomes
    // 0x8000.
    TRIVERTEX v[2] = {{rect.left, rect.top, COLOR16(GetRValue(clrLeftTop) << 8),
                       COLOR16(GetGValue(clrLeftTop) << 8), COLOR16(GetBValue(clrLeftTop) << 8), 0},
                      {rect.right, rect.bottom, COLOR16(GetRValue(clrRightBottom) << 8),
                       COLOR16(GetGValue(clrRightBottom) << 8), COLOR16(GetBValue(clrRightBottom) << 8), 0}};
    GRADIENT_RECT r = {0, 1};
    g_PaintManager.m_pfnGradientFill(dc.GetSafeHdc(), v, 2, &r, 1,
                                     bVertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
    return;
  }
  if (rect.IsRectEmpty()) return;
  const int nExtent = bVertical ? rect.Height() : rect.Width();
  // More bands than pixels would be pointless, so the extent limits the count.
  int nCount = nSteps < nExtent ? nSteps : nExtent;
  const bool bLowColor = GetDisplayBitsPerPixel() <= 8;
  // With few display colours a band is kept at least 4 pixels deep: 64 steps over 100 pixels would
  // give bands of 1, so the count drops to 25.
  if (bLowColor && nCount > 0 && nExtent / nCount < 4) nCount = nExtent / 4;
  if (nCount <= 0) return;
  for (int n = 0; n < nCount; ++n) {
    // The first band is exactly the first colour, and the last stops one step before the second:
    // from 0 to 200 in 4 bands gives 0, 50, 100 and 150.
    auto channel = [&](int a, int b) { return ((nCount - n) * a + n * b) / nCount; };
    const COLORREF clr = RGB(channel(GetRValue(clrFirst), GetRValue(clrSecond)),
                             channel(GetGValue(clrFirst), GetGValue(clrSecond)),
                             channel(GetBValue(clrFirst), GetBValue(clrSecond)));
    CRect band = rect;
    if (!bVertical) {
      band.left = rect.left + ::MulDiv(n, rect.Width(), nCount);
      // Every band but the last reaches one pixel into the next, which paints over it, so rounding
      // leaves no gap. Width 10 in 4 bands gives 0 to 4, then 3 to 6. The last band ends exactly
      // at the rectangle's edge.
      band.right = n == nCount - 1 ? rect.right : rect.left + ::MulDiv(n + 1, rect.Width(), nCount) + 1;
    } else {
      // Vertical bands are stacked from the bottom up, which matches the colour swap made for the
      // system function.
      band.bottom = rect.bottom - ::MulDiv(n, rect.Height(), nCount);
      band.top = n == nCount - 1 ? rect.top : rect.bottom - ::MulDiv(n + 1, rect.Height(), nCount) - 1;
    }
    // On such displays a brush can dither a colour missing from the palette, while FillSolidRect
    // would use the nearest solid one.
    if (bLowColor) {
      CBrush brush(clr);
      dc.FillRect(&band, &brush);
    } else {
      dc.FillSolidRect(&band, clr);
    }
  }
}

// Unlike FillGradientRect, this runs from first to third colour downwards as well as rightwards.
// Both parts have clrSecond at the split, so they join without a visible step. The split is
// rounded by MulDiv: a height of 90 with 1 over 3 puts it 30 below the top.
void CSolPaintManager::FillGradientRectSplit(CDC& dc, const CRect& rect, COLORREF clrFirst,
                                             COLORREF clrSecond, COLORREF clrThird, BOOL bVertical,
                                             int nNumerator, int nDenominator, int nSteps) {
  CRect first = rect, second = rect;
  if (bVertical) {
    first.bottom = second.top = rect.top + ::MulDiv(rect.Height(), nNumerator, nDenominator);
    // Vertical gradients run from their second colour at the top.
    FillGradientRect(dc, first, clrSecond, clrFirst, TRUE, nSteps);
    FillGradientRect(dc, second, clrThird, clrSecond, TRUE, nSteps);
  } else {
    first.right = second.left = rect.left + ::MulDiv(rect.Width(), nNumerator, nDenominator);
    FillGradientRect(dc, first, clrFirst, clrSecond, FALSE, nSteps);
    FillGradientRect(dc, second, clrSecond, clrThird, FALSE, nSteps);
  }
}

// Returns the text's size as a rectangle at (0, 0) and draws nothing, because of DT_CALCRECT. A
// null font means the one currently selected in the context.
CRect CSolPaintManager::MeasureText(CDC& dc, CFont* pFont, const CString& text, UINT nFormat) {
  CFont* pOld = pFont ? dc.SelectObject(pFont) : nullptr;
  nFormat |= DT_CALCRECT;
  // Without this flag DrawText does not expand tab characters to tab stops, and the width would be
  // wrong for text drawn with them expanded.
  if (text.Find(L'\t') >= 0) nFormat |= DT_EXPANDTABS;
  CRect rect(0, 0, 0, 0);
  dc.DrawText(text, &rect, nFormat);
  if (pOld) dc.SelectObject(pOld);
  rect.OffsetRect(-rect.left, -rect.top);
  return rect;
}

// Measures as a single line, so line breaks in the text do not start a new one.
int CSolPaintManager::GetTextWidth(CDC& dc, CFont* pFont, const CString& text) {
  return MeasureText(dc, pFont, text, DT_SINGLELINE).Width();
}

// Cuts the visible child windows out of the clip region, so that painting the parent does not
// touch them. The clip stays changed on return, and the caller must save and restore it if needed.
// The context's coordinates must match the parent's client coordinates. A filter that returns true
// keeps its child's area paintable.
void CSolPaintManager::ExcludeChildAreas(HDC hDC, HWND hParent, ChildFilter pFilter, LPARAM lParam) {
  if (!hDC || !::IsWindow(hParent)) return;
  // Walks the direct children only; deeper windows lie within their parent's area and need no step
  // of their own.
  for (HWND hChild = ::GetWindow(hParent, GW_CHILD); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
    if (!::IsWindowVisible(hChild) || !(::GetWindowLongW(hChild, GWL_STYLE) & WS_CHILD)) continue;
    if (pFilter && pFilter(hDC, hParent, hChild, lParam)) continue;
    RECT rect;
    ::GetWindowRect(hChild, &rect);
    ::MapWindowPoints(nullptr, hParent, reinterpret_cast<POINT*>(&rect), 2);
    ::ExcludeClipRect(hDC, rect.left, rect.top, rect.right, rect.bottom);
  }
}

bool CSolPaintManager::TransparentChildFilter(HDC, HWND, HWND hChild, LPARAM) {
  return IsTransparentChildControl(hChild);
}

// Returns true, which leaves the area paintable, for windows with the transparent style and for
// group boxes. The button type sits in the low four style bits, hence the mask before the
// comparison.
bool CSolPaintManager::StandardChildFilter(HDC, HWND, HWND hChild, LPARAM) {
  if (::GetWindowLongW(hChild, GWL_EXSTYLE) & WS_EX_TRANSPARENT) return true;
  wchar_t name[64] = {};
  ::GetClassNameW(hChild, name, 64);
  return !::lstrcmpiW(name, L"button") && (::GetWindowLongW(hChild, GWL_STYLE) & 0x0F) == BS_GROUPBOX;
}

bool CSolPaintManager::IsTransparentChildControl(HWND hWnd) {
  wchar_t name[64] = {};
  ::GetClassNameW(hWnd, name, 64);
  if (!::lstrcmpiW(name, L"static") || !::lstrcmpiW(name, L"systabcontrol32") ||
      !::lstrcmpiW(name, L"msctls_trackbar32"))
    return true;
  if (::lstrcmpiW(name, L"button")) return false;
  if (g_PaintManager.AreTaskBandColorsValid()) return true;
  // Without visual styles group boxes and owner-drawn buttons paint their own background.
  const int nType = int(::GetWindowLongW(hWnd, GWL_STYLE) & 0x0F);
  return !(nType == 8 || (nType >= 10 && nType <= 15));
}

// Dispatches the waiting messages of the chosen kinds for all windows of the calling thread, in a
// fixed order: frame, background, content. The result comes from the last peek of the last chosen
// kind, so it is FALSE once that queue is drained and also when nothing was chosen.
BOOL CSolPaintManager::PassPaintMessages(bool bNcPaint, bool bEraseBackground, bool bPaint) {
  const UINT messages[3] = {WM_NCPAINT, WM_ERASEBKGND, WM_PAINT};
  const bool wanted[3] = {bNcPaint, bEraseBackground, bPaint};
  BOOL bLast = FALSE;
  for (int i = 0; i < 3; ++i) {
    if (!wanted[i]) continue;
    MSG msg;
    // Looks before removing, so the loop ends when nothing is waiting. WM_PAINT stays pending
    // until its window validates the update region, so the loop depends on the paint handlers
    // doing that.
    while ((bLast = ::PeekMessageW(&msg, nullptr, messages[i], messages[i], PM_NOREMOVE)) != FALSE) {
      if (!::PeekMessageW(&msg, nullptr, messages[i], messages[i], PM_REMOVE)) break;
      ::DispatchMessageW(&msg);
    }
  }
  return bLast;
}

namespace {

// Shared by SetPreferredFont, GetPreferredFace and BuildDefaultUiFont. An empty name means no
// preference.
wchar_t g_szPreferredFace[33] = L"";
// Zero keeps the height of the system's menu font.
int g_nPreferredHeight = 0;

// Whether a family of the face exists; the request is completed from the family found. Only
// that family is enumerated: the first enumeration of every family makes the system load each
// installed face, which start-up should not pay for one name.
bool FindFamily(LOGFONTW& lf) {
  if (!lf.lfFaceName[0]) return false;
  // The callback overwrites lf during the enumeration, so the name being searched for is passed as
  // a separate copy.
  wchar_t face[LF_FACESIZE] = {};
  ::lstrcpynW(face, lf.lfFaceName, LF_FACESIZE);
  HDC hDC = ::GetDC(nullptr);
  // The enumeration returns the callback's last value, and the callback gives 0 for a match, so 0
  // means that the family exists and lf has been completed.
  const int nResult =
      ::EnumFontFamiliesW(hDC, face, reinterpret_cast<FONTENUMPROCW>(&CSolPaintManager::FontFamilyEnumProc),
                          reinterpret_cast<LPARAM>(&lf));
  ::ReleaseDC(nullptr, hDC);
  return nResult == 0;
}

}  // namespace

// Only stores the request. Fonts already built do not change, so this has to run before
// BuildDefaultUiFont to have an effect.
void CSolPaintManager::SetPreferredFont(LPCWSTR lpszFace, int nHeight) {
  ::lstrcpynW(g_szPreferredFace, lpszFace ? lpszFace : L"", 33);
  g_nPreferredHeight = nHeight;
}

CString CSolPaintManager::GetPreferredFace() { return CString(g_szPreferredFace); }

// Returns 0 on an exact, case-sensitive match, which also stops the enumeration; another name
// returns non-zero and lets it go on.
int CALLBACK CSolPaintManager::FontFamilyEnumProc(const LOGFONTW* pEnumerated, const TEXTMETRICW*, DWORD,
                                                  LPARAM lRequested) {
  LOGFONTW* pRequested = reinterpret_cast<LOGFONTW*>(lRequested);
  const int nCompare = std::wcsncmp(pEnumerated->lfFaceName, pRequested->lfFaceName, 32);
  if (nCompare != 0) return nCompare;
  // The enumerated record carries a size of its own, so the requested height and width are kept
  // aside and restored after the copy.
  const LONG nHeight = pRequested->lfHeight, nWidth = pRequested->lfWidth;
  *pRequested = *pEnumerated;
  pRequested->lfHeight = nHeight;
  pRequested->lfWidth = nWidth;
  return 0;
}

// Tries the preferred face, then the menu font's face, then Tahoma if allowed, and uses the plain
// menu font when none is found. The caller owns the returned font. The result is null if the
// system metrics cannot be read.
HFONT CSolPaintManager::BuildDefaultUiFont(bool bFallBackToTahoma) {
  NONCLIENTMETRICSW metrics = {};
  // This must equal the size of the structure with its last member, iPaddedBorderWidth: ten
  // integers and five LOGFONTW of 92 bytes make 500, and that member adds 4.
  metrics.cbSize = 504;
  if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0)) return nullptr;
  LOGFONTW result = metrics.lfMenuFont;
  bool bFound = false;
  if (g_szPreferredFace[0]) {
    // Each attempt works on its own copy, since FindFamily may rewrite it; result changes only
    // after a success.
    LOGFONTW preferred = metrics.lfMenuFont;
    ::lstrcpynW(preferred.lfFaceName, g_szPreferredFace, LF_FACESIZE);
    if (g_nPreferredHeight != 0) preferred.lfHeight = g_nPreferredHeight;
    if (FindFamily(preferred)) {
      result = preferred;
      bFound = true;
    }
  }
  if (!bFound) {
    LOGFONTW menu = metrics.lfMenuFont;
    if (FindFamily(menu)) {
      result = menu;
    } else if (bFallBackToTahoma) {
      LOGFONTW tahoma = metrics.lfMenuFont;
      tahoma.lfCharSet = DEFAULT_CHARSET;
      ::lstrcpynW(tahoma.lfFaceName, L"Tahoma", LF_FACESIZE);
      if (FindFamily(tahoma)) result = tahoma;
    }
  }
  return ::CreateFontIndirectW(&result);
}

// The setting is read once and kept for the life of the process, so later changes by the user are
// not seen. Zero can mark "not read yet" because the stored value is at least 2.
int CSolPaintManager::GetWheelScrollLines() {
  static int s_nLines = 0;
  if (s_nLines == 0) {
    UINT nLines = 3;
    if (!::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &nLines, 0)) nLines = 3;
    // The page-scroll setting (UINT_MAX) counts as 2 lines like any value below 2.
    s_nLines = (nLines < 2 || nLines > UINT(INT_MAX)) ? 2 : int(nLines);
  }
  return s_nLines;
}

namespace {

// Fills in the monitor's full area, its work area and flag 1 for the primary monitor. Without
// usable monitor data it takes the desktop window and the system work area, both of which describe
// the primary monitor, and so sets the flag.
void FillFromMonitor(CSolPaintManager::MonitorParams& params, HMONITOR hMonitor) {
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (hMonitor && ::GetMonitorInfoW(hMonitor, &info)) {
    params.m_rcMonitor = info.rcMonitor;
    params.m_rcWorkArea = info.rcWork;
    params.m_nFlags = (info.dwFlags & MONITORINFOF_PRIMARY) ? 1 : 0;
    return;
  }
  RECT desktop, work;
  ::GetWindowRect(::GetDesktopWindow(), &desktop);
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  params.m_rcMonitor = desktop;
  params.m_rcWorkArea = work;
  params.m_nFlags = 1;
}

}  // namespace

// A point outside all monitors gets the nearest one.
void CSolPaintManager::GetMonitorParamsForPoint(MonitorParams& params, POINT pt) {
  FillFromMonitor(params, ::MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST));
}

void CSolPaintManager::GetMonitorParamsForRect(MonitorParams& params, const RECT& rect) {
  FillFromMonitor(params, ::MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST));
}

void CSolPaintManager::GetMonitorParamsForHwnd(MonitorParams& params, HWND hWnd) {
  // Stays at (0, 0, 0, 0) for a null or destroyed window, which selects the monitor at the origin,
  // the primary one.
  RECT rect = {};
  if (hWnd && ::IsWindow(hWnd)) ::GetWindowRect(hWnd, &rect);
  GetMonitorParamsForRect(params, rect);
}

void CSolPaintManager::GetMonitorParamsForWnd(MonitorParams& params, CWnd* pWnd) {
  GetMonitorParamsForHwnd(params, pWnd ? pWnd->GetSafeHwnd() : nullptr);
}

// The monitor is chosen from the rectangle itself, by the largest overlap or else the nearest, and
// the rectangle is then fitted to that monitor's full or work area.
CRect CSolPaintManager::FitRectToMonitor(const CRect& rect, bool bUseWorkArea, bool bFitCompletely) {
  MonitorParams params;
  GetMonitorParamsForRect(params, rect);
  const CRect& area = bUseWorkArea ? params.m_rcWorkArea : params.m_rcMonitor;
  const kv::toolkit::IntRect fitted =
      kv::toolkit::FitRectToArea({rect.left, rect.top, rect.right, rect.bottom},
                                 {area.left, area.top, area.right, area.bottom}, bFitCompletely);
  return CRect(fitted.left, fitted.top, fitted.right, fitted.bottom);
}

// A marker owns its sub-markers: they must come from new and belong to one marker only.
CSolPaintManager::DockMarker::~DockMarker() {
  for (INT_PTR i = 0; i < m_subMarkers.GetSize(); ++i) delete m_subMarkers[i];
}

// Only computes and stores the position from the marker's own size; nothing is drawn or moved on
// screen.
void CSolPaintManager::DockMarker::PlaceInRect(int nPlacement, int left, int top, int right, int bottom) {
  const kv::toolkit::IntRect placed =
      kv::toolkit::PlaceMarkerInRect(nPlacement, {left, top, right, bottom}, m_size.cx, m_size.cy);
  m_rect.SetRect(placed.left, placed.top, placed.right, placed.bottom);
}

// Lets go of the handles without deleting them, so the wrappers' destructors leave the GDI objects
// alone. Whoever else holds the handles stays responsible for them.
void CSolPaintManager::DockMarker::DetachHandles() {
  m_bmpNormal.Detach();
  m_bmpHover.Detach();
  m_rgn.Detach();
}
