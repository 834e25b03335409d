/*
 * Builds the colour table of the flat look and answers the small metrics its painting asks for.
 * InitTranslatedColors lets the base class run first, then blends tinted colours from the system
 * colours and the display depth, appends them to the table and maps colour ids to their places.
 * The painting methods later reach those entries by id through GetColor, so the table has to be
 * built before anything is drawn.
 */
#include "toolkit/foundation/paint/CSolPaintManagerXP.h"

#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/foundation/rules/ToolkitColors.h"

IMPLEMENT_DYNCREATE(CSolPaintManagerXP, CSolPaintManager)

CSolPaintManagerXP::CSolPaintManagerXP()
    : m_pGlyphDropDown(nullptr),
      m_pGlyphExpand(nullptr),
      m_pGlyphDropDown90(nullptr),
      m_pGlyphExpand90(nullptr) {}

int CSolPaintManagerXP::GetLookId() { return 2; }

int CSolPaintManagerXP::GetSeparatorHeight() { return 1; }

BOOL CSolPaintManagerXP::IsUxThemeLook() {
  return GetThemingSwitch() != 0 && g_PaintManager.GetThemeApi().IsAppThemed();
}

COLORREF CSolPaintManagerXP::GetMenuBkColor(CObject* pObject, LPARAM lParam) {
  return GetColor(2001, pObject, lParam);
}

void CSolPaintManagerXP::InitTranslatedColors() {
  m_dwDisabledTextStyle = DSS_MONO;
  // The base call comes before the additions because the loop below appends to m_colors, and the
  // truncation on a rebuild drops only entries past kSysColorCount.
  CSolPaintManager::InitTranslatedColors();

  const CSolPaintManagerSystem& system = CSolPaintManagerSystem::Get();
  kv::toolkit::XpInputs in;
  in.window = system.SysColor(COLOR_WINDOW);
  in.face = system.SysColor(COLOR_BTNFACE);
  in.highlight = system.SysColor(COLOR_BTNHIGHLIGHT);
  in.shadow = system.SysColor(COLOR_BTNSHADOW);
  in.darkShadow = system.SysColor(COLOR_3DDKSHADOW);
  in.text = system.SysColor(COLOR_BTNTEXT);
  in.selection = system.SysColor(COLOR_HIGHLIGHT);
  in.bitsPerPixel = GetDisplayBitsPerPixel();

  // A rebuild replaces the values of the last one instead of appending more.
  if (m_colors.GetSize() > kSysColorCount) m_colors.SetSize(kSysColorCount);
  for (const kv::toolkit::XpValue& value : kv::toolkit::XpColorValues(in)) {
    // Id 2009 takes what GetColor(1000) answers at this moment, not its computed value, so it
    // depends on the mappings made before it.
    const int nIndex = AddColor(value.id == 2009 ? GetColor(1000) : value.color);
    // One added colour serves all eight ids from 1002 to 1009; another value maps just its own id.
    if (value.id == 1002) {
      for (int nId = 1002; nId <= 1009; ++nId) MapColor(nId, nIndex);
    } else {
      MapColor(value.id, nIndex);
    }
  }
  for (const auto& entry : kv::toolkit::kXpDirectMap) MapColor(entry.id, entry.index);
  // 2012 belongs to no map: it answers its fixed colour.
  m_translated.RemoveKey(2012);
}

void CSolPaintManagerXP::GetPushedTextOffset(CSize& size) { size = CSize(0, 0); }

int CSolPaintManagerXP::GetMenuBorderSize() { return 1; }

BOOL CSolPaintManagerXP::IsBarButtonBackgroundShared() { return TRUE; }

BOOL CSolPaintManagerXP::EraseWindowBackground(BOOL, CDC&, CWnd*, LPARAM) { return FALSE; }

COLORREF CSolPaintManagerXP::GetIconShadowColor() { return GetColor(COLOR_BTNFACE); }

double CSolPaintManagerXP::GetIconShadowFactor() { return 0.4; }
