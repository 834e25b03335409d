/*
 * Keeps one MSXML document and moves it between files, byte buffers, text and callers. The loaders
 * replace the held document with a fresh parser object, parse into it and pass the outcome to
 * Parsed, which hands out a reference or records the reason and closes. The object keeps its own
 * reference, so a caller releases what it receives without ending the object's hold. The last
 * error and the remembered encoding name are shared state: Close empties the name but leaves the
 * error for whoever reports it.
 */
#include "services/xml/CXMLDoc.h"
#include "services/text/WideCString.h"

#include "platform/mfc/base/StringConversion.h"
#include "services/files/FileRules.h"
#include "services/files/FileUtils.h"
#include "services/xml/XmlRules.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The parser's class and its second document interface (the import library has neither).
const CLSID kClsidDomDocument30 = {
    0xF5078F32, 0xC551, 0x11D3, {0x89, 0xB9, 0x00, 0x00, 0xF8, 0x1F, 0xE2, 0x21}};
const IID kIidXmlDomDocument2 = {
    0x2933BF95, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

const UINT kEucKrCodePage = 949;

// A BSTR that frees itself.
struct Bstr
{
    // May also be filled through its address, as GetXML does with SerializeTo; the destructor then
    // frees what the parser allocated.
    BSTR s = nullptr;
    Bstr() = default;
    explicit Bstr(LPCWSTR text) : s(::SysAllocString(text ? text : L"")) {}
    Bstr(const wchar_t* text, UINT length) : s(::SysAllocStringLen(text, length)) {}
    ~Bstr() { ::SysFreeString(s); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
};

// A VARIANT holding a copy of a text as a BSTR: the file name the parser loads or saves.
struct BstrVariant
{
    VARIANT v;
    explicit BstrVariant(LPCWSTR text)
    {
        ::VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = ::SysAllocString(text);
    }
    // VariantClear frees the BSTR because vt says VT_BSTR, so the text must outlive the parser
    // call that uses v.
    ~BstrVariant() { ::VariantClear(&v); }
    BstrVariant(const BstrVariant&) = delete;
    BstrVariant& operator=(const BstrVariant&) = delete;
};

// The first conversion call only measures, the second fills. Because the length is passed
// explicitly, no terminator is needed or counted. In code page 949 the bytes B0 A1 measure as one
// character, U+AC00. Empty or unconvertible input gives an empty text.
CString Widen(const char* bytes, UINT length, UINT codePage)
{
    if (length == 0)
        return CString();
    const int n = ::MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(length), nullptr, 0);
    if (n <= 0)
        return CString();
    std::vector<wchar_t> wide(static_cast<size_t>(n));
    ::MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(length), wide.data(), n);
    return CString(wide.data(), n);
}

std::string Utf8(const wchar_t* text, int length)
{
    if (length <= 0)
        return std::string();
    // Measures first, as Widen does: U+AC00 needs three bytes, EA B0 80. The last two arguments
    // have to be null for CP_UTF8, or the call fails.
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), n, nullptr, nullptr);
    return out;
}

using kv::services::ToCString;

}  // namespace

CXMLDoc::CXMLDoc() = default;

CXMLDoc::~CXMLDoc()
{
    // Drops only this object's reference; a document that was handed out lives on until its holder
    // releases it.
    Close();
}

void CXMLDoc::Close()
{
    if (m_pDoc) {
        m_pDoc->Release();
        m_pDoc = nullptr;
    }
    m_strEncoding.Empty();
}

IXMLDOMDocument* CXMLDoc::Handout()
{
    // The added reference belongs to the caller. Without it, the caller's Release would take away
    // the one m_pDoc stands for.
    if (m_pDoc)
        m_pDoc->AddRef();
    return m_pDoc;
}

IXMLDOMDocument* CXMLDoc::Fail(HRESULT hr)
{
    // Recorded before Close, so that releasing the document cannot disturb the thread's COM error
    // object first.
    SetComError(hr);
    Close();
    return nullptr;
}

