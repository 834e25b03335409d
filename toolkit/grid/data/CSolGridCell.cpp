/*
 * Implements the default behaviour of a grid cell: its stored state, its archive form, copying,
 * comparing, and plain answers for layout, buttons, icons and drop-down lists. The style word
 * drives much of this: size, text format and button queries read it through GetStyle, and button
 * presses change it through ModifyStyle. Two pieces of state are shared by all cells. One is a
 * table of placement functions, filled by static objects and searched by Clone; the other is the
 * remembered address of VarCmp, which CompareVariantValues falls back on. A cell cloned into an
 * allocator must end in DestroyCell with that same allocator.
 */
#include "toolkit/grid/data/CSolGridCell.h"

#include <objidl.h>

#include <cstring>
#include <cwchar>
#include <utility>
#include <vector>

#include "platform/mfc/base/CArchive.h"
#include "platform/mfc/base/CException.h"
#include "toolkit/foundation/command/CSolCmdIcon.h"
#include "toolkit/grid/data/CSolGridDataProvider.h"
#include "toolkit/grid/rules/GridArchiveForms.h"

using namespace kv::toolkit;

IMPLEMENT_SERIAL(CSolGridCell, CObject, 1)
IMPLEMENT_SOL_GRID_CELL_PLACEMENT(CSolGridCell)

