// The classic look of the toolkit and the base of every look: one process-wide object
// (installed by CSolPaintManagerHolder) that every toolkit window asks for its colours,
// brushes and fonts and, through its virtual operations, paints with. It owns the colour
// table (system colours 0 to 49, then the look's own), the translated-colour map (ids from
// 1000 to a table index), the twelve half-tone brushes, the thirteen fonts and a palette;
// SyncSysColors, InitTranslatedColors and InitBrushes rebuild them after system changes.
//
// The static members are the drawing utilities the looks share (colour arithmetic, gradient
// fills, bitmap services, text measuring, monitors, the default font).
#pragma once

#include "platform/mfc/base/CArray.h"
#include "platform/mfc/base/CMap.h"
#include "platform/mfc/base/CObject.h"
#include "platform/mfc/base/CRect.h"
#include "platform/mfc/base/CString.h"
#include "platform/mfc/gdi/CBitmap.h"
#include "platform/mfc/gdi/CBrush.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/gdi/CFont.h"
#include "platform/mfc/gdi/CPalette.h"
#include "platform/mfc/gdi/CRgn.h"

class CArchive;
class CWnd;
struct SolIconTextItemData;
class CSolPaintManagerGlyph;
class CSolCmdIcon;
struct DockMarkerImage;

// Where the paint managers read the system colours and brushes and the display depth. Tests
// replace them to give every system index its own colour or to run the low-colour branches
// without a low-colour display; null members read the system.
struct CSolPaintManagerSystem {
  COLORREF (*pfnGetSysColor)(int nIndex) = nullptr;
  HBRUSH (*pfnGetSysColorBrush)(int nIndex) = nullptr;
  int (*pfnGetDisplayBitsPerPixel)() = nullptr;

  static CSolPaintManagerSystem& Get();
  COLORREF SysColor(int nIndex) const;
  HBRUSH SysColorBrush(int nIndex) const;
  int DisplayBitsPerPixel() const;
};

// The docking code's side of the dock markers: it makes the marker windows and owns them.
// Installed by the docking code; without it no marker window is made.
class CSolDockMarkerWindows {
public:
  virtual ~CSolDockMarkerWindows() = default;
  // A marker window over the parent; it takes the two bitmaps and the region whatever it
  // answers. Null when no window was made.
  virtual CWnd* CreateMarkerWindow(CWnd* pParent, int nKind, HBITMAP hNormal, HBITMAP hHover, HRGN hRegion,
                                   const CRect& rect) = 0;
  // Destroys the windows of the array and empties it.
  virtual void EmptyWindowArray(CArray<CWnd*, CWnd*>& windows) = 0;

  static CSolDockMarkerWindows*& Installed();
};

class CSolPaintManager : public CObject {
  DECLARE_DYNCREATE(CSolPaintManager)
public:
  enum {
    kSysColorCount = 50,
    kHalftoneBrushCount = 12,
    kFontCount = 13,
  };
  // Fonts by number.
  enum {
    FONT_NORMAL = 0,
    FONT_NORMAL_VERT_270 = 1,
    FONT_NORMAL_VERT_90 = 2,
    FONT_BOLD = 3,
    FONT_BOLD_VERT_270 = 4,
    FONT_BOLD_VERT_90 = 5,
    FONT_SMALL_FIRST = 6,  // 6 to 11: small copies of 0 to 5
    FONT_GLYPH = 12,       // Marlett, for the caption and arrow glyphs
  };

