// The elements of the annotations that follow text and strokes under the system's XML parser:
// what each writes, what reading sets, the older forms, and hostile numbers and sizes.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <initializer_list>
#include <memory>
#include <string>

#include "annotations/CTavroHighlightAnnot.h"
#include "annotations/CTavroInkAnnot.h"
#include "annotations/CTavroLineAnnot.h"
#include "annotations/CTavroPolylineAnnot.h"
#include "annotations/CTavroStrikeOutAnnot.h"
#include "annotations/CTavroUnderlineAnnot.h"

namespace {

// Checks the annotations' XML by round trip and by hand-made documents. Written turns an object
// into text, saves the raw bytes to disk and returns a copy without line breaks and tabs, which
// the tests search with has and often read into a fresh object. Element wraps attributes and
// children in an envelope, for older forms and hostile values. COM is started before each test
// body and closed after it, because the parser behind reading and writing needs it on the thread.
class MarkupAnnotXmlTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr))); }
  // Runs once the test body has returned, so the annotations local to it are already destroyed
  // when COM closes.
  void TearDown() override { ::CoUninitialize(); }

  // The annotation's document, also left beside the program for xmllint.
  static std::string Written(CTavroAnnotation& a, const std::string& name) {
    const CStringA bytes = a.ToXmlString();
    wchar_t path[MAX_PATH];
    // Returns the number of characters copied, which sets the length of the string built from the
    // buffer.
    const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring file(path, n);
    // Adding 1 keeps the separator. If none were found, npos + 1 wraps to 0 and the file name
    // stands alone, relative to the current directory.
    file = file.substr(0, file.find_last_of(L"\\/") + 1) + L"markup-" +
           std::wstring(name.begin(), name.end()) + L".xml";
    // A file that cannot be opened is passed over, since the tests compare only the returned
    // string. Binary mode keeps the bytes as the parser wrote them.
    if (FILE* f = _wfopen(file.c_str(), L"wb")) {
      fwrite(bytes.GetString(), 1, (size_t)bytes.GetLength(), f);
      fclose(f);
    }
    // The parser indents the document; compared without the indentation.
    std::string compact;
    // Spaces stay, because they separate the attributes the tests search for.
    for (char c : std::string(bytes.GetString(), (size_t)bytes.GetLength()))
      if (c != '\r' && c != '\n' && c != '\t') compact += c;
    return compact;
  }

  // Both arguments are pasted in without escaping, so callers must pass well-formed XML.
  static std::string Element(const std::string& attributes, const std::string& children) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Annotation " + attributes + ">" + children +
           "</Annotation>";
  }
};

