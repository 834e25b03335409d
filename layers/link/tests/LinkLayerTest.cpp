// The link layer over a real book under Wine: the page triggers of the annotations as the shown
// spread and the visible pages change, a click on a link (its action after a release on it, only
// its mouse-down action after a release elsewhere), and auto play over a book without audio.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "annotations/editor/CPDFAnnotEditor.h"
#include "book/BookInternals.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "engine/core/base/ByteString.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/links/LinkDest.h"
#include "engine/document/links/LinkNavigation.h"
#include "engine/document/links/MediaPlayParams.h"
#include "layers/link/CLayerLink.h"
#include "media/MediaPlayerManager.h"
#include "platform/mfc/gdi/CDC.h"
#include "layers/tools/tests/ToolsTestSupport.h"
#include "platform/mfc/window/CCmdUI.h"
#include "tests/support/PdfFixture.h"

namespace {

// The state a menu item would take.
class RecordingCmdUI : public CCmdUI {
public:
  void Enable(BOOL on) override { enabled = on != FALSE; }
  void SetCheck(int check) override { checked = check; }
  bool enabled = false;
  int checked = -1;
};

std::string Named(const std::string& name) { return "<< /S /Named /N /" + name + " >>"; }

// Pages of 300 x 300 points; each page N has a square whose triggers run the named actions
// poN, pcN, pvN and piN, and page 1 a link with highlight mode `mode` to page 3 (its mouse-down
// action d1) in the box 50 50 150 150.
std::string TriggerDocument(int pages, const std::string& mode = "P") {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 1; i <= pages; ++i) kids += std::to_string(10 * i) + " 0 R ";
  f.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  for (int i = 1; i <= pages; ++i) {
    const std::string n = std::to_string(i), page = std::to_string(10 * i);
    std::string annots = std::to_string(10 * i + 1) + " 0 R";
    if (i == 1) annots += " 5 0 R";
    f.object(10 * i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [" + annots + "] >>");
    f.object(10 * i + 1, "<< /Type /Annot /Subtype /Square /Rect [200 200 220 220] /P " + page +
                             " 0 R /AA << /PO " + Named("po" + n) + " /PC " + Named("pc" + n) + " /PV " +
                             Named("pv" + n) + " /PI " + Named("pi" + n) + " >> >>");
  }
  f.object(5, "<< /Type /Annot /Subtype /Link /Rect [50 50 150 150] /P 10 0 R /Border [0 0 0] /H /" + mode +
                  " /Dest [30 0 R /Fit] /AA << /D " + Named("d1") + " >> >>");
  return f.finishClassic("/Root 1 0 R");
}

class LinkLayerTest : public testing::Test, public ToolTestBase {
protected:
  bool OpenBook(int pages, int viewMode) {
    if (!Open(TriggerDocument(pages), viewMode)) return false;
    book->mode = kBookModeText;  // named actions the book does not know go to the host
    layer = new CLayerLink(nullptr, book, &host);
    layer->Attach(book, &host);
    host.notices.clear();
    return true;
  }
  void TearDown() override {
    if (layer) {
      layer->Shutdown(true);
      delete layer;
    }
    Close();
  }
  // The named actions the host was handed since the last call, in order.
  std::string Fired() {
    std::string out;
    for (const ToolNotice& n : host.notices) {
      if (n.code != kBookHostAction) continue;
      ByteString* name = reinterpret_cast<LinkNamed*>(n.value)->getName();
      out += (out.empty() ? "" : " ") + std::string(name->data, name->length);
    }
    host.notices.clear();
    return out;
  }
  CLayerLink* layer = nullptr;
};

TEST_F(LinkLayerTest, SpreadTriggersInTwoPageView) {
  ASSERT_TRUE(OpenBook(6, 2));
  book->GoToPage(2, false);
  layer->OnViewNotify(kBookPageChanged, 2);
  int first = 0, last = 0;
  book->GetSpreadPages(&first, &last);
  ASSERT_EQ(first, 2);
  ASSERT_EQ(last, 3);
  EXPECT_EQ(Fired(), "po2 po3");
  book->GoToPage(4, false);
  layer->OnViewNotify(kBookPageChanged, 4);
  EXPECT_EQ(Fired(), "pc2 pc3 po4 po5");
  layer->OnViewNotify(kBookPageChanged, 4);  // the same spread again fires nothing
  EXPECT_EQ(Fired(), "");
}

TEST_F(LinkLayerTest, VisibleTriggersAfterScrollingInOneColumn) {
  ASSERT_TRUE(OpenBook(8, 3));
  layer->OnViewNotify(258, 0);
  int first = 0, last = 0;
  book->GetVisiblePageRange(&first, &last);
  std::string expected;
  for (int p = first; p <= last; ++p) expected += (expected.empty() ? "pv" : " pv") + std::to_string(p);
  EXPECT_EQ(Fired(), expected);
  book->GoToPage(6, false);
  Pump();
  host.notices.clear();
  int newFirst = 0, newLast = 0;
  book->GetVisiblePageRange(&newFirst, &newLast);
  ASSERT_GT(newFirst, last) << "the pages did not scroll apart";
  layer->OnViewNotify(258, 0);
  expected.clear();
  for (int p = first; p <= last; ++p) expected += (expected.empty() ? "pi" : " pi") + std::to_string(p);
  for (int p = newFirst; p <= newLast; ++p) expected += " pv" + std::to_string(p);
  EXPECT_EQ(Fired(), expected);
}

TEST_F(LinkLayerTest, AClickRunsTheLinkAndAReleaseElsewhereOnlyItsMouseDown) {
  ASSERT_TRUE(OpenBook(4, 1));
  book->GoToPage(1, false);
  const POINT at = OnPage(1, 100, 100), away = OnPage(1, 250, 30);
  host.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  EXPECT_TRUE(layer->OnLButtonDown(MK_LBUTTON, at));
  Pump();
  // The book hands the link's destination (page object 30, page 3) to its host.
  std::vector<ToolNotice> goTo = Codes(kBookGoToDest);
  ASSERT_EQ(goTo.size(), 1u);
  const LinkDest* dest = reinterpret_cast<const LinkDest*>(goTo[0].value);
  EXPECT_EQ(dest->isPageRef() ? dest->getPageRef().num : dest->getPageNum(), 30);
  EXPECT_EQ(Fired(), "d1");

  book->GoToPage(1, false);
  Pump();
  host.notices.clear();
  host.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(away.x, away.y));
  host.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(away.x, away.y));
  EXPECT_TRUE(layer->OnLButtonDown(MK_LBUTTON, at));
  Pump();
  EXPECT_TRUE(Codes(kBookGoToDest).empty());
  EXPECT_EQ(Fired(), "d1");
  // Another tool than the hand: the press is not the layer's.
  book->GetBookView()->lastToolCommand = 0;
  EXPECT_FALSE(layer->OnLButtonDown(MK_LBUTTON, at));
}

