// Kaviro.exe on a small form, driven from outside as a person would: the widgets are found on
// the screen by the colours of their appearances, a check box is clicked, a radio button chosen,
// Tab moves to the next check box and Space switches it; a copy is saved (57611) and opened in
// a new Kaviro.exe, which shows the same states. The copy is then read by qpdf and mutool
// (forms/tests/check_widget_copy.sh, after the program). Screenshots go to the screenshot folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/tests/KaviroOnScreen.h"
#include "tests/support/PdfFixture.h"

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
