// Highlight, underline and strike-out over a real book: made from a selection, their bands and
// lines probed pixel by pixel on the screen and in a page image, the marked text the text
// service gives them, and their hit test in the view.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "annotations/CTavroHighlightAnnot.h"
#include "annotations/CTavroStrikeOutAnnot.h"
#include "annotations/CTavroUnderlineAnnot.h"
#include "annotations/MarkupAnnotRules.h"
#include "annotations/tests/MarkupBookFixture.h"
#include "text/CTextSelection.h"
#include "text/CTextService.h"

using namespace markup_test;
using namespace kv::annot;

namespace {

constexpr uint32_t kYellow = 0xEDFF11;  // the highlight's default colour as 0xRRGGBB

// Left beside the program for the peer check (kv_annotations_markup_text_peer).
void writeBesideProgram(const std::wstring& name, const std::string& bytes) {
  wchar_t path[MAX_PATH];
  const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring file(path, n);
  file = file.substr(0, file.find_last_of(L"\\/") + 1) + name;
  if (FILE* f = _wfopen(file.c_str(), L"wb")) {
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
}

std::wstring textOf(const CTextSelection* s) {
  std::wstring t;
  for (int i = 0; s && s->text && i < s->textLength; ++i) t += (wchar_t)s->text[i];
  return t;
}

// A graphics over the DIB as the view's page drawing makes one, optionally moved so that the
// page-image pixel (x, y) lands at the DIB's origin.
struct PageGraphics {
  explicit PageGraphics(Dib& dib, float dx = 0, float dy = 0) : g(dib.dc) {
    g.SetPageUnit(Gdiplus::UnitPixel);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    if (dx || dy) g.TranslateTransform(-dx, -dy);
  }
  Gdiplus::Graphics g;
};

class MarkupAnnotDrawTest : public MarkupBookTest {
protected:
  // A highlight on page 1 over the quads, its box their union.
  static std::unique_ptr<CTavroHighlightAnnot> Highlight(std::initializer_list<CParallelogram> quads) {
    auto a = std::make_unique<CTavroHighlightAnnot>(2);
    a->page = 1;
    bool first = true;
    for (const CParallelogram& q : quads) {
      a->quads.push_back(q);
      WidenBoxByQuad(a.get(), q, &first);
    }
    return a;
  }
};

}  // namespace

TEST_F(MarkupAnnotDrawTest, HighlightFromASelection) {
  CTextSelection* selection = book->GetTextService()->SelectText(1, true, false, 0, 0, 6, 4);
  ASSERT_NE(selection, nullptr);
  ASSERT_EQ(selection->quads->length, 2);
  std::unique_ptr<CTavroHighlightAnnot> a(CTavroHighlightAnnot::Create(selection, 0, 0, 6, 4));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->version, 2);
  EXPECT_EQ(a->type, kAnnotTypeHighlight);
  EXPECT_EQ(a->color, 1179629);
  EXPECT_EQ(a->subject, L"Text Highlight");
  ASSERT_EQ(a->quads.size(), 2u);
  EXPECT_EQ(a->markedText, textOf(selection));
  EXPECT_NE(a->markedText.find(L"Hello highlighted world"), std::wstring::npos);
  // Left-to-right text keeps its quads: the height side counter-clockwise of the baseline.
  for (const CParallelogram& q : a->quads) {
    SCOPED_TRACE(testing::Message() << q.x << " " << q.y << " u " << q.ux << " " << q.uy << " v " << q.vx
                                    << " " << q.vy);
    EXPECT_GT(q.vx, 0);
    EXPECT_GT(q.uy, 0);
  }
  // The box holds both lines.
  EXPECT_LT(a->box[1], 260);
  EXPECT_GT(a->box[3], 310);
  EXPECT_NEAR(a->box[0], 72, 1);
  // Underline and strike-out keep one line per quad; the strike-out no text.
  std::unique_ptr<CTavroUnderlineAnnot> u(CTavroUnderlineAnnot::Create(selection, 0, 0, 6, 4));
  std::unique_ptr<CTavroStrikeOutAnnot> s(CTavroStrikeOutAnnot::Create(selection, 0, 0, 6, 4));
  ASSERT_EQ(u->markLines.size(), 2u);
  ASSERT_EQ(s->markLines.size(), 2u);
  EXPECT_DOUBLE_EQ(u->markLines[0].y1, UnderLine(u->quads[0]).y1);
  EXPECT_DOUBLE_EQ(s->markLines[1].y1, StrikeLine(s->quads[1]).y1);
  EXPECT_EQ(u->markedText, a->markedText);
  EXPECT_TRUE(s->markedText.empty());
  EXPECT_FALSE(a->CanMove());
  EXPECT_EQ(a->MoveBy(10, 10), 0);
  delete selection;

