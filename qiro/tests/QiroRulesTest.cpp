/*
 * Checks the player's rules with fixed inputs and worked results: the text of its commands, the
 * fade curve, the time under a click on the seek bar and the dialog's layout. The tests call
 * functions from the two qiro headers and compare what comes back. Where a test has a table, one
 * loop runs its rows, so a new case is one more row. The tests share no state and can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "qiro/DialogRules.h"
#include "qiro/PlayerCommands.h"

namespace {

using namespace kv::qiro;

// Some values change on their way into the text: volume is doubled (75 goes as 150), the stretch
// flag is inverted (0 goes as 1), and a resize repeats its first field at the end. A seek without
// a position is the query.
TEST(QiroCommands, CarryTheirFieldsInThePlayersForms) {
  struct Case {
    std::wstring text, expected;
  };
  const Case cases[] = {
      {PingCommand(), L"PING"},
      {QuitCommand(), L"QUIT"},
      {PlayCommand(WindowField(0x1A2B4), L"C:\\clips\\bars.mp4", 0, 0, 100, 100, 1),
       L"PLAY|107188|C:\\clips\\bars.mp4|0|0|100|100|1"},
      // A handle above 0x7FFFFFFF is a negative number, as the server reads it back.
      {PlayCommand(WindowField(static_cast<intptr_t>(0x80001234u)), L"a.mp3", 1500, 9000, 50, 75, 0),
       L"PLAY|-2147478988|a.mp3|1500|9000|50|75|0"},
      {PlayCommand(WindowField(-2), L"a", -1, 0, 200, 0, 1), L"PLAY|-2|a|-1|0|200|0|1"},
      {StopCommand(7), L"STOP|7"},
      {PauseCommand(7), L"PAUSE|7"},
      {ResumeCommand(7), L"RESUME|7"},
      {SeekCommand(7, 15000), L"SEEK|7|15000"},
      {PositionQuery(7), L"SEEK|7"},
      {VolumeCommand(7, 75), L"VOLUME|7|150"},
      {VolumeCommand(7, 100), L"VOLUME|7|200"},
      {RateCommand(0, 50), L"RATE|0|50"},
      {StretchCommand(7, 0), L"STRETCH|7|1"},
      {StretchCommand(7, 1), L"STRETCH|7|0"},
      {ResizeCommand(7, 640, 360), L"RESIZE|7|640|360|7"},
      {RefreshCommand(7), L"REFRESH|7"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(QiroCommands, RatesGoAsRoundedPercentages) {
  EXPECT_EQ(RatePercent(0.5), 50);
  EXPECT_EQ(RatePercent(1.0), 100);
  EXPECT_EQ(RatePercent(2.0), 200);
  EXPECT_EQ(RatePercent(0.333), 33);
  // Results too large for an int stop at its limits and not-a-number gives 0; a plain cast of such
  // doubles to int is undefined.
  EXPECT_EQ(RatePercent(1e300), INT_MAX);
  EXPECT_EQ(RatePercent(-1e300), INT_MIN);
  EXPECT_EQ(RatePercent(std::nan("")), 0);
}

TEST(QiroCommands, AddressesAreSentOnlyWhenTheirBarsAndLinesCannotBreakTheCommand) {
  struct Case {
    std::wstring typed;
    bool sendable;
    std::wstring sent;
  };
  // The last row states its length, 6, because the null character inside would otherwise end the
  // text after four characters.
  const Case cases[] = {
      {L"C:\\clips\\bars.mp4", true, L"C:\\clips\\bars.mp4"},
      {L"http://host/a|b.mp4", true, L"http://host/a%7Cb.mp4"},
      {L"http://host/||", true, L"http://host/%7C%7C"},
      // Only the plain scheme in lower case counts as an address; the rest are paths.
      {L"HTTP://host/a|b", false, L""},
      {L"C:\\a|b.mp4", false, L""},
      {L"http://host/a\r\nQUIT", false, L""},
      {L"C:\\a\nb.mp4", false, L""},
      {std::wstring(L"C:\\a\0b", 6), false, L""},
  };
  for (const Case& c : cases) {
    // Set afresh for each case, so a call that returns true without writing the address is caught.
    std::wstring sent = L"untouched";
    EXPECT_EQ(SendableAddress(c.typed, &sent), c.sendable);
    if (c.sendable) {
      EXPECT_EQ(sent, c.sent);
    }
  }
  EXPECT_TRUE(IsHttpAddress(L"http://x"));
  EXPECT_FALSE(IsHttpAddress(L"https://x"));
  EXPECT_FALSE(IsHttpAddress(L"Http://x"));
  EXPECT_FALSE(IsHttpAddress(L"http:/"));
}

// The curve moves in steps of 200 ms. At 25000 ms q is 125; its count of hundreds is odd, so the
// volume falls: 100 - 25 = 75. At 50000 ms q is 250, the count is even, and the volume has risen
// to 50.
TEST(QiroFade, RisesOverTwentySecondsAndFallsOverTheNext) {
  FadeStep at25 = FadeAt(25000);
  EXPECT_EQ(at25.q, 125);
  EXPECT_EQ(at25.volume, 75);
  EXPECT_EQ(at25.slider, 25);
  // Over 80 s: 0 to 99 in the first 20 s, 100 down to 1 in the next 20, and again.
  struct Case {
    int ms, volume;
  };
  // INT_MAX ms is 10737418 steps, an even count of hundreds, so the volume is rising and stands at
  // 18.
  const Case cases[] = {{0, 0},       {199, 0},
                        {200, 1},     {19800, 99},
                        {20000, 100}, {20200, 99},
                        {39800, 1},   {40000, 0},
                        {50000, 50},  {60000, 100},
                        {79800, 1},   {80000, 0},
                        {-5000, 0},   {INT_MAX, (INT_MAX / 200) % 100}};
  for (const Case& c : cases) {
    FadeStep step = FadeAt(c.ms);
    EXPECT_EQ(step.volume, c.volume) << c.ms;
    EXPECT_EQ(step.slider, 100 - c.volume) << c.ms;
  }
}

// The time is the click's distance from the left edge, scaled by the bar's width: 120 of 480
// pixels over 60000 ms is 15000.
TEST(QiroSeekClick, GivesTheTimeUnderTheClickIn64Bits) {
  EXPECT_EQ(SeekClickPosition(120, 0, 480, 0, 60000), 15000);
  EXPECT_EQ(SeekClickPosition(0, 0, 480, 0, 60000), 0);
  EXPECT_EQ(SeekClickPosition(480, 0, 480, 0, 60000), 60000);
  // Two hours on a 480-pixel bar: 32 bits would overflow past about 74 minutes.
  EXPECT_EQ(SeekClickPosition(479, 0, 480, 0, 7200000), 7185000);
  // Half of the odd INT_MAX is rounded down, to 1073741823.
  EXPECT_EQ(SeekClickPosition(240, 0, 480, 0, INT_MAX), INT_MAX / 2);
  // The client area's left edge is where time starts; clicks outside the bar clamp.
  EXPECT_EQ(SeekClickPosition(15, 5, 405, 0, 4000), 100);
  EXPECT_EQ(SeekClickPosition(-20, 0, 480, 0, 60000), 0);
  EXPECT_EQ(SeekClickPosition(900, 0, 480, 0, 60000), 60000);
  // An empty range or a bar without width seeks nowhere.
  EXPECT_FALSE(SeekClickPosition(10, 0, 0, 0, 60000).has_value());
  // The right edge, 10, lies left of the left edge, 50, which counts as a bar without width.
  EXPECT_FALSE(SeekClickPosition(10, 50, 10, 0, 60000).has_value());
  EXPECT_FALSE(SeekClickPosition(10, 0, 480, 0, 0).has_value());
  EXPECT_FALSE(SeekClickPosition(10, 0, 480, 500, 100).has_value());
}

// The margins come from the starting layout: the frame ends 20 pixels before the right edge and 30
// above the bottom, so a client of 800 by 420 puts its corner at 780, 390.
TEST(QiroResize, KeepsTheFramesMarginsAndStopsAtTenPixels) {
  DialogLayoutInit init;
  init.client = {0, 0, 600, 320};
  init.frame = {10, 66, 580, 290};
  init.seekBar = {10, 300, 580, 310};
  init.volume = {585, 66, 597, 290};
  struct Case {
    LayoutRect client;
    bool laidOut;
    LayoutRect frame, seekBar, volume;
  };
  // At 41 by 107 the frame is 41 - 20 - 10 = 11 wide and 107 - 30 - 66 = 11 high. One pixel less
  // in either direction leaves 10 and gives no layout.
  const Case cases[] = {
      {{0, 0, 600, 320}, true, {10, 66, 580, 290}, {10, 300, 580, 310}, {585, 66, 597, 290}},
      {{0, 0, 800, 420}, true, {10, 66, 780, 390}, {10, 400, 780, 410}, {785, 66, 797, 390}},
      {{0, 0, 400, 200}, true, {10, 66, 380, 170}, {10, 180, 380, 190}, {385, 66, 397, 170}},
      // 11 pixels each way still lays out; 10 does not.
      {{0, 0, 41, 107}, true, {10, 66, 21, 77}, {10, 87, 21, 97}, {26, 66, 38, 77}},
      {{0, 0, 40, 200}, false, {}, {}, {}},
      {{0, 0, 600, 106}, false, {}, {}, {}},
      {{0, 0, 0, 0}, false, {}, {}, {}},
  };
  for (const Case& c : cases) {
    std::optional<DialogLayout> layout = ResizeLayout(c.client, init);
    ASSERT_EQ(layout.has_value(), c.laidOut) << c.client.right << "x" << c.client.bottom;
    if (!layout) continue;
    EXPECT_TRUE(layout->frame == c.frame) << c.client.right << "x" << c.client.bottom;
    EXPECT_TRUE(layout->seekBar == c.seekBar) << c.client.right << "x" << c.client.bottom;
    EXPECT_TRUE(layout->volume == c.volume) << c.client.right << "x" << c.client.bottom;
  }
}

}  // namespace
