/*
 * Checks the layout and decision rules behind skinned popup windows: title bar geometry and hit
 * testing, message box buttons, bitmap button shapes, and smaller rules for pickers, tree text,
 * paint buffers and a configuration folder. The larger tests hold a table of rows, call the rule
 * once per row and stream the row's label, so that a failure names its case. Rectangles are turned
 * into text by the two Text overloads, which lets a table state an expected rectangle as a
 * literal. The pixel tests build on one another: JoinEqualRows is pinned by hand first and then
 * helps to compute the bands expected from OpaqueBands.
 */
#include "reader/rules/PopupRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace popup_rules_test {

using namespace kv::reader;

// The edges come out as left, top, right, bottom. Right and bottom are exclusive, so a 30 x 30
// button at (360, 8) reads "360,8,390,38".
std::string Text(const SkinRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// Joins the rectangles with single spaces in vector order, so a comparison checks their order as
// well as their edges.
std::string Text(const std::vector<SkinRect>& rects) {
  std::string s;
  for (const SkinRect& r : rects) s += (s.empty() ? "" : " ") + Text(r);
  return s;
}

TEST(PopupTitleBar, RectanglesFollowTheFlagsAndTheIcon) {
  struct Case {
    const char* what;
    int width, flags, icon;
    const char *close, *help, *iconRect, *text;
  };
  // Flag value 1 asks for the close button and 4 for help, which appears only beside close. At
  // width 400 close ends 10 pixels from the right edge, help ends 8 pixels before close, and the
  // text stops 4 pixels before the leftmost button: 322 - 4 = 318. An icon moves the text's left
  // edge from 20 to 44; the value 255 means no icon. In the 60 pixel bar the text would run from
  // 44 to -22, so its right edge is raised to 44.
  const Case cases[] = {
      {"both buttons, icon", 400, 5, 3, "360,8,390,38", "322,8,352,38", "8,8,38,38", "44,8,318,38"},
      {"close only, no icon", 400, 1, 255, "360,8,390,38", "0,0,0,0", "0,0,0,0", "20,8,356,38"},
      {"help without close paints neither", 400, 4, 255, "0,0,0,0", "0,0,0,0", "0,0,0,0", "20,8,390,38"},
      {"no buttons", 300, 0, 0, "0,0,0,0", "0,0,0,0", "8,8,38,38", "44,8,290,38"},
      {"too narrow for the text: empty, never inverted", 60, 5, 6, "20,8,50,38", "-18,8,12,38", "8,8,38,38",
       "44,8,44,38"},
  };
  for (const Case& c : cases) {
    const PopupTitleLayout l = PopupTitleBar(c.width, c.flags, c.icon);
    // The bar takes the full width and 47 rows whatever the flags and the icon are, even at width
    // 60.
    EXPECT_EQ(Text(l.title), "0,0," + std::to_string(c.width) + ",47") << c.what;
    EXPECT_EQ(Text(l.close), c.close) << c.what;
    EXPECT_EQ(Text(l.help), c.help) << c.what;
    EXPECT_EQ(Text(l.icon), c.iconRect) << c.what;
    EXPECT_EQ(Text(l.text), c.text) << c.what;
  }
}

TEST(PopupTitleBar, HitPartsAndTheSystemsAnswer) {
  // Flags 5 gives both buttons and flags 4 gives neither. The table rows below hold references to
  // these two layouts, so the layouts must outlive the table.
  const PopupTitleLayout both = PopupTitleBar(400, 5, 255);
  const PopupTitleLayout helpOnly = PopupTitleBar(400, 4, 255);
  struct Case {
    const char* what;
    const PopupTitleLayout& layout;
    bool draggable;
    int x, y, part;
  };
  // Right and bottom edges do not belong to a button: close covers x 360 to 389, so 390 is title
  // again, and (351, 37) is the last pixel of help's 322,8,352,38. A bar that cannot be dragged
  // answers none for its plain area but still reports its buttons.
  const Case cases[] = {
      {"close, top-left corner", both, true, 360, 8, kPopupPartClose},
      {"close's right edge is outside", both, true, 390, 20, kPopupPartTitle},
      {"help", both, true, 351, 37, kPopupPartHelp},
      {"between the buttons", both, true, 355, 20, kPopupPartTitle},
      {"bar of a fixed dialog", both, false, 100, 20, kPopupPartNone},
      {"buttons of a fixed dialog still act", both, false, 330, 20, kPopupPartHelp},
      {"row 46 is the bar's last", both, true, 5, 46, kPopupPartTitle},
      {"below the bar", both, true, 5, 47, kPopupPartNone},
      {"no help without close", helpOnly, true, 330, 20, kPopupPartTitle},
  };
  for (const Case& c : cases) EXPECT_EQ(PopupTitleHitPart(c.layout, c.draggable, c.x, c.y), c.part) << c.what;

  // Both coordinates are changed in place. x gains the 3 passed in and y gains 47, so a point 40
  // rows above the client area becomes row 7 of the title bar.
  int x = 10, y = -40;
  PopupClientToTitle(x, y, 3, 1);
  EXPECT_EQ(x, 13);
  EXPECT_EQ(y, 7);

  // part, resizable, capture, hot, system's answer -> answer
  EXPECT_EQ(PopupNcHitResult(kPopupPartNone, false, false, 0, 2), 0);                // HTNOWHERE, no drag
  EXPECT_EQ(PopupNcHitResult(kPopupPartNone, true, false, 0, 13), 13);               // a resizable frame
  EXPECT_EQ(PopupNcHitResult(kPopupPartTitle, false, false, 2, 2), 2);               // the caption drags
  // The part and the system's answer are the same as above, but with the capture set the rule
  // returns its own title part instead of the caption code 2.
  EXPECT_EQ(PopupNcHitResult(kPopupPartTitle, false, true, 1, 2), kPopupPartTitle);  // off the held button
  EXPECT_EQ(PopupNcHitResult(kPopupPartClose, false, true, 1, 2), 2);

  // Image 1 goes to a button that equals the second or the third argument, so close keeps it in
  // the second call although the second argument is the title. Help equals neither in the last
  // call and gets image 0.
  EXPECT_EQ(PopupButtonImage(kPopupPartClose, kPopupPartClose, 0), 1);
  EXPECT_EQ(PopupButtonImage(kPopupPartClose, kPopupPartTitle, kPopupPartClose), 1);
  EXPECT_EQ(PopupButtonImage(kPopupPartHelp, kPopupPartTitle, kPopupPartClose), 0);
}

// The outline comes first and the inner frames follow, each one pixel further in. In the 10 pixel
// wide window insets 1 to 4 still leave some width, while inset 5 would put left and right both at
// 5; the outline and four frames make the 5 rectangles.
TEST(PopupTitleBar, FramesAndExtraTop) {
  EXPECT_EQ(Text(PopupFrameRects(400, 300, false, 4)), "0,0,400,300 1,47,399,299");
  // A resizable window with frame size 4 has the outline and three inner frames, so the size
  // counts the outline too. The fixed window above has one inner frame whatever size is passed.
  EXPECT_EQ(Text(PopupFrameRects(400, 300, true, 4)), "0,0,400,300 1,47,399,299 2,48,398,298 3,49,397,297");
  EXPECT_EQ(Text(PopupFrameRects(400, 300, true, 2)), "0,0,400,300 1,47,399,299");
  // A frame size no system has stops where the window ends.
  EXPECT_EQ(PopupFrameRects(10, 60, true, INT_MAX).size(), 5u);
  // This 22 is the extra top that the initial size cases below pass in.
  EXPECT_EQ(PopupExtraTop(23, 1), 22);
}

TEST(PopupTitleBar, InitialSizeAtEachDensity) {
  struct Case {
    const char* what;
    int w, h, extra, dpi;
    bool scaling;
    int width, height;
  };
  // At 144 dpi the factor is 1.5: the width becomes 300 / 1.5 = 200, while of the height only 200
  // + 22 - 46 = 176 is divided and 22 + 46 is added unscaled. At 120 dpi 301 / 1.25 = 240.8 and
  // 177 / 1.25 = 141.6 both lose their fraction. A density of 0 counts as unscaled, and each side
  // stops at 1 << 20.
  const Case cases[] = {
      {"96: only the extra top", 300, 200, 22, 96, true, 300, 222},
      {"144: f 1.5", 300, 200, 22, 144, true, 200, 22 + 46 + (200 + 22 - 46) * 2 / 3},
      {"120: truncated", 301, 201, 22, 120, true, 240, 22 + 46 + 141},
      {"scaling off", 300, 200, 22, 144, false, 300, 222},
      {"no density read", 300, 200, 22, 0, true, 300, 222},
      {"hostile sizes stay in range", INT_MAX, INT_MAX, 22, 96, true, 1 << 20, 1 << 20},
  };
  for (const Case& c : cases) {
    const PopupSize s = PopupInitialSize(c.w, c.h, c.extra, c.dpi, c.scaling);
    EXPECT_EQ(s.width, c.width) << c.what;
    EXPECT_EQ(s.height, c.height) << c.what;
  }
  // Pins the 144 dpi height as a plain number, so that a mistake in the table's own formula would
  // show.
  EXPECT_EQ(PopupInitialSize(300, 200, 22, 144, true).height, 185);  // 22 + 46 + 176 / 1.5 = 185.33
}

TEST(CommonMessage, ResultsAndPictures) {
  // Types 0, 1 and 4 are the values of Win32's MB_OK, MB_OKCANCEL and MB_YESNO. The type decides
  // which id the first and the second button return.
  EXPECT_EQ(CommonMessageOkResult(0), kIdOk);
  EXPECT_EQ(CommonMessageOkResult(1), kIdOk);
  EXPECT_EQ(CommonMessageOkResult(4), kIdYes);
  EXPECT_EQ(CommonMessageCancelResult(1), kIdCancel);
  EXPECT_EQ(CommonMessageCancelResult(4), kIdNo);

  const std::wstring res = L"R\\";
  // After the folder come the caller's own pictures in the order OK normal, OK pressed, Cancel
  // normal, Cancel pressed, and then the button width. None is set here, so the four names are
  // built under res.
  CommonMessagePictures p = CommonMessageButtonPictures(1, res, L"", L"", L"", L"", 82);
  EXPECT_TRUE(p.skinned);
  EXPECT_EQ(p.okNormal, L"R\\btn_popup_ok_nor.png");
  EXPECT_EQ(p.okPressed, L"R\\btn_popup_ok_pre.png");
  EXPECT_EQ(p.cancelNormal, L"R\\btn_popup_cancel_nor.png");
  EXPECT_EQ(p.cancelPressed, L"R\\btn_popup_cancel_pre.png");
  EXPECT_EQ(p.width, 82);

  // The exit question's own pictures, one of them left to the default.
  p = CommonMessageButtonPictures(1, res, L"X:\\save_nor.png", L"X:\\save_pre.png", L"", L"X:\\quit_pre.png",
                                  94);
  EXPECT_EQ(p.okNormal, L"X:\\save_nor.png");
  // The default applies to each picture by itself: cancel's normal state comes from res while its
  // pressed state stays the caller's.
  EXPECT_EQ(p.cancelNormal, L"R\\btn_popup_cancel_nor.png");
  EXPECT_EQ(p.cancelPressed, L"X:\\quit_pre.png");
  EXPECT_EQ(p.width, 94);

  // Yes and No whatever the caller set.
  p = CommonMessageButtonPictures(4, res, L"X:\\a.png", L"X:\\b.png", L"X:\\c.png", L"X:\\d.png", 94);
  EXPECT_EQ(p.okNormal, L"R\\btn_popup_yes_nor.png");
  EXPECT_EQ(p.okPressed, L"R\\btn_popup_yes_pre.png");
  EXPECT_EQ(p.cancelNormal, L"R\\btn_popup_no_nor.png");
  EXPECT_EQ(p.cancelPressed, L"R\\btn_popup_no_pre.png");
  // Type 4 drops the caller's width together with the pictures: 94 goes in and 82 comes out.
  EXPECT_EQ(p.width, 82);

  // Type 2 has no skinned buttons, and the skinned flag is what tells the caller so.
  EXPECT_FALSE(CommonMessageButtonPictures(2, res, L"", L"", L"", L"", 82).skinned);
}

TEST(CommonMessage, LayoutByType) {
  struct Case {
    const char* what;
    int type, offset;
    bool move, cancelShown;
    int okX, cancelX;
    const char* text;
  };
  // A 336 x 170 client, 84 x 34 buttons, the text's template corner at (11, 42).
  const Case cases[] = {
      {"OK alone, centred", 0, 0, true, false, 126, 0, "11,42,325,118"},
      {"OK and Cancel", 1, 0, true, true, 80, 172, "11,42,325,118"},
      {"Yes and No", 4, 0, true, true, 80, 172, "11,42,325,118"},
      {"offset 25: up 25, bottom kept", 1, 25, true, true, 80, 172, "11,17,325,118"},
      {"unknown type moves no button", 7, 0, false, true, 0, 0, "11,42,325,118"},
  };
  // The buttons' top is 120 in each row, whatever the type or offset. One button is centred at
  // (336 - 84) / 2 = 126. A pair with an 8 pixel gap takes 176, so it starts at 80 and its second
  // button at 172. The text's right edge mirrors its left one: 336 - 11 = 325.
  for (const Case& c : cases) {
    const CommonMessageLayout l = CommonMessageBoxLayout(c.type, 336, 170, 84, 34, 11, 42, c.offset);
    EXPECT_EQ(l.buttonsTop, 120) << c.what;
    EXPECT_EQ(l.moveButtons, c.move) << c.what;
    EXPECT_EQ(l.cancelShown, c.cancelShown) << c.what;
    // With an unknown type the buttons are not to be moved, so okX and cancelX carry no meaning
    // and the zeros in that row are only fillers.
    if (c.move) {
      EXPECT_EQ(l.okX, c.okX) << c.what;
      EXPECT_EQ(l.cancelX, c.cancelX) << c.what;
    }
    EXPECT_EQ(Text(l.text), c.text) << c.what;
    EXPECT_EQ(l.text.bottom, l.buttonsTop - 2) << c.what;
  }
  // A text corner below the buttons gives an empty text rectangle, never an inverted one.
  const CommonMessageLayout low = CommonMessageBoxLayout(0, 336, 170, 84, 34, 11, 160, 0);
  // The corner's top of 160 lies below the usual text bottom of 118. Only the equality of the two
  // edges is asserted, not where they meet.
  EXPECT_EQ(low.text.bottom, low.text.top);

  // Both places are for a width of 200: save starts 5 pixels right of the middle, and open 92
  // pixels left of save.
  EXPECT_EQ(ZipOpenButtonX(200), 13);
  EXPECT_EQ(ZipSaveButtonX(200), 105);
}

// The arguments are the pixels, width, height, a stride counted in pixels and the transparent
// colour. The sixth value of each row, 99, is padding: it is not transparent, so reading past the
// width would stretch a run to 6. In row 2 the pixels B, B, A form one run, because only a
// transparent pixel ends a run, not a change of colour.
TEST(BitButton, OpaqueRunsOfAPicture) {
  // 0x00RRGGBB pixels; the transparent colour is given as 0x00BBGGRR.
  const uint32_t K = 0x00FF00FF;                  // magenta, the same either way round
  const uint32_t A = 0x00123456, B = 0xFF654321;  // B's alpha byte is ignored
  // clang-format off
  const uint32_t pixels[] = {
      K, A, A, K, B,   99,
      K, K, K, K, K,   99,
      A, K, B, B, A,   99,
  };
  // clang-format on
  EXPECT_EQ(Text(OpaqueRuns(pixels, 5, 3, 6, 0x00FF00FF)), "1,0,3,1 4,0,5,1 0,2,1,3 2,2,5,3");
  // The colour's byte order matters: blue 0x56, green 0x34, red 0x12 is A.
  EXPECT_EQ(Text(OpaqueRuns(pixels, 5, 1, 6, 0x00563412)), "0,0,1,1 3,0,5,1");
  // Read as 0x00BBGGRR this stands for the pixel value 0x563412, which the row does not contain,
  // so nothing is transparent and the whole row is one run.
  EXPECT_EQ(Text(OpaqueRuns(pixels, 5, 1, 6, 0x00123456)), "0,0,5,1");
  // Starting 6 values in skips one full stride to row 1, where each pixel is transparent.
  EXPECT_TRUE(OpaqueRuns(pixels + 6, 5, 1, 6, K).empty());
  EXPECT_TRUE(OpaqueRuns(pixels, 5, 3, 4, K).empty());  // a stride shorter than a row
  EXPECT_TRUE(OpaqueRuns(nullptr, 5, 3, 6, K).empty());
}

TEST(BitButton, EqualRowsJoinIntoBands) {
  // Rows 0 and 1 alike, row 2 another, rows 3 and 4 like the first again (a new band), a gap.
  const std::vector<SkinRect> runs = {{1, 0, 3, 1}, {5, 0, 6, 1}, {1, 1, 3, 2}, {5, 1, 6, 2},
                                      {0, 2, 6, 3}, {1, 3, 3, 4}, {5, 3, 6, 4}, {1, 4, 3, 5},
                                      {5, 4, 6, 5}, {1, 7, 3, 8}, {5, 7, 6, 8}};
  // Bands go from top to bottom, and each lists its rectangles from left to right. Row 7 has the
  // same runs as rows 3 and 4 but does not touch them, so it stays a band of its own; joining it
  // would claim the empty rows 5 and 6 as opaque.
  EXPECT_EQ(Text(JoinEqualRows(runs)), "1,0,3,2 5,0,6,2 0,2,6,3 1,3,3,5 5,3,6,5 1,7,3,8 5,7,6,8");
  EXPECT_TRUE(JoinEqualRows({}).empty());
  // A run count that differs keeps the rows apart.
  EXPECT_EQ(Text(JoinEqualRows({{1, 0, 3, 1}, {1, 1, 3, 2}, {5, 1, 6, 2}})), "1,0,3,1 1,1,3,2 5,1,6,2");
}

TEST(BitButton, BandsInOnePassMatchAPixelByPixelReading) {
  // Pictures of widths around the scan's blocks of 16 and words of 64 pixels, few colours so that
  // runs cross those edges and rows repeat; each read top-down and bottom-up.
  uint32_t seed = 12345;
  // A fixed seed and unsigned wraparound give the same pictures on each run, so a failure can be
  // repeated. The low 16 bits are dropped because in a generator of this kind they repeat after
  // short periods.
  const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  const uint32_t key = 0x0000FF00;  // green either way round
  for (const int width : {1, 15, 16, 17, 63, 64, 65, 127, 128, 130, 200}) {
    const int height = 9;
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // Rows 3 and 4 copy row 2; row 6 is all key; the rest in long and short runs.
        uint32_t& p = pixels[size_t(y) * width + x];
        // The copies need row 2 to be filled already, which the top-down loop ensures. Rows 2 to 4
        // then hold equal runs.
        if (y == 3 || y == 4)
          p = pixels[size_t(2) * width + x];
        else if (y == 6)
          p = 0xAB000000u | key;  // the alpha byte does not count
        else
          p = next() % 5 < 2 ? key : 0x00123456u + (next() % 3) * 0x01000000u;
      }
    // The reference: one rectangle per run and row, equal rows after it joined.
    std::vector<SkinRect> runs;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width;) {
        // The alpha byte is masked off, because row 6 carries the key under an alpha of 0xAB and
        // must still count as transparent.
        if ((pixels[size_t(y) * width + x] & 0xFFFFFF) == key) {
          ++x;
          continue;
        }
        // The run is widened up to the next key pixel or the end of the row, so x stops one past
        // it and serves as the exclusive right edge.
        const int start = x;
        while (x < width && (pixels[size_t(y) * width + x] & 0xFFFFFF) != key) ++x;
        runs.push_back({start, y, x, y + 1});
      }
    // OpaqueBands must give in one pass what separate runs followed by a join give, while
    // OpaqueRuns must return the runs unjoined.
    const std::string expected = Text(JoinEqualRows(runs));
    EXPECT_EQ(Text(OpaqueBands(pixels.data(), width, height, width, key)), expected) << width;
    EXPECT_EQ(Text(OpaqueRuns(pixels.data(), width, height, width, key)), Text(runs)) << width;
    // The same picture with its rows in reverse order, as bottom-up bitmaps store them.
    // OpaqueBands then gets a pointer to the picture's top row, the last one in memory, and a
    // negative stride, and must return the same bands.
    std::vector<uint32_t> upside(pixels.size());
    for (int y = 0; y < height; ++y)
      std::copy_n(pixels.begin() + ptrdiff_t(y) * width, width,
                  upside.begin() + ptrdiff_t(height - 1 - y) * width);
    EXPECT_EQ(
        Text(OpaqueBands(upside.data() + size_t(height - 1) * width, width, height, -ptrdiff_t(width), key)),
        expected)
        << width;
  }
  const uint32_t one[] = {1, 2, 3, 4};
  EXPECT_EQ(Text(OpaqueBands(one, 2, 2, 2, 0)), "0,0,2,2");  // two rows of other bytes, one band
  EXPECT_TRUE(OpaqueBands(one, 2, 2, 1, 0).empty());         // a stride shorter than a row
  // The size of the stride counts, not its sign: one pixel is still shorter than a row of two.
  EXPECT_TRUE(OpaqueBands(one, 2, 2, -1, 0).empty());
  EXPECT_TRUE(OpaqueBands(nullptr, 2, 2, 2, 0).empty());
  EXPECT_TRUE(OpaqueBands(one, 0, 2, 2, 0).empty());
}

