// The card strip under Wine over folders of pictures that Ghostscript drew (make-card-fixture.py):
// the grid, the centred rows, landscape cells, the cards' pixels and badges, clicks, double
// clicks, Enter, Ctrl and the wheel, hostile picture files, and the decoded-picture cache.
#include <windows.h>

#include <objidl.h>
#include <gdiplus.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "panels/CThumbnailListCtrlLibraryEx.h"
#include "reader/skin/CDorvanCommonDlg.h"
#include "GuiHarness.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

// In a namespace of its own: the test programs compile several files as one unit.
namespace card_strip {

// The colours make-card-fixture.py fills its pages with.
const uint32_t kColours[] = {kvgui::Rgb(220, 40, 40),  kvgui::Rgb(40, 160, 60),  kvgui::Rgb(40, 80, 220),
                             kvgui::Rgb(230, 180, 30), kvgui::Rgb(150, 60, 180), kvgui::Rgb(30, 170, 170),
                             kvgui::Rgb(240, 120, 20)};
const uint32_t kGrey = kvgui::Rgb(119, 119, 119);

void Pump(DWORD ms = 0) {
  const DWORD end = ::GetTickCount() + ms;
  do {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (ms) ::Sleep(10);
  } while (ms && int(::GetTickCount() - end) < 0);
}

CString Wide(const std::string& utf8) {
  int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring w(size_t(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &w[0], n);
  return CString(w.c_str());
}

CString CardFolder(const wchar_t* set) {
#ifdef KAVIRO_CARD_FIXTURE
  CString folder = Wide(KAVIRO_CARD_FIXTURE);
#else
  CString folder = L"cards";
#endif
  folder.Replace(L'/', L'\\');
  return folder + L"\\" + set + L"\\";
}

// A book of pages (width x height points each, the first one firstWidth wide), labelled "A-1"...
std::string Book(int pages, int width = 300, int height = 400, int firstWidth = 0) {
  PdfFixture f;
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(10 + i) + " 0 R ";
  f.object(1, "<< /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [0 << /S /D /P (A-) >>] >> >>");
  f.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  for (int i = 0; i < pages; ++i) {
    const int w = i == 0 && firstWidth ? firstWidth : width;
    f.object(10 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(w) + " " +
                         std::to_string(height) + "] >>");
  }
  return f.finishClassic("/Root 1 0 R");
}

// The owner: the thumbnail window's stand-in, keeping the pages of the double clicks.
class Owner : public CWnd {
public:
  std::vector<WPARAM> chosen;

protected:
  afx_msg LRESULT OnChosen(WPARAM page, LPARAM) {
    chosen.push_back(page);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Owner, CWnd)
ON_MESSAGE(CThumbnailListCtrlLibraryEx::kMsgCardChosen, OnChosen)
END_MESSAGE_MAP()

struct Strip {
  TestTempDir dir;
  Owner owner;
  std::unique_ptr<CPDFBook> book;
  CThumbnailListCtrlLibraryEx* strip = nullptr;
  int closes = 0;

  Strip(const std::string& pdf, const wchar_t* set, int width = 900, int height = 640) {
    owner.CreateEx(0, nullptr, L"thumbnail window", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                   nullptr);
    book.reset(CPDFBook::Create());
    book->SetRemembersLastSettings(false);
    EXPECT_EQ(book->Open(Wide(dir.write("book.pdf", pdf))), 1);
    book->GetBookView()->host = owner.m_hWnd;
    book->AttachView(book->GetBookView(), 1);
    strip = new CThumbnailListCtrlLibraryEx;
    strip->m_pOwner = &owner;
    strip->m_bMultiColumn = TRUE;
    strip->m_closeStrip = [this] { ++closes; };
    strip->SetImageFolder(CardFolder(set));
    int w = 0, h = 0;
    book->GetPagePixelSize(1, 72.0f, &w, &h);
    if (w > h) strip->SetCellSize(240, TRUE);
    CRect client;
    owner.GetClientRect(&client);
    EXPECT_TRUE(strip->Create(nullptr, L"Tavro_Thumbnail", WS_CHILD, client, &owner,
                              CThumbnailListCtrlLibraryEx::kControlId));
    strip->SetBook(book.get());
    strip->ShowWindow(SW_SHOW);
    owner.SetForegroundWindow();
    Pump(150);
  }
  ~Strip() {
    strip->DestroyWindow();
    delete strip;
    book->Close(false);
    owner.DestroyWindow();
  }
  kvgui::Image Shot(const wchar_t* name) {
    strip->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump(100);
    kvgui::Image image;
    EXPECT_TRUE(kvgui::Capture(strip->m_hWnd, true, image));
    kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\" + name);
    return image;
  }
  CRect Box(int page) { return strip->m_imageBoxes.at(size_t(page - 1)); }
  // A press and release at a client point, as the pointer gives them (the release waits).
  void Click(CPoint at, bool twice = false) {
    const LPARAM p = MAKELPARAM(at.x, at.y);
    strip->PostMessage(WM_LBUTTONUP, 0, p);
    strip->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, p);
    if (twice) {
      strip->PostMessage(WM_LBUTTONUP, 0, p);
      strip->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, p);
    }
    Pump();
  }
};

bool Near(uint32_t a, uint32_t b, int tolerance = 24) {
  for (int shift : {0, 8, 16})
    if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > tolerance) return false;
  return true;
}

