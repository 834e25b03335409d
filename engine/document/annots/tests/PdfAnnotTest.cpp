// Engine annotations: what construction reads (rectangle, border, colour, state, appearance,
// the program's marks), the action table, the page's list, and the helpers beside them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/content/graphics/AnnotBorderStyle.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "engine/document/annots/AnnotColor.h"
#include "engine/document/annots/AnnotIcon.h"
#include "engine/document/annots/FormFieldAttr.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/annots/PdfAnnotList.h"
#include "engine/document/geometry/LineGeometry.h"
#include "engine/document/links/LinkAction.h"
#include "engine/document/links/LinkMedia.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

namespace {

// The %g format keeps six significant digits and drops trailing zeros, so 1.0 prints as "1" and
// 0.5 as "0.5". The expected strings in the tables are written in that form.
std::string annotNum(double v) {
  char buf[32];
  snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Flattens what construction read into one line, so a whole annotation is compared with a single
// string. The order of the parts is fixed, and dash, ap and quads appear only when there is
// something to show. The border style and the state name are read without a check, so the
// annotation must have both.
std::string annotText(PdfAnnot* a) {
  AnnotBorderStyle* b = a->borderStyle;
  std::string out = "[" + annotNum(a->xMin) + " " + annotNum(a->yMin) + " " + annotNum(a->xMax) + " " +
                    annotNum(a->yMax) + "] style " + std::to_string(b->style) + " w " + annotNum(b->width);
  if (b->dashCount) {
    out += " dash";
    for (int i = 0; i < b->dashCount; ++i) out += " " + annotNum(b->dash[i]);
  }
  out += " rgb " + annotNum(b->red) + " " + annotNum(b->green) + " " + annotNum(b->blue) + " state " +
         a->stateName->data;
  char flags[16];
  // Flags print in hexadecimal without a prefix, which keeps the single bits readable: /F 2
  // together with the marks 0x20000 and 0x40000 gives "F 60002".
  snprintf(flags, sizeof flags, " F %x", a->flags);
  out += flags;
  // Only an appearance held as a reference is printed. A missing one, or one that is not a
  // reference, leaves no "ap" part.
  if (a->appearance.isRef()) out += " ap " + std::to_string(a->appearance.getRefNum());
  if (b->quadCount) out += " quads " + std::to_string(b->quadCount);
  return out;
}

// A document whose page 1 carries the given annotations (objects 100, 101, ...) and whose
// objects 10, 11, ... are the extra texts.
class AnnotDoc {
public:
  // Objects 1 to 3 are the catalog, the page tree and the page; extras start at 10 and annotations
  // at 100, so more than 90 extras would run into the annotations. The text in directAnnots goes
  // into the Annots array after the references, which places those annotations last. Opening is
  // not checked here: a test that depends on it asserts isOk itself.
  AnnotDoc(const std::vector<std::string>& annots, const std::vector<std::string>& extra = {},
           const std::string& catalogExtra = "", const std::string& directAnnots = "") {
    PdfFixture pdf;
    std::string refs;
    for (size_t i = 0; i < annots.size(); ++i) refs += std::to_string(100 + i) + " 0 R ";
    pdf.object(1, "<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>");
    pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.object(
        3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [" + refs + directAnnots + "] >>");
    for (size_t i = 0; i < extra.size(); ++i) pdf.object(10 + (int)i, extra[i]);
    for (size_t i = 0; i < annots.size(); ++i) pdf.object(100 + (int)i, annots[i]);
    file.reset(new TempFile(pdf.finishClassic("/Root 1 0 R")));
    doc.reset(new PdfDocument(new ByteString(file->path.c_str()), nullptr));
  }
  PdfPage* page() { return doc->getCatalog()->getPage(1); }

  // Declared before the document because members are destroyed in reverse order: the document goes
  // first, while its file object still exists.
  std::unique_ptr<TempFile> file;
  std::unique_ptr<PdfDocument> doc;
};

class PdfAnnotTest : public testing::Test {
protected:
  void SetUp() override { createRefCountLock(); }
};

struct AnnotRow {
  const char* annot;
  const char* text;  // annotText, or "" when the annotation is not in the list
};

}  // namespace

TEST_F(PdfAnnotTest, ConstructionReadsRectBorderColourStateAndMarks) {
  // Corners in reverse order are sorted: [100 200 50 100] becomes 50 100 100 200. Three numbers or
  // a missing Subtype drop the annotation, while a coordinate that is no number counts as 0. A
  // dash array in Border turns style 0 into 1, but a fourth entry that is no array makes the width
  // 0. BS wins over Border, so width 3 is kept and 9 ignored, and a dash entry that is no number
  // becomes 1.
  const std::vector<AnnotRow> rows = {
      {"<< /Subtype /Square /Rect [100 200 50 100] >>",
       "[50 100 100 200] style 0 w 1 rgb 0 0 0 state Off F 0"},
      {"<< /Subtype /Square /Rect [0 0 10] >>", ""},
      {"<< /Rect [0 0 10 10] >>", ""},
      {"<< /Subtype /Square /Rect [0 0 (x) 10] >>", "[0 0 0 10] style 0 w 1 rgb 0 0 0 state Off F 0"},
      {"<< /Subtype /Square /Rect [0 0 1 1] /Border [0 0 2] /C [0 0 1] >>",
       "[0 0 1 1] style 0 w 2 rgb 0 0 1 state Off F 0"},
      {"<< /Subtype /Square /Rect [0 0 1 1] /Border [0 0 2 [3 1]] >>",
       "[0 0 1 1] style 1 w 2 dash 3 1 rgb 0 0 0 state Off F 0"},
      {"<< /Subtype /Square /Rect [0 0 1 1] /Border [0 0 2 5] >>",
       "[0 0 1 1] style 0 w 0 rgb 0 0 0 state Off F 0"},
      {"<< /Subtype /Square /Rect [0 0 1 1] /BS << /S /U /W 3 /D [2 (x)] >> /Border [0 0 9] >>",
       "[0 0 1 1] style 4 w 3 dash 2 1 rgb 0 0 0 state Off F 0"},
      {"<< /Subtype /Square /Rect [0 0 1 1] /BS << /S /B >> /C [0.5] >>",
       "[0 0 1 1] style 2 w 1 rgb 0.5 0.5 0.5 state Off F 0"},
      // Widgets without a colour show no default frame; with MK BC they keep it.
      {"<< /Subtype /Widget /Rect [0 0 1 1] >>", "[0 0 1 1] style 0 w 0 rgb 0 0 0 state Off F 0"},
      {"<< /Subtype /Widget /Rect [0 0 1 1] /MK << /BC [1 0 0] >> >>",
       "[0 0 1 1] style 0 w 1 rgb 1 0 0 state Off F 0"},
      {"<< /Subtype /Redact /Rect [0 0 1 1] /OC [0 1 0] /C [1 1 1] >>",
       "[0 0 1 1] style 0 w 1 rgb 0 1 0 state Off F 0"},
      {"<< /Subtype /FreeText /Rect [0 0 1 1] /DA (/Helv 12 Tf 0 0 1 rg) /C [1 0 0] >>",
       "[0 0 1 1] style 0 w 1 rgb 0 0 1 state Off F 0"},
      // Appearance states.
      {"<< /Subtype /Widget /Rect [0 0 1 1] /AS /On /AP << /N << /On 10 0 R /Off 11 0 R >> >> >>",
       "[0 0 1 1] style 0 w 0 rgb 0 0 0 state On F 0 ap 10"},
      {"<< /Subtype /Widget /Rect [0 0 1 1] /AP << /N << /Yes 10 0 R /Off 11 0 R >> >> >>",
       "[0 0 1 1] style 0 w 0 rgb 0 0 0 state Off F 0 ap 11"},
      {"<< /Subtype /Widget /Rect [0 0 1 1] /AP << /N << /Yes 10 0 R >> >> >>",
       "[0 0 1 1] style 0 w 0 rgb 0 0 0 state Yes F 0 ap 10"},
      {"<< /Subtype /Square /Rect [0 0 1 1] /AP << /N 10 0 R >> /F 4 >>",
       "[0 0 1 1] style 0 w 1 rgb 0 0 0 state Off F 4 ap 10"},
      // The program's marks.
      // A link that names no border, colour or style shows none.
      {"<< /Subtype /Link /Rect [0 0 1 1] /QuadPoints [0 0 1 0 1 1 0 (x)] >>",
       "[0 0 1 1] style 0 w 0 rgb 0 0 0 state Off F 2000 quads 1"},
      {"<< /Subtype /Popup /Rect [0 0 1 1] >>", "[0 0 1 1] style 0 w 1 rgb 0 0 0 state Off F 4000"},
      {"<< /Subtype /Text /Rect [0 0 1 1] /IRT 10 0 R >>",
       "[0 0 1 1] style 0 w 1 rgb 0 0 0 state Off F c000"},
      {"<< /Subtype /Text /Rect [0 0 1 1] /IRT 10 0 R /State (Accepted) >>",
       "[0 0 1 1] style 0 w 1 rgb 0 0 0 state Off F 4000"},
      {"<< /Subtype /Stamp /Rect [0 0 1 1] /Name /Tavro_Sticker_Stamp >>",
       "[0 0 1 1] style 0 w 0 rgb 0 0 0 state Off F 80000"},
      {"<< /Subtype /Stamp /Rect [0 0 1 1] /Name /Tavro_Link_Background >>",
       "[0 0 1 1] style 0 w 0 rgb 0 0 0 state Off F 2000"},
      {"<< /Subtype /Link /Rect [0 0 1 1] /Subj (TEST.TOGGLELAYER) >>",
       "[0 0 1 1] style 0 w 0 rgb 0 0 0 state Off F 2000"},
      // A colour alone keeps the default one-point frame; a frame wider than the link has none.
      {"<< /Subtype /Link /Rect [0 0 10 10] /C [1 0 0] >>",
       "[0 0 10 10] style 0 w 1 rgb 1 0 0 state Off F 2000"},
      {"<< /Subtype /Link /Rect [0 0 10 4] /Border [0 0 5] >>",
       "[0 0 10 4] style 0 w 0 rgb 0 0 0 state Off F 2000"},
      {"<< /Subtype /Square /Rect [0 0 1 1] /Subj (TEST.TOGGLELAYER) >>",
       "[0 0 1 1] style 0 w 1 rgb 0 0 0 state Off F 20000"},
      {"<< /Subtype /Square /Rect [0 0 1 1] /TAVRO_TOGGLELAYER.ACTION /Show /TAVRO_DRAGNDROP.TYPE /Drop /F 2 "
       ">>",
       "[0 0 1 1] style 0 w 1 rgb 0 0 0 state Off F 60002"},
  };
  std::vector<std::string> annots;
  for (const AnnotRow& r : rows) annots.push_back(r.annot);
  // Set up before the document is opened and its list built, so messages from both steps are
  // counted.
  ErrorCapture errors;
  // The two streams become objects 10 and 11, the targets of the AP entries above. The IRT entries
  // point at object 10 too, so those rows reply to something that is no annotation.
  AnnotDoc d(annots, {streamObject("/Subtype /Form /BBox [0 0 1 1]", ""),
                      streamObject("/Subtype /Form /BBox [0 0 1 1]", "")});
  ASSERT_TRUE(d.doc->isOk());
  PdfAnnotList* list = d.page()->getAnnotList(true);
  ASSERT_NE(list, nullptr);
  for (size_t i = 0; i < rows.size(); ++i) {
    // Looked up by reference, not by index: the dropped rows shift the list's indexes, but row i
    // is still object 100 + i. A null result stands for the empty text of a dropped row.
    PdfAnnot* a = list->findAnnot(PdfRef{100 + (int)i, 0});
    EXPECT_EQ(a ? annotText(a) : "", rows[i].text) << rows[i].annot;
  }
  // The counts cover the whole table, since all rows share one document. A new row with a bad Rect
  // or without a Subtype must raise the matching count.
  EXPECT_EQ(errors.count("Bad bounding box for annotation"), 1);
  EXPECT_EQ(errors.count("Missing 'Subtype' entry in annotation dictionary"), 1);
  EXPECT_TRUE(list->getHasWidgets());
}

// The action table is keyed by trigger name. The main action is asked for with an empty string, a
// null pointer or "/", and the others with their AA key or their media condition.
TEST_F(PdfAnnotTest, ActionsByTrigger) {
  AnnotDoc d(
      {"<< /Subtype /Link /Rect [0 0 1 1] /Dest [3 0 R /Fit] /AA << /E << /S /URI /URI (enter) >> /X 5 >> >>",
       "<< /Subtype /RichMedia /Rect [0 0 1 1] /RichMediaContent << /Subtype /Video /Assets << /Names [(a) "
       "<< "
       "/F (v.mp4) >>] >> >> /RichMediaSettings << /Activation << /Condition /PO >> /Deactivation << "
       "/Condition /PC >> >> >>",
       "<< /Subtype /RichMedia /Rect [0 0 1 1] /RichMediaContent << /Subtype /Video /Assets << /Names [(a) "
       "<< "
       "/F (v.mp4) >>] >> >> /RichMediaSettings << /Activation << /Condition /XA >> >> >>",
       "<< /Subtype /Movie /Rect [0 0 1 1] /Movie << /F (m.mpg) >> /A << /S /URI /URI (u) >> >>",
       "<< /Subtype /FileAttachment /Rect [0 0 1 1] /FS << /F (a.txt) /EF << /F 10 0 R >> >> >>"},
      {streamObject("", "attached")});
  PdfAnnotList* list = d.page()->getAnnotList(true);
  ASSERT_EQ(list->getCount(), 5);
  PdfAnnot* link = list->getAnnot(0);
  // The two actions are the Dest and the E entry. X holds the number 5, which is no action, so it
  // adds nothing to the count and its lookup gives null.
  EXPECT_EQ(link->getActionCount(), 2);
  ASSERT_NE(link->getAction(""), nullptr);
  EXPECT_EQ(link->getAction(nullptr)->getKind(), actionGoTo);
  EXPECT_EQ(link->getAction("E")->getKind(), actionURI);
  EXPECT_EQ(link->getAction("X"), nullptr);
  PdfAnnot* rich = list->getAnnot(1);
  EXPECT_EQ(rich->getAction("/")->getKind(), actionMovie);
  // The Activation condition PO becomes a trigger of its own. This stops the test on null, because
  // the next line casts the action and reads its command without a check.
  ASSERT_NE(rich->getAction("PO"), nullptr);
  EXPECT_STREQ(((LinkMediaExecute*)rich->getAction("PO"))->getCommand()->data, "multimedia_play");
  // The target is the annotation's own object number: index 1 in the list is object 101.
  EXPECT_EQ(((LinkMediaExecute*)rich->getAction("PO"))->getTargetNum(), 101);
  EXPECT_STREQ(((LinkMediaExecute*)rich->getAction("PC"))->getCommand()->data, "multimedia_close");
  EXPECT_EQ(list->getAnnot(2)->getActionCount(), 1);                     // XA: only the main action
  EXPECT_EQ(list->getAnnot(3)->getAction("/")->getKind(), actionMovie);  // a movie's A is not its action
  EXPECT_EQ(list->getAnnot(4)->getAction("/")->getKind(), actionFileAttachment);

  // An annotation built for drawing only reads no actions; parsing them later fills the table.
  PdfObject dict;
  // The annotation below is built from this dictionary and parseActions reads it again, so it is
  // released only after both.
  d.doc->getXRef()->fetch(100, 0, &dict);
  PdfAnnot drawOnly(d.doc.get(), dict.getDict(), PdfRef{100, 0}, 1, true);
  EXPECT_EQ(drawOnly.getAction(""), nullptr);
  // Gives the same count as the link in the page's list, which was built from the same object.
  EXPECT_EQ(drawOnly.parseActions(dict.getDict()), 2);
  dict.release();
}

// One referenced annotation comes first and three direct dictionaries follow, so the list indexes
// 0 to 3 mix both kinds.
TEST_F(PdfAnnotTest, ListNumbersDirectDictionariesAndMatchesReferences) {
  AnnotDoc d({"<< /Subtype /Square /Rect [0 0 1 1] >>"}, {}, "",
             "<< /Subtype /Circle /Rect [0 0 1 1] >> << /Subtype /Line /Rect [0 0 1 1] >> << /Subtype "
             "/Widget /Rect [0 0 "
             "1 1] >>");
  PdfAnnotList* list = d.page()->getAnnotList(true);
  ASSERT_EQ(list->getCount(), 4);
  // A direct dictionary has no object number, so it gets a negative one from its place in the
  // list: index 1 gives -2 and index 2 gives -3, with generation -1.
  EXPECT_EQ(list->getAnnot(1)->ref.num, -2);
  EXPECT_EQ(list->getAnnot(1)->ref.gen, -1);
  EXPECT_EQ(list->getAnnot(2)->ref.num, -3);
  EXPECT_TRUE(list->getHasWidgets());
  // Generation -1 in the reference asked for matches whatever generation the annotation has; any
  // other value must be equal.
  EXPECT_TRUE(list->getAnnot(0)->matchRef(PdfRef{100, -1}));
  EXPECT_TRUE(list->getAnnot(0)->matchRef(PdfRef{100, 0}));
  EXPECT_FALSE(list->getAnnot(0)->matchRef(PdfRef{100, 1}));
  // Both ends are checked: with four entries, index 4 is the first one past the end. Either side
  // gives null.
  EXPECT_EQ(list->getAnnot(-1), nullptr);
  EXPECT_EQ(list->getAnnot(4), nullptr);
  // An index outside the list is ignored, so only the second call removes something and three
  // entries remain.
  list->removeAnnot(9);
  list->removeAnnot(0);
  EXPECT_EQ(list->getCount(), 3);
  // The later entries move down one place but keep their numbers: what was at index 1 is now at 0
  // and is still -2. After a removal, a stored index may name another annotation.
  EXPECT_EQ(list->getAnnot(0)->ref.num, -2);
  // The page renumbers the cached annotations with itself.
  d.page()->setPageNum(7);
  EXPECT_EQ(list->getAnnot(0)->pageNum, 7);
  PdfObject ref;
  // Object 100 was removed from the list above, yet the page still finds its reference, so this
  // lookup does not depend on the list's entries.
  d.page()->findAnnotRef(&ref, 100);
  EXPECT_TRUE(ref.isRef());
  ref.release();
}

// The texts become objects 1 to 6 in order: 2 is the kid, 3 and 4 are each other's parent, 5
// serves as the AcroForm and 6 is its own parent.
TEST_F(PdfAnnotTest, FieldAttributesAreInheritedWithALoopGuard) {
  // The table reads the bytes while it lives.
  std::string bytes = makePdf({"<< /Type /Catalog >>", "<< /T (kid) /Parent 3 0 R >>",
                               "<< /T (mid) /Parent 4 0 R /Ff 2 >>", "<< /T (top) /FT /Tx /Parent 3 0 R >>",
                               "<< /DA (/Helv 0 Tf) /Q 1 >>", "<< /T (self) /Parent 6 0 R >>"});
  FixtureTable table(bytes);
  PdfObject kid, acroForm, selfLoop, out;
  table->fetch(2, 0, &kid);
  table->fetch(5, 0, &acroForm);
  table->fetch(6, 0, &selfLoop);
  // The kid has no Ff, so the value 2 comes from its parent, object 3. FT below is found one step
  // further up, in object 4. The result object is reused, so it is released before each new
  // lookup.
  lookupFieldAttr(kid.getDict(), nullptr, "Ff", &out);
  EXPECT_TRUE(out.isInt() && out.getInt() == 2);
  out.release();
  lookupFieldAttr(kid.getDict(), nullptr, "FT", &out);
  EXPECT_TRUE(out.isName("Tx"));
  out.release();
  // The chain 3 -> 4 -> 3 loops: it ends, and the AcroForm defaults are still reached.
  lookupFieldAttr(kid.getDict(), acroForm.getDict(), "DA", &out);
  EXPECT_TRUE(out.isString());
  out.release();
  // No object has this key, so the search goes through the loop without a hit and must end with a
  // null object.
  lookupFieldAttr(kid.getDict(), nullptr, "MaxLen", &out);
  EXPECT_TRUE(out.isNull());
  out.release();
  // The shortest loop, an object that is its own parent, ends the same way.
  lookupFieldAttr(selfLoop.getDict(), nullptr, "V", &out);
  EXPECT_TRUE(out.isNull());
  out.release();
  kid.release();
  acroForm.release();
  selfLoop.release();
}

TEST_F(PdfAnnotTest, ColourArrays) {
  std::string bytes =
      makePdf({"<< /Type /Catalog >>", "[0 0 0 1]", "[0.5]", "[1 0]", "[0.2 (x) 0.4]", "[]", "<< >>"});
  FixtureTable table(bytes);
  // The outputs start at 9, a value no colour here has, so a 9 in the result shows a component
  // left untouched. One entry is grey and four are CMYK: [0 0 0 1] gives black. Two entries, none,
  // or something that is no array return 0 and write nothing. In [0.2 (x) 0.4] the middle entry is
  // skipped, but the count is still 3.
  struct {
    int num;
    int count;
    const char* rgb;
  } rows[] = {{2, 4, "0 0 0"},     {3, 1, "0.5 0.5 0.5"}, {4, 0, "9 9 9"},
              {5, 3, "0.2 9 0.4"}, {6, 0, "9 9 9"},       {7, 0, "9 9 9"}};
  for (auto& row : rows) {
    PdfObject color;
    table->fetch(row.num, 0, &color);
    double r = 9, g = 9, b = 9;
    EXPECT_EQ(colorArrayToRgb(&color, &r, &g, &b), row.count) << row.num;
    EXPECT_EQ(annotNum(r) + " " + annotNum(g) + " " + annotNum(b), row.rgb) << row.num;
    color.release();
  }
}

TEST_F(PdfAnnotTest, IconsFitTheirBoxes) {
  int count;
  const AnnotIcon* icons = getAnnotIcons(&count);
  // The table's size is fixed here, so adding or removing an icon means changing this number.
  EXPECT_EQ(count, 23);
  for (int i = 0; i < count; ++i) {
    const AnnotIcon& icon = icons[i];
    std::string drawing = icon.drawing;
    const std::string pen = "0 G 0 i 0.6 w 4 M 1 j 0 J []0 d ";
    bool caret = std::string(icon.name) == "Caret";
    // Holds in both directions: each icon but Caret must begin with the pen settings, and Caret
    // must not.
    EXPECT_EQ(drawing.compare(0, pen.size(), pen) == 0, !caret) << icon.name;
    // The settings are cut off because their numbers, such as the width 0.6 and the miter limit 4,
    // are not coordinates and would be measured against the box.
    if (!caret) drawing = drawing.substr(pen.size());
    EXPECT_EQ(icon.secondDrawing, nullptr);
    // Every coordinate of the outlines lies in the box (x and y alternate within each operator).
    std::vector<double> operands;
    size_t pos = 0;
    while (pos < drawing.size()) {
      size_t end = drawing.find(' ', pos);
      if (end == std::string::npos) end = drawing.size();
      std::string token = drawing.substr(pos, end - pos);
      pos = end + 1;
      // An empty token must be skipped: strtod would stop at its end at once, and it would pass
      // for the number 0 and upset the x and y order.
      if (token.empty()) continue;
      char* stop;
      double v = strtod(token.c_str(), &stop);
      // A token that strtod reads to its end is a number and waits for its operator. Anything else
      // is an operator, and the numbers collected before it are checked.
      if (*stop == 0) {
        operands.push_back(v);
        continue;
      }
      // In "9.91 16.19 m" the first number is checked against the x range and the second against
      // the y range; a longer operand list goes on in pairs. Operators without operands, such as h
      // and B, check nothing.
      for (size_t k = 0; k < operands.size(); ++k) {
        bool x = k % 2 == 0;
        EXPECT_GE(operands[k], x ? icon.bboxX0 : icon.bboxY0) << icon.name << " " << token;
        EXPECT_LE(operands[k], x ? icon.bboxX1 : icon.bboxY1) << icon.name << " " << token;
      }
      // Each operator starts a new count, so that even positions stay x.
      operands.clear();
    }
  }
  EXPECT_STREQ(findAnnotIcon("Insert")->drawing,
               "0 G 0 i 0.6 w 4 M 1 j 0 J []0 d 9.91 16.19 m 18.88 0.67 l 0.95 0.67 l 9.91 16.19 l h B ");
  EXPECT_STREQ(findAnnotIcon("Caret")->name, "Caret");
  // Names are matched with their case, so "caret" is unknown and falls back to Note, as a null
  // name does.
  EXPECT_STREQ(findAnnotIcon("caret")->name, "Note");
  EXPECT_STREQ(findAnnotIcon(nullptr)->name, "Note");
}

// A line is kept as a*x + b*y + c = 0 with scaled coefficients: the points (0,0) and (2,2) give 1,
// -1, 0 and not 2, -2, 0.
TEST_F(PdfAnnotTest, LinesAndSegments) {
  TLine diagonal(0, 0, 2, 2);  // x - y = 0
  EXPECT_EQ(diagonal.a, 1);
  EXPECT_EQ(diagonal.b, -1);
  EXPECT_EQ(diagonal.c, 0);
  TLine horizontal(0, 5, 3, 5);  // y = 5: b is 1
  EXPECT_EQ(horizontal.a, 0);
  EXPECT_EQ(horizontal.b, 1);
  EXPECT_EQ(horizontal.c, -5);
  // Two equal points set no direction, so the line is taken as the vertical one through them.
  TLine point(4, 4, 4, 4);  // x = 4
  EXPECT_EQ(point.a, 1);
  EXPECT_EQ(point.c, -4);
  TPoint p = diagonal.ProjectPoint(2, 0);
  EXPECT_DOUBLE_EQ(p.x, 1);
  EXPECT_DOUBLE_EQ(p.y, 1);
  // The lines x = y and y = 5 meet at (5, 5).
  p = diagonal.Intersect(horizontal);
  EXPECT_DOUBLE_EQ(p.x, 5);
  EXPECT_DOUBLE_EQ(p.y, 5);
  TLine parallel(0, 1, 1, 2);
  EXPECT_FALSE(diagonal.Intersects(parallel));
  // Parallel lines give (0, 0), which could also be a real meeting point, so only Intersects tells
  // the two cases apart.
  p = diagonal.Intersect(parallel);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  // This is the line x + y = 2, which passes through (0, 2) and crosses the diagonal at (1, 1).
  TLine normal = diagonal.perpendicularThrough(0, 2);
  EXPECT_DOUBLE_EQ(normal.DistanceTo(0, 2), 0);
  EXPECT_TRUE(normal.Intersects(diagonal));
  TLineSeg seg(0, 0, 10, 0);
  // The foot of the perpendicular, (5, 0), lies on the segment, so the distance is that to the
  // line. For (13, 4) it would lie past the end, and the distance to (10, 0) counts: sides 3 and 4
  // give 5.
  EXPECT_DOUBLE_EQ(seg.DistanceTo(5, 3), 3);
  EXPECT_DOUBLE_EQ(seg.DistanceTo(13, 4), 5);  // beyond the end: to the end point
  EXPECT_DOUBLE_EQ(seg.DistanceTo(4, 0), 0);
  EXPECT_TRUE(seg.Intersects(TLine(5, -1, 5, 1)));
  // The argument is an endless line, but the segment keeps its ends: this line reaches y = 0 only
  // at x = -10, outside 0 to 10.
  EXPECT_FALSE(seg.Intersects(TLine(0, 1, 10, 2)));
  EXPECT_TRUE(seg.IntersectsSegment(TLineSeg(5, -1, 5, 1)));
  // Here both sides have ends. The upright at x = 15 crosses the segment's line, but beyond its
  // end at 10.
  EXPECT_FALSE(seg.IntersectsSegment(TLineSeg(15, -1, 15, 1)));
  // Segments on lines with the same b never count as meeting, overlapping or not.
  EXPECT_FALSE(seg.IntersectsSegment(TLineSeg(8, 0, 12, 0)));
  EXPECT_FALSE(seg.IntersectsSegment(TLineSeg(11, 0, 12, 0)));
}
