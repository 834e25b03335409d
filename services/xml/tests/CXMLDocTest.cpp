/*
 * Runs CXMLDoc and CXMLElement against the Windows XML parser and checks texts, last errors and
 * saved output. Documents come in through a file, a wide string, a byte buffer or CreateDocument,
 * and are read back through the DOM, GetXML or GetXMLUtf8. The fixture starts COM before each test
 * body and ends it afterwards, so the CXMLDoc objects, being locals of the bodies, are gone before
 * COM is. The DOM pointers are raw: a test releases each document it gets, while the CXMLDoc keeps
 * its own hold on it.
 */
#include "services/xml/CXMLDoc.h"

#include "platform/mfc/base/AfxThreadHooks.h"
#include "services/files/FileUtils.h"
#include "services/xml/CXMLElement.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const wchar_t kHangul[] = L"\xD55C\xAE00";  // two Korean syllables

class XMLDocTest : public ::testing::Test
{
protected:
    // SUCCEEDED also accepts S_FALSE, which COM returns when the thread was initialized before;
    // that call needs its CoUninitialize too.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr))); }
    void TearDown() override { ::CoUninitialize(); }

    // The text of the first element named `name`.
    static CString Text(IXMLDOMDocument* doc, LPCWSTR name)
    {
        // Stays empty when the query fails or finds nothing, so a missing element and an empty one
        // look the same to the caller.
        CString result;
        IXMLDOMNodeList* list = nullptr;
        BSTR query = ::SysAllocString(name);
        // Both the result and the pointer are tested because S_FALSE counts as success yet may
        // come with a null pointer. The same holds for get_item below.
        if (SUCCEEDED(doc->getElementsByTagName(query, &list)) && list) {
            IXMLDOMNode* node = nullptr;
            if (SUCCEEDED(list->get_item(0, &node)) && node) {
                BSTR text = nullptr;
                node->get_text(&text);
                // A null BSTR stands for an empty string, hence the fallback. The CString takes
                // its copy here, before the BSTR is freed.
                result = text ? text : L"";
                ::SysFreeString(text);
                node->Release();
            }
            list->Release();
        }
        ::SysFreeString(query);
        return result;
    }

    // Number of .xml files left in the program's temporary folder.
    static int TempXmlFiles()
    {
        WIN32_FIND_DATAW data;
        // Finding nothing gives INVALID_HANDLE_VALUE, which counts as 0 files. Otherwise this call
        // has already delivered the first match, so the loop counts before it asks for the next
        // one.
        HANDLE find = ::FindFirstFileW(GetTempFolder() + L"\\*.xml", &data);
        if (find == INVALID_HANDLE_VALUE)
            return 0;
        int n = 0;
        do
            ++n;
        while (::FindNextFileW(find, &data));
        ::FindClose(find);
        return n;
    }

