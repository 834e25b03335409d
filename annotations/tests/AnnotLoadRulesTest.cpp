// The loader's reading of engine annotations into records, on documents made here: the
// classification by mode, the fields of every class, the program's keys and roles, pop-ups,
// replies, and what hostile entries leave.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
#include <thread>
#include <map>
#include <string>
#include <vector>

#include "annotations/AnnotKeyReaders.h"
#include "annotations/AnnotLoadRules.h"
#include "annotations/AnnotationCore.h"
#include "annotations/editor/tests/AnnotEditorTestSupport.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/PtrList.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/appearance/AppearanceOps.h"
#include "engine/document/links/LinkMedia.h"
#include "engine/document/links/LinkRendition.h"
#include "engine/document/links/MediaPlayParams.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"

using namespace kv::annot;

namespace {

// The image sizes as the book answers them: /Width, /Height and bits of an image XObject.
class DocImageSizes : public AnnotImageSizes {
public:
  // The document is borrowed and must outlive this object. The tests pass the one their
  // EditorSession holds.
  explicit DocImageSizes(PdfDocument* doc) : doc(doc) {}
  // Answers only for an image XObject with integer /Width and /Height, and leaves the output
  // values untouched otherwise. Bits are given per pixel for three channels: 8 per component gives
  // 24, and a missing /BitsPerComponent counts as 8.
  bool GetImageInfo(int num, int* w, int* h, int* bits) override {
    ScopedObject obj, width, height, bpc, subtype;
    doc->getXRef()->fetch(num, 0, &obj);
    // The type is checked before getStream is used, since the number may name any object; one of
    // the tests below points an icon at an annotation.
    if (!obj.isStream() || !obj.getStream()->getDictionary()) return false;
    PdfDict* d = obj.getStream()->getDictionary();
    d->lookup("Subtype", &subtype);
    d->lookup("Width", &width);
    d->lookup("Height", &height);
    d->lookup("BitsPerComponent", &bpc);
    if (!subtype.isName("Image") || !width.isInt() || !height.isInt()) return false;
    *w = width.getInt(), *h = height.getInt(), *bits = (bpc.isInt() ? bpc.getInt() : 8) * 3;
    ++asked;
    return true;
  }
  PdfDocument* doc;
  int asked = 0;
};

// Every record of a page by object number, the page loaded as the manager does.
std::map<int, PdfAnnotRecord> loadPage(EditorSession& s, int page, AnnotLoadMode mode) {
  // A page that cannot be locked gives an empty map, and an annotation the reader turns down is
  // simply absent. Loading also changes the engine's annotations, such as their flags and actions,
  // so some tests call this and then inspect the session.
  std::map<int, PdfAnnotRecord> out;
  DocImageSizes sizes(s.doc);
  if (s.editor.LockPage(page) < 0) return out;
  for (int i = 0; i < s.editor.GetAnnotCount(); ++i) {
    PdfAnnotRecord r;
    // std::move is only a cast, so r.objNum can still be read as the key; the record's contents
    // move when the assignment runs.
    if (ReadPdfAnnotRecord(&s.editor, i, mode, &sizes, &r)) out[r.objNum] = std::move(r);
  }
  s.editor.UnlockPage();
  return out;
}

// This catalog entry makes the document version 2. Without it the editor answers version 1, as a
// test below shows.
const char* const version2 = "/PieceInfo << /TavroPlayer << /Private << /Ostrel.Version 2 >> >> >>";
const char* const videoRendition =
    "/A << /S /Rendition /OP 0 /AN 12 0 R /R << /S /MR /C << /S /MCD /CT (video/mp4) /D << /Type /Filespec "
    "/F (a.gif) >> >> "
    ">> >>";

// The program's keys: objects 10 on, page 1.
AnnotDocSpec programKeys() {
  // Objects are numbered by their place in this list, starting at 10, and the entries refer to
  // each other by those numbers. New annotations belong at the end: one inserted earlier would
  // shift the targets of /Popup, /Parent, /IRT and the mouse-over list.
  AnnotDocSpec spec;
  spec.catalogEntries = version2;
  spec.annots = {
      /*10*/ "/Subtype /Square /F 2 /Rect [10 10 50 50]",
      /*11*/ "/Subtype /Stamp /F 2 /Rect [60 10 90 40] /TAVRO_DRAGNDROP.TYPE /Drag /Name /Approved",
      /*12*/
      std::string("/Subtype /Screen /F 4 /Rect [100 100 200 160] /TAVRO_SCREEN_TOGGLE_POSTER true "
                  "/TAVRO_PLAY_SPEED 80 /MK << /TP 1 /I 41 0 R >> /Popup 15 0 R ") +
          videoRendition,
      /*13*/
      "/Subtype /Link /Rect [10 200 40 220] /TAVRO_MOUSEOVER_ANNOTS [14 0 R] /A << /S /URI /URI (x) >>",
      /*14*/
      "/Subtype /Highlight /Rect [10 100 90 130] /QuadPoints [10 130 90 130 10 100 90 100 1 2 3 4] /CA 0.487 "
      "/C [1 1 0] /Popup 15 0 R /CreationDate (D:20240301064500Z) /T (Ann) /Contents (Mark) /Subj (S)",
      /*15*/ "/Subtype /Popup /Rect [0 0 100 50] /Open true /Parent 14 0 R",
      /*16*/ "/Subtype /Square /Rect [150 10 190 40] /M (D:20240301064500Z) /Popup 17 0 R /IC [0 0 1]",
      /*17*/
      "/Subtype /Popup /Rect [0 0 1000000000000000000000000000000.0 1000000000000000000000000000000.0] "
      "/Parent 16 0 R",
      /*18*/ "/Subtype /Text /Rect [200 200 220 220] /NM (N1) /T (Ann)",
      /*19*/
      "/Subtype /Text /Rect [200 200 220 220] /IRT 18 0 R /T (Bob) /Contents (re) /NM (R1) "
      "/M (D:20240301064500Z)",
      /*20*/ "/Subtype /Text /Rect [200 200 220 220] /IRT 19 0 R /T (Cy) /Contents (re re)",
      /*21*/
      "/Subtype /Stamp /Rect [220 10 260 40] /TAVRO_TOGGLELAYER.ACTION /Toggle "
      "/TAVRO_TOGGLELAYER.INITIALHIDDEN true /MK << /TP 1 /I 41 0 R >>",
      /*22*/ "/Subtype /FileAttachment /Rect [10 250 30 270] /FS << /F (a.txt) >>",
      /*23*/
      "/Subtype /Stamp /Rect [60 200 90 230] /TAVRO_DRAGNDROP.TYPE /Drop /TAVRO_DRAGNDROP.ALIGN /Random",
  };
  // The 24 data characters are 4 x 2 pixels of three bytes. Form 41 wraps the image as /IMG, the
  // shape in which the poster reader finds an icon.
  spec.extra = {
      {40,
       "stream:/Type /XObject /Subtype /Image /Width 4 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8|"
       "000000000000000000000000"},
      {41,
       "stream:/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /IMG 40 0 R >> "
       ">>|/IMG Do"},
  };
  return spec;
}

// The link 13, the pop-ups 15 and 17 and the replies 19 and 20 load in no mode, nor does the
// hidden square 10. The hidden stamp 11 loads only in player mode, where its drag key gives it a
// role. The screen 12 loads as a toggle poster in player and clear mode.
TEST(AnnotLoadRulesTest, ModesDecideRolesAndSkips) {
  TestTempDir dir;
  std::string path = dir.write("keys.pdf", annotDocument(programKeys()));
  struct Row {
    AnnotLoadMode mode;
    std::vector<int> loaded;
  } rows[] = {
      {kLoadPlayer, {11, 12, 14, 16, 18, 21, 22, 23}},
      {kLoadClear, {12, 14, 16, 18, 21, 22, 23}},
      {kLoadNeither, {14, 16, 18, 21, 22, 23}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    // Each mode opens the file anew, because a load leaves marks on the engine's annotations that
    // the next mode would see.
    EditorSession s(path);
    std::map<int, PdfAnnotRecord> got = loadPage(s, 1, row.mode);
    std::vector<int> nums;
    for (const auto& [num, r] : got) nums.push_back(num);
    // The map is sorted by object number, so this compares against a fixed order and not the order
    // of loading.
    EXPECT_EQ(nums, row.loaded);
    // A toggle layer only in player and clear mode; a drop target only in player mode.
    ASSERT_TRUE(got.count(21));
    EXPECT_EQ(got[21].toggleLayer != nullptr, row.mode != kLoadNeither);
    EXPECT_EQ(got[23].dragDrop != nullptr, row.mode == kLoadPlayer);
  }
}

// The same annotations written by another program: qpdf's JSON update puts the program's keys
// (and everything else of each annotation) into a document that lists only bare squares, and
// writes it anew with object streams. Every mode reads the same records from it as from the
// hand-written file, page order standing for the object numbers qpdf gives.
TEST(AnnotLoadRulesTest, KeysQpdfWroteReadAsTheHandWrittenOnes) {
  if (!haveTool("qpdf")) GTEST_SKIP() << "qpdf is missing";
  TestTempDir dir;
  const std::string written = dir.write("keys.pdf", annotDocument(programKeys()));
  AnnotDocSpec bare = programKeys();
  // The number of annotations stays the same, so the bare document already has an object for each
  // one the JSON replaces. With the catalog entry cleared as well, the version has to arrive
  // through the JSON too.
  for (std::string& entries : bare.annots) entries = "/Subtype /Square /Rect [0 0 1 1]";
  bare.catalogEntries.clear();
  const std::string base = dir.write("bare.pdf", annotDocument(bare));
  const std::string json = dir.path("keys.json"), made = dir.path("keys-qpdf.pdf");
  ASSERT_TRUE(runCommand("qpdf --json-output " + shellQuote(written) + " " + shellQuote(json)));
  ASSERT_TRUE(runCommand("qpdf " + shellQuote(base) + " --update-from-json=" + shellQuote(json) +
                         " --object-streams=generate " + shellQuote(made)));
  for (AnnotLoadMode mode : {kLoadPlayer, kLoadClear, kLoadNeither}) {
    SCOPED_TRACE(mode);
    EditorSession hand(written), peer(made);
    std::map<int, PdfAnnotRecord> a = loadPage(hand, 1, mode), b = loadPage(peer, 1, mode);
    // The loop below advances both iterators but tests only the first, so equal sizes are what
    // keeps y from running past its end.
    ASSERT_EQ(a.size(), b.size());
    for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
      const PdfAnnotRecord &r = x->second, &q = y->second;
      SCOPED_TRACE(r.subtype + " " + std::to_string(r.objNum));
      EXPECT_EQ(q.subtype, r.subtype);
      EXPECT_EQ(q.typeCode, r.typeCode);
      EXPECT_EQ(q.viewerDrawn, r.viewerDrawn);
      EXPECT_EQ(q.takesPopupAndTalk, r.takesPopupAndTalk);
      EXPECT_EQ(q.opacity, r.opacity);
      EXPECT_EQ(q.color, r.color);
      EXPECT_EQ(q.fillColor, r.fillColor);
      EXPECT_EQ(q.quads.size(), r.quads.size());
      EXPECT_EQ(q.popupWidth, r.popupWidth);
      EXPECT_EQ(q.popupHeight, r.popupHeight);
      EXPECT_EQ(q.creationTime, r.creationTime);
      EXPECT_EQ(q.imageName, r.imageName);
      EXPECT_EQ(q.dragDrop != nullptr, r.dragDrop != nullptr);
      // The EXPECT before this does not stop the test when only one side has the record, so both
      // pointers are checked before they are followed.
      if (q.dragDrop && r.dragDrop) EXPECT_EQ(q.dragDrop->kind, r.dragDrop->kind);
      EXPECT_EQ(q.toggleLayer != nullptr, r.toggleLayer != nullptr);
      if (q.toggleLayer && r.toggleLayer) EXPECT_EQ(q.toggleLayer->toggled, r.toggleLayer->toggled);
      EXPECT_EQ(q.posterImages != nullptr, r.posterImages != nullptr);
      if (q.posterImages && r.posterImages)
        EXPECT_EQ(q.posterImages->normalWidth, r.posterImages->normalWidth);
    }
  }
}

TEST(AnnotLoadRulesTest, PlayerModeRecords) {
  TestTempDir dir;
  EditorSession s(dir.write("keys.pdf", annotDocument(programKeys())));
  // The records are copies that stay valid after loadPage unlocks the page. Looking at the
  // engine's own annotations further down takes a new lock.
  std::map<int, PdfAnnotRecord> got = loadPage(s, 1, kLoadPlayer);

  // A hidden drag stamp: a drag source drawn by the viewer, starting without a colour.
  const PdfAnnotRecord& stamp = got[11];
  EXPECT_EQ(stamp.typeCode, kAnnotTypeStamp);
  ASSERT_TRUE(stamp.dragDrop);
  EXPECT_EQ(stamp.dragDrop->kind, kDragDropSource);
  // -1 stands for no colour, which keeps it distinct from black, whose value is 0.
  EXPECT_EQ(stamp.color, -1);
  EXPECT_TRUE(stamp.colorCleared);
  EXPECT_FALSE(got[22].colorCleared) << "no program role: the class keeps its colour";
  EXPECT_EQ(stamp.viewerDrawn, 1);
  EXPECT_FALSE(stamp.takesPopupAndTalk);
  EXPECT_EQ(stamp.imageName, L"Approved");

  // The toggle poster: a base annotation of kind 4 with its icon, removed from the page image,
  // without pop-up and talk.
  const PdfAnnotRecord& screen = got[12];
  EXPECT_EQ(screen.typeCode, kAnnotTypeOther);
  ASSERT_TRUE(screen.dragDrop);
  EXPECT_EQ(screen.dragDrop->kind, kDragDropTogglePoster);
  EXPECT_EQ(screen.viewerDrawn, 1);
  EXPECT_FALSE(screen.takesPopupAndTalk);
  EXPECT_FALSE(screen.hasPopup);
  ASSERT_TRUE(screen.posterImages);
  // /I names form 41, but the record holds 40, the image inside it. The 4 x 2 size comes from
  // DocImageSizes asked about that image.
  EXPECT_EQ(screen.posterImages->normalImage, 40);
  EXPECT_EQ(screen.posterImages->normalWidth, 4);
  EXPECT_EQ(screen.posterImages->normalHeight, 2);
  EXPECT_EQ(screen.posterImages->scaleMode, 1);
  ASSERT_GT(s.editor.LockPage(1), 0);
  // The viewer draws this poster itself, so the load marks the engine's copy as removed; otherwise
  // it would also appear in the page image.
  EXPECT_NE(s.editor.GetAnnot(s.editor.FindAnnotByRef(12))->flags & annotFlagRemoved, 0);
  // The trigger "/" asks for the annotation's main action, its /A entry, while "E" and "X" below
  // ask for the actions run when the mouse enters and leaves.
  auto* rendition = static_cast<LinkRendition*>(s.editor.GetAnnotAction(s.editor.FindAnnotByRef(12), "/"));
  ASSERT_TRUE(rendition && rendition->getKind() == actionRendition);
  // The speed is written on the annotation, yet it is found in the settings of its rendition
  // action: loading copies the program's keys to where playback reads them.
  EXPECT_EQ(PlaySpeed(rendition->getPlayParams()->settings), 80);
  EXPECT_TRUE(PlayFlag(rendition->getPlayParams()->settings, kPlayTogglePoster));

  // The link: no viewer annotation, but mouse-over play and stop of annotation 14.
  for (const char* trigger : {"E", "X"}) {
    LinkAction* action = s.editor.GetAnnotAction(s.editor.FindAnnotByRef(13), trigger);
    ASSERT_TRUE(action && action->getKind() == actionMediaExecute) << trigger;
    auto* exec = static_cast<LinkMediaExecute*>(action);
    // The link's /TAVRO_MOUSEOVER_ANNOTS lists 14, and loading turns that entry into a pair of
    // actions, play on entering and stop on leaving.
    EXPECT_EQ(exec->getTargetNum(), 14);
    EXPECT_STREQ(exec->getCommand()->data, trigger[0] == 'E' ? "tavro_play_annot" : "tavro_stop_annot");
  }
  s.editor.UnlockPage();

  // The highlight: 12 numbers are one quad; /CA 0.487 is 48; both dates from /CreationDate.
  const PdfAnnotRecord& mark = got[14];
  EXPECT_EQ(mark.typeCode, kAnnotTypeHighlight);
  // Eight numbers make a quad, so the trailing 1 2 3 4 is dropped. The corners (10,130), (90,130),
  // (10,100) and (90,100) give the origin (10,100), an upward edge of 130 - 100 = 30 and a
  // sideways edge of 90 - 10 = 80.
  ASSERT_EQ(mark.quads.size(), 1u);
  EXPECT_DOUBLE_EQ(mark.quads[0].ox, 10);
  EXPECT_DOUBLE_EQ(mark.quads[0].oy, 100);
  EXPECT_DOUBLE_EQ(mark.quads[0].vy, 30);
  EXPECT_DOUBLE_EQ(mark.quads[0].hx, 80);
  // 0.487 x 100 is 48.7 and is cut off, not rounded.
  EXPECT_EQ(mark.opacity, 48);
  // /C [1 1 0] is yellow: red fills the low byte and green the middle one, which gives 0x00FFFF.
  EXPECT_EQ(mark.color, 0x00FFFF);
  EXPECT_TRUE(mark.hasCreation);
  EXPECT_EQ(mark.creationTime, mark.modificationTime);
  EXPECT_EQ(mark.author, L"Ann");
  EXPECT_EQ(mark.contents, L"Mark");
  EXPECT_EQ(mark.subject, L"S");
  // Its 100 x 50 pop-up opens at 150 x 120 pixels.
  EXPECT_TRUE(mark.hasPopup);
  EXPECT_EQ(mark.popupShown, 1);
  // Both sides of the rectangle lie under the smallest pop-up size, so the width 100 becomes 150
  // and the height 50 becomes 120.
  EXPECT_EQ(mark.popupWidth, 150);
  EXPECT_EQ(mark.popupHeight, 120);
  EXPECT_DOUBLE_EQ(mark.popupTop, 50);

  // /M alone gives both times; a pop-up of 1e30 points is capped.
  const PdfAnnotRecord& square = got[16];
  EXPECT_EQ(square.creationTime, mark.creationTime);
  EXPECT_EQ(square.modificationTime, mark.creationTime);
  // /IC [0 0 1] is pure blue, which sits in the high of the three colour bytes.
  EXPECT_EQ(square.fillColor, 0xFF0000);
  // Pop-up 17 has no /Open entry, so it starts closed, unlike pop-up 15 of the highlight.
  EXPECT_EQ(square.popupShown, 0);
  EXPECT_EQ(square.popupWidth, kMaxPopupPixels);
  EXPECT_EQ(square.popupHeight, kMaxPopupPixels);

  // A note is drawn by the viewer, its engine copy removed; its name is its talk id's ground.
  EXPECT_EQ(got[18].typeCode, kAnnotTypeStickyNote);
  EXPECT_EQ(got[18].viewerDrawn, 1);
  EXPECT_EQ(got[18].uniqueName, L"N1");
  EXPECT_TRUE(got[18].takesPopupAndTalk);

  // A toggle-layer stamp with an icon, initially hidden and shown now: toggled, viewer-drawn.
  const PdfAnnotRecord& layer = got[21];
  ASSERT_TRUE(layer.toggleLayer);
  // /TAVRO_TOGGLELAYER.INITIALHIDDEN is true but the stamp carries no hidden flag, so its present
  // state differs from its initial one.
  EXPECT_EQ(layer.toggleLayer->toggled, 1);
  EXPECT_EQ(layer.viewerDrawn, 1);
  ASSERT_TRUE(layer.posterImages);
  EXPECT_EQ(layer.posterImages->normalImage, 40);

  EXPECT_TRUE(got[22].isFileAttachment());
  ASSERT_TRUE(got[23].dragDrop);
  EXPECT_EQ(got[23].dragDrop->align, 6);
  // A drop target has a drag record like the source 11, but its drawing stays with the engine.
  EXPECT_EQ(got[23].viewerDrawn, 0);
}

// The page of every subtype as mutool makes it: each annotation's class and fields.
TEST(AnnotLoadRulesTest, EverySubtypeMutoolMakes) {
  if (!haveTool("mutool")) GTEST_SKIP() << "no mutool";
  TestTempDir dir;
  std::string path = dir.path("every.pdf");
  ASSERT_EQ(runCommandStatus("mutool run " + shellQuote(KAVIRO_EVERY_ANNOTATION_JS) + " " + shellQuote(path) +
                             " 2>&1"),
            0);
  EditorSession s(path);
  // Object numbers are mutool's choice here, so the records are found by subtype instead.
  std::map<std::string, std::vector<PdfAnnotRecord>> bySubtype;
  DocImageSizes sizes(s.doc);
  ASSERT_GT(s.editor.LockPage(1), 0);
  for (int i = 0; i < s.editor.GetAnnotCount(); ++i) {
    PdfAnnotRecord r;
    if (ReadPdfAnnotRecord(&s.editor, i, kLoadNeither, &sizes, &r))
      bySubtype[r.subtype].push_back(std::move(r));
  }
  s.editor.UnlockPage();
  const std::map<std::string, int> classes = {{"Text", kAnnotTypeStickyNote},
                                              {"FreeText", kAnnotTypeFreeText},
                                              {"Line", kAnnotTypeLine},
                                              {"Square", kAnnotTypeRectangle},
                                              {"Circle", kAnnotTypeEllipse},
                                              {"Highlight", kAnnotTypeHighlight},
                                              {"Underline", kAnnotTypeUnderline},
                                              {"StrikeOut", kAnnotTypeStrikeOut},
                                              {"Ink", kAnnotTypeInk},
                                              {"Stamp", kAnnotTypeStamp},
                                              {"FileAttachment", kAnnotTypeFileAttach},
                                              {"Redact", kAnnotTypeRedact},
                                              {"PolyLine", kAnnotTypeOther},
                                              {"Polygon", kAnnotTypeOther}};
  for (const auto& [subtype, type] : classes) {
    SCOPED_TRACE(subtype);
    // Indexing adds an empty entry for a missing subtype, and this ASSERT then stops the test.
    // When the sizes are compared after the loop, equality therefore means that no subtype outside
    // the table was loaded.
    ASSERT_EQ(bySubtype[subtype].size(), 1u) << "the hidden reply and the pop-ups stay out";
    const PdfAnnotRecord& r = bySubtype[subtype][0];
    EXPECT_EQ(r.typeCode, type);
    EXPECT_EQ(r.author, L"Ann");
    EXPECT_EQ(r.viewerDrawn, subtype == "Text" ? 1 : 0);
    EXPECT_TRUE(r.takesPopupAndTalk);
  }
  EXPECT_EQ(bySubtype.size(), classes.size());
  EXPECT_EQ(bySubtype["Text"][0].contents, L"A note");
  EXPECT_EQ(bySubtype["Text"][0].color, 0x00FFFF);
  const PdfAnnotRecord& line = bySubtype["Line"][0];
  ASSERT_TRUE(line.hasLine);
  // mutool's script places from the top of the page down: y 560 and 580 are 232 and 212 here.
  EXPECT_DOUBLE_EQ(line.line[0], 60);
  EXPECT_DOUBLE_EQ(line.line[1], 232);
  EXPECT_DOUBLE_EQ(line.line[2], 260);
  EXPECT_DOUBLE_EQ(line.line[3], 212);
  EXPECT_EQ(line.color, 0x0000FF);
  EXPECT_DOUBLE_EQ(line.lineWidth, 2);
  // The shifts bind tighter than the |, so the bytes are red 204, green 204 and blue 255, together
  // 0xFFCCCC.
  EXPECT_EQ(bySubtype["Square"][0].fillColor, (int32_t)(204 | 204 << 8 | 255 << 16));
  EXPECT_EQ(bySubtype["Highlight"][0].quads.size(), 1u);
  EXPECT_EQ(bySubtype["Underline"][0].markLines.size(), 1u);
  EXPECT_EQ(bySubtype["StrikeOut"][0].markLines.size(), 1u);
  const PdfAnnotRecord& ink = bySubtype["Ink"][0];
  ASSERT_EQ(ink.inkPaths.size(), 2u);
  EXPECT_EQ(ink.inkPaths[0].size(), 6u);
  EXPECT_EQ(bySubtype["Stamp"][0].imageName, L"Approved");
  EXPECT_TRUE(bySubtype["FileAttachment"][0].isFileAttachment());
  EXPECT_EQ(bySubtype["FreeText"][0].contents, L"Free text");
  // The note's reply is the note's, as a reply record.
  ASSERT_GT(s.editor.LockPage(1), 0);
  std::vector<AnnotReplyRecord> replies;
  ReadReplyRecords(&s.editor, s.editor.FindAnnotByRef(bySubtype["Text"][0].objNum), &replies);
  s.editor.UnlockPage();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].author, L"Bob");
  EXPECT_EQ(replies[0].contents, L"A reply");
}

