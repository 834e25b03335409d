/*
 * Keeps one automation VARIANT per grid cell and moves it between text, the screen and an archive.
 * Text from SetText is coerced to the type the value already has, while Assign, SetValue and
 * SetVariantType can change that type. Serialize passes the value through WriteValue and
 * ReadValue, which choose raw data, an object or text by the answer of GridVariantDataBytes.
 * Loading an object also depends on a class list shared by all cells, which must be filled before
 * such an archive is read. The cell owns what its VARIANT holds, so a value is cleared before
 * another is written over it.
 */
#include "toolkit/grid/cells/CSolGridCellVariant.h"

#include <objbase.h>
#include <ole2.h>
#include <ocidl.h>

#include <cstring>
#include <vector>

#include "platform/mfc/base/CArchive.h"
#include "platform/mfc/base/CException.h"
#include "toolkit/grid/data/CSolArchiveIStream.h"
#include "toolkit/grid/rules/GridCellRules.h"
#include "toolkit/grid/rules/GridValueForms.h"

// The runtime class registered here is what Assign and Compare test with IsKindOf before they cast
// the other cell.
IMPLEMENT_SERIAL(CSolGridCellVariant, CSolGridCell, 1)
IMPLEMENT_SOL_GRID_CELL_PLACEMENT(CSolGridCellVariant)

using namespace kv::toolkit;