void CXMLDoc::SetComError(HRESULT hr)
{
    LPWSTR message = nullptr;
    ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                         FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<LPWSTR>(&message), 0, nullptr);
    CString description;
    IErrorInfo* info = nullptr;
    // GetErrorInfo takes the pending error object away from the thread, so its description can be
    // fetched only once.
    if (::GetErrorInfo(0, &info) == S_OK && info) {
        BSTR text = nullptr;
        if (SUCCEEDED(info->GetDescription(&text)) && text)
            description = text;
        ::SysFreeString(text);
        info->Release();
    }
    // E_FAIL, for example, starts the text with "(80004005)", followed by the system's message
    // when there is one. The COM description goes on the next line.
    m_strLastError.Format(L"(%08lx)%s\n", static_cast<unsigned long>(hr), message ? message : L"");
    m_strLastError += description;
    m_strLastError += L"\n";
    if (message)
        ::LocalFree(message);
    m_lastErrorCode = hr;
}

// The caller owns the one reference returned, or gets null when the parser cannot be created. COM
// must already be initialised on the calling thread.
IXMLDOMDocument* CXMLDoc::NewParserDocument(bool preserveWhiteSpace, bool untrusted)
{
    IXMLDOMDocument* doc = nullptr;
    if (FAILED(::CoCreateInstance(kClsidDomDocument30, nullptr, CLSCTX_ALL, IID_IXMLDOMDocument,
                                  reinterpret_cast<void**>(&doc))) ||
        !doc)
        return nullptr;
    // With synchronous loading, load and loadXML return after parsing has ended. The success flag
    // and parse error are then final, and LoadBuffer can delete its temporary file straight away.
    doc->put_async(VARIANT_FALSE);
    doc->put_preserveWhiteSpace(preserveWhiteSpace ? VARIANT_TRUE : VARIANT_FALSE);
    if (untrusted) {
        doc->put_validateOnParse(VARIANT_FALSE);
        // Buffers come from documents and servers: no external entities, no DTDs.
        doc->put_resolveExternals(VARIANT_FALSE);
        IXMLDOMDocument2* doc2 = nullptr;
        if (SUCCEEDED(doc->QueryInterface(kIidXmlDomDocument2, reinterpret_cast<void**>(&doc2))) && doc2) {
            Bstr name(L"ProhibitDTD");
            VARIANT on;
            ::VariantInit(&on);
            on.vt = VT_BOOL;
            on.boolVal = VARIANT_TRUE;
            doc2->setProperty(name.s, on);
            doc2->Release();
        }
    }
    return doc;
}

bool CXMLDoc::MakeDocument(bool preserveWhiteSpace, bool bufferLoad)
{
    // The old document goes first, so a failed creation leaves none at all. This also empties
    // m_strEncoding, so a name to be remembered has to be set afterwards.
    Close();
    m_pDoc = NewParserDocument(preserveWhiteSpace, bufferLoad);
    return m_pDoc != nullptr;
}

IXMLDOMDocument* CXMLDoc::Load(LPCWSTR path)
{
    Close();
    const CString file(path);  // loads a string resource for a MAKEINTRESOURCE path
    // These cases return null without setting the last error, unlike a refused parse. The longest
    // path let through has 259 characters, as MAX_PATH counts the terminator.
    if (file.IsEmpty() || file.GetLength() >= MAX_PATH ||
        ::GetFileAttributesW(file) == INVALID_FILE_ATTRIBUTES)
        return nullptr;
    if (!MakeDocument(true, false))
        return nullptr;
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = ParseFile(m_pDoc, file, &ok);
    return Parsed(hr, ok);
}

// Works on the document it is given, not on m_pDoc, so a derived class can parse into a separate
// document and merge that into its own.
HRESULT CXMLDoc::ParseFile(IXMLDOMDocument* doc, const CString& path, VARIANT_BOOL* ok)
{
    *ok = VARIANT_FALSE;
    BstrVariant source(path);
    return doc->load(source.v, ok);
}

