#include "services/xml/CFormXMLDoc.h"

#include "services/xml/FormPathRules.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

class FormXMLDocTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr))); }
    void TearDown() override { ::CoUninitialize(); }

    // The document as UTF-8 text after its declaration, with white space between tags gone.
    static std::string Body(CFormXMLDoc& doc)
    {
        const CStringA utf8 = doc.GetXMLUtf8();
        std::string text(utf8.GetString(), utf8.GetLength());
        const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        EXPECT_EQ(text.rfind(declaration, 0), 0u) << text;
        text.erase(0, declaration.size());
        std::string out;
        for (char c : text)
            if (c != '\r' && c != '\n' && c != '\t')
                out += c;
        return out;
    }

    static void Load(CFormXMLDoc& doc, LPCWSTR xml)
    {
        IXMLDOMDocument* d = doc.LoadXMLText(xml);
        ASSERT_NE(d, nullptr);
        d->Release();
    }

    static std::wstring TempFile(const wchar_t* name, const std::string& bytes)
    {
        wchar_t dir[MAX_PATH];
        GetTempPathW(MAX_PATH, dir);
        std::wstring path =
            std::wstring(dir) + L"kvform_" + std::to_wstring(GetCurrentProcessId()) + L"_" + name;
        FILE* f = _wfopen(path.c_str(), L"wb");
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        return path;
    }
};

}  // namespace

TEST_F(FormXMLDocTest, WritingCreatesWhatIsMissing)
{
    CFormXMLDoc doc;
    CString value;
    EXPECT_EQ(doc.GetValue(L"form.name", value), 0);  // no document
    EXPECT_EQ(doc.SetValue(L"form.name", L"x"), 5);   // two elements made
    EXPECT_EQ(Body(doc), "<form><name>x</name></form>");
    EXPECT_EQ(doc.SetValue(L"form.name", L"y"), 1);
    EXPECT_EQ(doc.GetValue(L"form.name", value), 1);
    EXPECT_EQ(value, L"y");
    // A first name found nowhere is written inside the root element.
    EXPECT_EQ(doc.SetValue(L"other.z", L"1"), 5);
    EXPECT_EQ(Body(doc), "<form><name>y</name><other><z>1</z></other></form>");
    EXPECT_EQ(doc.SetValue(L"name.@page", L"3"), 1);
    EXPECT_EQ(doc.ReadValue(L"name", L"page", value), 1);
    EXPECT_EQ(value, L"3");
    // The element holds element children: no single text.
    EXPECT_EQ(doc.SetValue(L"other", L"v"), -2);
    EXPECT_EQ(doc.SetValue(L"other.z.@note", L"\xD55C\xAE00 & <\"quoted\">"), 1);
    {
        // Checked with xmllint --noout by the build.
        wchar_t path[MAX_PATH];
        const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring file(path, n);
        file = file.substr(0, file.find_last_of(L"\\/") + 1) + L"form-utf8-output.xml";
        const CStringA out = doc.GetXMLUtf8();
        FILE* f = _wfopen(file.c_str(), L"wb");
        ASSERT_NE(f, nullptr);
        fwrite(out.GetString(), 1, static_cast<size_t>(out.GetLength()), f);
        fclose(f);
    }

    // Indexes: the third b after one that exists; new ones follow the last b.
    doc.Close();
    Load(doc, L"<r><a><b>0</b><c/></a></r>");
    EXPECT_EQ(doc.SetValue(L"a.b[2]", L"v"), 5);
    EXPECT_EQ(Body(doc), "<r><a><b>0</b><b/><b>v</b><c/></a></r>");
    EXPECT_EQ(doc.GetValue(L"a.b[2]", value), 1);
    EXPECT_EQ(value, L"v");
    EXPECT_EQ(doc.GetValue(L"a.b[3]", value), -1);
    // A negative index selects nothing and makes nothing; a huge one is refused.
    EXPECT_EQ(doc.SetValue(L"a.b[-1]", L"w"), -1);
    EXPECT_EQ(doc.GetValue(L"a.b[-1]", value), -1);
    EXPECT_EQ(doc.SetValue(L"a[-1].b", L"w"), -1);
    EXPECT_EQ(doc.SetValue(L"a.b[99999999]", L"w"), -3);
    EXPECT_EQ(Body(doc), "<r><a><b>0</b><b/><b>v</b><c/></a></r>");
}

