// bench_annot_autosave (windows build, under Wine): the annotation layer's automatic save of a
// 1,000-page textbook after one annotation move. The book (made here: 1,000 pages of text, a
// square on page 500) is opened with the program's annotation manager and editor; each round
// moves the square by a few points through the layer and times the code-11 notice 0x30FFFFFF,
// which applies the change and saves the document in place. It prints each round's time and the
// bytes the save appended, their median and largest, against the targets: under 0.5 s and under
// 64 KB appended.
//
//   wine bench_annot_autosave.exe [ROUNDS [keep]]   (keep: the saved textbook stays in the temporary folder)
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "annotations/CTavroAnnotManager.h"
#include "annotations/CTavroAnnotation.h"
#include "annotations/editor/CPDFAnnotEditor.h"
#include "bench/BenchTiming.h"
#include "book/BookInternals.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/engine/CMyPDF.h"
#include "engine/core/base/RefCountLock.h"
#include "layers/CToolBase.h"
#include "layers/annotation/CLayerAnnotation.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/mfc/window/CWnd.h"
#include "shell/AppGlobals.h"

namespace {

const int kPages = 1000, kAnnotPage = 500, kSquare = 5000;

class CBenchApp : public CWinApp {
public:
  CBenchApp() : CWinApp(L"Kaviro Annotation Autosave Benchmark") {}
};

struct Managers : BookManagerFactory {
  BookAnnotManager* CreateAnnotManager() override { return new CTavroAnnotManager(); }
  BookAnnotEditor* CreateAnnotEditor() override { return new CPDFAnnotEditor(); }
};

// A classic-xref PDF of kPages pages of two text lines each, one shared font, and a square on
// page kAnnotPage.
std::string Textbook() {
  std::string pdf = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  std::vector<long> offsets(kSquare + 1, -1);
  auto object = [&](int num, const std::string& body) {
    offsets[num] = static_cast<long>(pdf.size());
    pdf += std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
  };
  object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < kPages; ++i) kids += std::to_string(10 + 2 * i) + " 0 R ";
  object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>");
  object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < kPages; ++i) {
    const std::string text = "BT /F1 14 Tf 72 720 Td (Chapter " + std::to_string(i / 20 + 1) + ", page " +
                             std::to_string(i + 1) +
                             ") Tj 0 -20 Td (The lesson of this page goes on here.) Tj ET";
    std::string page =
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
        "/Contents " +
        std::to_string(11 + 2 * i) + " 0 R";
    if (i + 1 == kAnnotPage) page += " /Annots [" + std::to_string(kSquare) + " 0 R]";
    object(10 + 2 * i, page + " >>");
    object(11 + 2 * i, "<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream");
  }
  object(kSquare, "<< /Type /Annot /Subtype /Square /Rect [100 400 200 480] /C [0 0 1] /T (Teacher) >>");
  const long xref = static_cast<long>(pdf.size());
  pdf += "xref\n0 " + std::to_string(kSquare + 1) + "\n0000000000 65535 f \n";
  char line[32];
  for (int i = 1; i <= kSquare; ++i) {
    if (offsets[i] < 0)
      std::snprintf(line, sizeof line, "0000000000 65535 f \n");
    else
      std::snprintf(line, sizeof line, "%010ld 00000 n \n", offsets[i]);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(kSquare + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

long SizeOf(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  return ::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ? long(data.nFileSizeLow) : -1L;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int rounds = argc > 1 ? std::max(1, _wtoi(argv[1])) : 7;
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  createRefCountLock();
  ULONG_PTR gdiplus = 0;
  Gdiplus::GdiplusStartupInput input;
  Gdiplus::GdiplusStartup(&gdiplus, &input, nullptr);
  CBenchApp app;
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"kv-bench-autosave";
  ::CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring path = folder + L"\\textbook.pdf";
  {
    const std::string bytes = Textbook();
    HANDLE f = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    if (f == INVALID_HANDLE_VALUE || !::WriteFile(f, bytes.data(), DWORD(bytes.size()), &written, nullptr)) {
      std::fprintf(stderr, "cannot write the textbook\n");
      return 1;
    }
    ::CloseHandle(f);
  }
  CWnd host;
  if (!host.CreateEx(0, nullptr, L"autosave", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr)) return 1;
  Managers factory;
  SetBookManagerFactory(&factory);
  CPDFBook* book = CPDFBook::Create();
  SetBookManagerFactory(nullptr);
  if (book->pdf->Open(path.c_str(), nullptr, folder.c_str(), 0) != 1) {
    std::fprintf(stderr, "the textbook does not open\n");
    return 1;
  }
  book->pageCount = book->pdf->GetPageCount();
  Internals(book).view->host = host.m_hWnd;
  Internals(book).viewMode = 1;
  book->SetZoom(100);
  book->GoToPage(kAnnotPage, false);
  book->InitWriter(false);
  auto* manager = dynamic_cast<CTavroAnnotManager*>(book->annotManager);
  auto* editor = dynamic_cast<CPDFAnnotEditor*>(book->annotEditor);
  manager->LoadPageAnnots(editor, kAnnotPage);
  CTavroAnnotation* square = manager->FindAnnot(kSquare);
  if (!square) {
    std::fprintf(stderr, "no square on page %d\n", kAnnotPage);
    return 1;
  }
  book->GetBookView()->lastToolCommand = kToolHand;
  gAutoSaveAnnotation = 1;
  CLayerAnnotation* layer = new CLayerAnnotation(book, &host);
  layer->SelectAnnot(square);
  std::vector<double> times, appended;
  std::printf("%d pages, %ld bytes\n", book->GetPageCount(), SizeOf(path));
  for (int round = 0; round < rounds; ++round) {
    const long before = SizeOf(path);
    // One move of the square, as a drag or an arrow key leaves it.
    if (layer->MoveSelectionBy(round % 2 ? -4 : 4, 0) != 1) {
      std::fprintf(stderr, "the square did not move\n");
      return 1;
    }
    manager->SetModified(true);
    const auto t0 = std::chrono::steady_clock::now();
    layer->OnViewNotify(kBookAnnotsChanged, 0x30FFFFFF);
    const double ms = Ms(t0);
    const long grown = SizeOf(path) - before;
    if (manager->GetModified() || book->IsModified()) {
      std::fprintf(stderr, "round %d: the document was not saved\n", round + 1);
      return 1;
    }
    times.push_back(ms);
    appended.push_back(double(grown));
    std::printf("round %d: %.1f ms, %ld bytes appended\n", round + 1, ms, grown);
  }
  const double worstMs = *std::max_element(times.begin(), times.end());
  const double worstBytes = *std::max_element(appended.begin(), appended.end());
  std::printf(
      "median %.1f ms (largest %.1f; target < 500), appended median %.0f bytes (largest %.0f; target < "
      "65536)\n",
      Median(times), worstMs, Median(appended), worstBytes);
  delete layer;
  book->WaitRenderIdle();
  Internals(book).view->host = nullptr;
  delete book;
  host.DestroyWindow();
  if (argc > 2 && std::wcscmp(argv[2], L"keep") == 0)
    std::wprintf(L"kept %ls\n", path.c_str());
  else
    ::DeleteFileW(path.c_str());
  return worstMs < 500 && worstBytes < 65536 ? 0 : 2;
}