TEST_F(LinkLayerTest, AutoPlayWaitsOnPagesWithoutAudioAndStopsAtTheEnd) {
  ASSERT_TRUE(OpenBook(3, 1));
  book->GoToPage(1, false);
  layer->OnAutoPlay();
  ASSERT_NE(layer->autoPlay, nullptr);
  EXPECT_EQ(layer->autoPlay->state, CAutoPlayList::kPlaying);
  RecordingCmdUI playing;
  layer->OnUpdateAutoPlay(&playing);
  EXPECT_TRUE(playing.enabled);
  EXPECT_EQ(playing.checked, 1);
  for (int page = 1; page <= 3; ++page) {
    // The one-second wait ends with code 21 carrying the page.
    const DWORD start = GetTickCount();
    std::vector<ToolNotice> waits;
    while (waits.empty() && GetTickCount() - start < 3000) {
      Pump();
      Sleep(20);
      waits = Codes(kAutoPlayWaitEnded);
    }
    ASSERT_EQ(waits.size(), 1u) << page;
    EXPECT_EQ(waits[0].value, page);
    EXPECT_GE(GetTickCount() - start, 900u);
    host.notices.clear();
    layer->OnViewNotify(kAutoPlayWaitEnded, page);
    if (page < 3) EXPECT_EQ(book->GetCurrentPage(), page + 1);
  }
  EXPECT_EQ(layer->autoPlay->state, CAutoPlayList::kStopped);
  RecordingCmdUI stopped;
  layer->OnUpdateAutoPlay(&stopped);
  EXPECT_EQ(stopped.checked, 0);
}

// A player that only records what it is told, registered for clip kind 99.
std::vector<std::string> gPlayerLog;