namespace {

// The list is built on first use, so a class may be allowed even while other statics are being
// constructed. It starts empty: until AllowObjectClass is called, only null objects load.
std::vector<CLSID>& AllowedClasses() {
  static std::vector<CLSID> classes;
  return classes;
}

bool IsAllowedClass(REFCLSID clsid) {
  for (const CLSID& c : AllowedClasses())
    if (IsEqualCLSID(c, clsid)) return true;
  return false;
}

// The system's VARIANT functions take their sources as writable pointers.
VARIANT* Source(const VARIANT& var) { return const_cast<VARIANT*>(&var); }

// A failure that leaves no value: VT_ERROR with the code.
void SetError(VARIANT& var, HRESULT hr) {
  // Nothing is freed here, so the VARIANT must not own anything when this is called.
  var.vt = VT_ERROR;
  var.scode = hr;
}

// VariantClear can refuse, for instance for a locked array. The value then becomes VT_ERROR
// instead of VT_EMPTY, and callers that need an empty value must check for that.
void ClearInto(VARIANT& var) {
  const HRESULT hr = ::VariantClear(&var);
  if (FAILED(hr)) SetError(var, hr);
}

// The bytes a step works on: what a reference points at, the whole record of a DECIMAL, else
// the data after the type word.
void* StepData(VARIANT& var) {
  if (var.vt & VT_BYREF) return var.byref;
  // A DECIMAL overlays the whole VARIANT, with the type word in its reserved first field, so its
  // digits do not start at llVal.
  if ((var.vt & VT_TYPEMASK) == VT_DECIMAL) return &var;
  return &var.llVal;
}

// Types whose first data word is a pointer or that own memory.
bool HoldsResource(VARTYPE vt) {
  // The flag bits are tested first because they make the data a pointer whatever the base type is:
  // VT_ARRAY | VT_I4 holds a pointer although VT_I4 alone holds a number.
  if (vt & (VT_BYREF | VT_ARRAY | VT_VECTOR)) return true;
  switch (vt & VT_TYPEMASK) {
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
    case VT_RECORD:
    case VT_VARIANT:
    case VT_LPSTR:
    case VT_LPWSTR:
      return true;
    default:
      return false;
  }
}

// A stream may report success, or S_FALSE, for fewer bytes than asked. Both count as failure here,
// so a caller never goes on with a half-filled buffer.
HRESULT ReadExact(IStream* pStream, void* pv, ULONG cb) {
  ULONG got = 0;
  const HRESULT hr = pStream->Read(pv, cb, &got);
  return hr == S_OK && got == cb ? S_OK : E_FAIL;
}

HRESULT WriteBytes(IStream* pStream, const std::vector<uint8_t>& bytes) {
  ULONG written = 0;
  const HRESULT hr = pStream->Write(bytes.data(), ULONG(bytes.size()), &written);
  if (FAILED(hr)) return hr;
  // A short write that the stream calls a success is still turned into an error.
  return written == bytes.size() ? S_OK : STG_E_MEDIUMFULL;
}

// VT_EMPTY's form: the type and an empty text.
HRESULT WriteEmptyForm(IStream* pStream) {
  std::vector<uint8_t> bytes;
  AppendGridVariantText(bytes, VT_EMPTY, u"", 0);
  return WriteBytes(pStream, bytes);
}

HRESULT WriteText(IStream* pStream, VARTYPE vt, BSTR bstr) {
  std::vector<uint8_t> bytes;
  // The length comes from the BSTR's own prefix, so nulls inside the text are kept. A null BSTR
  // passes length 0 with a null pointer and is stored with count 0, whereas an empty text has
  // count 2 for its terminator.
  AppendGridVariantText(bytes, vt, reinterpret_cast<const char16_t*>(bstr), bstr ? ::SysStringLen(bstr) : 0);
  return WriteBytes(pStream, bytes);
}

HRESULT WriteObject(IStream* pStream, VARTYPE vt, IUnknown* pUnknown) {
  std::vector<uint8_t> bytes;
  if (!pUnknown) {
    AppendGridVariantNullObject(bytes, vt);
    return WriteBytes(pStream, bytes);
  }
  // IPersistStream is tried first and IPersistStreamInit second, and ReadObject asks in the same
  // order. Both branches write the type word, the class id and then the object's data.
  IPersistStream* pPersist = nullptr;
  HRESULT hr = pUnknown->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&pPersist));
  if (SUCCEEDED(hr) && pPersist) {
    AppendGridVariantData(bytes, vt, nullptr);
    hr = WriteBytes(pStream, bytes);
    // OleSaveToStream writes the class id itself before saving; the other branch has to do that
    // with WriteClassStm.
    if (SUCCEEDED(hr)) hr = ::OleSaveToStream(pPersist, pStream);
    pPersist->Release();
    return hr;
  }
  IPersistStreamInit* pInit = nullptr;
  hr = pUnknown->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&pInit));
  if (SUCCEEDED(hr) && pInit) {
    // The class id is fetched before anything is written, so an object that cannot name its class
    // puts nothing in the stream.
    CLSID clsid = CLSID_NULL;
    hr = pInit->GetClassID(&clsid);
    if (SUCCEEDED(hr)) {
      AppendGridVariantData(bytes, vt, nullptr);
      hr = WriteBytes(pStream, bytes);
    }
    if (SUCCEEDED(hr)) hr = ::WriteClassStm(pStream, clsid);
    if (SUCCEEDED(hr)) hr = pInit->Save(pStream, TRUE);
    pInit->Release();
    return hr;
  }
  // An object that cannot persist itself leaves no partial record: the value is stored empty.
  const HRESULT stored = WriteEmptyForm(pStream);
  // The caller gets a failure code even when the empty form was written in full. E_NOINTERFACE
  // covers a query that succeeded but gave no pointer.
  return FAILED(stored) ? stored : (FAILED(hr) ? hr : E_NOINTERFACE);
}

