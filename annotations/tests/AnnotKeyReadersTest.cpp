// The program's own keys, read from annotation dictionaries of one document: one case a row.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "annotations/AnnotKeyReaders.h"
#include "annotations/editor/tests/AnnotEditorTestSupport.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/document/appearance/AppearanceOps.h"
#include "engine/document/links/MediaPlayParams.h"
#include "tests/support/TestTempDir.h"

using namespace kv::annot;

namespace {

// Checks how the readers turn the program's own dictionary keys into records, and what they leave
// when a key is missing or has the wrong type. Each row of the table becomes one annotation of a
// single generated page, so a row's index is also its annotation's index. The main test locks that
// page, fetches each dictionary in turn and passes it to the row's check, which calls a reader
// through one of the small helpers or directly. The last test gives the readers no dictionary at
// all.
struct KeyCase {
  const char* name;
  std::string entries;  // after /Type /Annot /P 3 0 R
  std::function<void(PdfDict*)> check;
};

// Each call starts from a fresh record, so a key that is not read shows the record's own default.
// The two flags are facts the caller knows about the window and that the dictionary does not hold.
MediaPlaySettings media(PdfDict* d, bool hasPoster = false, bool controller = false) {
  MediaPlaySettings s;
  ReadMediaPlayKeys(d, hasPoster, controller, &s);
  return s;
}

// The opacity tells whether the layer shows now: 100 is visible and 0 hidden. The reader needs it
// to work out the toggled state.
ToggleLayerInfo toggle(PdfDict* d, int opacity = 100) {
  ToggleLayerInfo t;
  ReadToggleLayerInfo(d, opacity, &t);
  return t;
}

// The kind decides which keys are read: the same /TAVRO_DRAGNDROP.ID is ignored for a source,
// becomes the id of a target and the path of a path item.
DragDropInfo drag(PdfDict* d, int kind) {
  DragDropInfo info;
  ReadDragDropInfo(d, kind, &info);
  return info;
}

// Image 40 and a wrapper form 41 naming it, a plain form 42 without an image.
const std::map<int, std::string> iconObjects = {
    {40,
     "stream:/Type /XObject /Subtype /Image /Width 4 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8|"
     "000000000000000000000000"},
    {41,
     "stream:/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /IMG 40 0 R >> >>|/IMG "
     "Do"},
    {42, "stream:/Type /XObject /Subtype /Form /BBox [0 0 1 1]|"},
};

// The object type counts as much as the key: a real, a string or a name in place of the expected
// type reads like a missing key. Rows become objects from 10 on, and the icons start at object 40,
// so the table has room for 30 rows before the numbers collide.
const std::vector<KeyCase> cases = {
    {"durations in milliseconds; a real is no duration",
     "/TAVRO_FADING_DURATION 1500 /TAVRO_LOCK_DURATION 1500.0",
     [](PdfDict* d) {
       MediaPlaySettings s = media(d);
       // The integer 1500 is divided by 1000 to give 1.5 seconds. The lock duration is written
       // 1500.0, a real, and so stays 0.
       EXPECT_DOUBLE_EQ(FadingDuration(s), 1.5);
       EXPECT_DOUBLE_EQ(LockDuration(s), 0.0);
       EXPECT_EQ(PlaySpeed(s), 100);  // missing
     }},
    {"play flags are booleans only, in the block's order",
     "/TAVRO_DISABLE_AUTOPLAY true /TAVRO_PLAY_EXCLUSIVELY 1 /TAVRO_PLAY_ONLYONCE true "
     "/TAVRO_SCREEN_TOGGLE_POSTER true /TAVRO_SCREEN_MOUSEOVER_HIGHLIGHT /true "
     "/TAVRO_SCREEN_PLAY_BEYOND_SUBTITLE true /TAVRO_PLAY_SPEED 150",
     [](PdfDict* d) {
       MediaPlaySettings s = media(d, true);
       // Four of the ones come from keys written as the boolean true, the fifth from the poster
       // flag passed as true. The integer 1 and the name /true both leave 0.
       const unsigned char expected[8] = {1, 0, 1, 1, 1, 0, 1, 0};
       for (int i = 0; i < 8; ++i) EXPECT_EQ(s.options[i], expected[i]) << "flag " << i;
       EXPECT_EQ(PlaySpeed(s), 150);
     }},
    {"controller keys only for a hidden window with controls",
     "/TAVRO_SCREEN_CONTROLLER_PAGE 3 /TAVRO_SCREEN_CONTROLLER_NAME (Bar) /TAVRO_SCREEN_CONTROLLER_TYPE 2 "
     "/TAVRO_SCREEN_CONTROLLER_STYLE 5",
     [](PdfDict* d) {
       // The same dictionary is read twice and only the controller argument differs, so the zeros
       // and the empty name come from that argument and not from the keys.
       MediaPlaySettings without = media(d, false, false);
       EXPECT_EQ(ControllerPage(without), 0);
       EXPECT_EQ(ControllerName(without), "");
       MediaPlaySettings with = media(d, false, true);
       EXPECT_EQ(ControllerPage(with), 3);
       EXPECT_EQ(ControllerName(with), "Bar");
       EXPECT_EQ(ControllerType(with), 2);
       EXPECT_EQ(ControllerStyle(with), 5);
     }},
    {"controller name as a name is ignored", "/TAVRO_SCREEN_CONTROLLER_NAME /Bar",
     [](PdfDict* d) { EXPECT_EQ(ControllerName(media(d, false, true)), ""); }},
    {"toggle layer defaults", "",
     [](PdfDict* d) {
       ToggleLayerInfo t = toggle(d);
       EXPECT_EQ(t.action, L"Toggle");
       EXPECT_EQ(t.spokenText, 0);
       EXPECT_EQ(t.group, L"");
       EXPECT_EQ(t.groupType, 0);
       EXPECT_EQ(t.toggled, 0);
     }},
    {"spoken text as a text string leaves 0", "/TAVRO_TOGGLELAYER.TTS (Yes)",
     [](PdfDict* d) { EXPECT_EQ(toggle(d).spokenText, 0); }},
    {"spoken text as the name Yes", "/TAVRO_TOGGLELAYER.TTS /Yes",
     [](PdfDict* d) { EXPECT_EQ(toggle(d).spokenText, 1); }},
    {"group type, independence and reset without a group are not read",
     "/TAVRO_TOGGLELAYER.GROUPTYPE /InUnison /TAVRO_TOGGLELAYER.INDEPENDENT true "
     "/TAVRO_TOGGLELAYER.RESETGROUP 4",
     [](PdfDict* d) {
       // Without /TAVRO_TOGGLELAYER.GROUP these three keys have nothing to act on, so the defaults
       // stay although all of them are well formed.
       ToggleLayerInfo t = toggle(d);
       EXPECT_EQ(t.groupType, 0);
       EXPECT_EQ(t.independent, 0);
       EXPECT_EQ(t.resetGroup, 0);
     }},
    {"a group reads its type and settings",
     "/TAVRO_TOGGLELAYER.GROUP /G1 /TAVRO_TOGGLELAYER.GROUPTYPE /InUnison /TAVRO_TOGGLELAYER.INDEPENDENT "
     "true "
     "/TAVRO_TOGGLELAYER.RESETGROUP 4 /TAVRO_TOGGLELAYER.ACTION /Show /TAVRO_TOGGLELAYER.MODAL true "
     "/TAVRO_TOGGLELAYER.Disabled true /TAVRO_TOGGLELAYER.INITIALOPEN true",
     [](PdfDict* d) {
       ToggleLayerInfo t = toggle(d);
       EXPECT_EQ(t.group, L"G1");
       // Group types run 0 for no group, 1 for a group without a recognised type and 2 for the
       // name /InUnison. The next row writes the same word as a string and gets 1.
       EXPECT_EQ(t.groupType, 2);
       EXPECT_EQ(t.independent, 1);
       EXPECT_EQ(t.resetGroup, 4);
       EXPECT_EQ(t.action, L"Show");
       EXPECT_EQ(t.modal, 1);
       EXPECT_EQ(t.disabled, 1);
       EXPECT_EQ(t.initiallyOpen, 1);
     }},
    {"another group type name is alone",
     "/TAVRO_TOGGLELAYER.GROUP /G1 /TAVRO_TOGGLELAYER.GROUPTYPE (InUnison)",
     [](PdfDict* d) { EXPECT_EQ(toggle(d).groupType, 1); }},
    {"initially hidden: toggled while it shows", "/TAVRO_TOGGLELAYER.INITIALHIDDEN true",
     [](PdfDict* d) {
       // Toggled means that the present state differs from the initial one: a layer that starts
       // hidden is toggled at opacity 100 and not at 0. The next row is the mirror image.
       EXPECT_EQ(toggle(d, 100).toggled, 1);
       EXPECT_EQ(toggle(d, 0).toggled, 0);
     }},
    {"initially shown: toggled while hidden", "/TAVRO_TOGGLELAYER.INITIALHIDDEN false",
     [](PdfDict* d) {
       EXPECT_EQ(toggle(d, 0).toggled, 1);
       EXPECT_EQ(toggle(d, 100).toggled, 0);
     }},
    {"drag kinds by name", "/TAVRO_DRAGNDROP.TYPE /Drop",
     [](PdfDict* d) { EXPECT_EQ(ReadDragDropKind(d), kDragDropTarget); }},
    {"a drag kind as a string is none", "/TAVRO_DRAGNDROP.TYPE (Drag)",
     [](PdfDict* d) { EXPECT_EQ(ReadDragDropKind(d), kDragDropNone); }},
    {"a drag source's keys; references unresolved",
     "/TAVRO_DRAGNDROP.TYPE /Drag /TAVRO_DRAGNDROP.SOURCE /S1 /TAVRO_DRAGNDROP.TARGET /T1 "
     "/TAVRO_DRAGNDROP.PATH /P1 "
     "/TAVRO_DRAGNDROP.ANIMATION 42 0 R /TAVRO_DRAGNDROP.FAIL_ANIMATION 41 0 R /TAVRO_DRAGNDROP.HOTSPOT 3 "
     "/TAVRO_DRAGNDROP.ID /notRead",
     [](PdfDict* d) {
       DragDropInfo i = drag(d, kDragDropSource);
       EXPECT_EQ(i.source, L"S1");
       EXPECT_EQ(i.target, L"T1");
       EXPECT_EQ(i.path, L"P1");
       // Only the object number of the reference is kept; the form behind it is not loaded.
       EXPECT_EQ(i.animation, 42);
       EXPECT_EQ(i.failAnimation, 41);
       EXPECT_EQ(i.hotspot, 3);
       EXPECT_EQ(i.id, L"");
     }},
    {"a source without a hotspot keeps -1; an animation that is no reference is 0",
     "/TAVRO_DRAGNDROP.ANIMATION 42 /TAVRO_DRAGNDROP.HOTSPOT 2.0",
     [](PdfDict* d) {
       // 2.0 is a real, so the hotspot keeps its default of -1, which stays distinct from a
       // hotspot numbered 0. A plain 42 is not a reference, so no object number comes out.
       DragDropInfo i = drag(d, kDragDropSource);
       EXPECT_EQ(i.hotspot, -1);
       EXPECT_EQ(i.animation, 0);
     }},
    {"a drop target: Random 6, fit missing is None",
     "/TAVRO_DRAGNDROP.ID /D1 /TAVRO_DRAGNDROP.CAPACITY 3 /TAVRO_DRAGNDROP.ALIGN /Random "
     "/TAVRO_DRAGNDROP.ROTATE 90",
     [](PdfDict* d) {
       DragDropInfo i = drag(d, kDragDropTarget);
       EXPECT_EQ(i.id, L"D1");
       EXPECT_EQ(i.capacity, 3);
       EXPECT_EQ(i.align, 6);
       EXPECT_EQ(i.fit, 0);
       EXPECT_EQ(i.rotate, 90);
     }},
    {"align names match exactly: center is 0, fit FitV 2",
     "/TAVRO_DRAGNDROP.ALIGN /center /TAVRO_DRAGNDROP.FIT /FitV",
     [](PdfDict* d) {
       DragDropInfo i = drag(d, kDragDropTarget);
       EXPECT_EQ(i.align, 0);
       EXPECT_EQ(i.fit, 2);
     }},
    {"a path item keeps its id as the path", "/TAVRO_DRAGNDROP.ID /Way",
     [](PdfDict* d) {
       DragDropInfo i = drag(d, kDragDropPath);
       EXPECT_EQ(i.path, L"Way");
       EXPECT_EQ(i.id, L"");
     }},
    {"poster: /TP 0 has no icons", "/MK << /TP 0 /I 41 0 R >>",
     [](PdfDict* d) { EXPECT_EQ(ReadPosterScaleMode(d), 0); }},
    {"poster: /TP 1 scales proportionally, the icon's IMG", "/MK << /TP 1 /I 41 0 R /I1 42 0 R >>",
     [](PdfDict* d) {
       EXPECT_EQ(ReadPosterScaleMode(d), 1);
       // The reader goes through the form: 41 lists image 40 under /IMG in its resources, so the
       // answer is 40 and not 41. Form 42 has no such resource and gives 0.
       EXPECT_EQ(ReadIconImage(d, "I"), 40);
       EXPECT_EQ(ReadIconImage(d, "I1"), 0);
     }},
    {"poster: /IF /S /A always scales; /TP as a real is none", "/MK << /TP 1 /IF << /S /A >> >>",
     [](PdfDict* d) { EXPECT_EQ(ReadPosterScaleMode(d), 2); }},
    {"poster: /TP 1.0 is no integer", "/MK << /TP 1.0 >>",
     [](PdfDict* d) { EXPECT_EQ(ReadPosterScaleMode(d), 0); }},
    {"poster: /MK of another type", "/MK [1 2]", [](PdfDict* d) { EXPECT_EQ(ReadPosterScaleMode(d), 0); }},
};

TEST(AnnotKeyReadersTest, KeysOfEveryKind) {
  TestTempDir dir;
  AnnotDocSpec spec;
  for (const KeyCase& c : cases) spec.annots.push_back("/Subtype /Square /Rect [0 0 10 10] " + c.entries);
  spec.extra = iconObjects;
  EditorSession s(dir.write("keys.pdf", annotDocument(spec)));
  // LockPage answers the number of annotations. It must equal the number of rows, or the indices
  // below would pair a check with another row's dictionary.
  ASSERT_EQ(s.editor.LockPage(1), (int)cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    ScopedObject dict;
    s.editor.FetchAnnotDict((int)i, &dict);
    ASSERT_TRUE(dict.isDict());
    cases[i].check(dict.getDict());
  }
  s.editor.UnlockPage();
}

// Null must behave like an empty dictionary, even with the controller flag set: speed 100, no drag
// kind, no poster and the action Toggle.
TEST(AnnotKeyReadersTest, NullDictionaryGivesDefaults) {
  MediaPlaySettings s;
  ReadMediaPlayKeys(nullptr, false, true, &s);
  EXPECT_EQ(PlaySpeed(s), 100);
  EXPECT_EQ(ReadDragDropKind(nullptr), kDragDropNone);
  EXPECT_EQ(ReadPosterScaleMode(nullptr), 0);
  ToggleLayerInfo t;
  ReadToggleLayerInfo(nullptr, 100, &t);
  EXPECT_EQ(t.action, L"Toggle");
}

}  // namespace
