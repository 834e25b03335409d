/*
 * Implements cells that hold their text either in a string member or in a buffer allocated and
 * freed by the data provider. Both load through one helper that reads the base form and the text
 * together, and the text is stored only after that succeeds. SetText is where the provider form
 * swaps its buffer, so it needs a provider for as long as its text is to change or be freed. The
 * header cell adds extents to that form and undoes a load that fails after the text was replaced.
 * Runtime-class records and placement functions allow the cells to be created by class.
 */
#include "toolkit/grid/cells/CSolGridCellString.h"

#include <cwchar>
#include <utility>

#include "platform/mfc/base/CArchive.h"
#include "platform/mfc/base/CException.h"
#include "toolkit/grid/cells/GridCellLoad.h"
#include "toolkit/grid/data/CSolGridDataProvider.h"

// Each runtime base must match the C++ base, or IsKindOf and typed archive reads would give wrong
// answers for these cells.
IMPLEMENT_SERIAL(CSolGridCellString, CSolGridCell, 1)
IMPLEMENT_SOL_GRID_CELL_PLACEMENT(CSolGridCellString)
IMPLEMENT_SERIAL(CSolGridCellStringDM, CSolGridCell, 1)
IMPLEMENT_SOL_GRID_CELL_PLACEMENT(CSolGridCellStringDM)

namespace {

// A VT_BSTR of the text; left VT_EMPTY when it cannot be made.
void TextVariant(VARIANT& var, LPCWSTR text, size_t length) {
  ::VariantClear(&var);
  // The variant must be initialized by the caller, since clearing it reads its type. An empty text
  // still yields a real BSTR of length 0; the type is set only after the allocation succeeds, so a
  // failure never leaves VT_BSTR with a null pointer.
  BSTR bstr = ::SysAllocStringLen(text, UINT(length));
  if (!bstr) return;
  var.vt = VT_BSTR;
  var.bstrVal = bstr;
}

// Loads the cell's base form and a string: both or neither.
void LoadWithText(CSolGridCell& cell, CArchive& ar, CString& text) {
  // The text goes into the caller's variable, not the cell, so undoing a failure only concerns the
  // base state held by the guard. The qualified Serialize call matters: a virtual call would come
  // back to the derived Serialize that called this helper.
  GridCellLoadGuard guard(cell);
  try {
    cell.CSolGridCell::Serialize(ar);
    ar >> text;
  } catch (CException*) {
    guard.Restore();
    throw;
  }
}

}  // namespace

// The string cell.

CSolGridCellString::CSolGridCellString(CSolGridDataProvider* pDataProvider) : CSolGridCell(pDataProvider) {}

void CSolGridCellString::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    CSolGridCell::Serialize(ar);
    ar << m_strText;
    return;
  }
  CString text;
  LoadWithText(*this, ar, text);
  m_strText = text;
}

BOOL CSolGridCellString::IsEmpty() const { return m_strText.IsEmpty(); }

void CSolGridCellString::Empty() {
  m_strText.Empty();
  CSolGridCell::Empty();
}

void CSolGridCellString::Assign(const CSolGridCell& other) {
  CSolGridCell::Assign(other);
  CString text;
  // GetText is virtual, so a cell of a different type can supply its text. Going through a local
  // string also makes self-assignment harmless.
  other.GetText(text);
  m_strText = text;
}

void CSolGridCellString::GetText(CString& strText) const { strText = m_strText; }

void CSolGridCellString::SetText(LPCWSTR lpszText, DWORD) { m_strText = lpszText ? lpszText : L""; }

void CSolGridCellString::GetVariant(VARIANT& var) const {
  TextVariant(var, m_strText.GetString(), size_t(m_strText.GetLength()));
}

// The provider-text cell.

CSolGridCellStringDM::CSolGridCellStringDM(CSolGridDataProvider* pDataProvider)
    : CSolGridCell(pDataProvider), m_lpszText(nullptr) {}