TEST(AnnotLoadRulesTest, ReplyChainsBecomeTrees) {
  TestTempDir dir;
  // Annotation 19 answers 18 and 20 answers 19, so the chain must come out nested: one direct
  // reply to 18, which itself holds one. The two notes added below follow number 23 and so become
  // 24 and 25, the numbers they use for each other.
  AnnotDocSpec spec = programKeys();
  // 24 and 25 reply to each other.
  spec.annots.push_back("/Subtype /Text /Rect [0 0 1 1] /IRT 25 0 R /T (A)");
  spec.annots.push_back("/Subtype /Text /Rect [0 0 1 1] /IRT 24 0 R /T (B)");
  EditorSession s(dir.write("replies.pdf", annotDocument(spec)));
  ASSERT_GT(s.editor.LockPage(1), 0);
  std::vector<AnnotReplyRecord> replies;
  ReadReplyRecords(&s.editor, s.editor.FindAnnotByRef(18), &replies);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].objNum, 19);
  EXPECT_EQ(replies[0].uniqueName, L"R1");
  EXPECT_EQ(replies[0].author, L"Bob");
  EXPECT_EQ(replies[0].contents, L"re");
  EXPECT_NE(replies[0].date, 0);
  ASSERT_EQ(replies[0].replies.size(), 1u);
  EXPECT_EQ(replies[0].replies[0].objNum, 20);
  EXPECT_EQ(replies[0].replies[0].author, L"Cy");
  // The cycle ends where it comes back.
  ReadReplyRecords(&s.editor, s.editor.FindAnnotByRef(24), &replies);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].objNum, 25);
  EXPECT_TRUE(replies[0].replies.empty());
  s.editor.UnlockPage();
}