// A plain, case-sensitive substring search: closing brackets and trailing spaces in the part
// decide how exact a match is.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST_F(MarkupAnnotXmlTest, TheThreeMarkupElements) {
  CTavroHighlightAnnot h(2);
  h.textRange = {0, 0, 6, 4};
  // Each quad is x, y, then the vectors u and v. The first starts at (10, 20) with u = (0, 12) up
  // and v = (50, 0) along the text.
  h.quads = {{10, 20, 0, 12, 50, 0}, {10, 0, 0, 12, 30, 0}};
  // The union of the two quads: x from 10 to 60, y from 0 to 32.
  h.SetBBox(10, 0, 60, 32);
  std::string xml = Written(h, "highlight");
  EXPECT_TRUE(has(xml, "<TextHighlight x1=\"0\" y1=\"0\" x2=\"6\" y2=\"4\">")) << xml;
  // The names cross over: hx and hy carry the quad's v, vx and vy its u. Swapping them would turn
  // every mark on its side.
  EXPECT_TRUE(
      has(xml, "<Rect2 x1=\"10.000\" y1=\"20.000\" hx=\"50.000\" hy=\"0.000\" vx=\"0.000\" vy=\"12.000\"/>"))
      << xml;
  // The trailing space matters: without it the search would also match "Rect2" and "Rects2".
  EXPECT_FALSE(has(xml, "<Rect ")) << xml;
  CTavroHighlightAnnot back;
  ASSERT_EQ(back.FromXmlString(xml.c_str()), 1);
  // Fatal on a mismatch, because the next lines index into the list.
  ASSERT_EQ(back.quads.size(), 2u);
  EXPECT_DOUBLE_EQ(back.quads[0].ux, 0);
  EXPECT_DOUBLE_EQ(back.quads[0].uy, 12);
  EXPECT_DOUBLE_EQ(back.quads[0].vx, 50);
  EXPECT_EQ(back.textRange.endWord, 6);
  EXPECT_EQ(back.textRange.endChar, 4);
  EXPECT_TRUE(back.textRects.empty());
  EXPECT_EQ(back.type, kAnnotTypeHighlight);

  // A strike-out without quads still writes both lists, empty.
  CTavroStrikeOutAnnot s;
  xml = Written(s, "strikeout-empty");
  // The closing tag in the pattern proves there are no other children. The range of -1 is what an
  // annotation never given one writes.
  EXPECT_TRUE(
      has(xml, "<TextStrikeOut x1=\"-1\" y1=\"-1\" x2=\"-1\" y2=\"-1\"><Rects2/><Lines/></TextStrikeOut>"))
      << xml;
  // An underline always writes its lines; its rectangles and quads only when it has some.
  CTavroUnderlineAnnot u;
  xml = Written(u, "underline-empty");
  EXPECT_TRUE(has(xml, "<TextUnderline x1=\"-1\" y1=\"-1\" x2=\"-1\" y2=\"-1\"><Lines/></TextUnderline>"))
      << xml;
  // Version 2 makes the reading below take the quads. It does not stop the writer from adding the
  // text rectangles as well.
  u.version = 2;
  u.quads = {{10, 20, 0, 12, 50, 0}};
  u.markLines = {{10, 21.2, 60, 21.2}};
  u.textRects = {{10, 20, 60, 32}};
  xml = Written(u, "underline");
  EXPECT_TRUE(has(xml, "<Rects2><Rect2 ")) << xml;
  EXPECT_TRUE(has(xml, "<Rects><Rect x1=\"10.000\" y1=\"20.000\" x2=\"60.000\" y2=\"32.000\"/></Rects>"))
      << xml;
  EXPECT_TRUE(has(xml, "<Lines><Line x1=\"10.000\" y1=\"21.200\" x2=\"60.000\" y2=\"21.200\"/></Lines>"))
      << xml;
  CTavroUnderlineAnnot uBack;
  uBack.FromXmlString(xml.c_str());
  EXPECT_EQ(uBack.quads.size(), 1u);
  EXPECT_EQ(uBack.markLines.size(), 1u);
  EXPECT_TRUE(uBack.textRects.empty());  // version 1 reads rectangles, version 2 quads
}

TEST_F(MarkupAnnotXmlTest, ReadingQuadsSetsTheBoxToTheirUnion) {
  // The quads cover 10 to 60 by 20 to 32 and 5 to 35 by 0 to 12, so their union is (5, 0, 60, 32),
  // far from the envelope's box of (0, 0, 1, 1).
  const std::string quads =
      "<Rects2><Rect2 x1=\"10\" y1=\"20\" hx=\"50\" hy=\"0\" vx=\"0\" vy=\"12\"/>"
      "<Rect2 x1=\"5\" y1=\"0\" hx=\"30\" hy=\"0\" vx=\"0\" vy=\"12\"/></Rects2>";
  // The list's element type is spelled out because pointers to three different classes give the
  // compiler no common type to deduce.
  for (auto* a : std::initializer_list<CTavroAnnotation*>{new CTavroHighlightAnnot, new CTavroUnderlineAnnot,
                                                          new CTavroStrikeOutAnnot}) {
    // Takes ownership first, so each object is freed at the end of its pass.
    std::unique_ptr<CTavroAnnotation> owned(a);
    // Taken from the type the default constructor sets, before anything is read.
    const wchar_t* tag = a->type == kAnnotTypeHighlight   ? L"TextHighlight"
                         : a->type == kAnnotTypeUnderline ? L"TextUnderline"
                                                          : L"TextStrikeOut";
    std::string name(tag, tag + wcslen(tag));
    a->FromXmlString(Element("type=\"1\" version=\"2\" page=\"1\" bbox=\"0,0,1,1\"",
                             "<" + name + " x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\">" + quads + "</" + name + ">")
                         .c_str());
    double box[4];
    a->GetBBox(box);
    EXPECT_EQ(box[0], 5) << name;
    EXPECT_EQ(box[1], 0) << name;
    EXPECT_EQ(box[2], 60) << name;
    EXPECT_EQ(box[3], 32) << name;
  }
  // Without the class's element the box stays the envelope's and the lists stay empty.
  CTavroHighlightAnnot bare;
  bare.FromXmlString(Element("type=\"1\" version=\"2\" page=\"1\" bbox=\"1,2,3,4\"", "").c_str());
  double box[4];
  bare.GetBBox(box);
  // The third number of the envelope's bbox, the right edge.
  EXPECT_EQ(box[2], 3);
  EXPECT_TRUE(bare.quads.empty());
}

