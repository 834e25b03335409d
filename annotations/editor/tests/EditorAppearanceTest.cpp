// Appearances rebuilt by kind and stored under /AP, appearance states shown by name, and the
// appearances made for annotations that have none.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "annotations/editor/tests/AnnotEditorTestSupport.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/Stream.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/appearance/AppearanceOps.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"
#include "writer/fullsave/XTavroWriter.h"
#include "writer/objects/XPDObj.h"

namespace {

// Exercises how the editor rebuilds, switches and creates annotation appearances, using small PDFs
// built from an AnnotDocSpec. A test opens an EditorSession on such a file, edits through the
// editor, and reads /AP back through the session's cross-reference table, so it sees the edited
// state before anything is saved. The entry helpers hand out unresolved links, which lets a test
// compare object identity apart from stream content. The saved file is then compared with its
// source or passed to qpdf. The edits that address annotations by index first lock page 1, and the
// page is unlocked again before saving.
const std::string formStream(const std::string& content) {
  return "stream:/Type /XObject /Subtype /Form /BBox [0 0 20 20]|" + content;
}

// The keys of an annotation's /AP (or of /AP /<sub> when sub is given), in order.
std::vector<std::string> apKeys(EditorSession& s, int num, const char* sub = nullptr) {
  // When sub is given but /AP is no dictionary, d stays on /AP itself, and the loop below yields
  // an empty list. The same happens when the inner entry is a stream instead of a dictionary of
  // states.
  ScopedObject dict, ap, inner;
  s.table()->fetch(num, 0, &dict);
  if (dict.isDict()) dict.getDict()->lookup("AP", &ap);
  PdfObject* d = &ap;
  if (sub && ap.isDict()) {
    ap.getDict()->lookup(sub, &inner);
    d = &inner;
  }
  std::vector<std::string> keys;
  for (int i = 0; d->isDict() && i < d->getDict()->getLength(); ++i) keys.push_back(d->getDict()->getKey(i));
  return keys;
}

// The raw entry /AP /<key> (/AP /<sub> /<key> when sub is given).
void apEntry(EditorSession& s, int num, const char* key, PdfObject* out, const char* sub = nullptr) {
  ScopedObject dict, ap, inner;
  // Clearing the output first means that an absent entry reads as null, not as whatever the
  // caller's object held before.
  out->makeNull();
  s.table()->fetch(num, 0, &dict);
  if (dict.isDict()) dict.getDict()->lookup("AP", &ap);
  if (sub && ap.isDict()) {
    ap.getDict()->lookup(sub, &inner);
    // The raw lookup keeps the link as it is stored, a reference or a held object. A resolving
    // lookup would return the stream, and heldOf and sameObject would have no identity left to
    // work with.
    if (inner.isDict()) inner.getDict()->lookupRaw(key, out);
  } else if (ap.isDict()) {
    ap.getDict()->lookupRaw(key, out);
  }
}

// Gives the writer's object behind a link, or null when the entry is direct or missing.
XPDObj* heldOf(EditorSession& s, const PdfObject& link) {
  return link.isRef() || link.isXPDObj() ? s.writer->getObjectForRef(&link) : nullptr;
}

// The decoded content of the form an entry names.
std::string formContent(EditorSession& s, const PdfObject& link) {
  ScopedObject form;
  link.fetch(s.table(), &form);
  // An entry that is no stream gives the empty string, the same result as a form with empty
  // content.
  return form.isStream() ? decoded(form.getStream()) : "";
}

// Two held objects are equal when they are the same instance. Otherwise both links must give a
// source reference, and the object numbers decide; generations are not compared.
bool sameObject(const PdfObject& a, const PdfObject& b) {
  PdfRef ra, rb;
  if (a.isXPDObj() && b.isXPDObj()) return a.getXPDObj() == b.getXPDObj();
  return a.getSourceRef(&ra) && b.getSourceRef(&rb) && ra.num == rb.num;
}

}  // namespace

