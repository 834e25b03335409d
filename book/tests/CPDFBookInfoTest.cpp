// Document information: paths, the information dictionary's strings and placeholders, error
// texts, the player settings and the open-file window list.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "book/BookInternals.h"
#include "book/CPDFBookView.h"
#include "book/tests/BookTestSupport.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"
#include "platform/mfc/base/StringConversion.h"
#include "tests/support/PdfFixture.h"

namespace {

// One page with the catalog's extra entries and the trailer's Info dictionary (object 5).
std::string InfoPdf(const std::string& catalogExtra, const std::string& info) {
  // Tests rely on these numbers: the information dictionary is object 5, which the trailer names
  // as /Info and a test fetches directly as (5, 0).
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>");
  pdf.stream(4, "", "");
  pdf.object(5, "<< " + info + " >>");
  return pdf.finishClassic("/Root 1 0 R /Info 5 0 R");
}

// Reads a string in the two calls GetInfoString expects. With a null buffer it answers the length
// without the terminator; with room for that length plus one it fills the buffer and answers 0.
// "Plain text" gives 10 first, then needs 11 characters.
CString InfoString(CPDFBook* book, PdfObject* dict, const char* name) {
  const int length = book->GetInfoString(dict, name, nullptr, 0);
  // The question marks make an unwritten or unterminated buffer show up in the compared text
  // instead of passing as an empty string.
  std::wstring text(static_cast<size_t>(length) + 1, L'?');
  EXPECT_EQ(book->GetInfoString(dict, name, &text[0], length + 1), 0);
  return CString(text.c_str());
}

// Counts overlapping occurrences as well, since the search resumes one character after the last
// hit: "XX" is found twice in "XXX".
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

// The same book is opened twice without a Close between. A local open reports its own path and an
// empty source; an open from a stream reports doc.tmp in the book's temporary folder as the file
// and the address as the source.
TEST(BookInfo, PathsOfALocalAndADownloadedDocument) {
  CBookTestApp app;
  const CString path = WidePath(WriteFixture("paths.pdf", PagesPdf(1)));
  std::unique_ptr<CPDFBook> book = NewBook();
  EXPECT_TRUE(book->GetSourcePath().IsEmpty());
  ASSERT_EQ(book->Open(path), 1);
  EXPECT_EQ(book->GetFilePath().CompareNoCase(path), 0);
  EXPECT_TRUE(book->GetSourcePath().IsEmpty());
  ASSERT_EQ(book->OpenFromStream(path, L"http://127.0.0.1/paths.pdf"), 1);
  EXPECT_EQ(book->GetFilePath().CompareNoCase(Internals(book).tempFolder + L"\\doc.tmp"), 0);
  EXPECT_EQ(book->GetSourcePath(), L"http://127.0.0.1/paths.pdf");
  // A null name is accepted and leaves the display name empty.
  book->SetDocumentName(nullptr);
  EXPECT_TRUE(Internals(book).displayName.IsEmpty());
  book->SetMediaDocumentPath(L"c:\\media\\book.pdf");
  EXPECT_EQ(Internals(book).mediaDocumentPath, L"c:\\media\\book.pdf");
}

// Asking twice with the same key must add one entry to tempFiles, not two, and destroying the book
// deletes the file behind it.
TEST(BookInfo, ATemporaryFileKeyGivesOnePathDeletedWithTheBook) {
  CBookTestApp app;
  std::unique_ptr<CPDFBook> book = NewBook();
  const CString first = book->GetTempFilePath(L"annots-export", L".xml");
  const CString second = book->GetTempFilePath(L"annots-export", L".xml");
  EXPECT_EQ(first, second);
  EXPECT_EQ(Internals(book).tempFiles.size(), 1u);
  EXPECT_EQ(first.Right(4), L".xml");
  HANDLE file = CreateFileW(first, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // The handle was opened without sharing, so it has to be closed before the book goes, or the
  // deletion would fail.
  CloseHandle(file);
  book.reset();
  EXPECT_FALSE(Exists(first));
}

TEST(BookInfo, InformationStringsInEveryEncoding) {
  CBookTestApp app;
  // Title "가a" as UTF-16BE with its mark, Author "é!" as UTF-8 with its mark, Subject ASCII.
  const std::string info =
      "/Title <FEFFAC000061> /Author <EFBBBFC3A921> /Subject (Plain text) /Keywords 12 /Creator 9 0 R "
      "/Company <C7D1B1DB>";
  const std::string bytes = InfoPdf("", info);
  const CString path = WidePath(WriteFixture("info.pdf", bytes));
  std::unique_ptr<CPDFBook> book = NewBook();
  ASSERT_EQ(book->Open(path), 1);
  PdfObject dict;
  // The test owns the fetched dictionary and releases it before OpenFromStream below puts another
  // document into the same book.
  book->GetPDFDoc()->getXRef()->fetch(5, 0, &dict);
  // The literal is split because a hexadecimal escape takes every hex digit that follows: written
  // in one piece, the "a" would become part of the character number. "\xE9!" needs no split, as
  // "!" is not a hex digit.
  EXPECT_EQ(InfoString(book.get(), &dict, "Title"), CString(L"\xAC00"
                                                            L"a"));
  EXPECT_EQ(InfoString(book.get(), &dict, "Author"), CString(L"\xE9!"));
  EXPECT_EQ(InfoString(book.get(), &dict, "Subject"), L"Plain text");
  // Three ways of having no string, all answered with empty text: a number, a reference to object
  // 9, which the fixture does not define, and a key that is absent.
  EXPECT_TRUE(InfoString(book.get(), &dict, "Keywords").IsEmpty());
  EXPECT_TRUE(InfoString(book.get(), &dict, "Creator").IsEmpty());
  EXPECT_TRUE(InfoString(book.get(), &dict, "Producer").IsEmpty());
  // Bytes without a mark follow the system's ANSI code page: "한글" in CP949 on a Korean system.
  wchar_t ansi[8] = {};
  // The expected text is converted on the running machine, so the check holds under whichever ANSI
  // code page is set. With an explicit length of 4 no terminator is written; the zeroed buffer of
  // 8 and the limit of 7 leave one.
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xC7\xD1\xB1\xDB", 4, ansi, 7) > 0, true);
  EXPECT_EQ(InfoString(book.get(), &dict, "Company"), CString(ansi));
  // mutool's reading of the same strings, compared by the peer check.
  std::string read;
  for (const char* key : {"Title", "Author", "Subject"})
    read += std::string(CW2A(InfoString(book.get(), &dict, key), CP_UTF8)) + "\n";
  WritePeerFile(L"info.pdf", bytes);
  WritePeerFile(L"info-strings.txt", read);
  dict.release();

  // The placeholders: the length first, then the text.
  const CString length = std::to_wstring(bytes.size()).c_str();
  // A placeholder needs no dictionary. The length counts the digits of the file size, so a file of
  // 850 bytes would answer 3.
  EXPECT_EQ(book->GetInfoString(nullptr, "_FILE_LENGTH_", nullptr, 0), length.GetLength());
  EXPECT_EQ(InfoString(book.get(), nullptr, "_FILE_LENGTH_"), length);
  EXPECT_EQ(InfoString(book.get(), nullptr, "_FILE_PATH_"), book->GetFilePath());
  // Room for one character takes just the terminator: the first "x" becomes zero and the "y"
  // behind it must survive.
  wchar_t one[4] = L"xyz";
  EXPECT_EQ(book->GetInfoString(nullptr, "_FILE_LENGTH_", one, 1), 0);
  EXPECT_EQ(one[0], L'\0');
  EXPECT_EQ(one[1], L'y');
  // A buffer with room 0 is not a length query: the answer is 0 and nothing is written. The null
  // pointer is what asks for the length.
  wchar_t none[4] = L"xyz";
  EXPECT_EQ(book->GetInfoString(nullptr, "_FILE_LENGTH_", none, 0), 0);
  EXPECT_EQ(CString(none), L"xyz");
  // After an open from a stream the path placeholder is empty, although GetFilePath names the
  // temporary copy; the file length is still given.
  ASSERT_EQ(book->OpenFromStream(path, L"http://127.0.0.1/info.pdf"), 1);
  EXPECT_TRUE(InfoString(book.get(), nullptr, "_FILE_PATH_").IsEmpty());
  EXPECT_EQ(InfoString(book.get(), nullptr, "_FILE_LENGTH_"), length);
}

// The expected text comes from the system itself, so the test does not depend on the display
// language. FormatMessageW allocates that buffer, and LocalFree returns it.
TEST(BookInfo, TheSystemsErrorText) {
  wchar_t* text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, 2, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&text), 0,
                 nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(GetSystemErrorText(2), CString(text));
  EXPECT_FALSE(GetSystemErrorText(2).IsEmpty());
  LocalFree(text);
  // Code 0 stands for the thread's last error, so after setting 5 both calls must give the same
  // text.
  SetLastError(5);
  EXPECT_EQ(GetSystemErrorText(0), GetSystemErrorText(5));
}

TEST(BookInfo, PlayerSettingsOfTheDocument) {
  CBookTestApp app;
  // Two components are too few, so the preference stays. A component keeps its low byte: 300
  // becomes 300 - 256 = 44, and red sits in the lowest byte. Blue 255 lands in the third byte,
  // giving 0xFF0000.
  struct Case {
    const char* color;
    int background;  // -1: the preference colour
  } cases[] = {{"[255 128]", -1}, {"[300 0 0]", 44}, {"[0 0 255]", 0xFF0000}};
  std::unique_ptr<CPDFBook> plain = NewBook();
  // A book without a document shows the colour the preferences give, which the first case has to
  // fall back to.
  const int preference = Internals(plain).backgroundColor;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.color);
    const std::string settings =
        std::string("/PieceInfo << /TavroPlayer << /Private << /Viewer.Background.Color ") + c.color +
        " /QA.CheckOnClick 1 /Viewer.Fit 3 /Media.Rate.Fast [1 (x) 3] >> >> >>";
    std::unique_ptr<CPDFBook> book = NewBook();
    ASSERT_EQ(book->Open(WidePath(WriteFixture("player.pdf", InfoPdf(settings, "")))), 1);
    book->ApplyPlayerBackgroundColor();
    EXPECT_EQ(Internals(book).backgroundColor, c.background < 0 ? preference : c.background);
    // When the document's colour is unusable the frame turns white; it does not follow the
    // background to the preference colour.
    EXPECT_EQ(Internals(book).frameColor, c.background < 0 ? 0xFFFFFF : c.background);
    EXPECT_EQ(book->GetCheckOnClick(), -1);
    EXPECT_EQ(book->GetPlayerSettingInt("Viewer.Fit", 0), 3);
    // The -9 marks elements that must stay untouched. In [1 (x) 3] the string is skipped but keeps
    // its place, so 3 goes to index 2 and the answer 2 counts the numbers stored. A caller cannot
    // take the first two elements as the valid ones.
    int values[3] = {-9, -9, -9};
    EXPECT_EQ(book->GetPlayerSettingIntArray("Media.Rate.Fast", values), 2);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], -9);
    EXPECT_EQ(values[2], 3);
  }
  // Without a document: the defaults.
  EXPECT_EQ(plain->GetPlayerSettingInt("Viewer.Fit", 7), 7);
  EXPECT_EQ(plain->GetCheckOnClick(), -1);
  // Without a document the output pointer is not needed, so null is allowed and the count is 0.
  EXPECT_EQ(plain->GetPlayerSettingIntArray("Media.Rate.Fast", nullptr), 0);
}

