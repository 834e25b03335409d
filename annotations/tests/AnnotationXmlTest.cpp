// The "Annotation" element under the system's XML parser: round trips, the readings of
// missing and malformed attributes, hostile numbers and shapes; and the application's texts.
#include <gtest/gtest.h>

#include <windows.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "annotations/AnnotTextUtils.h"
#include "annotations/CTavroAnnotation.h"
#include "engine/core/base/ByteString.h"

namespace {

// A class that has a fill colour, as the rectangle, ellipse and redaction classes do.
class FilledAnnotation : public CTavroAnnotation {
public:
  // The base class neither writes nor reads "fillcolor". This override turns on both directions,
  // so the tests can compare the two behaviours.
  int HasFillColor() override { return 1; }
};

class AnnotationXmlTest : public ::testing::Test {
protected:
  // S_FALSE, meaning COM is already initialised on this thread, passes too and still needs its
  // matching CoUninitialize. The annotations are locals of the test bodies, so they are destroyed
  // before TearDown runs.
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr))); }
  void TearDown() override { ::CoUninitialize(); }

  // Left beside the program for xmllint (the kv_annotations_xmllint test).
  static void WriteBesideProgram(const std::string& name, const CStringA& bytes) {
    wchar_t path[MAX_PATH];
    const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A failed ASSERT returns from this helper only. The calling test is marked failed but goes
    // on.
    ASSERT_GT(n, 0u);
    std::wstring file(path, n);
    // The + 1 keeps the separator. If there were none, npos + 1 wraps to 0 and the name alone is
    // used. The name is widened char by char, which is right only for ASCII names.
    file = file.substr(0, file.find_last_of(L"\\/") + 1) + std::wstring(name.begin(), name.end());
    // Binary mode, so the bytes reach the disk without line-end translation.
    FILE* f = _wfopen(file.c_str(), L"wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.GetString(), 1, static_cast<size_t>(bytes.GetLength()), f);
    fclose(f);
  }

  // Both arguments go in unescaped, so callers must pass valid markup. Empty attributes give
  // "<Annotation >", which is still well formed.
  static std::string Element(const std::string& attributes, const std::string& children = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Annotation " + attributes + ">" + children +
           "</Annotation>";
  }
};

// Three decimals, then single precision: what a box keeps through the element.
double kept(double v) { return (double)(float)(std::round(v * 1000) / 1000); }

}  // namespace