CSolGridCellStringDM::~CSolGridCellStringDM() {
  // The provider is tested here and FreeText() is not called, because that throws without a
  // provider and a destructor must not throw.
  if (m_lpszText && m_pDataProvider) m_pDataProvider->FreeText(m_lpszText);
  m_lpszText = nullptr;
}

void CSolGridCellStringDM::FreeText() {
  if (!m_lpszText) return;
  // Only the provider can free the buffer, so a held text without a provider is an error, while
  // having no text is fine either way.
  if (!m_pDataProvider) AfxThrowMemoryException();
  m_pDataProvider->FreeText(std::exchange(m_lpszText, nullptr));
}

void CSolGridCellStringDM::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    CSolGridCell::Serialize(ar);
    // Null and empty are both written as "", so a null text comes back as an empty buffer. IsEmpty
    // answers the same for both.
    ar << CString(m_lpszText ? m_lpszText : L"");
    return;
  }
  CString text;
  LoadWithText(*this, ar, text);
  SetText(text.GetString());
}

BOOL CSolGridCellStringDM::IsEmpty() const { return !m_lpszText || !*m_lpszText; }

void CSolGridCellStringDM::Empty() {
  // The text must go first: the base reset drops the provider, and the buffer could not be given
  // back after that.
  FreeText();
  CSolGridCell::Empty();
}

void CSolGridCellStringDM::Assign(const CSolGridCell& other) {
  CSolGridCell::Assign(other);
  if (&other == this) return;
  // A cell that exposes its buffer is copied straight from it; others go through a temporary
  // string. In both cases an empty text is stored as null, so it takes no provider memory.
  if (LPCWSTR buffer = other.GetTextBuffer()) {
    SetText(*buffer ? buffer : nullptr);
    return;
  }
  CString text;
  other.GetText(text);
  SetText(text.IsEmpty() ? nullptr : text.GetString());
}

void CSolGridCellStringDM::GetText(CString& strText) const { strText = m_lpszText ? m_lpszText : L""; }

void CSolGridCellStringDM::SetText(LPCWSTR lpszText, DWORD) {
  // Setting the held pointer again changes nothing; otherwise the same text would be copied and
  // freed for no gain.
  if (lpszText == m_lpszText) return;
  if (!lpszText) {
    FreeText();
    return;
  }
  if (!m_pDataProvider) AfxThrowMemoryException();
  // The copy is made before the old text goes, so a text that lies inside the old buffer is
  // still there to copy.
  size_t length = std::wcslen(lpszText);
  // A length with bit 30 set, such as 0x40000000, is taken as 0 and stores an empty text. A length
  // of 0x3FFFFFFF lacks that bit but exceeds the limit on the next line, so no copy is made and
  // the text becomes null.
  if (length & 0x40000000) length = 0;
  LPWSTR copy = length <= 0x3FFFFFFE ? m_pDataProvider->AllocText(ULONG(length + 1)) : nullptr;
  if (copy) {
    std::wmemcpy(copy, lpszText, length);
    copy[length] = L'\0';
  }
  // The old text is freed even when the allocation failed. The provider was tested above, so
  // FreeText cannot throw its memory exception here and lose the new copy.
  FreeText();
  m_lpszText = copy;
}

void CSolGridCellStringDM::GetVariant(VARIANT& var) const {
  TextVariant(var, m_lpszText ? m_lpszText : L"", m_lpszText ? std::wcslen(m_lpszText) : 0);
}

// The buffer stays the cell's; the pointer is dead after the next text change, Empty or
// destruction.
LPCWSTR CSolGridCellStringDM::GetTextBuffer() const { return m_lpszText; }

// The extent cell over provider text, and the header cell.

template <>
CRuntimeClass CSolGCE<CSolGridCellStringDM>::classCSolGCE = {"CSolGCE<CSolGridCellStringDM>",
                                                             int(sizeof(CSolGCE<CSolGridCellStringDM>)),
                                                             1,
                                                             &CSolGCE<CSolGridCellStringDM>::CreateObject,
                                                             RUNTIME_CLASS(CSolGridCellStringDM),
                                                             nullptr};