  // Parameter records of the painting operations. Each begins with the object painted and
  // an lParam (0 from the constructor); both are passed on to GetColor.
  struct PaintComboFrameData {
    PaintComboFrameData(CObject* pObject, const CRect& rc, bool bHover, bool bPushed, bool bEnabled);
    CObject* m_pObject;
    LPARAM m_lParam = 0;
    CRect m_rc;
    BYTE m_nFlags;  // bit 0 hover, 1 pushed, 2 enabled
    COLORREF m_clrBackground = COLORREF(-1), m_clrBorder = COLORREF(-1), m_clrHotBorder = COLORREF(-1);
    BYTE m_nFlags2 = 0;  // bit 0: no outer frame (a menu item's in-place editor)
  };
  struct PaintBarBorderData {
    PaintBarBorderData(CObject* pBar, int nKind, DWORD dwStyle, const CRect& rc)
        : m_pObject(pBar), m_nKind(nKind), m_dwStyle(dwStyle), m_rc(rc) {}
    CObject* m_pObject;
    LPARAM m_lParam = 0;
    int m_nKind;      // 2: etched frame
    DWORD m_dwStyle;  // bits 8 to 11 left, top, right, bottom lines; bit 7 doubles them
    CRect m_rc;
  };
  struct PaintEditFrameData {
    PaintEditFrameData(CObject* pEdit, const CRect& rc, bool bFlag0, bool bHover, bool bEnabled, bool bFocus);
    CObject* m_pObject;
    LPARAM m_lParam = 0;
    CRect m_rc;
    BYTE m_nFlags;  // bit 0 set by edits, 1 hover, 2 enabled, 3 focus
  };
  struct PaintNcAreaButtonData {
    PaintNcAreaButtonData(CObject* pButton, const CRect& rc, int nKind, bool bHover, bool bPushed,
                          bool bEnabled, bool bActive, bool bPushedColorFrame, bool bKeepRect);
    CObject* m_pObject;
    LPARAM m_lParam = 0;
    CRect m_rc;
    int m_nKind;    // index into the toolkit's glyph table
    BYTE m_nFlags;  // bit 0 hover, 1 pushed, 2 enabled, 3 active caption, 4 pushed-colour frame, 5 keep rect
  };
  struct PaintGripperData {
    PaintGripperData(CObject* pObject, const CRect& rcBar, const CRect& rcInner, bool bFloating,
                     bool bNoInnerFrame, bool bNoLowColorOutline);
    CObject* m_pObject;
    LPARAM m_lParam = 0;
    CRect m_rcBar, m_rcInner;
    BYTE m_nFlags;  // bit 0 floating, 1 no inner frame, 2 no low-colour outline
  };
  struct PaintCaptionData {
    PaintCaptionData(CObject* pObject, const CRect& rcCaption, const CRect& rcText, bool bActive,
                     bool bNoDeflate, bool bVertical, bool bWithText, LPCWSTR lpszText, bool bRightToLeft);
    CObject* m_pObject;
    LPARAM m_lParam = 0;
    CRect m_rcCaption, m_rcText;
    BYTE m_nFlags;       // bit 0 active, 1 no border deflation, 2 vertical, 3 caption with text
    LPCWSTR m_lpszText;  // never null
    BYTE m_nFlags2;      // bit 2 right-to-left text; bit 1 (callers) leaves the XP background unpainted
  };
  struct PaintMenuItemData {
    PaintMenuItemData(CObject* pPopup, const CRect& rcItem, const CRect& rcText, int nIconWidth,
                      LPCWSTR lpszText, LPCWSTR lpszAccel, CSolCmdIcon* pIcon, bool b0, bool b1, bool b2,
                      bool b3, bool b4, bool b5, bool b6, bool b7, bool b8, UINT nCmdId);
    CObject* m_pObject;
    LPARAM m_lParam = 0;
    CRect m_rcItem, m_rcText;
    int m_nIconWidth;
    LPCWSTR m_lpszText;   // never null
    LPCWSTR m_lpszAccel;  // never null
    CSolCmdIcon* m_pIcon;
    UINT m_nCmdId;
    BYTE m_nFlags;     // the first eight flags
    BYTE m_nFlags2;    // bit 0 the ninth flag
    CRect m_rcEditor;  // an in-place editor's rectangle; empty: none
    CString m_strEditorText;
    BYTE m_nFlags3 = 0;  // bit 0 the editor's drop-down part is pressed
  };
  struct PaintPushButtonData {
    PaintPushButtonData(CObject* pObject, bool bHorizontal, const CRect& rc, LPCWSTR lpszText,
                        CSolCmdIcon* pIcon, bool bFlat, bool bHover, bool bPushed, bool bIndeterminate,
                        bool bEnabled, bool bDrawBorder, bool bFocus, bool bDefault, DWORD dwAlignStyle,
                        HFONT hFont, bool bDropDown, UINT nSysCmd, bool bTransparentBackground);
    // Right-to-left when a caller forced it (the object's own answer joins when the menu
    // and tool-bar classes exist).
    bool IsRightToLeft() const { return (m_nFlags3 & 2) != 0; }
    CObject* m_pObject;
    LPARAM m_lParam = 0;
    CRect m_rc;
    LPCWSTR m_lpszText;  // never null
    CSolCmdIcon* m_pIcon;
    DWORD m_dwAlignStyle;  // bit 0 centre, 1 right, 2 vertical centre
    HFONT m_hFont;         // null: the look's font
    UINT m_nSysCmd;
    BYTE m_nFlags;   // 0 horizontal, 1 flat, 2 hover, 3 pushed, 4 indeterminate, 5 enabled, 6 border, 7 focus
    BYTE m_nFlags2;  // 0 default, 1 drop-down, 2 transparent background, 3-5 set by callers
    COLORREF m_clrDisabledText = COLORREF(-1), m_clrText = COLORREF(-1), m_clrHoverText = COLORREF(-1),
             m_clrPushedText = COLORREF(-1), m_clrBackground = COLORREF(-1);
    UINT m_nTextAlign;   // DrawText flags derived from the alignment style
    BYTE m_nFlags3 = 0;  // bit 1: right-to-left forced by the caller
  };

