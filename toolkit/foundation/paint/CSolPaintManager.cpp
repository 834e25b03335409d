/*
 * Builds and serves the classic look's colours, fonts and half-tone brushes, and answers the fixed
 * sizes and flags that derived looks can override. Construction makes only the palette; the rest
 * appears when OnSysColorChange runs SyncSysColors, InitTranslatedColors and InitBrushes, in that
 * order because each step reads what the earlier ones filled. Painting then goes through GetColor,
 * which turns an id into a table entry and falls back to the button face. System colours and
 * brushes for the tables come through CSolPaintManagerSystem, whose function pointers can replace
 * the Windows calls.
 */
#include "toolkit/foundation/paint/CSolPaintManager.h"

#include "platform/mfc/window/CWnd.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/foundation/rules/ToolkitColors.h"

#include <algorithm>
#include <vector>

IMPLEMENT_DYNCREATE(CSolPaintManager, CObject)

namespace {

COLORREF WINAPI RealSysColor(int nIndex) { return ::GetSysColor(nIndex); }

}  // namespace

// The instance is made on the first call and shared by the whole process, so a pointer set on it
// affects later reads by every look, but not colours already copied into a table.
CSolPaintManagerSystem& CSolPaintManagerSystem::Get() {
  static CSolPaintManagerSystem system;
  return system;
}

COLORREF CSolPaintManagerSystem::SysColor(int nIndex) const {
  return pfnGetSysColor ? pfnGetSysColor(nIndex) : RealSysColor(nIndex);
}

HBRUSH CSolPaintManagerSystem::SysColorBrush(int nIndex) const {
  return pfnGetSysColorBrush ? pfnGetSysColorBrush(nIndex) : ::GetSysColorBrush(nIndex);
}

// Without a replacement the depth is read from the screen's device context, which must be released
// again after the query.
int CSolPaintManagerSystem::DisplayBitsPerPixel() const {
  if (pfnGetDisplayBitsPerPixel) return pfnGetDisplayBitsPerPixel();
  HDC hDC = ::GetDC(nullptr);
  const int nBits = ::GetDeviceCaps(hDC, BITSPIXEL);
  ::ReleaseDC(nullptr, hDC);
  return nBits;
}

// Leaves the colour, brush and font tables empty; until SyncSysColors runs, GetColor reads the
// system directly and GetBrush answers null. The holder g_PaintManager must already be able to
// answer the Windows version, since bit 0 of the flags is fixed here.
CSolPaintManager::CSolPaintManager()
    : m_translated(10),
      m_dwDisabledTextStyle(DSS_DISABLED),
      m_nFlags(g_PaintManager.IsWin2000OrLater() ? 1 : 0) {
  const auto colors = kv::toolkit::PaletteColors();
  // LOGPALETTE already contains one PALETTEENTRY, so the buffer has room for one entry more than
  // is filled. With 16 colours it is 8 + 64 = 72 bytes, of which 68 are used.
  std::vector<BYTE> buffer(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * colors.size());
  LOGPALETTE* pPalette = reinterpret_cast<LOGPALETTE*>(buffer.data());
  pPalette->palVersion = 0x300;
  pPalette->palNumEntries = WORD(colors.size());
  for (size_t i = 0; i < colors.size(); ++i) {
    PALETTEENTRY& e = pPalette->palPalEntry[i];
    e.peRed = GetRValue(colors[i]);
    e.peGreen = GetGValue(colors[i]);
    e.peBlue = GetBValue(colors[i]);
    e.peFlags = 0;
  }
  m_palette.CreatePalette(pPalette);
}

CSolPaintManager::~CSolPaintManager() {
  m_colors.RemoveAll();
  m_brushes.RemoveAll();  // system brushes: never deleted
  DeleteFonts();
  ClearBrushes();
  m_palette.DeleteObject();
  m_translated.RemoveAll();
}

void CSolPaintManager::Serialize(CArchive&) {}

int CSolPaintManager::GetLookId() { return 1; }

int CSolPaintManager::GetSeparatorHeight() { return 6; }

