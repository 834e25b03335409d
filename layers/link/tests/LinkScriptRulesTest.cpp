// The page scripts' plain rules and commands over a recording host: the named commands, the
// media-execute commands, "Media_SetRate" and the launch check.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "engine/document/links/MediaPlayParams.h"
#include "layers/link/LinkScriptRules.h"
#include "layers/link/ScriptCommands.h"

using namespace kv::link;

namespace {

// Widens byte by byte, so it is right for ASCII text only. A goes the other way and turns
// everything from 128 up into '?'.
std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }
std::string A(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c < 128 ? (char)c : '?';
  return out;
}

// Writes the calls it gets into one log, so a test compares the steps, their order and their
// absence in a single string. The plain questions (IsPageVisible, HasPlayerOf, RenditionRecordAt)
// leave no entry, and neither does a send without an owner or a script without a player.
class RecordingScriptHost : public ScriptHost {
public:
  // A page above 0 must match exactly; 0 or less searches the shown pages. The first match wins:
  // A1 on page 0 gives media 40, A1 on page 3 gives 41. The annot handed out points into annots,
  // so that list must not change while it is in use.
  bool FindAnnotByName(int page, const std::u16string& name, void** annot, int* media,
                       int* annotPage) override {
    log.push_back("find " + std::to_string(page) + " " + A(name));
    for (const auto& a : annots) {
      const bool onPage = page > 0 ? a.page == page : (a.page >= shownFirst && a.page <= shownLast);
      if (onPage && a.name == A(name)) {
        *annot = (void*)&a;
        *media = a.media;
        *annotPage = a.page;
        return true;
      }
    }
    return false;
  }
  // Only pages 1 and 2 are shown by default, so a clip on page 3 is the case that calls for
  // PreparePage.
  bool IsPageVisible(int page) override { return page >= shownFirst && page <= shownLast; }
  void PreparePage(int page) override { log.push_back("prepare " + std::to_string(page)); }
  void PlayAnnot(void* annot, const std::u16string& text) override {
    log.push_back("26 " + std::to_string(static_cast<Annot*>(annot)->media) +
                  (text.empty() ? "" : " " + A(text)));
  }
  bool SendToOwner(const std::u16string& name) override {
    if (!owner) return false;
    log.push_back("owner 23 " + A(name));
    return true;
  }
  void TurnToPage(int page) override { log.push_back("turn " + std::to_string(page)); }
  bool HasPlayerOf(int media) override { return players.count(media) > 0; }
  // Has three outcomes: -1 for no player, otherwise the answer stored for it, where 0 means that
  // the player did not take the command.
  int RunScriptOnPlayer(int media, const std::u16string& command) override {
    auto it = players.find(media);
    if (it == players.end()) return -1;
    log.push_back("script " + std::to_string(media) + " " + A(command));
    return it->second;
  }
  void RunScriptOnPagePlayers(const std::u16string& name) override {
    log.push_back("page players " + A(name));
  }
  // The address of record differs from run to run, so it is logged as a word that the tables can
  // compare.
  void Post(int code, intptr_t value) override {
    log.push_back("post " + std::to_string(code) + " " +
                  (value == (intptr_t)&record ? "record" : std::to_string(value)));
  }
  // With startsPlayer set, the player exists by the time the call returns, as it would after a
  // sent code. A script run straight after it then finds the player.
  intptr_t Send(int code, intptr_t value) override {
    log.push_back("send " + std::to_string(code) + " " + std::to_string(value));
    if (code == 18 && startsPlayer) players[(int)value] = 1;
    return 0;
  }
  MediaPlayParams* RenditionRecordAt(int page, int index) override {
    return page == 2 && index == 0 ? &record : nullptr;
  }
  // Just one path exists, and it has to match letter for letter, so the tests also fix the
  // direction of the slashes.
  bool FileExists(const std::u16string& path) override {
    log.push_back("exists " + A(path));
    return A(path) == existing;
  }
  void ShowChapterMissing() override { log.push_back("missing"); }

  std::string Log() {
    std::string out;
    for (const std::string& l : log) out += (out.empty() ? "" : ", ") + l;
    log.clear();
    return out;
  }
  struct Annot {
    std::string name;
    int page, media;
  };
  // A1 is there twice to tell a search of the shown pages from one of a given page. "A" is there
  // because 'A,B' is cut at its comma and looks for that name.
  std::vector<Annot> annots = {{"A1", 1, 40}, {"A1", 3, 41}, {"A", 2, 42}, {"S1", 1, 43}};
  int shownFirst = 1, shownLast = 2;
  bool owner = false, startsPlayer = false;
  std::map<int, int> players;  // media -> RunScript's answer
  MediaPlayParams record{nullptr};
  std::string existing;
  std::vector<std::string> log;
};

