// The base of every grid cell: a small serialisable object that a data provider stores for a
// position of a grid, and that the grid window asks to paint itself, hit-test a point, react
// to clicks and keys, show tips and the expand window, make an in-place editor and run a
// drop-down list. Almost all behaviour is in virtual operations so that cell kinds and user
// code override only what differs; the painting and interaction slots answer their neutral
// values here until the grid windows fill them.
//
// A cell never keeps a pointer to its grid: every operation receives the grid window and the
// cell's position. Cells of a provider live in its cell allocator: Clone places them there,
// DestroyCell runs the destructor and gives the memory back.
//
// Archive form (16 bytes, no class tag): style, extended style, icon index, user data. The
// user data is pointer-sized, but only its low 32 bits are stored: the high half of a pointer
// kept there does not survive an archive. The data provider is not stored.
#pragma once

#include <oaidl.h>
#include <windows.h>

#include <new>

#include "platform/mfc/base/CObject.h"
#include "platform/mfc/base/CRect.h"
#include "platform/mfc/base/CSize.h"
#include "platform/mfc/base/CString.h"

class CDC;
class CListBox;
class CToolTipCtrl;
class CSolCmdIcon;
class CSolContentExpandWnd;
class CSolGridDataProvider;
// The grid window over a data provider, its hit record and its drop-down record: the grid
// windows define them.
class CSolGridWnd;
struct GridHitTestRecord;
struct GridDropDownRecord;
struct IMalloc;

class CSolGridCell : public CObject {
  DECLARE_SERIAL(CSolGridCell)
public:
  // Style bits.
  enum : DWORD {
    kAlignHorzMask = 0x00000003,
    kAlignRight = 0x00000002,
    kAlignCenter = 0x00000003,
    kEndEllipsis = 0x00000008,
    kAlignVertMask = 0x00000030,
    kAlignTop = 0x00000010,
    kAlignBottom = 0x00000020,
    kNumberText = 0x00000080,
    kIconPlaceMask = 0x00000300,
    kFocusArrowRoom = 0x00000800,
    kIconVertMask = 0x00003000,
    kFocusArrow = 0x00008000,
    kCheckKindMask = 0x00030000,
    kChecked = 0x00080000,
    kSortArrow = 0x00100000,
    kSortDescending = 0x00200000,
    kSpinButtons = 0x00400000,
    kSpinUpPressed = 0x00800000,
    kSpinDownPressed = 0x01000000,
    kDropDownButton = 0x02000000,
    kDropDownPressed = 0x04000000,
    kEllipsisButton = 0x08000000,
    kEllipsisPressed = 0x10000000,
    kReadOnly = 0x20000000,
    kInitialStyle = 0x40000000,
    kNoEditing = 0x80000000,
  };
  // Extended style bits.
  enum : DWORD {
    kExNoSortClick = 0x00000001,
    kExNoSelectClick = 0x00000002,
    kExEditorNoBorder = 0x00000004,
    kExNoText = 0x00000008,
  };
  // VARCMP codes of CompareVariantValues.
  enum : HRESULT { kVarLess = 0, kVarEqual = 1, kVarGreater = 2, kVarNull = 3 };

  explicit CSolGridCell(CSolGridDataProvider* pDataProvider = nullptr);
  ~CSolGridCell() override;

  // The 16-byte form; a short archive throws CArchiveException and leaves the four fields at
  // their initial values.
  void Serialize(CArchive& ar) override;

