// The flat look, the toolkit's default: light tinted backgrounds blended from the system
// colours, one-pixel frames, tinted icons for disabled commands.
#pragma once

#include "toolkit/foundation/paint/CSolPaintManager.h"

class CSolPaintManagerXP : public CSolPaintManager {
  DECLARE_DYNCREATE(CSolPaintManagerXP)
public:
  CSolPaintManagerXP();

  int GetLookId() override;
  int GetSeparatorHeight() override;
  BOOL IsUxThemeLook() override;
  COLORREF GetMenuBkColor(CObject* pObject = nullptr, LPARAM lParam = 0) override;
  void InitTranslatedColors() override;
  void GetPushedTextOffset(CSize& size) override;
  int GetMenuBorderSize() override;
  BOOL IsBarButtonBackgroundShared() override;
  BOOL EraseWindowBackground(BOOL bClient, CDC& dc, CWnd* pWnd, LPARAM lParam) override;
  COLORREF GetIconShadowColor() override;
  double GetIconShadowFactor() override;

protected:
  // The process-wide glyphs of the tool bar's expand button (not owned; set by the
  // toolkit's glyph set when it exists).
  const CSolPaintManagerGlyph* m_pGlyphDropDown;
  const CSolPaintManagerGlyph* m_pGlyphExpand;
  const CSolPaintManagerGlyph* m_pGlyphDropDown90;
  const CSolPaintManagerGlyph* m_pGlyphExpand90;
};
