// The password dialog as the engine's prompt: the real dialog, typed into through the GUI
// driver, for documents of the three standard revisions that qpdf makes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "GuiHarness.h"
#include "book/BookInternals.h"
#include "book/BookResource.h"
#include "book/CUserPasswdDlg.h"
#include "book/engine/CMyPDF.h"
#include "book/tests/BookTestSupport.h"
#include "platform/mfc/base/StringConversion.h"

namespace {

std::wstring Fixture(const char* name) {
  return std::wstring(BOOK_PASSWORD_FIXTURES) + L"/" + CString(name).GetString();
}

HWND WaitForPasswordDialog(DWORD timeoutMs = 10000) {
  return kvgui::WaitForTopWindow(GetCurrentProcessId(), L"#32770", L"Password", timeoutMs);
}

// Runs body (which shows the dialog modally) on this thread while script drives each dialog
// that appears, on another thread; a dialog the script leaves open is cancelled.
void WithDialogs(int dialogs, const std::function<void(HWND, int)>& script,
                 const std::function<void()>& body) {
  std::atomic<bool> done{false};
  std::thread driver([&] {
    for (int i = 0; i < dialogs && !done; ++i) {
      HWND dialog = WaitForPasswordDialog();
      if (!dialog) break;
      SetForegroundWindow(dialog);
      kvgui::WaitFor([&] { return GetForegroundWindow() == dialog; }, 2000);
      script(dialog, i);
      if (!kvgui::WaitFor([&] { return !IsWindow(dialog); }, 5000))
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    }
  });
  body();
  done = true;
  driver.join();
}

void TypeAndConfirm(HWND, const std::wstring& text) {
  kvgui::TypeText(text);
  kvgui::PressKey(VK_RETURN);
}

class BookPasswordTest : public ::testing::Test {
protected:
  void SetUp() override { previous = PasswordPrompt::install(&prompt); }
  void TearDown() override { PasswordPrompt::install(previous); }

  BookPasswordPrompt prompt;
  PasswordPrompt* previous = nullptr;
  CBookTestApp app;
};

std::wstring LongText() {
  std::wstring text;
  for (int i = 0; i < 20; ++i) text += L"abcdefghij";
  return text;  // 200 characters; the document's password is the first 127
}

}  // namespace

TEST_F(BookPasswordTest, TheTypedPasswordOpensEachRevision) {
  struct Case {
    const char* file;
    std::wstring password;
  } cases[] = {
      {"r3.pdf", L"rc4-user"},
      {"r4.pdf", L"aes-user"},
      {"r6.pdf", LongText()},
      // AES-256 reads the password as UTF-8: Korean opens whatever the system's code page.
      {"r6-korean.pdf", L"\uD55C\uAD6D\uC5B4\uC554\uD638"},
      // Typed with combining accents, composed before it is hashed as the maker hashed it.
      {"r6-latin.pdf", L"cafe\u0301-e\u0301le\u0300ve"},
      // AES-128 reads single bytes: the accented letters of the Western code page.
      {"r4-latin.pdf", L"caf\u00E9-\u00E9l\u00E8ve"},
  };
  // Run under another system locale, the test first checks that it got that code page.
  if (const char* acp = std::getenv("KAVIRO_EXPECTED_ACP"))
    ASSERT_EQ(GetACP(), static_cast<UINT>(std::atoi(acp)));
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The Western accents exist only in a Western code page.
    if (std::string(c.file) == "r4-latin.pdf" && GetACP() != 1252) continue;
    std::unique_ptr<CPDFBook> book = NewBook();
    CString caption, label, file;
    int result = -1;
    WithDialogs(
        1,
        [&](HWND dialog, int) {
          wchar_t text[256];
          GetWindowTextW(dialog, text, 256);
          caption = text;
          GetDlgItemTextW(dialog, IDC_BOOK_PASSWORD_MESSAGE, text, 256);
          label = text;
          GetDlgItemTextW(dialog, IDC_BOOK_PASSWORD_FILE, text, 256);
          file = text;
          if (first) {
            kvgui::Image image;
            if (kvgui::Capture(dialog, false, image))
              kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\book_password_dialog.png");
            first = false;
          }
          TypeAndConfirm(dialog, c.password);
        },
        [&] { result = book->Open(Fixture(c.file).c_str()); });
    EXPECT_EQ(result, 1) << static_cast<const char*>(CW2A(Internals(book).errorText));
    EXPECT_EQ(caption, L"Password");
    EXPECT_EQ(label, L" is protected. Please enter a Document Open Password.");
    EXPECT_EQ(file, CString(c.file));  // the document's name in front of " is protected..."

    EXPECT_EQ(book->pdf->GetPageCount(), 1);
  }
}

