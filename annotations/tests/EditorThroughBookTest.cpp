// The annotation editor as the program uses it, under Wine: the book's XFDF export and import
// through the real editor into a fresh copy of the document, and every kind the engine draws,
// edited through the editor, saved and drawn by the book's engine (CMyPDF, annotations on). What
// the tests leave in the peers' folder is checked on the host afterwards
// (check-editor-with-peers.py: xmllint, qpdf --json of both copies, mutool's drawings, Ghostscript).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

#include "annotations/CTavroAnnotManager.h"
#include "annotations/editor/CPDFAnnotEditor.h"
#include "annotations/editor/tests/AnnotEditorTestSupport.h"
#include "annotations/tests/AnnotBookTest.h"
#include "annotations/tests/AnnotManagerTestSupport.h"
#include "book/BookPageImage.h"
#include "book/render/PageImageRequest.h"
#include "engine/document/links/PdfLink.h"
#include "engine/document/links/PdfLinkList.h"
#include "engine/document/links/LinkFormActions.h"
#include "engine/core/base/ErrorReport.h"
#include "shell/EngineSetup.h"
#include "engine/devices/gdiplus/renderer/GdiplusObjects.h"
#include "tests/support/TestPaths.h"

namespace {

#ifdef KAVIRO_EDITOR_PEERS
const std::string peersFolder = KAVIRO_EDITOR_PEERS;
#else
const std::string peersFolder;
#endif

std::string peerPath(const std::string& name) { return peersFolder + "/" + name; }
std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }
// Backslashes: a Windows path as the program's own dialogs would give it.
std::wstring windowsPath(const std::string& text) {
  std::wstring path = wide(text);
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  return path;
}

bool writeBytes(const std::string& path, const std::string& bytes) {
  FILE* f = _wfopen(windowsPath(path).c_str(), L"wb");
  if (!f) return false;
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  fclose(f);
  return ok;
}

// A book over a file on a host window of its own, with the program's manager and editor and
// its writer started, as Kaviro.exe opens a document.
struct OpenedBook {
  HWND host = nullptr;
  CPDFBook* book = nullptr;
  CPDFAnnotEditor* editor = nullptr;
  OpenedBook(const std::string& path, const std::string& tempFolder) {
    ProgramAnnotFactory factory;
    SetBookManagerFactory(&factory);
    host = MakeBookTestHost(600, 500, false);
    book = CPDFBook::Create();
    const bool opened =
        book->pdf->Open(windowsPath(path).c_str(), nullptr, windowsPath(tempFolder).c_str(), 0) == 1;
    SetBookManagerFactory(nullptr);
    if (!opened) return;
    book->pageCount = book->pdf->GetPageCount();
    Internals(book).view->host = host;
    Internals(book).viewMode = 1;
    book->SetZoom(100);
    book->GoToPage(1, false);
    book->InitWriter(false);
    editor = dynamic_cast<CPDFAnnotEditor*>(book->annotEditor);
  }
  ~OpenedBook() {
    book->WaitRenderIdle();
    Internals(book).view->host = nullptr;
    delete book;
    if (host) DestroyWindow(host);
  }
};

class EditorThroughBook : public ::testing::Test {
protected:
  void SetUp() override {
    if (peersFolder.empty()) GTEST_SKIP() << "no folder for the peers";
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    createRefCountLock();
    StartGdiplusOnce();
    saved = g_viewerPreferences;
    g_viewerPreferences.DeviceResolution = 96;
    CreateDirectoryW(windowsPath(peersFolder).c_str(), nullptr);
    // The engine as the program sets it up: its settings, with the base fonts that draw the
    // standard fonts a document does not embed.
    InitEngineGlobals(windowsPath(temp.path()).c_str(), nullptr);
    engineSetUp = true;
  }
  void TearDown() override {
    if (engineSetUp) FreeEngineGlobals();
    if (!peersFolder.empty()) g_viewerPreferences = saved;
  }
  bool engineSetUp = false;
  kv::settings::ViewerPreferenceRecord saved;
  TestTempDir temp;
};