TEST(EditorAppearance, CheckBoxesKeepTheirOnNameAndOnlyNormalStates) {
  TestTempDir dir;
  AnnotDocSpec spec;
  // The annotations take object numbers from 10 in list order, so index 0 is object 10 and index 3
  // is object 13, as /Fields below shows. The first has a full set of states, and the other three
  // have no /AP.
  spec.annots = {
      "/Subtype /Widget /FT /Btn /T (c) /Rect [10 10 30 30] /V /Check /AS /Check /MK << /CA (4) >> "
      "/AP << /N << /Check 30 0 R /Off 31 0 R >> /D << /Check 32 0 R /Off 33 0 R >> /R << /Check 32 0 R >> "
      ">>",
      "/Subtype /Widget /FT /Btn /T (d) /Rect [40 10 60 30] /MK << /CA (4) >>",
      "/Subtype /Widget /FT /Btn /Ff 65536 /T (p) /Rect [70 10 150 40] /MK << /CA (Go) /BG [0.8 0.8 0.8] >> "
      "/DA (/Helv 10 Tf 0 g)",
      "/Subtype /Widget /FT /Btn /Ff 32768 /T (r) /Rect [160 10 180 30] /MK << /CA (l) >>",
  };
  spec.catalogEntries = "/AcroForm << /Fields [10 0 R 11 0 R 12 0 R 13 0 R] /DA (/Helv 0 Tf 0 g) >>";
  // Forms 30 and 31 are the normal states that must be reused. Forms 32 and 33 serve /D and /R,
  // which the rebuild drops from /AP.
  spec.extra = {{30, formStream("0 g 2 2 16 16 re f")},
                {31, formStream("")},
                {32, formStream("1 0 0 rg 0 0 20 20 re f")},
                {33, formStream("")}};
  std::string path = dir.write("buttons.pdf", annotDocument(spec));
  std::string out = dir.path("buttons-saved.pdf");
  {
    EditorSession s(path);
    ASSERT_EQ(s.editor.LockPage(1), 4);
    // The colour change is what triggers the rebuild; the tests below read its result.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.editor.SetColor(i, 0, 0, 1), 1) << i;
    // /D and /R are gone, because their old drawings would no longer match the rebuilt normal
    // state.
    EXPECT_EQ(apKeys(s, 10), (std::vector<std::string>{"N"}));
    EXPECT_EQ(apKeys(s, 10, "N"), (std::vector<std::string>{"Check", "Off"}));
    ScopedObject on, off;
    apEntry(s, 10, "Check", &on, "N");
    apEntry(s, 10, "Off", &off, "N");
    // Comparing with the writer's object for number 30 shows that the new drawing went into the
    // existing object and not into a newly numbered one.
    EXPECT_EQ(heldOf(s, on), s.writer->findObject(30, 0, s.doc, false)) << "the on object is reused";
    EXPECT_EQ(heldOf(s, off), s.writer->findObject(31, 0, s.doc, false));
    EXPECT_TRUE(sameObject(s.editor.GetAnnot(0)->appearance, on)) << "it shows its state, /Check";
    // Together with the identity check above, this shows that the object stayed while its content
    // was redrawn.
    EXPECT_NE(formContent(s, on), "0 g 2 2 16 16 re f");
    // Without appearances: Yes and Off, showing Off.
    EXPECT_EQ(apKeys(s, 11, "N"), (std::vector<std::string>{"Yes", "Off"}));
    ScopedObject offD;
    apEntry(s, 11, "Off", &offD, "N");
    // Annotation 11 has no /AS in the source, so the new pair starts in the off state.
    EXPECT_TRUE(sameObject(s.editor.GetAnnot(1)->appearance, offD));
    // The push button stores its normal appearance.
    EXPECT_EQ(apKeys(s, 12), (std::vector<std::string>{"N"}));
    ScopedObject push;
    apEntry(s, 12, "N", &push);
    ASSERT_TRUE(push.isXPDObj());
    // A Tf operator selects a font, so finding one shows that the button's form contains text and
    // not just its background.
    EXPECT_NE(formContent(s, push).find(" Tf"), std::string::npos) << "the caption is drawn";
    // A radio button keeps its states through the two-state road only.
    EXPECT_EQ(apKeys(s, 13, "N"), (std::vector<std::string>{"Yes", "Off"}));
    ScopedObject radio;
    s.table()->fetch(13, 0, &radio);
    // Called directly on the radio button, the general widget update declines with 0, although
    // SetColor succeeded on the same annotation above.
    EXPECT_EQ(s.editor.UpdateWidgetAppearance(s.editor.GetAnnot(3), radio.getDict(), true), 0);
    s.editor.UnlockPage();
    ASSERT_TRUE(s.save(out));
  }
  expectIncrementalEdit(
      path, out,
      {{"1 0 R", {"?/AcroForm"}},
       {"10 0 R", {"/AP", "/MK"}},
       {"11 0 R", {"/AP", "/MK"}},
       {"12 0 R", {"/AP", "/MK"}},
       {"13 0 R", {"/AP", "/MK"}},
       {"30 0 R", {"?/BBox", "?/Resources", "?/Matrix", "?/Length", "?/Filter", "?/Subtype", "?/Type"}},
       {"31 0 R", {"?/BBox", "?/Resources", "?/Matrix", "?/Length", "?/Filter", "?/Subtype", "?/Type"}}});
}