HRESULT ReadObject(IStream* pStream, VARTYPE vt, VARIANT& var) {
  CLSID clsid;
  if (FAILED(ReadExact(pStream, &clsid, sizeof clsid))) return E_FAIL;
  // The null class stands for a null pointer, and the type is kept: a stored VT_DISPATCH without
  // an object comes back as VT_DISPATCH. This test precedes the class list, so such values load
  // with an empty list too.
  if (IsEqualCLSID(clsid, CLSID_NULL)) {
    var.vt = vt;
    var.punkVal = nullptr;
    return S_OK;
  }
  // The check has to come before CoCreateInstance, since creating the object already runs code of
  // its class.
  if (!IsAllowedClass(clsid)) return E_ACCESSDENIED;
  IUnknown* pUnknown = nullptr;
  HRESULT hr = ::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, IID_IUnknown,
                                  reinterpret_cast<void**>(&pUnknown));
  if (FAILED(hr) || !pUnknown) return FAILED(hr) ? hr : E_FAIL;
  IPersistStream* pPersist = nullptr;
  IPersistStreamInit* pInit = nullptr;
  if (SUCCEEDED(pUnknown->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&pPersist))) &&
      pPersist) {
    hr = pPersist->Load(pStream);
    pPersist->Release();
  } else if (SUCCEEDED(pUnknown->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&pInit))) &&
             pInit) {
    hr = pInit->Load(pStream);
    pInit->Release();
  } else {
    hr = E_NOINTERFACE;
  }
  IUnknown* pResult = nullptr;
  // The union keeps IUnknown and IDispatch pointers in the same place, so the interface must match
  // the type word: a VT_DISPATCH value needs a real IDispatch pointer. The reference gained here
  // passes to var, and the one from creation is released.
  if (SUCCEEDED(hr))
    hr = pUnknown->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown,
                                  reinterpret_cast<void**>(&pResult));
  pUnknown->Release();
  if (FAILED(hr)) return hr;
  var.vt = vt;
  var.punkVal = pResult;
  return S_OK;
}

}  // namespace

// The VARIANT must be initialised before any other method runs, because VariantClear acts on
// whatever the type word says.
CSolGridCellVariant::CSolGridCellVariant(CSolGridDataProvider* pDataProvider) : CSolGridCell(pDataProvider) {
  ::VariantInit(&m_var);
}

CSolGridCellVariant::~CSolGridCellVariant() { ::VariantClear(&m_var); }

void CSolGridCellVariant::AllowObjectClass(REFCLSID clsid) {
  if (!IsAllowedClass(clsid)) AllowedClasses().push_back(clsid);
}

// Objects already loaded stay as they are; only later loads are affected.
void CSolGridCellVariant::DisallowObjectClasses() { AllowedClasses().clear(); }

HRESULT CSolGridCellVariant::WriteValue(IStream* pStream, const VARIANT& var) {
  if (!pStream) return E_POINTER;
  // A text is written as it is: a copy would turn a null text into an empty one.
  if (var.vt == VT_BSTR) return WriteText(pStream, VT_BSTR, var.bstrVal);
  // A reference to a text is stored as a plain VT_BSTR, since a pointer has no meaning in an
  // archive.
  if (var.vt == (VT_BSTR | VT_BYREF))
    return WriteText(pStream, VT_BSTR, var.pbstrVal ? *var.pbstrVal : nullptr);
  VARIANT value;
  ::VariantInit(&value);
  // VariantCopyInd follows a reference and copies what it points at, so the rest of the method
  // deals with a value of its own. Arrays survive that step and are sent to the empty form here.
  if (FAILED(::VariantCopyInd(&value, Source(var))) || (value.vt & (VT_ARRAY | VT_VECTOR | VT_BYREF))) {
    ::VariantClear(&value);
    return WriteEmptyForm(pStream);
  }
  HRESULT hr;
  // A positive count means raw data of that size, a negative one an object, and zero a value
  // stored as text.
  const int bytes = GridVariantDataBytes(value.vt);
  if (bytes > 0) {
    std::vector<uint8_t> out;
    AppendGridVariantData(out, value.vt, &value.llVal);
    hr = WriteBytes(pStream, out);
  } else if (bytes < 0) {
    hr = WriteObject(pStream, value.vt, value.punkVal);
  } else if (value.vt == VT_BSTR) {
    // Texts held directly were handled above; this one comes from a VARIANT reference that
    // VariantCopyInd has followed.
    hr = WriteText(pStream, VT_BSTR, value.bstrVal);
  } else {
    VARIANT text;
    ::VariantInit(&text);
    if (SUCCEEDED(::VariantChangeType(&text, &value, VARIANT_NOVALUEPROP, VT_BSTR)) && text.vt == VT_BSTR)
      hr = WriteText(pStream, value.vt, text.bstrVal);
    else
      hr = WriteEmptyForm(pStream);
    ::VariantClear(&text);
  }
  ::VariantClear(&value);
  return hr;
}