// The highlighted set is constant and ignores the system colours; the normal set follows the
// tables through GetColor. All five output pointers are written unchecked, so callers must pass
// each one.
void CSolPaintManager::GetItemColors(BOOL bWindowBackground, BOOL bHighlighted, COLORREF* pFill,
                                     COLORREF* pFrame, COLORREF* pGradientStart, COLORREF* pGradientEnd,
                                     COLORREF* pText) {
  if (bHighlighted) {
    *pFill = *pFrame = *pText = RGB(0, 0, 128);
    *pGradientStart = RGB(233, 233, 244);
    *pGradientEnd = RGB(179, 179, 217);
    return;
  }
  *pFill = GetColor(bWindowBackground ? COLOR_WINDOW : COLOR_BTNFACE);
  *pFrame = GetColor(COLOR_BTNSHADOW);
  *pGradientStart = *pGradientEnd = GetColor(COLOR_BTNFACE);
  *pText = GetColor(COLOR_BTNTEXT);
}

void CSolPaintManager::GetFrameColors(BOOL bWindowBackground, int, COLORREF* pShadow, COLORREF* pLight,
                                      COLORREF* pLight2, COLORREF* pText) {
  *pShadow = GetColor(COLOR_BTNSHADOW);
  *pLight = *pLight2 = GetColor(bWindowBackground ? COLOR_WINDOW : COLOR_3DLIGHT);
  *pText = GetColor(COLOR_BTNTEXT);
}

BOOL CSolPaintManager::IsUxThemeLook() { return FALSE; }

int CSolPaintManager::GetThemingSwitch() {
  // The process-wide theming switch starts at 0 and nothing changes it.
  return 0;
}

void CSolPaintManager::OnElementPainted(CObject*, LPARAM) {}

LPCDLGTEMPLATE CSolPaintManager::OnAdjustDialogTemplate(LPCDLGTEMPLATE, CWnd*, LPARAM, LPARAM) {
  return nullptr;
}

// Falls back to stock fonts when no font can be built. SyncSysColors attaches the result to a
// CFont that later deletes it, which Windows permits for stock objects too.
HFONT CSolPaintManager::CreateDefaultFont() {
  HFONT hFont = BuildDefaultUiFont((m_nFlags & 1) != 0);
  if (!hFont) hFont = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  if (!hFont) hFont = static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
  return hFont;
}

namespace {

// Replaces a font by one made from a LOGFONT.
void RemakeFont(CFont& font, const LOGFONTW& lf) {
  font.DeleteObject();
  font.CreateFontIndirect(&lf);
}

}  // namespace