class RecordingPlayer : public IMediaPlayer {
public:
  explicit RecordingPlayer(MediaPlayParams* params) : IMediaPlayer(params) {}
  bool Create(CWnd*, int, int, int, int) override { return true; }
  bool Load() override { return true; }
  bool IsReady() override { return true; }
  void SetRect(RECT r) override { rect = r; }
  void Show(bool show, bool keepPlaying) override {
    gPlayerLog.push_back(std::string(show ? "show" : "hide") + (keepPlaying ? " keep" : ""));
  }
  double GetPosition() override { return 0; }
  bool IsPlaying() override { return playing; }
  void Play() override { playing = true; }
  void Stop() override {
    playing = false;
    gPlayerLog.push_back("stop " + std::to_string(params->annotNum));
  }
  void Pause() override {}
  bool IsVisible() override { return true; }
  bool playing = true;
  RECT rect = {0, 0, 0, 0};
};

IMediaPlayer* MakeRecordingPlayer(MediaPlayParams* params, CWnd*, const RECT*) {
  return new RecordingPlayer(params);
}

std::string Screen(int num, int page, const std::string& keys) {
  return "<< /Type /Annot /Subtype /Screen /Rect [20 20 60 60] /P " + std::to_string(page) + " 0 R " + keys +
         " /A << /S /Rendition /OP 0 /AN " + std::to_string(num) +
         " 0 R /R << /S /MR /C << /S /MCD /CT (audio/mp3) /D << /F (a.mp3) >> >> >> >> >>";
}