namespace {

// The table is a function-local static because the registrations are static objects, possibly in
// several source files, whose construction order is not fixed. The first one to run creates the
// table, so none can append to a vector that does not exist yet.
std::vector<std::pair<const CRuntimeClass*, CSolGridCell::PlacementFn>>& CellPlacements() {
  static std::vector<std::pair<const CRuntimeClass*, CSolGridCell::PlacementFn>> placements;
  return placements;
}

using VarCmpFn = HRESULT(WINAPI*)(VARIANT*, VARIANT*, LCID, ULONG);

// The names to look up and the remembered result. A null pfn with done set means that the lookup
// ran and found nothing, which is a final answer until ResetVarCmpLookup.
struct VarCmpLookup {
  bool done = false;
  VarCmpFn pfn = nullptr;
  LPCWSTR module = L"OLEAUT32.DLL";
  LPCSTR function = "VarCmp";
};

VarCmpLookup& TheVarCmpLookup() {
  static VarCmpLookup lookup;
  return lookup;
}

VarCmpFn FindVarCmp() {
  VarCmpLookup& lookup = TheVarCmpLookup();
  if (!lookup.done) {
    // Set before the attempt so that a failure is remembered too and later comparisons don't
    // search again.
    lookup.done = true;
    // GetModuleHandleW finds only a module already loaded in the process and adds no reference to
    // it, so there is nothing to release here.
    if (HMODULE module = ::GetModuleHandleW(lookup.module))
      lookup.pfn =
          reinterpret_cast<VarCmpFn>(reinterpret_cast<void*>(::GetProcAddress(module, lookup.function)));
  }
  return lookup.pfn;
}

// The value bytes of a variant: through its reference (null when the reference is null).
const void* VariantData(const VARIANT& v) {
  if (v.vt & VT_BYREF) return v.byref;
  // The value members of a VARIANT share one union, so the address of llVal serves for a value of
  // any of the types read here.
  return &v.llVal;
}

// Copies sizeof(T) bytes out, so T must match the width of the variant's type. A null reference
// yields T(), so a VT_BYREF | VT_I4 with a null pointer compares as 0.
template <typename T>
T ReadVariantValue(const VARIANT& v) {
  const void* data = VariantData(v);
  T value = T();
  if (data) std::memcpy(&value, data, sizeof value);
  return value;
}

// Uses only the less-than operator, in both directions. 3 against 5 gives kVarLess; a
// floating-point NaN is neither less nor greater and so comes out as kVarEqual.
template <typename T>
HRESULT CompareValues(T a, T b) {
  return a < b ? CSolGridCell::kVarLess : b < a ? CSolGridCell::kVarGreater : CSolGridCell::kVarEqual;
}

// What CompareSameType answers when VarCmp must decide (no VARCMP code).
constexpr HRESULT kAskVarCmp = -1;

// The comparison of two same-typed plain values, or kAskVarCmp.
HRESULT CompareSameType(const VARIANT& l, const VARIANT& r, VARTYPE type) {
  // The type arrives without VT_BYREF, and ReadVariantValue follows the reference where there is
  // one. Signed types are widened to int64_t and unsigned ones to uint64_t, so a VT_UI4 of
  // 0xFFFFFFFF stays above 1 while a VT_I4 with the same bits, being -1, is below it.
  switch (type) {
    case VT_EMPTY:
    case VT_NULL:
      return CSolGridCell::kVarEqual;
    case VT_I1:
      return CompareValues<int64_t>(ReadVariantValue<signed char>(l), ReadVariantValue<signed char>(r));
    case VT_I2:
      return CompareValues<int64_t>(ReadVariantValue<SHORT>(l), ReadVariantValue<SHORT>(r));
    case VT_I4:
    case VT_ERROR:
    case VT_INT:
      return CompareValues<int64_t>(ReadVariantValue<LONG>(l), ReadVariantValue<LONG>(r));
    case VT_UI1:
      return CompareValues<uint64_t>(ReadVariantValue<BYTE>(l), ReadVariantValue<BYTE>(r));
    case VT_UI2:
      return CompareValues<uint64_t>(ReadVariantValue<USHORT>(l), ReadVariantValue<USHORT>(r));
    case VT_UI4:
    case VT_UINT:
      return CompareValues<uint64_t>(ReadVariantValue<ULONG>(l), ReadVariantValue<ULONG>(r));
    case VT_R4:
      return CompareValues<double>(ReadVariantValue<float>(l), ReadVariantValue<float>(r));
    case VT_R8:
      return CompareValues<double>(ReadVariantValue<double>(l), ReadVariantValue<double>(r));
    case VT_BOOL:
      // Reduced to zero or nonzero first: VARIANT_TRUE is -1, and taken as a number it would sort
      // below false. This way true is greater than false, and any two nonzero values are equal.
      return CompareValues<int>(ReadVariantValue<VARIANT_BOOL>(l) != 0,
                                ReadVariantValue<VARIANT_BOOL>(r) != 0);
    case VT_BSTR: {
      const BSTR a = ReadVariantValue<BSTR>(l), b = ReadVariantValue<BSTR>(r);
      // A null BSTR sorts before any other, even an empty one, and two nulls are equal. The next
      // step does the same for empty against non-empty text; only two non-empty texts go on to
      // VarCmp, which takes the locale and flags into account.
      if (!a || !b) return CompareValues<int>(a != nullptr, b != nullptr);
      const UINT na = ::SysStringLen(a), nb = ::SysStringLen(b);
      if (na == 0 || nb == 0) return CompareValues<UINT>(na != 0, nb != 0);
      return kAskVarCmp;
    }
    case VT_DISPATCH:
    case VT_UNKNOWN: {
      IUnknown* a = ReadVariantValue<IUnknown*>(l);
      IUnknown* b = ReadVariantValue<IUnknown*>(r);
      if (!a || !b) return kAskVarCmp;
      // Two interface pointers to one COM object may differ, but asking each for IUnknown must
      // give the same pointer. Both references obtained are released below, also when only one of
      // the queries succeeds.
      IUnknown *ua = nullptr, *ub = nullptr;
      bool same = false;
      if (SUCCEEDED(a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ua))) &&
          SUCCEEDED(b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ub))))
        same = ua == ub;
      if (ua) ua->Release();
      if (ub) ub->Release();
      // Different objects are not yet unequal: VarCmp still gets to decide on them.
      return same ? CSolGridCell::kVarEqual : kAskVarCmp;
    }
    default:
      return kAskVarCmp;
  }
}

int SignOf(int n) { return n < 0 ? -1 : n > 0 ? 1 : 0; }

}  // namespace

CSolGridCell::PLACEMENT_INIT::PLACEMENT_INIT(CRuntimeClass* pClass, PlacementFn pfn) {
  CellPlacements().emplace_back(pClass, pfn);
}

// The class must match exactly. A derived class without its own registration gets null instead of
// its base's function, which would construct an object of the wrong class.
CSolGridCell::PlacementFn CSolGridCell::FindPlacement(const CRuntimeClass* pClass) {
  for (const auto& entry : CellPlacements())
    if (entry.first == pClass) return entry.second;
  return nullptr;
}