HRESULT CSolGridCellVariant::ReadValue(IStream* pStream, VARIANT& var, ULONGLONG nBytesLeft) {
  ::VariantClear(&var);
  ::VariantInit(&var);
  // The value is cleared before this test, so a failure here also leaves it empty. The caller must
  // pass an initialised VARIANT.
  if (!pStream) return E_POINTER;
  VARTYPE vt = 0;
  if (FAILED(ReadExact(pStream, &vt, sizeof vt))) return E_FAIL;
  // The subtraction stops at zero; with an unsigned count, 1 - 2 would wrap to a huge number and
  // let any text length pass.
  nBytesLeft = nBytesLeft >= 2 ? nBytesLeft - 2 : 0;
  const int bytes = GridVariantDataBytes(vt);
  if (bytes > 0) {
    VARIANT value;
    ::VariantInit(&value);
    if (FAILED(ReadExact(pStream, &value.llVal, ULONG(bytes)))) return E_FAIL;
    // The type is set only after all the data has arrived, so a short read leaves var untouched
    // and empty.
    value.vt = vt;
    var = value;
    return S_OK;
  }
  if (bytes < 0) return ReadObject(pStream, vt, var);
  DWORD count = 0;
  if (FAILED(ReadExact(pStream, &count, sizeof count))) return E_FAIL;
  nBytesLeft = nBytesLeft >= 4 ? nBytesLeft - 4 : 0;
  // The count is checked before it is used for an allocation. A count of 0, an odd count or one
  // above the bytes left is refused.
  if (!GridVariantTextCountFits(count, nBytesLeft)) return E_FAIL;
  // The count includes the two bytes of the terminator, which SysAllocStringByteLen adds on its
  // own. For "ab" the count is 6: 4 bytes are requested and the read of 6 fills text and
  // terminator.
  BSTR bstr = ::SysAllocStringByteLen(nullptr, UINT(count - 2));
  if (!bstr) return E_OUTOFMEMORY;
  if (FAILED(ReadExact(pStream, bstr, count))) {
    ::SysFreeString(bstr);
    return E_FAIL;
  }
  VARIANT text;
  text.vt = VT_BSTR;
  text.bstrVal = bstr;
  if (vt == VT_BSTR) {
    // The BSTR changes owner here, so text must not be cleared on this path.
    var = text;
    return S_OK;
  }
  const HRESULT hr = ::VariantChangeType(&var, &text, 0, vt);
  ::VariantClear(&text);
  if (FAILED(hr)) {
    ::VariantClear(&var);
    ::VariantInit(&var);
  }
  return hr;
}

void CSolGridCellVariant::Serialize(CArchive& ar) {
  CSolGridCell::Serialize(ar);
  // Taken after the base fields are read, so it counts only what follows them.
  const ULONGLONG left = ar.IsLoading() ? ar.GetBytesLeft() : 0;
  auto* stream = new CSolArchiveIStream(&ar, FALSE);
  if (ar.IsStoring()) {
    WriteValue(stream, m_var);
  } else {
    VARIANT value;
    ::VariantInit(&value);
    // The result is not passed on: a failed read leaves value empty, and that empty value replaces
    // the old one.
    ReadValue(stream, value, left);
    ClearInto(m_var);
    m_var = value;
  }
  stream->Release();
}

BOOL CSolGridCellVariant::IsEmpty() const { return m_var.vt == VT_EMPTY; }

void CSolGridCellVariant::Empty() {
  CSolGridCell::Empty();
  ClearInto(m_var);
}

void CSolGridCellVariant::Assign(const CSolGridCell& other) {
  if (&other == this) return;
  if (other.IsKindOf(RUNTIME_CLASS(CSolGridCellVariant))) {
    CSolGridCell::Assign(other);
    ClearInto(m_var);
    // A failed copy shows as VT_ERROR with the code, as the old value is already gone.
    const HRESULT hr = ::VariantCopy(&m_var, Source(static_cast<const CSolGridCellVariant&>(other).m_var));
    if (FAILED(hr)) SetError(m_var, hr);
    return;
  }
  CSolGridCell::Empty();
  ClearInto(m_var);
  CSolGridCell::Assign(other);
  CString text;
  // The source's own buffer is preferred. Only without one is GetText asked, and an empty answer
  // then leaves this cell VT_EMPTY, while an empty buffer gives an empty VT_BSTR.
  LPCWSTR source = other.GetTextBuffer();
  if (!source) {
    other.GetText(text);
    if (text.IsEmpty()) return;
    source = text.GetString();
  }
  BSTR bstr = ::SysAllocString(source);
  if (!bstr) {
    SetError(m_var, E_OUTOFMEMORY);
    return;
  }
  m_var.vt = VT_BSTR;
  m_var.bstrVal = bstr;
}