  struct PaintDropDownFieldData {
    PaintDropDownFieldData(CObject* pObject, const CRect& rcField, const CRect& rcText, LPCWSTR lpszText,
                           UINT nDrawTextFlags, bool bDropDownButton, bool bHot, bool bPushed, bool bEnabled)
        : m_pObject(pObject),
          m_nDrawTextFlags(nDrawTextFlags),
          m_lpszText(lpszText ? lpszText : L""),
          m_rcField(rcField),
          m_rcText(rcText),
          m_nFlags(
              BYTE((bDropDownButton ? 1 : 0) | (bHot ? 2 : 0) | (bPushed ? 4 : 0) | (bEnabled ? 8 : 0))) {}
    CObject* m_pObject;
    LPARAM m_lParam = 0;
    UINT m_nDrawTextFlags;
    LPCWSTR m_lpszText;  // never null
    CRect m_rcField, m_rcText;
    BYTE m_nFlags;  // bit 0 drop-down button, 1 hot, 2 pushed (dropped), 3 enabled
  };

  CSolPaintManager();
  ~CSolPaintManager() override;

  // Virtual operations in slot order (GetRuntimeClass, the destructor and Serialize come
  // first, from CObject). The element-painting operations are declared in their places and
  // paint nothing yet: the toolkit's painting code fills them.
  void Serialize(CArchive& ar) override;
  virtual int GetLookId();
  virtual int GetSeparatorHeight();
  virtual void GetItemColors(BOOL bWindowBackground, BOOL bHighlighted, COLORREF* pFill, COLORREF* pFrame,
                             COLORREF* pGradientStart, COLORREF* pGradientEnd, COLORREF* pText);
  virtual void GetFrameColors(BOOL bWindowBackground, int nUnused, COLORREF* pShadow, COLORREF* pLight,
                              COLORREF* pLight2, COLORREF* pText);
  virtual BOOL IsUxThemeLook();
  virtual int GetThemingSwitch();
  virtual void OnElementPainted(CObject* pObject, LPARAM lParam);
  virtual LPCDLGTEMPLATE OnAdjustDialogTemplate(LPCDLGTEMPLATE pTemplate, CWnd* pDialog, LPARAM lValue1,
                                                LPARAM lValue2);
  virtual HFONT CreateDefaultFont();
  virtual void SyncSysColors();
  virtual HBRUSH GetBrush(int nIndex);
  virtual COLORREF GetColor(int nIndex, CObject* pObject = nullptr, LPARAM lParam = 0);
  virtual COLORREF GetMenuBkColor(CObject* pObject = nullptr, LPARAM lParam = 0);
  virtual COLORREF GetMenuShadowColor();
  virtual void AdjustToolBarNcRect(CObject* pToolBar, CRect& rect);
  virtual int GetToolBarRowSpacing(CObject* pToolBar);
  virtual BOOL IsToolBarGroupBackground(CObject* pToolBar);
  virtual void InitTranslatedColors();
  virtual void InitBrushes();
  virtual void GetPushedTextOffset(CSize& size);
  virtual void PaintGlyphAt(CDC& dc, int x, int y, const CSolPaintManagerGlyph& glyph,
                            const COLORREF* pColors);
  virtual BOOL PaintGlyph(CDC& dc, const CRect& rect, const CSolPaintManagerGlyph& glyph,
                          const COLORREF* pColors);
  virtual void PaintToolBarGroupBackground(CDC& dc, CObject* pToolBar, int nGroup, const CRect& rcGroup);
  virtual int PaintBarChevronButton(CDC& dc, const CRect& rect, bool bHorizontal, bool bBarFullyShown,
                                    bool bEnabled, bool bPushed, bool bHover, CObject* pObject, LPARAM lParam,
                                    bool bTransparentBackground);
  virtual void PaintMenuExpandButton(CDC& dc, const CRect& rect, bool bHot, LPARAM lUnused, CObject* pPopup,
                                     LPARAM lParam);
  virtual int GetMenuCheckHeight();
  virtual void PaintTabItem(CDC& dc, const CRect& rcItemsArea, bool bTopLeft, bool bHorizontal,
                            bool bSelected, bool bCentredText, bool bButtonStyle, bool bCentreLoneIcon,
                            bool bReversedVertical, const CRect& rcItem, int nItemWidth, int nItemHeight,
                            CFont* pFont, LPCWSTR lpszText, CSolCmdIcon* pIcon, CObject* pObject,
                            LPARAM lParam);
  virtual void PaintTabWindowBackground(CDC& dc, const CRect& rcClient, const CRect& rcItemsArea,
                                        const CRect& rcContentBorder, DWORD dwOrientation, bool bButtonStyle,
                                        CObject* pObject, LPARAM lParam);
  virtual void PaintTabStripButton(CDC& dc, const CRect& rect, int nKind, bool bTopLeft, bool bHorizontal,
                                   bool bEnabled, bool bHot, bool bPushed, bool bButtonStyle,
                                   CObject* pObject, LPARAM lParam);
  virtual void PaintMdiClientBorder(CDC& dc, const CRect& rect, CObject* pObject, LPARAM lParam);
  virtual void GetTabItemMargins(CObject* pTabWnd, int& nFirst, int& nSecond, int& nThird);
  virtual void PaintControlBorder(CDC& dc, const CRect& rect, CObject* pObject, LPARAM lParam);
  virtual void PaintMenuItemIconArea(CDC& dc, bool bHorizontal, LPCWSTR lpszText, CSolCmdIcon* pIcon,
                                     const CRect& rect, CRect& rcText, LPARAM lValue, bool bEnabled,
                                     bool bPushed, UINT nAlign, bool bRightToLeft);
  virtual void PaintDockingCaptionButton(CDC& dc, PaintNcAreaButtonData& data);
  virtual void PaintCaptionButtonGlyph(CDC& dc, UINT nSysCmd, const CRect& rect, bool bHover, bool bPushed,
                                       bool bEnabled);
  virtual void PaintPushButton(CDC& dc, PaintPushButtonData& data);
  virtual void GetDropDividerSize(CSize& size);
  virtual void PaintDropDivider(CDC& dc, const CRect& rect, bool bBefore, bool bHorizontal);
  virtual void PaintDragSourceRect(CDC& dc, const CRect& rect);
  virtual void PaintMenuItem(CDC& dc, PaintMenuItemData& data);
  virtual void PaintMenuSeparator(CDC& dc, const CRect& rect, int nIconWidth, bool bRarelyUsed,
                                  CObject* pPopup, LPARAM lParam);
  virtual void PaintDivider(CDC& dc, const CRect& rect, bool bHorizontalBar, bool bTransparentBackground,
                            CObject* pObject, LPARAM lParam);
  virtual void PaintGripper(CDC& dc, PaintCaptionData& data);
  virtual void PaintDockingFrame(CDC& dc, PaintGripperData& data);
  virtual void PaintControlFrame(CDC& dc, PaintEditFrameData& data);
  virtual void PaintComboFrame(CDC& dc, PaintComboFrameData& data);
  virtual int GetTextHeight(BOOL bHorizontal);
  virtual int GetMenuShadowSize();
  virtual int GetMenuBorderSize();
  virtual void PaintMenuBorder(CDC& dc, const CRect& rect, CObject* pObject, LPARAM lParam);
  virtual BOOL IsBarButtonBackgroundShared();
  virtual void PaintMenuCombinedArea(CDC& dc, const CRect& rcButtonArea, const CRect& rcPopup, int nSide,
                                     CObject* pObject, LPARAM lParam);
  virtual void PaintControlBarBorders(CDC& dc, PaintBarBorderData& data);
  virtual int GetDockingDragModeDefault();
  virtual int GetTabWndStyleDefault();
  virtual BOOL PaintCustomBackground(CWnd* pWnd, LPARAM lParam);
  virtual BOOL PaintDockerBkgnd(CObject* pObject, CDC& dc, const CRect& rect, LPARAM lValue1, LPARAM lValue2);
  virtual BOOL EraseWindowBackground(BOOL bClient, CDC& dc, CWnd* pWnd, LPARAM lParam);
  virtual void PaintControlBarClientArea(CDC& dc, const CRect& rect, CObject* pObject, LPARAM lParam);
  virtual void PaintDockBarClientArea(CDC& dc, const CRect& rect, CObject* pObject, LPARAM lParam);
  virtual void FillAreaRect(CDC& dc, const CRect& rect, CObject* pObject, LPARAM lParam);
  virtual void PaintScrollArrowButton(CDC& dc, bool bHorizontalArrows, const CRect& rect, bool bBackward,
                                      bool bHot, bool bPushed, CObject* pObject, LPARAM lParam);
  virtual void PaintIconTextItem(CDC& dc, SolIconTextItemData& data);
  virtual void OnSysColorChange();
  // Also the slot of WM_THEMECHANGED (the holder's OnThemeChanged).
  virtual void OnSettingChange(WPARAM wParam, LPARAM lParam);
  virtual void OnDisplayChange(CWnd* pWnd, int nBitsPerPixel, CSize size);
  virtual void GetToolBarExtraSize(CSize& size, BOOL bFlag);
  virtual void PaintDropDownField(CDC& dc, PaintDropDownFieldData& data);
  virtual COLORREF GetIconShadowColor();
  virtual double GetIconShadowFactor();
  virtual void GetBarButtonExtraSize(CSize& size);
  virtual void PaintSizeGrip(CDC& dc, const CRect& rect, CObject* pObject, LPARAM lParam);
  virtual void PaintPaneBackground(CDC& dc, const CRect& rect, CObject* pObject);
  virtual void PaintPaneFrame(CDC& dc, const CRect& rect);
  virtual void PaintPaneItem(CDC& dc, const CRect& rect, LPCWSTR lpszText, CSolCmdIcon* pIcon,
                             bool bWithFrame, bool bSelected, bool bHot);
  virtual void PaintPaneCaptionText(CDC& dc, const CRect& rect, LPCWSTR lpszText);
  virtual void PaintPaneCaption(CDC& dc, const CRect& rect, LPCWSTR lpszText);
  virtual void PaintPaneItemContent(CDC& dc, const CRect& rect, LPCWSTR lpszText, CSolCmdIcon* pIcon,
                                    bool bWithText, bool bSelected, bool bHot, bool bEmphasised);
  virtual void PaintPaneGroupText(CDC& dc, const CRect& rect, LPCWSTR lpszText);
  virtual void PaintPaneGroupHeader(CDC& dc, const CRect& rect, LPCWSTR lpszText);
  virtual void PaintPaneExpandGlyph(CDC& dc, const CRect& rect);
  virtual void PaintPaneGripper(CDC& dc, const CRect& rect, bool bWithDots);
  virtual void PaintPaneGripperDots(CDC& dc, const CRect& rect, int nVerticalOffset);
  virtual void PaintDatePickerPushButton(CDC& dc, const CRect& rect, LPARAM lUnused, LPCWSTR lpszText,
                                         bool bFlat, bool bBorder, bool bPushed, bool bHover,
                                         CObject* pObject, LPARAM lParam);
  virtual void PaintDatePickerFrame(CDC& dc, const CRect& rect, CObject* pObject, LPARAM lParam);
  virtual void PaintDatePickerClientArea(CDC& dc, const CRect& rcOuter, const CRect& rcInner,
                                         CObject* pObject, LPARAM lParam);
  virtual void PaintDatePickerBorder(CDC& dc, const CRect& rect, CObject* pObject, LPARAM lParam);
  virtual void PaintDatePickerHeaderBkgnd(CDC& dc, LPARAM u1, LPARAM u2, LPARAM u3, LPARAM u4, LPARAM u5,
                                          const CRect& rect, const CRect& rcInner, LPARAM u6, LPARAM u7,
                                          LPARAM u8, CObject* pObject, LPARAM lParam);
  virtual void PaintUndoRedoCaption(CDC& dc, const CRect& rect, LPCWSTR lpszText, CObject* pObject,
                                    LPARAM lParam);
  // Empties the window array, builds a marker of the kind in the rectangle and makes its
  // windows into the array; TRUE when both succeeded.
  virtual BOOL CreateDockMarkers(CWnd* pParent, int nKind, int left, int top, int right, int bottom,
                                 CArray<CWnd*, CWnd*>& windows);
  virtual void AdjustDockMarkerBitmaps(int nKind, CBitmap& bmpNormal, COLORREF clrNormalKey,
                                       CBitmap& bmpHover, COLORREF clrHoverKey);
  virtual void PaintDockingPreview(COLORREF* pPixels, int cx, int cy, bool bUseRects, const CRect& rcOuter,
                                   const CRect& rcInner, COLORREF clrFill, COLORREF clrBorder,
                                   int nBorderWidth);
  virtual void OnPaintToolBarButton(CDC& dc, CObject* pButton, LPARAM lParam);
  virtual COLORREF OverrideControlTextColor(CDC& dc, BOOL bEnabled, BOOL bHover, BOOL bPushed, BOOL bState4,
                                            CObject* pObject, LPARAM lParam);
  virtual BOOL PaintCustomFrame(LPARAM v1, LPARAM v2, LPARAM v3, LPARAM v4, LPARAM v5, LPARAM v6, LPARAM v7,
                                LPARAM v8);