// Covers annotations that keep a hidden form under /N0 and a drawn form under /N1, with /N naming
// the one on show. Opacity decides between them: zero selects /N0, anything above it /N1.
TEST(EditorAppearance, ToggleLayersKeepBothStatesAndSwapThemAcrossZero) {
  TestTempDir dir;
  AnnotDocSpec spec;
  // The two squares are marked as toggle layers in different ways, one by its own key and one by
  // its subject text. They also start on opposite sides of zero, with opacity 0 and 0.6.
  spec.annots = {
      "/Subtype /Square /Rect [10 10 60 60] /C [1 0 0] /IC [0 0 1] /CA 0 /TAVRO_TOGGLELAYER.ACTION /Show",
      "/Subtype /Square /Rect [70 10 120 60] /C [1 0 0] /IC [0 0 1] /CA 0.6 /Subj (TEST.TOGGLELAYER)",
  };
  std::string path = dir.write("toggle.pdf", annotDocument(spec));
  std::string out = dir.path("toggle-saved.pdf");
  {
    EditorSession s(path);
    ASSERT_EQ(s.editor.LockPage(1), 2);
    ASSERT_TRUE(s.editor.GetAnnot(0)->flags & annotFlagToggleLayer);
    EXPECT_EQ(s.editor.SetColor(0, 0, 1, 0), 1);
    EXPECT_EQ(s.editor.SetColor(1, 0, 1, 0), 1);
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      int num = 10 + i;
      // Each key is searched for separately, so neither the order of the entries nor additional
      // ones matter here.
      std::vector<std::string> keys = apKeys(s, num);
      for (const char* k : {"N", "N0", "N1"})
        EXPECT_NE(std::find(keys.begin(), keys.end(), k), keys.end()) << k;
      ScopedObject n, n0, n1;
      apEntry(s, num, "N", &n);
      apEntry(s, num, "N0", &n0);
      apEntry(s, num, "N1", &n1);
      // Square 0 has opacity 0 and must show /N0; square 1 has 0.6 and must show /N1.
      const PdfObject& shown = i == 0 ? n0 : n1;
      EXPECT_TRUE(sameObject(n, shown));
      EXPECT_TRUE(sameObject(s.editor.GetAnnot(i)->appearance, shown));
      // The hidden state draws nothing; the shown one draws, at its opacity.
      std::string hidden = formContent(s, n0);
      // A save and restore pair with nothing between them is a valid form that paints nothing.
      EXPECT_NE(hidden.find("q\nQ\n"), std::string::npos) << hidden;
      EXPECT_EQ(hidden.find(" re"), std::string::npos) << hidden;
      ScopedObject form, res, gs;
      n1.fetch(s.table(), &form);
      ASSERT_TRUE(form.isStream());
      std::string drawn = formContent(s, n1);
      // Below full opacity the drawing is a group painted through the opacity state.
      EXPECT_NE(drawn.find(i == 1 ? "/R0 gs" : " re"), std::string::npos) << drawn;
    }
    // The colour change must leave the opacity as it was.
    EXPECT_DOUBLE_EQ(s.editor.GetOpacity(1), 0.6);
    // Across zero: /N moves to the other state, nothing is drawn again.
    ScopedObject n0, n1;
    apEntry(s, 11, "N0", &n0);
    apEntry(s, 11, "N1", &n1);
    // The stored values are remembered by address. If they are the same after the opacity change,
    // the forms were switched and not rebuilt.
    PdfObject* before0 = heldOf(s, n0)->value;
    PdfObject* before1 = heldOf(s, n1)->value;
    // Resetting the count here keeps the earlier colour edits out of it, so the 1 expected below
    // belongs to SetOpacity alone.
    s.editor.ClearChanges();
    EXPECT_EQ(s.editor.SetOpacity(1, 0), 1);
    ScopedObject n;
    apEntry(s, 11, "N", &n);
    EXPECT_TRUE(sameObject(n, n0));
    EXPECT_TRUE(sameObject(s.editor.GetAnnot(1)->appearance, n0));
    EXPECT_EQ(heldOf(s, n0)->value, before0);
    EXPECT_EQ(heldOf(s, n1)->value, before1);
    EXPECT_EQ(s.editor.GetChangeCount(), 1);
    // Shown again by name.
    EXPECT_EQ(s.editor.SetAppearanceStateByName(1, "N1", true), 1);
    EXPECT_TRUE(sameObject(s.editor.GetAnnot(1)->appearance, n1));
    // An unknown state name is refused with 0, and the next call still finds the annotation
    // usable.
    EXPECT_EQ(s.editor.SetAppearanceStateByName(1, "Other", true), 0);
    // Passing false as the last argument still switches the shown form, as the next check
    // confirms.
    EXPECT_EQ(s.editor.SetAppearanceStateByName(1, "N0", false), 1);
    EXPECT_TRUE(sameObject(s.editor.GetAnnot(1)->appearance, n0));
    s.editor.UnlockPage();
    ASSERT_TRUE(s.save(out));
  }
  expectIncrementalEdit(path, out,
                        {{"10 0 R", {"/C", "?/CA", "/M", "/AP"}}, {"11 0 R", {"/C", "/CA", "/M", "/AP"}}});
}