TEST_F(BookPasswordTest, CancelAndThreeWrongPasswordsFailWithTheEncryptionError) {
  HostWindows windows;
  struct Case {
    const char* what;
    int dialogs;
    std::function<void(HWND, int)> script;
  } cases[] = {
      {"cancel", 1, [](HWND, int) { kvgui::PressKey(VK_ESCAPE); }},
      {"three wrong", 3, [](HWND dialog, int) { TypeAndConfirm(dialog, L"wrong"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app.prompts.clear();
    std::unique_ptr<CPDFBook> book = NewBook();
    Internals(book).view->host = windows.host->GetSafeHwnd();
    int result = -1;
    WithDialogs(c.dialogs, c.script, [&] { result = book->Open(Fixture("r4.pdf").c_str()); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Internals(book).errorCode, -4);
    EXPECT_FALSE(book->IsOpen());
    ASSERT_EQ(app.prompts.size(), 1u);
    EXPECT_EQ(app.prompts[0], Internals(book).errorText);
    EXPECT_FALSE(Internals(book).errorText.IsEmpty());
    Internals(book).view->host = nullptr;
  }
}

TEST_F(BookPasswordTest, AStoredPasswordOpensWithoutAPrompt) {
  std::unique_ptr<CPDFBook> book = NewBook();
  book->SetOpenPassword(L"aes-user");
  EXPECT_EQ(book->Open(Fixture("r4.pdf").c_str()), 1);
  EXPECT_EQ(WaitForPasswordDialog(0), nullptr);
}

TEST(PasswordBytes, UnicodeRevisionsTakeComposedUtf8AndOthersTheCodePage) {
  // Decomposed and full-width forms compose to what a maker hashes.
  EXPECT_EQ(PasswordBytes(L"e\u0301", true), "\xC3\xA9");
  EXPECT_EQ(PasswordBytes(L"\uFF21", true), "A");
  EXPECT_EQ(PasswordBytes(L"\uD55C", true), "\xED\x95\x9C");
  EXPECT_EQ(PasswordBytes(L"abc", false), "abc");
  EXPECT_EQ(PasswordBytes(L"", true), "");
  // 127 bytes at most, and never the first bytes of a character that does not fit.
  CString korean;
  for (int i = 0; i < 50; ++i) korean += L"\uD55C";  // three bytes each
  const std::string cut = PasswordBytes(korean, true);
  EXPECT_EQ(cut.size(), 126u);
  CString ascii;
  for (int i = 0; i < 200; ++i) ascii += L"a";
  EXPECT_EQ(PasswordBytes(ascii, false).size(), 127u);
  EXPECT_EQ(PasswordBytes(ascii, true).size(), 127u);
}

TEST_F(BookPasswordTest, AnEmptyPasswordConfirmedGivesAnEmptyRecord) {
  char record[PasswordPrompt::bufferSize];
  memset(record, 'x', sizeof record);
  bool answer = false;
  WithDialogs(
      1, [](HWND, int) { kvgui::PressKey(VK_RETURN); },
      [&] { answer = prompt.promptDocumentPassword(record, nullptr); });
  EXPECT_TRUE(answer);
  EXPECT_EQ(record[0], '\0');
}