  // The shared resources (read by the painting code at the moment it paints).
  CFont& GetFont(int nFont) { return m_fonts[nFont]; }
  CBrush& GetHalftoneBrush(int nBrush) { return m_halftoneBrushes[nBrush]; }
  CPalette& GetPalette() { return m_palette; }
  INT_PTR GetColorTableSize() const { return m_colors.GetSize(); }
  DWORD GetDisabledTextStyle() const { return m_dwDisabledTextStyle; }
  // The translated ids the look's map holds, in ascending order.
  void GetTranslatedIds(CArray<int, int>& ids) const;

  // Colour arithmetic.
  static COLORREF MixColors(COLORREF clrFirst, COLORREF clrSecond, int nWeight);
  static COLORREF InvertColor(COLORREF clr);
  static int GetDisplayBitsPerPixel();
  static void RGBtoHSL(COLORREF clr, double* pHue, double* pSaturation, double* pLuminance);
  static COLORREF HSLtoRGB(double hue, double luminance, double saturation);
  static COLORREF HSLtoRGBDegrees(double hue, double luminance, double saturation);
  static COLORREF AdjustColorHSL(COLORREF clr, double huePercent, double luminancePercent,
                                 double saturationPercent);

  // Patterns, marks and gradients.
  static HBITMAP GenerateDitherBitmap(COLORREF clrBackground, COLORREF clrForeground, int nColumnMask,
                                      int nRowMask, int nColumnSkipMask, int nRowSkipMask, COLORREF clrSkip);
  static HICON CreateSolidColorIcon(COLORREF clr);
  static void DrawCheckMark(CDC& dc, int x, int y, COLORREF clr);
  static void DrawRadioDot(CDC& dc, int x, int y, COLORREF clr);
  static void DrawRoundedFrame3d(CDC& dc, int x, int y, int cx, int cy, COLORREF clrTopLeft,
                                 COLORREF clrBottomRight);
  static void DrawRoundedFrame3d(CDC& dc, const CRect& rect, COLORREF clrTopLeft, COLORREF clrBottomRight);
  static void DrawDotLineH(CDC& dc, int xFrom, int xTo, int y, COLORREF clr);
  static void DrawDotLineV(CDC& dc, int x, int yFrom, int yTo, COLORREF clr);
  static void FillGradientRect(CDC& dc, const CRect& rect, COLORREF clrFirst, COLORREF clrSecond,
                               BOOL bVertical, int nSteps = 256);
  static void FillGradientRectSplit(CDC& dc, const CRect& rect, COLORREF clrFirst, COLORREF clrSecond,
                                    COLORREF clrThird, BOOL bVertical, int nNumerator, int nDenominator,
                                    int nSteps = 256);