namespace {

using CSolGCEStringDM = CSolGCE<CSolGridCellStringDM>;

// Adds the template's hand-written runtime class to the class list, where an archive looks classes
// up by name.
AFX_CLASSINIT g_initGceStringDM(&CSolGCEStringDM::classCSolGCE);

// Builds the cell in memory supplied by the caller, which must be large and aligned enough for the
// extent cell.
CSolGridCell* PlaceGceStringDM(void* pMemory, CSolGridDataProvider* pDataProvider) {
  return new (pMemory) CSolGCEStringDM(pDataProvider);
}

CSolGridCell::PLACEMENT_INIT g_placeGceStringDM(&CSolGCEStringDM::classCSolGCE, PlaceGceStringDM);

}  // namespace

CObject* CSolGridCellHeader::CreateObject() { return new CSolGridCellHeader; }

// The base is the extent cell's record, so IsKindOf holds for the header, the extent cell and the
// provider-text cell alike.
CRuntimeClass CSolGridCellHeader::classCSolGridCellHeader = {"CSolGridCellHeader",
                                                             int(sizeof(CSolGridCellHeader)),
                                                             1,
                                                             &CSolGridCellHeader::CreateObject,
                                                             &CSolGCEStringDM::classCSolGCE,
                                                             nullptr};

static AFX_CLASSINIT _init_CSolGridCellHeader(RUNTIME_CLASS(CSolGridCellHeader));

CRuntimeClass* CSolGridCellHeader::GetRuntimeClass() const { return RUNTIME_CLASS(CSolGridCellHeader); }

CArchive& operator>>(CArchive& ar, CSolGridCellHeader*& pOb) {
  // ReadObject checks the stored object against the given class and throws on a mismatch, which is
  // what makes the static cast valid.
  pOb = static_cast<CSolGridCellHeader*>(ar.ReadObject(RUNTIME_CLASS(CSolGridCellHeader)));
  return ar;
}

IMPLEMENT_SOL_GRID_CELL_PLACEMENT(CSolGridCellHeader)

CSolGridCellHeader::CSolGridCellHeader(CSolGridDataProvider* pDataProvider) : CSolGCEStringDM(pDataProvider) {
  // With a horizontal scroll bar 17 high, the starting extent is 18.
  m_nExtentCurrent = ::GetSystemMetrics(SM_CYHSCROLL) + 1;
  m_nExtentMin = 0;
  m_nExtentMax = 0x7FFF;
  m_nExtentSpacingAfter = 0;
  m_nExtentSpacingBefore = 0;
  ModifyStyle(kEndEllipsis, 0);
}

void CSolGridCellHeader::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    CSolGCEStringDM::Serialize(ar);
    return;
  }
  // The text and extents as they were, put back when the record fails part way.
  GridCellLoadGuard guard(*this);
  // GetText gives "" for both a null and an empty text, so this flag is needed to put back the
  // right one.
  const bool hadText = m_lpszText != nullptr;
  CString text;
  GetText(text);
  const INT extents[5] = {m_nExtentCurrent, m_nExtentMin, m_nExtentMax, m_nExtentSpacingAfter,
                          m_nExtentSpacingBefore};
  try {
    CSolGCEStringDM::Serialize(ar);
  } catch (CException*) {
    guard.Restore();
    try {
      // The failed load may already have replaced the text before it reached the extents.
      // Restoring it can throw as well; that second exception is deleted here so that the rethrow
      // below still passes on the original one.
      SetText(hadText ? text.GetString() : nullptr);
    } catch (CException* e) {
      e->Delete();
    }
    m_nExtentCurrent = extents[0], m_nExtentMin = extents[1], m_nExtentMax = extents[2];
    m_nExtentSpacingAfter = extents[3], m_nExtentSpacingBefore = extents[4];
    throw;
  }
}