  virtual DWORD_PTR GetUserData() const;
  virtual DWORD_PTR SetUserData(DWORD_PTR dwData);
  virtual DWORD GetStyle() const;
  // When either is nonzero the style becomes add | (style & ~remove); the old style is returned.
  virtual DWORD ModifyStyle(DWORD dwAdd, DWORD dwRemove = 0);
  virtual DWORD GetStyleEx() const;
  virtual DWORD ModifyStyleEx(DWORD dwAdd, DWORD dwRemove = 0);
  virtual CSolGridDataProvider* GetDataProvider() const;
  virtual CSolGridDataProvider* SetDataProvider(CSolGridDataProvider* pDataProvider);
  virtual BOOL IsEmpty() const;
  // Back to the initial state, the data provider included.
  virtual void Empty();
  // Copies the style words, the icon index and the user data (not the data provider).
  virtual void Assign(const CSolGridCell& other);
  // Texts (both cells' own buffers, ordinal) or values, then the masked styles: -1, 0 or 1.
  virtual int Compare(const CSolGridCell& other, DWORD dwStyleMask = 0, DWORD dwStyleExMask = 0) const;
  virtual int CompareStyles(const CSolGridCell& other, DWORD dwStyleMask, DWORD dwStyleExMask) const;
  virtual void GetText(CString& strText) const;
  virtual void SetText(LPCWSTR lpszText, DWORD dwFlags = 0);
  // Cleared, then a BSTR of the text when it is not empty.
  virtual void GetVariant(VARIANT& var) const;
  virtual LPCWSTR GetTextBuffer() const;
  // With an allocator, a copy placed in its memory (destroy it with DestroyCell); without, a
  // copy made through the run-time class. Null on failure.
  virtual CSolGridCell* Clone(IMalloc* pMalloc = nullptr) const;

