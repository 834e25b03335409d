// The XFDF files through the system parser, under Wine.
#include "writer/exchange/XfdfDocument.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <windows.h>

#include <string>

#include "writer/exchange/tests/XfdfTestRecords.h"

using namespace kv::xfdf;
using namespace kv::xfdf::testing;

namespace {

// Puts the name in the folder of the test program. The + 1 keeps the separator; without any
// separator npos + 1 wraps to 0 and the name stands alone.
std::wstring besideProgram(const wchar_t* name) {
  wchar_t path[MAX_PATH];
  const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring file(path, n);
  return file.substr(0, file.find_last_of(L"\\/") + 1) + name;
}

// A file that cannot be opened reads as an empty string, so the tests make sure of a successful
// save before they compare two files. Binary mode keeps line ends as they are, which the byte
// comparison needs.
std::string readBytes(const std::wstring& path) {
  std::string out;
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) out.append(buffer, n);
  fclose(f);
  return out;
}

void writeBytes(const std::wstring& path, const std::string& bytes) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  ASSERT_NE(f, nullptr);
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

// COM must be initialized on the thread before the parser is used, and each successful
// CoInitialize needs its own CoUninitialize, so both are done around each test.
class XfdfDocumentFile : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr))); }
  void TearDown() override { ::CoUninitialize(); }
};

}  // namespace

TEST_F(XfdfDocumentFile, AnEmptyExportStillHasTheHeader) {
  XfdfDocument doc;
  const std::wstring path = besideProgram(L"xfdf-empty-output.xfdf");  // checked with xmllint
  ASSERT_EQ(doc.save(path.c_str(), true, false), 1);
  XfdfDocument back;
  // The old value shows that load overwrites href even when the file's is empty.
  back.href = L"not read";
  // load returns the number of records read, so 0 here means an empty export and not a failure;
  // the tests for bad files get 0 too.
  EXPECT_EQ(back.load(path.c_str()), 0);
  EXPECT_EQ(back.href, L"");
  ASSERT_NE(back.annots, nullptr);
  EXPECT_TRUE(back.annots->empty());
  EXPECT_EQ(back.fields, nullptr);
}

TEST_F(XfdfDocumentFile, NineTypesRoundTripThroughTheFile) {
  XfdfDocument doc;
  fillNineTypes(doc);
  for (auto& a : *doc.annots)
    if (a->dashes.empty()) a->dashes = {2};
  doc.fields = std::make_unique<XfdfFieldList>();
  doc.fields->fields.push_back(std::make_unique<XfdfField>(L"name.first", kAuthor));
  doc.fields->fields.push_back(std::make_unique<XfdfField>(L"name.last", L""));
  const std::wstring first = besideProgram(L"xfdf-nine-output.xfdf");  // read by Python
  ASSERT_EQ(doc.save(first.c_str(), true, true), 1);
  XfdfDocument back;
  // Ten annotations and two fields.
  EXPECT_EQ(back.load(first.c_str()), 12);
  ASSERT_NE(back.annots, nullptr);
  ASSERT_EQ(back.annots->size(), 10u);
  EXPECT_EQ((*back.annots)[0]->points.size(), 16u);
  EXPECT_EQ((*back.annots)[1]->contents, kKorean);
  EXPECT_EQ((*back.annots)[1]->title, kAuthor);
  EXPECT_EQ((*back.annots)[9]->defaultAppearance, L"1 0 0 rg /Helv 12 Tf");
  ASSERT_NE(back.fields, nullptr);
  EXPECT_EQ(back.fields->fields[0]->value, kAuthor);
  EXPECT_EQ(back.fields->fields[1]->name, L"name.last");
  const std::wstring second = besideProgram(L"xfdf-nine-again.xfdf");
  ASSERT_EQ(back.save(second.c_str(), true, true), 1);
  // The second file is written from what was read, so equal bytes mean that reading kept
  // everything that saving writes.
  EXPECT_EQ(readBytes(second), readBytes(first));
}

