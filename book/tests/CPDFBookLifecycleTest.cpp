// The book's construction defaults from the preferences and the registry, attaching a view,
// the view mode, closing, destruction and the shared drawing resources.
#include <gtest/gtest.h>

#include <memory>

#include "book/BookInternals.h"
#include "book/BookRegistry.h"
#include "book/BookResource.h"
#include "book/engine/CMyPDF.h"
#include "book/tests/BookTestSupport.h"

#include <gdiplus.h>

#include "book/cache/CPageImageCache.h"
#include "services/settings/ViewerPreferences.h"
#include "tests/support/TestTempDir.h"

namespace {

// Restores the preferences a test changes.
class PreferencesScope {
public:
  // Copies the whole record and writes it back on destruction. Declared before the books of a
  // test, it is destroyed after them, so they live entirely under the changed preferences.
  PreferencesScope() : saved(g_viewerPreferences) {}
  ~PreferencesScope() { g_viewerPreferences = saved; }

private:
  kv::settings::ViewerPreferenceRecord saved;
};

// Type and size are passed on unchecked, so a test can store a value of a type the book does not
// expect. A failed ASSERT leaves this helper but does not end the calling test.
void SetValue(const wchar_t* name, DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, g_strViewerSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
}

}  // namespace

TEST(BookConstruction, PageTurnSettingsComeFromTheLastBookOnlyWhenThePreferencesLeaveThemOpen) {
  CBookTestApp app;
  PreferencesScope prefs;
  const DWORD seven = 7, two = 2, three = 3;
  // The number 2 would be a valid direction; stored as a REG_QWORD it must be ignored, which shows
  // that the type is checked and not just the value.
  const unsigned long long wide = 2;
  // Preferences 0 to 2 in this table win over the registry, while 4, 5 and 9 leave the choice to
  // the last book. There a stored mode 2 is taken, mode 7 is out of range and gives 0, and a
  // missing value gives 0 too.
  struct Case {
    const char* what;
    int preferredMode;
    const DWORD* lastMode;  // null: no value
    int expectedMode;
    int preferredDir;
    const void* lastDir;
    DWORD dirType, dirSize;
    int expectedDir;
  } cases[] = {
      {"out-of-range value", 4, &seven, 0, 4, &three, REG_DWORD, 4, 3},
      {"value in range", 4, &two, 2, 4, &wide, REG_QWORD, 8, 0},
      {"preference chosen", 1, &seven, 1, 2, &three, REG_DWORD, 4, 2},
      {"no value, preference kept", 2, nullptr, 2, 0, nullptr, 0, 0, 0},
      {"no value, unchosen preference", 5, nullptr, 0, 9, nullptr, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Registry and preferences must be ready before NewBook, because the constructor reads them.
    // Clearing first keeps one case's values out of the next.
    RegDeleteSettings();
    if (c.lastMode) SetValue(L"LastPageTurnMode", REG_DWORD, c.lastMode, 4);
    if (c.lastDir) SetValue(L"LastPageTurnDir", c.dirType, c.lastDir, c.dirSize);
    g_viewerPreferences.DefaultPageTurnMode = c.preferredMode;
    g_viewerPreferences.DefaultPageTurnDir = c.preferredDir;
    std::unique_ptr<CPDFBook> book = NewBook();
    EXPECT_EQ(Internals(book).pageTurnMode, c.expectedMode);
    EXPECT_EQ(Internals(book).pageTurnDir, c.expectedDir);
  }
  RegDeleteSettings();
}

TEST(BookConstruction, DefaultsComeFromThePreferencesAndTheManagersFromTheFactory) {
  CBookTestApp app;
  PreferencesScope prefs;
  g_viewerPreferences.BKColor = 0x112233;
  g_viewerPreferences.PageMargin = 9;
  g_viewerPreferences.DefaultViewMode = 3;
  g_viewerPreferences.StartAtLeft = 1;
  g_viewerPreferences.ReadingOrder = 0;
  // The factory has to exist before the book, which gets its managers during construction; the log
  // then shows the calls made on them.
  RecordingFactory factory;
  factory.talkDocumentId = L"DOC-7";
  factory.talkerName = L"Mina";
  std::unique_ptr<CPDFBook> book = NewBook();
  EXPECT_EQ(Internals(book).backgroundColor, 0x112233);
  // At construction the frame takes the background preference as well, unlike after Close(false),
  // where it turns white.
  EXPECT_EQ(Internals(book).frameColor, 0x112233);
  EXPECT_EQ(Internals(book).pageGap, 9);
  EXPECT_EQ(Internals(book).viewMode, 3);
  EXPECT_EQ(Internals(book).startAtLeft, 1);
  EXPECT_EQ(Internals(book).readingOrderR2L, 0);
  EXPECT_EQ(Internals(book).currentPage, 1);
  // No spread is placed until a view is attached, so the first page of the spread is 0 while the
  // current page is already 1.
  EXPECT_EQ(Internals(book).spreadFirstPage, 0);
  EXPECT_EQ(Internals(book).renderable, 1);
  EXPECT_EQ(Internals(book).deferRendering, 1);
  EXPECT_EQ(Internals(book).backgroundRendering, 1);
  EXPECT_EQ(book->mode, L"ZADIRIDIZ_ORODAR");
  EXPECT_EQ(g_bookModeText, L"ZADIRIDIZ_ORODAR");
  EXPECT_EQ(Internals(book).thumbnailCache->itemLimit, 300);
  EXPECT_NE(Internals(book).clipboardFormat, 0u);
  EXPECT_EQ(Internals(book).view->host, nullptr);
  EXPECT_EQ(Internals(book).view->cachedScrollX, -1);
  EXPECT_TRUE(factory.log.Has("annots.SetTalkClient"));
  EXPECT_TRUE(factory.log.Has("annots.SetAuthorName Mina"));
  EXPECT_TRUE(factory.log.Has("media.ArmFirstPlay"));
  EXPECT_EQ(book->GetTalkDocumentId(), L"DOC-7");
  EXPECT_FALSE(book->IsOpen());
  // Saving a book without a document answers 0.
  EXPECT_EQ(book->Save(L"C:\\nowhere.pdf"), 0);
}

TEST(BookConstruction, WithoutAFactoryTheBookRunsWithoutManagers) {
  CBookTestApp app;
  // A factory left registered by another test would supply managers and make the checks below
  // meaningless.
  ASSERT_EQ(GetBookManagerFactory(), nullptr);
  std::unique_ptr<CPDFBook> book = NewBook();
  EXPECT_EQ(book->annotManager, nullptr);
  EXPECT_EQ(Internals(book).talkClient, nullptr);
  EXPECT_EQ(book->GetTalkDocumentId(), L"");
  // Closing must cope with absent managers and no document, and with being called twice in a row.
  book->Close(false);
  book->Close(true);
}

TEST(BookDestruction, WritesTheFiveLastSettingsUnlessToldNotTo) {
  CBookTestApp app;
  RegDeleteSettings();
  { std::unique_ptr<CPDFBook> quiet = NewBook(); }
  // An empty answer means the value does not exist: a book from NewBook leaves the registry alone.
  EXPECT_EQ(RegQuery(L"LastViewMode"), "");
  {
    // Created directly, because destruction has to write the settings here. The inner scope ends
    // the book's life before the registry is read.
    std::unique_ptr<CPDFBook> book(CPDFBook::Create());
    Internals(book).viewMode = 2;
    Internals(book).startAtLeft = 0;
    Internals(book).readingOrderR2L = 1;
    Internals(book).pageTurnMode = 2;
    Internals(book).pageTurnDir = 3;
  }
  EXPECT_EQ(RegQuery(L"LastViewMode"), "REG_DWORD 0x2");
  EXPECT_EQ(RegQuery(L"LastStartAtLeft"), "REG_DWORD 0x0");
  EXPECT_EQ(RegQuery(L"LastReadingOrderR2L"), "REG_DWORD 0x1");
  EXPECT_EQ(RegQuery(L"LastPageTurnMode"), "REG_DWORD 0x2");
  EXPECT_EQ(RegQuery(L"LastPageTurnDir"), "REG_DWORD 0x3");
  RegDeleteSettings();
}

TEST(BookDestruction, TheHostHearsOfItWhileTheBookAndItsViewAreStillWhole) {
  CBookTestApp app;
  HostWindows windows;
  CPDFBook* book = CPDFBook::Create();
  // Keeps the destructor from writing the last settings, which are not the subject here.
  Internals(book).noLastSettings = 1;
  Internals(book).view->host = windows.host->GetSafeHwnd();
  windows.host->book = book;
  // Stays false if the message never arrives, so a missing notification fails the test too.
  bool viewWhole = false;
  // Runs inside the delete below and reads the book through the raw pointer. That works as long as
  // the destructor sends the message before it takes the view apart; the document must already be
  // closed by then.
  windows.host->onHost = [&](WPARAM code, LPARAM) {
    if (code == kBookDestroyed)
      viewWhole = Internals(book).view && Internals(book).view->host == windows.host->GetSafeHwnd() &&
                  !book->IsOpen();
  };
  delete book;
  EXPECT_TRUE(viewWhole);
  // The frame gets the message too, and nothing after it.
  EXPECT_EQ(windows.frame.codes.back().first, static_cast<WPARAM>(kBookDestroyed));
  EXPECT_EQ(windows.host->book, nullptr);
}

TEST(BookAttachView, PlacesTheStartPageOnTheSpreadOfTheTwoPageMode) {
  CBookTestApp app;
  const std::string path = WriteFixture("nine.pdf", PagesPdf(9));
  // In mode 2 with startAtLeft 1 the spreads are 1-2, 3-4, 5-6, so page 6 gives spread 5. With 0,
  // page 1 stands alone on spread 0 and 6-7 is a spread. The current page becomes the spread's
  // first, except on spread 0, where it is 1. Starts outside the document are clamped: 40 becomes
  // 9, which lies on spread 8, and -3 becomes 1.
  struct Case {
    int mode, startAtLeft, start, spread, current;
  } cases[] = {
      {2, 1, 6, 5, 5},  {2, 0, 6, 6, 6}, {2, 0, 1, 0, 1},  {2, 1, 0, 1, 1},
      {2, 0, 40, 8, 8}, {1, 0, 0, 1, 1}, {3, 0, 40, 9, 9}, {4, 1, -3, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " startAtLeft " << c.startAtLeft << " start "
                                    << c.start);
    std::unique_ptr<CPDFBook> book = NewBook();
    // Opening through the engine leaves the placing of the start page to AttachView, so mode and
    // startAtLeft have to be set between the two calls.
    ASSERT_EQ(book->pdf->Open(WidePath(path), nullptr, nullptr, 0), 1);
    Internals(book).viewMode = c.mode;
    Internals(book).startAtLeft = c.startAtLeft;
    CPDFBookView* own = Internals(book).view;
    book->AttachView(own, c.start);
    EXPECT_EQ(book->pageCount, 9);
    EXPECT_EQ(Internals(book).spreadFirstPage, c.spread);
    EXPECT_EQ(Internals(book).currentPage, c.current);
  }
}

TEST(BookViewMode, AChangeOfModeTakesTheSpreadOfTheCurrentPage) {
  CBookTestApp app;
  const std::string path = WriteFixture("nine.pdf", PagesPdf(9));
  // Unlike attaching, a switch to mode 2 keeps the current page: from page 5 with startAtLeft 0
  // the spread is 4 and the current page stays 5. In the last row AttachView has already moved
  // page 6 to 5 in mode 2, and mode 4 keeps that.
  struct Case {
    int from, to, startAtLeft, start, spread, current;
  } cases[] = {
      // Page 1 stands alone at the right of the first spread.
      {1, 2, 0, 1, 0, 1}, {1, 2, 1, 1, 1, 1}, {1, 2, 0, 5, 4, 5}, {1, 2, 1, 6, 5, 6},
      {3, 2, 0, 9, 8, 9}, {2, 1, 0, 1, 1, 1}, {2, 3, 0, 6, 6, 6}, {2, 4, 1, 6, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.from << " to " << c.to << " startAtLeft " << c.startAtLeft
                                    << " start " << c.start);
    std::unique_ptr<CPDFBook> book = NewBook();
    ASSERT_EQ(book->pdf->Open(WidePath(path), nullptr, nullptr, 0), 1);
    Internals(book).viewMode = c.from;
    Internals(book).startAtLeft = c.startAtLeft;
    // Attaching in the old mode sets the page and spread from which SetViewMode then starts.
    book->AttachView(Internals(book).view, c.start);
    book->SetViewMode(c.to);
    EXPECT_EQ(Internals(book).spreadFirstPage, c.spread);
    EXPECT_EQ(Internals(book).currentPage, c.current);
  }
}

TEST(BookViewMode, OnlyArticleReadingKeepsTheBead) {
  CBookTestApp app;
  std::unique_ptr<CPDFBook> book = NewBook();
  // The book takes over the array: mode 0 keeps it, and leaving that mode clears the pointer, so
  // the test does not delete it.
  Internals(book).articleBead = new double[4]{1, 2, 3, 4};
  EXPECT_EQ(book->SetViewMode(0), 0);
  EXPECT_NE(Internals(book).articleBead, nullptr);
  EXPECT_EQ(book->SetViewMode(1), 1);
  EXPECT_EQ(Internals(book).articleBead, nullptr);
  EXPECT_EQ(Internals(book).viewMode, 1);
}

// Close(true) keeps mode and colours; Close(false) goes back to the preferences. The brushes are
// checked along with the numbers, since they must be rebuilt whenever a colour changes.
TEST(BookClose, KeepsOrRestoresTheViewSettings) {
  CBookTestApp app;
  PreferencesScope prefs;
  g_viewerPreferences.BKColor = 0x404040;
  g_viewerPreferences.DefaultViewMode = 1;
  std::unique_ptr<CPDFBook> book = NewBook();
  book->SetViewMode(4);
  EXPECT_EQ(book->SetBackgroundColor(0x0000FF), 0);
  EXPECT_EQ(book->SetPageShadowColor(0x00FF00), 0);
  book->Close(true);
  EXPECT_EQ(Internals(book).viewMode, 4);
  EXPECT_EQ(Internals(book).backgroundColor, 0x0000FF);
  EXPECT_EQ(Internals(book).frameColor, 0x00FF00);
  Gdiplus::Color colour;
  Internals(book).backgroundBrush->GetColor(&colour);
  // The book's colours hold red in the lowest byte, GDI+ in the third: 0x0000FF becomes opaque
  // red, 0xFFFF0000.
  EXPECT_EQ(colour.GetValue(), 0xFFFF0000u);
  book->Close(false);
  EXPECT_EQ(Internals(book).viewMode, 1);
  EXPECT_EQ(Internals(book).backgroundColor, 0x404040);
  Internals(book).backgroundBrush->GetColor(&colour);
  EXPECT_EQ(colour.GetValue(), 0xFF404040u);
  Internals(book).frameBrush->GetColor(&colour);
  // The frame returns to white, not to the background preference 0x404040.
  EXPECT_EQ(colour.GetValue(), 0xFFFFFFFFu);
}

// Only alpha varies along the middle row. A straight fade from 0x50 (80) would leave about 53 at x
// = 21, a third of the way; the expected 0x23 (35) makes the shadow fall off faster near the edge.
TEST(BookSharedDrawing, ThePageShadowFadesFromItsLeftEdge) {
  CBookTestApp app;
  Gdiplus::Bitmap* shadow = GetPageShadowBitmap();
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->GetWidth(), 64u);
  EXPECT_EQ(shadow->GetHeight(), 64u);
  Gdiplus::Color at0, at21, at63;
  shadow->GetPixel(0, 32, &at0);
  shadow->GetPixel(21, 32, &at21);
  shadow->GetPixel(63, 32, &at63);
  EXPECT_NEAR(at0.GetA(), 0x50, 3);
  EXPECT_NEAR(at21.GetA(), 0x23, 3);
  EXPECT_LE(at63.GetA(), 2);
  EXPECT_EQ(at0.GetR(), 0);
}

