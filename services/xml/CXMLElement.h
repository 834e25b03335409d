// One element of a parser document with its attributes as text, integers, real numbers
// and yes/no values. Parser failures are returned as HRESULTs; a wrapper without an
// element answers E_POINTER.
#pragma once

#include "platform/mfc/base/CString.h"

#include <msxml2.h>

class CXMLElement
{
public:
    explicit CXMLElement(IXMLDOMElement* element);
    virtual ~CXMLElement();
    CXMLElement(const CXMLElement&) = delete;
    CXMLElement& operator=(const CXMLElement&) = delete;

    // Empty text (and S_FALSE) when the attribute is missing.
    HRESULT GetAttribute(LPCWSTR name, CString& value) const;
    CString GetAttribute(LPCWSTR name) const;
    int GetAttributeInt(LPCWSTR name) const;
    double GetAttributeDouble(LPCWSTR name) const;
    bool GetAttributeBool(LPCWSTR name) const;
    HRESULT SetAttribute(LPCWSTR name, LPCWSTR text);
    HRESULT SetAttributeInt(LPCWSTR name, long value);
    HRESULT SetAttributeDouble(LPCWSTR name, double value);
    HRESULT SetAttributeBool(LPCWSTR name, bool flag);

    IXMLDOMElement* m_pElement;
};