// Page 1: two background-music screens (40 and 41) and a screen 45; page 2: a screen the reset
// hides again (42), one it shows again (43) and a poster toggle (44); page 3 is empty.
std::string MediaDocument() {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [10 0 R 20 0 R 30 0 R] /Count 3 >>");
  f.object(10, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [40 0 R 41 0 R 45 0 R] >>");
  f.object(20, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [42 0 R 43 0 R 44 0 R] >>");
  f.object(30, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >>");
  f.object(40, Screen(40, 10, "/TAVRO_BGM true"));
  f.object(41, Screen(41, 10, "/TAVRO_BGM true"));
  f.object(45, Screen(45, 10, ""));
  f.object(42, Screen(42, 20, "/F 4 /TAVRO_INITIAL_HIDDEN 2"));
  f.object(43, Screen(43, 20, "/F 6 /TAVRO_INITIAL_HIDDEN 1"));
  f.object(44, Screen(44, 20, "/TAVRO_SCREEN_TOGGLE_POSTER true"));
  return f.finishClassic("/Root 1 0 R");
}

class LinkResetTest : public testing::Test, public ToolTestBase {
protected:
  void SetUp() override {
    ASSERT_TRUE(Open(MediaDocument(), 1));
    layer = new CLayerLink(nullptr, book, &host);
    layer->Attach(book, &host);
    MediaPlayerManager::RegisterFactory(99, MakeRecordingPlayer);
    for (int i = 0; i < 4; ++i) {
      const int nums[4] = {40, 45, 42, 50}, pages[4] = {1, 1, 2, 3};
      params[i].reset(new MediaPlayParams(nullptr));
      params[i]->mediaType = 99;
      params[i]->annotNum = nums[i];
      params[i]->page = pages[i];
      const RECT r = {0, 0, 10, 10};
      ASSERT_NE(MediaPlayerManager::GetPlayer(params[i].get(), &host, &r), nullptr) << i;
    }
    gPlayerLog.clear();
  }
  void TearDown() override {
    layer->Shutdown(true);
    delete layer;
    Close();
  }
  int Flags(int num, int page) {
    editor->LockPage(page);
    const int flags = editor->GetAnnotFlags(editor->FindAnnotByRef(num));
    editor->UnlockPage();
    return flags;
  }
  CLayerLink* layer = nullptr;
  std::unique_ptr<MediaPlayParams> params[4];
};

TEST_F(LinkResetTest, TheFirstBackgroundMusicOfPageOneIsTaken) { EXPECT_EQ(layer->bgmAnnot, 40); }

TEST_F(LinkResetTest, ResetOfTheShownPageStopsItsMediaButNotTheMusic) {
  book->GoToPage(1, false);
  layer->playedOnce = {{45, 1}, {42, 2}};
  layer->mediaRates = {{45, 1080}, {50, 3120}};
  const int count = layer->GetEnableCount();
  layer->OnViewNotify(kBookDocCommand, kDocCommandResetPage);
  EXPECT_EQ(gPlayerLog, std::vector<std::string>{"stop 45"});
  EXPECT_EQ(layer->playedOnce, (std::map<int, int>{{42, 2}}));
  EXPECT_EQ(layer->mediaRates, (std::map<int, int>{{50, 3120}}));
  EXPECT_EQ(layer->GetEnableCount(), count);
}

TEST_F(LinkResetTest, ResetPutsTheInitialVisibilityBack) {
  book->GoToPage(2, false);
  EXPECT_EQ(Flags(42, 2) & 2, 0);  // hidden at first, shown by the user
  EXPECT_EQ(Flags(43, 2) & 2, 2);  // shown at first, hidden by the user
  layer->OnViewNotify(kBookDocCommand, kDocCommandResetPage);
  EXPECT_EQ(Flags(42, 2) & 2, 2);
  EXPECT_EQ(Flags(43, 2) & 2, 0);
  EXPECT_EQ(gPlayerLog, std::vector<std::string>{"stop 42"});
  // All pages: every player of the window goes.
  layer->OnViewNotify(kBookDocCommand, kDocCommandResetAllPages);
  MediaPlayerManager::LockGuard guard;
  MediaPlayerManager::Lock(guard);
  EXPECT_EQ(MediaPlayerManager::FirstPlayer(&host), nullptr);
}

// Page 1 of 300 x 300 points with a Screen annotation (46) that highlights under the pointer and
// runs the named actions e46 and x46 when the pointer enters and leaves it.
std::string HoverDocument() {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [10 0 R] /Count 1 >>");
  f.object(10, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [46 0 R] >>");
  f.object(46,
           "<< /Type /Annot /Subtype /Screen /Rect [60 60 180 120] /P 10 0 R "
           "/TAVRO_SCREEN_MOUSEOVER_HIGHLIGHT true /AA << /E " +
               Named("e46") + " /X " + Named("x46") +
               " >> /A << /S /Rendition /OP 0 /AN 46 0 R /R << /S /MR /C << /S /MCD /CT (audio/mp3) "
               "/D << /F (a.mp3) >> >> >> >> >>");
  return f.finishClassic("/Root 1 0 R");
}

class LinkHoverTest : public testing::Test, public ToolTestBase {
protected:
  void SetUp() override {
    ASSERT_TRUE(Open(HoverDocument(), 1));
    book->mode = kBookModeText;
    layer = new CLayerLink(nullptr, book, &host);
    layer->Attach(book, &host);
    host.notices.clear();
  }
  void TearDown() override {
    layer->Shutdown(true);
    delete layer;
    Close();
  }
  std::string Fired() {
    std::string out;
    for (const ToolNotice& n : host.notices) {
      if (n.code != kBookHostAction) continue;
      ByteString* name = reinterpret_cast<LinkNamed*>(n.value)->getName();
      out += (out.empty() ? "" : " ") + std::string(name->data, name->length);
    }
    host.notices.clear();
    return out;
  }
  // The layer's paint over white paper; the colour at a client point.
  COLORREF PaintedAt(POINT at) {
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 600, 900);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(mem, bitmap);
    RECT all = {0, 0, 600, 900};
    FillRect(mem, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    CDC dc;
    dc.Attach(mem);
    layer->Paint(&dc);
    dc.Detach();
    const COLORREF c = GetPixel(mem, at.x, at.y);
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
    return c;
  }
  CLayerLink* layer = nullptr;
};

TEST_F(LinkHoverTest, HoverRunsEnterAndExitAndHighlightsTheScreen) {
  const POINT on = OnPage(1, 120, 90), off = OnPage(1, 250, 250);
  EXPECT_EQ(PaintedAt(on), RGB(255, 255, 255));
  EXPECT_FALSE(layer->OnMouseMove(0, on));
  EXPECT_EQ(layer->hoverAnnot, 46);
  EXPECT_EQ(Fired(), "e46");
  const COLORREF lit = PaintedAt(on);
  EXPECT_NEAR(GetRValue(lit), 211, 1);
  EXPECT_NEAR(GetGValue(lit), 255, 1);
  EXPECT_NEAR(GetBValue(lit), 51, 1);
  EXPECT_EQ(PaintedAt(off), RGB(255, 255, 255));
  // Suspended: nothing painted.
  layer->Enable(false);
  EXPECT_EQ(PaintedAt(on), RGB(255, 255, 255));
  layer->Enable(true);
  layer->OnMouseMove(0, on);  // still on it: nothing runs again
  EXPECT_EQ(Fired(), "");
  layer->OnMouseMove(0, off);
  EXPECT_EQ(layer->hoverAnnot, 0);
  EXPECT_EQ(Fired(), "x46");
  EXPECT_EQ(PaintedAt(on), RGB(255, 255, 255));
}

TEST_F(LinkHoverTest, APlayingClipGetsNoHover) {
  MediaPlayerManager::RegisterFactory(99, MakeRecordingPlayer);
  MediaPlayParams params(nullptr);
  params.mediaType = 99;
  params.annotNum = 46;
  params.page = 1;
  params.windowType = 2;
  const RECT r = {0, 0, 10, 10};
  ASSERT_NE(MediaPlayerManager::GetPlayer(&params, &host, &r), nullptr);
  layer->OnMouseMove(0, OnPage(1, 120, 90));
  EXPECT_EQ(layer->hoverAnnot, 0);
  EXPECT_EQ(Fired(), "");
  MediaPlayerManager::DestroyAll(&host);
}

TEST_F(LinkLayerTest, APausedAutoPlayMovesWithTheBookToAnotherWindow) {
  ASSERT_TRUE(OpenBook(6, 1));
  book->GoToPage(5, false);
  layer->OnAutoPlay();
  layer->OnAutoPlayPause();
  ASSERT_EQ(layer->autoPlay->currentIndex, 4);
  ASSERT_EQ(layer->autoPlay->state, CAutoPlayList::kPaused);
  // The classic view gives the book up to the full-screen reader...
  layer->OnViewNotify(kBookEnterReader, 0);
  EXPECT_EQ(layer->autoPlay->state, CAutoPlayList::kStopped);
  // ... whose link layer takes it with its list paused at the same entry.
  CLayerLink reader(nullptr, book, &host);
  reader.Attach(book, &host);
  ASSERT_NE(reader.autoPlay, nullptr);
  EXPECT_EQ(reader.autoPlay->currentIndex, 4);
  EXPECT_EQ(reader.autoPlay->state, CAutoPlayList::kPaused);
  // And back: the view shows the book again and restores the state the reader saved.
  reader.OnViewNotify(kBookReaderWindowTakeOver, 0);
  layer->OnViewNotify(kBookReaderShowChildren, 0);
  EXPECT_EQ(layer->autoPlay->currentIndex, 4);
  EXPECT_EQ(layer->autoPlay->state, CAutoPlayList::kPaused);
  reader.Shutdown(true);
}

// Page 1 with a Screen annotation (47) of border width 2 in red (its /MK border colour); pages 2
// and 3 empty.
std::string PlayerDocument() {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [10 0 R 20 0 R 30 0 R] /Count 3 >>");
  f.object(10, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [47 0 R] >>");
  f.object(20, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >>");
  f.object(30, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >>");
  f.object(47, Screen(47, 10, "/Border [0 0 2] /MK << /BC [1 0 0] >>"));
  return f.finishClassic("/Root 1 0 R");
}

class LinkPlayerTest : public testing::Test, public ToolTestBase {
protected:
  void SetUp() override {
    ASSERT_TRUE(Open(PlayerDocument(), 1));
    layer = new CLayerLink(nullptr, book, &host);
    layer->Attach(book, &host);
    MediaPlayerManager::RegisterFactory(99, MakeRecordingPlayer);
  }
  void TearDown() override {
    layer->Shutdown(true);
    delete layer;
    Close();
  }
  CLayerLink* layer = nullptr;
};

TEST_F(LinkPlayerTest, AnInPagePlayerGetsItsRingAndFollowsItsPage) {
  book->SetZoom(150);  // 144 dpi
  book->GoToPage(1, false);
  MediaPlayParams record(nullptr);
  record.mediaType = 99;
  record.annotNum = 47;
  record.page = 1;
  record.windowType = 3;
  record.mediaX1 = 50;
  record.mediaY1 = 50;
  record.mediaX2 = 150;
  record.mediaY2 = 150;
  const RECT none = {0, 0, 0, 0};
  auto* player = static_cast<RecordingPlayer*>(MediaPlayerManager::GetPlayer(&record, &host, &none));
  ASSERT_NE(player, nullptr);
  gPlayerLog.clear();

  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 600, 900);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(mem, bitmap);
  RECT all = {0, 0, 600, 900};
  FillRect(mem, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  CDC dc;
  dc.Attach(mem);
  layer->Paint(&dc);
  const RECT r = player->rect;
  EXPECT_EQ(r.right - r.left, 200);  // 100 points at 144 dpi
  const int y = (r.top + r.bottom) / 2;
  EXPECT_EQ(GetPixel(mem, r.left - 1, y), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(mem, r.left - 4, y), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(mem, r.left - 5, y), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(mem, r.right + 3, y), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(mem, r.right + 4, y), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(mem, r.left + 5, y), RGB(255, 255, 255));  // the player's own place
  EXPECT_EQ(gPlayerLog, std::vector<std::string>{"show keep"});
  // Suspended: nothing painted, nothing moved.
  gPlayerLog.clear();
  FillRect(mem, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  layer->Enable(false);
  layer->Paint(&dc);
  layer->OnScrollBy(0, 10, TRUE);
  EXPECT_EQ(GetPixel(mem, r.left - 1, y), RGB(255, 255, 255));
  EXPECT_EQ(gPlayerLog, std::vector<std::string>{"hide keep"});  // hidden while suspended, still playing
  layer->Enable(true);
  dc.Detach();
  SelectObject(mem, old);
  DeleteObject(bitmap);
  DeleteDC(mem);

  // Its page scrolls away: hidden, still playing; back: shown at its place again.
  gPlayerLog.clear();
  book->GoToPage(3, false);
  layer->OnScrollBy(0, 0, TRUE);
  EXPECT_EQ(gPlayerLog, std::vector<std::string>{"hide keep"});
  EXPECT_TRUE(player->IsPlaying());
  gPlayerLog.clear();
  book->GoToPage(1, false);
  layer->OnScrollBy(0, 0, TRUE);
  EXPECT_EQ(gPlayerLog, std::vector<std::string>{"show keep"});
  MediaPlayerManager::DestroyAll(&host);
}

// Page 1 with a Screen annotation (48) whose rendition starts media 41 with it and 42 after it
// and has two subtitle lines, the upper and the lower half of the annotation.
std::string ClipDocument() {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [10 0 R] /Count 1 >>");
  f.object(10, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [48 0 R] >>");
  f.object(41, "<< >>");
  f.object(42, "<< >>");
  f.object(48,
           "<< /Type /Annot /Subtype /Screen /Rect [50 50 150 150] /P 10 0 R /A << /S /Rendition /OP 0 "
           "/AN 48 0 R /R << /S /MR /C << /S /MCD /CT (audio/mp3) /D << /F (a.mp3) >> >> "
           "/TAVRO_ANIMATION 41 0 R /TAVRO_COMPLETE_ANIMATION 42 0 R /TAVRO_SUBTITLES ["
           "<< /Range [0 999] /QuadPoints [50 150 150 150 50 100 150 100] >> "
           "<< /Range [1000 1999] /QuadPoints [50 100 150 100 50 50 150 50] >> ] >> >> >>");
  return f.finishClassic("/Root 1 0 R");
}

class LinkClipTest : public testing::Test, public ToolTestBase {
protected:
  void SetUp() override {
    ASSERT_TRUE(Open(ClipDocument(), 1));
    layer = new CLayerLink(nullptr, book, &host);
    layer->Attach(book, &host);
    host.notices.clear();
  }
  void TearDown() override {
    layer->Shutdown(true);
    delete layer;
    Close();
  }
  LinkAction* Clip() { return book->FindAnnotByRef(48, 0, 1)->getAction(""); }
  // Presses and releases at a page point; the media codes 18 the host got, "send N" or "post N".
  std::string Click(double x, double y, UINT keys) {
    const POINT at = OnPage(1, x, y);
    host.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    layer->OnLButtonDown(MK_LBUTTON | keys, at);
    Pump();
    std::string out;
    for (const ToolNotice& n : host.notices) {
      if (n.code == kBookStartMedia && (n.value == 41 || n.value == 42))
        out += (out.empty() ? "" : " ") + std::string(n.posted ? "post " : "send ") + std::to_string(n.value);
    }
    host.notices.clear();
    return out;
  }
  CLayerLink* layer = nullptr;
};

TEST_F(LinkClipTest, AClickStartsItsMediaAndItsSubtitleLine) {
  ASSERT_EQ(GetMediaSubtitleCount(Clip()), 2);
  EXPECT_EQ(Click(100, 75, 0), "send 41 post 42");
  EXPECT_EQ(SelectedSubtitle(Clip()), 1);  // the lower line
  // With Shift: from the beginning.
  EXPECT_EQ(Click(100, 75, MK_SHIFT), "send 41 post 42");
  EXPECT_EQ(SelectedSubtitle(Clip()), -1);
  EXPECT_EQ(Click(100, 125, 0), "send 41 post 42");
  EXPECT_EQ(SelectedSubtitle(Clip()), 0);
}

}  // namespace