CSolGridCell::CSolGridCell(CSolGridDataProvider* pDataProvider)
    : m_pDataProvider(pDataProvider),
      m_dwStyle(kInitialStyle),
      m_dwStyleEx(0),
      m_nIconIndex(-1),
      m_dwData(0) {}

CSolGridCell::~CSolGridCell() = default;

void CSolGridCell::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    GridCellForm form;
    form.style = m_dwStyle;
    form.styleEx = m_dwStyleEx;
    form.iconIndex = m_nIconIndex;
    // On a 64-bit build a user data value of 0x123456789 is written as 0x23456789, and reading it
    // back gives that smaller value.
    form.userData = DWORD(m_dwData);
    std::vector<uint8_t> bytes;
    AppendGridCellForm(bytes, form);
    ar.Write(bytes.data(), UINT(bytes.size()));
    return;
  }
  uint8_t bytes[kGridCellFormBytes];
  GridCellForm form;
  // The bytes go through locals, so no field is changed until the whole form has been read and
  // accepted. A short read and a rejected form end alike: the fields are reset and the exception
  // is thrown. The data provider keeps its value in either case.
  if (ar.Read(bytes, sizeof bytes) != sizeof bytes ||
      ReadGridCellForm(bytes, sizeof bytes, form) != GridFormStatus::kOk) {
    m_dwStyle = kInitialStyle, m_dwStyleEx = 0, m_nIconIndex = -1, m_dwData = 0;
    AfxThrowArchiveException(CArchiveException::endOfFile);
  }
  m_dwStyle = form.style;
  m_dwStyleEx = form.styleEx;
  m_nIconIndex = form.iconIndex;
  m_dwData = form.userData;
}

DWORD_PTR CSolGridCell::GetUserData() const { return m_dwData; }

DWORD_PTR CSolGridCell::SetUserData(DWORD_PTR dwData) { return std::exchange(m_dwData, dwData); }

DWORD CSolGridCell::GetStyle() const { return m_dwStyle; }

DWORD CSolGridCell::ModifyStyle(DWORD dwAdd, DWORD dwRemove) {
  const DWORD old = m_dwStyle;
  // Bits are removed before others are added, so a bit in both arguments ends up set. That lets a
  // multi-bit field be replaced in one call: on 0x40000003 (centred), adding kAlignRight and
  // removing kAlignHorzMask gives 0x40000002. Adding kAlignRight alone would leave the cell
  // centred, because its bit is already part of kAlignCenter.
  if (dwAdd || dwRemove) m_dwStyle = dwAdd | (m_dwStyle & ~dwRemove);
  return old;
}

DWORD CSolGridCell::GetStyleEx() const { return m_dwStyleEx; }

DWORD CSolGridCell::ModifyStyleEx(DWORD dwAdd, DWORD dwRemove) {
  const DWORD old = m_dwStyleEx;
  if (dwAdd || dwRemove) m_dwStyleEx = dwAdd | (m_dwStyleEx & ~dwRemove);
  return old;
}

CSolGridDataProvider* CSolGridCell::GetDataProvider() const { return m_pDataProvider; }

CSolGridDataProvider* CSolGridCell::SetDataProvider(CSolGridDataProvider* pDataProvider) {
  return std::exchange(m_pDataProvider, pDataProvider);
}

BOOL CSolGridCell::IsEmpty() const { return TRUE; }

void CSolGridCell::Empty() {
  m_dwStyle = kInitialStyle;
  m_dwStyleEx = 0;
  m_nIconIndex = -1;
  m_dwData = 0;
  m_pDataProvider = nullptr;
}

// The provider is left out, so the copied icon index is looked up in the icons of the receiving
// cell's own provider.
void CSolGridCell::Assign(const CSolGridCell& other) {
  m_dwStyle = other.m_dwStyle;
  m_dwStyleEx = other.m_dwStyleEx;
  m_nIconIndex = other.m_nIconIndex;
  m_dwData = other.m_dwData;
}