TEST(LinkScriptRulesTest, PiecesTrimsAndNumbers) {
  const std::vector<std::u16string> p = CutPieces(u"tavro_play_annot(0,'A,B')", u"(,)");
  // The comma inside the quotes cuts too: tavro_play_annot, 0, 'A and B' make four pieces. An
  // opening quote may thus lose its partner.
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(A(p[2]), "'A");
  // Blanks and both kinds of quotes are taken off the ends in any mix; the blank between x and y
  // stays.
  EXPECT_EQ(A(TrimPiece(u" \"'x y' \" ")), "x y");
  EXPECT_EQ(CutPieces(u"((,,))", u"(,)").size(), 0u);
  struct {
    const char* piece;
    int number;
  } numbers[] = {{"5", 5},
                 {"  -12x", -12},
                 {"+7", 7},
                 {"abc", 0},
                 {"", 0},
                 {"'3'", 0},
                 {"99999999999", INT_MAX},
                 {"-99999999999", INT_MIN},
                 {"2147483647", INT_MAX},
                 {"-2147483648", INT_MIN}};
  // Blanks and a sign may lead, and reading stops at the first character that is no digit: "
  // -12x" gives -12, while "'3'" gives 0 because the quote comes first. Numbers beyond an int stop
  // at its limits instead of wrapping.
  for (const auto& n : numbers) EXPECT_EQ(PieceNumber(U(n.piece)), n.number) << n.piece;
  // Thousands of arguments keep their first pieces only.
  std::u16string many = u"tavro_goto_page(";
  for (int i = 0; i < 100000; ++i) many += u"1,";
  // The name and 100000 arguments would make 100001 pieces; cutting stops at 4096.
  EXPECT_EQ(CutPieces(many, u"(,)").size(), 4096u);
}

// The log column shows how far each command got. tavro_goto_page() turns nothing, but an argument
// that is no number turns to page 0. Page 3 is not shown, so it is prepared before code 26. A name
// that is not found ends after the search, still with answer 1. The answer commands run on the
// page players yet answer 0, and command names must match in case.
TEST(LinkScriptRulesTest, NamedCommandsTable) {
  struct Case {
    const char* name;
    bool owner;
    int answer;
    const char* log;
  } cases[] = {
      {"tavro_goto_page(5)", false, 1, "turn 5"},
      {"tavro_goto_page()", false, 1, ""},
      {"tavro_goto_page(x)", false, 1, "turn 0"},
      {"tavro_play_annot(0,'A1')", false, 1, "find 0 A1, 26 40"},
      {"tavro_play_annot(3, 'A1', 'Hi')", false, 1, "find 3 A1, prepare 3, 26 41 Hi"},
      {"tavro_play_annot(0,'A,B')", false, 1, "find 0 A, 26 42 B"},
      {"tavro_play_annot(x,'A1')", false, 1, "find 0 A1, 26 40"},
      {"tavro_play_annot(0,'Z9')", false, 1, "find 0 Z9"},
      {"tavro_play_annot(0)", false, 1, ""},
      {"tavro_play_annot(0,'A1'", false, 1, "find 0 A1, 26 40"},
      {"tavro_play_annot(-1,'A1','Hi')", true, 1, "owner 23 tavro_play_annot(0, \"A1\", \"Hi\")"},
      {"tavro_play_annot(-1,'A1','Hi')", false, 1, ""},
      {"tavro_play_parent('A1', 'Hi')", true, 1, "owner 23 tavro_play_annot(0,'A1', 'Hi')"},
      {"tavro_play_parent('A1')", true, 1, "owner 23 tavro_play_annot(0,'A1')"},
      {"tavro_play_parent('A1', 'Hi')", false, 1, ""},
      {"tavro_control_audio(0,'S1')", false, 1, "find 0 S1, post 18 43"},
      {"tavro_control_audio(0,'S1','x')", false, 1, "find 0 S1, post 18 43"},
      {"tavro_check_answers", false, 0, "page players tavro_check_answers"},
      {"tavro_clear_answers", false, 0, "page players tavro_clear_answers"},
      {"NextPage", false, 0, ""},
      {"Tavro_goto_page(5)", false, 0, ""},
  };
  for (const Case& c : cases) {
    // A new host for each case, so that no player or log entry carries over.
    RecordingScriptHost host;
    host.owner = c.owner;
    EXPECT_EQ(RunNamedCommand(&host, U(c.name)), c.answer) << c.name;
    EXPECT_EQ(host.Log(), c.log) << c.name;
  }
  // While S1 has a player the same command does nothing.
  RecordingScriptHost host;
  // 43 is the media number of S1 in annots; the command must look for a player before it posts 18.
  host.players[43] = 1;
  EXPECT_EQ(RunNamedCommand(&host, u"tavro_control_audio(0,'S1')"), 1);
  EXPECT_EQ(host.Log(), "find 0 S1");
}