  // Bitmaps.
  // A 32-bit bottom-up DIB section of the size; its bits through ppBits.
  static HBITMAP CreateDib32(HDC hDC, int cx, int cy, void** ppBits);
  static HBITMAP CopyBitmap(HBITMAP hBitmap, const RECT* pArea = nullptr, COLORREF** ppBits = nullptr);
  static HGLOBAL GetBitmapDIB(HBITMAP hBitmap, HPALETTE hPalette = nullptr);
  // Stores or loads a BMP image; nImageSize 0 is the file layout (with the 14-byte file
  // header), another value the byte size of a resource-layout image.
  static bool ArchiveBitmap(CArchive& ar, HBITMAP& hBitmap, DWORD nImageSize = 0);
  static HBITMAP ReadBitmapFromBuffer(const void* pBuffer, DWORD nSize);
  static HBITMAP ReadBitmapFromResource(HINSTANCE hModule, HRSRC hResource);
  // A 32-bit copy with every pixel outside the key range moved by the three percents
  // (AdjustColorHSL); null for a null bitmap or when all percents are 0. The caller owns it.
  static HBITMAP AdjustBitmapColorsHSL(HBITMAP hBitmap, COLORREF clrKey, COLORREF clrTolerance,
                                       double huePercent, double luminancePercent, double saturationPercent);
  static bool AdjustBitmapHSL(CBitmap& bitmap, COLORREF clrKey, COLORREF clrTolerance, double huePercent,
                              double luminancePercent, double saturationPercent);
  // Every pixel's colour with its count; false when the bitmap cannot be read.
  static bool CountBitmapColors(HBITMAP hBitmap, CMap<COLORREF, COLORREF, int, int>& counts);
  // The colours of the bitmap (its colour table at 8 bits or fewer); answers its bits per
  // pixel, 0 on failure.
  static int CollectBitmapColors(HBITMAP hBitmap, CArray<COLORREF, COLORREF>& colors, bool bRemoveDuplicates);
  // An icon of the area (whole bitmap when null) with the transparent colour left out;
  // mapGreys turns the three classic greys into the current button colours.
  static HICON CreateIconFromBitmap(HBITMAP hBitmap, COLORREF clrTransparent, const RECT* pArea = nullptr,
                                    bool bMapGreys = false);
  // A region of the glyph's pixels for which the filter answers false.
  typedef bool (*PixelFilter)(const CSolPaintManagerGlyph& glyph, int x, int y, UINT nColorIndex,
                              LPARAM lValue);
  static void CreatePixelRegion(const CSolPaintManagerGlyph& glyph, CRgn& region, PixelFilter pFilter,
                                LPARAM lValue);
  // Leaves out transparent pixels (colour index 0).
  static bool DefaultPixelRegionFilter(const CSolPaintManagerGlyph& glyph, int x, int y, UINT nColorIndex,
                                       LPARAM lValue);
  static HRGN CreateBitmapRegion(HBITMAP hBitmap, COLORREF clrKey, COLORREF clrTolerance = 0);
  static void DrawTransparentBitmap(CDC& dc, int x, int y, int cx, int cy, CDC& dcSource, int xSource,
                                    int ySource, int cxSource, int cySource, COLORREF clrTransparent);