int CSolGridCell::Compare(const CSolGridCell& other, DWORD dwStyleMask, DWORD dwStyleExMask) const {
  int result = 0;
  // The text route needs a buffer from both cells. GetTextBuffer returns null in this class, so
  // plain cells compare through GetVariant.
  LPCWSTR a = GetTextBuffer();
  LPCWSTR b = other.GetTextBuffer();
  if (a && b) {
    result = SignOf(std::wcscmp(a, b));
  } else {
    VARIANT left, right;
    ::VariantInit(&left);
    ::VariantInit(&right);
    // GetVariant clears its argument before filling it, so both variants must be initialised
    // first. Two cells without text both give VT_EMPTY, which compares as kVarEqual and leaves the
    // decision to the styles.
    GetVariant(left);
    other.GetVariant(right);
    const HRESULT cmp = CompareVariantValues(left, right, LOCALE_USER_DEFAULT, 0, TRUE);
    result = cmp == kVarLess ? -1 : cmp == kVarGreater ? 1 : 0;
    ::VariantClear(&left);
    ::VariantClear(&right);
  }
  if (result == 0) result = CompareStyles(other, dwStyleMask, dwStyleExMask);
  return result;
}

int CSolGridCell::CompareStyles(const CSolGridCell& other, DWORD dwStyleMask, DWORD dwStyleExMask) const {
  // A zero style mask ends the comparison here, so the extended mask counts only together with a
  // nonzero style mask.
  if (dwStyleMask == 0) return 0;
  const DWORD a = GetStyle() & dwStyleMask, b = other.GetStyle() & dwStyleMask;
  if (a != b) return a < b ? -1 : 1;
  const DWORD ax = GetStyleEx() & dwStyleExMask, bx = other.GetStyleEx() & dwStyleExMask;
  if (ax != bx) return ax < bx ? -1 : 1;
  return 0;
}

void CSolGridCell::GetText(CString& strText) const { strText.Empty(); }

void CSolGridCell::SetText(LPCWSTR, DWORD) {}

void CSolGridCell::GetVariant(VARIANT& var) const {
  ::VariantClear(&var);
  CString text;
  GetText(text);
  if (text.IsEmpty()) return;
  // The type is set only once the string exists, so a failed allocation leaves the variant as
  // VT_EMPTY. The caller owns the string and frees it with VariantClear.
  BSTR bstr = ::SysAllocStringLen(text.GetString(), UINT(text.GetLength()));
  if (!bstr) return;
  var.vt = VT_BSTR;
  var.bstrVal = bstr;
}

LPCWSTR CSolGridCell::GetTextBuffer() const { return nullptr; }

CSolGridCell* CSolGridCell::Clone(IMalloc* pMalloc) const {
  CRuntimeClass* pClass = GetRuntimeClass();
  if (pMalloc) {
    const PlacementFn place = FindPlacement(pClass);
    // The size comes from the run-time class of the actual object, so a derived cell gets room for
    // its own fields as well.
    if (!place || pClass->m_nObjectSize <= 0) return nullptr;
    void* memory = pMalloc->Alloc(SIZE_T(pClass->m_nObjectSize));
    if (!memory) return nullptr;
    CSolGridCell* pCell = place(memory, m_pDataProvider);
    // Assign is virtual, so a derived cell can copy its own data here. The provider was already
    // passed to the constructor; on the route without an allocator it isn't copied, and the caller
    // has to set it.
    pCell->Assign(*this);
    return pCell;
  }
  try {
    CObject* pObject = pClass->CreateObject();
    if (!pObject) return nullptr;
    if (!pObject->IsKindOf(RUNTIME_CLASS(CSolGridCell))) {
      delete pObject;
      return nullptr;
    }
    auto* pCell = static_cast<CSolGridCell*>(pObject);
    pCell->Assign(*this);
    return pCell;
  } catch (CException* e) {
    // MFC exceptions caught by pointer are released through Delete, which knows whether the object
    // was allocated on the heap.
    e->Delete();
    return nullptr;
  }
}

void CSolGridCell::DestroyCell(CSolGridCell* pCell, IMalloc* pMalloc) {
  if (!pCell) return;
  // DidAlloc may also answer 0 (not its block) or -1 (cannot tell); only a definite 1 takes this
  // route. Memory from the allocator must not reach delete, so the destructor is called by hand,
  // and before Free, while the memory is still valid.
  if (pMalloc && pMalloc->DidAlloc(pCell) == 1) {
    pCell->~CSolGridCell();
    pMalloc->Free(pCell);
    return;
  }
  delete pCell;
}