TEST_F(MarkupAnnotXmlTest, VersionOneHighlightReadsTextRectangles) {
  CTavroHighlightAnnot a;
  // The quad is there to be ignored: had it counted, it would add an entry to the quads and pull
  // the box's left edge to 1. The rectangles sit directly under the element, with no "Rects" list
  // around them.
  a.FromXmlString(Element("type=\"1\" version=\"1\" page=\"1\" bbox=\"0,0,1,1\"",
                          "<TextHighlight x1=\"0\" y1=\"0\" x2=\"2\" y2=\"3\">"
                          "<Rects2><Rect2 x1=\"1\" y1=\"1\" hx=\"1\" hy=\"0\" vx=\"0\" vy=\"1\"/></Rects2>"
                          "<Rect x1=\"100\" y1=\"300\" x2=\"200\" y2=\"320\"/>"
                          "<Rect x1=\"100\" y1=\"260\" x2=\"150\" y2=\"280\"/></TextHighlight>")
                      .c_str());
  EXPECT_TRUE(a.quads.empty());
  ASSERT_EQ(a.textRects.size(), 2u);
  EXPECT_EQ(a.textRects[1].y1, 260);
  double box[4];
  a.GetBBox(box);
  // The union of the two rectangles: x from 100 to 200, y from 260 to 320.
  EXPECT_EQ(box[0], 100);
  EXPECT_EQ(box[1], 260);
  EXPECT_EQ(box[2], 200);
  EXPECT_EQ(box[3], 320);
  // Written again it keeps its rectangles as "Rect" children.
  const std::string xml = Written(a, "highlight-v1");
  EXPECT_TRUE(has(xml, "<Rect x1=\"100.000\" y1=\"300.000\" x2=\"200.000\" y2=\"320.000\"/>")) << xml;
  // The quad list of the source document is gone, since reading never stored it.
  EXPECT_FALSE(has(xml, "Rects2")) << xml;
}

TEST_F(MarkupAnnotXmlTest, LineLosesItsEndings) {
  // The constructor replaces the width of 0.05 with 1.
  CTavroLineAnnot line(0.05, 100, 100, 200, 150);
  EXPECT_EQ(line.lineWidth, 1.0);
  EXPECT_EQ(line.type, kAnnotTypeLine);
  EXPECT_EQ(line.color, 255);
  EXPECT_EQ(line.subject, L"Straight Line");
  // Both endings are set so that their absence after reading shows the XML does not carry them.
  line.startLineEnding = L"OpenArrow";
  line.endLineEnding = L"Square";
  const std::string xml = Written(line, "line");
  EXPECT_TRUE(has(xml,
                  "<Line linewidth=\"1.000\"><Point x=\"100.000\" y=\"100.000\"/>"
                  "<Point x=\"200.000\" y=\"150.000\"/></Line>"))
      << xml;
  CTavroLineAnnot back;
  back.FromXmlString(xml.c_str());
  EXPECT_TRUE(back.startLineEnding.empty());
  EXPECT_TRUE(back.endLineEnding.empty());
  double ends[4];
  back.GetLinePoints(&ends[0], &ends[1], &ends[2], &ends[3]);
  EXPECT_EQ(ends[2], 200);
  EXPECT_EQ(ends[3], 150);
  double box[4];
  back.GetBBox(box);
  EXPECT_EQ(box[1], 100);
  EXPECT_EQ(box[3], 150);
  // A width of 0 read from a file stays 0.
  back.FromXmlString(Element("type=\"3\" version=\"1\" page=\"1\" bbox=\"0,0,1,1\"",
                             "<Line linewidth=\"0.000\"><Point x=\"1\" y=\"2\"/></Line>")
                         .c_str());
  // The constructor's replacement of tiny widths does not apply to reading.
  EXPECT_EQ(back.lineWidth, 0);
  back.GetLinePoints(&ends[0], &ends[1], &ends[2], &ends[3]);
  EXPECT_EQ(ends[0], 1);
  // This works because the same object is read into twice: 200 is left from the first document,
  // while the start becomes (1, 2).
  EXPECT_EQ(ends[2], 200);  // a missing second point keeps the end
}