TEST(CardStrip, SevenPagesInThreeColumnsWithCentredRowsPicturesAndBadges) {
  Strip s(Book(7), L"portrait");
  EXPECT_EQ(s.strip->m_columns, 3);
  EXPECT_EQ(s.strip->m_rows, 3);
  ASSERT_EQ(s.strip->m_imageBoxes.size(), 7u);
  CRect client;
  s.strip->GetClientRect(&client);
  // The first row is centred: as much room left of card 1 as right of card 3.
  EXPECT_LE(std::abs(s.Box(1).left - (client.right - s.Box(3).right)), 1);
  EXPECT_EQ(s.Box(1).Width() * 4, s.Box(1).Height() * 3);
  const kvgui::Image shot = s.Shot(L"card-strip-seven.png");
  ASSERT_GT(shot.width, 0);
  EXPECT_EQ(shot.At(2, 2), kGrey);
  for (int page = 1; page <= 7; ++page) {
    const CRect box = s.Box(page);
    if (box.bottom > shot.height) continue;
    EXPECT_TRUE(Near(shot.At(box.CenterPoint().x, box.top + 30), kColours[page - 1])) << page;
    // The badge: the page's colour under grey 0x41 at alpha 200, with the label's white.
    const uint32_t c = kColours[page - 1];
    const int under = int((c >> 16) & 255);
    const int blended = (0x41 * 200 + under * 55) / 255;
    EXPECT_NEAR(int((shot.At(box.CenterPoint().x - 22, box.bottom - 10 - 34 + 2) >> 16) & 255), blended, 12)
        << page;
  }
  // The cache's pixels are those a direct draw of the file makes (GDI+ in its speed modes), the
  // badge apart.
  {
    const CRect box(s.Box(2).left, s.Box(2).top + 10, s.Box(2).right, s.Box(2).bottom - 10);
    Gdiplus::Bitmap file(CardFolder(L"portrait") + L"2.jpg");
    Gdiplus::Bitmap direct(box.Width(), box.Height(), PixelFormat32bppARGB);
    {
      Gdiplus::Graphics g(&direct);
      g.Clear(Gdiplus::Color(255, 119, 119, 119));  // the strip's background
      g.SetSmoothingMode(Gdiplus::SmoothingModeHighSpeed);
      g.SetInterpolationMode(Gdiplus::InterpolationModeLowQuality);
      g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
      g.DrawImage(&file, 0, 0, box.Width(), box.Height());
    }
    int differ = 0;
    for (int y = 0; y < box.Height() - 40; ++y)
      for (int x = 0; x < box.Width(); ++x) {
        Gdiplus::Color c;
        direct.GetPixel(x, y, &c);
        if ((c.GetValue() & 0xFFFFFF) != shot.At(box.left + x, box.top + y)) ++differ;
      }
    EXPECT_EQ(differ, 0);
  }
  // The cards the row drew were the visible ones, each decoded once.
  const int decodes = s.strip->Pictures().Decodes();
  EXPECT_LE(decodes, 7);
  s.Shot(L"card-strip-seven-again.png");
  EXPECT_EQ(s.strip->Pictures().Decodes(), decodes);
}

TEST(CardStrip, OnePageIsCentredAndALandscapeFirstPageTakesWideCells) {
  {
    Strip s(Book(1), L"portrait");
    CRect client;
    s.strip->GetClientRect(&client);
    EXPECT_LE(std::abs(s.Box(1).left - (client.right - s.Box(1).right)), 1);
    s.Shot(L"card-strip-one.png");
  }
  Strip s(Book(3, 400, 300), L"landscape");
  EXPECT_EQ(s.strip->m_cellWidth, 270);
  EXPECT_EQ(s.strip->m_cellHeight, 250);
  EXPECT_EQ(s.Box(1).Width(), 260);
  EXPECT_EQ(s.Box(1).Height(), 195);  // 400 x 300 boxes
  const kvgui::Image shot = s.Shot(L"card-strip-landscape.png");
  EXPECT_TRUE(Near(shot.At(s.Box(2).CenterPoint().x, s.Box(2).top + 30), kColours[1]));
}

