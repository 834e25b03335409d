// The panel host with recording panels: each panel is made once on its command and toggled by
// it, bound to the host's book and bound again when a book is attached or downloaded, and each
// book code reaches only the panels that hear it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panels/CPanelHost.h"
#include "platform/mfc/window/CWnd.h"

using namespace kv::panels;

namespace {

struct Log {
  std::vector<std::string> lines;
  void Add(const std::string& line) { lines.push_back(line); }
};

class RecordingPanel : public HostedPanel {
public:
  // The log is borrowed and must outlive the panel. The window is owned by the frame's window, so
  // the frame has to be created first.
  RecordingPanel(PanelKind kindA, CWnd* frame, Log* logA) : kind(kindA), log(logA) {
    window.CreateEx(0, nullptr, L"panel", WS_POPUP, 0, 0, 50, 50, frame ? frame->GetSafeHwnd() : nullptr,
                    nullptr);
    log->Add("make " + std::to_string(kind));
  }
  ~RecordingPanel() override { window.DestroyWindow(); }
  CWnd* Window() override { return &window; }
  void Bind(CPDFBook* book) override {
    log->Add("bind " + std::to_string(kind) + (book ? " book" : " none"));
  }
  void OnBookNotify(WPARAM code, LPARAM value) override {
    log->Add(std::to_string(kind) + " hears " + std::to_string(code) + "," + std::to_string(value));
  }

private:
  PanelKind kind;
  Log* log;
  CWnd window;
};

// Member order matters: the host is destroyed before the log and the frame that its panels use.
struct Host {
  CWnd frame;
  Log log;
  CPanelHost host{&frame};
  Host() {
    frame.CreateEx(0, nullptr, L"frame", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr);
    host.SetMaker([this](PanelKind kind, CWnd* owner) { return new RecordingPanel(kind, owner, &log); });
  }
  ~Host() {
    // Windows destroys owned windows along with their owner, so the panels go first and each
    // closes its own window.
    host.DestroyPanels();
    frame.DestroyWindow();
  }
  // Leaves all panels made and shown, with an empty log, so a test sees just what follows.
  void OpenAll() {
    for (int kind = 0; kind < kPanelCount; ++kind) host.OnPanelCommand(UINT(panelCommand(PanelKind(kind))));
    log.lines.clear();
  }
};

}  // namespace

TEST(PanelHost, ACommandMakesItsPanelOnceAndTogglesIt) {
  Host h;
  EXPECT_FALSE(h.host.OnPanelCommand(57611));
  EXPECT_TRUE(h.host.OnPanelCommand(23368));
  // Binding follows making at once, even with no book set, which the panel sees as null.
  EXPECT_EQ(h.log.lines, (std::vector<std::string>{"make 0", "bind 0 none"}));
  EXPECT_TRUE(h.host.IsShown(kPanelOutline));
  EXPECT_TRUE(h.host.OnPanelCommand(23368));
  EXPECT_FALSE(h.host.IsShown(kPanelOutline));
  EXPECT_TRUE(h.host.OnPanelCommand(23368));
  EXPECT_TRUE(h.host.IsShown(kPanelOutline));
  EXPECT_EQ(h.log.lines.size(), 2u) << "made or bound again";
  // A kind the maker cannot make yet: no panel, the command is not taken.
  h.host.SetMaker([](PanelKind, CWnd*) -> HostedPanel* { return nullptr; });
  // 33327 is the layers command, whose panel was not made before the maker was replaced, so the
  // host has to ask the new maker and gets null.
  EXPECT_FALSE(h.host.OnPanelCommand(33327));
  EXPECT_EQ(h.host.Panel(kPanelLayers), nullptr);
}

TEST(PanelHost, EachCodeReachesOnlyItsPanels) {
  Host h;
  h.OpenAll();
  struct Case {
    WPARAM code;
    std::vector<std::string> heard;
  } cases[] = {
      {1, {"2 hears 1,9"}},
      {2, {"2 hears 2,9"}},
      {4, {"2 hears 4,9"}},
      {5, {"2 hears 5,9"}},
      {256, {"2 hears 256,9"}},
      {7, {"3 hears 7,9"}},
      {11, {"4 hears 11,9"}},
      {12, {"4 hears 12,9"}},
      {50, {"5 hears 50,9"}},
      {51, {"6 hears 51,9"}},
      {6, {}},
      {3328, {}},
  };
  for (const Case& c : cases) {
    h.log.lines.clear();
    // The 9 is an arbitrary value that must reach the panel unchanged.
    h.host.OnBookNotify(c.code, 9);
    EXPECT_EQ(h.log.lines, c.heard) << c.code;
  }
  // Code 1 reaches the page strip only while it is shown.
  h.host.OnPanelCommand(32864);
  ASSERT_FALSE(h.host.IsShown(kPanelThumbnails));
  h.log.lines.clear();
  h.host.OnBookNotify(1, 9);
  h.host.OnBookNotify(2, 9);
  EXPECT_EQ(h.log.lines, (std::vector<std::string>{"2 hears 2,9"}));
}

TEST(PanelHost, AttachedAndDownloadedBooksBindEveryPanelAgain) {
  Host h;
  h.host.OnPanelCommand(23368);
  h.host.OnPanelCommand(33290);
  h.log.lines.clear();
  h.host.OnBookNotify(512, 0);
  // Just the two panels made so far are bound; a rebind makes no new ones.
  EXPECT_EQ(h.log.lines, (std::vector<std::string>{"bind 0 none", "bind 5 none"}));
  h.log.lines.clear();
  h.host.OnBookNotify(37, 0x7FFFFFFF);
  EXPECT_EQ(h.log.lines.size(), 2u);
  h.log.lines.clear();
  // A value of 50 is a download still under way: no panel is bound again, and none hears the code.
  h.host.OnBookNotify(37, 50);
  EXPECT_TRUE(h.log.lines.empty());
  EXPECT_FALSE(h.host.CanShowPanels());
}
