// The XML document of a book's form data: the values of the document's form fields held as
// an element tree whose element names follow the parts of the fields' dotted names. Values
// are read and written by paths ("a[0].b[2]", "a.@page"; FormPathRules.h) and form-data files
// or texts are merged in.
//
// Results of the path operations: 1 done (for SetValue 1 + 2k when k elements were created
// on the way); 0 no document (reading) or a parser error (writing); -1 not found (also a
// negative index, and a parser error while reading); -2 the element holds element children,
// not a text; -3 an invalid step or no element where one is needed.
//
// Field names come from documents: indexes are bounded (kMaxFormIndex), merged files get no
// DTDs or external entities, and merging walks at most kMaxMergeDepth levels.
#pragma once

#include "services/xml/CXMLDoc.h"

#include <functional>
#include <string>

// The encoding of new form-data documents.
extern const wchar_t FormXmlEncoding[];

class CFormXMLDoc : public CXMLDoc
{
public:
    CFormXMLDoc();
    ~CFormXMLDoc() override;

    // Paths, values and attribute names may be texts or string-resource numbers.
    int GetValue(LPCWSTR path, CString& value);
    // Creates the document and missing elements on the way.
    int SetValue(LPCWSTR path, LPCWSTR value);
    // The named attribute of the element the path (element steps only) reaches: 1, -1 or -3.
    int ReadValue(LPCWSTR path, LPCWSTR attributeName, CString& value);
    // Without a document, loads the file or text as the document; with one, merges it in
    // (the last of same-named siblings wins, CDATA is skipped, attributes are taken only by
    // elements that exist). The document with a reference for the caller, or null.
    IXMLDOMDocument* LoadFile(LPCWSTR path);
    IXMLDOMDocument* LoadXMLText(LPCWSTR text);
    // An empty document empties the target; otherwise the target receives (or merges in) this
    // document's text. Whether the target has a document then.
    bool CopyTo(CFormXMLDoc* target);

    static constexpr int kMaxMergeDepth = 100;

    // Whether the last LoadFile or LoadXMLText found its source missing or not well-formed
    // (also when a merge then left the document as it was); the parser's reason is then the
    // last error text.
    bool m_parseRefused = false;

private:
    struct Walk;
    // Parses into a new document with parse: without a document it becomes the document,
    // with one it is merged in (a text that does not parse leaves the document as it was).
    IXMLDOMDocument* LoadOrMerge(const std::function<HRESULT(IXMLDOMDocument*, VARIANT_BOOL*)>& parse);
    IXMLDOMDocument* Merge(IXMLDOMDocument* source);
    HRESULT MergeElement(IXMLDOMNode* element, const std::wstring& prefix, int depth);
};
