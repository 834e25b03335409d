// The article and bookmark layers over a real book under Wine: reading a document's article
// threads bead by bead (the view record each bead sends, the page commands taken over while
// reading, the slide show, leaving reading), and the user tags' tabs, commands and files (the
// click and tooltip of a tab, Show and Hide All, export and import through the dialogs, the side
// file, the automatic save).
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "book/BookInternals.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "layers/CLayerArticle.h"
#include "layers/CLayerBookmark.h"
#include "layers/tools/tests/ToolsTestSupport.h"
#include "panels/document/CUserTagManager.h"
#include "platform/mfc/window/CCmdUI.h"
#include "services/files/FileUtils.h"
#include "services/settings/ViewerPreferences.h"
#include "shell/EngineSetup.h"
#include "engine/core/base/RefCountLock.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/PdfFixture.h"
#include "text/CPageViewInfo.h"

namespace {

// Three pages of 300 x 300 points and two article threads: "A" with beads 40 and 41 on page 1
// and 42 on page 2, "B" with 43 on page 2 and 44 on page 3. With flatBead, bead 44 has no width.
std::string ThreadsDocument(bool flatBead = false) {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R /Threads [30 0 R 31 0 R] >>");
  f.object(2, "<< /Type /Pages /Kids [12 0 R 14 0 R 16 0 R] /Count 3 >>");
  f.object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 1; i <= 3; ++i) {
    f.object(10 + 2 * i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents " +
                             std::to_string(11 + 2 * i) + " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
    f.stream(11 + 2 * i, "", "BT /F1 14 Tf 30 250 Td (Page " + std::to_string(i) + ") Tj ET");
  }
  f.object(30, "<< /Type /Thread /F 40 0 R /I << /Title (A) >> >>");
  f.object(31, "<< /Type /Thread /F 43 0 R /I << /Title (B) >> >>");
  auto bead = [&](int num, int thread, int next, int prev, int page, const std::string& rect) {
    f.object(num, "<< /Type /Bead /T " + std::to_string(thread) + " 0 R /N " + std::to_string(next) +
                      " 0 R /V " + std::to_string(prev) + " 0 R /P " + std::to_string(page) + " 0 R /R [" +
                      rect + "] >>");
  };
  bead(40, 30, 41, 42, 12, "20 150 280 290");
  bead(41, 30, 42, 40, 12, "20 10 140 140");
  bead(42, 30, 40, 41, 14, "150 10 290 140");
  bead(43, 31, 44, 44, 14, "20 150 280 290");
  bead(44, 31, 43, 43, 16, flatBead ? "100 40 100 260" : "40 40 260 260");
  return f.finishClassic("/Root 1 0 R");
}

// The fixture for the peer's look (kv_reading_layers_mutool), in the working folder.
TEST(ReadingLayersFixture, ThreadsDocumentIsWrittenForThePeer) {
  std::ofstream out("reading-threads.pdf", std::ios::binary);
  out << ThreadsDocument();
  EXPECT_TRUE(out.good());
}

struct ProbeUI : CCmdUI {
  explicit ProbeUI(UINT id) { m_nID = id; }
  void Enable(BOOL on) override { enabled = on ? 1 : 0; }
  void SetCheck(int check) override { checked = check; }
  int enabled = -1;
  int checked = -1;
};

class LayerCase : public ::testing::Test, public ToolTestBase {
protected:
  bool Command(UINT id) {
    const bool taken = host.stack.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
    Pump();
    return taken;
  }
  ProbeUI Update(UINT id) {
    ProbeUI ui(id);
    if (!host.stack.OnCmdMsg(id, static_cast<int>(CN_UPDATE_COMMAND_UI), &ui, nullptr)) ui.enabled = -2;
    return ui;
  }
  std::vector<LPARAM> Posted(WPARAM code) {
    std::vector<LPARAM> values;
    for (const ToolNotice& n : Codes(code))
      if (n.posted) values.push_back(n.value);
    return values;
  }
  void Clear() {
    Pump();
    host.notices.clear();
    host.shownViews.clear();
    host.commands.clear();
  }
};

// --- article reading ---

class ArticleLayer : public LayerCase {
protected:
  void OpenThreads(bool flatBead = false, int viewMode = 4) {
    ASSERT_TRUE(Open(ThreadsDocument(flatBead), viewMode));
    ASSERT_TRUE(book->HasArticles());
    layer = new CLayerArticle(L"ignored", book, &host);
    host.stack.Add(layer);
    Clear();
  }
  void TearDown() override { Close(); }
  // The bead shown last: its page, object number, and the view record sent for it.
  void ExpectBead(int page, int objNum, double x1, double y1, double x2, double y2) {
    EXPECT_EQ(book->GetViewMode(), 0);
    EXPECT_EQ(book->GetCurrentPage(), page);
    EXPECT_EQ(book->GetArticleBeadObject(), objNum);
    ASSERT_FALSE(host.shownViews.empty());
    const CPageViewInfo& info = host.shownViews.back();
    const double rect[4] = {x1, y1, x2, y2};
    EXPECT_EQ(info.page, page);
    EXPECT_FLOAT_EQ(info.centerX, static_cast<float>((x1 + x2) / 2));
    EXPECT_FLOAT_EQ(info.centerY, static_cast<float>((y1 + y2) / 2));
    EXPECT_EQ(info.zoom, book->GetFitRectZoom(rect));
    EXPECT_GT(info.zoom, 0);
    EXPECT_EQ(info.zoomMode, 1);
    // Sent, not posted: the record lives only for the send.
    ASSERT_FALSE(Codes(kBookShowViewInfo).empty());
    EXPECT_FALSE(Codes(kBookShowViewInfo).back().posted);
  }
  CLayerArticle* layer = nullptr;
};

TEST_F(ArticleLayer, ReadArticleShowsTheFirstBeadAndThePageCommandsWalkTheBeads) {
  OpenThreads();
  EXPECT_EQ(layer->GetName(), CString(L"ARTICLE"));
  EXPECT_EQ(layer->RememberedViewMode(), 4);
  // Outside reading the page commands and the slide show are the host's.
  for (UINT id : {32771u, 32772u, 32796u, 32797u, 313u, 314u, 32818u}) {
    EXPECT_FALSE(Command(id)) << id;
    EXPECT_EQ(Update(id).enabled, -2) << id;
  }
  EXPECT_EQ(book->GetViewMode(), 4);

  layer->Restart();
  Pump();
  ExpectBead(1, 40, 20, 150, 280, 290);
  EXPECT_EQ(layer->Position(), (kv::layers::BeadPosition{0, 0}));

  struct Step {
    UINT command;
    int page, objNum;
    double x1, y1, x2, y2;
  };
  const Step walk[] = {
      {32772, 1, 41, 20, 10, 140, 140},   // next page
      {314, 2, 42, 150, 10, 290, 140},    // next page, the reader's id
      {32797, 2, 43, 20, 150, 280, 290},  // last page: bead 0 of the next article
      {32772, 3, 44, 40, 40, 260, 260},
      {32796, 1, 40, 20, 150, 280, 290},  // first page: bead 0 of the previous article
  };
  for (const Step& s : walk) {
    host.shownViews.clear();
    EXPECT_EQ(Update(s.command).enabled, 1) << s.command;
    EXPECT_TRUE(Command(s.command)) << s.command;
    ExpectBead(s.page, s.objNum, s.x1, s.y1, s.x2, s.y2);
  }
  // On the last bead of an article "Next Page" is disabled and does nothing; "Previous Page" and
  // "First Page" are disabled at the start.
  ASSERT_TRUE(Command(32772));
  ASSERT_TRUE(Command(32772));
  EXPECT_EQ(layer->Position(), (kv::layers::BeadPosition{0, 2}));
  host.shownViews.clear();
  EXPECT_EQ(Update(32772).enabled, 0);
  EXPECT_TRUE(Command(32772));
  EXPECT_TRUE(host.shownViews.empty());
  EXPECT_EQ(layer->Position(), (kv::layers::BeadPosition{0, 2}));
  ASSERT_TRUE(Command(32797));
  EXPECT_EQ(Update(32797).enabled, 0) << "no article after the last";
  ASSERT_TRUE(Command(32796));
  EXPECT_EQ(Update(32771).enabled, 0);
  EXPECT_EQ(Update(32796).enabled, 0);
  EXPECT_TRUE(host.commands.empty()) << "nothing reached the host's own page commands";
}

TEST_F(ArticleLayer, ReadArticleWhileReadingPostsTheRememberedViewCommand) {
  struct Case {
    int viewMode;
    UINT command;
  };
  for (const Case c : {Case{4, 32860}, Case{2, 32804}, Case{3, 32859}, Case{1, 32803}}) {
    OpenThreads(false, c.viewMode);
    layer->Restart();
    Pump();
    ASSERT_EQ(book->GetViewMode(), 0);
    host.commands.clear();
    layer->Restart();
    Pump();
    EXPECT_EQ(host.commands, std::vector<UINT>{c.command}) << c.viewMode;
    // The host's view command ends reading; the layer's commands close again.
    book->SetViewMode(c.viewMode);
    EXPECT_FALSE(Command(32772));
    Close();
  }
}

TEST_F(ArticleLayer, ClosingTheBookOrLosingTheBeadEndsReading) {
  OpenThreads();
  layer->Restart();
  Pump();
  ASSERT_EQ(book->GetViewMode(), 0);
  layer->OnViewNotify(kBookClosing, 0);
  EXPECT_EQ(book->GetViewMode(), 4);

  // Back from the full-screen reader: the bead the book shows is found again.
  layer->Restart();
  ASSERT_TRUE(Command(32797));
  Clear();
  layer->OnViewNotify(kBookReaderShowChildren, 0);
  Pump();
  EXPECT_EQ(layer->Position(), (kv::layers::BeadPosition{1, 0}));
  ExpectBead(2, 43, 20, 150, 280, 290);
  EXPECT_TRUE(host.commands.empty());
  // A bead that no longer exists leaves reading for single page.
  const double rect[4] = {0, 0, 10, 10};
  book->SetArticleBead(rect, 999);
  Clear();
  layer->OnViewNotify(kBookReaderShowChildren, 0);
  Pump();
  EXPECT_EQ(host.commands, std::vector<UINT>{32803});
  EXPECT_EQ(layer->Position(), (kv::layers::BeadPosition{-1, -1}));
  EXPECT_TRUE(host.shownViews.empty());
  // A failed open while reading restores the remembered mode too; 1793 outside reading does nothing.
  book->SetViewMode(0);
  layer->OnViewNotify(kBookOpenFailed, 0);
  EXPECT_EQ(book->GetViewMode(), 4);
  Clear();
  layer->OnViewNotify(kBookReaderShowChildren, 0);
  Pump();
  EXPECT_TRUE(host.commands.empty());
}

TEST_F(ArticleLayer, TheSlideShowStepsThroughTheBeadsOfOneArticle) {
  OpenThreads();
  g_viewerPreferences.SlideShowInterval = 60000;  // the test ticks it itself
  layer->Restart();
  Pump();
  EXPECT_EQ(Update(32818).enabled, 1);
  EXPECT_EQ(Update(32818).checked, 0);
  ASSERT_TRUE(Command(32818));
  const UINT_PTR timer = layer->SlideTimer();
  ASSERT_NE(timer, 0u);
  EXPECT_EQ(Update(32818).checked, 1);
  EXPECT_FALSE(layer->OnTimer(timer + 1)) << "another timer";

  // Without repetition the show ends after the last bead of the article.
  g_viewerPreferences.SlideShowRepeat = 0;
  std::vector<int> shown;
  for (int tick = 0; tick < 4 && layer->SlideTimer(); ++tick) {
    EXPECT_TRUE(layer->OnTimer(layer->SlideTimer()));
    shown.push_back(book->GetArticleBeadObject());
  }
  EXPECT_EQ(shown, (std::vector<int>{41, 42, 42}));
  EXPECT_EQ(layer->SlideTimer(), 0u);

  // With repetition it starts again at bead 0 of the same article, never the next article.
  g_viewerPreferences.SlideShowRepeat = 1;
  ASSERT_TRUE(Command(32796));  // nothing before article 0: stays
  ASSERT_TRUE(Command(32818));
  shown.clear();
  for (int tick = 0; tick < 5; ++tick) {
    ASSERT_NE(layer->SlideTimer(), 0u);
    EXPECT_TRUE(layer->OnTimer(layer->SlideTimer()));
    shown.push_back(book->GetArticleBeadObject());
  }
  EXPECT_EQ(shown, (std::vector<int>{40, 41, 42, 40, 41}));
  // The slide command stops it; so do Deselect, Reset and Attach.
  ASSERT_TRUE(Command(32818));
  EXPECT_EQ(layer->SlideTimer(), 0u);
  ASSERT_TRUE(Command(32818));
  layer->Deselect();
  EXPECT_EQ(layer->SlideTimer(), 0u);
  ASSERT_TRUE(Command(32818));
  layer->Reset();
  EXPECT_EQ(layer->SlideTimer(), 0u);
  EXPECT_EQ(layer->Position(), (kv::layers::BeadPosition{-1, -1}));
  book->SetViewMode(4);
  layer->Restart();
  ASSERT_TRUE(Command(32818));
  layer->Attach(book, &host);
  EXPECT_EQ(layer->SlideTimer(), 0u);
  // The show needs reading.
  book->SetViewMode(4);
  layer->Restart();
  ASSERT_TRUE(Command(32797));
  EXPECT_EQ(Update(32818).enabled, 1);
  book->SetViewMode(1);
  EXPECT_FALSE(Command(32818));
  EXPECT_EQ(layer->SlideTimer(), 0u);
}

TEST_F(ArticleLayer, ABeadWithoutWidthShowsItsPageWhole) {
  OpenThreads(true);
  layer->Restart();
  ASSERT_TRUE(Command(32797));
  Clear();
  ASSERT_TRUE(Command(32772));
  ExpectBead(3, 44, 0, 0, 300, 300);
}

TEST_F(ArticleLayer, ABookWithoutArticlesKeepsItsViewMode) {
  ASSERT_TRUE(Open(TextDocument(2), 2));
  ASSERT_FALSE(book->HasArticles());
  layer = new CLayerArticle(nullptr, book, &host);
  host.stack.Add(layer);
  Clear();
  layer->Restart();
  Pump();
  EXPECT_EQ(book->GetViewMode(), 2);
  EXPECT_TRUE(host.shownViews.empty());
  EXPECT_FALSE(Command(32772));
  EXPECT_FALSE(Command(32818));
  // Without a book the layer does nothing at all.
  CLayerArticle alone(nullptr, nullptr, nullptr);
  alone.Restart();
  alone.ShowBead();
  EXPECT_EQ(alone.OnViewNotify(kBookClosing, 0), 0);
  EXPECT_EQ(alone.RememberedViewMode(), 1);
}

// --- bookmarks ---

std::string ReadFile(const std::wstring& path) {
  std::ifstream in(CStringToUtf8(path.c_str()), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Exists(const CString& path) { return ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// Dialogs that answer from the test.
struct ScriptedDialogs : BookmarkFileDialogs {
  bool ChooseSaveFile(CWnd*, const CString& title, const CString& filter, const CString& extension,
                      CString* path) override {
    log.push_back(L"save:" + std::wstring(title) + L"|" + std::wstring(filter) + L"|" +
                  std::wstring(extension));
    if (save.empty()) return false;
    *path = save.c_str();
    return true;
  }
  bool ChooseOpenFiles(CWnd*, const CString& title, const CString&, const CString&,
                       std::vector<CString>* paths) override {
    log.push_back(L"open:" + std::wstring(title));
    if (open.empty()) return false;
    for (const std::wstring& p : open) paths->push_back(p.c_str());
    return true;
  }
  bool IsProtectedMode() override { return protectedMode; }
  HANDLE ShowProtectedSaveDialog(HWND, const CString&, const CString& extension, LPWSTR path) override {
    log.push_back(L"protected:" + std::wstring(extension));
    wcscpy(path, L"C:\\chosen.bmk");
    return reinterpret_cast<HANDLE>(0x1234);
  }
  int SaveProtectedFile(HANDLE state, LPCWSTR path) override {
    handedOver = path;
    handedText = ReadFile(path);
    return state == reinterpret_cast<HANDLE>(0x1234);
  }
  int CancelProtectedSave(HANDLE) override {
    log.push_back(L"cancel");
    return 1;
  }
  std::wstring save;
  std::vector<std::wstring> open;
  bool protectedMode = false;
  std::wstring handedOver;
  std::string handedText;
  std::vector<std::wstring> log;
};

class BookmarkLayer : public LayerCase {
protected:
  void SetUp() override {
    g_strCurrentBookKey = L"ReadingLayersTest";
    ASSERT_TRUE(Open(TextDocument(4), 1));
    tags = book->GetUserTags();
    ASSERT_NE(tags, nullptr);
    tags->RemoveTag(-1);
    tags->SetDrawTags(true);
    layer = new CLayerBookmark(L"ignored", book, &host);
    host.stack.Add(layer);
    SetBookmarkFileDialogs(&dialogs);
    sidePath = layer->GetSideFilePath();
    ::SetFileAttributesW(sidePath, FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(sidePath);
    Clear();
  }
  void TearDown() override {
    SetBookmarkFileDialogs(nullptr);
    if (book) ::SetFileAttributesW(book->GetFilePath(), FILE_ATTRIBUTE_NORMAL);
    Close();
    ::DeleteFileW(sidePath);
  }
  CPageViewInfo* AddTag(int page, const wchar_t* title, float cx = 0, float cy = 0) {
    CPageViewInfo* tag = CPageViewInfo::Create();
    tag->page = page;
    tag->centerX = cx;
    tag->centerY = cy;
    tags->AddTag(tag, title, 0x0000FF);
    return tag;
  }
  // A client point on the tag's tab, found by asking the book along the page's edges.
  bool PointOnTab(CPageViewInfo* tag, POINT* at) {
    // The tabs lie in a ring along the page's edges; each hit test asks the host for the scroll
    // position, so the ring is sampled every third pixel.
    RECT page = book->GetPageLayoutRect(book->GetCurrentPage());
    for (int y = page.top - 30; y <= page.bottom + 30; y += 3)
      for (int x = page.left - 30; x <= page.right + 30; x += 3) {
        if (x > page.left + 20 && x < page.right - 20 && y > page.top + 20 && y < page.bottom - 20) continue;
        if (book->HitTestUserTag(x, y) == tag) {
          *at = POINT{x, y};
          return true;
        }
      }
    return false;
  }
  CUserTagManager* tags = nullptr;
  CLayerBookmark* layer = nullptr;
  ScriptedDialogs dialogs;
  CString sidePath;
};

TEST_F(BookmarkLayer, AClickOnATabTurnsToItsPageAndATabShowsItsTitle) {
  EXPECT_EQ(layer->GetName(), CString(L"BOOKMARK"));
  AddTag(1, L"First");
  CPageViewInfo* second = AddTag(3, L"Third page");
  POINT at{};
  ASSERT_TRUE(PointOnTab(second, &at));
  EXPECT_TRUE(layer->OnLButtonDown(MK_LBUTTON, at));
  Pump();
  EXPECT_EQ(book->GetCurrentPage(), 3);
  EXPECT_EQ(Posted(kBookUserTagsChanged), std::vector<LPARAM>{0x500001});

  ASSERT_TRUE(PointOnTab(second, &at));
  TOOLINFOW info = {};
  info.cbSize = sizeof info;
  info.uFlags = TTF_IDISHWND;
  const int id = layer->OnToolHitTest(at, &info);
  EXPECT_EQ(id, static_cast<int>(reinterpret_cast<INT_PTR>(second)));
  EXPECT_EQ(info.hwnd, host.m_hWnd);
  EXPECT_EQ(info.uId, reinterpret_cast<UINT_PTR>(second));
  EXPECT_EQ(info.uFlags, 0x80u);
  ASSERT_NE(info.lpszText, nullptr);
  EXPECT_STREQ(info.lpszText, L"Third page");
  free(info.lpszText);
  EXPECT_EQ(info.rect.left, at.x - 50);
  EXPECT_EQ(info.rect.top, at.y - 50);
  EXPECT_EQ(info.rect.right, at.x + 50);
  EXPECT_EQ(info.rect.bottom, at.y + 50);
  const RECT page = book->GetPageLayoutRect(3);
  const POINT inside = {(page.left + page.right) / 2, (page.top + page.bottom) / 2};
  EXPECT_EQ(layer->OnToolHitTest(inside, &info), -1) << "inside the page";
  EXPECT_FALSE(layer->OnLButtonDown(MK_LBUTTON, inside));

  // Hidden tabs take no click and show no tip; Show All is enabled then, Hide All not.
  EXPECT_EQ(Update(CLayerBookmark::kShowAll).enabled, 0);
  EXPECT_EQ(Update(CLayerBookmark::kHideAll).enabled, 1);
  ASSERT_TRUE(Command(CLayerBookmark::kHideAll));
  EXPECT_FALSE(tags->GetDrawTags());
  Clear();
  book->GoToPage(3, false);
  EXPECT_FALSE(layer->OnLButtonDown(MK_LBUTTON, at));
  EXPECT_EQ(layer->OnToolHitTest(at, &info), -1);
  Pump();
  EXPECT_TRUE(Posted(kBookUserTagsChanged).empty());
  EXPECT_EQ(Update(CLayerBookmark::kShowAll).enabled, 1);
  EXPECT_EQ(Update(CLayerBookmark::kHideAll).enabled, 0);
  ASSERT_TRUE(Command(CLayerBookmark::kShowAll));
  EXPECT_TRUE(tags->GetDrawTags());
}

TEST_F(BookmarkLayer, ExportWritesTheTagsAndImportAddsThoseOfUntaggedPages) {
  EXPECT_EQ(Update(CLayerBookmark::kExport).enabled, 0) << "no tags";
  EXPECT_EQ(Update(CLayerBookmark::kImport).enabled, 1);
  AddTag(1, L"One", 312.75f, 88.5f);
  AddTag(2, L"Two");
  AddTag(4, L"Four");
  const std::string exported = dir.path("three.bmk");
  dialogs.save = std::wstring(exported.begin(), exported.end());
  EXPECT_EQ(Update(CLayerBookmark::kExport).enabled, 1);
  ASSERT_TRUE(Command(CLayerBookmark::kExport));
  ASSERT_EQ(dialogs.log.size(), 1u);
  EXPECT_EQ(dialogs.log[0], L"save:Export Bookmarks|Tavro Reader Bookmark File(*.bmk)|*.bmk|||bmk");
  const std::string text = ReadFile(dialogs.save);
  ASSERT_EQ(text.rfind("Count=3\r\nTitleU=One\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("CenterPos=312750,88500\r\n"), std::string::npos);
  int lines = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, 1 + 3 * 9);

  // Into a book that has a tag on page 2 already: two are added, and the tags are reloaded.
  tags->RemoveTag(-1);
  AddTag(2, L"Mine");
  Clear();
  dialogs.open = {dialogs.save};
  ASSERT_TRUE(Command(CLayerBookmark::kImport));
  ASSERT_EQ(tags->GetTagCount(), 3);
  EXPECT_EQ(tags->GetTag(0)->title, L"Mine");
  EXPECT_EQ(tags->GetTag(1)->page, 1);
  EXPECT_FLOAT_EQ(tags->GetTag(1)->centerX, 312.75f);
  EXPECT_FLOAT_EQ(tags->GetTag(1)->centerY, 88.5f);
  EXPECT_EQ(tags->GetTag(2)->page, 4);
  EXPECT_TRUE(tags->GetModified());
  EXPECT_TRUE(book->IsModified());
  EXPECT_EQ(Posted(kBookUserTagsChanged), std::vector<LPARAM>{0x600000});
  // A cancelled import adds nothing and posts nothing once the list is in step.
  dialogs.open.clear();
  Clear();
  ASSERT_TRUE(Command(CLayerBookmark::kImport));
  EXPECT_EQ(tags->GetTagCount(), 3);
  EXPECT_TRUE(Posted(kBookUserTagsChanged).empty());
}

TEST_F(BookmarkLayer, TheProtectedModeExportHandsOverATemporaryFile) {
  AddTag(2, L"Two");
  dialogs.protectedMode = true;
  ASSERT_TRUE(Command(CLayerBookmark::kExport));
  ASSERT_EQ(dialogs.log, std::vector<std::wstring>{L"protected:bmk"});
  ASSERT_FALSE(dialogs.handedOver.empty());
  EXPECT_EQ(dialogs.handedOver.substr(dialogs.handedOver.size() - 4), L".bmk");
  EXPECT_EQ(dialogs.handedText.rfind("Count=1\r\nTitleU=Two\r\n", 0), 0u);
}

TEST_F(BookmarkLayer, TagChangesRewriteTheSideFileAndRemovingTheLastDeletesIt) {
  EXPECT_NE(std::wstring(sidePath).find(L"\\DorvanConfig\\ReadingLayersTest\\tools.bookmark.bmk"),
            std::wstring::npos)
      << std::wstring(sidePath);
  AddTag(2, L"Two");
  for (LPARAM kind : {0x200000, 0x300000, 0x400000}) {
    ::DeleteFileW(sidePath);
    layer->OnViewNotify(kBookUserTagsChanged, kind + 0);
    EXPECT_EQ(ReadFile(std::wstring(sidePath)).rfind("Count=1\r\nTitleU=Two\r\n", 0), 0u) << kind;
  }
  // Other events leave it; a page event asks the panel to follow.
  ::DeleteFileW(sidePath);
  layer->OnViewNotify(kBookUserTagsChanged, 0x100000);
  layer->OnViewNotify(kBookUserTagsChanged, 0x600000);
  EXPECT_FALSE(Exists(sidePath));
  layer->OnViewNotify(kBookUserTagsChanged, 0x100000);  // the tag's page
  EXPECT_EQ(book->GetCurrentPage(), 2);
  Clear();
  layer->OnViewNotify(kBookShowPage, 3);
  layer->OnViewNotify(kBookPageChanged, 3);
  Pump();
  EXPECT_EQ(Posted(kBookUserTagsChanged), (std::vector<LPARAM>{0xFFFF, 0xFFFF}));

  layer->OnViewNotify(kBookUserTagsChanged, 0x200000);
  ASSERT_TRUE(Exists(sidePath));
  tags->RemoveTag(0);
  layer->OnViewNotify(kBookUserTagsChanged, 0x300000);
  EXPECT_FALSE(Exists(sidePath));

  // Attaching the book loads the side file and merges its tags; then the panel is told.
  AddTag(1, L"One");
  AddTag(3, L"Three");
  layer->SaveSideFile(sidePath);
  tags->RemoveTag(-1);
  AddTag(3, L"Kept");
  Clear();
  layer->OnViewNotify(kBookAttached, 0);
  Pump();
  ASSERT_EQ(tags->GetTagCount(), 2);
  EXPECT_EQ(tags->GetTag(1)->title, L"One");
  EXPECT_EQ(Posted(kBookUserTagsChanged), (std::vector<LPARAM>{0xFFFF, 0x600000}));
  // Once the download is handled the same happens; an earlier download state does nothing.
  tags->RemoveTag(1);
  Clear();
  layer->OnViewNotify(kBookDownloadState, 5);
  Pump();
  EXPECT_EQ(tags->GetTagCount(), 1);
  layer->OnViewNotify(kBookDownloadState, kDownloadCompleteDelivered);
  Pump();
  EXPECT_EQ(tags->GetTagCount(), 2);
}

TEST_F(BookmarkLayer, AutoSaveSavesAWritableDocumentInPlaceAndLeavesAReadOnlyOne) {
  // The preference as the program reads it: from the viewer's settings key.
  const CString savedKey = g_strViewerSettingsKey;
  g_strViewerSettingsKey = L"SOFTWARE\\KaviroTests\\ReadingLayers\\Settings";
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, g_strViewerSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD on = 1;
  ::RegSetValueExW(key, L"AutoSaveBookmark", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on);
  ::RegCloseKey(key);
  LoadViewerPreferences();
  g_viewerPreferences.DeviceResolution = 96;
  ASSERT_EQ(g_viewerPreferences.AutoSaveBookmark, 1);
  ::RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\KaviroTests\\ReadingLayers");
  g_strViewerSettingsKey = savedKey;

  const CString file = book->GetFilePath();
  const std::string before = ReadFile(std::wstring(file));
  // Read-only: left as it is, the book stays modified.
  ::SetFileAttributesW(file, FILE_ATTRIBUTE_READONLY);
  // A tag as the bookmark panel adds it: mirrored into the document's bookmark list.
  AddTag(2, L"Two");
  ASSERT_GT(tags->SyncToBookmarkList(book->GetBookmarkList()), 0);
  tags->SetModified(true);
  layer->OnViewNotify(kBookUserTagsChanged, 0x200000);
  EXPECT_TRUE(book->IsModified());
  EXPECT_TRUE(tags->GetModified());
  EXPECT_EQ(ReadFile(std::wstring(file)), before);
  // Writable: saved in place.
  ::SetFileAttributesW(file, FILE_ATTRIBUTE_NORMAL);
  layer->OnViewNotify(kBookUserTagsChanged, 0x400000);
  EXPECT_FALSE(tags->GetModified());
  EXPECT_FALSE(book->IsModified());
  EXPECT_NE(ReadFile(std::wstring(file)), before);
  // In protected mode a local document is not saved.
  dialogs.protectedMode = true;
  AddTag(3, L"Three");
  ASSERT_GT(tags->SyncToBookmarkList(book->GetBookmarkList()), 0);
  tags->SetModified(true);
  const std::string saved = ReadFile(std::wstring(file));
  layer->OnViewNotify(kBookUserTagsChanged, 0x200000);
  EXPECT_TRUE(book->IsModified());
  EXPECT_EQ(ReadFile(std::wstring(file)), saved);
}

// A document opened from the loopback server: with "AutoSaveBookmark" a tag change writes the tags
// to the annotation folder under the document's key, from which a new attach reads them again.
TEST(BookmarkLayerUrl, ADocumentFromTheServerKeepsItsTagsInTheAnnotationFolder) {
  if (!httptest::available()) GTEST_SKIP() << "not run under the test server";
  const int port = httptest::start("plain=3");
  ASSERT_GT(port, 0);
  CToolsTestApp app;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  createRefCountLock();
  CToolTestHost host;
  ASSERT_TRUE(host.Make(600, 900));
  const kv::settings::ViewerPreferenceRecord saved = g_viewerPreferences;
  g_viewerPreferences.AutoSaveBookmark = 1;
  std::unique_ptr<CPDFBook> book(CPDFBook::Create());
  Internals(book.get()).view->host = host.m_hWnd;
  const std::string url = httptest::url(port, "/plain.pdf");
  ASSERT_EQ(book->OpenURL(CString(url.c_str()), nullptr, false, L"", nullptr, 1, 2), 1);
  ASSERT_EQ(book->GetStreamState(), kBookStreamLocal) << "downloaded whole";
  CUserTagManager* tags = book->GetUserTags();
  ASSERT_NE(tags, nullptr);
  auto* layer = new CLayerBookmark(nullptr, book.get(), &host);
  host.stack.Add(layer);
  const CString urlPath = GetUrlBookmarkPath(book.get());
  EXPECT_NE(std::wstring(urlPath).find(L"\\Annotation\\"), std::wstring::npos) << std::wstring(urlPath);
  ::DeleteFileW(urlPath);

  CPageViewInfo* tag = CPageViewInfo::Create();
  tag->page = 2;
  tags->AddTag(tag, L"Two", 0x00FF00);
  tags->SetModified(true);
  layer->OnViewNotify(kBookUserTagsChanged, 0x200000);
  EXPECT_FALSE(tags->GetModified());
  EXPECT_EQ(ReadFile(std::wstring(urlPath)).rfind("Count=1\r\nTitleU=Two\r\n", 0), 0u)
      << std::wstring(urlPath);
  // Attached again, the tags come back from that file.
  tags->RemoveTag(-1);
  layer->OnViewNotify(kBookAttached, 0);
  ASSERT_EQ(tags->GetTagCount(), 1);
  EXPECT_EQ(tags->GetTag(0)->title, L"Two");

  ::DeleteFileW(urlPath);
  host.stack.DeleteLayers();
  book->Close(false);
  Internals(book.get()).view->host = nullptr;
  book.reset();
  host.DestroyWindow();
  g_viewerPreferences = saved;
  httptest::kill(port);
}

}  // namespace
