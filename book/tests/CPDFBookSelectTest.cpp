// Text selection and copying through the book: per-page selections in either direction, long
// ranges kept as their ends and collected through the progress window, the clipboard with the
// document's notice, and the documents and cases that copy nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "book/BookInternals.h"
#include "book/tests/BookTestSupport.h"
#include "book/engine/tests/BookFixtures.h"
#include "tests/support/TestTempDir.h"
#include "tests/support/TextSimilarity.h"
#include "text/CTextFindTool.h"
#include "text/CTextSelection.h"
#include "text/CTextService.h"

namespace {

const std::string kFixtures = BOOK_SELECT_FIXTURES;

// A clipboard that can't be opened gives a marker text instead of an empty string, so a failed
// open can't pass for an empty clipboard. A clipboard without Unicode text gives the empty string.
std::wstring Clipboard() {
  std::wstring text;
  if (!OpenClipboard(nullptr)) return L"<no clipboard>";
  // The handle still belongs to the clipboard: the characters are copied before CloseClipboard,
  // and the handle is unlocked but not freed.
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const wchar_t* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void SetClipboard(const std::wstring& text) {
  // SetClipboardData needs a movable block. The extra character is the terminator, so "before"
  // takes 7 units, 14 bytes.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(block);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // Once this succeeds the system owns the block, so nothing frees it here.
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
}

// The clipboard as a second process reads it: this program started again with only the test
// below, which writes the clipboard's text to the file named by KAVIRO_CLIPBOARD_OUT.
std::wstring ClipboardOfAnotherProcess(const std::string& folder) {
  std::wstring out = wideText(folder + "/clipboard.bin");
  // Without the delete, a child that fails to write would leave an earlier run's text to be read
  // as its answer.
  DeleteFileW(out.c_str());
  // The child gets this process's environment, so the variable must be set before the start. It is
  // removed at the end so that ClipboardReader goes on skipping itself in this process.
  SetEnvironmentVariableW(L"KAVIRO_CLIPBOARD_OUT", out.c_str());
  wchar_t program[MAX_PATH];
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  // CreateProcessW may write into its command line, so it is given a string of its own and not a
  // literal.
  std::wstring command =
      L"\"" + std::wstring(program) + L"\" --gtest_filter=ClipboardReader.WritesTheClipboard";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  std::wstring text;
  if (CreateProcessW(program, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                     &process)) {
    // The file is read after the child has ended, or after a minute at the latest.
    WaitForSingleObject(process.hProcess, 60000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::ifstream in(out.c_str(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text.assign(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
  }
  SetEnvironmentVariableW(L"KAVIRO_CLIPBOARD_OUT", nullptr);
  return text;
}

// Each wchar_t is encoded by itself into one to three bytes: U+00E9 becomes C3 A9, and U+AC00
// becomes EA B0 80.
std::string Utf8(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) {
    if (c < 0x80) {
      out += (char)c;
    } else if (c < 0x800) {
      out += (char)(0xC0 | (c >> 6));
      out += (char)(0x80 | (c & 0x3F));
    } else {
      out += (char)(0xE0 | (c >> 12));
      out += (char)(0x80 | ((c >> 6) & 0x3F));
      out += (char)(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// A file that can't be opened reads as an empty string, which then shows up as a failed comparison
// at the caller.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::wstring SelectionText(const CTextSelection* selection) {
  return selection->text
             ? std::wstring(reinterpret_cast<const wchar_t*>(selection->text), selection->textLength)
             : std::wstring();
}

TEST(ClipboardReader, WritesTheClipboard) {
  wchar_t out[MAX_PATH];
  if (!GetEnvironmentVariableW(L"KAVIRO_CLIPBOARD_OUT", out, MAX_PATH))
    GTEST_SKIP() << "started by the copy test only";
  std::wstring text = Clipboard();
  std::ofstream file(out, std::ios::binary);
  file.write(reinterpret_cast<const char*>(text.data()), (std::streamsize)(text.size() * sizeof(wchar_t)));
}

// Members are destroyed in reverse order, so the book goes first, while the application and the
// factory it was made under still exist.
class BookSelect : public ::testing::Test {
protected:
  // Each call replaces the book, so no selection carries over. A failed assertion leaves only this
  // function; the calling test runs on.
  void open(const char* name) {
    book = NewBook();
    ASSERT_EQ(book->Open(WidePath(kFixtures + "/" + name)), 1) << name;
  }
  // The per-page selections as (page, quads, text).
  std::vector<std::tuple<int, int, std::wstring>> selections() {
    std::vector<std::tuple<int, int, std::wstring>> list;
    // The lock is held for the whole walk. The texts are copied, so a returned list stays valid
    // after later calls have replaced the selections.
    book->LockTextSelection();
    for (CTextSelection* selection : Internals(book).selections)
      list.emplace_back(selection->pageNumber, selection->quads ? selection->quads->length : 0,
                        SelectionText(selection));
    book->UnlockTextSelection();
    return list;
  }

  CBookTestApp app;
  RecordingFactory factory;
  std::unique_ptr<CPDFBook> book;
};

TEST_F(BookSelect, TheTextServiceAndFindToolAreMadeOnFirstUseForAnOpenDocument) {
  std::unique_ptr<CPDFBook> closed = NewBook();
  EXPECT_EQ(closed->GetTextService(), nullptr);
  EXPECT_EQ(closed->GetTextFindTool(), nullptr);
  EXPECT_EQ(closed->SelectText({1, 0, 0}, {1, 2, 0}, 0), 0);
  EXPECT_EQ(closed->CopySelectedText(), 0);
  open("plain.pdf");
  CTextService* service = book->GetTextService();
  ASSERT_NE(service, nullptr);
  EXPECT_TRUE(service->recordOperatorLists);
  EXPECT_EQ(book->GetTextService(), service);
  CTextFindTool* tool = book->GetTextFindTool();
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->textService, service);
  EXPECT_EQ(tool->book, book.get());
}

TEST_F(BookSelect, SelectingBackwardsGivesTheSameSelectionsAsForwards) {
  open("text.pdf");
  int forward = book->SelectText({2, 3, 1}, {4, 5, 2}, 1);
  // The list is taken before the second call. Three equal entries afterwards also show that a new
  // selection replaces the old one; otherwise there would be six.
  auto forwardList = selections();
  int backward = book->SelectText({4, 5, 2}, {2, 3, 1}, 1);
  auto backwardList = selections();
  EXPECT_GT(forward, 0);
  EXPECT_EQ(forward, backward);
  ASSERT_EQ(forwardList.size(), 3u);
  EXPECT_EQ(forwardList, backwardList);
  // Page 2 from the end of its fourth word ("1"), page 3 whole, page 4 up to its sixth word.
  EXPECT_EQ(std::get<2>(forwardList[0]).substr(0, 6), L"meadow");
  EXPECT_EQ(std::get<2>(forwardList[1]).substr(0, 6), L"Page 3");
}

TEST_F(BookSelect, TwentyOnePagesMakeSelectionsAndTwentyTwoAreCollectedWhenCopied) {
  open("text.pdf");
  // Up to 21 pages the result exceeds the page count. With 22 pages it is just 1, the per-page
  // list is emptied and only the two ends are kept.
  EXPECT_GT(book->SelectText({1, 0, 0}, {21, kPageEnd, kPageEnd}, 1), 21);
  EXPECT_EQ(selections().size(), 21u);
  EXPECT_EQ(book->SelectText({22, kPageEnd, kPageEnd}, {1, 0, 0}, 1), 1);
  EXPECT_TRUE(selections().empty());
  // The range was given backwards, from page 22 to page 1, yet the ends are stored in page order.
  EXPECT_EQ(Internals(book).deferredStart[0], 1);
  EXPECT_EQ(Internals(book).deferredEnd[0], 22);

  int copied = book->CopySelectedText();
  std::wstring clip = Clipboard();
  // The result counts UTF-16 units of everything put on the clipboard, with the separators and the
  // notice.
  EXPECT_EQ(copied, (int)clip.size());
  // Page 22 was read by the copy alone, which keeps it out of the text service's page cache: a
  // long copy would push the pages on screen out and record operator lists that nothing replays.
  CTextService* service = book->GetTextService();
  ASSERT_NE(service, nullptr);
  EXPECT_TRUE(service->cache == nullptr || service->cache->Find(22) == nullptr);
  TestTempDir folder;
  EXPECT_EQ(ClipboardOfAnotherProcess(folder.path()), clip);
  ASSERT_EQ(factory.progressPositions.size(), 22u);
  // Progress is reported once a page with a position counted from zero, so the last of 22 pages is
  // (21, 22).
  EXPECT_EQ(factory.progressPositions.back(), std::make_pair(21LL, 22LL));
  // The pages joined by an empty line, each like mutool's text of it, then the notice.
  const std::wstring notice = L"\r\n(c) Kaviro Press\r\nAll rights";
  // The sizes are unsigned: without this check a short clipboard would make the subtraction below
  // wrap round.
  ASSERT_GT(clip.size(), notice.size());
  EXPECT_EQ(clip.substr(clip.size() - notice.size()), notice);
  std::wstring pages = clip.substr(0, clip.size() - notice.size());
  for (int page = 1; page <= 22; ++page) {
    // Each round cuts one page off the front. The last page has no separator after it, so the rest
    // becomes empty, and anything left after 22 rounds means too many pages.
    size_t end = pages.find(L"\r\n\r\n");
    std::wstring text = pages.substr(0, end);
    pages = end == std::wstring::npos ? L"" : pages.substr(end + 4);
    std::string peer = ReadFile(kFixtures + "/text-" + std::to_string(page) + ".txt");
    EXPECT_GE(OrderedSimilarity(TextCodePoints(Utf8(text)), TextCodePoints(peer)), 0.95) << page;
  }
  EXPECT_TRUE(pages.empty());
}

TEST_F(BookSelect, CopyingTwoPagesJoinsThemByAnEmptyLine) {
  open("plain.pdf");
  ASSERT_GT(book->SelectText({1, 0, 0}, {2, kPageEnd, kPageEnd}, 1), 0);
  auto list = selections();
  ASSERT_EQ(list.size(), 2u);
  // The 4 is the length of the two line ends between the pages: texts of 10 and 12 characters give
  // 26. No notice is added for this document.
  EXPECT_EQ(book->CopySelectedText(), (int)(std::get<2>(list[0]).size() + 4 + std::get<2>(list[1]).size()));
  EXPECT_EQ(Clipboard(), std::get<2>(list[0]) + L"\r\n\r\n" + std::get<2>(list[1]));
  EXPECT_TRUE(factory.progressPositions.empty());
}

TEST_F(BookSelect, NothingIsCopiedWhenTheDocumentForbidsItOrTheUserCancels) {
  // Two pages take the per-page path and 25 the deferred one, and both must refuse. The cancelled
  // case needs the long range, because a short copy shows no progress window. Selecting itself
  // still works in all three.
  struct Case {
    const char* what;
    const char* file;
    bool cancel;
    int lastPage;
  } cases[] = {{"copy forbidden", "nocopy.pdf", false, 2},
               {"copy forbidden, long range", "nocopy.pdf", false, 25},
               {"cancelled", "text.pdf", true, 25}};
  for (const Case& c : cases) {
    SetClipboard(L"before");
    open(c.file);
    factory.cancelProgress = c.cancel;
    EXPECT_GT(book->SelectText({1, 0, 0}, {c.lastPage, kPageEnd, kPageEnd}, 1), 0) << c.what;
    EXPECT_EQ(book->CopySelectedText(), 0) << c.what;
    EXPECT_EQ(Clipboard(), L"before") << c.what;
  }
}

TEST_F(BookSelect, ASelectionWithoutQuadrilateralsIsDeletedAndAClearEmptiesEverything) {
  open("plain.pdf");
  // The book takes ownership even when it refuses the selection, so the test must not delete it.
  EXPECT_EQ(book->AddTextSelection(new CTextSelection(1), 1), 0);
  EXPECT_TRUE(selections().empty());
  ASSERT_GT(book->SelectText({1, 0, 0}, {1, 3, 0}, 0), 0);
  CTextSelection* found = book->GetTextService()->SelectText(2, true, false, 0, 0, 3, 0);
  ASSERT_NE(found, nullptr);
  // The count is read before the selection is handed over to the book.
  int quads = found->quads->length;
  EXPECT_EQ(book->AddTextSelection(found, 1), quads);
  EXPECT_EQ(Internals(book).selectionSource, 1);
  EXPECT_EQ(selections().size(), 2u);
  book->LockTextSelection();
  // The argument is a position counted from zero, not a page: the list holds page 1 at 0 and page
  // 2 at 1. Taking the entry shortens the list, so the same position then gives null, and the
  // caller has to delete what it took.
  CTextSelection* taken = book->TakeTextSelection(1);
  EXPECT_EQ(book->TakeTextSelection(1), nullptr);
  book->UnlockTextSelection();
  EXPECT_EQ(taken, found);
  delete taken;
  // Pages 3 to 25 are 23 pages, so this range is kept as its ends only. The clear must therefore
  // reset the ends to -1 as well as empty the list.
  book->SelectText({3, 0, 0}, {25, 0, 0}, 1);
  EXPECT_EQ(book->ClearTextSelection(), 0);
  EXPECT_TRUE(selections().empty());
  EXPECT_EQ(Internals(book).selectionSource, 0);
  EXPECT_EQ(Internals(book).deferredStart[0], -1);
  EXPECT_EQ(Internals(book).deferredEnd[2], -1);
}

}  // namespace
