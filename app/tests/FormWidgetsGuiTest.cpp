// Kaviro.exe on small forms, driven from outside as a person would: the widgets are found on
// the screen by the colours of their appearances. On the first, a check box is clicked, a radio
// button chosen, Tab moves to the next check box and Space switches it; on the second, text is
// typed into a text field (Hangul too), Tab moves to a multi-line field that takes two lines, and
// a drop-down box's and a list's options are picked with the mouse. Each time a copy is saved
// (57611) and opened in a new Kaviro.exe, which shows the same states and values. The copies are
// then read by qpdf and mutool (forms/tests/check_widget_copy.py and check_typed_copy.py, after
// the program). Screenshots go to the screenshot folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/tests/KaviroOnScreen.h"
#include "tests/support/PdfFixture.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "writer/update/AddDataStore.h"
#include "writer/update/tests/UpdateTestSupport.h"

using kaviroscreen::Blob;
using kaviroscreen::Find;
using kaviroscreen::HereFile;
using kaviroscreen::WriteFile;

namespace {

// Check boxes 12 ("agree") and 13 ("must", required) show green and yellow when off and blue when
// on; the radio group 30 ("pick") shows red for its button that is on (14 at first) and magenta
// for the other (15). The order of the page's widgets is 12, 14, 15, 13, so Tab goes from 15 to
// 13. The same places as the widget layer's own fixture, which the peers' check reads.
std::string FormBook() {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 5 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3,
           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [12 0 R 14 0 R 15 0 R 13 0 R] >>");
  f.object(5, "<< /Fields [12 0 R 30 0 R 13 0 R] /DA (/Helv 0 Tf 0 g) /DR << /Font << /ZaDb 7 0 R >> >> >>");
  f.object(7, "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>");
  auto widget = [](const std::string& entries, const char* rect) {
    return "<< /Type /Annot /Subtype /Widget /P 3 0 R /F 4 /Rect [" + std::string(rect) + "] " + entries +
           " >>";
  };
  f.object(12,
           widget("/FT /Btn /T (agree) /AS /Off /AP << /N << /Yes 60 0 R /Off 61 0 R >> >> /MK << /CA (4) >>",
                  "20 190 40 210"));
  f.object(
      13,
      widget("/FT /Btn /Ff 2 /T (must) /AS /Off /AP << /N << /Yes 60 0 R /Off 64 0 R >> >> /MK << /CA (4) >>",
             "60 190 80 210"));
  f.object(30, "<< /FT /Btn /Ff 49152 /T (pick) /V /A /Kids [14 0 R 15 0 R] >>");
  f.object(14, widget("/Parent 30 0 R /AS /A /AP << /N << /A 62 0 R /Off 63 0 R >> >> /MK << /CA (l) >>",
                      "20 140 40 160"));
  f.object(15, widget("/Parent 30 0 R /AS /Off /AP << /N << /B 62 0 R /Off 63 0 R >> >> /MK << /CA (l) >>",
                      "60 140 80 160"));
  const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 20 20]";
  f.stream(60, form, "0 0 1 rg 3 3 14 14 re f");
  f.stream(61, form, "0 0.8 0 rg 3 3 14 14 re f");
  f.stream(62, form, "1 0 0 rg 4 4 12 12 re f");
  f.stream(63, form, "1 0 1 rg 4 4 12 12 re f");
  f.stream(64, form, "1 0.8 0 rg 3 3 14 14 re f");
  return f.finishClassic("/Root 1 0 R");
}

