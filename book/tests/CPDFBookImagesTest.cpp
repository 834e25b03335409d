// Image XObjects and attachments made from the files of make-image-fixtures.py (made on the
// host at build time). Each image is drawn on a page of its own and the document saved for the
// peers, who compare the stored streams with the files and mutool's pages with PIL's decoding
// once the program has run.
#include "book/BookInternals.h"
#include "book/CPDFBook.h"

#include <gdiplus.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "book/CPDFBook.h"
#include "book/engine/CMyPDF.h"
#include "book/engine/tests/BookFixtures.h"
#include "book/tests/BookTestSupport.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/Stream.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "platform/mfc/base/StringConversion.h"
#include "writer/encoders/CEncoder.h"
#include "writer/incremental/XTavroIncrementalWriter.h"
#include "writer/objects/XPDObj.h"
#include "writer/update/XPDUpdater.h"

#ifndef BOOK_IMAGE_FIXTURES
#error "BOOK_IMAGE_FIXTURES names the folder of the image files"
#endif

namespace {

CString Fixture(const wchar_t* name) { return CString(BOOK_IMAGE_FIXTURES) + L"\\" + name; }

CString SavedFolder() {
  const CString folder = BOOK_IMAGES_SAVED_FOLDER;
  CreateDirectoryW(folder, nullptr);
  return folder;
}

std::string Narrow(const CString& text) { return std::string(CW2A(text, CP_UTF8)); }

std::string ReadAll(const CString& path) {
  std::ifstream in(Narrow(path), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A document of `count` empty pages of 64 x 48 points, the fixture images' size in pixels.
std::unique_ptr<CPDFBook> OpenPages(const std::string& name, int count) {
  std::vector<FixturePage> pages(static_cast<size_t>(count));
  for (FixturePage& page : pages) page.mediaBox = "0 0 64 48";
  std::unique_ptr<CPDFBook> book = NewBook();
  if (book->Open(WidePath(WriteFixture(name, bookPdf(pages)))) != 1) return nullptr;
  return book;
}

// Sets an entry of the page's dictionary through the writer and, with content, appends it.
void EditPage(CPDFBook* book, int page, const char* key, PdfObject* value, const std::string& content) {
  OsLockGuard guard(book->pdf->GetDocLock());
  PdfDocument* doc = book->GetPDFDoc();
  const PdfRef ref = *doc->getCatalog()->getPageRef(page);
  PdfObject dict;
  doc->getXRef()->fetch(ref.num, ref.gen, &dict);
  dict.getDict()->set(key, value);
  if (!content.empty())
    Internals(book).updater->appendPageContent(page, dict.getDict(),
                                               new ByteString(content.data(), (int)content.size()));
  book->writer->getObject(ref.num, ref.gen)->setValue(&dict);
  dict.release();
  Internals(book).modified = 1;
}

// Draws image object num over the whole page.
void DrawOnPage(CPDFBook* book, int page, int num) {
  CrossRefTable* xref = book->GetPDFDoc()->getXRef();
  PdfObject image, xobjects, resources;
  xref->makeRef(num, -1, &image);
  xobjects.makeDict(xref);
  xobjects.getDict()->set("Im", &image);
  resources.makeDict(xref);
  resources.getDict()->set("XObject", &xobjects);
  EditPage(book, page, "Resources", &resources, "q 64 0 0 48 0 0 cm /Im Do Q");
}

// What GDI+ reports for a file's pixel format, as a hexadecimal text ("none" when it cannot
// read it): recorded with the results, since the JPEG road depends on it.
std::string ReportedFormat(const CString& path) {
  std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromFile(path));
  if (!bitmap || bitmap->GetLastStatus() != Gdiplus::Ok) return "none";
  char text[16];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(bitmap->GetPixelFormat()));
  return text;
}

}  // namespace