// The kinds follow the type values of Win32 button styles, 3 for an automatic check box and 9 for
// an automatic radio button. Style 0x2 shares a bit with 3 and must still answer kind 0, so
// testing a single bit is not enough.
TEST(BitButton, KindCellsAndChecks) {
  EXPECT_EQ(BitButtonKind(0x0), 0);      // push button
  EXPECT_EQ(BitButtonKind(0x2), 0);      // a plain check box has one bit
  EXPECT_EQ(BitButtonKind(0x3), 2);      // automatic check box
  EXPECT_EQ(BitButtonKind(0x10003), 2);  // with other style bits
  EXPECT_EQ(BitButtonKind(0x9), 4);      // automatic radio button
  EXPECT_EQ(BitButtonKind(0x4), 0);      // a plain radio button
  EXPECT_EQ(BitButtonPressedCell(false, false), 0);
  // Either flag alone is enough to select cell 2.
  EXPECT_EQ(BitButtonPressedCell(true, false), 2);
  EXPECT_EQ(BitButtonPressedCell(false, true), 2);

  struct Case {
    const char* what;
    int cell, cw, ch, sw, sh;
    const char* source;  // "" for none
  };
  // A cell's source starts at cell * cw and is cut to the strip: in the 45 wide strip cell 1 runs
  // from 30 to 45 instead of 60. Cell 2 of the 60 wide strip would start at its very end, so there
  // is no source. INT_MAX * 30 does not fit an int, so the index must not be multiplied in that
  // type.
  const Case cases[] = {
      {"cell 1 of a 60 x 30 strip", 1, 30, 30, 60, 30, "30,0,60,30"},
      {"cell 2 beyond it stays blank", 2, 30, 30, 60, 30, ""},
      {"a strip narrower than its cell", 0, 30, 30, 20, 10, "0,0,20,10"},
      {"the last cell cut", 1, 30, 30, 45, 30, "30,0,45,30"},
      {"cells over the cap", 0, 20000, 30, 60, 30, ""},
      {"cells too many pixels", 0, 16000, 16000, 60, 30, ""},
      {"a huge index", INT_MAX, 30, 30, 60, 30, ""},
      {"no strip", 0, 30, 30, 0, 0, ""},
  };
  for (const Case& c : cases) {
    const auto s = StripCellSource(c.cell, c.cw, c.ch, c.sw, c.sh);
    EXPECT_EQ(s ? Text(*s) : "", c.source) << c.what;
  }

  // kind, checked, over -> checked
  EXPECT_TRUE(BitButtonCheckAfterRelease(2, false, true));
  EXPECT_FALSE(BitButtonCheckAfterRelease(2, true, true));
  EXPECT_FALSE(BitButtonCheckAfterRelease(2, false, false));  // released outside
  // A radio button ends up checked whether or not it was before, while a check box flips. A push
  // button stays unchecked.
  EXPECT_TRUE(BitButtonCheckAfterRelease(4, true, true));
  EXPECT_TRUE(BitButtonCheckAfterRelease(4, false, true));
  EXPECT_FALSE(BitButtonCheckAfterRelease(0, false, true));
  // The space key has no pointer position, so this rule has no argument for being over the button.
  EXPECT_TRUE(BitButtonCheckAfterSpace(2, false));
  EXPECT_FALSE(BitButtonCheckAfterSpace(2, true));
  EXPECT_TRUE(BitButtonCheckAfterSpace(4, true));
}