TEST_F(MarkupAnnotXmlTest, PolylineKeepsItsPointsAndTakesTheEnvelopesBox) {
  const TFPoint pts[] = {{10, 10}, {50, 80}, {90, 20}};
  CTavroPolylineAnnot p(pts, 3);
  double box[4];
  p.GetBBox(box);
  // The constructor derives the box from the points, whose highest y is 80.
  EXPECT_EQ(box[3], 80);
  // Deliberately wider than the points, so a box recomputed on reading would show up as 90 instead
  // of 500.
  p.SetBBox(0, 0, 500, 500);
  const std::string xml = Written(p, "polyline");
  CTavroPolylineAnnot back;
  back.FromXmlString(xml.c_str());
  ASSERT_EQ(back.points.size(), 3u);
  EXPECT_EQ(back.points[1].x, 50);
  EXPECT_EQ(back.points[2].y, 20);
  back.GetBBox(box);
  EXPECT_EQ(box[2], 500);
  // SetInnerRect scales the points; an old extent of 0 keeps that axis's scale.
  back.SetInnerRect(0, 0, 160, 140);
  // The points span 80 by 70 and the target is 160 by 140, so both axes double: (10, 10) goes to
  // (0, 0), (90, 20) to (160, 20) and (50, 80) to (80, 140).
  EXPECT_EQ(back.points[0].x, 0);
  EXPECT_EQ(back.points[2].x, 160);
  EXPECT_EQ(back.points[1].y, 140);
  const TFPoint level[] = {{10, 5}, {30, 5}};
  CTavroPolylineAnnot flat(level, 2);
  flat.SetInnerRect(100, 200, 140, 300);
  // The x extent grows from 20 to 40, so 30 maps to 100 + 20 * 2 = 140. The y extent is 0, so both
  // points only move to 200.
  EXPECT_EQ(flat.points[1].x, 140);
  EXPECT_EQ(flat.points[1].y, 200);
}