TEST(CardStrip, ClickGoesAndSelectsDoubleClickTellsTheOwnerEnterNeedsASelection) {
  Strip s(Book(7), L"portrait");
  // Enter without a selection: the message, and the window stays.
  std::vector<CString> texts;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, nullptr);
  MSG enter = {s.strip->m_hWnd, WM_KEYDOWN, VK_RETURN, 0};
  struct Closer {
    static BOOL CALLBACK Find(HWND w, LPARAM p) {
      if (auto* box = dynamic_cast<CDorvanCommonDlg*>(CWnd::FromHandlePermanent(w))) {
        reinterpret_cast<std::vector<CString>*>(p)->push_back(box->m_text);
        ::PostMessageW(w, WM_COMMAND, IDOK, 0);
        return FALSE;
      }
      return TRUE;
    }
  };
  // The box runs its own loop: a timer of this thread answers it.
  static std::vector<CString>* seen = nullptr;
  seen = &texts;
  const UINT_PTR answer = ::SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {
    ::EnumThreadWindows(::GetCurrentThreadId(), Closer::Find, LPARAM(seen));
  });
  EXPECT_TRUE(s.strip->PreTranslateMessage(&enter));
  ::KillTimer(nullptr, answer);
  ::KillTimer(nullptr, timer);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], CString(L"이동할 페이지를 선택하세요."));
  EXPECT_EQ(s.closes, 0);
  EXPECT_TRUE(::IsWindow(s.strip->m_hWnd));

  // A click selects the card and goes to its page; outside the boxes nothing happens.
  s.Click(s.Box(5).CenterPoint());
  EXPECT_EQ(s.book->GetCurrentPage(), 5);
  EXPECT_TRUE(s.strip->IsPageSelected(5));
  EXPECT_EQ(s.strip->m_selection.size(), 1u);
  s.Click(CPoint(3, 3));
  EXPECT_EQ(s.strip->m_selection.size(), 1u);
  s.Shot(L"card-strip-selected.png");
  // Enter with a selection closes the strip through its owner.
  EXPECT_TRUE(s.strip->PreTranslateMessage(&enter));
  EXPECT_EQ(s.closes, 1);
  // A double click posts the page to the owner.
  s.Click(s.Box(2).CenterPoint(), true);
  ASSERT_EQ(s.owner.chosen.size(), 1u);
  EXPECT_EQ(s.owner.chosen[0], WPARAM(2));

  // Ctrl and the wheel: 8 up, 8 down; without Ctrl the size stays.
  const CPoint mid = s.Box(1).CenterPoint();
  s.strip->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 120), MAKELPARAM(mid.x, mid.y));
  EXPECT_EQ(s.strip->m_imageSize, 248);
  EXPECT_EQ(s.strip->m_cellWidth, 258);
  s.strip->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WORD(-120)), MAKELPARAM(mid.x, mid.y));
  s.strip->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WORD(-120)), MAKELPARAM(mid.x, mid.y));
  EXPECT_EQ(s.strip->m_imageSize, 232);
  s.strip->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), MAKELPARAM(mid.x, mid.y));
  EXPECT_EQ(s.strip->m_imageSize, 232);
}

TEST(CardStrip, HostilePicturesShowTheirBadgeAlone) {
  // 1 truncated, 2 claims 30,000 x 30,000 pixels, 3 missing, 4 no JPEG, 5 sound.
  Strip s(Book(5), L"hostile");
  const kvgui::Image shot = s.Shot(L"card-strip-hostile.png");
  ASSERT_GT(shot.width, 0);
  for (int page : {2, 3, 4})
    EXPECT_EQ(shot.At(s.Box(page).CenterPoint().x, s.Box(page).top + 30), kGrey) << page;
  EXPECT_TRUE(Near(shot.At(s.Box(5).CenterPoint().x, s.Box(5).top + 30), kColours[4]));
  // Nothing of the claimed size was ever held.
  EXPECT_LT(s.strip->Pictures().Bytes(), size_t(4) << 20);
}

TEST(CardStrip, TheCacheKeepsToItsBudgetAndAPaintDrawsOnlyTheVisibleCards) {
  Strip s(Book(300), L"portrait", 900, 600);
  EXPECT_EQ(s.strip->m_rows, 100);
  s.Shot(L"card-strip-300.png");
  EXPECT_GT(s.strip->m_cardsDrawn, 0);
  EXPECT_LE(s.strip->m_cardsDrawn, 9);  // three rows of three at most touch the window
  // A budget of two pictures: the cache never holds more.
  const size_t one = s.strip->Pictures().Bytes() / std::max(1, s.strip->Pictures().Count());
  s.strip->Pictures().SetBudget(one * 2);
  for (int y = 0; y < 3 * 270; y += 270) {
    s.strip->ScrollToPosition(CPoint(0, y));
    s.Shot(L"card-strip-scrolled.png");
    EXPECT_LE(s.strip->Pictures().Bytes(), one * 2);
  }
}

}  // namespace card_strip
