// Saving: in place through the update layer, as a copy that the book then reads, refused
// while a download runs, and failures that leave the target and the open document as they were.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "book/BookInternals.h"
#include "book/engine/CMyPDF.h"
#include "book/engine/tests/BookFixtures.h"
#include "book/tests/BookTestSupport.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/EngineFiles.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "platform/mfc/base/StringConversion.h"
#include "tests/support/FailingWrites.h"
#include "tests/support/TestTempDir.h"
#include "writer/incremental/XTavroIncrementalWriter.h"
#include "writer/objects/XPDObj.h"
#include "writer/update/XPDUpdater.h"

namespace {

std::string ReadSaved(const CString& path) {
  std::ifstream in(std::string(CW2A(path, CP_UTF8)), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

FILETIME WriteTime(const CString& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  GetFileAttributesExW(path, GetFileExInfoStandard, &data);
  return data.ftLastWriteTime;
}

// The open set the writer up: an incremental writer over the file's length as the table's
// overlay, the update layer bound to it.
void ExpectWriterSetUp(CPDFBook* book, long long fileLength) {
  PdfDocument* doc = book->GetPDFDoc();
  ASSERT_NE(book->writer, nullptr);
  EXPECT_EQ(book->writer->base, fileLength);
  EXPECT_EQ(doc->getXRef()->writer, book->writer);
  EXPECT_EQ(Internals(book).updater->writer, book->writer);
}

// Appends a red square to page 1 through the update layer, as the annotation editor does.
void EditPage1(CPDFBook* book) {
  OsLockGuard guard(book->pdf->GetDocLock());
  PdfDocument* doc = book->GetPDFDoc();
  PdfRef ref = *doc->getCatalog()->getPageRef(1);
  PdfObject dict;
  doc->getXRef()->fetch(ref.num, ref.gen, &dict);
  const std::string content = "q 1 0 0 rg 10 10 30 30 re f Q";
  XPDObj* last = Internals(book).updater->appendPageContent(
      1, dict.getDict(), new ByteString(content.data(), static_cast<int>(content.size())));
  ASSERT_NE(last, nullptr);
  book->writer->getObject(ref.num, ref.gen)->setValue(&dict);
  dict.release();
  Internals(book).modified = 1;
}

std::unique_ptr<RasterBitmap> RenderPage1(CPDFBook* book) {
  BookPageRender params;
  params.page = 1;
  params.dpi = 72;
  params.view = book->ViewState();
  params.printMode = -1;
  return std::unique_ptr<RasterBitmap>(book->pdf->RenderRasterPage(params));
}

// The saved files a peer check reads after this program (qpdf and mutool do not run here).
CString PeerFolder() {
  CString folder(BOOK_SAVED_FOLDER);
  CreateDirectoryW(folder, nullptr);
  return folder;
}

}  // namespace

TEST(BookSave, TheCurrentFileOfAnUnchangedBookIsLeftAlone) {
  CBookTestApp app;
  const CString path = WidePath(WriteFixture("unchanged.pdf", PagesPdf(2)));
  const std::string before = ReadSaved(path);
  const FILETIME time = WriteTime(path);
  Sleep(20);
  std::unique_ptr<CPDFBook> book = NewBook();
  ASSERT_EQ(book->Open(path), 1);
  CString otherCase = path;
  otherCase.MakeUpper();
  EXPECT_EQ(book->Save(otherCase), 1);
  EXPECT_EQ(book->SaveCopyAs(path), 1);
  EXPECT_EQ(ReadSaved(path), before);
  const FILETIME later = WriteTime(path);
  EXPECT_EQ(CompareFileTime(&time, &later), 0);
  EXPECT_TRUE(app.prompts.empty());
}

TEST(BookSave, AnEditIsSavedInPlaceAsAnUpdateAfterTheOldBytes) {
  CBookTestApp app;
  const CString path = PeerFolder() + L"\\edited.pdf";
  std::ofstream(std::string(CW2A(path, CP_UTF8)), std::ios::binary) << PagesPdf(1);
  CopyFileW(path, PeerFolder() + L"\\edited-before.pdf", FALSE);
  const std::string before = ReadSaved(path);
  std::unique_ptr<CPDFBook> book = NewBook();
  ASSERT_EQ(book->Open(path), 1);
  ExpectWriterSetUp(book.get(), static_cast<long long>(before.size()));
  EditPage1(book.get());
  ASSERT_EQ(book->Save(path), 1);
  EXPECT_EQ(Internals(book).modified, 0);
  const std::string after = ReadSaved(path);
  ASSERT_GT(after.size(), before.size());
  EXPECT_EQ(after.compare(0, before.size(), before), 0);
  // The book reads on after saving into its own file.
  EXPECT_NE(RenderPage1(book.get()), nullptr);
}

TEST(BookSave, ADownloadedDocumentSavedElsewhereIsReadFromThereOn) {
  CBookTestApp app;
  const CString source = WidePath(WriteFixture("downloaded-source.pdf", PagesPdf(2)));
  struct Case {
    const wchar_t* name;
    const wchar_t* renamed;  // the display name set after the open, or null
    const wchar_t* expected;
  } cases[] = {{L"http://127.0.0.1/book.pdf", nullptr, L"saved-1.pdf"},
               {L"http://127.0.0.1/book.pdf", L"Chapter 1", L"Chapter 1"}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    std::unique_ptr<CPDFBook> book = NewBook();
    ASSERT_EQ(book->OpenFromStream(source, c.name), 1);
    if (c.renamed) Internals(book).displayName = c.renamed;
    const CString folder = Internals(book).tempFolder;
    CString target;
    target.Format(L"%s\\saved-%d.pdf", static_cast<LPCWSTR>(WidePath(testTempDir())), ++n);
    ASSERT_EQ(book->Save(target), 1);
    EXPECT_FALSE(Exists(folder + L"\\doc.tmp"));
    EXPECT_EQ(book->GetFilePath().CompareNoCase(target), 0);
    EXPECT_EQ(Internals(book).displayName, c.expected);
    EXPECT_TRUE(Internals(book).sourcePath.IsEmpty());
    EXPECT_EQ(book->streamState, 0);
    EXPECT_EQ(ReadSaved(target), ReadSaved(source));
    EXPECT_NE(RenderPage1(book.get()), nullptr);
    book->Close(false);
    EXPECT_TRUE(Exists(target));
    EXPECT_TRUE(Exists(source));
  }
}

TEST(BookSave, ARunningDownloadRefusesWithoutAMessage) {
  CBookTestApp app;
  const CString path = WidePath(WriteFixture("downloading.pdf", PagesPdf(1)));
  std::unique_ptr<CPDFBook> book = NewBook();
  ASSERT_EQ(book->Open(path), 1);
  book->streamState = 1;
  EXPECT_EQ(book->Save(WidePath(testTempDir() + "/never.pdf")), 0);
  EXPECT_EQ(book->SaveCopyAs(WidePath(testTempDir() + "/never.pdf")), 0);
  EXPECT_FALSE(Exists(WidePath(testTempDir() + "/never.pdf")));
  EXPECT_TRUE(app.prompts.empty());
  book->streamState = 0;
}

TEST(BookSave, AFailedWriteShowsTheSystemMessageAndLeavesTargetAndDocumentAlone) {
  CBookTestApp app;
  const std::string original = PagesPdf(2);
  for (bool edited : {false, true}) {
    SCOPED_TRACE(edited ? "through the update layer" : "as a copy");
    app.prompts.clear();
    const CString path = WidePath(WriteFixture(edited ? "fail-edited.pdf" : "fail-copy.pdf", original));
    const CString target = WidePath(WriteFixture("previous.pdf", "the user's previous file"));
    std::unique_ptr<CPDFBook> book = NewBook();
    ASSERT_EQ(book->Open(path), 1);
    if (edited) {
      ExpectWriterSetUp(book.get(), static_cast<long long>(original.size()));
      EditPage1(book.get());
    }
    std::unique_ptr<RasterBitmap> before = RenderPage1(book.get());
    failNthWrite(1);
    EXPECT_EQ(book->Save(target), 0);
    failNthWrite(0);
    EXPECT_NE(lastFileError, 0);
    EXPECT_EQ(ReadSaved(target), "the user's previous file");
    EXPECT_EQ(ReadSaved(path), original);
    ASSERT_EQ(app.prompts.size(), 1u);
    wchar_t* text = nullptr;
    FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        lastFileError, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&text), 0,
        nullptr);
    EXPECT_EQ(app.prompts[0], CString(text));
    LocalFree(text);
    // The book still reads its own document.
    EXPECT_EQ(book->GetFilePath().CompareNoCase(path), 0);
    std::unique_ptr<RasterBitmap> after = RenderPage1(book.get());
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(sameBitmap(before.get(), after.get()));
    EXPECT_EQ(Internals(book).modified, edited ? 1 : 0);
  }
}

