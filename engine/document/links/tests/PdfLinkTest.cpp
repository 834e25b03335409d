// A page's links: which annotations become links, their rectangles, clickable quadrilaterals
// and actions.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "engine/document/links/LinkAction.h"
#include "engine/document/links/PdfLink.h"
#include "engine/document/links/PdfLinkList.h"
#include "engine/document/geometry/QuadGeometry.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

namespace {

// The %g format prints whole coordinates without a decimal part, so 100.0 becomes "100" and the
// expected texts stay short. It keeps six significant digits, which the buffer holds easily.
std::string linkNum(double v) {
  char buf[32];
  snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Writes the rectangle, the action kind as a number, and a "q" group of eight numbers for each
// quadrilateral. In the rows, kind 0 comes from a Dest, 3 from a URI, 4 from a named action, 5
// from a movie, 6 from a rendition, 7 from a sound and 16 from an attached file. The link must
// have an action, as it is used without a null check.
std::string linkText(PdfLink* link) {
  std::string out = "[" + linkNum(link->getX1()) + " " + linkNum(link->getY1()) + " " +
                    linkNum(link->getX2()) + " " + linkNum(link->getY2()) + "] kind " +
                    std::to_string(link->getAction()->getKind());
  for (int q = 0; q < link->getQuadCount(); ++q) {
    out += " q";
    for (int i = 0; i < 8; ++i) out += (i ? "," : "") + linkNum(link->getQuad(q)[i]);
  }
  return out;
}

// The row at index i becomes object 100 + i, which is how a link is matched to its row later.
struct Row {
  std::string annot;
  std::string link;  // linkText, or "" when the annotation is no link
};

const std::string uri = "/A << /S /URI /URI (http://x) >>";
// Must stay above rows: globals of one file are built from top to bottom, and two of the rows join
// this text into theirs.
const std::string clip = "/C << /S /MCD /CT (audio/mp3) /D << /F (a.mp3) >> >>";

// The first row gives its corners in reverse, and they come out sorted. In the 12-item row, x 50
// rises to 100, x 300 drops to 200, y 90 rises to 100, and the string in place of a number also
// ends at 100. Link quadrilaterals keep their point order, while those of screens are turned:
// (0,10) (10,10) (0,0) (10,0) becomes (0,0) (10,0) (10,10) (0,10).
const std::vector<Row> rows = {
    {"<< /Subtype /Link /Rect [200 700 100 600] /A << /S /URI /URI (http://x) >> >>",
     "[100 600 200 700] kind 3"},
    {"<< /Subtype /Link /Rect [0 0 10 10] /A << /S /URI /URI (u) >> /Dest [3 0 R /Fit] >>",
     "[0 0 10 10] kind 3"},
    {"<< /Subtype /Link /Rect [0 0 10 10] /A null /Dest [3 0 R /Fit] >>", "[0 0 10 10] kind 0"},
    // 12 items: one quadrilateral; an x of 50 is brought into the rectangle from 100.
    {"<< /Subtype /Link /Rect [100 100 200 200] /Dest [3 0 R /Fit] /QuadPoints [50 150 300 150 150 (x) 150 "
     "90 1 1 1 1] >>",
     "[100 100 200 200] kind 0 q100,150,200,150,150,100,150,100"},
    {"<< /Subtype /Link /Rect [0 0 10 10] /A << /S /Frobnicate >> >>", ""},
    {"<< /Subtype /Link /Rect [0 0 10] /Dest [3 0 R /Fit] >>", ""},
    {"<< /Subtype /Link /Rect 5 /Dest [3 0 R /Fit] >>", ""},
    {"<< /Subtype /Link /Rect [0 0 10 10] >>", ""},
    // Push buttons outside a field tree are links; check boxes and unknown fields are not.
    {"<< /Subtype /Widget /FT /Btn /Ff 65536 /Rect [0 0 10 10] /A << /S /Named /N /NextPage >> >>",
     "[0 0 10 10] kind 4"},
    {"<< /Subtype /Widget /FT /Btn /Ff 0 /Rect [0 0 10 10] /A << /S /Named /N /NextPage >> >>", ""},
    {"<< /Subtype /Widget /Ff 65536 /Rect [0 0 10 10] /A << /S /Named /N /NextPage >> >>", ""},
    {"<< /Subtype /Widget /FT /Btn /Ff 65536 /Parent 12 0 R /Rect [0 0 10 10] /A << /S /Named /N /NextPage "
     ">> >>",
     ""},
    {"<< /Subtype /Widget /FT /Btn /Ff 65536 /Rect [0 0 10 10] /AA << /U << /S /Named /N /PrevPage >> /D << "
     "/S /Named "
     "/N /NextPage >> >> >>",
     "[0 0 10 10] kind 4"},
    // Movies: A false makes none; without A the movie plays.
    {"<< /Subtype /Movie /Rect [0 0 10 10] /Movie << /F (m.mpg) >> /A false >>", ""},
    {"<< /Subtype /Movie /Rect [0 0 10 10] /Movie << /F (m.mpg) >> >>", "[0 0 10 10] kind 5"},
    {"<< /Subtype /Sound /Rect [0 0 10 10] /Sound 13 0 R >>", "[0 0 10 10] kind 7"},
    {"<< /Subtype /FileAttachment /Rect [0 0 10 10] /FS << /F (a.txt) /EF << /F 13 0 R >> >> >>",
     "[0 0 10 10] kind 16"},
    {"<< /Subtype /FileAttachment /Rect [0 0 10 10] /FS << /F (a.txt) >> >>", ""},
    // Screens: A before AA U; the quadrilaterals turned counter-clockwise (P2 P3 P1 P0).
    {"<< /Subtype /Screen /Rect [0 0 10 10] /A << /S /URI /URI (a) >> /AA << /U << /S /Named /N /NextPage >> "
     ">> >>",
     "[0 0 10 10] kind 3"},
    {"<< /Subtype /Screen /Rect [0 0 10 10] /AA << /D << /S /Named /N /NextPage >> >> /QuadPoints [0 10 10 "
     "10 0 0 10 0] >>",
     "[0 0 10 10] kind 4 q0,0,10,0,10,10,0,10"},
    // A rendition whose subtitle lies on another page: the screen's own QuadPoints count.
    {"<< /Subtype /Screen /Rect [0 0 10 10] /A << /S /Rendition /OP 0 /AN 14 0 R /R << /S /MR " + clip +
         " /TAVRO_SUBTITLES [<< /Range [0 1] /Page 15 0 R /QuadPoints [1 9 9 9 1 1 9 1] >>] >> >> "
         "/QuadPoints [0 10 10 10 0 0 10 0] >>",
     "[0 0 10 10] kind 6 q0,0,10,0,10,10,0,10"},
    // One on this page gives its areas instead.
    {"<< /Subtype /Screen /Rect [0 0 10 10] /A << /S /Rendition /OP 0 /AN 14 0 R /R << /S /MR " + clip +
         " /TAVRO_SUBTITLES [<< /Range [0 1] /QuadPoints [1 9 9 9 1 1 9 1] >>] >> >> /QuadPoints [0 10 10 10 "
         "0 0 10 0] >>",
     "[0 0 10 10] kind 6 q1,1,9,1,9,9,1,9"},
    {"<< /Subtype /Square /Rect [0 0 10 10] /A << /S /URI /URI (a) >> >>", ""},
};

class PdfLinkTest : public testing::Test {
protected:
  void SetUp() override { createRefCountLock(); }
};

}  // namespace

TEST_F(PdfLinkTest, AnnotationsBecomeLinksWithTheirAreasAndActions) {
  PdfFixture pdf;
  std::string annots;
  for (size_t i = 0; i < rows.size(); ++i) annots += std::to_string(100 + i) + " 0 R ";
  // It has no object number, so its link reports 0. Being added last, it also lets the test check
  // the order of the list.
  annots += "<< /Subtype /Link /Rect [1 2 3 4] /A << /S /Named /N /FirstPage >> >>";  // direct
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  // The second page, object 15, exists so that a subtitle can point to a page other than the one
  // tested.
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R 15 0 R] /Count 2 >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + annots + "] >>");
  // The parent that puts one of the push buttons into a field tree, so that it gives no link.
  pdf.object(12, "<< /FT /Btn /Ff 65536 /T (parent) >>");
  // Serves two rows: its rate and bit width make it a valid sound, and the attachment row embeds
  // it as a file.
  pdf.stream(13, "/R 8000 /B 8", "abc");
  pdf.object(14, "<< /Subtype /Screen /Rect [0 0 10 10] >>");
  pdf.object(15, "<< /Type /Page /Parent 2 0 R >>");
  for (size_t i = 0; i < rows.size(); ++i) pdf.object(100 + (int)i, rows[i].annot);
  TempFile file(pdf.finishClassic("/Root 1 0 R"));
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  ASSERT_TRUE(doc.isOk());
  // Must stand before getLinks(), where the annotations are read, or the message counts below
  // would miss them.
  ErrorCapture errors;
  // Page numbers start at 1. The caller owns the list, and as it is declared after the document,
  // it is destroyed before it.
  std::unique_ptr<PdfLinkList> links(doc.getCatalog()->getPage(1)->getLinks());
  std::map<int, PdfLink*> byRef;
  // The map only borrows the links, which belong to the list. One direct annotation is the limit
  // here, as a second would also have number 0 and replace the first.
  for (int i = 0; i < links->getCount(); ++i) byRef[links->getLink(i)->getRefNum()] = links->getLink(i);
  for (size_t i = 0; i < rows.size(); ++i) {
    auto it = byRef.find(100 + (int)i);
    // An annotation without a link counts as the empty text, so rows that expect no link are
    // checked by the same comparison.
    EXPECT_EQ(it == byRef.end() ? "" : linkText(it->second), rows[i].link) << rows[i].annot;
  }
  // Checked before byRef[0] is used, because indexing a map with an absent key would insert a null
  // pointer.
  ASSERT_EQ(byRef.count(0), 1u);  // the direct dictionary
  EXPECT_EQ(byRef[0]->getRefGen(), 0);
  EXPECT_EQ(links->getLink(links->getCount() - 1)->getRefNum(), 0);  // Annots order is kept
  // Two rows have an unusable Rect: one is a plain number, the other has three items. A count of
  // exactly 1 for each message also shows that no other row reports it.
  EXPECT_EQ(errors.count("Annotation rectangle is wrong type"), 1);
  EXPECT_EQ(errors.count("Bad annotation rectangle"), 1);
}

