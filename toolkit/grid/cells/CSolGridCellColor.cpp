/*
 * Implements a cell whose value is four bytes, three colour channels and a flag, which GetColor
 * turns into the colour to show. Painting, the popup's initial colour and the dialog's initial
 * colour all go through GetColor, while comparing, copying and archiving use the raw bytes, so a
 * system colour stays an index there. A press on the drop-down button runs the popup, passes its
 * answer to ApplyChoice and then notifies the grid. Windows can vanish while the popup or dialog
 * runs, so the grid's handle is tested after each.
 */
#include "toolkit/grid/cells/CSolGridCellColor.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/mfc/base/CArchive.h"
#include "platform/mfc/base/CException.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CFileDialog.h"
#include "toolkit/controls/popup/CSolPopupColorMenuWnd.h"
#include "toolkit/grid/CSolGridWnd.h"
#include "toolkit/foundation/init/CSolToolkitStatics.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/grid/cells/GridCellLoad.h"
#include "toolkit/grid/rules/GridArchiveForms.h"

IMPLEMENT_SERIAL(CSolGridCellColor, CSolGridCell, 1)
IMPLEMENT_SOL_GRID_CELL_PLACEMENT(CSolGridCellColor)

using namespace kv::toolkit;

CSolGridCellColor::CSolGridCellColor(CSolGridDataProvider* pDataProvider, COLORREF clr, INT nSampleWidth,
                                     INT nSampleHeight, BOOL bOfferRandom, BOOL bOfferDialog)
    : CSolGridCell(pDataProvider),
      m_color{},
      m_nSampleWidth(nSampleWidth),
      m_nSampleHeight(nSampleHeight),
      m_nOptions(BYTE((bOfferRandom ? kOfferRandom : 0) | (bOfferDialog ? kOfferDialog : 0))) {
  SetColor(clr);
}

void CSolGridCellColor::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    CSolGridCell::Serialize(ar);
    // The record is 4 colour bytes plus three 32-bit little-endian numbers, 4 + 3 * 4 = 16, which
    // must match the buffer and the offsets 4, 8 and 12 used when loading.
    std::vector<uint8_t> bytes(m_color, m_color + 4);
    GridAppendLe32(bytes, uint32_t(m_nSampleWidth));
    GridAppendLe32(bytes, uint32_t(m_nSampleHeight));
    GridAppendLe32(bytes, m_nOptions & (kOfferRandom | kOfferDialog));
    ar.Write(bytes.data(), UINT(bytes.size()));
    return;
  }
  GridCellLoadGuard guard(*this);
  uint8_t bytes[16];
  try {
    CSolGridCell::Serialize(ar);
    // CArchive::Read reports a short read by its count instead of throwing, so the count is
    // checked here. No member of this class has been written yet at this point.
    if (ar.Read(bytes, sizeof bytes) != sizeof bytes) AfxThrowArchiveException(CArchiveException::endOfFile);
  } catch (CException*) {
    guard.Restore();
    throw;
  }
  std::memcpy(m_color, bytes, 4);
  m_nSampleWidth = INT(GridReadLe32(bytes + 4));
  m_nSampleHeight = INT(GridReadLe32(bytes + 8));
  // The mask drops option bits this class does not define, as SetOptions does.
  m_nOptions = BYTE(GridReadLe32(bytes + 12) & (kOfferRandom | kOfferDialog));
}

void CSolGridCellColor::Assign(const CSolGridCell& other) {
  CSolGridCell::Assign(other);
  if (other.IsKindOf(RUNTIME_CLASS(CSolGridCellColor))) {
    const auto& source = static_cast<const CSolGridCellColor&>(other);
    std::memcpy(m_color, source.m_color, 4);
    m_nSampleWidth = source.m_nSampleWidth;
    m_nSampleHeight = source.m_nSampleHeight;
    m_nOptions = source.m_nOptions;
    return;
  }
  // These repeat the constructor's default arguments, so a change to one needs the same change to
  // the other.
  SetColor(RGB(0, 0, 0));
  m_nSampleWidth = 20;
  m_nSampleHeight = 13;
  m_nOptions = kOfferDialog;
}

int CSolGridCellColor::Compare(const CSolGridCell& other, DWORD dwStyleMask, DWORD dwStyleExMask) const {
  if (!other.IsKindOf(RUNTIME_CLASS(CSolGridCellColor)))
    return CSolGridCell::Compare(other, dwStyleMask, dwStyleExMask);
  const auto& source = static_cast<const CSolGridCellColor&>(other);
  // The order is that of the bytes, not of brightness or hue: RGB(0, 0, 1) is stored as 1, 0, 0, 0
  // and sorts after RGB(255, 0, 0), stored as 0, 0, 255, 0. The flag byte comes last, so a plain
  // colour sorts before a system colour with the same three bytes.
  for (int i = 0; i < 4; ++i)
    if (m_color[i] != source.m_color[i]) return m_color[i] < source.m_color[i] ? -1 : 1;
  return CompareStyles(other, dwStyleMask, dwStyleExMask);
}

CSize CSolGridCellColor::GetIconSize() const { return CSize(m_nSampleWidth, m_nSampleHeight); }