TEST(BookImages, EachFileIsStoredAsItsKindAsksAndSavedForThePeers) {
  CBookTestApp app;
  struct Case {
    const wchar_t* file;
    int bitsPerPixel;   // as the update layer reads the stored object
    const char* check;  // what the peers check besides the drawing
  } cases[] = {
      {L"rgb.JPG", 24, "same-bytes"}, {L"rgb.jpeg", 24, "flate-rgb"},   {L"cmyk.jpg", 24, "flate-rgb"},
      {L"ycck.jpg", 24, "flate-rgb"}, {L"grey.jpg", 0, "not-rgb-dct"},  {L"alpha.png", 24, "smask"},
      {L"palette.gif", 8, "indexed"}, {L"grey16.png", 24, "flate-rgb"},
  };
  const int count = static_cast<int>(sizeof cases / sizeof cases[0]);
  std::unique_ptr<CPDFBook> book = OpenPages("images.pdf", count);
  ASSERT_TRUE(book);
  std::ofstream expect(Narrow(SavedFolder() + L"\\images.expect"), std::ios::binary);
  for (int i = 0; i < count; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(Narrow(c.file));
    const CString path = Fixture(c.file);
    const std::string format = ReportedFormat(path);
    RecordProperty(Narrow(c.file), format);
    std::printf("GDI+ pixel format of %s: %s\n", Narrow(c.file).c_str(), format.c_str());
    const int num = book->CreateImageXObjectFromFile(path);
    ASSERT_GT(num, 0);
    int width = 0, height = 0, bits = -1;
    ASSERT_EQ(book->GetImageObjectInfo(num, &width, &height, &bits), 1);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    // A grey JPEG is stored however GDI+ decodes it, but never as RGB DCT data.
    if (c.bitsPerPixel) EXPECT_EQ(bits, c.bitsPerPixel);
    DrawOnPage(book.get(), i + 1, num);
    expect << i + 1 << " " << Narrow(c.file) << " " << c.check << "\n";
  }
  expect.close();
  ASSERT_EQ(book->Save(SavedFolder() + L"\\images.pdf"), 1);
}

TEST(BookImages, AddingRegistersAnEncoderForTheAnnotationCode) {
  CBookTestApp app;
  std::unique_ptr<CPDFBook> book = OpenPages("add.pdf", 1);
  ASSERT_TRUE(book);
  const int objects = book->writer->nextNewNumber;
  const int fromFile = book->AddImageXObjectFromFile(Fixture(L"rgb.JPG"));
  EXPECT_GE(fromFile, 1000);
  std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromFile(Fixture(L"alpha.png")));
  const int fromBitmap = book->AddImageXObjectFromBitmap(bitmap.get());
  EXPECT_GT(fromBitmap, fromFile);
  // The soft mask is an object of its own; the images themselves wait in their encoders.
  EXPECT_EQ(book->writer->nextNewNumber, objects + 1);
  for (int id : {fromFile, fromBitmap}) {
    CEncoder* chain = static_cast<CEncoder*>(Internals(book).updater->takeEncoder(id));
    ASSERT_NE(chain, nullptr);
    Internals(book).updater->abortStream(chain);
  }
  EXPECT_EQ(book->CreateImageXObjectFromBitmap(nullptr), 0);
}

TEST(BookImages, FilesAndBitmapsGdiplusRejectsAnswer0AndLeaveNothingBehind) {
  CBookTestApp app;
  std::unique_ptr<CPDFBook> book = OpenPages("bad.pdf", 1);
  ASSERT_TRUE(book);
  const int objects = book->writer->nextNewNumber;
  const int handles = Internals(book).updater->nextHandle;
  for (const wchar_t* file : {L"cut.png", L"liar.png", L"empty.bin", L"attachment.bin", L"missing.png"}) {
    SCOPED_TRACE(Narrow(file));
    EXPECT_EQ(book->CreateImageXObjectFromFile(Fixture(file)), 0);
    EXPECT_EQ(book->AddImageXObjectFromFile(Fixture(file)), 0);
  }
  EXPECT_EQ(book->CreateImageXObjectFromFile(nullptr), 0);
  // A bitmap GDI+ cannot lock (another holder has its pixels locked), with and without alpha.
  for (Gdiplus::PixelFormat format : {PixelFormat24bppRGB, PixelFormat32bppARGB}) {
    Gdiplus::Bitmap held(16, 16, format);
    Gdiplus::Rect all(0, 0, 16, 16);
    Gdiplus::BitmapData data = {};
    ASSERT_EQ(held.LockBits(&all, Gdiplus::ImageLockModeRead, format, &data), Gdiplus::Ok);
    EXPECT_EQ(book->CreateImageXObjectFromBitmap(&held), 0);
    EXPECT_EQ(book->AddImageXObjectFromBitmap(&held), 0);
    held.UnlockBits(&data);
  }
  EXPECT_EQ(book->writer->nextNewNumber, objects);
  EXPECT_EQ(Internals(book).updater->nextHandle, handles);
  EXPECT_EQ(Internals(book).modified, 0);
}