namespace {

// Page 1 as a fresh book reads it from the file.
std::unique_ptr<RasterBitmap> RenderFilePage1(const CString& path) {
  std::unique_ptr<CPDFBook> reader = NewBook();
  if (reader->Open(path) != 1) return nullptr;
  return RenderPage1(reader.get());
}

}  // namespace

// After an in-place save the book's own bytes are those read before it, yet every copy is the
// document as it is now; the book stays modified until an edit is saved; a copy onto the open
// file saves the edit; a read-only target is refused with the system's message and keeps its
// attribute and bytes.
TEST(BookSave, CopiesKeepEverySavedEditAndOnlyASaveClearsTheModifiedState) {
  CBookTestApp app;
  const CString path = WidePath(WriteFixture("keep-edits.pdf", PagesPdf(1)));
  std::unique_ptr<RasterBitmap> plain = RenderFilePage1(path);
  ASSERT_NE(plain, nullptr);
  std::unique_ptr<CPDFBook> book = NewBook();
  ASSERT_EQ(book->Open(path), 1);
  EditPage1(book.get());
  ASSERT_EQ(book->Save(path), 1);
  EXPECT_FALSE(book->IsModified());
  std::unique_ptr<RasterBitmap> edited = RenderFilePage1(path);
  ASSERT_NE(edited, nullptr);
  EXPECT_FALSE(sameBitmap(plain.get(), edited.get()));

  // A copy and a save-as after the in-place save carry the edit.
  const CString copy = WidePath(WriteFixture("keep-edits-copy.pdf", "old"));
  ASSERT_EQ(book->SaveCopyAs(copy), 1);
  std::unique_ptr<RasterBitmap> copied = RenderFilePage1(copy);
  ASSERT_NE(copied, nullptr);
  EXPECT_TRUE(sameBitmap(edited.get(), copied.get()));

  // A copy leaves a new edit unsaved; a copy onto the open file saves it.
  EditPage1(book.get());
  const CString second = WidePath(WriteFixture("keep-edits-second.pdf", "old"));
  ASSERT_EQ(book->SaveCopyAs(second), 1);
  EXPECT_TRUE(book->IsModified());
  const std::string beforeOwnCopy = ReadSaved(path);
  ASSERT_EQ(book->SaveCopyAs(path), 1);
  EXPECT_FALSE(book->IsModified());
  EXPECT_GT(ReadSaved(path).size(), beforeOwnCopy.size());
  std::unique_ptr<RasterBitmap> own = RenderFilePage1(path);
  std::unique_ptr<RasterBitmap> secondCopy = RenderFilePage1(second);
  ASSERT_TRUE(own && secondCopy);
  EXPECT_TRUE(sameBitmap(own.get(), secondCopy.get()));

  // A read-only file is neither written over nor stripped of its attribute.
  const CString locked = WidePath(WriteFixture("keep-edits-locked.pdf", "the user's locked file"));
  ASSERT_TRUE(SetFileAttributesW(locked, FILE_ATTRIBUTE_READONLY));
  app.prompts.clear();
  EditPage1(book.get());
  EXPECT_EQ(book->SaveCopyAs(locked), 0);
  EXPECT_EQ(book->Save(locked), 0);
  EXPECT_EQ(ReadSaved(locked), "the user's locked file");
  EXPECT_NE(GetFileAttributesW(locked) & FILE_ATTRIBUTE_READONLY, 0u);
  ASSERT_EQ(app.prompts.size(), 2u);
  EXPECT_EQ(app.prompts[0], GetSystemErrorText(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(book->IsModified());
  SetFileAttributesW(locked, FILE_ATTRIBUTE_NORMAL);
}
