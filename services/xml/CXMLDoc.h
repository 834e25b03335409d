// One XML document of the system's MSXML 3.0 parser, created through COM: loading from a
// file, wide or narrow text or a byte buffer (its encoding taken from the declaration),
// empty documents with a declaration, UTF-8 and wide serialisation, saving, changing the
// declared encoding, and the last COM error the parser reported. The thread must have
// COM initialised.
#pragma once

#include "platform/mfc/base/CString.h"

#include <msxml2.h>

class CXMLDoc
{
public:
    CXMLDoc();
    virtual ~CXMLDoc();
    CXMLDoc(const CXMLDoc&) = delete;
    CXMLDoc& operator=(const CXMLDoc&) = delete;

    void Close();
    // Every operation that returns the document hands out one reference the caller
    // releases; null when nothing was loaded.
    IXMLDOMDocument* Load(LPCWSTR path);
    IXMLDOMDocument* LoadXML(LPCWSTR text);
    IXMLDOMDocument* LoadText(LPCSTR text);
    IXMLDOMDocument* LoadBuffer(const BYTE* bytes, UINT length);
    IXMLDOMDocument* CreateDocument(LPCWSTR encoding);
    CStringA GetXMLUtf8();
    CString GetXML();
    bool Save(LPCWSTR path);
    // Parser failures are returned, not recorded.
    HRESULT SetEncoding(LPCWSTR encoding);
    void SetComError(HRESULT hr);

    IXMLDOMDocument* m_pDoc = nullptr;
    CString m_strLastError;
    LONG m_lastErrorCode = 0;
    CString m_strEncoding;

protected:
    // A new parser document (asynchronous loading off). Untrusted input gets no validation,
    // no external entities and no DTDs. Null when the parser cannot be made.
    static IXMLDOMDocument* NewParserDocument(bool preserveWhiteSpace, bool untrusted);
    // The document with one more reference for the caller, or null.
    IXMLDOMDocument* Handout();
    // Has doc parse the file at path; ok says whether its text was well-formed.
    static HRESULT ParseFile(IXMLDOMDocument* doc, const CString& path, VARIANT_BOOL* ok);
    // The parser's reason for refusing the source doc was given, as the last error.
    void RecordParseError(IXMLDOMDocument* doc);

private:
    // Releases the document and makes a new parser object with the given options.
    bool MakeDocument(bool preserveWhiteSpace, bool bufferLoad);
    // Records hr, closes the document; returns null.
    IXMLDOMDocument* Fail(HRESULT hr);
    // What parsing into the document made for it gave: the document handed out, or null (a
    // parser failure recorded; a text that does not parse closed, the parser's reason recorded).
    IXMLDOMDocument* Parsed(HRESULT hr, VARIANT_BOOL ok);
    // The document's text into xml (the caller frees it); false, a failure recorded, when
    // there is none.
    bool SerializeTo(BSTR* xml);
    IXMLDOMDocument* LoadParsedText(const CString& text);
    IXMLDOMDocument* LoadEucKr(const char* bytes, UINT length);
};