TEST_F(PdfLinkTest, PointsInsideQuadrilaterals) {
  // The arguments are the segment's start, its end, then the point. The result is 1 when the point
  // lies to the left, looking from start to end.
  EXPECT_EQ(PointSideOfSegment(0, 0, 10, 0, 5, 5), 1);
  EXPECT_EQ(PointSideOfSegment(0, 0, 10, 0, 5, -5), 0);
  EXPECT_EQ(PointSideOfSegment(0, 0, 0, 10, -1, 5), 1);  // vertical, upwards: left is x smaller
  // At x 1 the line is at height 4/3, so (1,3) is above it and on the left. At x 3 it is at height
  // 4, so (3,1) in the next check is below it and on the right.
  EXPECT_EQ(PointSideOfSegment(0, 0, 3, 4, 1, 3), 1);
  EXPECT_EQ(PointSideOfSegment(0, 0, 3, 4, 3, 1), 0);
  // On the line: before the start is not on the left, beyond the end is.
  EXPECT_EQ(PointSideOfSegment(0, 0, 3, 4, -3, -4), 0);
  EXPECT_EQ(PointSideOfSegment(0, 0, 3, 4, 6, 8), 1);

  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  // Both annotations are direct and would share number 0, so the links are fetched by index
  // further down. The screen's quadrilateral covers only the lower left quarter of its 20 by 20
  // rectangle.
  pdf.object(
      3,
      "<< /Type /Page /Parent 2 0 R /Annots [<< /Subtype /Link /Rect [0 0 20 20] /Dest [3 0 R /Fit] >> "
      "<< /Subtype /Screen /Rect [0 0 20 20] " +
          uri + " /QuadPoints [0 10 10 10 0 0 10 0] >>] >>");
  TempFile file(pdf.finishClassic("/Root 1 0 R"));
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  std::unique_ptr<PdfLinkList> links(doc.getCatalog()->getPage(1)->getLinks());
  ASSERT_EQ(links->getCount(), 2);
  EXPECT_TRUE(links->getLink(0)->isInsideQuads(15, 5));  // no quadrilaterals: the rectangle counts
  // Its points have been turned counter-clockwise, so the inside lies to the left of each edge,
  // the side that PointSideOfSegment reports as 1.
  PdfLink* screen = links->getLink(1);
  EXPECT_TRUE(screen->isInsideQuads(5, 5));
  // The point (15,5) is inside the rectangle but outside the quadrilateral: once a link has
  // quadrilaterals, the rectangle alone is not enough.
  EXPECT_FALSE(screen->isInsideQuads(15, 5));
  EXPECT_FALSE(screen->isInsideQuads(5, 15));
}