TEST_F(FormXMLDocTest, ReadingCodes)
{
    CFormXMLDoc doc;
    Load(doc, L"<f id=\"7\"><a id=\"1\">text</a><w page=\"4\"><x/></w><w page=\"5\"/></f>");
    CString value;
    struct Case
    {
        const wchar_t* path;
        int code;
        const wchar_t* value;
    } cases[] = {
        {L"a", 1, L"text"},         {L"a[1]", -1, nullptr},  {L"f", -2, nullptr},
        {L"a.@id", 1, L"1"},        {L"a.@ID", -1, nullptr}, {L"a.@", 1, L"text"},
        {L"f.a.@id.more", 1, L"1"}, {L"f.a", 1, L"text"},    {L"f.b/c", -3, nullptr},
        {L"f.a[x", -3, nullptr},    {L"w.@page", 1, L"4"},   {L"f.w[1].@page", 1, L"5"},
        {L"f.w[2]", -1, nullptr},   {L"a..\\", -3, nullptr},
    };
    for (const Case& c : cases) {
        value = L"unset";
        EXPECT_EQ(doc.GetValue(c.path, value), c.code) << CStringA(c.path).GetString();
        if (c.value) {
            EXPECT_EQ(value, c.value) << CStringA(c.path).GetString();
        } else {
            EXPECT_EQ(value, L"unset");
        }
    }
    // An empty first step is no name the parser takes: not found, the error kept.
    doc.m_lastErrorCode = 0;
    EXPECT_EQ(doc.GetValue(L".b", value), -1);
    EXPECT_NE(doc.m_lastErrorCode, 0);

    EXPECT_EQ(doc.ReadValue(L"w", L"page", value), 1);
    EXPECT_EQ(value, L"4");
    EXPECT_EQ(doc.ReadValue(L"w.@page", L"page", value), -3);
    EXPECT_EQ(doc.ReadValue(L"w", L"", value), -3);
    EXPECT_EQ(doc.ReadValue(L"w", L"missing", value), -1);
    EXPECT_EQ(doc.ReadValue(L"nothing", L"page", value), -1);
}