TEST_F(MarkupAnnotXmlTest, InkForms) {
  const TFPoint first[] = {{0, 0}, {10, 10}, {20, 0}}, second[] = {{-5, 30}, {40, 35}};
  CTavroInkAnnot ink(first, 3);
  // Adding a stroke must widen the box too: this one reaches left to -5, right to 40 and up to 35.
  ink.AddPolyline(second, 2);
  double box[4];
  ink.GetBBox(box);
  EXPECT_EQ(box[0], -5);
  EXPECT_EQ(box[2], 40);
  EXPECT_EQ(box[3], 35);
  ink.AddPolyline(second, 0);  // nothing
  EXPECT_EQ(ink.polylines.size(), 2u);

  // An old single-stroke element reads as version 1 and is written again in the old form.
  const std::string old = Element("type=\"4\" version=\"1\" page=\"1\" bbox=\"0,0,20,10\"",
                                  "<Polyline linewidth=\"2.000\"><Point x=\"0.000\" y=\"0.000\"/>"
                                  "<Point x=\"20.000\" y=\"10.000\"/></Polyline>");
  CTavroInkAnnot a;
  a.FromXmlString(old.c_str());
  EXPECT_EQ(a.type, kAnnotTypeInk);
  EXPECT_EQ(a.version, 1);
  ASSERT_EQ(a.polylines.size(), 1u);
  EXPECT_EQ(a.lineWidth, 2);
  std::string xml = Written(a, "ink-old");
  // The XML declaration cannot satisfy this by accident, because its version reads "1.0" and the
  // quote here follows the 1 directly.
  EXPECT_TRUE(has(xml, "version=\"1\"")) << xml;
  EXPECT_TRUE(has(xml, "<Polyline linewidth=\"2.000\"><Point x=\"0.000\" y=\"0.000\"/>")) << xml;
  EXPECT_FALSE(has(xml, "<Ink")) << xml;
  // Given a second stroke it is written as version 2 with the "Ink" element.
  a.AddPolyline(second, 2);
  xml = Written(a, "ink-grown");
  // Writing raises the version by itself, as the old form has room for one stroke only.
  EXPECT_TRUE(has(xml, "version=\"2\"")) << xml;
  // The width moves up to the "Ink" element, so the strokes inside carry no attributes.
  EXPECT_TRUE(has(xml, "<Ink linewidth=\"2.000\" polylines=\"2\"><Polyline><Point ")) << xml;
  CTavroInkAnnot back;
  back.FromXmlString(xml.c_str());
  ASSERT_EQ(back.polylines.size(), 2u);
  EXPECT_EQ(back.polylines[1][1].x, 40);
  // A stroke without points adds nothing; an old ink without strokes writes an empty one.
  back.FromXmlString(
      Element("type=\"8\" version=\"2\" page=\"1\" bbox=\"0,0,1,1\"",
              "<Ink polylines=\"3\"><Polyline/><Polyline><Point x=\"1\" y=\"1\"/></Polyline></Ink>")
          .c_str());
  // The attribute claims 3 strokes, but only children with points count. The two strokes read
  // earlier into this object are replaced, not added to.
  EXPECT_EQ(back.polylines.size(), 1u);
  CTavroInkAnnot empty;
  // Version 1 selects the old form even with no stroke to write.
  empty.version = 1;
  xml = Written(empty, "ink-empty");
  EXPECT_TRUE(has(xml, "<Polyline linewidth=\"1.000\"/>")) << xml;
}

TEST_F(MarkupAnnotXmlTest, HostileNumbersAndSizes) {
  // Numbers that are not numbers or far too large read as 0 or as written: nothing crashes.
  const std::string quads =
      "<TextHighlight x1=\"99999999999\" y1=\"-5\" x2=\"nan\" y2=\"1e300\"><Rects2>"
      "<Rect2 x1=\"nan\" y1=\"inf\" hx=\"1e300\" hy=\"-1e300\" vx=\"0\" vy=\"0\"/>"
      "<Rect2 x1=\"0\" y1=\"0\" hx=\"0\" hy=\"0\" vx=\"0\" vy=\"0\"/></Rects2></TextHighlight>";
  CTavroHighlightAnnot h;
  h.FromXmlString(Element("type=\"1\" version=\"2\" page=\"1\" bbox=\"0,0,1,1\"", quads).c_str());
  // Both quads are kept, including the one of zero size.
  ASSERT_EQ(h.quads.size(), 2u);
  // "nan" and "inf" read as 0.
  EXPECT_EQ(h.quads[0].x, 0);
  EXPECT_EQ(h.quads[0].y, 0);
  // Only has to finish: a 1e300 written with three decimals takes 305 characters, which the
  // formatting must hold.
  Written(h, "highlight-hostile");
  // A stroke of 100,000 points.
  std::string points;
  for (int i = 0; i < 100000; ++i) points += "<Point x=\"" + std::to_string(i) + "\" y=\"1e300\"/>";
  CTavroInkAnnot ink;
  ink.FromXmlString(Element("type=\"8\" version=\"2\" page=\"1\" bbox=\"0,0,1,1\"",
                            "<Ink><Polyline>" + points + "</Polyline></Ink>")
                        .c_str());
  ASSERT_EQ(ink.polylines.size(), 1u);
  EXPECT_EQ(ink.polylines[0].size(), 100000u);
  // Nothing is compared: the bounds of 100,000 points with a y of 1e300 only have to be computed
  // without a crash.
  ink.UpdateBBox();
  CTavroPolylineAnnot poly;
  poly.FromXmlString(Element("type=\"4\" version=\"3\" page=\"1\" bbox=\"0,0,1,1\"",
                             "<Polyline linewidth=\"inf\">" + points + "</Polyline>")
                         .c_str());
  EXPECT_EQ(poly.points.size(), 100000u);
  // An infinite width reads as 0, and as with the line it is not raised to 1.
  EXPECT_EQ(poly.lineWidth, 0);
}