TEST(BookInfo, OpenFileWindowsRegisterUnderTheUpperCasedFullPath) {
  CBookTestApp app;
  const CString key = CPDFBook::GetOpenFileListKey();
  EXPECT_EQ(key, CString(L"SOFTWARE\\BRENNIX\\") + app.m_pszProfileName + L"\\OpenFileList");
  // Values left by an earlier run would upset the counts and lookups below; the same call at the
  // end removes what this test wrote.
  RegDeleteTreeW(HKEY_CURRENT_USER, key);
  const std::wstring queryArgs = L"query \"HKCU\\" + std::wstring(key) + L"\"";

  HostWindows first, second;
  std::unique_ptr<CPDFBook> a = NewBook(), b = NewBook();
  // Registration stores the host window of the book's view, and a lookup also asks whether that
  // window shows the file. Both links, view to host and host to book, must therefore be in place
  // first.
  Internals(a).view->host = first.host->GetSafeHwnd();
  Internals(b).view->host = second.host->GetSafeHwnd();
  first.host->book = a.get();
  second.host->book = b.get();
  a->RegisterWindowForFile(L"c:\\books\\a.pdf");
  EXPECT_EQ(CPDFBook::FindWindowForFile(L"C:\\BOOKS\\A.PDF"), first.host->GetSafeHwnd());
  // The same file in another spelling replaces the first book's entry, so the last window
  // registered is the one found.
  b->RegisterWindowForFile(L"C:\\BOOKS\\A.PDF");
  EXPECT_EQ(CPDFBook::FindWindowForFile(L"c:\\books\\a.pdf"), second.host->GetSafeHwnd());
  // Another process sees one value under the upper-cased name.
  std::string listed;
  ASSERT_EQ(RunReg(queryArgs, &listed), 0u);
  EXPECT_EQ(Count(listed, "C:\\BOOKS\\A.PDF"), 1u) << listed;
  EXPECT_EQ(Count(listed, "c:\\books"), 0u) << listed;
  // A window another process registered (reg.exe writes the value as that program would) is
  // found here when it shows the file; a window that shows another counts as absent.
  const std::wstring handle = std::to_wstring((unsigned long)(ULONG_PTR)first.host->GetSafeHwnd());
  ASSERT_EQ(RunReg(L"add \"HKCU\\" + std::wstring(key) + L"\" /v \"C:\\BOOKS\\OTHER.PDF\" /t REG_DWORD /d " +
                   handle + L" /f"),
            0u);
  // The entry holds a live window, but its book still stands for a.pdf, so the lookup refuses it.
  // Registering other.pdf on that book changes the answer for the identical value written again
  // below.
  EXPECT_EQ(CPDFBook::FindWindowForFile(L"c:\\books\\other.pdf"), nullptr);
  a->RegisterWindowForFile(L"c:\\books\\other.pdf");
  ASSERT_EQ(RunReg(L"add \"HKCU\\" + std::wstring(key) + L"\" /v \"C:\\BOOKS\\OTHER.PDF\" /t REG_DWORD /d " +
                   handle + L" /f"),
            0u);
  EXPECT_EQ(CPDFBook::FindWindowForFile(L"c:\\books\\other.pdf"), first.host->GetSafeHwnd());

  // A closed window's value answers null; a value of another type is ignored.
  second.frame.DestroyWindow();
  // The second book registered a.pdf last, so the entry still holds the handle of the window just
  // destroyed.
  EXPECT_EQ(CPDFBook::FindWindowForFile(L"c:\\books\\a.pdf"), nullptr);
  ASSERT_EQ(
      RunReg(L"add \"HKCU\\" + std::wstring(key) + L"\" /v \"C:\\BOOKS\\TEXT.PDF\" /t REG_SZ /d 123 /f"), 0u);
  EXPECT_EQ(CPDFBook::FindWindowForFile(L"c:\\books\\text.pdf"), nullptr);
  EXPECT_EQ(CPDFBook::FindWindowForFile(L"c:\\books\\never.pdf"), nullptr);

  // A path beyond the full-path room neither registers nor finds a cut name.
  const std::wstring longPath = L"c:\\" + std::wstring(300, L'x') + L".pdf";
  // With 3 + 300 + 4 = 307 characters the path exceeds MAX_PATH (260). Searching the listing for a
  // run of ten X also catches a name that was cut short.
  a->RegisterWindowForFile(longPath.c_str());
  EXPECT_EQ(CPDFBook::FindWindowForFile(longPath.c_str()), nullptr);
  ASSERT_EQ(RunReg(queryArgs, &listed), 0u);
  EXPECT_EQ(Count(listed, "XXXXXXXXXX"), 0u);
  RegDeleteTreeW(HKEY_CURRENT_USER, key);
}
