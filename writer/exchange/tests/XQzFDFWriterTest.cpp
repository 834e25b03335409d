// The FDF writer against hand-written bytes: the skeleton's catalog with the ID pair, dotted
// field names as nested dictionaries, text strings in both encodings, annotation objects, and
// a failed export that leaves the old file alone.
#include "writer/exchange/XQzFDFWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "tests/support/TestTempDir.h"
#include "writer/exchange/FdfDocument.h"

using namespace std::string_literals;

namespace {

// The length covers the literal exactly: 9 bytes of version line, the percent sign, four high
// bytes and CR LF. It has to change together with the text.
const std::string kHead = std::string("%FDF-1.4\n%\xE2\xE3\xCF\xD3\r\n", 16);
const std::string kTail = "trailer\n<</Root 1 0 R>>\n%%EOF\n";

// The file is read into the result before the folder object goes out of scope. A failed save is
// only recorded here; the caller still gets whatever could be read.
std::string Saved(XQzFDFWriter& writer) {
  TestTempDir dir;
  const std::string path = dir.path("out.fdf");
  EXPECT_EQ(writer.saveAs(path.c_str()), 0);
  return readWholeFile(path);
}

// The comparison is byte for byte, so FDF has to stand before Type, without blanks between the
// entries.
std::string fdfCatalog(const std::string& fdf) {
  return "1 0 obj\n<</FDF<<" + fdf + ">>/Type/Catalog>>\nendobj\n";
}

}  // namespace

TEST(XQzFDFWriter, AWriterThatReceivesNothingWritesTheCatalogWithOneFreshIdTwice) {
  std::string ids[2];
  for (std::string& id : ids) {
    XQzFDFWriter writer(nullptr);
    ASSERT_TRUE(writer.document && writer.document->isOk());
    // Number 1 is taken by the catalog, so the first annotation will get 2.
    EXPECT_EQ(writer.nextId, 2);
    const std::string bytes = Saved(writer);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(bytes, m, std::regex("/ID\\[<([0-9A-F]{32})><([0-9A-F]{32})>\\]")));
    EXPECT_EQ(m[1].str(), m[2].str());
    id = m[1].str();
    // The random identifier is taken from the output and put into the expected text, which lets
    // the whole file be compared and not just the ID.
    EXPECT_EQ(bytes, kHead + fdfCatalog("/ID[<" + id + "><" + id + ">]") + kTail);
    EXPECT_EQ(bytes.find("xref"), std::string::npos);
  }
  // Both halves are equal within one file, but two writers must not draw the same identifier.
  EXPECT_NE(ids[0], ids[1]);
}

TEST(XQzFDFWriter, OneGivenIdKeepsItsPlaceAndTheOtherIsDrawn) {
  struct Case {
    const char* id1;
    const char* id2;
    const char* pattern;
  };
  const Case cases[] = {
      {"0123456789ABCDEF0123456789ABCDEF", nullptr,
       "/ID\\[<0123456789ABCDEF0123456789ABCDEF><[0-9A-F]{32}>\\]>>"},
      {nullptr, "FEDCBA9876543210FEDCBA9876543210",
       "/ID\\[<[0-9A-F]{32}><FEDCBA9876543210FEDCBA9876543210>\\]>>"},
  };
  for (const Case& c : cases) {
    XQzFDFWriter writer(nullptr);
    if (c.id1) writer.setId1(c.id1);
    if (c.id2) writer.setId2(c.id2);
    const std::string bytes = Saved(writer);
    EXPECT_TRUE(std::regex_search(bytes, std::regex(c.pattern))) << bytes;
    // The given first identifier must not be copied into the second place, as happens with the
    // drawn one when neither is set.
    EXPECT_EQ(bytes.find("0123456789ABCDEF0123456789ABCDEF><0123456789ABCDEF"), std::string::npos);
  }
}