int CSolGridCellVariant::Compare(const CSolGridCell& other, DWORD dwStyleMask, DWORD dwStyleExMask) const {
  if (!other.IsKindOf(RUNTIME_CLASS(CSolGridCellVariant)))
    return CSolGridCell::Compare(other, dwStyleMask, dwStyleExMask);
  // Values decide first. Any result other than less or greater, such as equal, falls through to
  // the styles.
  const HRESULT cmp = CompareVariantValues(m_var, static_cast<const CSolGridCellVariant&>(other).m_var,
                                           LOCALE_USER_DEFAULT, 0, TRUE);
  if (cmp == kVarLess) return -1;
  if (cmp == kVarGreater) return 1;
  return CompareStyles(other, dwStyleMask, dwStyleExMask);
}

void CSolGridCellVariant::GetText(CString& strText) const {
  strText.Empty();
  if (m_var.vt == VT_BSTR) {
    // The length is passed explicitly so that nulls inside the text do not cut it short.
    if (m_var.bstrVal) strText = CString(m_var.bstrVal, int(::SysStringLen(m_var.bstrVal)));
    return;
  }
  if (m_var.vt == (VT_BSTR | VT_BYREF)) {
    if (m_var.pbstrVal && *m_var.pbstrVal)
      strText = CString(*m_var.pbstrVal, int(::SysStringLen(*m_var.pbstrVal)));
    return;
  }
  VARIANT text;
  ::VariantInit(&text);
  // A value with no text form, such as VT_NULL, simply gives an empty string.
  if (SUCCEEDED(::VariantChangeType(&text, Source(m_var), 0, VT_BSTR)) && text.vt == VT_BSTR && text.bstrVal)
    strText = CString(text.bstrVal, int(::SysStringLen(text.bstrVal)));
  ::VariantClear(&text);
}

void CSolGridCellVariant::SetText(LPCWSTR lpszText, DWORD dwFlags) {
  if (dwFlags & kSetAsText) {
    ClearInto(m_var);
    // A successful clear leaves VT_EMPTY, even for a value that was VT_ERROR, so this catches only
    // a clear that failed.
    if (m_var.vt == VT_ERROR) return;
    BSTR bstr = lpszText ? ::SysAllocString(lpszText) : nullptr;
    if (lpszText && !bstr) {
      SetError(m_var, E_OUTOFMEMORY);
      return;
    }
    m_var.vt = VT_BSTR;
    m_var.bstrVal = bstr;
    return;
  }
  VARIANT text;
  text.vt = VT_BSTR;
  text.bstrVal = ::SysAllocString(lpszText ? lpszText : L"");
  if (!text.bstrVal) return;
  VARIANT value;
  ::VariantInit(&value);
  // The conversion goes to a separate value so that a refused text changes nothing. With VT_I4 7
  // in the cell, "12" gives 12, and "x" after that leaves 12.
  if (SUCCEEDED(::VariantChangeType(&value, &text, 0, m_var.vt))) {
    ClearInto(m_var);
    m_var = value;
  } else {
    ::VariantClear(&value);
  }
  ::VariantClear(&text);
}

void CSolGridCellVariant::GetVariant(VARIANT& var) const {
  ::VariantClear(&var);
  ::VariantInit(&var);
  if (m_var.vt == VT_EMPTY) return;
  // A failed copy gives the caller an empty value, with no other sign of the failure.
  if (FAILED(::VariantCopy(&var, Source(m_var)))) ::VariantInit(&var);
}