TEST(EditButton, StopCharacterSelection) {
  struct Case {
    const wchar_t *text, *stops;
    int end;
  };
  // The selection ends at the first stop character found in the text: in "1 - 5" that is the blank
  // at index 1, although the stops list the dash first. A stop at index 0 leaves nothing before
  // it, so "/240" is selected whole.
  const Case cases[] = {
      {L"12/240", L"/", 2},  {L"/240", L"/", 4},   {L"12", L"/", 2}, {L"", L"/", 0},
      {L"1 - 5", L"-/ ", 1}, {L"12/240", L"", -1}, {L"7/", L"/", 1},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(StopCharSelectionEnd(cases[i].text, cases[i].stops), cases[i].end) << "case " << i;
}

TEST(ColorPicker, RecentColoursOldestFirst) {
  RecentColors r;
  // Unused places hold kNoColor, which is why it cannot be listed as a colour itself: completing
  // it below leaves place 1 unused.
  for (uint32_t e : r.Entries()) EXPECT_EQ(e, kNoColor);
  r.Complete(0x10);
  r.Complete(0x10);  // already listed
  r.Complete(kNoColor);
  EXPECT_EQ(r.Entries()[0], 0x10u);
  EXPECT_EQ(r.Entries()[1], kNoColor);

  RecentColors nine;
  // The list has room for eight colours. The ninth pushes out the oldest, so places 0 to 7 hold 2
  // to 9.
  for (uint32_t c = 1; c <= 9; ++c) nine.Complete(c);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(nine.Entries()[i], uint32_t(i + 2));
  const auto before = nine.Entries();
  // 5 is already listed, and completing it again does not move it to the newest end.
  nine.Complete(5);
  EXPECT_EQ(nine.Entries(), before);
  EXPECT_TRUE(nine.Contains(9));
  EXPECT_FALSE(nine.Contains(1));
}

TEST(ColorPicker, PositionAndLayout) {
  // The monitors stand side by side with exclusive right edges, so x 2560 lies on neither and the
  // picker falls back to (200, 200). An empty monitor list leads to the same fallback.
  const std::vector<SkinRect> monitors = {{0, 0, 1280, 1024}, {1280, 0, 2560, 1024}};
  int x = 1500, y = 300;
  PickerOpenPosition(x, y, monitors);
  EXPECT_EQ(x, 1500);
  EXPECT_EQ(y, 300);
  x = 2560, y = 300;  // just off the second monitor
  PickerOpenPosition(x, y, monitors);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 200);
  x = -5000, y = -5000;
  PickerOpenPosition(x, y, {});
  EXPECT_EQ(x, 200);

  // The eight recent colours lie in two rows of four: entry 7 is 120 pixels right of entry 0, and
  // entry 4 is 44 pixels below entry 3. The bar starts 10 pixels after the 200 wide field: 38 +
  // 200 + 10 = 248.
  const ColorPickerLayout l = ColorPickerDialogLayout(200, 180, 24, 301, 420);
  EXPECT_EQ(l.windowWidth, 309);
  EXPECT_EQ(l.windowHeight, 46 + 180 + 238);
  EXPECT_EQ(l.fieldX, 38);
  EXPECT_EQ(l.barX, 248);
  EXPECT_EQ(Text(l.swatch), "20,250,102,332");
  EXPECT_EQ(Text(l.line6103), "115,250,117,333");
  EXPECT_EQ(l.recentX[0], 131);
  EXPECT_EQ(l.recentX[7], 251);
  EXPECT_EQ(l.recentY[3], 252);
  EXPECT_EQ(l.recentY[4], 296);
  EXPECT_EQ(Text(l.band6082), "0,354,301,420");
  EXPECT_EQ(Text(l.completion), "109,366,193,400");
}