TEST(XQzFDFWriter, DottedNamesBecomeNestedFieldDictionaries) {
  struct Case {
    const char* what;
    std::vector<std::pair<const wchar_t*, const wchar_t*>> values;
    std::string fields;
  };
  // Setting "e" and then "e.f" keeps the value of "e" and adds Kids beside it. In strings, bytes
  // from 0x80 up are written as octal escapes and zero bytes as they are: U+AC00 and "A" become
  // \376\377\254, two zero bytes and "A".
  const std::vector<Case> cases = {
      {"one segment", {{L"name", L"Kim"}}, "/Fields[<</T(name)/V(Kim)>>]"},
      {"siblings under one head and a deeper kid",
       {{L"a.b", L"1"}, {L"a.c.d", L"2"}},
       "/Fields[<</T(a)/Kids[<</T(b)/V(1)>><</T(c)/Kids[<</T(d)/V(2)>>]>>]>>]"},
      {"the same name twice replaces the value",
       {{L"a.b", L"1"}, {L"a.b", L"3"}},
       "/Fields[<</T(a)/Kids[<</T(b)/V(3)>>]>>]"},
      {"a leaf addressed later with a second segment",
       {{L"e", L"x"}, {L"e.f", L"y"}},
       "/Fields[<</T(e)/V(x)/Kids[<</T(f)/V(y)>>]>>]"},
      {"non-Latin text in UTF-16BE, PDFDocEncoding text single-byte",
       {{L"\u00e9t\u00e9", L"\uac00A"}},
       "/Fields[<</T(\\351t\\351)/V(\\376\\377\\254\0\0A)>>]"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XQzFDFWriter writer(nullptr);
    // Fixed identifiers replace the random ones, so the complete output is predictable; short ones
    // are written as given.
    writer.setId1("01");
    writer.setId2("02");
    for (const auto& v : c.values) EXPECT_EQ(writer.setFieldValue(v.first, v.second), 1);
    EXPECT_EQ(Saved(writer), kHead + fdfCatalog(c.fields + "/ID[<01><02>]") + kTail);
  }
}

TEST(XQzFDFWriter, TheFileNameAndTheFieldsKeepTheOrderFirstSet) {
  XQzFDFWriter writer(nullptr);
  writer.setId1("01");
  writer.setId2("02");
  writer.setFieldValue(L"n", L"v");
  writer.setFile(L"book.pdf");
  // The second name replaces the first but keeps its place after Fields. U+D55C is the bytes D5
  // 5C, and 5C is the backslash, so it must be doubled inside the string. The ID comes last
  // although it was set first.
  writer.setFile(L"\ud55c.pdf");
  EXPECT_EQ(
      Saved(writer),
      kHead + fdfCatalog("/Fields[<</T(n)/V(v)>>]/F(\\376\\377\\325\\\\\0.\0p\0d\0f)/ID[<01><02>]"s) + kTail);
}

TEST(XQzFDFWriter, AnnotationsBecomeObjectsTwoAndThree) {
  XQzFDFWriter writer(nullptr);
  writer.setId1("01");
  writer.setId2("02");
  std::vector<XPDObj*> made;
  for (const char* subtype : {"Text", "Popup"}) {
    PdfObject dict, value;
    dict.makeDict(nullptr);
    dict.getDict()->set("Subtype", value.makeName(subtype));
    dict.getDict()->set("Page", value.makeInt(0));
    // The popup refers to the object that addAnnot returned for the note, so the note has to be
    // added first; the link is written as "2 0 R".
    if (!made.empty()) dict.getDict()->set("Parent", value.makeXPDObj(made.back()));
    made.push_back(writer.addAnnot(&dict));
    ASSERT_NE(made.back(), nullptr);
  }
  EXPECT_EQ(Saved(writer), kHead + fdfCatalog("/Annots[2 0 R 3 0 R]/ID[<01><02>]") +
                               "2 0 obj\n<</Subtype/Text/Page 0>>\nendobj\n" +
                               "3 0 obj\n<</Subtype/Popup/Page 0/Parent 2 0 R>>\nendobj\n" + kTail);
}

TEST(XQzFDFWriter, DeepDottedNamesAreRefusedWithoutRecursion) {
  XQzFDFWriter writer(nullptr);
  // These dots make 100001 empty segments. The call has to refuse them with 0 instead of
  // descending one level for each.
  const std::wstring deep(100000, L'.');
  EXPECT_EQ(writer.setFieldValue(deep.c_str(), L"v"), 0);
  std::wstring bounded = L"a";
  // The loop adds maxNameDepth - 1 segments to the first, so the name has exactly the greatest
  // depth that is still accepted.
  for (int i = 1; i < XQzFDFWriter::maxNameDepth; ++i) bounded += L".a";
  EXPECT_EQ(writer.setFieldValue(bounded.c_str(), L"v"), 1);
}

TEST(XQzFDFWriter, AFailedExportLeavesTheExistingFileAlone) {
  TestTempDir dir;
  const std::string path = dir.write("old.fdf", "old bytes");
  XQzFDFWriter writer(nullptr);
  // A folder that does not exist and an empty path both answer 1.
  EXPECT_EQ(writer.saveAs((dir.path("missing") + "/new.fdf").c_str()), 1);
  EXPECT_EQ(writer.saveAs(""), 1);
  EXPECT_EQ(readWholeFile(path), "old bytes");
  // The same writer must still be able to save after two failures, and now it replaces the old
  // file.
  EXPECT_EQ(writer.saveAs(path.c_str()), 0);
  EXPECT_EQ(readWholeFile(path).compare(0, 5, "%FDF-"), 0);
}
