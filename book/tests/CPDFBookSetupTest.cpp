// The set-up after an open: the initial layout from the document, the last book's registry
// values and the page shape; the display name; the writer set-up with the real incremental
// writer and update layer.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "book/BookInternals.h"
#include "book/BookResource.h"
#include "book/engine/CMyPDF.h"
#include "book/render/PageImageRequest.h"
#include "book/tests/BookTestSupport.h"
#include "engine/content/graphics/OptionalContent.h"
#include "engine/content/graphics/OptionalContentGroup.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/document/appearance/AnnotUpdateLayer.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/threads/Article.h"
#include "engine/document/threads/ArticleList.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/base/StringConversion.h"
#include "services/files/FileUtils.h"
#include "services/settings/ViewerPreferences.h"
#include "tests/support/PdfFixture.h"
#include "text/CTextService.h"
#include "text/WordSearcher.h"
#include "writer/fonts/FontEmbedder.h"
#include "writer/incremental/XTavroIncrementalWriter.h"
#include "writer/update/XPDUpdater.h"

namespace {

// The defaults describe an upright portrait page, so an empty initialiser in a page list is a
// plain 400 by 600 page.
struct SetupPage {
  std::string mediaBox = "0 0 400 600";
  int rotate = 0;
};

// A document whose catalog carries the extra entries, with the pages given (empty content).
std::string SetupPdf(const std::string& catalogExtra, const std::vector<SetupPage>& pages) {
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>");
  std::string kids;
  // Every page takes two object numbers, 3 + 2i for itself and the next one for its content. Three
  // pages are objects 3, 5 and 7 with contents 4, 6 and 8.
  for (size_t i = 0; i < pages.size(); ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
  pdf.object(2, "<< /Type /Pages /Count " + std::to_string(pages.size()) + " /Kids [" + kids + "] >>");
  for (size_t i = 0; i < pages.size(); ++i) {
    const int num = static_cast<int>(3 + 2 * i);
    std::string rotate = pages[i].rotate ? " /Rotate " + std::to_string(pages[i].rotate) : "";
    pdf.object(num, "<< /Type /Page /Parent 2 0 R /MediaBox [" + pages[i].mediaBox + "]" + rotate +
                        " /Contents " + std::to_string(num + 1) + " 0 R >>");
    pdf.stream(num + 1, "", "");
  }
  return pdf.finishClassic("/Root 1 0 R");
}

// The viewer preferences a new book takes, restored afterwards.
class ScopedPreferences {
public:
  // The whole record is saved before four of its fields are overwritten. The object must exist
  // before the book is made. In the tests below 5, 2 and 2 for the first three mean that nothing
  // was chosen.
  ScopedPreferences(int defaultViewMode, int startAtLeft, int readingOrder, int autoPageFace)
      : saved(g_viewerPreferences) {
    g_viewerPreferences.DefaultViewMode = defaultViewMode;
    g_viewerPreferences.StartAtLeft = startAtLeft;
    g_viewerPreferences.ReadingOrder = readingOrder;
    g_viewerPreferences.AutoPageFace = autoPageFace;
  }
  ~ScopedPreferences() { g_viewerPreferences = saved; }

private:
  kv::settings::ViewerPreferenceRecord saved;
};

// The /f switch overwrites an existing value without asking. A failure ends this helper only, not
// the test that called it.
void RegAddSettingsDWord(const wchar_t* name, DWORD value) {
  std::wstring args = L"add \"HKCU\\" + std::wstring(g_strViewerSettingsKey) + L"\" /v " + name +
                      L" /t REG_DWORD /d " + std::to_wstring(value) + L" /f";
  ASSERT_EQ(RunReg(args), 0u) << CW2A(args.c_str(), CP_UTF8);
}

struct Layout {
  int viewMode, startAtLeft, readingOrderR2L;
};

// The function returns a value, so it can only use EXPECT; ASSERT needs a void function. The book
// is gone on return, so each call shows the layout of a fresh book under the preferences and
// registry values in force at that moment.
Layout OpenedLayout(const std::string& name, const std::string& bytes) {
  std::unique_ptr<CPDFBook> book = NewBook();
  EXPECT_EQ(book->Open(WidePath(WriteFixture(name, bytes))), 1);
  return {Internals(book).viewMode, Internals(book).startAtLeft, Internals(book).readingOrderR2L};
}

}  // namespace

TEST(BookSetup, EveryPageLayoutGivesItsViewModeAndSpreadStartWhenNoneIsChosen) {
  CBookTestApp app;
  // Values left by an earlier book would otherwise fill in whatever the document leaves open.
  RegDeleteSettings();
  ScopedPreferences prefs(5, 2, 2, 0);
  // Only the two-page and two-column layouts whose names end in Left start a spread at the left.
  // The catalog names no direction, so the reading order stays 0 throughout.
  struct Case {
    const char* layout;
    int viewMode, startAtLeft;
  } cases[] = {{"SinglePage", 1, 0},     {"OneColumn", 3, 0},   {"TwoColumnLeft", 4, 1},
               {"TwoColumnRight", 4, 0}, {"TwoPageLeft", 2, 1}, {"TwoPageRight", 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    const Layout got = OpenedLayout(std::string("layout-") + c.layout + ".pdf",
                                    SetupPdf(std::string("/PageLayout /") + c.layout, {{}, {}, {}}));
    EXPECT_EQ(got.viewMode, c.viewMode);
    EXPECT_EQ(got.startAtLeft, c.startAtLeft);
    EXPECT_EQ(got.readingOrderR2L, 0);
  }
}

TEST(BookSetup, AChosenViewModeStaysAndTheLayoutOnlyFixesAnUnsetSpreadStart) {
  CBookTestApp app;
  RegDeleteSettings();
  const std::string bytes = SetupPdf("/PageLayout /TwoPageRight", {{}, {}, {}});
  // The chosen view mode 1 holds although TwoPageRight alone would give 2. For the spread start, 2
  // means unset and takes the layout's 0, while a chosen 1 stays 1 against the layout.
  struct Case {
    int startAtLeft;
    int want;
  } cases[] = {{2, 0}, {1, 1}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startAtLeft);
    // Declared inside the loop, so the preferences are put back before the next case sets its own.
    ScopedPreferences prefs(1, c.startAtLeft, 2, 0);
    const Layout got = OpenedLayout("two-page-right.pdf", bytes);
    EXPECT_EQ(got.viewMode, 1);
    EXPECT_EQ(got.startAtLeft, c.want);
  }
}

TEST(BookSetup, ThePageDirectionDecidesTheReadingOrder) {
  CBookTestApp app;
  RegDeleteSettings();
  ScopedPreferences prefs(5, 2, 2, 0);
  // PageDirection wins over Direction whenever both are present, in either sense. Direction counts
  // only when it stands alone, and a number in its place or preferences that aren't a dictionary
  // fall back to 0.
  struct Case {
    const char* preferences;
    int want;
  } cases[] = {{"<< /Direction /L2R /PageDirection /R2L >>", 1},
               {"<< /Direction /R2L >>", 1},
               {"<< /Direction /R2L /PageDirection /L2R >>", 0},
               {"<< /Direction 7 >>", 0},
               {"/Broken", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preferences);
    const Layout got =
        OpenedLayout("direction.pdf", SetupPdf(std::string("/ViewerPreferences ") + c.preferences, {{}, {}}));
    EXPECT_EQ(got.readingOrderR2L, c.want);
  }
}

TEST(BookSetup, UnsetValuesComeFromTheLastBookThenTheDefaults) {
  CBookTestApp app;
  RegDeleteSettings();
  ScopedPreferences prefs(5, 2, 2, 0);
  const std::string bytes = SetupPdf("", {{}, {}, {}});
  // With no choice, no layout in the document and no registry values, the defaults are view mode
  // 1, spread start 0 and reading order 0.
  Layout got = OpenedLayout("plain.pdf", bytes);
  EXPECT_EQ(got.viewMode, 1);
  EXPECT_EQ(got.startAtLeft, 0);
  EXPECT_EQ(got.readingOrderR2L, 0);

  // These three differ from the defaults, so each one seen in the next open must have come from
  // the registry.
  RegAddSettingsDWord(L"LastViewMode", 4);
  RegAddSettingsDWord(L"LastStartAtLeft", 1);
  RegAddSettingsDWord(L"LastReadingOrderR2L", 1);
  got = OpenedLayout("plain.pdf", bytes);
  EXPECT_EQ(got.viewMode, 4);
  EXPECT_EQ(got.startAtLeft, 1);
  EXPECT_EQ(got.readingOrderR2L, 1);

  // The document's own layout comes before the last book's.
  got = OpenedLayout(
      "single.pdf",
      SetupPdf("/PageLayout /SinglePage /ViewerPreferences << /Direction /L2R >>", {{}, {}, {}}));
  EXPECT_EQ(got.viewMode, 1);
  // SinglePage settles the view mode but not the spread start, so this 1 is still the registry's
  // LastStartAtLeft. The reading order below is the document's L2R, which beats the registry's 1.
  EXPECT_EQ(got.startAtLeft, 1);
  EXPECT_EQ(got.readingOrderR2L, 0);

  // Values out of their range give the defaults.
  RegAddSettingsDWord(L"LastViewMode", 9);
  // This is a DWORD with every bit set, which reads as -1 when taken as a signed int.
  RegAddSettingsDWord(L"LastReadingOrderR2L", 4294967295u);
  got = OpenedLayout("plain.pdf", bytes);
  EXPECT_EQ(got.viewMode, 1);
  EXPECT_EQ(got.readingOrderR2L, 0);
  // Removes the values so that later tests don't open their books with them.
  RegDeleteSettings();
}

TEST(BookSetup, AutoPageFaceShowsPortraitBooksAsSpreads) {
  CBookTestApp app;
  RegDeleteSettings();
  ScopedPreferences prefs(5, 2, 2, 1);
  SetupPage portrait, landscape, turned;
  landscape.mediaBox = "0 0 600 400";
  // A 400 by 600 page turned by 90 degrees is shown 600 wide and 400 high, so it counts as
  // landscape.
  turned.rotate = 90;
  // A spread, view mode 2, needs more than one page and a first page that is portrait as shown.
  // The other cases give single pages, view mode 1.
  struct Case {
    const char* what;
    std::vector<SetupPage> pages;
    int want;
  } cases[] = {{"one page", {portrait}, 1},
               {"landscape first page", {landscape, portrait}, 1},
               {"portrait first page", {portrait, landscape}, 2},
               {"portrait page turned by /Rotate 90", {turned, portrait}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<CPDFBook> book = NewBook();
    // The OneColumn layout would give view mode 3, as the table of layouts above shows. Getting 1
    // or 2 here means that the page shape overrides the document's layout.
    ASSERT_EQ(book->Open(WidePath(WriteFixture("face.pdf", SetupPdf("/PageLayout /OneColumn", c.pages)))), 1);
    EXPECT_EQ(Internals(book).viewMode, c.want);
  }
}

TEST(BookSetup, TheDisplayNameIsTheStreamsNameOrTheFileName) {
  CBookTestApp app;
  const CString path = WidePath(WriteFixture("named.pdf", PagesPdf(1)));
  std::unique_ptr<CPDFBook> book = NewBook();
  ASSERT_EQ(book->Open(path), 1);
  EXPECT_EQ(Internals(book).displayName, L"named.pdf");
  // The same book and path are opened again, so the new display name can only come from the second
  // argument.
  ASSERT_EQ(book->OpenFromStream(path, L"Chapter 3"), 1);
  EXPECT_EQ(Internals(book).displayName, L"Chapter 3");
}

TEST(BookSetup, TheOpenSetsUpTheIncrementalWriterAndTheUpdateLayer) {
  CBookTestApp app;
  const std::string bytes = PagesPdf(2);
  std::unique_ptr<CPDFBook> book = NewBook();
  ASSERT_EQ(book->Open(WidePath(WriteFixture("writer.pdf", bytes))), 1);
  ASSERT_NE(book->writer, nullptr);
  // An incremental update is appended behind the original bytes, so the writer's base is the
  // length of the file as it was opened.
  EXPECT_EQ(book->writer->base, static_cast<int>(bytes.size()));
  // The book, the cross-reference table and the update layer all hold the same writer object.
  // Closing must therefore clear the pointer in the update layer too, which itself outlives the
  // close, or it would keep a writer that no longer belongs to an open document.
  EXPECT_EQ(book->GetPDFDoc()->getXRef()->writer, book->writer);
  EXPECT_EQ(Internals(book).updater->writer, book->writer);
  EXPECT_EQ(Internals(book).updater->tempCipherMode, 0);
  book->Close(true);
  EXPECT_EQ(book->writer, nullptr);
  EXPECT_EQ(Internals(book).updater->writer, nullptr);
}

namespace {

// A model without fields that does nothing but count its loads. Its presence is what lets the book
// read and write private data.
class RecordingFormModel : public CFormFieldModel {
public:
  void Bind(BookAnnotEditor*, XTavroWriter*) override {}
  void Unbind() override {}
  void Load(PdfDocument*, XPDUpdater*) override { ++loads; }
  int GetFieldCount() override { return 0; }
  void DeleteFieldList() override {}
  int loads = 0;
};

// The recording managers and a form-field model.
class FormFactory : public RecordingFactory {
public:
  CFormFieldModel* CreateFormModel() override { return new RecordingFormModel(); }
};

// Whether any file under folder holds the text.
bool FolderHolds(const CString& folder, const std::string& text) {
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(folder + L"\\*", &found);
  // A folder that can't be listed counts as not holding the text.
  if (find == INVALID_HANDLE_VALUE) return false;
  bool holds = false;
  do {
    const CString name = found.cFileName;
    // Following these two entries would recurse without end. The continue jumps to the loop's
    // condition, so the search still moves on to the next entry.
    if (name == L"." || name == L"..") continue;
    const CString path = folder + L"\\" + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      holds = FolderHolds(path, text);
    } else {
      // The path goes through UTF-8 to open the stream. A file that can't be opened reads as empty
      // and so counts as not holding the text.
      std::ifstream in(std::string(CW2A(path, CP_UTF8)), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      holds = bytes.find(text) != std::string::npos;
    }
  } while (!holds && FindNextFileW(find, &found));
  FindClose(find);
  return holds;
}

}  // namespace

TEST(BookSetup, PrivateDataComesBackAfterSaveAndReopen) {
  CBookTestApp app;
  FormFactory factory;
  const CString path = WidePath(WriteFixture("private.pdf", PagesPdf(1)));
  // The field holds the three UTF-8 bytes of U+AC00, so the comparison at the end also catches a
  // conversion of the text on its way through the file.
  const std::string content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Form><f>\xEA\xB0\x80</f></Form>";
  {
    // The inner block destroys the first book before the file is opened again, so the data read
    // below comes from the saved file and not from memory.
    std::unique_ptr<CPDFBook> book = NewBook();
    ASSERT_EQ(book->Open(path), 1);
    // A document that has never had private data gives null, not an empty string.
    EXPECT_EQ(book->ReadPrivateData(), nullptr);
    ASSERT_EQ(book->AddDataStream(content.data(), static_cast<int>(content.size())), 1);
    Internals(book).modified = 1;
    ASSERT_EQ(book->Save(path), 1);
  }
  std::unique_ptr<CPDFBook> book = NewBook();
  ASSERT_EQ(book->Open(path), 1);
  std::unique_ptr<std::string> read = book->ReadPrivateData();
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(*read, content);
}

TEST(BookSetup, PrivateDataNeedsAFormModel) {
  CBookTestApp app;
  RecordingFactory factory;
  std::unique_ptr<CPDFBook> book = NewBook();
  ASSERT_EQ(book->Open(WidePath(WriteFixture("no-forms.pdf", PagesPdf(1)))), 1);
  // The document is open and sound, so the refusal comes from the missing model alone: this
  // factory, unlike FormFactory, doesn't supply one.
  EXPECT_EQ(book->AddDataStream("x", 1), 0);
  EXPECT_EQ(book->ReadPrivateData(), nullptr);
}

TEST(BookSetup, AnEncryptedDocumentKeepsItsTemporaryStreamsEnciphered) {
  CBookTestApp app;
  // Larger than the memory the update layer's temporary streams keep, so that it reaches disk.
  std::string marker;
  while (marker.size() < 3 * 1024 * 1024) marker += "KAVIRO-PLAINTEXT-RUN ";
  const std::string needle = "KAVIRO-PLAINTEXT-RUN KAVIRO-PLAINTEXT-RUN";
  // The expected mode is 1 for AES and RC4 alike: it tells whether the temporary streams are
  // enciphered, not which algorithm the document uses.
  struct Case {
    const char* what;
    CString path;
    const wchar_t* password;
    int cipher;
  } cases[] = {{"plain", WidePath(WriteFixture("plain-temp.pdf", PagesPdf(1))), nullptr, 0},
               {"AES-128", CString(BOOK_PASSWORD_FIXTURES) + L"/r4.pdf", L"aes-user", 1},
               {"RC4", CString(BOOK_PASSWORD_FIXTURES) + L"/r3.pdf", L"rc4-user", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<CPDFBook> book = NewBook();
    // The password has to be set before the open, which needs it to read the document.
    if (c.password) book->SetOpenPassword(c.password);
    ASSERT_EQ(book->Open(c.path), 1);
    EXPECT_EQ(Internals(book).updater->tempCipherMode, c.cipher);
    PdfObject stream;
    {
      // The document lock covers the use of the cross-reference table and the update layer, and it
      // is released at the end of the block, before the slow search of the temporary folder.
      OsLockGuard guard(book->pdf->GetDocLock());
      PdfObject dict;
      dict.makeDict(book->GetPDFDoc()->getXRef());
      PdfDict* raw = dict.getDict();
      // The extra reference keeps the dictionary alive when the wrapper object releases its own.
      // That remaining reference goes to makeStream.
      raw->incRef();
      dict.release();
      ASSERT_TRUE(Internals(book).updater->makeStream(raw, marker.data(), static_cast<int>(marker.size()),
                                                      false, &stream));
    }
    // The search runs while the stream still exists, since releasing it may remove its file. The
    // plain case must find the text: it proves that the search really reaches the temporary files,
    // without which the two enciphered cases would show nothing.
    EXPECT_EQ(FolderHolds(GetTempFolder(), needle), c.cipher == 0);
    stream.release();
  }
}

namespace {

// Nine layers (objects 10 to 18), the third off by default, the page's content in the first.
std::string LayersPdf() {
  PdfFixture pdf;
  std::string ocgs;
  for (int i = 0; i < 9; ++i) ocgs += std::to_string(10 + i) + " 0 R ";
  // Object 12 in the OFF array is the third group, index 2 when counted from zero.
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [" + ocgs + "] /D << /Order [" + ocgs +
                    "] /OFF [12 0 R] >> >> >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.object(3,
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
             "/Resources << /Properties << /L0 10 0 R >> >> >>");
  // The rectangle is marked with L0, which the page's resources map to object 10, so switching the
  // first group changes what the page shows.
  pdf.stream(4, "", "/OC /L0 BDC 0 0 1 rg 20 20 100 100 re f EMC");
  for (int i = 0; i < 9; ++i) pdf.object(10 + i, "<< /Type /OCG /Name (Layer " + std::to_string(i) + ") >>");
  return pdf.finishClassic("/Root 1 0 R");
}

OptionalContentGroup* Group(CPDFBook* book, int i) { return book->GetPDFDoc()->getOptContent()->getGroup(i); }

// The image is looked up without rendering it. A found image has to be released again, and
// afterwards only its pointer is compared with null.
bool PageImageCached(CPDFBook* book) {
  PageImage* image = book->FindPageImage(1);
  if (image) book->ReleasePageImage(image);
  return image != nullptr;
}

}  // namespace

TEST(BookLayers, ADocumentWithoutLayersKeepsRevisionZero) {
  CBookTestApp app;
  std::unique_ptr<CPDFBook> book = NewBook();
  book->ResetLayerStates();  // no document: nothing happens
  EXPECT_EQ(book->UpdateLayerRevision(), 0);
  ASSERT_EQ(book->Open(WidePath(WriteFixture("no-layers.pdf", PagesPdf(1)))), 1);
  EXPECT_EQ(Internals(book).layerRevision, 0);
  EXPECT_EQ(book->ViewState().layerRevision, 0);
  // Without layers there is no order to show, and the result is null.
  EXPECT_EQ(book->GetLayerDisplayOrder(), nullptr);
}

TEST(BookLayers, AStateSeenBeforeGetsItsRevisionAndItsCachedImagesBack) {
  CBookTestApp app;
  std::unique_ptr<CPDFBook> book = NewBook();
  ASSERT_EQ(book->Open(WidePath(WriteFixture("layers.pdf", LayersPdf()))), 1);
  // The state a document with layers opens in is numbered 1, which keeps it apart from the 0 of a
  // document without layers.
  EXPECT_EQ(Internals(book).layerRevision, 1);
  EXPECT_EQ(book->ViewState().layerRevision, 1);
  EXPECT_NE(book->GetLayerDisplayOrder(), nullptr);
  // This puts an image into the cache under revision 1. It is the one that disappears from view at
  // revision 2 and is found again when the first group is switched back on.
  ASSERT_NE(book->RenderPageImage(PageImageRequest::Page(1)), nullptr);
  ASSERT_TRUE(PageImageCached(book.get()));

  book->SetLayerState(Group(book.get(), 0), false);
  EXPECT_EQ(Internals(book).layerRevision, 2);
  EXPECT_EQ(book->ViewState().layerRevision, 2);
  EXPECT_FALSE(PageImageCached(book.get()));
  book->SetLayerState(Group(book.get(), 0), true);
  EXPECT_EQ(Internals(book).layerRevision, 1);
  EXPECT_TRUE(PageImageCached(book.get()));

  // All nine off and only the ninth on are states of zero bytes that stay apart; each new
  // state takes the next number.
  int onlyNinthOn = 0;
  // The first round repeats the state already numbered 2. Groups 1 and 3 to 7 then give the new
  // states 3 to 8, and group 2 changes nothing because it is off by default.
  for (int i = 0; i < 8; ++i) {
    book->SetLayerState(Group(book.get(), i), false);
    onlyNinthOn = Internals(book).layerRevision;
  }
  EXPECT_EQ(onlyNinthOn, 8);  // states 3 to 8 were new; the third group was off already
  book->SetLayerState(Group(book.get(), 8), false);
  EXPECT_EQ(Internals(book).layerRevision, 9);
  book->SetLayerState(Group(book.get(), 8), true);
  EXPECT_EQ(Internals(book).layerRevision, onlyNinthOn);

  // The reset goes back to the document's own default state, so it gets number 1 again, with the
  // third group off and the first on.
  book->ResetLayerStates();
  EXPECT_EQ(Internals(book).layerRevision, 1);
  EXPECT_EQ(Group(book.get(), 2)->state, 0);
  EXPECT_EQ(Group(book.get(), 0)->state, 1);
}

namespace {

// Pages of text in one layer: long enough to render and search that the jobs are still running
// when a layer is switched.
std::string LayeredTextPdf(int pages) {
  PdfFixture pdf;
  pdf.object(1,
             "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [5 0 R] /D << /Order [5 0 R] >> >> >>");
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(10 + i) + " 0 R ";
  pdf.object(2, "<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [" + kids + "] >>");
  std::string text = "/OC /L0 BDC BT /F1 9 Tf ";
  // The lines run from 20 up to 20 + 12 * 59 = 728, inside the page height of 800. All pages share
  // this one content stream, so many pages cost little in the file but full work for the jobs.
  for (int line = 0; line < 60; ++line)
    text += "1 0 0 1 20 " + std::to_string(20 + 12 * line) + " Tm (Layers switch while the workers run) Tj ";
  text += "ET EMC";
  pdf.stream(3, "", text);
  pdf.object(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.object(5, "<< /Type /OCG /Name (Text) >>");
  for (int i = 0; i < pages; ++i)
    pdf.object(10 + i,
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Contents 3 0 R "
               "/Resources << /Font << /F1 4 0 R >> /Properties << /L0 5 0 R >> >> >>");
  return pdf.finishClassic("/Root 1 0 R");
}

}  // namespace

// Switching a layer changes what every page shows: the render and search jobs of the old state
// are cancelled and have ended before the switch returns.
TEST(BookLayers, SwitchingALayerEndsTheRenderAndSearchJobsFirst) {
  CBookTestApp app;
  std::unique_ptr<CPDFBook> book = NewBook();
  ASSERT_EQ(book->Open(WidePath(WriteFixture("layered-text.pdf", LayeredTextPdf(200)))), 1);
  // The search word is an array of 16-bit units closed by a zero. It occurs in each line of the
  // pages, so the search has matches everywhere.
  const std::vector<uint16_t> word = {'w', 'o', 'r', 'k', 'e', 'r', 's', 0};
  // The first round leaves the layer off, so the reset in the second round has a real change to
  // make.
  for (int step = 0; step < 2; ++step) {
    SCOPED_TRACE(step == 0 ? "SetLayerState" : "ResetLayerStates");
    PageImageRequest pages = PageImageRequest::Page(1);
    pages.lastPage = book->pageCount;
    pages.repaint = false;
    ASSERT_EQ(book->RequestPageImage(pages), 1);
    ASSERT_TRUE(StartWordSearch(book->GetTextFindTool(), word.data(), book->pageCount));
    // There must be work pending at this point, or the zero expected after the switch would prove
    // nothing.
    ASSERT_GT(book->GetPendingRenderCount(), 0);
    if (step == 0)
      book->SetLayerState(Group(book.get(), 0), false);
    else
      book->ResetLayerStates();
    // Both counts are read straight after the return without any waiting, so a job that was merely
    // told to stop but still runs would fail the test.
    EXPECT_EQ(book->GetPendingRenderCount(), 0);
    EXPECT_EQ(CountWordSearcherJobs(), 0);
  }
  EXPECT_EQ(Group(book.get(), 0)->state, 1);
}

namespace {

// Stands in for the talk client and keeps the last identity and declaration it was activated with.
// The counter shows whether an open activates it exactly once.
class ActivationRecorder : public BookTalkClient {
public:
  CString GetDocumentId() override { return CString(); }
  BookTalker* GetTalker() override { return nullptr; }
  int Activate(LPCWSTR documentId, LPCWSTR declarationXml) override {
    ++activations;
    id = documentId;
    declaration = declarationXml;
    return 1;
  }
  void LoadTalks(const char*, int) override {}
  int GetTalkCount() override { return 0; }
  BookTalk* GetTalk(int) override { return nullptr; }
  void Reset() override {}
  int activations = 0;
  CString id, declaration;
};

class FixedDeclaration : public CTalkDeclarationReader {
public:
  bool Read(PdfDocument*, CStringA* documentId, CStringA* declaration) override {
    *documentId = id;
    *declaration = text;
    // One non-empty half is enough for success, so an incomplete pair does reach the book, and the
    // book itself has to turn it down.
    return !id.IsEmpty() || !text.IsEmpty();
  }
  CStringA id, text;
};

class TalkFactory : public RecordingFactory {
public:
  // The pointer follows the newest client, so after each open it refers to the current book's and
  // may be used only while that book lives.
  BookTalkClient* CreateTalkClient() override { return client = new ActivationRecorder(); }
  CTalkDeclarationReader* GetTalkDeclarationReader() override { return withReader ? &reader : nullptr; }
  ActivationRecorder* client = nullptr;  // owned by the book
  FixedDeclaration reader;
  bool withReader = false;
};

}  // namespace

TEST(BookSetup, TalkActivationTakesTheDocumentsDeclarationOrTheDefault) {
  CBookTestApp app;
  TalkFactory factory;
  const CString path = WidePath(WriteFixture("talk.pdf", PagesPdf(1)));
  CString resource;
  ASSERT_TRUE(resource.LoadString(IDS_BOOK_TALK_DECLARATION));
  // The document's pair is used only when both halves are present. With either one missing, the
  // identity is empty and the whole default declaration is used, so DOC-2 without a text is
  // dropped too.
  struct Case {
    const char* what;
    bool withReader;
    const char* id;
    const char* text;
    const wchar_t* wantId;
    const wchar_t* wantText;  // null: the string resource
  } cases[] = {
      {"no reader", false, "", "", L"", nullptr},
      {"a declaration", true, "DOC-1", "<TalkActivate/>", L"DOC-1", L"<TalkActivate/>"},
      {"no identity", true, "", "<TalkActivate/>", L"", nullptr},
      {"no declaration", true, "DOC-2", "", L"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    factory.withReader = c.withReader;
    factory.reader.id = c.id;
    factory.reader.text = c.text;
    std::unique_ptr<CPDFBook> book = NewBook();
    ASSERT_EQ(book->Open(path), 1);
    ASSERT_NE(factory.client, nullptr);
    EXPECT_EQ(factory.client->activations, 1);
    EXPECT_EQ(factory.client->id, c.wantId);
    EXPECT_EQ(factory.client->declaration, c.wantText ? CString(c.wantText) : resource);
  }

  // Without the string resource: the built-in Korean text, as iconv reads it from EUC-KR.
  const HINSTANCE resources = AfxGetResourceHandle();
  // This module has no such string, so loading the resource fails and the book has to use its
  // built-in text.
  AfxSetResourceHandle(GetModuleHandleW(L"kernel32.dll"));
  factory.withReader = false;
  std::unique_ptr<CPDFBook> book = NewBook();
  // The result is kept and the resource handle is put back before anything is asserted. An
  // assertion that left the test earlier would leave the wrong module set for the tests after it.
  const bool opened = book->Open(path) == 1;
  AfxSetResourceHandle(resources);
  ASSERT_TRUE(opened);
  EXPECT_EQ(
      factory.client->declaration,
      CString(L"<?xml version=\"1.0\" encoding=\"EUC-KR\"?><TalkActivate><TalkClassDeclaration "
              L"activationNm=\"LOCAL\"><TalkClass sq=\"1\" nm=\"\xB178\xD2B8\" needLogin=\"N\" "
              L"use=\"Y\"><details>"
              L"<detail sq=\"1\" nm=\"\xB0B4\xC6A9\" elementNm=\"note\" type=\"TEXTAREA\" size=\"1999\" "
              L"mandatory=\"Y\" /></details></TalkClass></TalkClassDeclaration></TalkActivate>"));
  // The peer check reads the EUC-KR original with iconv and compares.
  WritePeerFile(L"talk-default.txt", std::string(CW2A(factory.client->declaration, CP_UTF8)));
}

// Run by the build once per system language (LANG) with the collection it expects in
// KAVIRO_EXPECTED_CID; in the plain run it checks the English system the tests run under.
TEST(BookSetup, TheFontEmbedderPrefersTheCollectionOfTheSystemLanguage) {
  CBookTestApp app;
  char expected[64] = {};
  // Without the variable no preferred collection is expected. An empty preference is turned into
  // the same word below, so both sides compare as plain strings.
  if (!GetEnvironmentVariableA("KAVIRO_EXPECTED_CID", expected, sizeof expected)) strcpy(expected, "(none)");
  std::unique_ptr<CPDFBook> book = NewBook();
  ASSERT_EQ(book->Open(WidePath(WriteFixture("collection.pdf", PagesPdf(1)))), 1);
  FontEmbedder* fonts = Internals(book).updater->fontEmbedder;
  ASSERT_NE(fonts, nullptr);
  // The generators' typesetter is the one over this embedder.
  ASSERT_NE(Internals(book).updater->getFontEmbedder(), nullptr);
  std::string preferred = fonts->preferredCollection.empty() ? "(none)" : fonts->preferredCollection;
  EXPECT_EQ(preferred, expected) << std::hex << GetSystemDefaultLangID();
}

namespace {

class WalkRecorder : public BookAnnotEditor {
public:
  explicit WalkRecorder(ManagerLog* log) : log(log) {}
  // The writer must already be in the update layer when the editor is bound. The two names in the
  // log tell a right order from a bind that came too early.
  int Bind(PdfDocument* doc, XPDUpdater* updater) override {
    log->calls.push_back(doc && updater && updater->writer ? "editor.Bind" : "editor.BindWithoutWriter");
    return 1;
  }
  void Unbind() override {}
  void SetAuthor(const char*, int) override {}
  int CountAllAnnots() override {
    log->calls.push_back("editor.CountAllAnnots");
    return 0;
  }
  int LockPage(int) override { return 0; }
  int UnlockPage() override { return 1; }
  int GetAnnotFlagsByRef(int, int) override { return 0; }
  int SetAnnotFlagsByRef(int, int, int) override { return 0; }
  void ClearChanges() override {}
  ManagerLog* log;
};

class EditorFactory : public RecordingFactory {
public:
  // The editors write into the factory's own log, so the factory has to outlive the books made
  // under it.
  BookAnnotEditor* CreateAnnotEditor() override { return new WalkRecorder(&log); }
};

// The probe is a plain function pointer that gets only a path, so its answer has to come from a
// global.
bool g_onDisc = false;
bool FakeDiscProbe(const char*) { return g_onDisc; }

// One page and a thread of three beads on it.
std::string ThreadPdf() {
  PdfFixture pdf;
  // The second thread, object 9, is a ring of two beads. In both threads /N of the last bead leads
  // back to the first, so counting has to stop there.
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R /Threads [5 0 R 9 0 R] >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>");
  pdf.stream(4, "", "");
  pdf.object(5, "<< /F 6 0 R /I << /Title (Story) >> >>");
  pdf.object(6, "<< /T 5 0 R /N 7 0 R /V 8 0 R /P 3 0 R /R [0 0 100 100] >>");
  pdf.object(7, "<< /T 5 0 R /N 8 0 R /V 6 0 R /P 3 0 R /R [0 100 100 200] >>");
  pdf.object(8, "<< /T 5 0 R /N 6 0 R /V 7 0 R /P 3 0 R /R [100 0 200 200] >>");
  pdf.object(9, "<< /F 10 0 R >>");
  pdf.object(10, "<< /T 9 0 R /N 11 0 R /V 11 0 R /P 3 0 R /R [0 0 50 50] >>");
  pdf.object(11, "<< /T 9 0 R /N 10 0 R /V 10 0 R /P 3 0 R /R [50 50 100 100] >>");
  return pdf.finishClassic("/Root 1 0 R");
}

}  // namespace

TEST(BookSetup, TheWriterSetUpWalksTheAnnotationsUnlessTheFileIsOnADisc) {
  CBookTestApp app;
  EditorFactory factory;
  // The hook is shared by the whole program, so the real probe is kept here and put back at the
  // end.
  bool (*probe)(const char*) = PdfCatalog::opticalDiscProbe;
  PdfCatalog::opticalDiscProbe = FakeDiscProbe;
  const CString path = WidePath(WriteFixture("walk.pdf", PagesPdf(2)));
  for (bool onDisc : {false, true}) {
    SCOPED_TRACE(onDisc ? "on a disc" : "on a disk");
    g_onDisc = onDisc;
    // Without this the entries of the first round would still be in the log and hide the missing
    // walk in the second.
    factory.log.calls.clear();
    std::unique_ptr<CPDFBook> book = NewBook();
    ASSERT_EQ(book->Open(path), 1);
    EXPECT_TRUE(factory.log.Has("editor.Bind"));
    // On a disc only the walk over all annotations is left out. The editor is still bound, and the
    // annotations of page 1 are still loaded.
    EXPECT_EQ(factory.log.Has("editor.CountAllAnnots"), !onDisc);
    EXPECT_TRUE(factory.log.Has("annots.LoadPageAnnots 1"));
  }
  PdfCatalog::opticalDiscProbe = probe;
}

TEST(BookSetup, TheCatalogsThreadsReachTheTextService) {
  CBookTestApp app;
  std::unique_ptr<CPDFBook> book = NewBook();
  ASSERT_EQ(book->Open(WidePath(WriteFixture("threads.pdf", ThreadPdf()))), 1);
  ASSERT_NE(Internals(book).articles, nullptr);
  ASSERT_NE(Internals(book).textService, nullptr);
  // The text service holds the book's own list, not a copy, so the two pointers must be equal.
  EXPECT_EQ(Internals(book).textService->articles, Internals(book).articles);
  ASSERT_EQ(Internals(book).articles->getNumArticles(), 2);
  EXPECT_EQ(Internals(book).articles->getArticle(0)->getNumBeads(), 3);
  // The beads of each thread, which the peer check counts again from qpdf --json.
  std::string beads;
  for (int i = 0; i < Internals(book).articles->getNumArticles(); ++i)
    beads += std::to_string(Internals(book).articles->getArticle(i)->getNumBeads()) + "\n";
  WritePeerFile(L"threads.pdf", ThreadPdf());
  WritePeerFile(L"threads.txt", beads);
  book->Close(true);
  // After the close, and after opening a document without threads, the pointer is null and not an
  // empty list, so users of it have to check.
  EXPECT_EQ(Internals(book).articles, nullptr);
  ASSERT_EQ(book->Open(WidePath(WriteFixture("no-threads.pdf", PagesPdf(1)))), 1);
  EXPECT_EQ(Internals(book).articles, nullptr);
}