HRESULT CSolGridCell::CompareVariantValues(const VARIANT& left, const VARIANT& right, LCID lcid,
                                           ULONG dwFlags, BOOL bNoFail) {
  const VARIANT* l = &left;
  const VARIANT* r = &right;
  // Bounded: a reference chain of variants could loop.
  for (int i = 0; i < 64 && l->vt == (VT_BYREF | VT_VARIANT) && l->pvarVal; ++i) l = l->pvarVal;
  for (int i = 0; i < 64 && r->vt == (VT_BYREF | VT_VARIANT) && r->pvarVal; ++i) r = r->pvarVal;
  // With the reference flag stripped, a VT_BYREF | VT_I4 and a plain VT_I4 count as the same type.
  // Differing types, such as VT_I2 against VT_I4, go to VarCmp, as do arrays.
  const VARTYPE lt = VARTYPE(l->vt & ~VT_BYREF), rt = VARTYPE(r->vt & ~VT_BYREF);
  if (!(l->vt & VT_ARRAY) && !(r->vt & VT_ARRAY) && lt == rt) {
    const HRESULT plain = CompareSameType(*l, *r, lt);
    if (plain != kAskVarCmp) return plain;
  }
  const VarCmpFn varCmp = FindVarCmp();
  if (!varCmp) return bNoFail ? kVarEqual : kVarNull;
  HRESULT hr = varCmp(const_cast<VARIANT*>(l), const_cast<VARIANT*>(r), lcid, dwFlags);
  // Narrows the answer to less, equal or greater: kVarNull and failure codes become kVarEqual, so
  // Compare can then go on to the styles.
  if (bNoFail && hr != kVarEqual && hr != kVarGreater) hr = hr == kVarLess ? kVarLess : kVarEqual;
  return hr;
}

void CSolGridCell::ResetVarCmpLookup(LPCWSTR lpszModule, LPCSTR lpszFunction) {
  VarCmpLookup& lookup = TheVarCmpLookup();
  // Replacing the whole record clears done and restores the system names, so a null argument means
  // the default. Only the pointers are kept, so the strings passed in must stay valid for as long
  // as they may be looked up.
  lookup = VarCmpLookup();
  if (lpszModule) lookup.module = lpszModule;
  if (lpszFunction) lookup.function = lpszFunction;
}

// Painting, layout and hit testing: CSolGridCellPaint.cpp.

CSize CSolGridCell::GetCheckSize(const CSolGridWnd*, CDC*, LONG, LONG, LONG, LONG, INT, INT, DWORD) const {
  return (GetStyle() & kCheckKindMask) ? CSize(13, 13) : CSize(0, 0);
}

CRect CSolGridCell::GetTextMargins(const CSolGridWnd*, LONG, LONG, INT, INT) const {
  // The gap of 2 on the left separates the text from an icon, so it is dropped when the icon has
  // no width.
  return CRect(GetIconSize().cx >= 1 ? 2 : 0, 0, 0, 0);
}

CRect CSolGridCell::GetTextPadding(const CSolGridWnd*, LONG, LONG, INT, INT) const {
  return CRect(2, 1, 2, 1);
}

CSize CSolGridCell::GetSortArrowSize(const CSolGridWnd*, LONG, LONG, INT nColType, INT nRowType) const {
  // Arrows belong to outer cells, where the column or row type is nonzero; a cell of the inner
  // area gets no room even with the style bit set.
  return ((nColType != 0 || nRowType != 0) && (GetStyle() & kSortArrow)) ? CSize(14, 14) : CSize(0, 0);
}

CSize CSolGridCell::GetFocusArrowSize(const CSolGridWnd*, LONG, LONG, INT nColType, INT nRowType) const {
  return ((nColType != 0 || nRowType != 0) && (GetStyle() & (kFocusArrowRoom | kFocusArrow))) ? CSize(12, 12)
                                                                                              : CSize(0, 0);
}

void CSolGridCell::GetNumberText(CString& strText, const CSolGridWnd*, LONG, LONG, LONG nColNo, LONG nRowNo,
                                 INT nColType, INT, DWORD) const {
  // Numbers shown start at 1: row 4 in an outer column gives "5". Where both types are nonzero,
  // the row number wins.
  strText.Format(L"%ld", long((nColType != 0 ? nRowNo : nColNo) + 1));
}