// Feeds the editor appearance entries that lead back to themselves or to an annotation. Reaching
// the end of the test is the main result, since an unguarded walk along these links would not
// return.
TEST(EditorAppearance, HostileAppearanceEntriesNeverLoop) {
  TestTempDir dir;
  AnnotDocSpec spec;
  // In turn: /N and /D name the annotation itself; /AP is object 40, whose entries name 40 again;
  // one state is another annotation and the other is object 41, a bare reference to itself; /N0
  // leads into 42, which contains itself, while /N1 is the annotation's own object 13.
  spec.annots = {
      "/Subtype /Square /Rect [10 10 60 60] /AP << /N 10 0 R /D 10 0 R >> /AS /N",
      "/Subtype /Square /Rect [70 10 120 60] /AP 40 0 R",
      "/Subtype /Widget /FT /Btn /T (w) /Rect [10 70 30 90] /AP << /N << /On 11 0 R /Off 41 0 R >> >> /AS "
      "/On",
      "/Subtype /Square /Rect [70 70 120 120] /TAVRO_TOGGLELAYER.ACTION /Show "
      "/AP << /N 42 0 R /N0 42 0 R /N1 13 0 R >>",
  };
  spec.catalogEntries = "/AcroForm << /Fields [12 0 R] >>";
  spec.extra = {{40, "<< /N 40 0 R /R 40 0 R >>"}, {41, "41 0 R"}, {42, "<< /N0 42 0 R >>"}};
  std::string path = dir.write("hostile.pdf", annotDocument(spec));
  std::string out = dir.path("hostile-saved.pdf");
  {
    EditorSession s(path);
    ASSERT_EQ(s.editor.LockPage(1), 4);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      for (const char* state : {"N", "D", "R", "N0", "N1", "On", "Off"}) {
        // The results are ignored on purpose: which names are accepted differs by annotation, and
        // what counts is that each call returns.
        s.editor.SetAppearanceStateByName(i, state, false);
        s.editor.SetAppearanceStateByName(i, state, true);
      }
      EXPECT_EQ(s.editor.SetColor(i, 0, 0, 1), 1);
      // Going to 0 and back to 1 crosses the hidden and shown boundary in both directions, which
      // makes the toggle layer follow its looping state entries.
      EXPECT_EQ(s.editor.SetOpacity(i, 0), 1);
      EXPECT_EQ(s.editor.SetOpacity(i, 1), 1);
      PdfObject form;
      s.editor.GetAnnotAppearanceObject(s.editor.GetAnnot(i), &form, -1);
      // A plain PdfObject is used here instead of a ScopedObject, so its content has to be
      // released by hand.
      form.release();
    }
    EXPECT_EQ(s.editor.GenerateMissingAppearances(1), 1);
    s.editor.UnlockPage();
    ASSERT_TRUE(s.save(out));
  }
  if (haveTool("qpdf")) {
    std::string report;
    // The source itself earns warnings (exit 3); errors (2) would be ours.
    EXPECT_NE(runCommandStatus("qpdf --check " + shellQuote(out) + " >/dev/null 2>&1", &report), 2);
  }
}

