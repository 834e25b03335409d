// The FDF reader on hand-written files (bytes before the header, no or wrong cross-reference
// sections, odd versions and identifiers, field trees, annotation entries, hostile trees) and
// on the writer's output, which the peers read the same way.
#include "writer/exchange/FdfDocument.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/JsonValue.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"
#include "writer/exchange/XQzFDFWriter.h"

using namespace std::string_literals;

namespace {

// A document object comes back even when reading fails, so a test has to check isOk() before it
// looks at the parts.
std::unique_ptr<FdfDocument> Open(const std::string& path) {
  return std::make_unique<FdfDocument>(new ByteString(path.c_str()), nullptr);
}

// An FDF file of the given objects (the first is the catalog) and a trailer, with the given
// header and no cross-reference section.
std::string Fdf(const std::vector<std::string>& objects, const std::string& header = "%FDF-1.2") {
  // The second line holds four bytes above 0x7F, the customary mark of a binary file.
  std::string text = header + "\n%\xE2\xE3\xCF\xD3\n";
  // Objects are numbered from 1 in the order given, so the second string is what a test's "2 0 R"
  // points at. A new object goes at the end, or the references in the test shift.
  for (size_t i = 0; i < objects.size(); ++i) {
    text += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  // Without an xref table or startxref there are no offsets to follow, and the reader has to find
  // the objects by going through the bytes.
  return text + "trailer\n<</Root 1 0 R>>\n%%EOF\n";
}

// The entries are pasted in as PDF syntax, without any escaping, so callers write brackets and
// strings exactly as the file should hold them.
std::string Catalog(const std::string& fdf) { return "<</FDF<<" + fdf + ">>/Type/Catalog>>"; }

// The names as text: UTF-16BE units printed as characters when ASCII, "|" for the mark.
std::string Readable(const ByteString* name) {
  std::string out;
  // Two bytes make one unit, high byte first: FE FF 00 61 gives "|a". The bound i + 1 drops an odd
  // last byte, and an empty name gives an empty text, without the "|".
  for (int i = 0; i + 1 < name->length; i += 2) {
    // The casts keep bytes from 0x80 up from being sign-extended where char is signed; FE FF would
    // otherwise not come out as 0xFEFF.
    const unsigned unit =
        (static_cast<unsigned char>(name->data[i]) << 8) | static_cast<unsigned char>(name->data[i + 1]);
    out += unit == 0xFEFF ? '|' : unit < 0x80 ? static_cast<char>(unit) : '?';
  }
  return out;
}

std::vector<std::string> FieldsOf(const FdfDocument& doc) {
  std::vector<std::string> out;
  // A missing list and an empty one look alike in the result; tests that care about the difference
  // look at doc->fields themselves.
  if (!doc.fields) return out;
  // The value is built from its length because UTF-16 values contain zero bytes, at which a C
  // string would end.
  for (const FdfField* f : doc.fields->fields)
    out.push_back(Readable(f->name) + "=" + std::string(f->value->data, f->value->length));
  return out;
}

}  // namespace

// The cases share one catalog and vary only what surrounds it, so file name and field must come
// out the same each time, even under a header the reader complains about.
TEST(FdfDocument, ReadsWhateverStandsAroundTheObjects) {
  TestTempDir dir;
  const std::string body = Catalog("/F(book.pdf)/Fields[<</T(a)/V(1)>>]");
  const std::string plain = Fdf({body});
  struct Case {
    const char* what;
    std::string bytes;
    double version;
    // Null means that the messages are not checked for this case, not that there must be none.
    const char* warning;
  };
  // In the wrong-offsets case the table puts object 1 at byte 999, past the end of the file, and
  // startxref 3 points into the header line, so neither leads to anything usable. A header token
  // that is no number gives version 0 but is still quoted in the message.
  const Case cases[] = {
      {"100 bytes before the header", std::string(100, 'x') + "\n" + plain, 1.2, nullptr},
      {"no cross-reference section", plain, 1.2, nullptr},
      {"wrong offsets",
       Fdf({body}).replace(Fdf({body}).find("trailer"), 0,
                           "xref\n0 2\n0000000000 65535 f \n0000000999 00000 n \n") +
           "startxref\n3\n%%EOF\n",
       1.2, nullptr},
      {"version 1.8", Fdf({body}, "%FDF-1.8"), 1.8, "FDF version 1.8 -- ovix supports version 1.7"},
      {"a token starting with a letter", Fdf({body}, "%FDF-x1"), 0,
       "FDF version x1 -- ovix supports version 1.7"},
      {"no header", Fdf({body}, "%PDF-1.4"), 0, "May not be a FDF file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ErrorCapture errors;
    auto doc = Open(dir.write("case.fdf", c.bytes));
    // The assertion leaves the whole test function, so a case that fails here also ends the cases
    // after it.
    ASSERT_TRUE(doc->isOk());
    EXPECT_DOUBLE_EQ(doc->version, c.version);
    ASSERT_NE(doc->fileSpec, nullptr);
    EXPECT_STREQ(doc->fileSpec->data, "book.pdf");
    // The file has the plain name (a); the reader turns it into UTF-16BE with a mark, hence the
    // "|".
    EXPECT_EQ(FieldsOf(*doc), std::vector<std::string>{"|a=1"});
    if (c.warning) {
      EXPECT_TRUE(errors.has(c.warning)) << errors.joined();
    }
  }
}

// Identifiers come out as lower-case hex and only from an array of exactly two, each item judged
// by itself: [<01> 5] still gives the first. UF wins over F if it is a string; UF 3 falls back to
// F, and a dictionary as F gives no file name.
TEST(FdfDocument, IdentifiersAndFileSpecifications) {
  TestTempDir dir;
  struct Case {
    std::string fdf;
    const char* id1;
    const char* id2;
    const char* spec;
  };
  const Case cases[] = {
      {"/ID[<0AFF><10>]/F(f.pdf)/UF(u.pdf)", "0aff", "10", "u.pdf"},
      {"/ID[<0AFF>]/UF 3/F(f.pdf)", nullptr, nullptr, "f.pdf"},
      {"/ID[<01><02><03>]/F<</F(x)>>", nullptr, nullptr, nullptr},
      {"/ID[<01> 5]", "01", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fdf);
    auto doc = Open(dir.write("ids.fdf", Fdf({Catalog(c.fdf)})));
    ASSERT_TRUE(doc->isOk());
    // "(none)" stands in for a null pointer on both sides, so that absent and present values go
    // through one comparison.
    EXPECT_EQ(doc->id1 ? doc->id1->data : "(none)", std::string(c.id1 ? c.id1 : "(none)"));
    EXPECT_EQ(doc->id2 ? doc->id2->data : "(none)", std::string(c.id2 ? c.id2 : "(none)"));
    EXPECT_EQ(doc->fileSpec ? doc->fileSpec->data : "(none)", std::string(c.spec ? c.spec : "(none)"));
    // A catalog without Fields or Annots leaves the lists null rather than empty.
    EXPECT_EQ(doc->fields, nullptr);
    EXPECT_EQ(doc->annots, nullptr);
  }
}

TEST(FdfDocument, FieldTreesGiveQualifiedNames) {
  TestTempDir dir;
  // A kid without a title adds nothing to the name, so the value Yes lands on its parent's name
  // "a". At the top level the same case gives a wholly empty name, without the mark. The 7 is no
  // dictionary and is passed over.
  const std::string fields =
      "/Fields[<</T(top)/V(1)>> <</T(a)/Kids[<</T(b)/V(2)>> <</T(c)/Kids[<</T(d)/V(3)>>]>> <</V/Yes>>]>> 2 0 "
      "R "
      "<</V(no title)>> 7]";
  // Object 2 names itself among its kids. That entry is dropped while its sibling still yields
  // "r.s"; "r" has kids but no value and is not listed.
  auto doc = Open(dir.write("tree.fdf", Fdf({Catalog(fields), "<</T(r)/Kids[2 0 R <</T(s)/V(4)>>]>>"})));
  ASSERT_TRUE(doc->isOk());
  EXPECT_EQ(FieldsOf(*doc),
            (std::vector<std::string>{"|top=1", "|a.b=2", "|a.c.d=3", "|a=Yes", "|r.s=4", "=no title"}));
  ASSERT_EQ(doc->fields->fields.size(), 6u);
  // The joined name carries one mark at the front, and the dot is a two-byte unit like the
  // letters. The s suffix keeps the zero bytes in the literal.
  EXPECT_EQ(std::string(doc->fields->fields[1]->name->data, doc->fields->fields[1]->name->length),
            "\xFE\xFF\0a\0.\0b"s);
}

TEST(FdfDocument, HostileFieldTreesEnd) {
  TestTempDir dir;
  // Kids that name their ancestors, and a chain deeper than any form.
  std::string deep = "<</T(x)/V(1)>>";
  // Each round wraps the field in one more parent, so the only value sits below 150 levels. The
  // reader has to give up before it gets there, which is why no field is expected at all.
  for (int i = 0; i < 150; ++i) deep = "<</T(k)/Kids[" + deep + "]>>";
  // Object 2 lists itself and object 3, and object 3 leads back to 2. Neither has a value, so the
  // loop must end without adding a field.
  auto doc = Open(dir.write("loop.fdf", Fdf({Catalog("/Fields[2 0 R " + deep + "]"),
                                             "<</T(l)/Kids[2 0 R 3 0 R]>>", "<</T(m)/Kids[2 0 R]>>"})));
  ASSERT_TRUE(doc->isOk());
  // The list exists here, unlike in a file without Fields, but holds nothing.
  EXPECT_TRUE(doc->fields->fields.empty());
}

TEST(FdfDocument, AnnotationEntries) {
  TestTempDir dir;
  // Five entries go in and three come out: the one without a Subtype and the one whose Rect has
  // three numbers are dropped.
  const std::string annots =
      "/Annots[2 0 R <</Subtype/Square/Rect[200 300 100 50]/Page 0/NM(n1)/IRT(n0)/F 4>> "
      "<</Rect[0 0 1 1]>> <</Subtype/Text/Rect[0 0 1]>> <</Subtype/Text/Rect[1 2.5 /x 4]/Page/P>>]";
  ErrorCapture errors;
  auto doc = Open(dir.write("annots.fdf", Fdf({Catalog(annots), "<</Subtype/Text/Rect[1 2 3 4]/Page 2>>"})));
  ASSERT_TRUE(doc->isOk());
  ASSERT_NE(doc->annots, nullptr);
  ASSERT_EQ(doc->annots->annots.size(), 3u);
  const FdfAnnot& byRef = *doc->annots->annots[0];
  EXPECT_EQ(byRef.objNum, 2);
  EXPECT_EQ(byRef.objGen, 0);
  EXPECT_STREQ(byRef.subtype->data, "Text");
  // The file counts pages from 0 and the document from 1, so Page 2 reads as 3.
  EXPECT_EQ(byRef.page, 3);
  const FdfAnnot& direct = *doc->annots->annots[1];
  // An annotation written directly into the array has no object number, which shows as -1 for
  // number and generation.
  EXPECT_EQ(direct.objNum, -1);
  EXPECT_EQ(direct.objGen, -1);
  EXPECT_EQ(direct.page, 1);
  // The corners are sorted on reading: [200 300 100 50] becomes 100, 50 to 200, 300.
  EXPECT_EQ(direct.xMin, 100);
  EXPECT_EQ(direct.yMin, 50);
  EXPECT_EQ(direct.xMax, 200);
  EXPECT_EQ(direct.yMax, 300);
  EXPECT_STREQ(direct.name->data, "n1");
  EXPECT_STREQ(direct.inReplyTo->data, "n0");
  EXPECT_EQ(direct.flags, 4);
  const FdfAnnot& odd = *doc->annots->annots[2];
  // A Page that is not a number gives 0, which no valid page index can produce because the first
  // page reads as 1.
  EXPECT_EQ(odd.page, 0);
  // The name /x counts as 0 in the Rect. Sorting 1 and 0 then makes xMin 0 and xMax 1, while the y
  // values stay 2.5 and 4.
  EXPECT_EQ(odd.xMin, 0);
  EXPECT_EQ(odd.yMin, 2.5);
  EXPECT_EQ(odd.xMax, 1);
  EXPECT_EQ(odd.yMax, 4);
  EXPECT_EQ(errors.count("Bad bounding box for annotation"), 1) << errors.joined();
}

TEST(FdfDocument, FilesThatCannotBeReadGiveReportsAndNothingElse) {
  TestTempDir dir;
  {
    ErrorCapture errors;
    auto doc = Open(dir.path("missing.fdf"));
    EXPECT_FALSE(doc->isOk());
    EXPECT_EQ(doc->errorCode, 1);
    EXPECT_TRUE(errors.has("Couldn't open file")) << errors.joined();
  }
  // An empty file, a bare header, an object cut off inside its field and 3000 zero bytes. The test
  // does not fix whether each counts as readable, only that neither list appears.
  for (const std::string& bytes :
       {""s, "%FDF-1.2\n"s, "%FDF-1.2\n1 0 obj\n<</FDF<</Fields[<</T(a)"s, std::string(3000, '\0')}) {
    ErrorCapture errors;
    auto doc = Open(dir.write("bad.fdf", bytes));
    EXPECT_EQ(doc->fields, nullptr);
    EXPECT_EQ(doc->annots, nullptr);
    // A document that gives up must say why; one that reports success is held only to the null
    // lists above.
    if (!doc->isOk()) {
      EXPECT_TRUE(errors.has("Couldn't read xref table")) << errors.joined();
    }
  }
}

TEST(FdfDocument, TheWritersOutputReadsBackHereAndInThePeers) {
  TestTempDir dir;
  const std::string path = dir.path("round.fdf");
  {
    XQzFDFWriter writer(nullptr);
    writer.setId1("00112233445566778899AABBCCDDEEFF");
    writer.setId2("FFEEDDCCBBAA99887766554433221100");
    writer.setFile(L"book.pdf");
    writer.setFieldValue(L"a.b", L"one");
    writer.setFieldValue(L"a.c.d", L"\uac00");
    writer.setFieldValue(L"e", L"two");
    // The page index also shifts the rectangle, so the two annotations differ: the second is [14
    // 24 34 44] on page index 4, which reads back as page 5 with xMax 34.
    for (int page : {0, 4}) {
      PdfObject dict, value, rect;
      dict.makeDict(nullptr);
      dict.getDict()->set("Subtype", value.makeName("Square"));
      rect.makeArray(nullptr);
      for (int v : {10, 20, 30, 40}) rect.getArray()->add(value.makeInt(v + page));
      dict.getDict()->set("Rect", &rect);
      dict.getDict()->set("Page", value.makeInt(page));
      ASSERT_NE(writer.addAnnot(&dict), nullptr);
    }
    ASSERT_EQ(writer.saveAs(path.c_str()), 0);
  }
  auto doc = Open(path);
  ASSERT_TRUE(doc->isOk());
  EXPECT_DOUBLE_EQ(doc->version, 1.4);
  EXPECT_STREQ(doc->fileSpec->data, "book.pdf");
  EXPECT_STREQ(doc->id1->data, "00112233445566778899aabbccddeeff");
  EXPECT_STREQ(doc->id2->data, "ffeeddccbbaa99887766554433221100");
  // U+AC00 does not fit the single-byte encoding and returns as the raw bytes FE FF AC 00, whereas
  // "one" and "two" stay plain.
  EXPECT_EQ(FieldsOf(*doc), (std::vector<std::string>{"|a.b=one", "|a.c.d=\xFE\xFF\xAC\0"s, "|e=two"}));
  ASSERT_EQ(doc->annots->annots.size(), 2u);
  // The catalog is object 1, so annotations take the numbers from 2 on in the order they were
  // added.
  EXPECT_EQ(doc->annots->annots[0]->objNum, 2);
  EXPECT_EQ(doc->annots->annots[1]->objNum, 3);
  EXPECT_EQ(doc->annots->annots[1]->page, 5);
  EXPECT_EQ(doc->annots->annots[1]->xMax, 34);

  // The checks with other programs run only where the tool is installed; without it the test rests
  // on the reader alone.
  if (haveTool("mutool")) {
    const std::string shown = runAndCapture("mutool show " + shellQuote(path) + " 1 2>/dev/null");
    EXPECT_NE(shown.find("/Annots [ 2 0 R 3 0 R ]"), std::string::npos) << shown;
    EXPECT_NE(shown.find("/ID [ <00112233445566778899AABBCCDDEEFF> <FFEEDDCCBBAA99887766554433221100> ]"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("/T (a)"), std::string::npos) << shown;
  }
  if (haveTool("qpdf")) {
    std::string out;
    // The command's result is dropped on purpose of the check below: output that does not parse as
    // JSON fails the test.
    runCommandStatus("qpdf --json --json-key=qpdf " + shellQuote(path) + " 2>/dev/null", &out);
    JsonValue json;
    std::string error;
    ASSERT_TRUE(parseJson(out, &json, &error)) << error << out;
    const JsonValue* qpdf = json.find("qpdf");
    // In this JSON form the first item describes the file and the second maps "obj:N G R" to the
    // objects.
    ASSERT_TRUE(qpdf && qpdf->items.size() == 2) << out;
    const JsonValue& objects = qpdf->items[1];
    const JsonValue* catalog = objects.find("obj:1 0 R");
    ASSERT_NE(catalog, nullptr) << out;
    const JsonValue* fdf = catalog->find("value")->find("/FDF");
    ASSERT_NE(fdf, nullptr) << out;
    // The tool prefixes text strings with "u:" and binary ones with "b:" followed by lower-case
    // hex.
    EXPECT_EQ(fdf->find("/F")->text, "u:book.pdf");
    const JsonValue* ids = fdf->find("/ID");
    ASSERT_TRUE(ids && ids->items.size() == 2) << out;
    EXPECT_EQ(ids->items[0].text, "b:00112233445566778899aabbccddeeff");
    EXPECT_EQ(ids->items[1].text, "b:ffeeddccbbaa99887766554433221100");
    const JsonValue* fields = fdf->find("/Fields");
    ASSERT_TRUE(fields && fields->items.size() == 2) << out;
    EXPECT_EQ(fields->items[0].find("/T")->text, "u:a");
    // The path follows "a.c.d": "b" is the first kid of "a" and "c" the second, whose only kid is
    // "d". The expected bytes are U+AC00 in UTF-8.
    EXPECT_EQ(fields->items[0].find("/Kids")->items[1].find("/Kids")->items[0].find("/V")->text,
              "u:\xea\xb0\x80");
    EXPECT_EQ(fields->items[1].find("/V")->text, "u:two");
    const JsonValue* annots = fdf->find("/Annots");
    ASSERT_TRUE(annots && annots->items.size() == 2) << out;
    EXPECT_EQ(annots->items[0].text, "2 0 R");
    EXPECT_EQ(annots->items[1].text, "3 0 R");
    const JsonValue* second = objects.find("obj:3 0 R");
    ASSERT_NE(second, nullptr) << out;
    // This is the index as stored in the file, counted from 0, where the reader above answers 5.
    EXPECT_EQ(second->find("value")->find("/Page")->text, "4");
    EXPECT_EQ(second->find("value")->find("/Subtype")->text, "/Square");
  }
}

namespace {

// A field as kind: value | choices, the bytes printed as they are.
std::string ValueOf(const FdfField* f) {
  // The words are picked by the number of the kind, so their order must match the numbering, and a
  // new kind needs its word here.
  static const char* const kinds[] = {"none", "text", "name", "array"};
  std::string out = std::string(kinds[f->kind]) + ":" + std::string(f->value->data, f->value->length);
  // For an array the value repeats the first choice: (red) (blue) prints as "array:red | red
  // blue", and an empty array as "array: |".
  if (f->kind == fdfValueArray) {
    out += " |";
    for (const ByteString* v : f->values) out += " " + std::string(v->data, v->length);
  }
  return out;
}

std::vector<std::string> ValuesOf(const FdfDocument& doc) {
  std::vector<std::string> out;
  if (!doc.fields) return out;
  for (const FdfField* f : doc.fields->fields) out.push_back(Readable(f->name) + "=" + ValueOf(f));
  return out;
}

}  // namespace

// Check boxes and radio buttons give their state as a name, lists with several choices an
// array: the field gets the value as it is, not empty text. Another producer's file writes
// each field as an object of its own, behind a cross-reference table, with #-escaped names
// and choices given as names as well as strings.
TEST(FdfDocument, ValuesOfEveryKindComeAsTheyAre) {
  TestTempDir dir;
  const std::string own = dir.path("own.fdf");
  {
    XQzFDFWriter writer(nullptr);
    writer.setFieldValue(L"name", L"Kim");
    writer.setFieldState(L"agree", "Yes");
    writer.setFieldState(L"group.radio", "Choice2");
    // A null state is written as the name Off.
    writer.setFieldState(L"off", nullptr);
    writer.setFieldChoices(L"colours", {L"red", L"blue"});
    // An empty choice list must still be stored as an array, so that it reads back as one and not
    // as a missing value.
    writer.setFieldChoices(L"none", {});
    ASSERT_EQ(writer.saveAs(own.c_str()), 0);
  }
  const std::string bytes = readWholeFile(own);
  EXPECT_NE(bytes.find("/V/Yes"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("/V/Off"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("/V[(red)"), std::string::npos) << bytes;

  // The name /On#20Off decodes to "On Off", and the 7 among the choices is dropped. The hex title
  // already starts with FE FF and must not get a second mark. A field without V stays in the list
  // with kind none.
  const std::string other =
      dir.write("other.fdf",
                Fdf({Catalog("/Fields [2 0 R 3 0 R 4 0 R 5 0 R 6 0 R]"), "<< /T (check) /V /On#20Off >>",
                     "<< /T (list) /V [/Alpha (Beta) 7] >>", "<< /T <FEFF00740065007800740031> /V (plain) >>",
                     "<< /T (radio) /V /3 >>", "<< /T (empty) >>"}));

  struct Case {
    std::string path;
    std::vector<std::string> values;
  } cases[] = {
      {own,
       {"|name=text:Kim", "|agree=name:Yes", "|group.radio=name:Choice2", "|off=name:Off",
        "|colours=array:red | red blue", "|none=array: |"}},
      {other,
       {"|check=name:On Off", "|list=array:Alpha | Alpha Beta", "|text1=text:plain", "|radio=name:3",
        "|empty=none:"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto doc = Open(c.path);
    ASSERT_TRUE(doc->isOk());
    EXPECT_EQ(ValuesOf(*doc), c.values);
  }

  // The peers read the states as names and the choices as an array.
  if (haveTool("qpdf")) {
    // Object 1 is the catalog, which holds the fields directly, so showing this one object is
    // enough.
    std::string out;
    runCommandStatus("qpdf --show-object=1 " + shellQuote(own) + " 2>/dev/null", &out);
    EXPECT_NE(out.find("/V /Yes"), std::string::npos) << out;
    EXPECT_NE(out.find("/V [ (red) (blue) ]"), std::string::npos) << out;
  }
}