    IXMLDOMDocument* Buffer(CXMLDoc& xml, const std::string& bytes)
    {
        // The length comes from the string and not from a terminator, so zero bytes inside the
        // text are passed on. A document that comes back is the caller's to release.
        return xml.LoadBuffer(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    }
};

LPCWSTR AppName()
{
    return L"KaviroServicesTest";
}

// Writes the bytes beside the test program, where the build's xmllint check reads them.
void WriteBesideProgram(const wchar_t* name, const CStringA& bytes)
{
    // The ASSERT macros leave only this helper when they fail; the calling test is marked as
    // failed but runs on.
    wchar_t path[MAX_PATH];
    const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    ASSERT_GT(n, 0u);
    std::wstring file(path, n);
    // Keeps the folder with its last separator and adds the name: "C:\out\t.exe" becomes "C:\out\"
    // plus name. Without a separator npos + 1 wraps to 0, and the bare name remains.
    file = file.substr(0, file.find_last_of(L"\\/") + 1) + name;
    // Binary mode, so that line feeds are written as they are and the checked bytes are those
    // GetXMLUtf8 returned.
    FILE* f = _wfopen(file.c_str(), L"wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.GetString(), 1, static_cast<size_t>(bytes.GetLength()), f);
    fclose(f);
}

}  // namespace

TEST_F(XMLDocTest, LoadingAMissingFileRecordsNothing)
{
    CXMLDoc xml;
    // A marker text: finding it unchanged after the load shows that a missing file neither sets
    // nor clears the last error.
    xml.m_strLastError = L"before";
    EXPECT_EQ(xml.Load(L"C:\\no\\such\\file.xml"), nullptr);
    EXPECT_EQ(xml.m_strLastError, L"before");
    EXPECT_EQ(xml.m_pDoc, nullptr);
    EXPECT_EQ(xml.GetXMLUtf8(), "");
    EXPECT_EQ(xml.GetXML(), L"");
    EXPECT_EQ(xml.LoadXML(L"<a><unclosed></a>"), nullptr);
    EXPECT_EQ(xml.m_pDoc, nullptr);
}

// A text the parser refuses leaves no document and the parser's reason as the last error, on
// every road a buffer takes (UTF-8 text, EUC-KR text, the parser's own file reading).
TEST_F(XMLDocTest, ARefusedTextRecordsTheParsersReason)
{
    AfxThreadHooks().pfnAppName = AppName;  // the parser's file road writes to the temporary folder
    // The first two texts leave an element open. The third is UTF-16 with a byte order mark and an
    // unclosed <a>; its length of 8 is given because the constructor would otherwise stop at the
    // first zero byte.
    const std::string texts[] = {"<form><name>Lee</name>",
                                 "<?xml version=\"1.0\" encoding=\"EUC-KR\"?><form><name>\xB1\xE8</form>",
                                 std::string("\xFF\xFE<\0a\0>\0", 8)};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 12));
        // A new object for each text, so that an error left by the text before cannot satisfy the
        // check.
        CXMLDoc xml;
        EXPECT_EQ(xml.LoadBuffer(reinterpret_cast<const BYTE*>(text.data()), static_cast<UINT>(text.size())),
                  nullptr);
        EXPECT_EQ(xml.m_pDoc, nullptr);
        EXPECT_FALSE(xml.m_strLastError.IsEmpty());
    }
    CXMLDoc xml;
    EXPECT_EQ(xml.LoadXML(L"<a><unclosed></a>"), nullptr);
    EXPECT_FALSE(xml.m_strLastError.IsEmpty());
}

TEST_F(XMLDocTest, BuffersTakeTheirRoadsAndLeaveNoTemporaryFile)
{
    AfxThreadHooks().pfnAppName = AppName;
    // Other files may already lie in the folder, so the test compares counts and does not expect
    // zero.
    const int filesBefore = TempXmlFiles();
    CXMLDoc xml;

    // Three bytes for each syllable: U+D55C is 1101 010101 011100 in bits, which UTF-8 packs as ED
    // 95 9C.
    const std::string utf8Hangul = "\xED\x95\x9C\xEA\xB8\x80";
    IXMLDOMDocument* doc = Buffer(xml, "<?xml version=\"1.0\" encoding=\"utf-8\"?><t>" + utf8Hangul + "</t>");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Text(doc, L"t"), kHangul);
    doc->Release();

    // Other encodings, a UTF-8 name outside the declaration and UTF-16 go to the parser
    // through a file.
    doc = Buffer(xml, "<t>plain</t>");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Text(doc, L"t"), L"plain");
    doc->Release();
    doc = Buffer(xml, "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><t>cafe</t>");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Text(doc, L"t"), L"cafe");
    doc->Release();
    doc = Buffer(xml, "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><t>utf-8</t>");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Text(doc, L"t"), L"utf-8");
    doc->Release();
    const wchar_t utf16[] = L"\xFEFF<?xml version=\"1.0\" encoding=\"UTF-16\"?><t>\xD55C</t>";
    // The size is in bytes and leaves out the terminating zero, which would otherwise reach the
    // parser as a character after the root element.
    doc = xml.LoadBuffer(reinterpret_cast<const BYTE*>(utf16), sizeof(utf16) - sizeof(wchar_t));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Text(doc, L"t"), L"\xD55C");
    doc->Release();
    // A refused text, so the count below also covers the clean-up after a failed load.
    EXPECT_EQ(Buffer(xml, "<not xml"), nullptr);
    EXPECT_EQ(TempXmlFiles(), filesBefore);
}

