// The reader frame's costs (windows build, under Wine).
//
//   wine bench_reader_frame.exe --track [MOVES]
// Opens a reader frame over a two-page book with a top and a bottom bar (plain owned popups in
// place of the skinned bars) and sends its page window MOVES mouse moves (2000 by default) over
// the middle of the page, where neither bar slides: each runs both bar tracks. Prints the median
// and the slowest move (the target is a median under 0.2 ms).
//
//   wine bench_reader_frame.exe --toc [ROUNDS]
// Reads a config.xml of 10,000 chapters for a book of 1,000 labelled pages ROUNDS times (20 by
// default) into the frame's chapter table, and beside each read the same table through the
// system's XML parser alone (how the frame read it before its bytes were scanned). Prints the
// medians, the slowest read and their ratio (the target is a read under 100 ms).
#include <windows.h>

#include <objbase.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "tests/support/MessagePump.h"
#include "book/CPDFBook.h"
#include "engine/core/base/RefCountLock.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CWinApp.h"
#include "reader/CFullScreenFrame.h"
#include "reader/ReaderFrameParts.h"
#include "reader/rules/ReaderFrameRules.h"
#include "reader/skin/SkinFiles.h"
#include "tests/support/PdfFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

BOOL MakePopup(CWnd* wnd, CWnd* owner, int width, int height) {
  return wnd->CreateEx(WS_EX_TOOLWINDOW, AfxRegisterWndClass(0), L"", WS_POPUP, CRect(0, 0, width, height),
                       owner, 0);
}

class TopBar : public CFullScreenTool {
public:
  BOOL CreateBar(CWnd* frame) override { return MakePopup(this, frame, 800, 60); }
};
class BottomBar : public CFullScreenBottomTool {
public:
  BOOL CreateBar(CWnd* frame) override { return MakePopup(this, frame, 600, 102); }
};
class Parts : public ReaderFrameParts {
public:
  CFullScreenTool* MakeTopBar(CFullScreenFrame*, const CString&, int) override { return new TopBar; }
  CFullScreenBottomTool* MakeBottomBar(CFullScreenFrame*, const CString&, int) override {
    return new BottomBar;
  }
};

// A book of that many pages whose printed numbers start at 1, written to the temporary folder.
std::wstring WriteBook(int pages) {
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [0 << /S /D >>] >> >>");
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
  pdf.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  for (int i = 0; i < pages; ++i)
    pdf.object(3 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] >>");
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  const std::wstring path = std::wstring(folder) + L"bench_reader_frame.pdf";
  std::ofstream(path.c_str(), std::ios::binary) << pdf.finishClassic("/Root 1 0 R");
  return path;
}

struct Reader {
  CWinApp app{L"bench_reader_frame"};
  Parts parts;
  CPDFBook* book = nullptr;
  CFullScreenFrame* frame = nullptr;
  bool Open(int pages) {
    createRefCountLock();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    SetReaderFrameParts(&parts);
    book = CPDFBook::Create();
    if (book->Open(WriteBook(pages).c_str()) != 1) return false;
    frame = new CFullScreenFrame;
    frame->m_nTopAlign = 2;
    frame->m_nBottomAlign = 4;
    frame->m_bFullWidthBars = 1;
    if (!frame->Create(nullptr, book, L"", WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, 1280, 900})) return false;
    PumpMessages();
    return true;
  }
  ~Reader() {
    if (frame && frame->m_hWnd) frame->DestroyWindow();
    PumpMessages();
    SetReaderFrameParts(nullptr);
    delete book;
  }
};

int RunTrack(int moves) {
  Reader reader;
  if (!reader.Open(2)) return 1;
  CWnd* page = reader.frame->GetPageWindow();
  std::vector<double> times;
  for (int i = 0; i < moves; ++i) {
    const int x = 300 + i % 600, y = 300 + i % 200;
    const auto t0 = Clock::now();
    page->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    times.push_back(Ms(t0));
  }
  std::printf(
      "%d mouse moves over the page (both bar tracks): median %.4f ms, slowest %.3f ms "
      "(target: median under 0.2 ms)\n",
      moves, Median(times), *std::max_element(times.begin(), times.end()));
  return 0;
}

int RunToc(int rounds) {
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  const std::wstring skin = std::wstring(folder) + L"bench_reader_frame_skin";
  CreateDirectoryW(skin.c_str(), nullptr);
  gSkinFolder = skin.c_str();
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dorvan><toc_list filename=\"bench_reader_frame.pdf\">";
  for (int i = 0; i < 10000; ++i)
    xml += "<toc label=\"Chapter " + std::to_string(i) + "\" page=\"" + std::to_string(1 + i / 10) + "\"/>";
  xml += "</toc_list></dorvan>";
  std::ofstream((skin + L"\\config.xml").c_str(), std::ios::binary) << xml;
  Reader reader;
  if (!reader.Open(1000)) return 1;
  CFullScreenFrame* frame = reader.frame;
  std::vector<double> times, parserTimes;
  std::vector<std::wstring> parserTable;
  for (int i = 0; i < rounds; ++i) {
    frame->m_chapters.clear();
    auto t0 = Clock::now();
    frame->LoadTableOfContents();
    times.push_back(Ms(t0));
    // The parser's way, with what the frame does around it.
    parserTable.clear();
    int lastChapter = 0;
    t0 = Clock::now();
    std::vector<kv::reader::TocNode> nodes;
    if (ReadConfigToc((skin + L"\\config.xml").c_str(), L"bench_reader_frame.pdf", 1001, &nodes,
                      ConfigTocReader::kParserOnly))
      kv::reader::FillChapterTable(parserTable, lastChapter, 1, 1000, nodes);
    parserTimes.push_back(Ms(t0));
  }
  const double median = Median(times), parserMedian = Median(parserTimes);
  std::printf(
      "config.xml of 10,000 chapters for 1,000 pages read %d times: median %.2f ms, slowest %.2f ms "
      "(target: under 100 ms); %zu table entries\n"
      "the same through the system's XML parser alone: median %.2f ms; ratio %.3f; tables %s\n",
      rounds, median, *std::max_element(times.begin(), times.end()), frame->m_chapters.size(), parserMedian,
      parserMedian > 0 ? median / parserMedian : 0.0, parserTable == frame->m_chapters ? "equal" : "DIFFER");
  DeleteFileW((skin + L"\\config.xml").c_str());
  RemoveDirectoryW(skin.c_str());
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int count = argc > 2 ? _wtoi(argv[2]) : 0;
  if (argc > 1 && wcscmp(argv[1], L"--track") == 0) return RunTrack(count > 0 ? count : 2000);
  if (argc > 1 && wcscmp(argv[1], L"--toc") == 0) return RunToc(count > 0 ? count : 20);
  std::fprintf(stderr, "usage: bench_reader_frame --track [MOVES] | --toc [ROUNDS]\n");
  return 2;
}