// Refreshes fonts, then colours and brushes. The normal font must come first because the bold,
// glyph, vertical and small fonts are all derived from its LOGFONT.
void CSolPaintManager::SyncSysColors() {
  g_PaintManager.ReadThemeInfo();

  // The old handle has to go before Attach, which would otherwise overwrite it and leak the font.
  m_fonts[FONT_NORMAL].DeleteObject();
  m_fonts[FONT_NORMAL].Attach(CreateDefaultFont());

  LOGFONTW lf = {};
  m_fonts[FONT_NORMAL].GetLogFont(&lf);
  lf.lfWeight = 900;
  RemakeFont(m_fonts[FONT_BOLD], lf);

  // Read again so that the glyph font starts from the normal font and not from the bold settings
  // left in lf.
  m_fonts[FONT_NORMAL].GetLogFont(&lf);
  lf.lfCharSet = SYMBOL_CHARSET;
  lf.lfWeight = 0;
  // A positive lfHeight asks for a cell height, so a check mark height of 15 gives a glyph cell of
  // 14. The call is virtual, so a look that overrides it also resizes this font.
  lf.lfHeight = GetMenuCheckHeight() - 1;
  ::lstrcpynW(lf.lfFaceName, L"Marlett", LF_FACESIZE);
  RemakeFont(m_fonts[FONT_GLYPH], lf);

  // The 95 family and NT 4 draw vertical text only with a TrueType face.
  const bool bArialVertical = (g_PaintManager.GetOsFlags1() & 0x42) != 0;
  // Each row holds the source font, then its 270 and 90 degree copies.
  const int verticalPairs[2][3] = {{FONT_NORMAL, FONT_NORMAL_VERT_270, FONT_NORMAL_VERT_90},
                                   {FONT_BOLD, FONT_BOLD_VERT_270, FONT_BOLD_VERT_90}};
  for (const auto& pair : verticalPairs) {
    m_fonts[pair[0]].GetLogFont(&lf);
    if (bArialVertical) ::lstrcpynW(lf.lfFaceName, L"Arial", LF_FACESIZE);
    // Escapement is in tenths of a degree: 2700 is 270 degrees, 900 is 90.
    lf.lfEscapement = 2700;
    RemakeFont(m_fonts[pair[1]], lf);
    lf.lfEscapement = 900;
    RemakeFont(m_fonts[pair[2]], lf);
  }

  // Fonts 0 to 5 must be finished by now. Copy i goes to slot 6 + i, so the vertical normal font 1
  // becomes small font 7 and keeps its escapement; the glyph font in slot 12 has no small copy.
  for (int i = 0; i < 6; ++i) {
    m_fonts[FONT_SMALL_FIRST + i].DeleteObject();
    m_fonts[i].GetLogFont(&lf);
    lf.lfHeight = kv::toolkit::smallFontHeight(lf.lfHeight);
    m_fonts[FONT_SMALL_FIRST + i].CreateFontIndirect(&lf);
  }

  const CSolPaintManagerSystem& system = CSolPaintManagerSystem::Get();
  // Grows the table only when it is short, so colours that a look appended after index 49 survive
  // later refreshes. A colour added before the first sync would land in a system slot and be
  // overwritten below.
  if (m_colors.GetSize() < kSysColorCount) {
    const COLORREF clrFace = system.SysColor(COLOR_BTNFACE);
    while (m_colors.GetSize() < kSysColorCount) m_colors.Add(clrFace);
  }
  if (m_brushes.GetSize() < kSysColorCount) {
    HBRUSH hFace = system.SysColorBrush(COLOR_BTNFACE);
    while (m_brushes.GetSize() < kSysColorCount) m_brushes.Add(hFace);
  }
  for (int i = 0; i < kSysColorCount; ++i) {
    m_colors[i] = system.SysColor(i);
    m_brushes[i] = system.SysColorBrush(i);
  }
}

// Holds system indices only: a translated id such as 1000, or a colour index from AddColor, gets
// the button face brush. The handles belong to the system, so callers must not delete them.
HBRUSH CSolPaintManager::GetBrush(int nIndex) {
  if (nIndex < 0 || nIndex >= m_brushes.GetSize()) nIndex = COLOR_BTNFACE;
  return nIndex < m_brushes.GetSize() ? m_brushes[nIndex] : nullptr;
}

// Fixed colours win over everything else. Other ids from 1000 up are translated once through the
// map, and the result is used as a table index without a second lookup; an unmapped id, a negative
// index or one past the table's end becomes the button face. The object and lParam are ignored
// here but are there for overrides.
COLORREF CSolPaintManager::GetColor(int nIndex, CObject*, LPARAM) {
  kv::toolkit::Rgb fixed;
  if (kv::toolkit::fixedColor(nIndex, fixed)) return fixed;
  if (nIndex >= 1000) {
    int nMapped = COLOR_BTNFACE;
    if (!m_translated.Lookup(nIndex, nMapped)) nMapped = COLOR_BTNFACE;
    nIndex = nMapped;
  }
  if (nIndex < 0 || nIndex >= m_colors.GetSize()) nIndex = COLOR_BTNFACE;
  // Before the first SyncSysColors the table is empty.
  return nIndex < m_colors.GetSize() ? m_colors[nIndex]
                                     : CSolPaintManagerSystem::Get().SysColor(COLOR_BTNFACE);
}

COLORREF CSolPaintManager::GetMenuBkColor(CObject* pObject, LPARAM lParam) {
  return GetColor(1000, pObject, lParam);
}

COLORREF CSolPaintManager::GetMenuShadowColor() { return COLORREF(-1); }

// Empties the map before filling it, so a look that adds its own ids must map them after this
// runs.
void CSolPaintManager::InitTranslatedColors() {
  m_translated.RemoveAll();
  for (const auto& entry : kv::toolkit::kClassicColorMap) MapColor(entry.id, entry.index);
}