  // Painting, layout and hit testing. Paint arguments: the grid, the device context, the
  // visible column and row, the column and row, their sides (-1, 0, +1), the outer, cell and
  // visible-range rectangles, the area code and the paint flags.
  virtual BOOL PaintBackground(CSolGridWnd& wndGrid, CDC& dc, LONG nVisibleColNo, LONG nVisibleRowNo,
                               LONG nColNo, LONG nRowNo, INT nColType, INT nRowType, const RECT& rcCellExtra,
                               const RECT& rcCell, const RECT& rcVisibleRange, DWORD dwAreaFlags,
                               DWORD dwHelperPaintFlags) const;
  virtual void Paint(CSolGridWnd& wndGrid, CDC& dc, LONG nVisibleColNo, LONG nVisibleRowNo, LONG nColNo,
                     LONG nRowNo, INT nColType, INT nRowType, const RECT& rcCellExtra, const RECT& rcCell,
                     const RECT& rcVisibleRange, DWORD dwAreaFlags, DWORD dwHelperPaintFlags) const;
  virtual void PaintText(const RECT& rcCellText, CSolGridWnd& wndGrid, CDC& dc, LONG nVisibleColNo,
                         LONG nVisibleRowNo, LONG nColNo, LONG nRowNo, INT nColType, INT nRowType,
                         const RECT& rcCellExtra, const RECT& rcCell, const RECT& rcVisibleRange,
                         DWORD dwAreaFlags, DWORD dwHelperPaintFlags) const;
  virtual HFONT GetCellFont(const CSolGridWnd& wndGrid, LONG nVisibleColNo, LONG nVisibleRowNo, LONG nColNo,
                            LONG nRowNo, INT nColType, INT nRowType, DWORD dwAreaFlags) const;
  virtual void MeasureText(CSize& size, const CSolGridWnd& wndGrid, CDC& dc, LONG nVisibleColNo,
                           LONG nVisibleRowNo, LONG nColNo, LONG nRowNo, INT nColType, INT nRowType,
                           DWORD dwAreaFlags) const;
  virtual void PaintSortArrow(const RECT& rcSortArrow, CSolGridWnd& wndGrid, CDC& dc, LONG nVisibleColNo,
                              LONG nVisibleRowNo, LONG nColNo, LONG nRowNo, INT nColType, INT nRowType,
                              const RECT& rcCellExtra, const RECT& rcCell, const RECT& rcVisibleRange,
                              DWORD dwAreaFlags, DWORD dwHelperPaintFlags) const;
  virtual void PaintButton(const RECT& rcButton, INT nButtonType, BOOL bPressed, BOOL bEnabled,
                           CSolGridWnd& wndGrid, CDC& dc, LONG nVisibleColNo, LONG nVisibleRowNo, LONG nColNo,
                           LONG nRowNo, INT nColType, INT nRowType, const RECT& rcCellExtra,
                           const RECT& rcCell, const RECT& rcVisibleRange, DWORD dwAreaFlags,
                           DWORD dwHelperPaintFlags) const;
  virtual void PaintIcon(CSolCmdIcon* pIcon, const RECT& rcIcon, CSolGridWnd& wndGrid, CDC& dc,
                         LONG nVisibleColNo, LONG nVisibleRowNo, LONG nColNo, LONG nRowNo, INT nColType,
                         INT nRowType, const RECT& rcCellExtra, const RECT& rcCell,
                         const RECT& rcVisibleRange, DWORD dwAreaFlags, DWORD dwHelperPaintFlags) const;
  virtual void PaintCheck(const RECT& rcCheck, CSolGridWnd& wndGrid, CDC& dc, LONG nVisibleColNo,
                          LONG nVisibleRowNo, LONG nColNo, LONG nRowNo, INT nColType, INT nRowType,
                          const RECT& rcCellExtra, const RECT& rcCell, const RECT& rcVisibleRange,
                          DWORD dwAreaFlags, DWORD dwHelperPaintFlags) const;
  // 13×13 with a check box kind, else 0×0.
  virtual CSize GetCheckSize(const CSolGridWnd* pWndGrid, CDC* pDC, LONG nVisibleColNo, LONG nVisibleRowNo,
                             LONG nColNo, LONG nRowNo, INT nColType, INT nRowType, DWORD dwAreaFlags) const;
  // The rectangles of the cell's parts (check, icon, text, sort and focus arrows, buttons) in
  // the cell rectangle; prcRest receives what the parts leave of it, pnFocusGlyph the focus
  // arrow's glyph (2 or more) or -1. The sizes of the arrows and buttons come from their
  // operations.
  virtual void CalcLayout(DWORD dwCellStyle, RECT& rcCellIcon, RECT& rcCellText, RECT& rcSortArrow,
                          RECT& rcFocusArrow, RECT& rcCheck, RECT& rcButtonEllipsis, RECT& rcButtonDropdown,
                          RECT& rcButtonUp, RECT& rcButtonDown, const CSize& sizeIcon, const CSize& sizeCheck,
                          CSolGridWnd& wndGrid, CDC& dc, LONG nVisibleColNo, LONG nVisibleRowNo, LONG nColNo,
                          LONG nRowNo, INT nColType, INT nRowType, const RECT& rcCellExtra,
                          const RECT& rcCell, const RECT& rcVisibleRange, DWORD dwAreaFlags,
                          DWORD dwHelperPaintFlags, RECT* prcRest = nullptr,
                          INT* pnFocusGlyph = nullptr) const;
  virtual CRect GetTextMargins(const CSolGridWnd* pWndGrid, LONG nColNo, LONG nRowNo, INT nColType,
                               INT nRowType) const;
  virtual CRect GetTextPadding(const CSolGridWnd* pWndGrid, LONG nColNo, LONG nRowNo, INT nColType,
                               INT nRowType) const;
  virtual CSize GetSortArrowSize(const CSolGridWnd* pWndGrid, LONG nColNo, LONG nRowNo, INT nColType,
                                 INT nRowType) const;
  virtual CSize GetFocusArrowSize(const CSolGridWnd* pWndGrid, LONG nColNo, LONG nRowNo, INT nColType,
                                  INT nRowType) const;
  virtual INT GetButtonWidth(INT nButtonType, CSolGridWnd& wndGrid, CDC& dc, LONG nVisibleColNo,
                             LONG nVisibleRowNo, LONG nColNo, LONG nRowNo, INT nColType, INT nRowType,
                             const RECT& rcCellExtra, const RECT& rcCell, const RECT& rcVisibleRange,
                             DWORD dwAreaFlags, DWORD dwHelperPaintFlags) const;
  // "%ld" of the row (on an outer column) or column number plus one.
  virtual void GetNumberText(CString& strText, const CSolGridWnd* pWndGrid, LONG nVisibleColNo,
                             LONG nVisibleRowNo, LONG nColNo, LONG nRowNo, INT nColType, INT nRowType,
                             DWORD dwAreaFlags) const;
  virtual COLORREF GetTextColor(const CSolGridWnd& wndGrid, CDC& dc, LONG nVisibleColNo, LONG nVisibleRowNo,
                                LONG nColNo, LONG nRowNo, INT nColType, INT nRowType, const RECT& rcCellExtra,
                                const RECT& rcCell, const RECT& rcVisibleRange, DWORD dwAreaFlags,
                                DWORD dwHelperPaintFlags) const;
  virtual UINT GetTextFormat(LONG nVisibleColNo, LONG nVisibleRowNo, LONG nColNo, LONG nRowNo, INT nColType,
                             INT nRowType, DWORD dwAreaFlags, BOOL bHorz, BOOL bVert, BOOL bSingleLine) const;
  virtual void HitTest(CSolGridWnd& wndGrid, GridHitTestRecord& htInfo, BOOL bMarkHalf) const;