// Four fields with coloured backgrounds (their appearances the same colour): a one-line text
// field 10 ("name", cyan), a multi-line one 11 ("note", green), a drop-down box 12 ("fruit",
// light blue; Apple, Banana, Cherry with the export values a, b, c; Apple chosen) and a list 13
// ("size", olive; small, medium, large). Tab goes from 10 to 11.
std::string TypingBook() {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 5 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3,
           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [10 0 R 11 0 R 12 0 R 13 0 R] >>");
  f.object(
      5,
      "<< /Fields [10 0 R 11 0 R 12 0 R 13 0 R] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 6 0 R >> >> >>");
  f.object(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  auto widget = [](const std::string& entries, const char* rect, const char* colour, int appearance) {
    return "<< /Type /Annot /Subtype /Widget /P 3 0 R /F 4 /Rect [" + std::string(rect) + "] " + entries +
           " /MK << /BG [" + colour + "] >> /AP << /N " + std::to_string(appearance) + " 0 R >> >>";
  };
  f.object(10, widget("/FT /Tx /T (name) /DA (/Helv 12 Tf 0 g)", "20 245 280 275", "0 1 1", 20));
  f.object(11, widget("/FT /Tx /T (note) /Ff 4096 /DA (/Helv 10 Tf 0 g)", "20 165 280 230", "0 0.8 0", 21));
  f.object(12,
           widget("/FT /Ch /Ff 131072 /T (fruit) /Opt [[(a) (Apple)] [(b) (Banana)] [(c) (Cherry)]] /V (a) "
                  "/DA (/Helv 12 Tf 0 g)",
                  "20 115 280 145", "0.6 0.8 1", 22));
  f.object(13, widget("/FT /Ch /T (size) /Opt [(small) (medium) (large)] /DA (/Helv 12 Tf 0 g)",
                      "20 20 280 90", "0.8 0.8 0", 23));
  auto box = [](const char* size) {
    return "/Type /XObject /Subtype /Form /BBox [0 0 " + std::string(size) + "]";
  };
  f.stream(20, box("260 30"), "0 1 1 rg 0 0 260 30 re f");
  f.stream(21, box("260 65"), "0 0.8 0 rg 0 0 260 65 re f");
  f.stream(22, box("260 30"), "0.6 0.8 1 rg 0 0 260 30 re f");
  f.stream(23, box("260 70"), "0.8 0.8 0 rg 0 0 260 70 re f");
  return f.finishClassic("/Root 1 0 R");
}

// A quiz: a Text question (check box 10, yellow, correct answer "dog") with its answer box 11
// (pale yellow); a Check question (12, green, correct answer boxes x and z) with the boxes 13 (x), 14 (y)
// and 15 (z), grey when off and blue when on; the score field 16 (light blue) of the group
// "TAVROTEST_" and its score button 17 (magenta), whose action scores the group.
std::string QuizBook() {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 5 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3,
           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [10 0 R 11 0 R 12 0 R 13 0 R 14 0 R "
           "15 0 R 16 0 R 17 0 R] >>");
  f.object(5,
           "<< /Fields [10 0 R 11 0 R 12 0 R 13 0 R 14 0 R 15 0 R 16 0 R 17 0 R] /DA (/Helv 12 Tf 0 g) "
           "/DR << /Font << /Helv 6 0 R >> >> >>");
  f.object(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  auto widget = [](const std::string& entries, const char* rect) {
    return "<< /Type /Annot /Subtype /Widget /P 3 0 R /F 4 /Rect [" + std::string(rect) + "] " + entries +
           " >>";
  };
  auto box = [&](const char* name, const char* on, const char* rect, int offLook, const std::string& more) {
    return widget("/FT /Btn /T (" + std::string(name) + ") /AS /Off /AP << /N << /" + on + " 20 0 R /Off " +
                      std::to_string(offLook) + " 0 R >> >> /MK << /CA (4) >> " + more,
                  rect);
  };
  f.object(10, box("TAVROTEST_1.Q", "dog", "20 230 50 260", 22, "/TAVROTEST_TYPE /Text"));
  f.object(
      11,
      widget("/FT /Tx /T (TAVROTEST_1.A) /DA (/Helv 14 Tf 0 g) /MK << /BG [1 1 0.8] >> /AP << /N 24 0 R >>",
             "70 230 280 260"));
  f.object(12, box("TAVROTEST_2.Q", "x^z", "20 170 50 200", 23, "/TAVROTEST_TYPE /Check"));
  f.object(13, box("TAVROTEST_2.A.1", "x", "80 175 100 195", 21, ""));
  f.object(14, box("TAVROTEST_2.A.2", "y", "130 175 150 195", 21, ""));
  f.object(15, box("TAVROTEST_2.A.3", "z", "180 175 200 195", 21, ""));
  f.object(16, widget("/FT /Tx /T (TAVROTEST_.SCORE) /DA (/Helv 14 Tf 0 g) /MK << /BG [0.6 0.8 1] >> "
                      "/AP << /N 25 0 R >>",
                      "20 90 200 120"));
  f.object(17, widget("/FT /Btn /Ff 65536 /T (score) /AP << /N 26 0 R >> "
                      "/A << /S /SubmitForm /F << /FS /URL /F (tavrotest:TAVROTEST_) >> >>",
                      "220 90 280 120"));
  auto look = [](const char* size) {
    return "/Type /XObject /Subtype /Form /BBox [0 0 " + std::string(size) + "]";
  };
  f.stream(20, look("30 30"), "0 0 1 rg 3 3 14 14 re f");
  f.stream(21, look("20 20"), "0.7 0.7 0.7 rg 3 3 14 14 re f");
  f.stream(22, look("30 30"), "1 1 0 rg 0 0 30 30 re f");
  f.stream(23, look("30 30"), "0 0.6 0 rg 0 0 30 30 re f");
  f.stream(24, look("210 30"), "1 1 0.8 rg 0 0 210 30 re f");
  f.stream(25, look("180 30"), "0.6 0.8 1 rg 0 0 180 30 re f");
  f.stream(26, look("60 30"), "1 0 1 rg 0 0 60 30 re f");
  return f.finishClassic("/Root 1 0 R");
}

// Under the field "form" (30), whose name is the form-data XML's root: a required text field 10
// ("req", cyan, empty) and a text field 11 ("other", light blue) holding "kept"; each shows its
// value on its colour.
std::string RequiredBook() {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 5 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [10 0 R 11 0 R] >>");
  f.object(5, "<< /Fields [30 0 R] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 6 0 R >> >> >>");
  f.object(30, "<< /T (form) /Kids [10 0 R 11 0 R] >>");
  f.object(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  f.object(
      10,
      "<< /Type /Annot /Subtype /Widget /P 3 0 R /F 4 /Rect [20 200 280 240] /Parent 30 0 R /FT /Tx /Ff 2 "
      "/T (req) "
      "/DA (/Helv 16 Tf 0 g) /MK << /BG [0 1 1] >> /AP << /N 20 0 R >> >>");
  f.object(11,
           "<< /Type /Annot /Subtype /Widget /P 3 0 R /F 4 /Rect [20 100 280 140] /Parent 30 0 R /FT /Tx "
           "/T (other) "
           "/V (kept) /DA (/Helv 16 Tf 0 g) /MK << /BG [0.6 0.8 1] >> /AP << /N 21 0 R >> >>");
  const std::string box = "/Type /XObject /Subtype /Form /BBox [0 0 260 40]";
  f.stream(20, box, "0 1 1 rg 0 0 260 40 re f");
  f.stream(21, box + " /Resources << /Font << /Helv 6 0 R >> >>",
           "0.6 0.8 1 rg 0 0 260 40 re f /Tx BMC BT /Helv 16 Tf 0 g 2 14 Td (kept) Tj ET EMC");
  return f.finishClassic("/Root 1 0 R");
}

// Where a question of the quiz lies on the screen (its box spans 20 to 50 and y0 to y1 in page
// units), found from the Text question's answer box (70 230 280 260) on the same screen.
Blob QuestionBeside(const Blob& answer, double y0, double y1) {
  const double scale = (answer.box.right - answer.box.left) / 210.0;
  const double left = answer.box.left - 70 * scale, top = answer.box.top - (300 - 260) * scale;
  Blob q;
  q.count = 1;
  q.box = RECT{LONG(left + 20 * scale), LONG(top + (300 - y1) * scale), LONG(left + 50 * scale),
               LONG(top + (300 - y0) * scale)};
  q.centre = POINT{(q.box.left + q.box.right) / 2, (q.box.top + q.box.bottom) / 2};
  return q;
}

// The bands of rows of the area that hold dark pixels (text): their middles, top to bottom.
std::vector<int> TextRows(const kvgui::Image& image, RECT area) {
  std::vector<int> middles;
  int start = -1;
  for (int y = std::max<LONG>(area.top, 0); y <= std::min<LONG>(area.bottom, image.height); ++y) {
    bool dark = false;
    for (int x = std::max<LONG>(area.left, 0);
         y < image.height && x < std::min<LONG>(area.right, image.width) && !dark; ++x) {
      const uint32_t c = image.At(x, y);
      dark = ((c >> 16) & 0xFF) < 90 && ((c >> 8) & 0xFF) < 90 && (c & 0xFF) < 90;
    }
    if (dark && start < 0) start = y;
    if (!dark && start >= 0) {
      middles.push_back((start + y) / 2);
      start = -1;
    }
  }
  return middles;
}

// The count of dark pixels in the area.
int DarkPixels(const kvgui::Image& image, RECT area) {
  int n = 0;
  for (int y = std::max<LONG>(area.top, 0); y < std::min<LONG>(area.bottom, image.height); ++y)
    for (int x = std::max<LONG>(area.left, 0); x < std::min<LONG>(area.right, image.width); ++x) {
      const uint32_t c = image.At(x, y);
      n += ((c >> 16) & 0xFF) < 90 && ((c >> 8) & 0xFF) < 90 && (c & 0xFF) < 90;
    }
  return n;
}

// The visible child window of the page window with the given window name (the in-place controls:
// the drop-down box's list and the list field's share a name).
HWND Control(HWND view, const wchar_t* name) {
  HWND found = nullptr;
  kvgui::WaitFor(
      [&] {
        for (found = ::FindWindowExW(view, nullptr, nullptr, name); found && !::IsWindowVisible(found);)
          found = ::FindWindowExW(view, found, nullptr, name);
        return found != nullptr;
      },
      5000);
  return found;
}

const uint32_t kBlue = kvgui::Rgb(0, 0, 255), kGreen = kvgui::Rgb(0, 204, 0),
               kYellow = kvgui::Rgb(255, 204, 0), kRed = kvgui::Rgb(255, 0, 0),
               kMagenta = kvgui::Rgb(255, 0, 255);

struct Viewer : kaviroscreen::Viewer {
  explicit Viewer(const std::wstring& file) : kaviroscreen::Viewer(file, L"form-widgets") {}
};

}  // namespace

TEST(FormWidgetsGui, ClicksTabAndSpaceAreSavedAndShownAgain) {
  const std::wstring source = HereFile(L"form-widgets.pdf"), copy = HereFile(L"widget-session-copy.pdf");
  ASSERT_TRUE(WriteFile(source, FormBook()));
  ::DeleteFileW(copy.c_str());
  {
    Viewer v(source);
    ASSERT_TRUE(v.frame && v.view);
    const kvgui::Image start = v.Shot(L"start");
    const Blob agree = Find(start, kGreen), must = Find(start, kYellow), a = Find(start, kRed),
               b = Find(start, kMagenta);
    ASSERT_GT(agree.count, 20) << "check box 12 not on the screen";
    ASSERT_GT(must.count, 20);
    ASSERT_GT(a.count, 10);
    ASSERT_GT(b.count, 10);

    ASSERT_TRUE(kvgui::Click(v.view, agree.centre));
    const kvgui::Image one = v.Shot(L"check-box-clicked");
    EXPECT_EQ(Find(one, kGreen).count, 0) << "the check box is still off";
    ASSERT_TRUE(kvgui::Click(v.view, b.centre));
    const kvgui::Image two = v.Shot(L"radio-chosen");
    EXPECT_GT(Find(two, kRed, b.centre.x - 5, b.centre.x + 5).count, 0)
        << "the second radio button is not on";
    EXPECT_GT(Find(two, kMagenta, a.centre.x - 5, a.centre.x + 5).count, 0) << "the first is not off";
    ASSERT_TRUE(kvgui::PressKey(VK_TAB));
    ASSERT_TRUE(kvgui::PressKey(VK_SPACE));
    const kvgui::Image three = v.Shot(L"tab-space");
    EXPECT_EQ(Find(three, kYellow).count, 0) << "Tab and Space did not switch the next check box";

    ASSERT_TRUE(v.SaveCopy(copy));
  }
  Viewer again(copy);
  ASSERT_TRUE(again.frame && again.view);
  const kvgui::Image shown = again.Shot(L"copy-opened");
  EXPECT_EQ(Find(shown, kGreen).count, 0) << "check box 12 is off in the copy";
  EXPECT_EQ(Find(shown, kYellow).count, 0) << "check box 13 is off in the copy";
  EXPECT_GT(Find(shown, kBlue).count, 40) << "the two marks";
  EXPECT_GT(Find(shown, kRed).count, 10);
  EXPECT_GT(Find(shown, kMagenta).count, 10);
}

TEST(FormWidgetsGui, TypedTextAndPickedOptionsAreSavedAndShownAgain) {
  const std::wstring source = HereFile(L"form-typing.pdf"), copy = HereFile(L"typing-session-copy.pdf");
  ASSERT_TRUE(WriteFile(source, TypingBook()));
  ::DeleteFileW(copy.c_str());
  const uint32_t kCyan = kvgui::Rgb(0, 255, 255), kGreenField = kvgui::Rgb(0, 204, 0),
                 kLightBlue = kvgui::Rgb(153, 204, 255), kOlive = kvgui::Rgb(204, 204, 0);
  {
    Viewer v(source);
    ASSERT_TRUE(v.frame && v.view);
    const kvgui::Image start = v.Shot(L"typing-start");
    const Blob name = Find(start, kCyan), note = Find(start, kGreenField), fruit = Find(start, kLightBlue),
               size = Find(start, kOlive);
    ASSERT_GT(name.count, 100) << "the text field is not on the screen";
    ASSERT_GT(note.count, 100);
    ASSERT_GT(fruit.count, 100);
    ASSERT_GT(size.count, 100);

    // The one-line field: a click opens its editor, the text is typed as a person types it.
    ASSERT_TRUE(kvgui::Click(v.view, name.centre));
    ASSERT_NE(Control(v.view, L"TB_TextEdit"), nullptr) << "no editor over the text field";
    ASSERT_TRUE(kvgui::TypeText(L"\uD64D\uAE38\uB3D9 3-2"));
    v.Shot(L"typing-name");
    // Tab: the next field, the multi-line one, takes two lines.
    ASSERT_TRUE(kvgui::PressKey(VK_TAB));
    ::Sleep(500);
    ASSERT_TRUE(kvgui::TypeText(L"first line"));
    ASSERT_TRUE(kvgui::PressKey(VK_RETURN));
    ASSERT_TRUE(kvgui::TypeText(L"second line"));
    const kvgui::Image lines = v.Shot(L"typing-note");
    EXPECT_GE(TextRows(lines, note.box).size(), 2u) << "two lines in the multi-line editor";

    // The drop-down box: a click opens its editor, a click on its button the list, a click on the
    // third item chooses Cherry.
    ASSERT_TRUE(kvgui::Click(v.view, fruit.centre));
    HWND combo = Control(v.view, L"TB_ComboBox");
    ASSERT_NE(combo, nullptr) << "no drop-down box over the choice field";
    RECT comboRect;
    ::GetWindowRect(combo, &comboRect);
    POINT button = {comboRect.right - 10, (comboRect.top + comboRect.bottom) / 2};
    ::ScreenToClient(v.view, &button);
    ASSERT_TRUE(kvgui::Click(v.view, button));
    HWND dropped = Control(v.view, L"TextList");
    ASSERT_NE(dropped, nullptr) << "the drop-down list did not open";
    v.Shot(L"typing-dropped");
    // The dropped list holds its three items one below the other, each a third of it.
    RECT listRect;
    ::GetClientRect(dropped, &listRect);
    POINT cherry = {listRect.right / 2, listRect.bottom * 5 / 6};
    ::MapWindowPoints(dropped, v.view, &cherry, 1);
    ASSERT_TRUE(kvgui::Click(v.view, cherry));
    ::Sleep(500);
    POINT viewOrigin = {0, 0};
    ::ClientToScreen(v.view, &viewOrigin);

    // The list field: a click opens the list over it, a click on its second item selects it.
    ASSERT_TRUE(kvgui::Click(v.view, size.centre));
    HWND list = Control(v.view, L"TextList");
    ASSERT_NE(list, nullptr) << "no list over the list field";
    const kvgui::Image listed = v.Shot(L"typing-list");
    ::GetWindowRect(list, &listRect);
    ::OffsetRect(&listRect, -viewOrigin.x, -viewOrigin.y);
    ::InflateRect(&listRect, -4, -4);
    const std::vector<int> options = TextRows(listed, listRect);
    ASSERT_EQ(options.size(), 3u) << "the list field's three options";
    ASSERT_TRUE(kvgui::Click(v.view, POINT{(listRect.left + listRect.right) / 2, options[1]}));
    ::Sleep(300);
    // A click on the paper between the fields ends the edit.
    ASSERT_TRUE(kvgui::Click(v.view, POINT{size.centre.x, (size.box.top + fruit.box.bottom) / 2}));
    const kvgui::Image done = v.Shot(L"typing-done");
    EXPECT_GT(DarkPixels(done, name.box), 40) << "the typed name is not shown";
    EXPECT_GE(TextRows(done, note.box).size(), 2u) << "the two lines are not shown";
    ASSERT_TRUE(v.SaveCopy(copy));
  }
  Viewer again(copy);
  ASSERT_TRUE(again.frame && again.view);
  const kvgui::Image shown = again.Shot(L"typing-copy-opened");
  const Blob name = Find(shown, kCyan), note = Find(shown, kGreenField), fruit = Find(shown, kLightBlue);
  ASSERT_GT(name.count, 100);
  EXPECT_GT(DarkPixels(shown, name.box), 40) << "the name is not shown in the copy";
  EXPECT_GE(TextRows(shown, note.box).size(), 2u) << "the two lines are not shown in the copy";
  EXPECT_GT(DarkPixels(shown, fruit.box), 20) << "the chosen fruit is not shown in the copy";
}

// A quiz answered in Kaviro.exe: a wrong answer typed and the question clicked (a red cross, the
// expected text in red in the answer box), the right one and a click again (a red ring), the
// right boxes of the Check question ticked, the score button pressed; the score field then reads
// "2/2  (2/2)". The saved copy, opened again, holds the answers and the score, not the marks.
TEST(FormWidgetsGui, AQuizIsAnsweredCheckedAndScored) {
  const std::wstring source = HereFile(L"form-quiz.pdf"), copy = HereFile(L"quiz-session-copy.pdf");
  ASSERT_TRUE(WriteFile(source, QuizBook()));
  ::DeleteFileW(copy.c_str());
  const uint32_t kQuestion = kvgui::Rgb(255, 255, 0), kAnswer = kvgui::Rgb(255, 255, 204),
                 kCheck = kvgui::Rgb(0, 153, 0), kScore = kvgui::Rgb(153, 204, 255),
                 kButton = kvgui::Rgb(255, 0, 255), kGrey = kvgui::Rgb(179, 179, 179);
  auto reds = [](const kvgui::Image& image, RECT r) {
    int n = 0;
    for (int y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, image.height); ++y)
      for (int x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, image.width); ++x) {
        const uint32_t c = image.At(x, y);
        const int red = (c >> 16) & 0xFF, green = (c >> 8) & 0xFF, blue = c & 0xFF;
        n += red > 150 && red > green + 60 && red > blue + 60;
      }
    return n;
  };
  {
    Viewer v(source);
    ASSERT_TRUE(v.frame && v.view);
    const kvgui::Image start = v.Shot(L"quiz-start");
    const Blob answer = Find(start, kAnswer), score = Find(start, kScore), button = Find(start, kButton);
    const Blob boxes = Find(start, kGrey);
    ASSERT_GT(answer.count, 100);
    // The questions show their marks, not their own looks: they are found beside the answer box.
    EXPECT_EQ(Find(start, kQuestion).count, 0) << "the Text question's own look is drawn";
    EXPECT_EQ(Find(start, kCheck).count, 0) << "the Check question's own look is drawn";
    const Blob question = QuestionBeside(answer, 230, 260), check = QuestionBeside(answer, 170, 200);
    ASSERT_GT(score.count, 100);
    ASSERT_GT(button.count, 50);
    ASSERT_GT(boxes.count, 30);
    EXPECT_EQ(reds(start, question.box), 0);

    // A wrong answer, then a click on the question: the cross, and the expected text.
    ASSERT_TRUE(kvgui::Click(v.view, answer.centre));
    ASSERT_NE(Control(v.view, L"TB_TextEdit"), nullptr);
    ASSERT_TRUE(kvgui::TypeText(L"cat"));
    ASSERT_TRUE(kvgui::Click(v.view, question.centre));
    const kvgui::Image wrong = v.Shot(L"quiz-wrong");
    EXPECT_GT(reds(wrong, question.box), 20) << "no cross over the question";
    EXPECT_GT(reds(wrong, answer.box), 20) << "no expected answer in red";
    // The right answer: the box emptied and typed again, the question clicked: the ring.
    ASSERT_TRUE(kvgui::Click(v.view, answer.centre));
    ASSERT_NE(Control(v.view, L"TB_TextEdit"), nullptr);
    ASSERT_TRUE(kvgui::PressKey(VK_END));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(kvgui::PressKey(VK_BACK));
    ASSERT_TRUE(kvgui::TypeText(L"dog"));
    ASSERT_TRUE(kvgui::Click(v.view, question.centre));
    const kvgui::Image right = v.Shot(L"quiz-right");
    EXPECT_GT(reds(right, question.box), 20) << "no ring over the question";
    EXPECT_FALSE(reds(right, RECT{question.centre.x - 1, question.centre.y - 1, question.centre.x + 2,
                                  question.centre.y + 2}) > 4)
        << "the ring has a hole";
    EXPECT_LT(reds(right, answer.box), 10) << "the expected text is gone";

    // The boxes x and z of the Check question (the first and the third grey box), then the score.
    // The three boxes, 20 points wide and 30 apart, span 120 points: the first's middle lies a
    // twelfth of the span from the left, the third's as far from the right.
    const int twelfth = (boxes.box.right - boxes.box.left) / 12;
    // Each click is taken before the next is sent, and the score is looked for until the page
    // shows it (a loaded machine renders the scored page some seconds later).
    ASSERT_TRUE(kvgui::Click(v.view, POINT{boxes.box.left + twelfth, boxes.centre.y}));
    kvgui::WaitUntilSettled(v.program, v.frame);
    ASSERT_TRUE(kvgui::Click(v.view, POINT{boxes.box.right - twelfth, boxes.centre.y}));
    kvgui::WaitUntilSettled(v.program, v.frame);
    ASSERT_TRUE(kvgui::Click(v.view, button.centre));
    kvgui::WaitUntilSettled(v.program, v.frame);
    kvgui::Image scored;
    kvgui::WaitFor(
        [&] {
          scored = v.Shot(L"quiz-scored");
          return reds(scored, check.box) > 20 && DarkPixels(scored, score.box) > 40;
        },
        15000, 0);
    EXPECT_GT(reds(scored, check.box), 20) << "the Check question is marked";
    EXPECT_GT(DarkPixels(scored, score.box), 40) << "the score text";
    ASSERT_TRUE(v.SaveCopy(copy));
  }
  Viewer again(copy);
  ASSERT_TRUE(again.frame && again.view);
  const kvgui::Image shown = again.Shot(L"quiz-copy-opened");
  const Blob answer = Find(shown, kAnswer), score = Find(shown, kScore);
  ASSERT_GT(answer.count, 100);
  const Blob question = QuestionBeside(answer, 230, 260);
  EXPECT_EQ(reds(shown, question.box), 0) << "marks are not part of the file";
  EXPECT_GT(DarkPixels(shown, score.box), 40) << "the score text in the copy";
}