  // A selection without quads gives empty lists and the zero box.
  CTextSelection none(1);
  std::unique_ptr<CTavroHighlightAnnot> empty(CTavroHighlightAnnot::Create(&none, -1, -1, -1, -1));
  EXPECT_TRUE(empty->quads.empty());
  EXPECT_EQ(empty->box[2], 0);
}

TEST_F(MarkupAnnotDrawTest, TwoBulgingBandsOnTheScreen) {
  CTextSelection* selection = book->GetTextService()->SelectText(1, true, false, 0, 0, 6, 4);
  ASSERT_NE(selection, nullptr);
  std::unique_ptr<CTavroHighlightAnnot> a(CTavroHighlightAnnot::Create(selection, 0, 0, 6, 4));
  delete selection;
  a->page = 1;
  ASSERT_EQ(a->quads.size(), 2u);
  // At 72 dpi a page point is an image pixel, y from the top.
  const CPDFRect first = TransformedRectBounds(a->quads[0]), second = TransformedRectBounds(a->quads[1]);
  const int x = (int)((first.x1 + first.x2) / 2), y1 = 400 - (int)((first.y1 + first.y2) / 2);
  const int y2 = 400 - (int)((second.y1 + second.y2) / 2);
  Dib dib(600, 400);
  dib.Fill(x, y1, x + 3, y1 + 3, 0x000000);  // black text below the band
  {
    PageGraphics pg(dib);
    a->Draw(book, &pg.g, 72);
  }
  EXPECT_EQ(dib.Pixel(x - 10, y1), kYellow);
  EXPECT_EQ(dib.Pixel(x - 10, y2), kYellow);
  EXPECT_EQ(dib.Pixel(x + 1, y1 + 1), 0u);  // the text stays black
  // Between the lines the page is left alone.
  EXPECT_EQ(dib.Pixel(x, 400 - (int)((first.y1 + second.y2) / 2)), 0xFFFFFFu);
  // The ends bulge: beyond the start edge at mid-height, not at its corners.
  const int left = (int)first.x1, top = 400 - (int)first.y2;
  EXPECT_EQ(dib.Pixel(left - 2, y1), kYellow);
  EXPECT_EQ(dib.Pixel(left - 3, top), 0xFFFFFFu);
  EXPECT_EQ(dib.Pixel((int)first.x2 + 2, y1), kYellow);

  // Half opaque: the colour mixed with white by its alpha.
  a->opacity = 50;
  Dib half(600, 400);
  {
    PageGraphics pg(half);
    a->Draw(book, &pg.g, 72);
  }
  EXPECT_TRUE(CloseTo(half.Pixel(x, y1), 0xF6FF88)) << std::hex << half.Pixel(x, y1);
  // Opacity 0: nothing at all.
  a->opacity = 0;
  Dib none(600, 400);
  {
    PageGraphics pg(none);
    a->Draw(book, &pg.g, 72);
  }
  EXPECT_EQ(none.Pixel(x, y1), 0xFFFFFFu);
}

TEST_F(MarkupAnnotDrawTest, OverlapOfTwoQuadsStaysUnpainted) {
  auto a = Highlight({{100, 100, 0, 20, 200, 0}, {200, 100, 0, 20, 200, 0}});
  Dib dib(600, 400);
  {
    PageGraphics pg(dib);
    a->Draw(book, &pg.g, 72);
  }
  EXPECT_EQ(dib.Pixel(150, 290), kYellow);
  EXPECT_EQ(dib.Pixel(250, 290), 0xFFFFFFu);
  EXPECT_EQ(dib.Pixel(350, 290), kYellow);
}

TEST_F(MarkupAnnotDrawTest, ToggleLayerHighlightIsAnOpaquePlainQuad) {
  auto a = Highlight({{100, 100, 0, 20, 200, 0}});
  a->toggleLayer = std::make_unique<ToggleLayerInfo>();
  a->opacity = 50;
  Dib dib(600, 400);
  dib.Fill(150, 285, 160, 295, 0x000000);
  {
    PageGraphics pg(dib);
    a->Draw(book, &pg.g, 72);
  }
  EXPECT_EQ(dib.Pixel(155, 290), kYellow);  // hides the text
  EXPECT_EQ(dib.Pixel(200, 290), kYellow);
  EXPECT_EQ(dib.Pixel(97, 290), 0xFFFFFFu);  // no bulge
  a->opacity = 0;
  Dib none(600, 400);
  {
    PageGraphics pg(none);
    a->Draw(book, &pg.g, 72);
  }
  EXPECT_EQ(none.Pixel(200, 290), 0xFFFFFFu);
}