TEST(TreeLines, SplitTrimAndBands) {
  EXPECT_EQ(TreeItemLines(L"  alpha \r\n\r\n  beta  "), (std::vector<std::wstring>{L"alpha", L"beta"}));
  EXPECT_EQ(TreeItemLines(L"one"), (std::vector<std::wstring>{L"one"}));
  EXPECT_TRUE(TreeItemLines(L"").empty());
  EXPECT_TRUE(TreeItemLines(L" \r\n\t\r\n ").empty());
  // A lone CR or LF is no line break, but is trimmed at a line's ends.
  EXPECT_EQ(TreeItemLines(L"a\rb\n"), (std::vector<std::wstring>{L"a\rb"}));

  // Blank lines are dropped, so 100,000 breaks give no line at all, and an x between two such
  // stretches gives just one.
  std::wstring many;
  for (int i = 0; i < 100000; ++i) many += L"\r\n";
  EXPECT_TRUE(TreeItemLines(many).empty());
  EXPECT_EQ(TreeItemLines(many + L"x" + many).size(), 1u);

  // The 31 rows shared by 2 lines give 15 each, and row 50 is left over in neither band. A count
  // of 0 must not be divided by and gives an empty band at the top.
  const SkinRect r{10, 20, 110, 51};
  EXPECT_EQ(Text(TreeLineBand(r, 0, 2)), "10,20,110,35");
  EXPECT_EQ(Text(TreeLineBand(r, 1, 2)), "10,35,110,50");
  EXPECT_EQ(Text(TreeLineBand(r, 0, 0)), "10,20,110,20");
}