  // Interaction.
  virtual void OnHover(CSolGridWnd& wndGrid, const GridHitTestRecord& htInfo, BOOL bHoverEnter,
                       BOOL bHoverLeave);
  virtual BOOL OnClick(CSolGridWnd& wndGrid, const GridHitTestRecord& htInfo, INT nButton, INT nEventKind,
                       UINT nKeyFlags);
  virtual void SetCheck(BOOL bCheck, CSolGridWnd& wndGrid, const RECT& rcInvalidate, const RECT& rcCell);
  // Whether the button (0 ellipsis, 1 drop-down, 2 spin up, 3 spin down) exists; each output
  // may be null and is 0 when it does not.
  virtual BOOL GetButtonInfo(INT nButtonType, BOOL* pbEnabled, BOOL* pbPressed, BOOL* pbStayPressed,
                             UINT* pnTimerElapseValue) const;
  virtual void OnButtonRepeat(CSolGridWnd& wndGrid, INT nButtonType, BOOL bMouseInsideButton,
                              ULONG nPressedTimerCounter, const RECT& rcButton, const RECT& rcCellExtra,
                              const RECT& rcCell, LONG nColNo, LONG nRowNo, INT nColType, INT nRowType);
  virtual void OnButtonClick(CSolGridWnd& wndGrid, INT nButtonType, const RECT& rcCellExtra,
                             const RECT& rcCell, LONG nVisibleColNo, LONG nVisibleRowNo, LONG nColNo,
                             LONG nRowNo, INT nColType, INT nRowType);
  // Sets or clears the button's pressed bit when it exists; the previous style.
  virtual DWORD SetButtonPressed(INT nButtonType, BOOL bPressed);
  virtual BOOL CanIncrement() const;
  virtual BOOL CanDecrement() const;
  virtual BOOL Increment();
  virtual BOOL Decrement();
  virtual BOOL OnKey(CSolGridWnd& wndGrid, BOOL bKeyDownEvent, UINT nChar, UINT nRepCnt, UINT nFlags);
  virtual BOOL OnSetCursor(CSolGridWnd& wndGrid, const GridHitTestRecord& htInfo);
  // which < 0 minimum, 0 current, > 0 maximum; the base keeps no extents (FALSE).
  virtual BOOL AccessExtent(INT& nValue, BOOL bGet, INT nWhich);
  virtual BOOL AccessExtentSpacing(INT& nValue, BOOL bGet, BOOL bAfter);
  virtual BOOL ShowTooltip(CSolGridWnd& wndGrid, const GridHitTestRecord& htInfo, CToolTipCtrl& wndToolTip,
                           UINT_PTR nToolID, const RECT& rcTool);
  virtual BOOL ShowExpandWindow(CSolGridWnd& wndGrid, const GridHitTestRecord& htInfo,
                                CSolContentExpandWnd& wndContentExpand, const RECT& rcExcludeArea,
                                INT nSizeOfExpandShadow);
  virtual BOOL PaintExpandContent(CDC& dc, CSolGridWnd& wndGrid, const GridHitTestRecord& htInfo,
                                  const RECT& rcExpand, INT nSizeOfExpandShadow);
  virtual INT GetIconIndex() const;
  virtual INT SetIconIndex(INT nIconIndex);
  // The provider's icon at the icon index when it is within the provider's icons, else null.
  virtual CSolCmdIcon* GetIcon() const;
  virtual CSize GetIconSize() const;
  virtual HWND CreateEditor(CSolGridWnd& wndGrid, const GridHitTestRecord& htInfo, LONG nLastEditedColNo,
                            LONG nLastEditedRowNo);
  virtual BOOL OnEditorMessage(LRESULT& lResult, UINT nMessage, WPARAM wParam, LPARAM lParam, HWND hWndEditor,
                               CSolGridWnd& wndGrid, const GridHitTestRecord& htInfo);
  virtual BOOL OnEditorPreTranslate(MSG& msg, HWND hWndEditor, CSolGridWnd& wndGrid,
                                    const GridHitTestRecord& htInfo);
  virtual BOOL OnEditorIdle(HWND hWndEditor, CSolGridWnd& wndGrid, LONG nIdleCounter);
  virtual BOOL OnEditorVerifyText(HWND hWndEditor, CSolGridWnd& wndGrid, const GridHitTestRecord& htInfo,
                                  LPCWSTR lpszTextInitial, LPCWSTR lpszTextPrevious, CString& strTextNew,
                                  BOOL bEditingLayoutEnd);
  virtual void OnEditorComplete(HWND hWndEditor, CSolGridWnd& wndGrid, const GridHitTestRecord& htInfo,
                                LPCWSTR lpszText, BOOL bSaveChanges);
  virtual void GetEditorOptions(CSolGridWnd& wndGrid, BOOL& bReadOnly, BOOL& bPassword, COLORREF& clrBack,
                                COLORREF& clrText) const;
  virtual WCHAR GetPasswordChar(CSolGridWnd& wndGrid, const GridHitTestRecord& htInfo) const;
  // S_OK for a text, E_INVALIDARG for null.
  virtual HRESULT ParseText(LPCWSTR lpszText) const;
  virtual BOOL ShowDropDownList(GridDropDownRecord& record);
  virtual BOOL OnDropDownListDone(GridDropDownRecord& record);
  virtual CSize GetListItemMargins(CListBox& wndListBox, GridDropDownRecord& record) const;
  virtual void GetDropDownListSize(CSize& size, GridDropDownRecord& record, HWND hWndPopup) const;
  virtual BOOL OnDropDownListInit(CListBox& wndListBox, GridDropDownRecord& record);
  virtual BOOL OnDropDownListSelChange(CListBox& wndListBox, GridDropDownRecord& record);
  virtual BOOL OnDropDownListSelEnd(CListBox& wndListBox, GridDropDownRecord& record);
  virtual BOOL OnDropDownListCancel(CListBox& wndListBox, GridDropDownRecord& record);
  virtual BOOL DrawListItem(CListBox& wndListBox, GridDropDownRecord& record, LPDRAWITEMSTRUCT pDIS);
  virtual BOOL MeasureListItem(CListBox& wndListBox, GridDropDownRecord& record, LPMEASUREITEMSTRUCT pMIS);
  virtual BOOL OnOuterPressBegin(CSolGridWnd& wndGrid, const GridHitTestRecord& htInfo, INT nButton,
                                 UINT nKeyFlags);
  virtual void OnOuterPressState(CSolGridWnd& wndGrid, const GridHitTestRecord& htInfo, INT nButton,
                                 UINT nKeyFlags, BOOL bPressedInside);
  virtual BOOL OnOuterPressEnd(CSolGridWnd& wndGrid, const GridHitTestRecord& htInfo, INT nButton,
                               UINT nKeyFlags, BOOL bReleasedInside, BOOL bDragStarted);
  virtual BOOL OnOuterDragStart(CSolGridWnd& wndGrid, const GridHitTestRecord& htInfo, INT nButton,
                                UINT nKeyFlags);
  virtual BOOL OnOuterDrop(CSolGridWnd& wndGrid, BOOL bSource, const GridHitTestRecord& htSource,
                           const GridHitTestRecord& htTarget);
  virtual BOOL OnOuterDropOutside(CSolGridWnd& wndGrid, const GridHitTestRecord& htInfo);