TEST(LinkScriptRulesTest, MediaExecuteCommands) {
  RecordingScriptHost host;
  host.players[50] = 0;
  // The player's own answer comes back, here 0, and the text of the command does not matter once
  // there is a player.
  EXPECT_EQ(RunMediaCommand(&host, 50, u"anything"), 0);
  EXPECT_EQ(host.Log(), "script 50 anything");
  host.players[50] = 1;
  EXPECT_EQ(RunMediaCommand(&host, 50, u"tavro_control_audio"), 1);
  EXPECT_EQ(host.Log(), "script 50 tavro_control_audio");
  EXPECT_EQ(RunMediaCommand(&host, 51, u"tavro_control_audio"), 1);
  EXPECT_EQ(host.Log(), "post 18 51");
  // The command name has to match as a whole; one more character makes it unknown, and nothing is
  // posted.
  EXPECT_EQ(RunMediaCommand(&host, 51, u"tavro_control_audio2"), 0);
  EXPECT_EQ(host.Log(), "");
  // The seek starts the clip first (sent), then runs on its new player; without one it answers 1.
  host.startsPlayer = true;
  // Code 18 is sent, not posted, because the script has to find the new player in the very next
  // step.
  EXPECT_EQ(RunMediaCommand(&host, 52, u"tavro_media_seek(12)"), 1);
  EXPECT_EQ(host.Log(), "send 18 52, script 52 tavro_media_seek(12)");
  host.startsPlayer = false;
  EXPECT_EQ(RunMediaCommand(&host, 53, u"tavro_media_seek(12)"), 1);
  EXPECT_EQ(host.Log(), "send 18 53");
  // Media number 0 and an empty command are turned away before the host is asked anything, as the
  // empty log below shows.
  EXPECT_EQ(RunMediaCommand(&host, 0, u"tavro_control_audio"), 0);
  EXPECT_EQ(RunMediaCommand(&host, 54, u""), 0);
  EXPECT_EQ(host.Log(), "");
}

// Keys may come in any order, and of a repeated key the last counts: 80 and then 120 posts 196. In
// "idx=0; rate=80" the blank becomes part of the key, so that rate is not read and the default of
// 100 posts 195. The command name must be the first piece that is not empty and is matched without
// regard to case.
TEST(LinkScriptRulesTest, MediaSetRate) {
  struct Case {
    const char* text;
    int answer;
    const char* log;
  } cases[] = {
      {"media_setrate;rate=150;page=2;idx=0", 1, "post 196 record"},
      {"MEDIA_SETRATE;idx=0;page=2;rate=150", 1, "post 196 record"},
      {"Media_SetRate;page=2;idx=0", 1, "post 195 record"},
      {"Media_SetRate;rate=90;page=2", 1, ""},
      {"Media_SetRate;rate=90;page=2;idx=0", 1, "post 194 record"},
      {"Media_SetRate;page=2;idx=0; rate=80", 1, "post 195 record"},
      {"Media_SetRate;page=2;idx=0;rate=80;rate=120", 1, "post 196 record"},
      {"Media_SetRate;page=3;idx=0", 1, ""},
      {"Media_SetRate;page=99999999999;idx=0", 1, ""},
      {"Media_SetRate;page=2;idx=-1", 1, ""},
      {";;Media_SetRate;;page=2;idx=0", 1, "post 195 record"},
      {"Media_SetRateX;page=2;idx=0", 0, ""},
      {"", 0, ""},
      {"Page=2", 0, ""},
  };
  for (const Case& c : cases) {
    RecordingScriptHost host;
    EXPECT_EQ(RunSetRate(&host, U(c.text)), c.answer) << c.text;
    EXPECT_EQ(host.Log(), c.log) << c.text;
  }
  // An oversized rate stops at INT_MAX rather than wrapping to a negative number, which would
  // count as slower than 100.
  EXPECT_EQ(ReadSetRate(u"Media_SetRate;rate=99999999999").rate, INT_MAX);
}