TEST_F(XfdfDocumentFile, FilesWithAndWithoutTheDefaultNamespace) {
  // The same content twice: with the default namespace, whitespace and a comment in annots, and
  // without them. Both must give the same records, so reading may not depend on the namespace and
  // has to pass over nodes that are no elements.
  const char* files[] = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xfdf xmlns=\"http://ns.adobe.com/xfdf/\" "
      "xml:space=\"preserve\"><f href=\"book.pdf\"/><ids original=\"A1\" modified=\"B2\"/><annots>\n"
      "<!-- a comment --><square page=\"3\" color=\"#FF0000\" dashes=\" 2 , ,4 \"/><text/></annots></xfdf>",
      "<?xml version=\"1.0\"?><xfdf><f href=\"book.pdf\"/><ids original=\"A1\" modified=\"B2\"/>"
      "<annots><square page=\"3\" color=\"#FF0000\" dashes=\" 2 , ,4 \"/><text/></annots></xfdf>",
  };
  for (const char* text : files) {
    const std::wstring path = besideProgram(L"xfdf-hand.xfdf");
    writeBytes(path, text);
    XfdfDocument doc;
    EXPECT_EQ(doc.load(path.c_str()), 2);
    EXPECT_EQ(doc.href, L"book.pdf");
    EXPECT_EQ(doc.firstId, L"A1");
    EXPECT_EQ(doc.secondId, L"B2");
    ASSERT_NE(doc.annots, nullptr);
    ASSERT_EQ(doc.annots->size(), 2u);
    EXPECT_EQ((*doc.annots)[0]->page, 3);
    EXPECT_EQ((*doc.annots)[0]->color, 0x0000FF);
    EXPECT_EQ((*doc.annots)[0]->dashes, (std::vector<double>{2, 4}));
    EXPECT_EQ((*doc.annots)[1]->page, 1);
  }
}

TEST_F(XfdfDocumentFile, BadFilesImportNothing) {
  const char* files[] = {
      "",
      "not xml at all",
      "<?xml version=\"1.0\"?><xfdf><annots><square page=\"1\"",  // truncated
      "<?xml version=\"1.0\"?><other><annots><square/></annots></other>",
      // No DTD is read, so its entity neither expands nor reaches outside.
      "<?xml version=\"1.0\"?><!DOCTYPE xfdf [<!ENTITY e SYSTEM \"file:///c:/windows/win.ini\">]>"
      "<xfdf><annots><square title=\"&e;\"/></annots></xfdf>",
  };
  // The files fail in different ways: no text, no markup, an end in the middle of a tag, a foreign
  // root and an entity. The truncated one shows that nothing is counted from the part before the
  // break.
  for (const char* text : files) {
    const std::wstring path = besideProgram(L"xfdf-bad.xfdf");
    writeBytes(path, text);
    XfdfDocument doc;
    EXPECT_EQ(doc.load(path.c_str()), 0) << text;
  }
  XfdfDocument doc;
  EXPECT_EQ(doc.load(besideProgram(L"no-such-file.xfdf").c_str()), 0);
  EXPECT_EQ(doc.load(nullptr), 0);
}

TEST_F(XfdfDocumentFile, AFailedSaveKeepsTheOldFile) {
  XfdfDocument doc;
  fillNineTypes(doc);
  EXPECT_EQ(doc.save(besideProgram(L"no-such-folder\\out.xfdf").c_str(), true, false), 0);
  const std::wstring path = besideProgram(L"xfdf-kept.xfdf");
  writeBytes(path, "old contents");
  // Held open without sharing: the new file cannot take its place.
  HANDLE held = ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(doc.save(path.c_str(), true, false), 0);
  ::CloseHandle(held);
  // The handle is closed first, since a file held without sharing could not be opened by readBytes
  // and would read as empty.
  EXPECT_EQ(readBytes(path), "old contents");
  // No temporary file is left beside it.
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW(besideProgram(L"xfd*.tmp").c_str(), &found);
  // INVALID_HANDLE_VALUE means that nothing matched. A file left by an earlier run would match
  // too.
  EXPECT_EQ(search, INVALID_HANDLE_VALUE);
  if (search != INVALID_HANDLE_VALUE) ::FindClose(search);
}
