// The auto-play list over real rendition actions of a small document and a recording host.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/links/LinkAction.h"
#include "engine/document/links/LinkRendition.h"
#include "engine/document/links/MediaSubtitleInfo.h"
#include "layers/link/AutoPlayList.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

namespace {

// Rendition actions 10, 12, 14, ... over clips of the given content types (objects 11, 13, ...),
// with subtitle entries for the given pages.
class ActionDoc {
public:
  struct Clip {
    std::string type;
    std::vector<int> subtitlePages;
  };
  explicit ActionDoc(const std::vector<Clip>& clips) {
    PdfFixture pdf;
    pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
    for (size_t i = 0; i < clips.size(); ++i) {
      const int num = 10 + 2 * (int)i;
      std::string subtitles;
      for (size_t k = 0; k < clips[i].subtitlePages.size(); ++k) {
        subtitles += "<< /Range [" + std::to_string(k * 1000) + " " + std::to_string(k * 1000 + 999) +
                     "] /QuadPoints [0 10 10 10 0 0 10 0] >> ";
      }
      pdf.object(num, "<< /S /Rendition /OP 0 /AN 3 0 R /R " + std::to_string(num + 1) + " 0 R >>");
      pdf.object(num + 1, "<< /S /MR /C << /S /MCD /CT (" + clips[i].type + ") /D << /F (a) >> >>" +
                              (subtitles.empty() ? "" : " /TAVRO_SUBTITLES [" + subtitles + "]") + " >>");
    }
    file.reset(new TempFile(pdf.finishClassic("/Root 1 0 R")));
    doc.reset(new PdfDocument(new ByteString(file->path.c_str()), nullptr));
    for (size_t i = 0; i < clips.size(); ++i) {
      const int num = 10 + 2 * (int)i;
      PdfObject ref, value;
      ref.makeRef(num, 0);
      doc->getXRef()->fetch(num, 0, &value);
      LinkAction* action = LinkAction::parse(doc.get(), &value, &ref, nullptr, 1);
      value.release();
      EXPECT_NE(action, nullptr) << i;
      for (size_t k = 0; k < clips[i].subtitlePages.size(); ++k) {
        LinkAction::GetSubtitle(action, (int)k)->page = clips[i].subtitlePages[k];
      }
      actions.push_back(action);
    }
  }
  ~ActionDoc() {
    for (LinkAction* a : actions) ReleaseSharedObject(a);
  }
  std::vector<LinkAction*> actions;

private:
  std::unique_ptr<TempFile> file;
  std::unique_ptr<PdfDocument> doc;
};

class RecordingHost : public AutoPlayHost {
public:
  bool HasView() override { return view; }
  int PageCount() override { return pages; }
  void ScreenAnnots(int page, std::vector<AutoPlayScreen>* out) override {
    auto it = screens.find(page);
    if (it != screens.end()) *out = it->second;
  }
  bool IsPageVisible(int page) override { return spreadFirst <= page && page <= spreadLast; }
  void TurnToPage(int page) override {
    log.push_back("turn " + std::to_string(page));
    spreadFirst = spreadLast = page;
  }
  void GetSpreadPages(int* first, int* last) override {
    *first = spreadFirst;
    *last = spreadLast;
  }
  intptr_t Send(int code, intptr_t value) override {
    log.push_back("send " + std::to_string(code) + " " + std::to_string(value));
    return 0;
  }
  void Post(int code, intptr_t value) override {
    log.push_back("post " + std::to_string(code) + " " + std::to_string(value));
  }
  void SetWaitTimer(unsigned id) override {
    char text[32];
    std::snprintf(text, sizeof text, "timer 0x%08X", id);
    log.push_back(text);
  }
  void StopHostPlayers() override { log.push_back("stop players"); }

  std::string Log() {
    std::string out;
    for (const std::string& line : log) out += (out.empty() ? "" : ", ") + line;
    log.clear();
    return out;
  }