// The page as the book's engine draws it for the screen (annotations on, the disk cache
// bypassed) at 72 dpi, written as a binary PPM over white.
bool drawnPage(const std::string& pdf, const std::string& ppm, const std::string& tempFolder) {
  CMyPDF engine;
  if (engine.Open(windowsPath(pdf).c_str(), nullptr, windowsPath(tempFolder).c_str(), 0) != 1) return false;
  BookPageRender render;
  render.page = 1;
  render.dpi = 72;
  render.rotation = 0;
  render.printMode = -1;
  render.annotMode = 1;
  GpBitmap* bitmap = engine.RenderPage(render);
  if (!bitmap) return false;
  UINT w = 0, h = 0;
  gdip::GdipGetImageWidth(bitmap, &w);
  gdip::GdipGetImageHeight(bitmap, &h);
  std::string out = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  for (UINT y = 0; y < h; ++y)
    for (UINT x = 0; x < w; ++x) {
      Gdiplus::ARGB c = 0;
      gdip::GdipBitmapGetPixel(bitmap, x, y, &c);
      const unsigned a = c >> 24;
      for (int shift : {16, 8, 0}) out += char((((c >> shift) & 255) * a + 255 * (255 - a)) / 255);
    }
  gdip::GdipDisposeImage(bitmap);
  return writeBytes(ppm, out);
}

// Whether the book's image of page 1 at 100 % shows red at the page point (x, y): what the view
// would paint.
bool redAt(CPDFBook* book, double x, double y) {
  PageImage* image = book->RenderPageImage(PageImageRequest::Page(1, 100).Locked());
  auto* page = dynamic_cast<BookPageImage*>(image);
  if (!page || !page->Bitmap()) {
    if (image) book->ReleasePageImage(image);
    return false;
  }
  Gdiplus::ARGB c = 0;
  gdip::GdipBitmapGetPixel(page->Bitmap(), int(x * 96 / 72), int((300 - y) * 96 / 72), &c);
  book->ReleasePageImage(image);
  return ((c >> 16) & 255) > 200 && ((c >> 8) & 255) < 60 && (c & 255) < 60;
}

// The action of the page's link whose /Hide hides (true) or shows (false).
LinkAction* hideAction(CPDFBook* book, bool hide) {
  PdfLinkList* links = book->pdf->GetPageLinks(1);
  for (int i = 0; links && i < links->getCount(); ++i) {
    LinkAction* action = links->getLink(i)->getAction();
    if (action && action->getKind() == actionHide && (static_cast<LinkHide*>(action)->getHide() == 1) == hide)
      return action;
  }
  return nullptr;
}

}  // namespace

// A press on a link whose action is /Hide goes through the book (ExecuteAction) to the editor,
// whose change record purges the page's images: the square leaves the page as the view shows it
// and comes back with the other link; hidden again, the book saves a copy (checked on the host:
// /F 6 with a new /M, mutool draws no square), and a book over the copy shows no square.
TEST_F(EditorThroughBook, HideActionsTakeTheSquareOffThePageAndTheCopyKeepsItHidden) {
  AnnotDocSpec spec;
  spec.annots = {
      "/Subtype /Square /Rect [160 160 260 260] /F 4 /C [1 0 0] /IC [1 0 0] /NM (square) "
      "/M (D:20200101000000Z) /AP << /N 30 0 R >>",
      "/Subtype /Link /Rect [20 200 120 250] /Border [0 0 0] /A << /S /Hide /T 10 0 R /H true >>",
      "/Subtype /Link /Rect [20 80 120 130] /Border [0 0 0] /A << /S /Hide /T 10 0 R /H false >>",
  };
  spec.extra = {{30, "stream:/Type /XObject /Subtype /Form /BBox [0 0 100 100]|1 0 0 rg 0 0 100 100 re f"}};
  const std::string source = peerPath("hide-source.pdf"), copy = peerPath("hide-copy.pdf");
  ASSERT_TRUE(writeBytes(source, annotDocument(spec)));
  DeleteFileW(windowsPath(copy).c_str());
  {
    OpenedBook one(source, temp.path());
    ASSERT_TRUE(one.editor);
    CPDFBook* book = one.book;
    LinkAction* hide = hideAction(book, true);
    LinkAction* show = hideAction(book, false);
    ASSERT_TRUE(hide && show);
    ASSERT_TRUE(redAt(book, 210, 210)) << "the square is not on the page";
    book->ExecuteAction(hide, nullptr, nullptr, nullptr);
    EXPECT_FALSE(redAt(book, 210, 210)) << "the square is still on the page";
    EXPECT_TRUE(book->IsModified());
    book->ExecuteAction(show, nullptr, nullptr, nullptr);
    EXPECT_TRUE(redAt(book, 210, 210)) << "the square did not come back";
    book->ExecuteAction(hide, nullptr, nullptr, nullptr);
    EXPECT_FALSE(redAt(book, 210, 210));
    ASSERT_EQ(book->SaveCopyAs(windowsPath(copy).c_str()), 1);
  }
  OpenedBook again(copy, temp.path());
  ASSERT_TRUE(again.book->pdf);
  EXPECT_FALSE(redAt(again.book, 210, 210)) << "the copy shows the square";
}