TEST(LinkScriptRulesTest, LaunchTargetBesideTheBook) {
  RecordingScriptHost host;
  host.existing = "D:\\books\\sub\\ch2.exe";
  // The target is joined to the book's folder and slashes become backslashes: D:/books/ and
  // sub/ch2.exe give D:\\books\\sub\\ch2.exe.
  EXPECT_TRUE(CheckLaunchTarget(&host, u"D:/books/b1.pdf", u"sub/ch2.exe"));
  EXPECT_EQ(host.Log(), "exists D:\\books\\sub\\ch2.exe");
  // A leading slash starts from the root of the book's drive, so the books folder drops out of the
  // path.
  EXPECT_FALSE(CheckLaunchTarget(&host, u"D:/books/b1.pdf", u"/x/y.exe"));
  EXPECT_EQ(host.Log(), "exists D:\\x\\y.exe, missing");
  // A book path without a folder leaves the target as it is.
  EXPECT_EQ(A(LaunchCandidatePath(u"b1.pdf", u"a.exe")), "a.exe");
}

// A position is twice the entry's index, and halves round down: start index 5 means entry 2 and
// position 4. Start index 9 would be entry 4, but four entries end at 3, so the clip's page 2
// decides and gives position 4.
TEST(LinkScriptRulesTest, SubtitleStartAndArithmetic) {
  struct Case {
    SubtitleStartInput in;
    int current, position;
  } cases[] = {
      {{0, 2, 2, false, false, -1, false}, -1, -1},  // no entries
      {{4, 2, -1, true, false, -1, false}, 2, 4},    // auto play: the selected entry
      {{4, -1, 5, true, false, -1, false}, 2, 4},    // auto play: half the start index
      {{4, -1, -1, true, false, -1, false}, -1, 0},
      {{4, -1, 5, false, false, -1, false}, -1, 4},  // a start index
      {{4, -1, 9, false, true, 2, false}, 2, 4},     // start past the entries: the clip's page
      {{4, -1, -1, false, true, 0, false}, -1, 0},   // index 0 stays no current entry
      {{4, -1, -1, false, false, 2, false}, -1, 0},
      {{4, 1, -1, false, false, -1, false}, 1, -1},  // selected, not beyond
      {{4, 1, -1, false, false, -1, true}, 1, 2},    // selected, play beyond
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    // The case index is printed on failure, since these rows have no name to show.
    const SubtitleStart s = StartSubtitles(cases[i].in);
    EXPECT_EQ(s.current, cases[i].current) << i;
    EXPECT_EQ(s.position, cases[i].position) << i;
  }
  // Seconds divided by the rate, in milliseconds: 3 / 1.5 is 2 s. A rate of zero, below zero or
  // NaN counts as 1, and a period too long for an int stops at INT_MAX.
  EXPECT_EQ(LockPeriodMs(3, 1.5), 2000);
  EXPECT_EQ(LockPeriodMs(3, 0), 3000);
  EXPECT_EQ(LockPeriodMs(3, -2), 3000);
  EXPECT_EQ(LockPeriodMs(3, 0.0 / 0.0), 3000);
  EXPECT_EQ(LockPeriodMs(1e12, 1), INT_MAX);
  // The added bit keeps the lock timer of clip 77 apart from a timer that uses the plain number
  // 77.
  EXPECT_EQ(LockTimerId(77), 77u | 0x4000000u);
  EXPECT_EQ(StartRatePercent(-1, 100), 100);
  EXPECT_EQ(StartRatePercent(2080, 100), 80);
  // 2080 counts as 80 percent here and is scaled by the second argument: 80 * 150 / 100 is 120. A
  // stored value of -1 leaves the 100 unchanged.
  EXPECT_EQ(StartRatePercent(2080, 150), 120);
  EXPECT_EQ(CommandRatePercent(80, 50), 40);
  // The three calls fix both edges: only exactly 100 gives 195, with 99 below it and 101 above it.
  EXPECT_EQ(RateCode(99), 194);
  EXPECT_EQ(RateCode(100), 195);
  EXPECT_EQ(RateCode(101), 196);
}

}  // namespace