  // Non-virtual helpers over the extent slots.
  BOOL GetExtent(INT& nValue, INT nWhich = 0) { return AccessExtent(nValue, TRUE, nWhich); }
  BOOL SetExtent(INT nValue, INT nWhich = 0) { return AccessExtent(nValue, FALSE, nWhich); }
  BOOL GetExtentSpacing(INT& nValue, BOOL bAfter) { return AccessExtentSpacing(nValue, TRUE, bAfter); }
  BOOL SetExtentSpacing(INT nValue, BOOL bAfter) { return AccessExtentSpacing(nValue, FALSE, bAfter); }
  BOOL IsButtonEnabled(INT nButtonType) const;

  // VARCMP of two values: 0 less, 1 equal, 2 greater, 3 null. Same plain types are compared
  // here; other pairs go to the system's VarCmp, looked up once at run time. Without it the
  // answer is equal with bNoFail and null without; with bNoFail a null or failure is equal.
  static HRESULT CompareVariantValues(const VARIANT& left, const VARIANT& right,
                                      LCID lcid = LOCALE_USER_DEFAULT, ULONG dwFlags = 0,
                                      BOOL bNoFail = TRUE);
  // Tests: the module and function the VarCmp lookup asks for next time (null: the system's).
  static void ResetVarCmpLookup(LPCWSTR lpszModule = nullptr, LPCSTR lpszFunction = nullptr);