  bool view = true;
  int pages = 0;
  int spreadFirst = 1, spreadLast = 1;
  std::map<int, std::vector<AutoPlayScreen>> screens;
  std::vector<std::string> log;
};

std::string Entries(const CAutoPlayList& list) {
  std::string out;
  for (int i = 0; i < list.GetSize(); ++i) {
    const CAutoPlayListEntry* e = list.GetAt(i);
    out += (out.empty() ? "" : " ") + std::to_string(e->page) + ":" + std::to_string(e->media);
  }
  return out;
}

class AutoPlayListTest : public testing::Test {
protected:
  void SetUp() override { createRefCountLock(); }
};

TEST_F(AutoPlayListTest, EntriesOfEveryPage) {
  ActionDoc doc({{"audio/mpeg", {}}, {"video/mp4", {}}, {"application/x-mp3", {}}});
  LinkAction* audio = doc.actions[0];
  RecordingHost host;
  host.pages = 3;
  host.screens[2] = {{20, false, audio}};
  {
    CAutoPlayList list(&host);
    EXPECT_EQ(Entries(list), "1:0 2:20 3:0");
    EXPECT_EQ(list.GetAt(1)->action, audio);
    EXPECT_EQ(audio->refCount, 2);  // the entry's own reference
    EXPECT_EQ(list.currentIndex, -1);
    EXPECT_EQ(list.state, 0);
  }
  EXPECT_EQ(audio->refCount, 1);  // released once with the list

  // Disabled audio, a video and a screen without action give an empty entry; "mp3" in the
  // content type counts as audio.
  host.screens[2] = {{20, true, audio}, {21, false, doc.actions[1]}, {22, false, nullptr}};
  host.screens[3] = {{23, false, doc.actions[2]}};
  CAutoPlayList list(&host);
  EXPECT_EQ(Entries(list), "1:0 2:0 3:23");

  host.view = false;
  CAutoPlayList none(&host);
  EXPECT_EQ(none.GetSize(), 0);
}

TEST_F(AutoPlayListTest, StartSelectsTheSubtitleOfItsPageAndNextSkipsEarlyStarters) {
  // Page 3's audio has subtitles from page 1 to 4; page 4's begins on page 3.
  ActionDoc doc({{"audio/mp3", {1, 2, 3, 3, 4}}, {"audio/mp3", {3, 4}}});
  RecordingHost host;
  host.pages = 5;
  host.screens[3] = {{30, false, doc.actions[0]}};
  host.screens[4] = {{40, false, doc.actions[1]}};
  CAutoPlayList list(&host);
  ASSERT_EQ(Entries(list), "1:0 2:0 3:30 4:40 5:0");
  EXPECT_EQ(list.GetAt(2)->firstPage, 1);
  EXPECT_EQ(list.GetAt(2)->lastPage, 4);

  EXPECT_EQ(list.Start(3, false), 30);
  EXPECT_EQ(host.Log(), "turn 3, send 18 30");
  EXPECT_EQ(list.currentIndex, 2);
  EXPECT_EQ(list.state, 1);
  EXPECT_EQ(SelectedSubtitle(doc.actions[0]), 2);  // the first subtitle on page 3
  EXPECT_EQ(list.GetAt(3)->skip, 1);
  EXPECT_EQ(list.GetAt(4)->skip, 0);
  EXPECT_EQ(list.Start(4, false), 0);  // already playing
  EXPECT_EQ(list.IsCurrentMedia(30), 1);
  EXPECT_EQ(list.IsCurrentPageShown(), 1);

  // Next passes over page 4 and waits on page 5.
  EXPECT_EQ(list.Next(), 5);
  EXPECT_EQ(host.Log(), "turn 5, timer 0x06000005");
  EXPECT_EQ(AutoPlayTimerPage(AutoPlayTimerId(5)), 5);
  // Past the end: stopped, code 57.
  EXPECT_EQ(list.Next(), 0);
  EXPECT_EQ(host.Log(), "send 57 0");
  EXPECT_EQ(list.state, 0);
  EXPECT_EQ(list.Next(), 0);  // wrong state: nothing
  EXPECT_EQ(host.Log(), "");
}

TEST_F(AutoPlayListTest, PauseAndResume) {
  ActionDoc doc({{"audio/mp3", {}}, {"audio/mp3", {}}});
  RecordingHost host;
  host.pages = 5;
  host.screens[2] = {{20, false, doc.actions[0]}};
  host.screens[4] = {{40, false, doc.actions[1]}};
  CAutoPlayList list(&host);
  EXPECT_EQ(list.Pause(), 0);   // not playing
  EXPECT_EQ(list.Resume(), 0);  // no current entry
  list.Start(2, false);
  host.Log();
  EXPECT_EQ(list.Pause(), 20);
  EXPECT_EQ(host.Log(), "send 253 20");
  EXPECT_EQ(list.state, 2);
  // Resumed where it is shown: code 254 with the play record.
  EXPECT_EQ(list.Resume(), 20);
  EXPECT_EQ(list.state, 1);
  EXPECT_EQ(host.Log().rfind("send 254 ", 0), 0u);
  // Paused, then the reader turns to 4-5: it starts over at the spread's first page and says
  // that the earlier media stopped.
  list.Pause();
  host.Log();
  host.spreadFirst = 4;
  host.spreadLast = 5;
  EXPECT_EQ(list.Resume(), 40);
  EXPECT_EQ(host.Log(), "send 18 40, send 251 20");
  EXPECT_EQ(list.currentIndex, 3);
  // Stop posts code 20 for the current media, then 57.
  EXPECT_EQ(list.Stop(), 40);
  EXPECT_EQ(host.Log(), "post 20 40, send 57 0");
  // StopAll stops the window's players.
  list.Start(4, false);
  host.Log();
  list.StopAll();
  EXPECT_EQ(host.Log(), "stop players, send 57 0");
  EXPECT_EQ(list.SeekToMedia(20), 1);
  EXPECT_EQ(list.SetCurrentPage(3), 0);  // stopped
}

TEST_F(AutoPlayListTest, ResumeOfAWaitRestartsItsTimer) {
  RecordingHost host;
  host.pages = 2;
  CAutoPlayList list(&host);
  EXPECT_EQ(list.Start(1, false), 1);
  EXPECT_EQ(list.Pause(), 0);  // a wait has no media
  EXPECT_EQ(list.state, 2);
  host.Log();
  EXPECT_EQ(list.Resume(), 1);
  EXPECT_EQ(host.Log(), "timer 0x06000001");
}

}  // namespace