TEST_F(AnnotationXmlTest, RoundTripKeepsTheBaseFields) {
  struct Case {
    int type, version, page;
    int32_t color, fill;
    int opacity;
    const wchar_t* author;
    const wchar_t* subject;
    int shown;
    double box[4];
    int64_t ctime;
  } cases[] = {
      {0, 1, 1, 0x000000, -1, 100, L"Kim", L"", 0, {10, 20, 30, 40}, 1709275500},
      {6,
       2,
       12,
       0x3366CC,
       0x00FF00,
       55,
       L"\xAE40\xCCA0\xC218",
       L"Rectangle & <box>",
       1,
       {100.12345, 200.5, 300.0006, 400.9999},
       1425272700},
      {13, 1, 3, -1, 0x000000, 0, L"", L"\"quoted\"", 1, {-5, -5, 5, 5}, 4102444800LL},
  };
  int n = 0;
  for (auto& c : cases) {
    FilledAnnotation a;
    a.type = c.type;
    a.version = c.version;
    a.page = c.page;
    a.color = c.color;
    // -1 is no fill and 0 is black. The first and last cases hold one each, so confusing the two
    // would show.
    a.fillColor = c.fill;
    a.opacity = c.opacity;
    a.SetAuthor(c.author);
    a.SetSubject(c.subject);
    a.popupShown = c.shown;
    // 12.25 and 700.5 have exact binary forms, so plain equality works for them below. The box
    // values do not all have one and are compared through kept().
    a.popupLeft = 12.25;
    a.popupTop = 700.5;
    a.popupWidth = 240;
    a.popupHeight = 120;
    a.SetBBox(c.box[0], c.box[1], c.box[2], c.box[3]);
    a.creationTime = c.ctime;
    // The two times differ by a minute, so swapped attributes would be caught.
    a.modificationTime = c.ctime + 60;
    const CStringA xml = a.ToXmlString();
    ASSERT_FALSE(xml.IsEmpty());
    // rfind with position 0 is a starts-with test: not even a byte order mark may precede the
    // declaration.
    EXPECT_EQ(std::string(xml.GetString()).rfind("<?xml", 0), 0u) << xml.GetString();
    WriteBesideProgram("annotation-roundtrip-" + std::to_string(n++) + ".xml", xml);

    FilledAnnotation b;
    ASSERT_EQ(b.FromXmlString(xml), 1) << xml.GetString();
    EXPECT_EQ(b.type, c.type);
    EXPECT_EQ(b.version, c.version);
    EXPECT_EQ(b.page, c.page);
    // A colour of none is written as white and reads back white.
    EXPECT_EQ(b.color, c.color == -1 ? 0xFFFFFF : c.color);
    // Unlike the colour, a fill of none survives the trip, because it is written as -1 for each
    // channel and not as white.
    EXPECT_EQ(b.fillColor, c.fill);
    EXPECT_EQ(b.opacity, c.opacity);
    EXPECT_EQ(b.author, std::wstring(c.author));
    // The subjects contain &, <, > and quotes, which must be escaped on writing or the text would
    // not parse back the same.
    EXPECT_EQ(b.subject, std::wstring(c.subject));
    EXPECT_EQ(b.popupShown, c.shown);
    EXPECT_EQ(b.popupLeft, 12.25);
    EXPECT_EQ(b.popupTop, 700.5);
    EXPECT_EQ(b.popupWidth, 240);
    EXPECT_EQ(b.popupHeight, 120);
    // For example 100.12345 becomes 100.123 and 400.9999 becomes 401, each then taken to the
    // nearest float. The cases list their corners in ascending order, so the ordering done on
    // reading moves nothing.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(b.box[i], kept(c.box[i])) << i;
    // Whole times, also after 2038.
    EXPECT_EQ(b.creationTime, c.ctime);
    EXPECT_EQ(b.modificationTime, c.ctime + 60);
  }
}

// Checks the text itself, since a mistake made alike in writing and reading would cancel out in a
// round trip.
TEST_F(AnnotationXmlTest, WrittenAttributes) {
  CTavroAnnotation plain;
  plain.color = -1;
  plain.creationTime = 1709275500;
  // Above INT32_MAX (2147483647): cut to 32 signed bits it would print as -192522496.
  plain.modificationTime = 4102444800LL;
  const std::string text = plain.ToXmlString().GetString();
  EXPECT_NE(text.find("color=\"255,255,255\""), std::string::npos) << text;
  EXPECT_NE(text.find("ctime=\"1709275500\""), std::string::npos) << text;
  EXPECT_NE(text.find("mtime=\"4102444800\""), std::string::npos) << text;
  // Only a class with a fill colour writes one.
  EXPECT_EQ(text.find("fillcolor"), std::string::npos) << text;
  FilledAnnotation filled;
  const std::string withFill = filled.ToXmlString().GetString();
  EXPECT_NE(withFill.find("fillcolor=\"-1,-1,-1\""), std::string::npos) << withFill;
  // Children in order: Author, Subject, Popup.
  const size_t author = text.find("<Author"), subject = text.find("<Subject"), popup = text.find("<Popup");
  // npos is the largest size_t, so a missing Author or Subject fails one of the comparisons below.
  // Only Popup needs its own check.
  ASSERT_NE(popup, std::string::npos) << text;
  EXPECT_LT(author, subject);
  EXPECT_LT(subject, popup);
  EXPECT_NE(text.find("show=\"N\""), std::string::npos) << text;
  WriteBesideProgram("annotation-plain.xml", plain.ToXmlString());
}