IXMLDOMDocument* CXMLDoc::Parsed(HRESULT hr, VARIANT_BOOL ok)
{
    if (FAILED(hr))
        return Fail(hr);
    // Text that is not well-formed comes back as S_FALSE, which FAILED does not catch; the flag is
    // what tells a refusal from success.
    if (ok != VARIANT_TRUE) {
        // Whoever shows the failure can say why the text was refused.
        RecordParseError(m_pDoc);
        // Has to follow RecordParseError, which reads the reason from the document released here.
        Close();
        return nullptr;
    }
    return Handout();
}

void CXMLDoc::RecordParseError(IXMLDOMDocument* doc)
{
    IXMLDOMParseError* error = nullptr;
    // Without an error object, the last error stays as it was.
    if (!doc || FAILED(doc->get_parseError(&error)) || !error)
        return;
    long code = 0;
    error->get_errorCode(&code);
    BSTR reason = nullptr;
    error->get_reason(&reason);
    error->Release();
    m_lastErrorCode = code;
    m_strLastError = reason ? CString(reason, static_cast<int>(::SysStringLen(reason))) : CString();
    // The parser's reason ends with a line break, which is cut off here.
    m_strLastError.Trim();
    ::SysFreeString(reason);
}

// Needs the document made by MakeDocument. A refusal closes it, so a second attempt must call
// MakeDocument again.
IXMLDOMDocument* CXMLDoc::LoadParsedText(const CString& text)
{
    Bstr xml(text, static_cast<UINT>(text.GetLength()));
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = m_pDoc->loadXML(xml.s, &ok);
    return Parsed(hr, ok);
}

IXMLDOMDocument* CXMLDoc::LoadEucKr(const char* bytes, UINT length)
{
    // The declaration says EUC-KR: its code page, whatever the system's ANSI code page is.
    const UINT codePage = ::IsValidCodePage(kEucKrCodePage) ? kEucKrCodePage : CP_ACP;
    const CString text = Widen(bytes, length, codePage);
    if (IXMLDOMDocument* doc = LoadParsedText(text))
        return doc;
    // Some parsers refuse a declared encoding in text that is UTF-16 already: parse it
    // without that name, then give the declaration its encoding back.
    std::wstring plain, name;
    // The refused first attempt has closed the document, so the retry needs a new one. When there
    // is no encoding name to drop, the first attempt's error stands.
    if (!kv::xml::dropDeclaredEncoding(std::wstring_view(text, text.GetLength()), plain, name) ||
        !MakeDocument(false, true))
        return nullptr;
    IXMLDOMDocument* doc = LoadParsedText(ToCString(plain));
    if (!doc)
        return nullptr;
    // Set aside because SetEncoding overwrites the remembered name along with the declaration.
    const CString encoding = m_strEncoding;
    SetEncoding(ToCString(name));
    m_strEncoding = encoding;  // loading does not change the remembered name
    return doc;
}

// Keeps white space between elements, which LoadBuffer lets the parser drop.
IXMLDOMDocument* CXMLDoc::LoadXML(LPCWSTR text)
{
    const CString xml(text);
    if (!MakeDocument(true, false))
        return nullptr;
    return LoadParsedText(xml);
}

IXMLDOMDocument* CXMLDoc::LoadText(LPCSTR text)
{
    const CStringA narrow(text);
    return LoadBuffer(reinterpret_cast<const BYTE*>(narrow.GetString()),
                      static_cast<UINT>(narrow.GetLength()));
}