UINT CSolGridCell::GetTextFormat(LONG, LONG, LONG, LONG, INT, INT, DWORD, BOOL bHorz, BOOL bVert,
                                 BOOL bSingleLine) const {
  const DWORD style = GetStyle();
  UINT format = 0;
  if (bSingleLine) {
    format |= DT_SINGLELINE | DT_NOPREFIX;
    if (style & kEndEllipsis) format |= DT_END_ELLIPSIS;
  }
  if (bHorz) {
    // kAlignCenter contains the bit of kAlignRight, so the whole masked field is compared; testing
    // single bits would take centred text for right-aligned.
    if ((style & kAlignHorzMask) == kAlignRight) format |= DT_RIGHT;
    if ((style & kAlignHorzMask) == kAlignCenter) format |= DT_CENTER;
  }
  if (bVert) {
    const DWORD vert = style & kAlignVertMask;
    if (vert == kAlignBottom) format |= DT_BOTTOM;
    // Both 0 and the full mask mean centred. kAlignTop adds nothing, since DT_TOP is 0. DrawText
    // honours DT_VCENTER and DT_BOTTOM only together with DT_SINGLELINE.
    if (vert == 0 || vert == kAlignVertMask) format |= DT_VCENTER;
  }
  return format;
}

// Interaction.

void CSolGridCell::OnHover(CSolGridWnd&, const GridHitTestRecord&, BOOL, BOOL) {}

// OnClick, SetCheck, OnKey, OnButtonRepeat, OnButtonClick, ShowTooltip:
// CSolGridCellInteraction.cpp.

BOOL CSolGridCell::GetButtonInfo(INT nButtonType, BOOL* pbEnabled, BOOL* pbPressed, BOOL* pbStayPressed,
                                 UINT* pnTimerElapseValue) const {
  struct Button {
    DWORD exists, pressed;
    bool stayPressed;
    UINT repeat;
  };
  // Indexed by button type, so the order of the rows matters. The two spin buttons exist through
  // one shared style bit but have separate pressed bits.
  static const Button kButtons[] = {
      {kEllipsisButton, kEllipsisPressed, true, 0},
      {kDropDownButton, kDropDownPressed, false, 0},
      {kSpinButtons, kSpinUpPressed, true, 300},
      {kSpinButtons, kSpinDownPressed, true, 300},
  };
  const DWORD style = GetStyle();
  // The range is tested before the table is indexed, so an unknown type simply reports a button
  // that does not exist.
  const bool exists = nButtonType >= 0 && nButtonType < 4 && (style & kButtons[nButtonType].exists);
  BOOL enabled = FALSE, pressed = FALSE, stay = FALSE;
  UINT repeat = 0;
  if (exists) {
    const Button& b = kButtons[nButtonType];
    enabled = !(style & kReadOnly);
    // The spin buttons also depend on whether the value can still move. CanIncrement and
    // CanDecrement return FALSE in this class, so a derived cell must override them for its spin
    // buttons to be enabled.
    if (enabled && nButtonType == 2) enabled = CanIncrement();
    if (enabled && nButtonType == 3) enabled = CanDecrement();
    pressed = (style & b.pressed) != 0;
    stay = b.stayPressed;
    repeat = b.repeat;
  }
  if (pbEnabled) *pbEnabled = enabled;
  if (pbPressed) *pbPressed = pressed;
  if (pbStayPressed) *pbStayPressed = stay;
  if (pnTimerElapseValue) *pnTimerElapseValue = repeat;
  return exists;
}

DWORD CSolGridCell::SetButtonPressed(INT nButtonType, BOOL bPressed) {
  static const DWORD kExists[] = {kEllipsisButton, kDropDownButton, kSpinButtons, kSpinButtons};
  static const DWORD kPressed[] = {kEllipsisPressed, kDropDownPressed, kSpinUpPressed, kSpinDownPressed};
  const DWORD old = GetStyle();
  if (nButtonType < 0 || nButtonType > 3 || !(old & kExists[nButtonType])) return old;
  // Pressing the drop-down button of a cell with style 0x42000000 stores 0x46000000 and returns
  // 0x42000000.
  return ModifyStyle(bPressed ? kPressed[nButtonType] : 0, bPressed ? 0 : kPressed[nButtonType]);
}

