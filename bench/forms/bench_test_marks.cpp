// The classroom tests' marks in the page images (windows build, under Wine): a letter page of 100
// Text questions, each with its answer box, half of them answered right and half wrong and all
// checked, so that every question shows its mark and every wrong one its expected answer. The
// page rendered at screen size (96 dpi) by the book's engine alone, and the same render followed
// by the test manager's drawing of the marks into it, taking turns, every render a miss.
// Target: with the marks at most 1.05 times without.
//
//   wine bench_test_marks.exe FOLDER [ROUNDS]
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "annotations/editor/CPDFAnnotEditor.h"
#include "bench/BenchTiming.h"
#include "bench/book/LayerBenchHost.h"
#include "book/engine/CMyPDF.h"
#include "forms/BookFormFieldModel.h"
#include "forms/BookTestManager.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/mfc/window/CWnd.h"
#include "services/settings/ViewerPreferences.h"
#include "tests/support/PdfFixture.h"

namespace {

const int kQuestions = 100;

// Questions TAVROTEST_i.Q (check boxes whose on-state /right is the answer) and answer boxes
// TAVROTEST_i.A in ten columns of ten, with a line of text and a grey band behind each row.
std::string makePage() {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 5 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  std::string content = "0.2 0.2 0.2 rg BT /F1 12 Tf 40 760 Td (A hundred questions) Tj ET\n";
  for (int row = 0; row < 10; ++row)
    content += "0.93 g 30 " + std::to_string(60 + 68 * row) + " 552 30 re f\n";
  f.stream(4, "", content);
  f.object(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  f.stream(7, "/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "0.8 0.8 1 rg 0 0 20 20 re f");
  std::string annots;
  for (int i = 0; i < kQuestions; ++i) {
    const int x = 36 + 54 * (i % 10), y = 64 + 68 * (i / 10);
    const int q = 10 + 2 * i, a = q + 1;
    char text[512];
    snprintf(text, sizeof text,
             "<< /Type /Annot /Subtype /Widget /FT /Btn /T (TAVROTEST_%d.Q) /TAVROTEST_TYPE /Text /F 4 "
             "/Rect [%d %d %d %d] /AS /Off /AP << /N << /right 7 0 R /Off 7 0 R >> >> >>",
             i, x, y + 24, x + 20, y + 44);
    f.object(q, text);
    snprintf(text, sizeof text,
             "<< /Type /Annot /Subtype /Widget /FT /Tx /T (TAVROTEST_%d.A) /F 4 /Rect [%d %d %d %d] "
             "/DA (/Helv 9 Tf 0 g) >>",
             i, x, y, x + 48, y + 20);
    f.object(a, text);
    annots += std::to_string(q) + " 0 R " + std::to_string(a) + " 0 R ";
  }
  f.object(5, "<< /Fields [" + annots + "] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 6 0 R >> >> >>");
  f.object(
      3,
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 6 "
      "0 R >> >> /Annots [" +
          annots + "] >>");
  return f.finishClassic("/Root 1 0 R");
}

struct Factory : BookManagerFactory {
  BookAnnotEditor* CreateAnnotEditor() override { return new CPDFAnnotEditor(); }
  CFormFieldModel* CreateFormModel() override { return new BookFormFieldModel(true); }
  CTestManager* CreateTestManager(CPDFBook* book, BookAnnotEditor* editor, CFormFieldModel* model) override {
    return new BookTestManager(book, editor, model);
  }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: bench_test_marks FOLDER [ROUNDS]\n");
    return 2;
  }
  const std::wstring folder = argv[1];
  const int rounds = argc > 2 ? std::max(1, _wtoi(argv[2])) : 40;
  LayerBenchHost bench(L"Kaviro Test Marks Bench");
  static Factory factory;
  const std::wstring path = folder + L"\\quiz.pdf";
  if (!bench.Open(L"test marks", 800, 600, path, makePage(), &factory)) return 1;
  CPDFBook* book = bench.book;
  auto* manager = dynamic_cast<BookTestManager*>(book->GetTestManager());
  if (!manager) return 1;
  CFormFieldModel* model = book->GetFormModel();
  int marked = 0;
  {
    auto hold = manager->Hold();
    for (int i = 0; i < kQuestions; ++i) {
      const std::wstring base = L"TAVROTEST_" + std::to_wstring(i);
      model->SetFieldValue(model->FindFieldByName((base + L".A").c_str()), i % 2 ? L"wrong" : L"right");
      TestObject* question = manager->Checker().Find(10 + 2 * i);
      if (question && manager->Checker().CheckAnswer(question, true) >= 0 && question->markState >= 0)
        ++marked;
    }
  }
  // The engine's render alone, through a document of its own on the same file.
  CMyPDF pdf;
  if (!pdf.Open(path.c_str(), nullptr, nullptr, 0)) return 1;
  BookPageRender params;
  params.page = 1;
  params.dpi = 96;
  params.rotation = 0;
  params.annotMode = 0;
  int revision = 0;
  int width = 0, height = 0;
  auto render = [&] {
    params.view.layerRevision = ++revision;  // every render a miss
    Gdiplus::GpBitmap* bitmap = pdf.RenderPage(params);
    if (bitmap && !width) {
      UINT w = 0, h = 0;
      Gdiplus::DllExports::GdipGetImageWidth(bitmap, &w);
      Gdiplus::DllExports::GdipGetImageHeight(bitmap, &h);
      width = (int)w;
      height = (int)h;
    }
    return bitmap;
  };
  for (int i = 0; i < 5; ++i) Gdiplus::DllExports::GdipDisposeImage(render());
  std::vector<double> plain, withMarks, marksAlone;
  for (int round = 0; round < rounds; ++round) {
    auto start = std::chrono::steady_clock::now();
    Gdiplus::DllExports::GdipDisposeImage(render());
    plain.push_back(Ms(start));
    start = std::chrono::steady_clock::now();
    Gdiplus::GpBitmap* bitmap = render();
    const auto marksStart = std::chrono::steady_clock::now();
    manager->DrawTestMarks(bitmap, 1, 0, 0, width, height, 96);
    marksAlone.push_back(Ms(marksStart));
    withMarks.push_back(Ms(start));
    Gdiplus::DllExports::GdipDisposeImage(bitmap);
  }
  const double without = Median(plain), with = Median(withMarks);
  printf("questions %d (%d marked), page image %d x %d at 96 dpi, %d rounds\n", kQuestions, marked, width,
         height, rounds);
  printf("render alone                  median %.3f ms\n", without);
  printf("render and the marks          median %.3f ms (the marks alone %.3f ms)\n", with,
         Median(marksAlone));
  printf("ratio                         %.3f (target at most 1.05)\n", without > 0 ? with / without : 0.0);
  return 0;
}