IXMLDOMDocument* CXMLDoc::LoadBuffer(const BYTE* bytes, UINT length)
{
    if (!MakeDocument(false, true))
        return nullptr;
    const char* chars = reinterpret_cast<const char*>(bytes);
    // A null pointer is judged as an empty buffer, whatever length came with it.
    switch (kv::xml::chooseBufferRoad(chars, bytes ? length : 0)) {
    case kv::xml::BufferRoad::Utf8:
        return LoadParsedText(Widen(chars, length, CP_UTF8));
    case kv::xml::BufferRoad::Ansi:
        return LoadEucKr(chars, length);
    case kv::xml::BufferRoad::ParserFile:
        break;
    }
    // The parser detects the encoding itself from a file. The name carries the process
    // and thread ids so that two viewers sharing the temporary folder never collide.
    CString path;
    path.Format(L"%s\\%p%p", static_cast<LPCWSTR>(GetTempFolder()), static_cast<void*>(this),
                static_cast<void*>(m_pDoc));
    path += ToCString(kv::files::tempNameSuffix(::GetCurrentProcessId(), ::GetCurrentThreadId()));
    path += L".xml";
    FILE* f = _wfopen(path, L"wb");
    if (!f) {
        Close();
        return nullptr;
    }
    // An empty buffer still makes a file and leaves the refusal to the parser, which then supplies
    // a reason. A null pointer with a length, or a short write, counts as failed and is never
    // parsed.
    const bool written = length == 0 || (bytes && fwrite(bytes, 1, length, f) == length);
    // Closed before parsing, so that the buffered bytes reach the file before the parser opens it
    // by name.
    fclose(f);
    IXMLDOMDocument* result = nullptr;
    if (written) {
        VARIANT_BOOL ok = VARIANT_FALSE;
        const HRESULT hr = ParseFile(m_pDoc, path, &ok);
        result = Parsed(hr, ok);
    } else {
        Close();
    }
    ::DeleteFileW(path);
    return result;
}

IXMLDOMDocument* CXMLDoc::CreateDocument(LPCWSTR encoding)
{
    m_strEncoding.Empty();
    if (!MakeDocument(true, false))
        return nullptr;
    // Set after MakeDocument, whose Close would have emptied it.
    m_strEncoding = encoding ? encoding : L"";
    Bstr target(L"xml");
    // Bstr copies the characters within this statement, at the end of which the temporary string
    // is gone.
    Bstr data(kv::xml::declarationData(std::wstring_view(m_strEncoding, m_strEncoding.GetLength())).c_str());
    IXMLDOMProcessingInstruction* pi = nullptr;
    HRESULT hr = m_pDoc->createProcessingInstruction(target.s, data.s, &pi);
    if (FAILED(hr))
        return Fail(hr);
    IXMLDOMNode* added = nullptr;
    hr = m_pDoc->appendChild(pi, &added);
    // The document holds its own reference to the appended node, so both local ones can go. The
    // new document has a declaration but no root element yet.
    pi->Release();
    if (added)
        added->Release();
    if (FAILED(hr))
        return Fail(hr);
    return Handout();
}

bool CXMLDoc::SerializeTo(BSTR* xml)
{
    if (!m_pDoc)
        return false;
    const HRESULT hr = m_pDoc->get_xml(xml);
    if (FAILED(hr)) {
        SetComError(hr);
        return false;
    }
    return true;
}

CString CXMLDoc::GetXML()
{
    Bstr xml;
    if (!SerializeTo(&xml.s))
        return CString();
    // SysStringLen supplies the length, so the text is not measured by searching for a terminator;
    // a null BSTR becomes an empty text.
    return CString(xml.s ? xml.s : L"", xml.s ? static_cast<int>(::SysStringLen(xml.s)) : 0);
}

CStringA CXMLDoc::GetXMLUtf8()
{
    Bstr xml;
    if (!SerializeTo(&xml.s))
        return CStringA();
    // The parser serializes to UTF-16, so the text is converted first and its declaration is then
    // adjusted as bytes.
    const std::string utf8 =
        kv::xml::withUtf8Declaration(Utf8(xml.s, xml.s ? static_cast<int>(::SysStringLen(xml.s)) : 0));
    return CStringA(utf8.c_str(), static_cast<int>(utf8.size()));
}