  // Text, clipping and messages.
  static CRect MeasureText(CDC& dc, CFont* pFont, const CString& text, UINT nFormat);
  static int GetTextWidth(CDC& dc, CFont* pFont, const CString& text);
  typedef bool (*ChildFilter)(HDC hDC, HWND hParent, HWND hChild, LPARAM lParam);
  static void ExcludeChildAreas(HDC hDC, HWND hParent, ChildFilter pFilter = nullptr, LPARAM lParam = 0);
  static bool TransparentChildFilter(HDC hDC, HWND hParent, HWND hChild, LPARAM lParam);
  static bool IsTransparentChildControl(HWND hWnd);
  static BOOL PassPaintMessages(bool bNcPaint = true, bool bEraseBackground = true, bool bPaint = true);

  // The default user-interface font: a preferred face (at most 32 characters) and height.
  static void SetPreferredFont(LPCWSTR lpszFace, int nHeight = 0);
  static CString GetPreferredFace();
  static HFONT BuildDefaultUiFont(bool bFallBackToTahoma);
  static int CALLBACK FontFamilyEnumProc(const LOGFONTW* pEnumerated, const TEXTMETRICW* pMetrics,
                                         DWORD nType, LPARAM lRequested);
  static int GetWheelScrollLines();

  // Monitors.
  struct MonitorParams {
    CRect m_rcMonitor;
    CRect m_rcWorkArea;
    BYTE m_nFlags = 0;  // bit 0: the primary monitor
  };
  static void GetMonitorParamsForPoint(MonitorParams& params, POINT pt);
  static void GetMonitorParamsForRect(MonitorParams& params, const RECT& rect);
  static void GetMonitorParamsForHwnd(MonitorParams& params, HWND hWnd);
  static void GetMonitorParamsForWnd(MonitorParams& params, CWnd* pWnd);
  static CRect FitRectToMonitor(const CRect& rect, bool bUseWorkArea, bool bFitCompletely);