TEST_F(FormXMLDocTest, MergingFilesAndTexts)
{
    CFormXMLDoc doc;
    Load(doc, L"<form><q1/><q2>old</q2></form>");
    // Same-named siblings: the last one wins; CDATA is no value; an attribute is taken only
    // by an element that exists already (q1 here, not q3, whose text is taken all the same).
    const std::wstring file =
        TempFile(L"merge.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                               "<form><q1 page=\"2\">first</q1><q1>second</q1>"
                               "<q2><![CDATA[cdata]]></q2><q3 page=\"9\">new</q3><!-- note --></form>");
    IXMLDOMDocument* merged = doc.LoadFile(file.c_str());
    ASSERT_NE(merged, nullptr);
    merged->Release();
    _wremove(file.c_str());
    CString value;
    EXPECT_EQ(doc.GetValue(L"form.q1", value), 1);
    EXPECT_EQ(value, L"second");
    EXPECT_EQ(doc.ReadValue(L"q1", L"page", value), 1);
    EXPECT_EQ(value, L"2");
    EXPECT_EQ(doc.GetValue(L"q2", value), 1);
    EXPECT_EQ(value, L"old");
    EXPECT_EQ(doc.GetValue(L"q3", value), 1);
    EXPECT_EQ(value, L"new");
    EXPECT_EQ(doc.ReadValue(L"q3", L"page", value), -1);

    // A text that does not parse leaves the document as it was, and says so with the parser's
    // reason; the next source that parses clears the mark.
    EXPECT_FALSE(doc.m_parseRefused);
    merged = doc.LoadXMLText(L"<form><q1>broken</form>");
    ASSERT_NE(merged, nullptr);
    merged->Release();
    EXPECT_EQ(doc.GetValue(L"q1", value), 1);
    EXPECT_EQ(value, L"second");
    EXPECT_TRUE(doc.m_parseRefused);
    EXPECT_FALSE(doc.m_strLastError.IsEmpty());
    merged = doc.LoadXMLText(L"<form><q2>fine</q2></form>");
    ASSERT_NE(merged, nullptr);
    merged->Release();
    EXPECT_FALSE(doc.m_parseRefused);
    CFormXMLDoc fresh;
    EXPECT_EQ(fresh.LoadXMLText(L"<form>"), nullptr);
    EXPECT_TRUE(fresh.m_parseRefused);

    // A document read from EUC-KR bytes still declares EUC-KR; its copies are taken all the same.
    CFormXMLDoc eucKr, eucKrCopy;
    const char bytes[] = "<?xml version=\"1.0\" encoding=\"EUC-KR\"?><form><name>\xB1\xE8</name></form>";
    IXMLDOMDocument* loaded = eucKr.LoadBuffer(reinterpret_cast<const BYTE*>(bytes), sizeof bytes - 1);
    ASSERT_NE(loaded, nullptr);
    loaded->Release();
    EXPECT_TRUE(eucKr.CopyTo(&eucKrCopy));
    EXPECT_EQ(eucKrCopy.GetValue(L"form.name", value), 1);
    EXPECT_EQ(value, L"\uAE40");

    // Copies: from an empty document the target ends up empty.
    CFormXMLDoc copy, empty;
    EXPECT_TRUE(doc.CopyTo(&copy));
    EXPECT_EQ(copy.GetValue(L"q3", value), 1);
    EXPECT_EQ(value, L"new");
    EXPECT_FALSE(empty.CopyTo(&copy));
    EXPECT_EQ(copy.m_pDoc, nullptr);
}

TEST_F(FormXMLDocTest, HostileFormData)
{
    // A branch nested beyond the merge's depth brings nothing in (its only value lies too
    // deep) and costs no deep recursion; the rest of the file is merged.
    const int levels = CFormXMLDoc::kMaxMergeDepth + 50;
    std::wstring deep = L"<form><ok>1</ok>";
    for (int i = 0; i < levels; ++i)
        deep += L"<d>";
    deep += L"x";
    for (int i = 0; i < levels; ++i)
        deep += L"</d>";
    deep += L"</form>";
    CFormXMLDoc doc;
    Load(doc, L"<form/>");
    IXMLDOMDocument* merged = doc.LoadXMLText(deep.c_str());
    ASSERT_NE(merged, nullptr);
    merged->Release();
    CString value;
    EXPECT_EQ(doc.GetValue(L"form.ok", value), 1);
    EXPECT_EQ(value, L"1");
    EXPECT_EQ(doc.GetValue(L"form.d", value), -1);

    // A form-data text with an external entity does not read the file it names.
    const std::wstring secret = TempFile(L"secret.txt", "SECRET");
    std::wstring text = L"<?xml version=\"1.0\"?><!DOCTYPE f [<!ENTITY x SYSTEM \"file:///" + secret +
                        L"\">]><f><v>&x;</v></f>";
    CFormXMLDoc fresh;
    if (IXMLDOMDocument* d = fresh.LoadXMLText(text.c_str())) {
        d->Release();
        fresh.GetValue(L"v", value);
        EXPECT_EQ(value.Find(L"SECRET"), -1);
    }
    _wremove(secret.c_str());
}