TEST_F(AnnotationXmlTest, ReadingsOfMissingAndMalformedAttributes) {
  {
    FilledAnnotation a;
    // Not 0, so that the 0 below proves a malformed colour is reset and not left as it was.
    a.color = 0x123456;
    // 256 is one past the channel range, and one bad channel spoils the whole triple. The colour
    // falls to black, the fill to none.
    ASSERT_EQ(a.FromXmlString(Element("type=\"6\" color=\"256,0,0\" fillcolor=\"256,0,0\"").c_str()), 1);
    // No "opacity": 0, which makes it invisible.
    EXPECT_EQ(a.opacity, 0);
    EXPECT_EQ(a.color, 0);
    EXPECT_EQ(a.fillColor, -1);
    EXPECT_EQ(a.version, 0);
  }
  {
    FilledAnnotation a;
    a.fillColor = 0x00FF00;
    ASSERT_EQ(a.FromXmlString(Element("fillcolor=\"-1,-1,-1\" color=\"1,2\"").c_str()), 1);
    EXPECT_EQ(a.fillColor, -1);
    EXPECT_EQ(a.color, 0);  // unchanged from the default
  }
  {
    // A class without a fill colour reads none, whatever the element says.
    CTavroAnnotation a;
    ASSERT_EQ(a.FromXmlString(Element("fillcolor=\"1,2,3\"").c_str()), 1);
    EXPECT_EQ(a.fillColor, -1);
  }
  struct {
    const char* show;
    int shown;
  } shows[] = {{"yes", 1}, {"Y", 1}, {"TRUE", 1}, {"y", 1}, {"on", 0}, {"N", 0}, {"1", 0}, {"", 0}};
  for (auto& s : shows) {
    CTavroAnnotation a;
    // Starts from the opposite value, so a reader that left the field alone would fail on every
    // row.
    a.popupShown = 1 - s.shown;
    ASSERT_EQ(a.FromXmlString(Element("", std::string("<Popup show=\"") + s.show + "\"/>").c_str()), 1);
    EXPECT_EQ(a.popupShown, s.shown) << s.show;
  }
  {
    // Missing children keep the texts; the box is kept in order.
    CTavroAnnotation a;
    a.SetAuthor(L"kept");
    a.SetSubject(L"kept too");
    ASSERT_EQ(a.FromXmlString(Element("bbox=\"30,40,10,20\"").c_str()), 1);
    EXPECT_EQ(a.author, L"kept");
    EXPECT_EQ(a.subject, L"kept too");
    EXPECT_EQ(a.box[0], 10);
    EXPECT_EQ(a.box[3], 40);
  }
}

// The result is 1 for an element read, 0 for well-formed XML with another root, and -1 for text
// that does not parse, is empty or is null. On 0 and -1 the object keeps its fields.
TEST_F(AnnotationXmlTest, DocumentsThatAreNoAnnotation) {
  CTavroAnnotation a;
  a.type = 7;
  a.SetAuthor(L"before");
  EXPECT_EQ(a.FromXmlString("<?xml version=\"1.0\"?><Annotations><Annotation type=\"3\"/></Annotations>"), 0);
  EXPECT_EQ(a.FromXmlString("<Annotation type=\"3\""), -1);
  EXPECT_EQ(a.FromXmlString("not xml at all"), -1);
  EXPECT_EQ(a.FromXmlString(""), -1);
  EXPECT_EQ(a.FromXmlString(nullptr), -1);
  EXPECT_EQ(a.type, 7);
  EXPECT_EQ(a.author, L"before");
}