TEST_F(XMLDocTest, EucKrBuffersAreReadInTheirCodePage)
{
    // EUC-KR bytes (made with iconv: printf '\xed\x95\x9c\xea\xb8\x80' | iconv -f UTF-8 -t EUC-KR),
    // whatever the system's ANSI code page; the declaration keeps naming EUC-KR.
    CXMLDoc xml;
    // Two bytes for each syllable, against three in UTF-8, so reading them in the wrong encoding
    // could not give kHangul.
    const std::string eucKr = "\xC7\xD1\xB1\xDB";
    // Both spellings are loaded because the declaration must come back in the case it was written
    // in.
    for (const char* name : {"euc-kr", "EUC-KR"}) {
        IXMLDOMDocument* doc =
            Buffer(xml, std::string("<?xml version=\"1.0\" encoding=\"") + name + "\"?><t>" + eucKr + "</t>");
        ASSERT_NE(doc, nullptr) << name;
        EXPECT_EQ(Text(doc, L"t"), kHangul);
        // Gives up only the caller's reference; the GetXML and GetXMLUtf8 calls below still work
        // on the document xml holds.
        doc->Release();
        EXPECT_NE(xml.GetXML().Find(CString(name)), -1) << static_cast<LPCWSTR>(xml.GetXML());
        // Loading leaves this member empty even though the text names an encoding; CreateDocument
        // and SetEncoding do fill it.
        EXPECT_EQ(xml.m_strEncoding, L"");
        const CStringA utf8 = xml.GetXMLUtf8();
        EXPECT_NE(std::string(utf8.GetString()).find("<t>\xED\x95\x9C\xEA\xB8\x80</t>"), std::string::npos);
    }
}