void CSolPaintManager::ClearBrushes() {
  for (CBrush& brush : m_halftoneBrushes) brush.DeleteObject();
}

void CSolPaintManager::DeleteFonts() {
  for (CFont& font : m_fonts) font.DeleteObject();
}

// Needs current colours and a filled map, because half of its inputs go through GetColor. The old
// brushes are deleted first, since a CBrush must be empty before a new handle is created in it.
void CSolPaintManager::InitBrushes() {
  ClearBrushes();
  // At 256 colours or fewer a dithered pattern stands in for shades the display may lack; deeper
  // displays get solid brushes.
  const bool bLowColor = GetDisplayBitsPerPixel() <= 8;
  const CSolPaintManagerSystem& system = CSolPaintManagerSystem::Get();
  // These inputs pass through the virtual GetColor, so a derived look can change them, while the
  // second set takes the plain system colours. isTranslatedBrush picks the set for each brush.
  kv::toolkit::BrushInputs translated;
  translated.face = GetColor(COLOR_BTNFACE);
  translated.highlight = GetColor(COLOR_BTNHIGHLIGHT);
  translated.shadow = GetColor(COLOR_BTNSHADOW);
  translated.darkShadow = GetColor(COLOR_3DDKSHADOW);
  kv::toolkit::BrushInputs sys;
  sys.face = system.SysColor(COLOR_BTNFACE);
  sys.highlight = system.SysColor(COLOR_BTNHIGHLIGHT);
  sys.shadow = system.SysColor(COLOR_BTNSHADOW);
  sys.darkShadow = system.SysColor(COLOR_3DDKSHADOW);
  for (int n : kv::toolkit::kHalftoneBuildOrder) {
    const kv::toolkit::BrushInputs& in = kv::toolkit::isTranslatedBrush(n) ? translated : sys;
    if (!bLowColor) {
      m_halftoneBrushes[n].CreateSolidBrush(kv::toolkit::HalftoneBrushColor(n, in));
      continue;
    }
    const kv::toolkit::DitherSpec d = kv::toolkit::HalftoneBrushPattern(n, in);
    CBitmap bitmap;
    // The local CBitmap owns the bitmap and deletes it at the end of each pass; the pattern brush
    // stays valid without it.
    bitmap.Attach(GenerateDitherBitmap(d.first, d.second, 1, 1, d.gapMaskX, d.gapMaskY, d.gapColor));
    m_halftoneBrushes[n].CreatePatternBrush(&bitmap);
  }
}

void CSolPaintManager::GetPushedTextOffset(CSize& size) { size = CSize(1, 1); }

int CSolPaintManager::GetMenuCheckHeight() { return ::GetSystemMetrics(SM_CYMENUCHECK); }

void CSolPaintManager::GetDropDividerSize(CSize& size) { size = CSize(6, 6); }