// Save Form Data chosen from the menu (Advanced, Form) in Kaviro.exe: with the required field
// empty its editor opens over it and nothing is flattened; with a value typed the fields become
// page content that no click edits. The copy saved and opened again shows the values, and its
// stored form data holds the typed value (the peers then read it: forms/tests/check_flattened_copy.py).
TEST(FormWidgetsGui, SaveFormDataInsistsOnTheRequiredFieldThenFlattensTheForm) {
  const std::wstring source = HereFile(L"form-required.pdf"), copy = HereFile(L"flattened-session-copy.pdf");
  ASSERT_TRUE(WriteFile(source, RequiredBook()));
  ::DeleteFileW(copy.c_str());
  const uint32_t kCyan = kvgui::Rgb(0, 255, 255), kLightBlue = kvgui::Rgb(153, 204, 255);
  // Advanced, Form, Save Form Data through the menu's keys.
  auto chooseSaveFormData = [](Viewer& v) {
    ::SetForegroundWindow(v.frame);
    kvgui::KeyChord('A', false, false, true);
    ::Sleep(300);
    kvgui::PressKey('F');
    ::Sleep(300);
    kvgui::PressKey('S');
    ::Sleep(800);
    kvgui::WaitUntilSettled(v.program, v.frame);
  };
  Blob field, other;
  {
    Viewer v(source);
    ASSERT_TRUE(v.frame && v.view);
    const kvgui::Image start = v.Shot(L"required-start");
    field = Find(start, kCyan);
    other = Find(start, kLightBlue);
    ASSERT_GT(field.count, 100) << "the required field is not on the screen";
    ASSERT_GT(other.count, 100);

    chooseSaveFormData(v);
    HWND editor = Control(v.view, L"TB_TextEdit");
    ASSERT_NE(editor, nullptr) << "the empty required field did not take the focus";
    v.Shot(L"required-focused");
    ASSERT_TRUE(kvgui::TypeText(L"Ada Lovelace"));
    chooseSaveFormData(v);
    const kvgui::Image flattened = v.Shot(L"required-flattened");
    EXPECT_GT(DarkPixels(flattened, field.box), 40) << "the typed value is not on the page";
    EXPECT_GT(DarkPixels(flattened, other.box), 20) << "the other value is not on the page";
    // A click on the field opens no editor now.
    ASSERT_TRUE(kvgui::Click(v.view, field.centre));
    ::Sleep(800);
    HWND after = ::FindWindowExW(v.view, nullptr, nullptr, L"TB_TextEdit");
    EXPECT_FALSE(after && ::IsWindowVisible(after)) << "the flattened field still takes clicks";
    ASSERT_TRUE(v.SaveCopy(copy));
  }
  {
    Viewer again(copy);
    ASSERT_TRUE(again.frame && again.view);
    const kvgui::Image shown = again.Shot(L"required-copy-opened");
    const Blob reopened = Find(shown, kCyan);
    ASSERT_GT(reopened.count, 100);
    EXPECT_GT(DarkPixels(shown, reopened.box), 40) << "the value is not shown in the copy";
  }
  // The form data stored inside the copy, read back through the writer's store.
  std::string path;
  for (wchar_t c : copy) path += (char)c;
  EditSession session(path);
  ASSERT_TRUE(session.doc && session.doc->isOk());
  AddDataStore store;
  store.doc = session.doc;
  store.updater = session.updater.get();
  store.writer = session.writer.get();
  std::unique_ptr<CachedBlockStream> stream(store.openRead());
  ASSERT_TRUE(stream) << "no form data in the copy";
  std::string data;
  char block[4096];
  stream->seek(0);
  for (int got; (got = stream->read(block, sizeof block)) > 0;) data.append(block, (size_t)got);
  EXPECT_EQ(data.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u) << data;
  EXPECT_NE(data.find("<req>Ada Lovelace</req>"), std::string::npos) << data;
}