HRESULT CSolGridCellVariant::SetValue(const VARIANT& var) {
  VARIANT copy;
  ::VariantInit(&copy);
  // The copy is made before the old value is cleared, so passing the cell's own value works.
  // VariantCopy copies a VT_BYREF value as the pointer only: its target must outlive the cell's
  // use of it.
  const HRESULT hr = ::VariantCopy(&copy, Source(var));
  if (FAILED(hr)) return hr;
  ClearInto(m_var);
  m_var = copy;
  return S_OK;
}

UINT CSolGridCellVariant::GetTextFormat(LONG nVisibleColNo, LONG nVisibleRowNo, LONG nColNo, LONG nRowNo,
                                        INT nColType, INT nRowType, DWORD dwAreaFlags, BOOL bHorz, BOOL bVert,
                                        BOOL bSingleLine) const {
  UINT format = 0;
  const DWORD style = GetStyle();
  // Alignment by type applies only when the style sets no horizontal alignment. Clearing bHorz
  // afterwards stops the base class from adding its own.
  if (bVert && bHorz && (style & kAlignHorzMask) == 0) {
    VARTYPE vt = m_var.vt;
    // A reference to a VARIANT is aligned by the type it points at, one level deep.
    if (vt == (VT_BYREF | VT_VARIANT) && m_var.pvarVal) vt = m_var.pvarVal->vt;
    format |= GridVariantTextFormat(0, vt, true, true, false) & (kDtRight | kDtCenter);
    bHorz = FALSE;
  }
  if (bVert && (style & kAlignVertMask) == 0) {
    format |= DT_VCENTER;
    bVert = FALSE;
  }
  return format | CSolGridCell::GetTextFormat(nVisibleColNo, nVisibleRowNo, nColNo, nRowNo, nColType,
                                              nRowType, dwAreaFlags, bHorz, bVert, bSingleLine);
}

BOOL CSolGridCellVariant::CanStep(BOOL bUp) const {
  // The read-only style is tested here and not in Step.
  if (GetStyle() & kReadOnly) return FALSE;
  VARIANT& var = const_cast<VARIANT&>(m_var);
  return CanStepGridVariant(var.vt, StepData(var), bUp != FALSE);
}

BOOL CSolGridCellVariant::Step(BOOL bUp) {
  // A value at its limit is left there rather than wrapped.
  if (!CanStepGridVariant(m_var.vt, StepData(m_var), bUp != FALSE)) return FALSE;
  return StepGridVariant(m_var.vt, StepData(m_var), bUp != FALSE);
}

BOOL CSolGridCellVariant::CanIncrement() const { return CanStep(TRUE); }

BOOL CSolGridCellVariant::CanDecrement() const { return CanStep(FALSE); }

BOOL CSolGridCellVariant::Increment() { return Step(TRUE); }

BOOL CSolGridCellVariant::Decrement() { return Step(FALSE); }

HRESULT CSolGridCellVariant::ParseText(LPCWSTR lpszText) const {
  if (!lpszText) return E_INVALIDARG;
  // A text cell takes any text. An empty cell accepts it here too, although SetText without
  // kSetAsText leaves it empty.
  if (m_var.vt == VT_BSTR || m_var.vt == VT_EMPTY) return S_OK;
  VARIANT text;
  text.vt = VT_BSTR;
  text.bstrVal = ::SysAllocString(lpszText);
  if (!text.bstrVal) return E_OUTOFMEMORY;
  VARIANT scratch;
  ::VariantInit(&scratch);
  // The same conversion as in SetText, but into a scratch value, so the cell does not change.
  const HRESULT hr = ::VariantChangeType(&scratch, &text, 0, m_var.vt);
  ::VariantClear(&scratch);
  ::VariantClear(&text);
  return hr;
}

void CSolGridCellVariant::SetVariantType(LONG nValue, VARTYPE vt) {
  vt = VARTYPE(vt & ~VT_BYREF);
  // A value that owns memory is always cleared first, and a pointer type gets no number
  // written over its pointer.
  if (vt != m_var.vt || HoldsResource(m_var.vt)) {
    ClearInto(m_var);
    // All 64 bits are zeroed, so a pointer type starts as null and a wider number has no leftovers
    // in its upper half.
    m_var.llVal = 0;
    m_var.vt = vt;
  }
  if (!HoldsResource(vt)) m_var.lVal = nValue;
}