TEST(EditorAppearance, MissingAppearancesAreMadeForVisibleAnnotations) {
  TestTempDir dir;
  AnnotDocSpec spec;
  // Objects 10, 12 and 15 should gain an appearance. The circle is hidden by /F 2, the link and
  // the popup are passed over, and the last square already has one that must stay.
  spec.annots = {
      "/Subtype /Square /Rect [10 10 60 60] /C [1 0 0]",
      "/Subtype /Circle /Rect [70 10 120 60] /C [0 0 1] /F 2",
      "/Subtype /Text /Rect [130 10 150 30] /C [1 1 0]",
      "/Subtype /Link /Rect [10 70 60 90] /Border [0 0 1]",
      "/Subtype /Popup /Rect [70 70 120 120] /Parent 10 0 R",
      "/Subtype /Ink /Rect [10 130 60 180] /InkList [[15 135 55 175]] /C [0 1 0]",
      "/Subtype /Square /Rect [10 10 60 60] /C [1 0 0] /AP << /N 30 0 R >>",
  };
  spec.extra = {{30, formStream("0 0 1 rg 0 0 20 20 re f")}};
  std::string path = dir.write("missing.pdf", annotDocument(spec));
  std::string out = dir.path("missing-saved.pdf");
  {
    EditorSession s(path);
    // Pages count from 1, so 0 is refused; page 2 likewise has nothing to make. No page is locked
    // in this test, as the function takes the page number itself.
    EXPECT_EQ(s.editor.GenerateMissingAppearances(0), 0);
    EXPECT_EQ(s.editor.GenerateMissingAppearances(2), 0);
    // The result says that something was made, not how much: three annotations gain an /AP here,
    // yet the value is 1.
    EXPECT_EQ(s.editor.GenerateMissingAppearances(1), 1);
    ASSERT_TRUE(s.save(out));
  }
  expectIncrementalEdit(path, out,
                        {{"10 0 R", {"/AP"}}, {"12 0 R", {"/AP", "?/Rect"}}, {"15 0 R", {"/AP", "?/Rect"}}});
  // Out of the crop box, nothing counts.
  AnnotDocSpec far;
  // This square would get an appearance like the first one above, so its position alone explains
  // the 0 expected below.
  far.annots = {"/Subtype /Square /Rect [500 500 560 560] /C [1 0 0]"};
  EditorSession s(dir.write("far.pdf", annotDocument(far)));
  EXPECT_EQ(s.editor.GenerateMissingAppearances(1), 0);
}
