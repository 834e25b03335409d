// The parameter records and the operations whose behaviour 17.102 itself gives beside the
// colours, plus the element-painting slots, which paint nothing until the toolkit's painting
// code fills them.
#include "platform/mfc/window/CWnd.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"

namespace {

// Packs the flags in list order, the first into bit 0: {true, false, true} gives 1 + 4 = 5. A BYTE
// holds eight of them; after the eighth, bit shifts out to 0 and a further flag would vanish
// without an error, which is why records with more flags put the rest in m_nFlags2.
BYTE Bits(std::initializer_list<bool> flags) {
  BYTE n = 0, bit = 1;
  for (bool f : flags) {
    if (f) n |= bit;
    bit = BYTE(bit << 1);
  }
  return n;
}

}  // namespace

// The order inside the Bits list is the bit layout: hover is 1, pushed 2 and enabled 4. New flags
// belong at the end, since an insertion renumbers those behind it.
CSolPaintManager::PaintComboFrameData::PaintComboFrameData(CObject* pObject, const CRect& rc, bool bHover,
                                                           bool bPushed, bool bEnabled)
    : m_pObject(pObject), m_rc(rc), m_nFlags(Bits({bHover, bPushed, bEnabled})) {}

// Hover is 2 here because bFlag0 takes bit 0, so a mask for one record type does not fit another.
CSolPaintManager::PaintEditFrameData::PaintEditFrameData(CObject* pEdit, const CRect& rc, bool bFlag0,
                                                         bool bHover, bool bEnabled, bool bFocus)
    : m_pObject(pEdit), m_rc(rc), m_nFlags(Bits({bFlag0, bHover, bEnabled, bFocus})) {}

CSolPaintManager::PaintNcAreaButtonData::PaintNcAreaButtonData(CObject* pButton, const CRect& rc, int nKind,
                                                               bool bHover, bool bPushed, bool bEnabled,
                                                               bool bActive, bool bPushedColorFrame,
                                                               bool bKeepRect)
    : m_pObject(pButton),
      m_rc(rc),
      m_nKind(nKind),
      m_nFlags(Bits({bHover, bPushed, bEnabled, bActive, bPushedColorFrame, bKeepRect})) {}

CSolPaintManager::PaintGripperData::PaintGripperData(CObject* pObject, const CRect& rcBar,
                                                     const CRect& rcInner, bool bFloating, bool bNoInnerFrame,
                                                     bool bNoLowColorOutline)
    : m_pObject(pObject),
      m_rcBar(rcBar),
      m_rcInner(rcInner),
      m_nFlags(Bits({bFloating, bNoInnerFrame, bNoLowColorOutline})) {}

// A null text is replaced by an empty one. Right-to-left is kept as the value 4 in the second flag
// field, apart from the four flags packed in the first.
CSolPaintManager::PaintCaptionData::PaintCaptionData(CObject* pObject, const CRect& rcCaption,
                                                     const CRect& rcText, bool bActive, bool bNoDeflate,
                                                     bool bVertical, bool bWithText, LPCWSTR lpszText,
                                                     bool bRightToLeft)
    : m_pObject(pObject),
      m_rcCaption(rcCaption),
      m_rcText(rcText),
      m_nFlags(Bits({bActive, bNoDeflate, bVertical, bWithText})),
      m_lpszText(lpszText ? lpszText : L""),
      m_nFlags2(bRightToLeft ? 4 : 0) {}

// Nine flags are one too many for a BYTE, so b8 becomes bit 0 of m_nFlags2. Null text and
// accelerator strings become empty ones. m_rcEditor has no parameter and starts as an empty
// rectangle.
CSolPaintManager::PaintMenuItemData::PaintMenuItemData(CObject* pPopup, const CRect& rcItem,
                                                       const CRect& rcText, int nIconWidth, LPCWSTR lpszText,
                                                       LPCWSTR lpszAccel, CSolCmdIcon* pIcon, bool b0,
                                                       bool b1, bool b2, bool b3, bool b4, bool b5, bool b6,
                                                       bool b7, bool b8, UINT nCmdId)
    : m_pObject(pPopup),
      m_rcItem(rcItem),
      m_rcText(rcText),
      m_nIconWidth(nIconWidth),
      m_lpszText(lpszText ? lpszText : L""),
      m_lpszAccel(lpszAccel ? lpszAccel : L""),
      m_pIcon(pIcon),
      m_nCmdId(nCmdId),
      m_nFlags(Bits({b0, b1, b2, b3, b4, b5, b6, b7})),
      m_nFlags2(b8 ? 1 : 0),
      m_rcEditor(0, 0, 0, 0) {}

// The first eight flags fill m_nFlags; default, drop-down and transparent background become 1, 2
// and 4 in m_nFlags2.
CSolPaintManager::PaintPushButtonData::PaintPushButtonData(
    CObject* pObject, bool bHorizontal, const CRect& rc, LPCWSTR lpszText, CSolCmdIcon* pIcon, bool bFlat,
    bool bHover, bool bPushed, bool bIndeterminate, bool bEnabled, bool bDrawBorder, bool bFocus,
    bool bDefault, DWORD dwAlignStyle, HFONT hFont, bool bDropDown, UINT nSysCmd, bool bTransparentBackground)
    : m_pObject(pObject),
      m_rc(rc),
      m_lpszText(lpszText ? lpszText : L""),
      m_pIcon(pIcon),
      m_dwAlignStyle(dwAlignStyle),
      m_hFont(hFont),
      m_nSysCmd(nSysCmd),
      m_nFlags(Bits({bHorizontal, bFlat, bHover, bPushed, bIndeterminate, bEnabled, bDrawBorder, bFocus})),
      m_nFlags2(Bits({bDefault, bDropDown, bTransparentBackground})) {
  // Bit 1 of the style wins over bit 2, so a style of 3 is centred, not right-aligned. A style of
  // 5 gives DT_CENTER with DT_VCENTER, and a style of 0 gives plain DT_LEFT.
  m_nTextAlign = (dwAlignStyle & 1) ? DT_CENTER : ((dwAlignStyle & 2) ? DT_RIGHT : DT_LEFT);
  // DrawText honours DT_VCENTER only together with DT_SINGLELINE, which is not set here.
  if (dwAlignStyle & 4) m_nTextAlign |= DT_VCENTER;
}

void CSolPaintManager::AdjustToolBarNcRect(CObject*, CRect& rect) {
  // Bars report their docking side once the bar classes exist; until then every bar is a
  // horizontal one.
  rect.DeflateRect(3, 1);
}

// The spacing is 0 only for a bar of the registered menu bar class or a class derived from it. A
// null bar, or a menu bar class that has not been registered, gives 6.
int CSolPaintManager::GetToolBarRowSpacing(CObject* pToolBar) {
  CRuntimeClass* pMenuBar = CSolToolkitClasses::Get().pMenuControlBar;
  return pToolBar && pMenuBar && pToolBar->IsKindOf(pMenuBar) ? 0 : 6;
}

BOOL CSolPaintManager::IsToolBarGroupBackground(CObject*) { return FALSE; }

void CSolPaintManager::PaintToolBarGroupBackground(CDC&, CObject*, int, const CRect&) {}

// The element-painting slots.