TEST_F(XMLDocTest, ExternalEntitiesAreNotResolvedForBuffers)
{
    wchar_t dir[MAX_PATH];
    ::GetTempPathW(MAX_PATH, dir);
    CString secret;
    // GetTempPathW ends its answer with a backslash, so the name follows directly. The process id
    // keeps parallel runs apart.
    secret.Format(L"%skv_secret_%lu.txt", dir, ::GetCurrentProcessId());
    FILE* f = _wfopen(secret, L"wb");
    ASSERT_NE(f, nullptr);
    fputs("SECRET", f);
    fclose(f);
    CStringA url(secret);
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><!DOCTYPE t [<!ENTITY x SYSTEM \"file:///" +
        std::string(url.GetString()) + "\">]><t>&x;</t>";
    CXMLDoc xml;
    IXMLDOMDocument* doc = Buffer(xml, text);
    // Either outcome passes: the parser may refuse the text, or deliver a document in which the
    // entity did not bring in the file's content.
    if (doc) {
        EXPECT_EQ(Text(doc, L"t").Find(L"SECRET"), -1);
        doc->Release();
    }
    ::DeleteFileW(secret);
}

// The document declares euc-kr, yet GetXMLUtf8 has to announce UTF-8, the encoding of the bytes it
// returns, while GetXML goes on naming euc-kr.
TEST_F(XMLDocTest, Utf8OutputHasOneDeclaration)
{
    CXMLDoc xml;
    IXMLDOMDocument* doc = xml.CreateDocument(L"euc-kr");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(xml.m_strEncoding, L"euc-kr");
    IXMLDOMElement* root = nullptr;
    BSTR name = ::SysAllocString(L"root");
    ASSERT_EQ(doc->createElement(name, &root), S_OK);
    ::SysFreeString(name);
    // appendChild hands back a counted reference of its own, released apart from root.
    IXMLDOMNode* added = nullptr;
    doc->appendChild(root, &added);
    added->Release();
    {
        // The inner block ends the wrapper's life before root and doc are released.
        CXMLElement element(root);
        element.SetAttribute(L"text", kHangul);
        element.SetAttributeBool(L"flag", false);
        element.SetAttributeDouble(L"size", 1);
    }
    root->Release();
    doc->Release();

    const CStringA out = xml.GetXMLUtf8();
    // Built with the length, so a zero byte in the output would not hide what follows it.
    const std::string text(out.GetString(), out.GetLength());
    // rfind with position 0 can match only at the start, which makes it a starts-with test. The
    // next search begins at 1 to pass over this declaration and find a second one.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << text;
    EXPECT_EQ(text.find("<?xml", 1), std::string::npos) << text;
    EXPECT_NE(text.find("\xED\x95\x9C\xEA\xB8\x80"), std::string::npos);
    // A double is written with three decimals, so 1 becomes "1.000"; false becomes "N".
    EXPECT_NE(text.find("size=\"1.000\""), std::string::npos) << text;
    EXPECT_NE(text.find("flag=\"N\""), std::string::npos) << text;
    EXPECT_NE(xml.GetXML().Find(L"encoding=\"euc-kr\""), -1);
    WriteBesideProgram(L"xml-utf8-output.xml", out);  // checked with xmllint --noout
}

TEST_F(XMLDocTest, SetEncodingInsertsReplacesOrCreates)
{
    CXMLDoc xml;
    // With no document loaded, SetEncoding creates one to carry the declaration.
    ASSERT_EQ(xml.SetEncoding(L"UTF-8"), S_OK);
    ASSERT_NE(xml.m_pDoc, nullptr);
    EXPECT_NE(xml.GetXML().Find(L"encoding=\"UTF-8\""), -1);

    // LoadXML returns a reference for the caller; it is dropped at once because the test goes on
    // through xml.
    xml.LoadXML(L"<a/>")->Release();
    ASSERT_EQ(xml.SetEncoding(L"EUC-KR"), S_OK);
    CString out = xml.GetXML();
    EXPECT_LT(out.Find(L"encoding=\"EUC-KR\""), out.Find(L"<a"));

    // Here a declaration exists without an encoding: it has to gain one, and no second declaration
    // may appear.
    xml.LoadXML(L"<?xml version=\"1.0\"?><a/>")->Release();
    ASSERT_EQ(xml.SetEncoding(L"UTF-8"), S_OK);
    out = xml.GetXML();
    EXPECT_NE(out.Find(L"encoding=\"UTF-8\""), -1) << static_cast<LPCWSTR>(out);
    EXPECT_EQ(out.Find(L"<?xml", 1), -1);

    ASSERT_EQ(xml.SetEncoding(L"EUC-KR"), S_OK);  // the attribute itself changes
    out = xml.GetXML();
    EXPECT_NE(out.Find(L"EUC-KR"), -1) << static_cast<LPCWSTR>(out);
    EXPECT_EQ(xml.m_strEncoding, L"EUC-KR");
}

TEST_F(XMLDocTest, SaveToAMissingFolderRecordsTheError)
{
    CXMLDoc xml;
    // Nothing has been loaded yet, so there is no document to save.
    EXPECT_FALSE(xml.Save(L"C:\\x.xml"));
    xml.LoadXML(L"<a/>")->Release();
    EXPECT_FALSE(xml.Save(L"C:\\no\\such\\folder\\x.xml"));
    EXPECT_NE(xml.m_lastErrorCode, 0);
    EXPECT_EQ(xml.m_strLastError.Left(1), L"(");

    wchar_t dir[MAX_PATH];
    ::GetTempPathW(MAX_PATH, dir);
    CString path;
    path.Format(L"%skv_saved_%lu.xml", dir, ::GetCurrentProcessId());
    EXPECT_TRUE(xml.Save(path));
    // A second object reads the file back, so the result cannot come from the document the first
    // one still holds.
    CXMLDoc again;
    IXMLDOMDocument* doc = again.Load(path);
    ASSERT_NE(doc, nullptr);
    doc->Release();
    ::DeleteFileW(path);
}

TEST_F(XMLDocTest, ElementAttributes)
{
    CXMLDoc xml;
    // The values probe the conversions: " -12px" skips the blank and stops at "p", giving -12; "
    // 2.5e1x" takes the exponent and gives 25. "1" is not a true value.
    IXMLDOMDocument* doc =
        xml.LoadXML(L"<a b1=\"Y\" b2=\"TRUE\" b3=\"Yes\" b4=\"1\" n=\" -12px\" d=\" 2.5e1x\"/>");
    ASSERT_NE(doc, nullptr);
    IXMLDOMElement* root = nullptr;
    ASSERT_EQ(doc->get_documentElement(&root), S_OK);
    CXMLElement e(root);
    // e is used long after this Release, so the test relies on the wrapper holding its own
    // reference.
    root->Release();
    EXPECT_TRUE(e.GetAttributeBool(L"b1"));
    EXPECT_TRUE(e.GetAttributeBool(L"b2"));
    EXPECT_TRUE(e.GetAttributeBool(L"b3"));
    EXPECT_FALSE(e.GetAttributeBool(L"b4"));
    EXPECT_FALSE(e.GetAttributeBool(L"missing"));
    EXPECT_EQ(e.GetAttributeInt(L"n"), -12);
    EXPECT_EQ(e.GetAttributeInt(L"missing"), 0);
    EXPECT_EQ(e.GetAttributeDouble(L"d"), 25.0);
    EXPECT_EQ(e.GetAttribute(L"missing"), L"");
    EXPECT_EQ(e.SetAttributeInt(L"n", -3), S_OK);
    EXPECT_EQ(e.GetAttribute(L"n"), L"-3");
    EXPECT_EQ(e.SetAttributeBool(L"b4", true), S_OK);
    EXPECT_EQ(e.GetAttribute(L"b4"), L"Y");
    doc->Release();

    // A wrapper around no element must answer with an error code and not use the pointer.
    CXMLElement empty(nullptr);
    EXPECT_EQ(empty.SetAttribute(L"x", L"y"), E_POINTER);
}