TEST(BookImages, AJpegHeaderThatLiesAboutItsSizeIsNotCopied) {
  CBookTestApp app;
  std::unique_ptr<CPDFBook> book = OpenPages("liar.pdf", 1);
  ASSERT_TRUE(book);
  // Whether GDI+ decodes what data there is or rejects the file is its own call; the file's
  // bytes never go in as they are.
  const int num = book->CreateImageXObjectFromFile(Fixture(L"liar.jpg"));
  if (num == 0) return;
  CrossRefTable* xref = book->GetPDFDoc()->getXRef();
  PdfObject ref, image, filter;
  xref->makeRef(num, -1, &ref);
  ref.fetch(xref, &image);
  ASSERT_TRUE(image.isStream());
  EXPECT_FALSE(image.getStream()->getDictionary()->lookup("Filter", &filter)->isName("DCTDecode"));
  filter.release();
  image.release();
  ref.release();
}

TEST(BookImages, WithoutADocumentNothingIsMade) {
  CBookTestApp app;
  std::unique_ptr<CPDFBook> book = NewBook();
  int width = 7;
  EXPECT_EQ(book->CreateImageXObjectFromFile(Fixture(L"rgb.JPG")), 0);
  EXPECT_EQ(book->AttachFile(Fixture(L"attachment.bin")), 0);
  EXPECT_EQ(book->GetImageObjectInfo(1, &width, nullptr, nullptr), 0);
  EXPECT_EQ(width, 7);
}

TEST(BookImages, AnAttachmentCarriesTheFileAndItsParams) {
  CBookTestApp app;
  std::unique_ptr<CPDFBook> book = OpenPages("attach.pdf", 1);
  ASSERT_TRUE(book);
  const CString path = Fixture(L"attachment.bin");
  const int id = book->AttachFile(path);
  ASSERT_GE(id, 1000);
  CEncoder* chain = static_cast<CEncoder*>(Internals(book).updater->takeEncoder(id));
  ASSERT_NE(chain, nullptr);
  Stream* stream = Internals(book).updater->finishStream(chain);
  ASSERT_NE(stream, nullptr);
  std::string bytes;
  stream->reset();
  for (int c; (c = stream->readChar()) != EOF;) bytes += static_cast<char>(c);
  EXPECT_EQ(bytes, ReadAll(path));

  WIN32_FILE_ATTRIBUTE_DATA status = {};
  ASSERT_TRUE(GetFileAttributesExW(path, GetFileExInfoStandard, &status));
  auto text = [](const FILETIME& time) {
    FILETIME local;
    SYSTEMTIME t;
    FileTimeToLocalFileTime(&time, &local);
    FileTimeToSystemTime(&local, &t);
    char out[32];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond);
    return std::string(out);
  };
  // The stream goes into the saved file under a key of page 1, for the peers.
  XPDObj* object = book->writer->newObject();
  PdfObject value, ref;
  value.makeStream(stream);
  object->setValue(&value);
  book->GetPDFDoc()->getXRef()->makeRef(object->origNum, -1, &ref);
  EditPage(book.get(), 1, "KaviroTestFile", &ref, "");
  ASSERT_EQ(book->Save(SavedFolder() + L"\\attach.pdf"), 1);
  std::ofstream(Narrow(SavedFolder() + L"\\attach.expect"), std::ios::binary)
      << "size " << bytes.size() << "\ncreated " << text(status.ftCreationTime) << "\nchanged "
      << text(status.ftLastWriteTime) << "\n";
}

TEST(BookImages, AnEmptyOrMissingFileIsNotAttached) {
  CBookTestApp app;
  std::unique_ptr<CPDFBook> book = OpenPages("attach-none.pdf", 1);
  ASSERT_TRUE(book);
  const int handles = Internals(book).updater->nextHandle;
  EXPECT_EQ(book->AttachFile(Fixture(L"empty.bin")), 0);
  EXPECT_EQ(book->AttachFile(Fixture(L"missing.bin")), 0);
  EXPECT_EQ(book->AttachFile(Fixture(L"")), 0);
  EXPECT_EQ(book->AttachFile(nullptr), 0);
  EXPECT_EQ(Internals(book).updater->nextHandle, handles);
}