namespace {

// Draws the handle onto white and reads the pixel in the middle and at a corner.
void DrawHandleOnWhite(Gdiplus::Image* image, Gdiplus::Color* middle, Gdiplus::Color* corner) {
  Gdiplus::Bitmap canvas(32, 32, PixelFormat32bppARGB);
  {
    // The inner scope ends the Graphics object before the pixels are read from the bitmap it draws
    // on.
    Gdiplus::Graphics g(&canvas);
    g.Clear(Gdiplus::Color(255, 255, 255, 255));
    g.DrawImage(image, Gdiplus::Rect(0, 0, 32, 32), 0, 0, image->GetWidth(), image->GetHeight(),
                Gdiplus::UnitPixel, GetPageTurnHandleAttributes());
  }
  // For an image 32 wide this reads x = 14 in row 16, just left of the centre.
  canvas.GetPixel(image->GetWidth() / 2 - 2, 16, middle);
  canvas.GetPixel(1, 1, corner);
}

}  // namespace

TEST(BookSharedDrawing, HandleImagesComeFromTheSkinWhenItNamesThemElseFromTheResources) {
  CBookTestApp app;
  // Handle images are cached, so the cache is emptied first; otherwise an image loaded by an
  // earlier test could answer.
  ReleaseSharedDrawingResources();
  // An id that is not a handle gives null rather than some default image.
  EXPECT_EQ(GetPageTurnHandleImage(175), nullptr);
  for (int id : {173, 174, 30402, 30403}) {
    Gdiplus::Image* image = GetPageTurnHandleImage(id);
    ASSERT_NE(image, nullptr) << id;
    Gdiplus::Color middle, corner;
    DrawHandleOnWhite(image, &middle, &corner);
    EXPECT_EQ(corner.GetValue(), 0xFFFFFFFFu) << id;  // pure green is transparent
    // The dark arrow at half strength over white.
    EXPECT_NEAR(middle.GetR(), (64 + 255) / 2, 12) << id;
    EXPECT_EQ(middle.GetR(), middle.GetG()) << id;
  }
  // Emptied again so that the skin is consulted; the images just loaded from the resources would
  // be returned otherwise.
  ReleaseSharedDrawingResources();

  // A skin that names a file for one handle: that one comes from the skin.
  RecordingFactory factory;
  // A size of 8 x 8 tells the skin's image from the 32-pixel resource by its width alone.
  Gdiplus::Bitmap red(8, 8, PixelFormat24bppRGB);
  {
    Gdiplus::Graphics g(&red);
    g.Clear(Gdiplus::Color(255, 200, 0, 0));
  }
  CLSID bmpEncoder = {0x557cf400, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
  ASSERT_EQ(red.Save(WidePath(testTempDir() + "/skin_next.bmp"), &bmpEncoder, nullptr), Gdiplus::Ok);
  // The file is named without a folder, while the bitmap was saved in the test's temporary folder.
  // The Next entry serves handle 173.
  factory.skinIni = "[PageTurnHandle]\r\nNext=skin_next.bmp\r\n";
  Gdiplus::Image* next = GetPageTurnHandleImage(173);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->GetWidth(), 8u);
  EXPECT_EQ(GetPageTurnHandleImage(174)->GetWidth(), 32u);  // not named: the resource
  // Drops the skin's image so that later tests do not receive it from the cache.
  ReleaseSharedDrawingResources();
}