void CSolGridCellColor::PaintIcon(CSolCmdIcon*, const RECT& rcIcon, CSolGridWnd&, CDC& dc, LONG, LONG, LONG,
                                  LONG, INT, INT, const RECT&, const RECT&, const RECT&, DWORD, DWORD) const {
  if (!dc.RectVisible(&rcIcon)) return;
  if (GetStyleEx() & kExNoText) {
    // The question mark: the grid's glyph 7, the toolkit set's 9.
    const CSolPaintManagerGlyph* glyph = SolGetToolkitGlyphs().Get(9);
    const COLORREF colors[2] = {0, RGB(0, 0, 0)};
    // Without a glyph or a paint manager the inside stays unpainted, but the frame below is still
    // drawn.
    if (glyph && g_PaintManager.Get()) g_PaintManager->PaintGlyph(dc, CRect(rcIcon), *glyph, colors);
  } else {
    dc.FillSolidRect(&rcIcon, GetColor());
  }
  dc.Draw3dRect(&rcIcon, RGB(0, 0, 0), RGB(0, 0, 0));
}

CRect CSolGridCellColor::GetTextMargins(const CSolGridWnd*, LONG, LONG, INT, INT) const {
  return CRect(m_nSampleWidth >= 1 ? 6 : 0, 0, 0, 0);
}

COLORREF CSolGridCellColor::GetColor() const {
  // For a system colour this rebuilds the index: SetSysColor(15) stores 0, 0, 15, 1, RGB(15, 0, 0)
  // is 15 again, and GetSysColor(15) is looked up on each call, so the cell follows changes of the
  // system colours.
  const COLORREF stored = RGB(m_color[2], m_color[1], m_color[0]);
  return IsSysColor() ? ::GetSysColor(int(stored)) : stored;
}

void CSolGridCellColor::SetColor(COLORREF clr) {
  m_color[0] = GetBValue(clr);
  m_color[1] = GetGValue(clr);
  m_color[2] = GetRValue(clr);
  m_color[3] = 0;
}

void CSolGridCellColor::SetSysColor(int nIndex) {
  SetColor(COLORREF(nIndex) & 0xFFFFFF);
  // The flag has to be set after SetColor, which clears it.
  m_color[3] = 1;
}

BOOL CSolGridCellColor::IsSysColor() const { return (m_color[3] & 1) != 0; }

COLORREF CSolGridCellColor::RandomColor() {
  // Each channel lies between 32 and 243, as the remainder runs from 0 to 211. Separate statements
  // fix the order of the rand calls, which would be unspecified if they were arguments of RGB.
  const int red = std::rand() % kRandomSpan + kRandomLow;
  const int green = std::rand() % kRandomSpan + kRandomLow;
  const int blue = std::rand() % kRandomSpan + kRandomLow;
  return RGB(red, green, blue);
}

void CSolGridCellColor::OnButtonClick(CSolGridWnd& wndGrid, INT nButtonType, const RECT& rcCellExtra,
                                      const RECT& rcCell, LONG nVisibleColNo, LONG nVisibleRowNo, LONG nColNo,
                                      LONG nRowNo, INT nColType, INT nRowType) {
  if (nButtonType != 1) {
    CSolGridCell::OnButtonClick(wndGrid, nButtonType, rcCellExtra, rcCell, nVisibleColNo, nVisibleRowNo,
                                nColNo, nRowNo, nColType, nRowType);
    return;
  }
  // The handle is kept in a local so that the later IsWindow tests need not read wndGrid, which
  // may be gone by then.
  const HWND hGrid = wndGrid.m_hWnd;
  if (!hGrid) return;
  ::InvalidateRect(hGrid, &rcCellExtra, TRUE);
  ::UpdateWindow(hGrid);
  auto* popup = new CSolPopupColorMenuWnd;
  if (!popup->CreatePopupMenu(hGrid)) {
    delete popup;
    return;
  }
  popup->m_nButtonFlags =
      BYTE(((m_nOptions & kOfferRandom) ? 0x01 : 0) | ((m_nOptions & kOfferDialog) ? 0x02 : 0));
  if (m_nOptions & kOfferRandom) {
    popup->m_strDefaultText = L"Random Color";
    // ApplyChoice recognises this value and replaces it with a random colour, so the two must stay
    // the same.
    popup->m_clrDefault = COLORREF(-100);
  }
  popup->m_clrInitial = GetColor();
  // Starts as the value ApplyChoice treats as no choice, so a popup that writes nothing leaves the
  // cell unchanged. The popup gets the address of this local and must have written it by the time
  // TrackPopupMenu returns.
  COLORREF choice = COLORREF(-1);
  popup->m_pOutColor = &choice;
  CRect screen(rcCell);
  ::MapWindowPoints(hGrid, nullptr, reinterpret_cast<POINT*>(&screen), 2);
  const CPoint centre = screen.CenterPoint();
  if (!popup->TrackPopupMenu(0x84, centre.x, centre.y, &screen)) {
    delete popup;
    return;
  }
  if (!::IsWindow(hGrid)) return;
  // The dialog starts from the shown colour, and cancelling it makes ApplyChoice return FALSE
  // before anything is stored.
  const BOOL changed = ApplyChoice(choice, [&](COLORREF initial, COLORREF& out) {
    CColorDialog dialog(initial, CC_FULLOPEN, &wndGrid);
    if (dialog.DoModal() != IDOK) return false;
    out = dialog.GetColor();
    return true;
  });
  // The window is tested again because the dialog runs its own message loop. Picking the colour
  // already shown still counts as a change, and it turns a system colour into a plain one.
  if (!changed || !::IsWindow(hGrid)) return;
  ::InvalidateRect(hGrid, &rcCellExtra, TRUE);
  wndGrid.OnCellValueChanged(this, nColNo, nRowNo, nColType, nRowType, nullptr);
}
