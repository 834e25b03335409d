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
class CSolPaintManagerGlyph;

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

  CSolPaintManager();
  ~CSolPaintManager() override;

  // Virtual operations in slot order (GetRuntimeClass, the destructor and Serialize come
  // first, from CObject). The painting operations of the elements are added by the
  // toolkit's painting code in their places.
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
  virtual void InitTranslatedColors();
  virtual void InitBrushes();
  virtual void GetPushedTextOffset(CSize& size);
  virtual int GetMenuCheckHeight();
  virtual void GetDropDividerSize(CSize& size);
  virtual int GetTextHeight(BOOL bHorizontal);
  virtual int GetMenuShadowSize();
  virtual int GetMenuBorderSize();
  virtual BOOL IsBarButtonBackgroundShared();
  virtual int GetDockingDragModeDefault();
  virtual int GetTabWndStyleDefault();
  virtual BOOL PaintCustomBackground(CWnd* pWnd, LPARAM lParam);
  virtual BOOL PaintDockerBkgnd(CObject* pObject, CDC& dc, const CRect& rect, LPARAM lValue1, LPARAM lValue2);
  virtual BOOL EraseWindowBackground(BOOL bClient, CDC& dc, CWnd* pWnd, LPARAM lParam);
  virtual void PaintControlBarClientArea(CDC& dc, const CRect& rect, CObject* pObject, LPARAM lParam);
  virtual void PaintDockBarClientArea(CDC& dc, const CRect& rect, CObject* pObject, LPARAM lParam);
  virtual void OnSysColorChange();
  virtual void OnSettingChange(WPARAM wParam, LPARAM lParam);
  virtual void OnDisplayChange(CWnd* pWnd, int nBitsPerPixel, CSize size);
  virtual void GetToolBarExtraSize(CSize& size, BOOL bFlag);
  virtual COLORREF GetIconShadowColor();
  virtual double GetIconShadowFactor();
  virtual void GetBarButtonExtraSize(CSize& size);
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
  static HBITMAP CopyBitmap(HBITMAP hBitmap, const RECT* pArea = nullptr, COLORREF** ppBits = nullptr);
  static HGLOBAL GetBitmapDIB(HBITMAP hBitmap, HPALETTE hPalette = nullptr);
  // Stores or loads a BMP image; nImageSize 0 is the file layout (with the 14-byte file
  // header), another value the byte size of a resource-layout image.
  static bool ArchiveBitmap(CArchive& ar, HBITMAP& hBitmap, DWORD nImageSize = 0);
  static HBITMAP ReadBitmapFromBuffer(const void* pBuffer, DWORD nSize);
  static HBITMAP ReadBitmapFromResource(HINSTANCE hModule, HRSRC hResource);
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

  // A dock marker's pictures and where it is shown.
  struct DockMarker {
    CBitmap m_bmpNormal;
    CBitmap m_bmpHover;
    CRgn m_rgn;
    CArray<DockMarker*, DockMarker*> m_subMarkers;
    CRect m_rect;
    CSize m_size;
    ~DockMarker();
    void PlaceInRect(int nPlacement, int left, int top, int right, int bottom);
    void DetachHandles();
  };

protected:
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