// The pointer over an annotation: the program's cursor 215, an arrow whose tip is the hot spot,
// drawn in black and white with the page showing around it.
TEST(BookSharedDrawing, TheAnnotationCursorPointsWithItsTipAndShowsThePageAround) {
  HCURSOR cursor = ::LoadCursorW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDC_BOOK_ANNOTATION));
  ASSERT_NE(cursor, nullptr);
  ICONINFO info = {};
  ASSERT_TRUE(::GetIconInfo(cursor, &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 0u);
  EXPECT_EQ(info.yHotspot, 0u);
  // GetIconInfo hands out copies of the bitmaps that the caller must delete. A monochrome cursor
  // has no colour bitmap, hence the null checks.
  if (info.hbmMask) ::DeleteObject(info.hbmMask);
  if (info.hbmColor) ::DeleteObject(info.hbmColor);

  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = 32;
  // A negative height makes the bitmap top-down, so row y starts at px[y * 32] and the coordinates
  // below count from the upper left corner.
  bi.bmiHeader.biHeight = -32;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HBITMAP canvas = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(canvas, nullptr);
  // The previous bitmap is kept to be selected back before the canvas is deleted, since a bitmap
  // must not be deleted while selected into a device context.
  HGDIOBJ old = ::SelectObject(dc, canvas);
  auto* px = static_cast<unsigned*>(bits);
  // Magenta plays the page: the cursor is black and white, so a pixel still magenta after drawing
  // was left transparent.
  for (int i = 0; i < 32 * 32; ++i) px[i] = 0x00FF00FF;
  ASSERT_TRUE(::DrawIconEx(dc, 0, 0, cursor, 32, 32, 0, nullptr, DI_NORMAL));
  // The top byte is masked off, because it carries no colour and drawing may change it.
  auto at = [&](int x, int y) { return px[y * 32 + x] & 0xFFFFFF; };
  EXPECT_EQ(at(0, 0), 0x000000u);    // the tip's outline
  EXPECT_EQ(at(2, 4), 0xFFFFFFu);    // inside the arrow
  EXPECT_EQ(at(20, 20), 0xFFFFFFu);  // the note's sheet
  EXPECT_EQ(at(31, 0), 0xFF00FFu);   // the page shows through
  EXPECT_EQ(at(10, 25), 0xFF00FFu);
  ::SelectObject(dc, old);
  ::DeleteObject(canvas);
  ::DeleteDC(dc);
}