TEST_F(MarkupAnnotDrawTest, VersionOneHighlightBandsItsTextRectangles) {
  CTavroHighlightAnnot a;
  a.page = 1;
  a.textRects = {{100, 100, 300, 120}};
  a.SetBBox(100, 100, 300, 120);
  Dib dib(600, 400);
  {
    PageGraphics pg(dib);
    a.Draw(book, &pg.g, 72);
  }
  EXPECT_EQ(dib.Pixel(200, 290), kYellow);
  EXPECT_EQ(dib.Pixel(98, 290), kYellow);  // bulging left end
  EXPECT_EQ(dib.Pixel(97, 280), 0xFFFFFFu);
  EXPECT_EQ(dib.Pixel(302, 290), kYellow);
}

TEST_F(MarkupAnnotDrawTest, MultipliedIntoAPageImage) {
  // 600 points in 600 pixels: 72 dpi.
  Gdiplus::Bitmap page(600, 400, PixelFormat24bppRGB);
  {
    Gdiplus::Graphics g(&page);
    g.Clear(Gdiplus::Color(255, 255, 255, 255));
    Gdiplus::SolidBrush grey(Gdiplus::Color(255, 128, 128, 128));
    g.FillRectangle(&grey, 150, 280, 20, 20);
  }
  auto a = Highlight({{100, 100, 0, 20, 200, 0},     // inside
                      {500, 200, 0, 20, 200, 0},     // reaching past the right edge
                      {-1e6, 300, 0, 20, 2e6, 0}});  // a million points wide
  a->DrawToImage(book, &page);
  Gdiplus::Color c;
  page.GetPixel(250, 290, &c);
  EXPECT_EQ(c.GetValue() & 0xFFFFFF, kYellow);  // white becomes the colour exactly
  page.GetPixel(160, 290, &c);
  EXPECT_EQ(c.GetG(), 128);  // 128 under a mask byte of 255 stays 128
  EXPECT_EQ(c.GetR(), MultiplyByte(237, 128));
  EXPECT_EQ(c.GetB(), MultiplyByte(17, 128));
  page.GetPixel(595, 190, &c);
  EXPECT_EQ(c.GetValue() & 0xFFFFFF, kYellow);  // the inside part of a band past the edge
  page.GetPixel(300, 90, &c);
  EXPECT_EQ(c.GetValue() & 0xFFFFFF, kYellow);
  page.GetPixel(300, 50, &c);
  EXPECT_EQ(c.GetValue() & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(MarkupAnnotDrawTest, LinePensFollowTheTextHeight) {
  const CParallelogram q = {100, 300, 0, 10, 100, 0};
  struct {
    float dpi;
    int pixels;
  } cases[] = {{144, 1}, {720, 6}};
  for (auto& c : cases) {
    const float k = c.dpi / 72;
    for (int strike = 0; strike < 2; ++strike) {
      std::unique_ptr<CTavroAnnotation> a;
      if (strike) {
        auto s = std::make_unique<CTavroStrikeOutAnnot>(2);
        s->quads = {q};
        s->markLines = {StrikeLine(q)};
        a = std::move(s);
      } else {
        auto u = std::make_unique<CTavroUnderlineAnnot>(2);
        u->quads = {q};
        u->markLines = {UnderLine(q)};
        a = std::move(u);
      }
      a->page = 1;
      // The DIB shows the page image around the line's middle.
      const double lineY = strike ? 305 : 301;
      Dib dib(200, 200);
      {
        PageGraphics pg(dib, 150 * k - 100, (float)((400 - lineY) * k) - 100);
        a->Draw(book, &pg.g, c.dpi);
      }
      EXPECT_EQ(dib.MarkedInColumn(100, 50, 150), c.pixels) << c.dpi << (strike ? " strike" : " under");
    }
  }
  // A stored underline without quads: level lines one pixel wide at every zoom.
  for (float dpi : {72.0f, 144.0f, 720.0f}) {
    CTavroUnderlineAnnot u;
    u.page = 1;
    u.markLines = {{100, 301, 200, 301}};
    const float k = dpi / 72;
    Dib dib(200, 200);
    {
      PageGraphics pg(dib, 150 * k - 100, 99 * k - 100);
      u.Draw(book, &pg.g, dpi);
    }
    EXPECT_EQ(dib.MarkedInColumn(100, 50, 150), 1) << dpi;
  }
}

TEST_F(MarkupAnnotDrawTest, OnlyPairedLinesAreDrawn) {
  CTavroStrikeOutAnnot s(2);
  s.page = 1;
  s.quads = {{100, 300, 0, 10, 100, 0}, {100, 200, 0, 10, 100, 0}, {100, 100, 0, 0, 0, 0}};
  s.markLines = {StrikeLine(s.quads[0])};
  Dib dib(600, 400);
  {
    PageGraphics pg(dib);
    s.Draw(book, &pg.g, 72);
  }
  EXPECT_GT(dib.MarkedInColumn(150, 90, 100), 0);
  EXPECT_EQ(dib.MarkedInColumn(150, 190, 200), 0);
}

TEST_F(MarkupAnnotDrawTest, MarkedTextComesFromTheServiceOnce) {
  CTavroHighlightAnnot a;
  a.FromXmlString(
      "<Annotation type=\"1\" version=\"2\" page=\"1\" opacity=\"100\" "
      "bbox=\"72,295,290,320\"><TextHighlight x1=\"0\" "
      "y1=\"0\" "
      "x2=\"2\" y2=\"5\"><Rects2><Rect2 x1=\"72\" y1=\"296\" hx=\"218\" hy=\"0\" vx=\"0\" "
      "vy=\"20\"/></Rects2>"
      "</TextHighlight></Annotation>");
  EXPECT_TRUE(a.markedText.empty());
  ASSERT_EQ(a.page, 1);
  ASSERT_EQ(a.opacity, 100);
  CTextSelection* direct = book->GetTextService()->SelectText(1, true, false, 0, 0, 2, 5);
  ASSERT_NE(direct, nullptr);
  EXPECT_EQ(textOf(direct), L"Hello highlighted world");
  delete direct;
  Dib dib(600, 400);
  PageGraphics pg(dib);
  a.Draw(book, &pg.g, 72);
  EXPECT_EQ(a.markedText, L"Hello highlighted world");
  // mutool's text of the page's first line must say the same.
  writeBesideProgram(L"markup-text.pdf", TextFixture());
  writeBesideProgram(L"markup-marked.txt", std::string(a.markedText.begin(), a.markedText.end()) + "\n");
  // Once it has the text the service is not asked again: a changed range changes nothing.
  a.textRange.endWord = 6;
  a.Draw(book, &pg.g, 72);
  EXPECT_EQ(a.markedText, L"Hello highlighted world");
  // A range of -1 never asks.
  CTavroUnderlineAnnot u;
  u.page = 1;
  u.Draw(book, &pg.g, 72);
  EXPECT_TRUE(u.markedText.empty());
  u.textRange = {3, 0, 6, 4};
  u.Draw(book, &pg.g, 72);
  EXPECT_EQ(u.markedText, L"Second line of text");
}

TEST_F(MarkupAnnotDrawTest, QuadHitTestInTheView) {
  auto a = Highlight({{100, 300, 0, 20, 200, 0}});
  a->flags = kAnnotFlagReadOnly | kAnnotFlagLocked;  // not consulted
  const RECT r = Client(100, 300, 300, 320);
  const int cy = (r.top + r.bottom) / 2, cx = (r.left + r.right) / 2;
  EXPECT_EQ(a->HitTest(book, r.left - 5, cy), 8);
  EXPECT_EQ(a->HitTest(book, r.left - 6, cy), -1);
  EXPECT_EQ(a->HitTest(book, cx, r.top - 5), 8);
  EXPECT_EQ(a->HitTest(book, cx, r.top - 6), -1);
  EXPECT_EQ(a->HitTest(book, r.right + 4, cy), 8);
  EXPECT_EQ(a->HitTest(book, r.right + 5, cy), -1);
  // Two quads far apart: the box between them is no hit.
  auto two = Highlight({{100, 300, 0, 20, 50, 0}, {400, 300, 0, 20, 50, 0}});
  const RECT gap = Client(150, 300, 400, 320);
  EXPECT_EQ(two->HitTest(book, (gap.left + gap.right) / 2, cy), -1);
  // A strike-out without quads is never hit; a version-1 highlight by its rectangles.
  CTavroStrikeOutAnnot s;
  s.page = 1;
  s.SetBBox(100, 300, 300, 320);
  EXPECT_EQ(s.HitTest(book, cx, cy), -1);
  CTavroHighlightAnnot v1;
  v1.page = 1;
  v1.textRects = {{100, 300, 300, 320}};
  v1.SetBBox(100, 300, 300, 320);
  EXPECT_EQ(v1.HitTest(book, cx, cy), 8);
  // The frame: each quad as a polygon of its client corners.
  Dib marks(800, 600);
  SelectObject(marks.dc, GetStockObject(BLACK_PEN));
  SelectObject(marks.dc, GetStockObject(NULL_BRUSH));
  a->DrawSelectionFrame(book, marks.dc, nullptr);
  EXPECT_EQ(marks.Pixel(r.left, cy), 0u);
  EXPECT_EQ(marks.Pixel(cx, cy), 0xFFFFFFu);
}