TEST(AnnotLoadRulesTest, VersionOneLinkWithoutItsKeyHasNoList) {
  TestTempDir dir;
  AnnotDocSpec spec;
  spec.annots = {
      "/Subtype /Link /Rect [0 0 10 10] /TAVRO_CONCURRENT_ANNOTS [11 0 R] /A << /S /URI /URI (x) >>",
      "/Subtype /Square /Rect [0 0 10 10]"};
  EditorSession s(dir.write("v1.pdf", annotDocument(spec)));
  EXPECT_EQ(s.editor.GetVersion(), 1);
  // The records are not needed; the call is made for what loading does to the link's lists inside
  // the engine.
  loadPage(s, 1, kLoadPlayer);
  PdfAnnot* link = s.editor.LockPage(1) > 0 ? s.editor.GetAnnot(0) : nullptr;
  ASSERT_TRUE(link);
  // A list that was not made and one that is empty mean the same here, so both pass.
  EXPECT_TRUE(link->stringLists[0] == nullptr || link->stringLists[0]->length == 0);
  s.editor.UnlockPage();
}

TEST(AnnotLoadRulesTest, SharedSettingsComeFromTheFirstSubtitlesPage) {
  TestTempDir dir;
  AnnotDocSpec spec;
  spec.pages = 2;
  spec.annots = {
      "/Subtype /Screen /Rect [0 0 10 10] /TAVRO_PLAY_SPEED 150 /A << /S /Rendition /OP 0 /AN 10 0 R /R 50 0 "
      "R >>"};
  // Page 2 lists annotation 30, which plays the same rendition at its own speed.
  spec.extra = {
      {50,
       "<< /S /MR /C << /S /MCD /CT (video/mp4) /D << /F (v.mp4) >> >> "
       "/TAVRO_SUBTITLES [<< /Range [0 1] /Page 3 0 R >>] >>"},
      {30,
       "<< /Type /Annot /Subtype /Screen /P 4 0 R /Rect [0 0 10 10] /TAVRO_PLAY_SPEED 50 "
       "/A << /S /Rendition /OP 0 /AN 30 0 R /R 50 0 R >> >>"},
      {4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [30 0 R] >>"},
  };
  EditorSession s(dir.write("shared.pdf", annotDocument(spec)));
  loadPage(s, 1, kLoadClear);
  loadPage(s, 2, kLoadClear);
  ASSERT_EQ(s.editor.LockPage(2), 1);
  auto* action = static_cast<LinkRendition*>(s.editor.GetAnnotAction(0, "/"));
  ASSERT_TRUE(action && action->getKind() == actionRendition);
  // The 150 comes from annotation 10 on page 1, the page the first subtitle names. Annotation 30's
  // own speed of 50 does not win, although page 2 was loaded last.
  EXPECT_EQ(PlaySpeed(action->getPlayParams()->settings), 150);
  s.editor.UnlockPage();
}

// The shared settings move the page lock while other threads render: page lock, then document
// lock, as the render workers take them. Holding the document lock across the move deadlocks.
TEST(AnnotLoadRulesTest, SharedSettingsMoveThePageLockWithoutTheDocumentLock) {
  TestTempDir dir;
  AnnotDocSpec spec;
  spec.pages = 2;
  spec.annots = {
      "/Subtype /Screen /Rect [0 0 10 10] /TAVRO_PLAY_SPEED 150 /A << /S /Rendition /OP 0 /AN 10 0 R /R 50 0 "
      "R >>"};
  spec.extra = {
      {50,
       "<< /S /MR /C << /S /MCD /CT (video/mp4) /D << /F (v.mp4) >> >> "
       "/TAVRO_SUBTITLES [<< /Range [0 1] /Page 3 0 R >>] >>"},
      {30,
       "<< /Type /Annot /Subtype /Screen /P 4 0 R /Rect [0 0 10 10] "
       "/A << /S /Rendition /OP 0 /AN 30 0 R /R 50 0 R >> >>"},
      {4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [30 0 R] >>"},
  };
  EditorSession s(dir.write("locks.pdf", annotDocument(spec)));
  std::atomic<bool> stop{false};
  // Reading annotation 30 on page 2 needs the settings from page 1, the page its subtitles name,
  // so each round makes the reader move the page lock there and back. 300 rounds give that move
  // many chances to meet the renderer.
  auto loader = std::async(std::launch::async, [&] {
    for (int i = 0; i < 300; ++i) {
      if (s.editor.LockPage(2) < 0) continue;
      PdfAnnotRecord r;
      // No image sizes are passed, since annotation 30 has no icon to measure.
      ReadPdfAnnotRecord(&s.editor, 0, kLoadClear, nullptr, &r);
      s.editor.UnlockPage();
    }
  });
  auto renderer = std::async(std::launch::async, [&] {
    while (!stop) {
      if (s.editor.LockPage(1) < 0) continue;
      s.doc->lock();
      // Yielding while both locks are held gives the loader a chance to run at the moment when a
      // wrong lock order would block it.
      std::this_thread::yield();
      s.doc->unlock();
      s.editor.UnlockPage();
    }
  });
  if (loader.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "the loader and a render deadlocked";
    // The future of std::async waits for its task when it is destroyed, so returning from here
    // with stuck threads would hang the run. _Exit ends the process without running destructors.
    std::_Exit(1);
  }
  // The renderer loops until this flag is set, so it has to come before the wait, and only after
  // the loader has finished, so that there is contention in every round.
  stop = true;
  renderer.wait();
}

// Hostile entries: defaults, bounded sizes, no crash.
TEST(AnnotLoadRulesTest, HostileEntriesGiveDefaults) {
  TestTempDir dir;
  AnnotDocSpec spec;
  spec.catalogEntries = version2;
  spec.annots = {
      "/Subtype /Highlight /Rect [0 0 10 10] /QuadPoints [1 2 3 4 5 6 7]",
      "/Subtype /Ink /Rect [0 0 10 10] /InkList [[1 2 (x) 4] 5 [/a]]",
      "/Subtype /Line /Rect [0 0 10 10] /L [1 2] /LE [/Circle]",
      "/Subtype /Square /Rect [0 0 10 10] /CA (x) /C [(r) 0 0] /T 5 /Contents /Name /M 7 /Popup 10 0 R",
      "/Subtype /Stamp /Rect [0 0 10 10] /TAVRO_TOGGLELAYER.ACTION /Toggle /MK << /TP 1 /I 10 0 R >> "
      "/TAVRO_CONCURRENT_ANNOTS [1 (x)] /TAVRO_CONCURRENT_ANNOTS_DURATION 1.5",
      "/Subtype /Screen /Rect [0 0 10 10] /TAVRO_SCREEN_TOGGLE_POSTER 1 /A << /S /Rendition /OP 0 /R 12 0 R "
      ">>",
  };
  EditorSession s(dir.write("hostile.pdf", annotDocument(spec)));
  // One session serves all three modes, so the expectations also hold for annotations that an
  // earlier mode has already loaded.
  for (AnnotLoadMode mode : {kLoadPlayer, kLoadClear, kLoadNeither}) {
    std::map<int, PdfAnnotRecord> got = loadPage(s, 1, mode);
    // Seven numbers are one short of a quad, and an incomplete quad is dropped.
    EXPECT_TRUE(got[10].quads.empty());
    // /CA is a string and /T an integer, so both count as missing: full opacity and an empty
    // author. The integer in /M likewise gives no modification time.
    EXPECT_EQ(got[13].opacity, 100);
    EXPECT_EQ(got[13].author, L"");
    EXPECT_FALSE(got[13].hasModification);
    EXPECT_FALSE(got.count(15)) << "a poster flag that is no boolean makes no poster";
    if (mode == kLoadPlayer) {
      EXPECT_TRUE(got[14].concurrentList.empty());
      EXPECT_EQ(got[14].linkedDuration, 1);
      // /I names object 10, the highlight of this same document, so no image is found behind it
      // and no poster record is made.
      EXPECT_FALSE(got[14].posterImages) << "an icon that is no image";
    }
  }
}

TEST(AnnotLoadRulesTest, PlainRules) {
  // The texts are matched exactly, including case: the lower-case form of the clear mode's text
  // falls through to neither.
  EXPECT_EQ(LoadModeOfText("ZADIRIDIZ_ORODAR"), kLoadPlayer);
  EXPECT_EQ(LoadModeOfText("TAVROBOOK_CLEAR"), kLoadClear);
  EXPECT_EQ(LoadModeOfText("tavrobook_clear"), kLoadNeither);
  // A page outside 1 to count stands for the whole document, as 0, -1 and 6 do with five pages.
  // With no pages the range is 1 to 0, so a loop from first to last does not run.
  struct {
    int page, count, first, last;
  } ranges[] = {{0, 5, 1, 5}, {-1, 5, 1, 5}, {6, 5, 1, 5}, {1, 1, 1, 1}, {3, 5, 3, 3}, {0, 0, 1, 0}};
  for (const auto& r : ranges) {
    int first, last;
    LoadPageRange(r.page, r.count, &first, &last);
    EXPECT_EQ(first, r.first) << r.page;
    EXPECT_EQ(last, r.last) << r.page;
  }
  int w, h;
  PopupSizeFromRect(0, 0, 100, 50, &w, &h);
  EXPECT_EQ(w, 150);
  EXPECT_EQ(h, 120);
  // Above the minimum, fractions are cut off: 300.9 becomes 300 and 200.2 becomes 200.
  PopupSizeFromRect(0, 0, 300.9, 200.2, &w, &h);
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 200);
  // The width of 2e30 is capped, and the height that is not a number falls back to the minimum of
  // 120. Both have to be caught before the conversion, since turning such a value into an int is
  // undefined in C++.
  PopupSizeFromRect(-1e30, 0, 1e30, NAN, &w, &h);
  EXPECT_EQ(w, kMaxPopupPixels);
  EXPECT_EQ(h, 120);
  // A point is 1/72 inch, so 72 points at 96 dpi are 96 pixels and 36 points are 48.
  EXPECT_EQ(PointsToPixels(72, 96), 96);
  EXPECT_EQ(PointsToPixels(36, 96), 48);
  EXPECT_EQ(PointsToPixels(1e30, 96), 32767);
  EXPECT_EQ(PointsToPixels(NAN, 96), 0);
  // 0.5 x 255 is 127.5 and rounds up to 128, while the opacity above is cut off. Values over 1
  // stop at 255.
  EXPECT_EQ(ColorByte(0.5), 128);
  EXPECT_EQ(ColorByte(NAN), 0);
  EXPECT_EQ(ColorByte(7), 255);
}

}  // namespace