// Uses the stock GUI font while the normal font does not exist yet. The answer is the font height
// plus 2, so a height of 13 gives 15; if the metrics cannot be read it is 2.
int CSolPaintManager::GetTextHeight(BOOL) {
  HDC hDC = ::GetDC(nullptr);
  HGDIOBJ hOld =
      ::SelectObject(hDC, m_fonts[FONT_NORMAL].GetSafeHandle() ? m_fonts[FONT_NORMAL].m_hObject
                                                               : ::GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW tm = {};
  ::GetTextMetricsW(hDC, &tm);
  ::SelectObject(hDC, hOld);
  ::ReleaseDC(nullptr, hDC);
  return tm.tmHeight + 2;
}

int CSolPaintManager::GetMenuShadowSize() { return 4; }

int CSolPaintManager::GetMenuBorderSize() { return 2; }

BOOL CSolPaintManager::IsBarButtonBackgroundShared() { return FALSE; }

int CSolPaintManager::GetDockingDragModeDefault() { return 0; }

int CSolPaintManager::GetTabWndStyleDefault() { return 0; }

BOOL CSolPaintManager::PaintCustomBackground(CWnd*, LPARAM) { return FALSE; }

// Answers FALSE although the area has been filled, so the result does not tell a caller whether
// painting took place.
BOOL CSolPaintManager::PaintDockerBkgnd(CObject* pObject, CDC& dc, const CRect& rect, LPARAM lValue1,
                                        LPARAM) {
  dc.FillSolidRect(&rect, GetColor(1000, pObject, lValue1));
  return FALSE;
}

BOOL CSolPaintManager::EraseWindowBackground(BOOL bClient, CDC& dc, CWnd* pWnd, LPARAM lParam) {
  if (!pWnd || !::IsWindow(pWnd->GetSafeHwnd())) return FALSE;
  CRect rect;
  if (bClient) {
    ::GetClientRect(pWnd->GetSafeHwnd(), &rect);
  } else {
    ::GetWindowRect(pWnd->GetSafeHwnd(), &rect);
    // Moves the screen rectangle to the origin, as a window device context expects: (100, 50, 300,
    // 250) becomes (0, 0, 200, 200).
    rect.OffsetRect(-rect.left, -rect.top);
  }
  dc.FillSolidRect(&rect, GetColor(1000, pWnd, lParam));
  return FALSE;
}

void CSolPaintManager::PaintControlBarClientArea(CDC& dc, const CRect& rect, CObject* pObject,
                                                 LPARAM lParam) {
  // Skips empty rectangles and those wholly outside the clipping region. FillSolidRect also leaves
  // the fill colour as the context's background colour.
  if (!rect.IsRectEmpty() && dc.RectVisible(&rect)) dc.FillSolidRect(&rect, GetColor(1000, pObject, lParam));
}

void CSolPaintManager::PaintDockBarClientArea(CDC& dc, const CRect& rect, CObject* pObject, LPARAM lParam) {
  if (!rect.IsRectEmpty() && dc.RectVisible(&rect))
    dc.FillSolidRect(&rect, GetColor(COLOR_BTNFACE, pObject, lParam));
}

// The three rebuild steps are virtual, so a derived look's versions run here; their order must
// stay, as brushes built earlier would use old colours.
void CSolPaintManager::OnSysColorChange() {
  OnElementPainted(this, 0);
  SyncSysColors();
  InitTranslatedColors();
  InitBrushes();
}

void CSolPaintManager::OnSettingChange(WPARAM, LPARAM) { OnSysColorChange(); }

// A depth change can move the brushes between solid and dithered, so everything is rebuilt; the
// depth passed in is not used, as InitBrushes asks for it again.
void CSolPaintManager::OnDisplayChange(CWnd*, int, CSize) { OnSysColorChange(); }

void CSolPaintManager::GetToolBarExtraSize(CSize& size, BOOL) { size = CSize(0, 0); }

COLORREF CSolPaintManager::GetIconShadowColor() { return COLORREF(-1); }

double CSolPaintManager::GetIconShadowFactor() { return 0.0; }

void CSolPaintManager::GetBarButtonExtraSize(CSize& size) { size = CSize(0, 0); }

void CSolPaintManager::OnPaintToolBarButton(CDC&, CObject*, LPARAM) {}

COLORREF CSolPaintManager::OverrideControlTextColor(CDC&, BOOL, BOOL, BOOL, BOOL, CObject*, LPARAM) {
  return COLORREF(-1);
}

BOOL CSolPaintManager::PaintCustomFrame(LPARAM, LPARAM, LPARAM, LPARAM, LPARAM, LPARAM, LPARAM, LPARAM) {
  return FALSE;
}

// The map enumerates in no defined order, so the ids are collected and sorted before they are
// handed out. Earlier contents of the array are dropped.
void CSolPaintManager::GetTranslatedIds(CArray<int, int>& ids) const {
  ids.RemoveAll();
  POSITION pos = m_translated.GetStartPosition();
  std::vector<int> found;
  while (pos) {
    int nId = 0, nIndex = 0;
    m_translated.GetNextAssoc(pos, nId, nIndex);
    found.push_back(nId);
  }
  std::sort(found.begin(), found.end());
  for (int nId : found) ids.Add(nId);
}

// After the first SyncSysColors the first colour added gets index 50. Equal colours are not
// merged, so repeated calls keep growing the table.
int CSolPaintManager::AddColor(COLORREF clr) { return int(m_colors.Add(clr)); }
