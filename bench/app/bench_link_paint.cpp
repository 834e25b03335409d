// bench_link_paint (windows build, under Wine and Xvfb): what the link layer adds to the main
// view's paint while a clip plays whose highlight covers 200 word boxes. The document template of
// Kaviro.exe is hosted in process with its window maximised (1280 x 1024 on the benchmark's
// screen) over a page of ten lines of twenty words, in single-page mode at fit width; a media
// annotation's rendition gets the 200 words' quadrilaterals as its link area and a player that
// only records (so nothing else draws) plays it. Paints with the view's layers and with the same
// stack less the link layer take turns RUNS times (the same load for both): their medians and the
// difference, against the target of 3 ms.
//
//   bench_link_paint.exe [RUNS]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/QuorrelView.h"
#include "app/tests/TemplateHost.h"
#include "bench/BenchTiming.h"
#include "bench/app/ViewPaintTiming.h"
#include "book/CPDFBook.h"
#include "engine/document/links/LinkRendition.h"
#include "engine/document/links/MediaPlayParams.h"
#include "engine/document/links/PdfLink.h"
#include "layers/CLayerStack.h"
#include "layers/link/CLayerLink.h"
#include "media/MediaPlayRecord.h"
#include "media/MediaPlayerManager.h"
#include "platform/mfc/window/CPaintDC.h"
#include "tests/support/PdfFixture.h"

namespace {

const double kTargetMs = 3.0;

class PaintHost : public templatehost::HostApp {
public:
  PaintHost() : HostApp(L"Kaviro Link Paint Benchmark", L"KaviroBench", L"LinkPaint") {}
};

class QuietPlayer : public IMediaPlayer {
public:
  explicit QuietPlayer(MediaPlayParams* params) : IMediaPlayer(params) {}
  bool Create(CWnd*, int, int, int, int) override { return true; }
  bool Load() override { return true; }
  bool IsReady() override { return true; }
  void SetRect(RECT) override {}
  void Show(bool, bool) override {}
  double GetPosition() override { return 0; }
  bool IsPlaying() override { return true; }
  void Play() override {}
  void Stop() override {}
  void Pause() override {}
  bool IsVisible() override { return true; }
};

IMediaPlayer* MakeQuietPlayer(MediaPlayParams* params, CWnd*, const RECT*) { return new QuietPlayer(params); }

// A page of 600 x 800 points: ten lines of twenty words, and a media annotation (40) over them.
std::string Book() {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3,
           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Contents 4 0 R /Resources << /Font << "
           "/F1 5 0 R >> >> /Annots [40 0 R] >>");
  std::string text = "BT /F1 11 Tf 40 700 Td 30 TL ";
  for (int line = 0; line < 10; ++line) {
    std::string words;
    for (int w = 0; w < 20; ++w) words += "word ";
    text += "(" + words + ") Tj T* ";
  }
  f.stream(4, "", text + "ET");
  f.object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  f.object(40,
           "<< /Type /Annot /Subtype /Screen /Rect [30 380 580 720] /P 3 0 R /A << /S /Rendition /OP 0 "
           "/AN 40 0 R /R << /S /MR /C << /S /MCD /CT (audio/mp3) /D << /F (a.mp3) >> >> >> >> >>");
  return f.finishClassic("/Root 1 0 R");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int runs = argc > 1 ? std::max(_wtoi(argv[1]), 1) : 60;
  wchar_t folder[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, folder);
  const std::wstring file = std::wstring(folder) + L"bench-link-paint.pdf";
  const std::string bytes = Book();
  FILE* out = _wfopen(file.c_str(), L"wb");
  if (!out || fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) return 1;
  fclose(out);
  auto* app = new PaintHost;  // lives as long as the process
  if (!app->Start() || !app->OpenDocumentFile(file.c_str())) {
    fprintf(stderr, "cannot open the book\n");
    return 1;
  }
  app->Frame()->ShowWindow(SW_SHOWMAXIMIZED);
  templatehost::Pump();
  CQuorrelView* view = app->View();
  CPDFBook* book = view->book;
  view->BeginLayoutChange();
  book->SetViewMode(1);
  view->fitMode = 2;
  view->EndLayoutChange();
  view->RelayoutKeepPage(-1);
  for (int i = 0; i < 20; ++i) {
    templatehost::Pump();
    book->WaitRenderIdle();
    TimedViewPaint(view);
  }

  // The clip and its 200 word boxes (top edge, then bottom edge, as /QuadPoints go).
  // The media annotation as the page's links hold it (the hosted template has no annotation editor).
  PdfLink* link = book->FindLinkByObject(40, -1, 1);
  LinkAction* action = link ? link->getAction() : nullptr;
  if (!action || action->getKind() != actionRendition) {
    fprintf(stderr, "no rendition\n");
    return 1;
  }
  auto* rendition = static_cast<LinkRendition*>(action);
  std::vector<double> quads;
  for (int line = 0; line < 10; ++line) {
    const double top = 712 - 30 * line, bottom = top - 14;
    for (int w = 0; w < 20; ++w) {
      const double left = 40 + w * 26.5, right = left + 24;
      const double q[8] = {left, top, right, top, left, bottom, right, bottom};
      quads.insert(quads.end(), q, q + 8);
    }
  }
  rendition->setQuadPoints(quads.data(), (int)quads.size() / 2);
  MediaPlayParams* params = rendition->getPlayParams();
  if (!params) {
    fprintf(stderr, "no play record\n");
    return 1;
  }
  params->mediaType = 99;
  params->annotNum = 40;
  params->page = 1;
  params->windowType = 2;
  kv::media::CurrentSegment(*params) = -1;
  MediaPlayerManager::RegisterFactory(99, MakeQuietPlayer);
  MediaPlayerManager::ArmFirstPlay();
  const RECT none = {0, 0, 0, 0};
  if (!MediaPlayerManager::GetPlayer(params, view, &none)) {
    fprintf(stderr, "no player\n");
    return 1;
  }

  const std::vector<CLayerBase*> layers = view->stack.layers;
  std::vector<CLayerBase*> withoutLink;
  for (CLayerBase* layer : layers)
    if (!dynamic_cast<CLayerLink*>(layer)) withoutLink.push_back(layer);
  std::vector<double> with, without;
  for (int i = 0; i < runs; ++i) {
    view->stack.layers = layers;
    with.push_back(TimedViewPaint(view));
    view->stack.layers = withoutLink;
    without.push_back(TimedViewPaint(view));
  }
  view->stack.layers = layers;
  CRect client;
  view->GetClientRect(&client);
  const double a = Median(with), b = Median(without);
  printf(
      "view %dx%d, a clip highlighting 200 word boxes: paint with the link layer %.2f ms, without %.2f ms: "
      "%+.2f ms (target: at most %.1f ms more) %s\n",
      client.Width(), client.Height(), a, b, a - b, kTargetMs, a - b <= kTargetMs ? "ok" : "OVER");
  MediaPlayerManager::DestroyAll(view);
  app->Frame()->DestroyWindow();
  templatehost::Pump();
  return a - b <= kTargetMs ? 0 : 1;
}