// Hostile elements: numbers beyond every range, NaN and infinities, a megabyte attribute,
// children of the wrong kind. The values default; nothing fails.
TEST_F(AnnotationXmlTest, HostileElements) {
  const std::string megabyte(1 << 20, '9');
  struct {
    std::string attributes, children;
  } cases[] = {
      {"type=\"99999999999999999999\" page=\"-99999999999999\" opacity=\"1e999\" bbox=\"nan,nan,nan,nan\"",
       ""},
      {"bbox=\"1e30,1e30,-1e30,inf\" ctime=\"99999999999999999999999\" mtime=\"-99999999999999999999999\"",
       ""},
      {"color=\"" + megabyte + "," + megabyte + ",1\" bbox=\"" + megabyte + ",1,2,3\"", ""},
      {"Author=\"attribute, not child\"", "<Popup show=\"Y\" x=\"nan\" y=\"-inf\" w=\"1e300\" h=\"nan\"/>"},
      {"", "<!--Author--><?Subject x?>text<Popup><Popup/></Popup>"},
      {"", "<Author><b>bold</b> name</Author><Subject/>"},
  };
  int n = 0;
  for (auto& c : cases) {
    FilledAnnotation a;
    a.SetAuthor(L"kept");
    const std::string xml = Element(c.attributes, c.children);
    EXPECT_EQ(a.FromXmlString(xml.c_str()), 1) << n;
    EXPECT_TRUE(std::isfinite(a.box[0]) && std::isfinite(a.box[3])) << n;
    EXPECT_TRUE(std::isfinite(a.popupLeft) && std::isfinite(a.popupTop)) << n;
    // What it read writes out again as a well-formed element.
    const CStringA again = a.ToXmlString();
    EXPECT_FALSE(again.IsEmpty());
    WriteBesideProgram("annotation-hostile-" + std::to_string(n++) + ".xml", again);
  }
  FilledAnnotation a;
  // Too large for 64 bits, so it is held at the maximum and neither wraps nor falls to 0.
  ASSERT_EQ(a.FromXmlString(Element("ctime=\"99999999999999999999999\"").c_str()), 1);
  EXPECT_EQ(a.creationTime, INT64_MAX);
  ASSERT_EQ(a.FromXmlString(Element("", "<Author><b>bold</b> name</Author>").c_str()), 1);
  EXPECT_EQ(a.author, L"bold name");
  // NaN becomes 0, 1e300 is held at INT_MAX and -5.7 is cut towards zero to -5, not rounded to -6.
  // A plain C++ conversion of the first two to int would be undefined.
  ASSERT_EQ(a.FromXmlString(Element("", "<Popup show=\"Y\" x=\"nan\" w=\"1e300\" h=\"-5.7\"/>").c_str()), 1);
  EXPECT_EQ(a.popupLeft, 0);
  EXPECT_EQ(a.popupWidth, INT_MAX);
  EXPECT_EQ(a.popupHeight, -5);
}

TEST_F(AnnotationXmlTest, BookAnnotationView) {
  FilledAnnotation a;
  a.page = 4;
  a.objNum = 17;
  a.SetContents(L"note");
  a.SetTalkId(L"T1");
  EXPECT_EQ(a.GetPage(), 4);
  EXPECT_EQ(a.GetObjNum(), 17);
  EXPECT_EQ(a.GetContents(), CString(L"note"));
  EXPECT_EQ(a.GetTalkId(), CString(L"T1"));
  EXPECT_EQ(a.GetLinkedRecordKind(), -1);
  EXPECT_EQ(a.GetToggleLayerState(), 0);
  // Without this object the state is 0; with it present and disabled, 2.
  a.toggleLayer.reset(new ToggleLayerInfo);
  a.toggleLayer->disabled = 1;
  EXPECT_EQ(a.GetToggleLayerState(), 2);
  // The book's XML road is the element's.
  BookAnnotation* seen = &a;
  const CStringA xml = seen->GetAppearanceXml();
  FilledAnnotation b;
  static_cast<BookAnnotation*>(&b)->ReadFromXml(xml);
  EXPECT_EQ(b.page, 4);
}

TEST(AnnotDatesTest, ApplicationTexts) {
  // Ten bytes: the UTF-16 big-endian mark, then A, B, a zero character and C. The length is passed
  // explicitly because a C string would end at the first zero byte. The converted text stops at
  // the zero character, so C is lost.
  const char bytes[] = "\xFE\xFF\0A\0B\0\0\0C";
  ByteString text(bytes, 10);
  EXPECT_EQ(PdfTextToCString(&text), CString(L"AB"));
  EXPECT_EQ(PdfTextToCString(nullptr), CString(L""));
  EXPECT_EQ(PdfTextToCStringFree(new ByteString("plain")), CString(L"plain"));
  EXPECT_EQ(PdfTextToCStringFree(nullptr), CString(L""));
  const CString id = NewAnnotId(), other = NewAnnotId();
  ASSERT_EQ(id.GetLength(), 32);
  for (int i = 0; i < id.GetLength(); ++i)
    EXPECT_TRUE((id[i] >= L'0' && id[i] <= L'9') || (id[i] >= L'A' && id[i] <= L'F')) << i;
  EXPECT_NE(id, other);
  EXPECT_EQ(ParseTimeStamp(CString(L"")), 0);
  const CString date = FormatPdfDate(1709275500);
  EXPECT_EQ(date.Left(2), CString(L"D:"));
  // 2 for "D:", 14 digits of date and time, and 7 for a zone such as +09'00'. Prefix and length
  // are the same in whatever time zone the test runs.
  EXPECT_EQ(date.GetLength(), 23);
}