// Edits made through one book's editor go out as XFDF (ExportAnnotsXfdf) and come back into a
// book over a fresh copy of the same document (ImportAnnotsXfdf); both books save a copy.
TEST_F(EditorThroughBook, XfdfOfOneBookRestoresItsAnnotationsInAFreshCopy) {
  AnnotDocSpec spec;
  spec.annots = {
      "/Subtype /Square /NM (sq) /Rect [10 10 60 60] /C [1 0 0] /IC [0 0 1] /BS << /W 2 >> /T (Ann) "
      "/Contents (a square)",
      "/Subtype /Circle /NM (ci) /Rect [70 10 120 60] /C [0 0 1]",
      "/Subtype /Ink /NM (ink) /Rect [10 70 60 120] /C [0 1 0] /InkList [[12 72 30 110 58 80]]",
      "/Subtype /Link /Rect [130 10 180 60]",
  };
  const std::string source = peerPath("xfdf-source.pdf"), fresh = peerPath("xfdf-fresh.pdf");
  ASSERT_TRUE(writeBytes(source, annotDocument(spec)));
  ASSERT_TRUE(writeBytes(fresh, annotDocument(spec)));
  const std::wstring xfdf = windowsPath(peerPath("annots.xfdf"));
  DeleteFileW(xfdf.c_str());
  {
    OpenedBook one(source, temp.path());
    ASSERT_TRUE(one.editor);
    CPDFAnnotEditor& e = *one.editor;
    ASSERT_EQ(e.LockPage(1), 4);
    EXPECT_EQ(e.SetColor(0, 0, 0.5, 0), 1);
    EXPECT_EQ(e.SetAnnotRect(1, false, 70, 10, 150, 80), 1);
    EXPECT_EQ(e.SetAnnotContents(1, L"grown \u00e9\uD55C"), 1);
    EXPECT_EQ(e.MoveAnnot(2, 10, 5), 1);
    e.UnlockPage();
    ASSERT_TRUE(one.book->ExportAnnotsXfdf(xfdf.c_str()));
    ASSERT_EQ(one.book->SaveCopyAs(windowsPath(peerPath("xfdf-edited.pdf")).c_str()), 1);
  }
  OpenedBook two(fresh, temp.path());
  ASSERT_TRUE(two.editor);
  EXPECT_EQ(two.book->ImportAnnotsXfdf(xfdf.c_str()), 3) << "the link stays out";
  EXPECT_TRUE(two.book->IsModified());
  ASSERT_EQ(two.book->SaveCopyAs(windowsPath(peerPath("xfdf-restored.pdf")).c_str()), 1);
}

// Every kind the engine draws, edited through the editor and saved incrementally, as the book's
// engine draws the saved page; the host compares each drawing with mutool's.
TEST_F(EditorThroughBook, EditedKindsAreDrawnByTheBooksEngine) {
  errorCallback = [](void*, int, int, const char*) {};
  std::string list;
  for (const EditedKind& c : editedKinds()) {
    SCOPED_TRACE(c.name);
    std::string name = std::string("drawn-") + c.name;
    for (char& ch : name)
      if (ch == ' ') ch = '-';
    const std::string source = peerPath(name + "-source.pdf"), saved = peerPath(name + ".pdf");
    ASSERT_TRUE(writeBytes(source, c.document()));
    {
      EditorSession s(source);
      ASSERT_EQ(s.editor.LockPage(1), 1);
      c.edit(s.editor);
      s.editor.UnlockPage();
      ASSERT_TRUE(s.save(saved));
    }
    ASSERT_TRUE(drawnPage(saved, peerPath(name + ".ppm"), temp.path()));
    list += name + "\n";
  }
  errorCallback = nullptr;
  ASSERT_TRUE(writeBytes(peerPath("drawn.txt"), list));
}
