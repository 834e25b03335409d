/*
 * Wraps one COM element and moves its attributes in and out as text. The typed getters read
 * through the text getter and leave the conversion to shared rule functions, while the typed
 * setters format their value and pass it to SetAttribute. The wrapper holds its own reference from
 * construction to destruction, so the caller keeps and releases its own.
 */
#include "services/xml/CXMLElement.h"

#include "services/settings/SettingsRules.h"
#include "services/xml/XmlRules.h"

CXMLElement::CXMLElement(IXMLDOMElement* element) : m_pElement(element)
{
    if (m_pElement)
        m_pElement->AddRef();
}

CXMLElement::~CXMLElement()
{
    if (m_pElement)
        m_pElement->Release();
}

HRESULT CXMLElement::GetAttribute(LPCWSTR name, CString& value) const
{
    value.Empty();
    if (!m_pElement)
        return E_POINTER;
    BSTR bname = ::SysAllocString(name ? name : L"");
    VARIANT v;
    ::VariantInit(&v);
    const HRESULT hr = m_pElement->getAttribute(bname, &v);
    ::SysFreeString(bname);
    // A missing attribute also counts as success (S_FALSE) but carries no string, so the variant's
    // type decides whether value stays empty.
    if (SUCCEEDED(hr) && v.vt == VT_BSTR && v.bstrVal)
        value = CString(v.bstrVal, static_cast<int>(::SysStringLen(v.bstrVal)));
    ::VariantClear(&v);
    return hr;
}

CString CXMLElement::GetAttribute(LPCWSTR name) const
{
    CString value;
    // The HRESULT is dropped here: a null element, a parser failure and a missing attribute all
    // read as empty text.
    GetAttribute(name, value);
    return value;
}

int CXMLElement::GetAttributeInt(LPCWSTR name) const
{
    const CString value = GetAttribute(name);
    return kv::settings::readDecimalInt(std::wstring_view(value, value.GetLength()));
}

double CXMLElement::GetAttributeDouble(LPCWSTR name) const
{
    const CString value = GetAttribute(name);
    return kv::xml::attributeDouble(std::wstring_view(value, value.GetLength()));
}

bool CXMLElement::GetAttributeBool(LPCWSTR name) const
{
    const CString value = GetAttribute(name);
    return kv::xml::attributeBool(std::wstring_view(value, value.GetLength()));
}

HRESULT CXMLElement::SetAttribute(LPCWSTR name, LPCWSTR text)
{
    if (!m_pElement)
        return E_POINTER;
    BSTR bname = ::SysAllocString(name ? name : L"");
    VARIANT v;
    ::VariantInit(&v);
    v.vt = VT_BSTR;
    // The variant owns this string and VariantClear frees it; only the name needs its own
    // SysFreeString.
    v.bstrVal = ::SysAllocString(text ? text : L"");
    const HRESULT hr = m_pElement->setAttribute(bname, v);
    ::VariantClear(&v);
    ::SysFreeString(bname);
    return hr;
}

HRESULT CXMLElement::SetAttributeInt(LPCWSTR name, long value)
{
    CString text;
    text.Format(L"%ld", value);
    return SetAttribute(name, text);
}

HRESULT CXMLElement::SetAttributeDouble(LPCWSTR name, double value)
{
    CString format;
    // Builds the format "%.3f" first, so 1.5 is stored as "1.500".
    format.Format(L"%%.%df", 3);
    CString text;
    text.Format(format, value);
    return SetAttribute(name, text);
}

HRESULT CXMLElement::SetAttributeBool(LPCWSTR name, bool flag)
{
    return SetAttribute(name, flag ? L"Y" : L"N");
}