  // A dock marker's pictures and where it is shown: kinds 0 to 3 the arrows (top, bottom,
  // left, right), 4 the centre marker, 8 the single marker; groups 5 (the four arrows), 6
  // (the arrows around the centre marker, the centre marker first) and 7 (6 and a single
  // marker); -1 none.
  struct DockMarker {
    DockMarker() = default;
    DockMarker(int nKind, const CRect& rect) { Build(nKind, rect); }
    // False when a picture cannot be read, the two pictures differ in size or the region
    // cannot be made; the marker (a group: every member) then holds nothing.
    bool Build(int nKind, const CRect& rect);
    // A window for this marker and every child that holds pictures; the windows take the
    // pictures and the region. False unless every window was made (the ones made stay).
    bool CreateWindows(CWnd* pParent, CArray<CWnd*, CWnd*>& windows);
    void Clear();
    // Where the stored pictures are read (tests hand in broken ones).
    typedef DockMarkerImage (*ImageSource)(int nKind);
    static ImageSource& Images();
    int m_nKind = -1;
    CBitmap m_bmpNormal;
    CBitmap m_bmpHover;
    CRgn m_rgn;
    CArray<DockMarker*, DockMarker*> m_subMarkers;
    CRect m_rect = CRect(0, 0, 0, 0);
    CSize m_size = CSize(0, 0);
    ~DockMarker();
    void PlaceInRect(int nPlacement, int left, int top, int right, int bottom);
    void DetachHandles();
  };

protected:
  // The bar-border lines of the style bits 0x100 to 0x800 (and 0x80), shared by both looks.
  void PaintBarBorderLines(CDC& dc, PaintBarBorderData& data);
  // The combo box's Marlett arrow, drawn as a flat bordered push button in the button area.
  void PaintComboArrowButton(CDC& dc, PaintComboFrameData& data, const CRect& rcButton, bool bHover,
                             bool bTransparent);
  // Push buttons of both looks: bFlatLook draws the flat look's frames and colours.
  void PaintPushButtonBody(CDC& dc, PaintPushButtonData& data, bool bFlatLook);
  // A menu item's submenu arrow and its check or radio mark, shared by both looks.
  void PaintSubmenuArrow(CDC& dc, PaintMenuItemData& data, bool bFlatLook, COLORREF clrText);
  void PaintMenuItemMark(CDC& dc, PaintMenuItemData& data, bool bFlatLook);
  // A menu item's in-place editor: its box, frame, drop-down part and text, in either look.
  void PaintMenuItemEditor(CDC& dc, PaintMenuItemData& data, bool bFlatLook);
  // Tab windows: the routines both looks draw with, given their colours.
  struct TabItemColors {
    COLORREF text, face, light, dark, separator;
  };
  void DrawTabWindowBackground(CDC& dc, const CRect& rcClient, const CRect& rcBorder, DWORD dwOrientation,
                               bool bButtonStyle, COLORREF clrWindow, COLORREF clrStrip, COLORREF clrLine);
  void DrawTabStripButton(CDC& dc, const CRect& rect, int nKind, bool bHorizontal, bool bEnabled, bool bHot,
                          bool bPushed, COLORREF clrGlyph, COLORREF clrTopLeft, COLORREF clrBottomRight);
  void DrawTabItem(CDC& dc, const CRect& rcItemsArea, bool bTopLeft, bool bHorizontal, bool bSelected,
                   bool bCentredText, bool bButtonStyle, bool bCentreLoneIcon, bool bReversedVertical,
                   const CRect& rcItem, int nItemWidth, int nItemHeight, CFont* pFont, LPCWSTR lpszText,
                   CSolCmdIcon* pIcon, const TabItemColors& colors);
  // A bar caption's text, in the colour index and font given by the look.
  void PaintCaptionText(CDC& dc, PaintCaptionData& data, int nColorIndex, int nFont);
  // The drop-down field's text, the same in both looks.
  void PaintDropDownFieldText(CDC& dc, PaintDropDownFieldData& data);
  void ClearBrushes();
  void DeleteFonts();
  // Appends a colour to the table and answers its index.
  int AddColor(COLORREF clr);
  void MapColor(int nId, int nIndex) { m_translated.SetAt(nId, nIndex); }

  CArray<COLORREF, COLORREF> m_colors;
  CArray<HBRUSH, HBRUSH> m_brushes;
  CMap<int, int, int, int> m_translated;
  CPalette m_palette;
  CBrush m_halftoneBrushes[kHalftoneBrushCount];
  CFont m_fonts[kFontCount];
  DWORD m_dwDisabledTextStyle;
  BYTE m_nFlags;  // bit 0: Windows 2000 or later
};