  // Destroys a cell that Clone placed into an allocator: the destructor, then the allocator's
  // Free. A cell the allocator does not own is deleted.
  static void DestroyCell(CSolGridCell* pCell, IMalloc* pMalloc);

  // How Clone constructs a cell class in allocator memory; every cell class registers one
  // (IMPLEMENT_SOL_GRID_CELL_PLACEMENT).
  using PlacementFn = CSolGridCell* (*)(void* pMemory, CSolGridDataProvider* pDataProvider);
  struct PLACEMENT_INIT {
    PLACEMENT_INIT(CRuntimeClass* pClass, PlacementFn pfn);
  };
  static PlacementFn FindPlacement(const CRuntimeClass* pClass);

protected:
  CSolGridDataProvider* m_pDataProvider;
  DWORD m_dwStyle;
  DWORD m_dwStyleEx;
  INT m_nIconIndex;
  DWORD_PTR m_dwData;
};

#define IMPLEMENT_SOL_GRID_CELL_PLACEMENT(class_name)                                            \
  static CSolGridCell* _place_##class_name(void* pMemory, CSolGridDataProvider* pDataProvider) { \
    return new (pMemory) class_name(pDataProvider);                                              \
  }                                                                                              \
  static CSolGridCell::PLACEMENT_INIT _placement_##class_name(RUNTIME_CLASS(class_name), _place_##class_name);
