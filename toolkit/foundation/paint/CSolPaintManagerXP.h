// The flat look, the toolkit's default: light tinted backgrounds blended from the system
// colours, one-pixel frames, tinted icons for disabled commands.
#pragma once

#include "toolkit/foundation/paint/CSolPaintManager.h"

// Replaces the base look's colours, metrics and element painting through virtual overrides. The
// overrides also call one another, so changing one can alter several elements: the menu expand
// button, for example, is assembled from PaintPushButton or PaintMenuItem plus a glyph.
class CSolPaintManagerXP : public CSolPaintManager {
  DECLARE_DYNCREATE(CSolPaintManagerXP)
public:
  CSolPaintManagerXP();

  int GetLookId() override;
  int GetSeparatorHeight() override;
  BOOL IsUxThemeLook() override;
  // Asks for colour 2001 with the caller's object and parameter, the same id the menu border and
  // separator use, so their backgrounds match.
  COLORREF GetMenuBkColor(CObject* pObject = nullptr, LPARAM lParam = 0) override;
  void InitTranslatedColors() override;
  // Sets a zero offset, so content of a pushed button stays where it is. PaintMenuExpandButton
  // still applies the result, which lets a derived look move its glyph.
  void GetPushedTextOffset(CSize& size) override;
  int GetMenuBorderSize() override;
  BOOL IsBarButtonBackgroundShared() override;
  // Answers FALSE without touching the device context, whatever the arguments.
  BOOL EraseWindowBackground(BOOL bClient, CDC& dc, CWnd* pWnd, LPARAM lParam) override;
  COLORREF GetIconShadowColor() override;
  double GetIconShadowFactor() override;

  // Element painting where the flat look differs.
  void PaintPushButton(CDC& dc, PaintPushButtonData& data) override;
  // PaintMenuExpandButton also comes here, with empty texts and no icon, to draw its row while it
  // is not hot.
  void PaintMenuItem(CDC& dc, PaintMenuItemData& data) override;
  void PaintDockingCaptionButton(CDC& dc, PaintNcAreaButtonData& data) override;
  void PaintMenuItemIconArea(CDC& dc, bool bHorizontal, LPCWSTR lpszText, CSolCmdIcon* pIcon,
                             const CRect& rect, CRect& rcText, LPARAM lValue, bool bEnabled, bool bPushed,
                             UINT nAlign, bool bRightToLeft) override;
  void PaintGripper(CDC& dc, PaintCaptionData& data) override;
  // Paints from the text rectangle outwards: the button is placed to its right, and the frame of a
  // hot or disabled field lies one pixel outside.
  void PaintDropDownField(CDC& dc, PaintDropDownFieldData& data) override;
  void PaintTabItem(CDC& dc, const CRect& rcItemsArea, bool bTopLeft, bool bHorizontal, bool bSelected,
                    bool bCentredText, bool bButtonStyle, bool bCentreLoneIcon, bool bReversedVertical,
                    const CRect& rcItem, int nItemWidth, int nItemHeight, CFont* pFont, LPCWSTR lpszText,
                    CSolCmdIcon* pIcon, CObject* pObject, LPARAM lParam) override;
  void PaintTabWindowBackground(CDC& dc, const CRect& rcClient, const CRect& rcItemsArea,
                                const CRect& rcContentBorder, DWORD dwOrientation, bool bButtonStyle,
                                CObject* pObject, LPARAM lParam) override;
  void PaintCaptionButtonGlyph(CDC& dc, UINT nSysCmd, const CRect& rect, bool bHover, bool bPushed,
                               bool bEnabled) override;
  // Forwards to PaintControlBorder, so an override of that method changes this border as well.
  void PaintMdiClientBorder(CDC& dc, const CRect& rect, CObject* pObject, LPARAM lParam) override;
  void PaintControlBorder(CDC& dc, const CRect& rect, CObject* pObject, LPARAM lParam) override;
  void PaintDivider(CDC& dc, const CRect& rect, bool bHorizontalBar, bool bTransparentBackground,
                    CObject* pObject, LPARAM lParam) override;
  void FillAreaRect(CDC& dc, const CRect& rect, CObject* pObject, LPARAM lParam) override;
  void PaintUndoRedoCaption(CDC& dc, const CRect& rect, LPCWSTR lpszText, CObject* pObject,
                            LPARAM lParam) override;
  void PaintPaneFrame(CDC& dc, const CRect& rect) override;
  void PaintPaneItem(CDC& dc, const CRect& rect, LPCWSTR lpszText, CSolCmdIcon* pIcon, bool bWithFrame,
                     bool bSelected, bool bHot) override;
  void PaintControlBarBorders(CDC& dc, PaintBarBorderData& data) override;
  // Draws outwards from the given rectangle and reaches four pixels beyond it on each side; the
  // caller must leave that room.
  void PaintControlFrame(CDC& dc, PaintEditFrameData& data) override;
  // Draws inwards from the given rectangle, unlike PaintControlFrame, and keeps the drop-down
  // button at the right end.
  void PaintComboFrame(CDC& dc, PaintComboFrameData& data) override;
  // Paints only the ring between the bar and its inner rectangle.
  void PaintDockingFrame(CDC& dc, PaintGripperData& data) override;
  void PaintMenuSeparator(CDC& dc, const CRect& rect, int nIconWidth, bool bRarelyUsed, CObject* pPopup,
                          LPARAM lParam) override;
  void PaintMenuBorder(CDC& dc, const CRect& rect, CObject* pObject, LPARAM lParam) override;
  void PaintMenuCombinedArea(CDC& dc, const CRect& rcButtonArea, const CRect& rcPopup, int nSide,
                             CObject* pObject, LPARAM lParam) override;
  // The unnamed fourth parameter has no effect in this look.
  void PaintMenuExpandButton(CDC& dc, const CRect& rect, bool bHot, LPARAM lUnused, CObject* pPopup,
                             LPARAM lParam) override;

protected:
  // The process-wide glyphs of the tool bar's expand button (not owned; set by the
  // toolkit's glyph set when it exists).
  const CSolPaintManagerGlyph* m_pGlyphDropDown;
  const CSolPaintManagerGlyph* m_pGlyphExpand;
  const CSolPaintManagerGlyph* m_pGlyphDropDown90;
  const CSolPaintManagerGlyph* m_pGlyphExpand90;
};