TEST(BufferDc, BufferPlanAndCopyBack) {
  struct Case {
    const char* what;
    int nw, nh, hw, hh;
    bool direct, replace;
    int w, h;
  };
  // The plan compares the needed size, the held size and a screen of 2560 x 1024. Each side grows
  // by itself to the larger of needed and held, so 800 x 100 against 640 x 480 gives 800 x 480.
  // Direct drawing uses no buffer, so the planned size is checked only in the other rows.
  const Case cases[] = {
      {"first use", 300, 200, 0, 0, false, true, 300, 200},
      {"fits: kept", 300, 200, 640, 480, false, false, 640, 480},
      {"wider only: grows, never shrinks", 800, 100, 640, 480, false, true, 800, 480},
      {"larger than the screen: direct", 5000, 100, 640, 480, true, false, 0, 0},
      {"empty clip box", 0, 100, 640, 480, true, false, 0, 0},
  };
  for (const Case& c : cases) {
    const BufferPlan p = QBufferPlan(c.nw, c.nh, c.hw, c.hh, 2560, 1024);
    EXPECT_EQ(p.direct, c.direct) << c.what;
    EXPECT_EQ(p.replace, c.replace) << c.what;
    if (!c.direct) {
      EXPECT_EQ(p.width, c.w) << c.what;
      EXPECT_EQ(p.height, c.h) << c.what;
    }
  }

  const SkinRect clip{0, 0, 100, 100};
  // Swapped corners are put in order. With the last argument false the result is 2 pixels larger
  // on each side, even past the clip box: 90 to 150 is cut at 100 and comes out as 88 to 102.
  EXPECT_EQ(Text(*QBufferCopyRect({50, 60, 10, 20}, clip, true)), "10,20,50,60");
  EXPECT_EQ(Text(*QBufferCopyRect({90, 90, 150, 150}, clip, false)), "88,88,102,102");
  EXPECT_FALSE(QBufferCopyRect({0, 0, 0, 0}, clip, true));       // nothing drawn
  EXPECT_FALSE(QBufferCopyRect({120, 0, 150, 10}, clip, true));  // drawn outside the clip box
}

TEST(ConfigRoot, DriveOfTheWindowsFolder) {
  // Only the drive is taken from the folder. A network path has no drive letter and falls back to
  // C.
  EXPECT_EQ(ConfigRootFromWindowsFolder(L"C:\\windows"), L"C:\\DorvanConfig\\");
  EXPECT_EQ(ConfigRootFromWindowsFolder(L"D:\\WINNT"), L"D:\\DorvanConfig\\");
  EXPECT_EQ(ConfigRootFromWindowsFolder(L"\\\\server\\win"), L"C:\\DorvanConfig\\");
  EXPECT_EQ(ConfigRootFromWindowsFolder(L""), L"C:\\DorvanConfig\\");
}

}  // namespace popup_rules_test