BOOL CSolGridCell::CanIncrement() const { return FALSE; }
BOOL CSolGridCell::CanDecrement() const { return FALSE; }
BOOL CSolGridCell::Increment() { return FALSE; }
BOOL CSolGridCell::Decrement() { return FALSE; }

BOOL CSolGridCell::OnSetCursor(CSolGridWnd&, const GridHitTestRecord&) { return FALSE; }

BOOL CSolGridCell::AccessExtent(INT&, BOOL, INT) { return FALSE; }

BOOL CSolGridCell::AccessExtentSpacing(INT&, BOOL, BOOL) { return FALSE; }

// ShowExpandWindow, PaintExpandContent: CSolGridCellPaint.cpp.

INT CSolGridCell::GetIconIndex() const { return m_nIconIndex; }

INT CSolGridCell::SetIconIndex(INT nIconIndex) { return std::exchange(m_nIconIndex, nIconIndex); }

CSolCmdIcon* CSolGridCell::GetIcon() const {
  CSolGridDataProvider* provider = GetDataProvider();
  const INT index = GetIconIndex();
  // An index of -1 means no icon. An index can also fall out of range when icons are removed from
  // the provider, because the cell holds only a number.
  if (!provider || index < 0 || index >= provider->GetIconCount()) return nullptr;
  return provider->GetIcon(index);
}

CSize CSolGridCell::GetIconSize() const {
  CSolCmdIcon* icon = GetIcon();
  // A missing or empty icon has size 0 by 0, which also makes GetTextMargins drop its gap.
  if (!icon || icon->IsEmpty()) return CSize(0, 0);
  return icon->GetSize();
}

// CreateEditor, OnEditorMessage, OnEditorPreTranslate, OnEditorVerifyText, OnEditorComplete:
// CSolGridCellInteraction.cpp.

void CSolGridCell::GetEditorOptions(CSolGridWnd&, BOOL&, BOOL&, COLORREF&, COLORREF&) const {}

WCHAR CSolGridCell::GetPasswordChar(CSolGridWnd&, const GridHitTestRecord&) const { return L'*'; }

HRESULT CSolGridCell::ParseText(LPCWSTR lpszText) const { return lpszText ? S_OK : E_INVALIDARG; }

// ShowDropDownList, OnDropDownListInit, OnDropDownListSelChange, OnDropDownListSelEnd, DrawListItem,
// MeasureListItem: CSolGridCellDropDown.cpp.

BOOL CSolGridCell::OnDropDownListDone(GridDropDownRecord&) { return TRUE; }

CSize CSolGridCell::GetListItemMargins(CListBox&, GridDropDownRecord&) const { return CSize(2, 1); }

void CSolGridCell::GetDropDownListSize(CSize& size, GridDropDownRecord&, HWND) const {
  size = CSize(150, 100);
}

BOOL CSolGridCell::OnDropDownListCancel(CListBox&, GridDropDownRecord&) { return FALSE; }

BOOL CSolGridCell::OnOuterPressBegin(CSolGridWnd&, const GridHitTestRecord&, INT, UINT) { return FALSE; }

void CSolGridCell::OnOuterPressState(CSolGridWnd&, const GridHitTestRecord&, INT, UINT, BOOL) {}

BOOL CSolGridCell::OnOuterPressEnd(CSolGridWnd&, const GridHitTestRecord&, INT, UINT, BOOL, BOOL) {
  return FALSE;
}

BOOL CSolGridCell::OnOuterDragStart(CSolGridWnd&, const GridHitTestRecord&, INT, UINT) { return FALSE; }

BOOL CSolGridCell::OnOuterDrop(CSolGridWnd&, BOOL, const GridHitTestRecord&, const GridHitTestRecord&) {
  return FALSE;
}

BOOL CSolGridCell::OnOuterDropOutside(CSolGridWnd&, const GridHitTestRecord&) { return FALSE; }

BOOL CSolGridCell::IsButtonEnabled(INT nButtonType) const {
  BOOL enabled = FALSE;
  // GetButtonInfo accepts null for the outputs not wanted here.
  return GetButtonInfo(nButtonType, &enabled, nullptr, nullptr, nullptr) && enabled;
}
