// The colour cell: a colour sample in place of an icon, chosen from the colour popup of its
// drop-down button (with a "Random Color" button and the custom-colour dialog when offered).
// The colour is kept as the bytes blue, green, red and flags; flag bit 0 makes the three
// colour bytes a system colour index. Archive form after the cell's 16 bytes: the four colour
// bytes, the sample width and height, the options (bits 0 and 1): 16 bytes, all or nothing.
#pragma once

#include "toolkit/grid/data/CSolGridCell.h"

class CSolGridCellColor : public CSolGridCell {
  DECLARE_SERIAL(CSolGridCellColor)
public:
  enum : BYTE {
    kOfferRandom = 0x1,
    kOfferDialog = 0x2,
  };
  // Random colours are drawn channel by channel from this range.
  static constexpr int kRandomLow = 32;
  static constexpr int kRandomSpan = 212;

  explicit CSolGridCellColor(CSolGridDataProvider* pDataProvider = nullptr, COLORREF clr = RGB(0, 0, 0),
                             INT nSampleWidth = 20, INT nSampleHeight = 13, BOOL bOfferRandom = FALSE,
                             BOOL bOfferDialog = TRUE);

  // A short record leaves the cell as it was and throws the end-of-file archive exception.
  void Serialize(CArchive& ar) override;
  // From another colour cell its colour, sample and options; from any other cell black,
  // 20 x 13, no random colour, the dialog offered.
  void Assign(const CSolGridCell& other) override;
  // Against another colour cell the stored bytes in their order (blue first), then the styles.
  int Compare(const CSolGridCell& other, DWORD dwStyleMask = 0, DWORD dwStyleExMask = 0) const override;
  // The sample size.
  CSize GetIconSize() const override;
  // The sample in the colour, or with extended style 0x8 the question-mark glyph; a black frame.
  void PaintIcon(CSolCmdIcon* pIcon, const RECT& rcIcon, CSolGridWnd& wndGrid, CDC& dc, LONG nVisibleColNo,
                 LONG nVisibleRowNo, LONG nColNo, LONG nRowNo, INT nColType, INT nRowType,
                 const RECT& rcCellExtra, const RECT& rcCell, const RECT& rcVisibleRange, DWORD dwAreaFlags,
                 DWORD dwHelperPaintFlags) const override;
  // The drop-down button opens the colour popup ("Random Color" and the custom-colour dialog
  // when offered); a chosen colour is stored and the grid told once. Other buttons as the base.
  void OnButtonClick(CSolGridWnd& wndGrid, INT nButtonType, const RECT& rcCellExtra, const RECT& rcCell,
                     LONG nVisibleColNo, LONG nVisibleRowNo, LONG nColNo, LONG nRowNo, INT nColType,
                     INT nRowType) override;
  // What the popup's choice does: -1 nothing, -2 the custom-colour dialog (ask answers the
  // dialog's colour, or false when cancelled), -100 a random colour, else the colour. TRUE when
  // the colour changed.
  template <typename AskDialog>
  BOOL ApplyChoice(COLORREF choice, AskDialog ask) {
    COLORREF clr = choice;
    if (choice == COLORREF(-1)) return FALSE;
    if (choice == COLORREF(-2)) {
      if (!ask(GetColor(), clr)) return FALSE;
    } else if (choice == COLORREF(-100)) {
      clr = RandomColor();
    }
    SetColor(clr);
    return TRUE;
  }
  // Left 6 with a sample, else 0.
  CRect GetTextMargins(const CSolGridWnd* pWndGrid, LONG nColNo, LONG nRowNo, INT nColType,
                       INT nRowType) const override;

  // The colour shown: the stored one, or the system colour it names.
  COLORREF GetColor() const;
  // A plain colour (the system flag cleared).
  void SetColor(COLORREF clr);
  // A system colour by index.
  void SetSysColor(int nIndex);
  BOOL IsSysColor() const;
  BYTE GetOptions() const { return m_nOptions; }
  void SetOptions(BYTE nOptions) { m_nOptions = BYTE(nOptions & (kOfferRandom | kOfferDialog)); }
  // One random colour as the cell draws it: red, green and blue in that order.
  static COLORREF RandomColor();

protected:
  BYTE m_color[4];  // blue, green, red, flags
  INT m_nSampleWidth;
  INT m_nSampleHeight;
  BYTE m_nOptions;
};