bool CXMLDoc::Save(LPCWSTR path)
{
    if (!m_pDoc)
        return false;
    const CString file(path);
    HRESULT hr;
    {
        BstrVariant target(file);
        // The parser writes the file in the encoding its declaration names, which is why
        // SetEncoding changes the declaration itself and not just the remembered name.
        hr = m_pDoc->save(target.v);
    }
    if (FAILED(hr)) {
        SetComError(hr);
        ::DeleteFileW(file);
        return false;
    }
    return true;
}

// Tries the gentlest change first: an existing encoding attribute gets a new value; a declaration
// without one is replaced; a document without a declaration gets one before its first node.
HRESULT CXMLDoc::SetEncoding(LPCWSTR encoding)
{
    const CString name(encoding ? encoding : L"");
    if (!m_pDoc) {
        if (!CreateDocument(name))
            return E_FAIL;
        m_pDoc->Release();  // CreateDocument handed out a reference
        return S_OK;
    }
    m_strEncoding = name;
    IXMLDOMNode* first = nullptr;
    HRESULT hr = m_pDoc->get_firstChild(&first);
    if (FAILED(hr))
        return hr;
    bool isDeclaration = false;
    // An empty document answers S_FALSE with a null node, which passes the check above and ends in
    // appendChild below.
    if (first) {
        BSTR nodeName = nullptr;
        hr = first->get_nodeName(&nodeName);
        isDeclaration = SUCCEEDED(hr) && nodeName && _wcsicmp(nodeName, L"xml") == 0;
        ::SysFreeString(nodeName);
    }
    if (isDeclaration) {
        IXMLDOMNamedNodeMap* attributes = nullptr;
        bool changed = false;
        if (SUCCEEDED(first->get_attributes(&attributes)) && attributes) {
            long count = 0;
            attributes->get_length(&count);
            for (long i = 0; i < count; ++i) {
                IXMLDOMNode* attribute = nullptr;
                if (FAILED(attributes->get_item(i, &attribute)) || !attribute)
                    continue;
                BSTR attrName = nullptr;
                if (SUCCEEDED(attribute->get_nodeName(&attrName)) && attrName &&
                    _wcsicmp(attrName, L"encoding") == 0) {
                    VARIANT value;
                    ::VariantInit(&value);
                    value.vt = VT_BSTR;
                    value.bstrVal = ::SysAllocString(name);
                    hr = attribute->put_nodeValue(value);
                    ::VariantClear(&value);
                    if (SUCCEEDED(hr))
                        changed = true;
                }
                ::SysFreeString(attrName);
                attribute->Release();
            }
            attributes->Release();
        }
        // Stays false for a declaration such as <?xml version="1.0"?>, which has no encoding
        // attribute, and when the parser refuses the new value. Both fall through to replacing the
        // whole node.
        if (changed) {
            first->Release();
            return S_OK;
        }
    }
    Bstr target(L"xml");
    Bstr data(kv::xml::declarationData(std::wstring_view(name, name.GetLength())).c_str());
    IXMLDOMProcessingInstruction* pi = nullptr;
    hr = m_pDoc->createProcessingInstruction(target.s, data.s, &pi);
    if (SUCCEEDED(hr)) {
        IXMLDOMNode* result = nullptr;
        if (isDeclaration) {
            // Hands back the replaced node with a reference of its own, released below apart from
            // the one in first.
            hr = m_pDoc->replaceChild(pi, first, &result);
        } else if (first) {
            VARIANT before;
            ::VariantInit(&before);
            before.vt = VT_UNKNOWN;
            before.punkVal = first;
            // The VARIANT counts as an owner and VariantClear releases its pointer; without this
            // extra reference, the release of first at the end would be one too many.
            first->AddRef();
            hr = m_pDoc->insertBefore(pi, before, &result);
            ::VariantClear(&before);
        } else {
            hr = m_pDoc->appendChild(pi, &result);
        }
        if (result)
            result->Release();
        pi->Release();
    }
    if (first)
        first->Release();
    return hr;
}
