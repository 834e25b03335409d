// Kaviro.exe's about box from Help > About: the version of the program's version resource, the
// libraries' notices in the read-only box, and the two link buttons; a click on the web address
// reaches the program registered for web addresses with that address as its one argument.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "GuiHarness.h"
#include "tests/support/AppTestSupport.h"

namespace {

// Registers a program as the machine-wide open command of a URL scheme for as long as the object
// lives. The constructor reads the present command before overwriting it, and the destructor
// writes it back when one was read.
struct WebHandler {
  std::wstring path;
  std::wstring saved;
  bool hadValue = false;
  WebHandler(const wchar_t* scheme, const std::wstring& program)
      : path(std::wstring(L"Software\\Classes\\") + scheme + L"\\shell\\open\\command") {
    wchar_t old[1024] = {};
    DWORD size = sizeof(old);
    // The null value name reads the key's default value, which is where the shell keeps an open
    // command.
    hadValue = ::RegGetValueW(HKEY_LOCAL_MACHINE, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, old,
                              &size) == ERROR_SUCCESS;
    saved = old;
    // The quotes keep a program path with spaces whole and pass the address, put in place of %1,
    // as a single argument.
    Set(L"\"" + program + L"\" \"%1\"");
  }
  ~WebHandler() {
    if (hadValue) Set(saved);
  }
  // Creates the key when it is absent. A failure is not reported here; it would show later as a
  // missing record.
  void Set(const std::wstring& command) {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                          nullptr) != ERROR_SUCCESS)
      return;
    ::RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                     DWORD((command.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
  }
};

// A file that does not exist yet reads as empty, so this can be polled while another process is
// still to write it.
std::string readAll(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The dialog belongs to another process, and GetWindowText cannot read a control's text there, so
// the messages are sent directly. A missing control gives "(none)", which then shows up in the
// failed expectation.
std::wstring itemText(HWND dialog, int id) {
  HWND item = ::GetDlgItem(dialog, id);
  if (!item) return L"(none)";
  const int length = int(::SendMessageW(item, WM_GETTEXTLENGTH, 0, 0));
  // One character more than the text for the terminator WM_GETTEXT writes; the resize below drops
  // it.
  std::wstring text(size_t(length) + 1, L'\0');
  ::SendMessageW(item, WM_GETTEXT, WPARAM(length + 1), reinterpret_cast<LPARAM>(&text[0]));
  text.resize(size_t(length));
  return text;
}

}  // namespace

TEST(AboutBox, ShowsTheVersionTheNoticesAndOpensTheWebAddress) {
  // The program the about box starts inherits where to record its argument.
  const std::wstring record = apptest::programFolder() + L"about-url.txt";
  ::DeleteFileW(record.c_str());
  ::SetEnvironmentVariableW(L"KAVIRO_URL_RECORD", record.c_str());
  // Started only after the variable is set, because a child process gets its copy of the
  // environment when it is created.
  kvgui::Program program;
  ASSERT_TRUE(program.Start(apptest::kaviroPath(), L""));
  HWND frame = kvgui::WaitForTopWindow(program.Id(), L"KaviroMainFrame", nullptr, 60000);
  ASSERT_NE(frame, nullptr);
  kvgui::WaitUntilSettled(program, frame);
  kvgui::PostCommand(frame, 57664);
  HWND about = apptest::waitForDialog(program.Id());
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(apptest::windowText(about), L"About Kaviro");
  EXPECT_EQ(itemText(about, 1040), L"Kaviro Version 0.1.0.0");
  const std::wstring notices = itemText(about, 1112);
  for (const wchar_t* library : {L"zlib", L"libpng", L"libjpeg-turbo", L"libtiff", L"OpenJPEG", L"FreeType"})
    EXPECT_NE(notices.find(library), std::wstring::npos)
        << "no notice of " << std::string(library, library + wcslen(library));
  EXPECT_EQ(::GetWindowLongW(::GetDlgItem(about, 1112), GWL_STYLE) & ES_READONLY, ES_READONLY);
  const std::wstring web = itemText(about, 1108);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(web.rfind(L"https://", 0), 0u) << std::string(web.begin(), web.end());
  EXPECT_EQ(itemText(about, 1109).rfind(L"mailto:", 0), 0u);

  kvgui::WaitUntilSettled(program, about);
  ::Sleep(500);
  kvgui::Image image;
  ASSERT_TRUE(kvgui::Capture(about, false, image));
  kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\about-box.png");

  // The web address goes to the registered web program as its one argument.
  {
    // The wait for the record stays inside this block: leaving it earlier would restore the old
    // commands while the click may still be on its way to the recorder.
    WebHandler http(L"http", KAVIRO_URL_RECORDER_W);
    WebHandler https(L"https", KAVIRO_URL_RECORDER_W);
    HWND link = ::GetDlgItem(about, 1108);
    RECT r = {};
    ::GetClientRect(link, &r);
    kvgui::Click(link, POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2});
    EXPECT_TRUE(kvgui::WaitFor([&] { return readAll(record).find('\n') != std::string::npos; }, 20000));
  }
  const std::string recorded = readAll(record);
  // The record holds the argument count on its first line and the argument on the second. An
  // address split in two or altered on the way would differ here.
  EXPECT_EQ(recorded, "1\n" + std::string(web.begin(), web.end()) + "\n");

  ::PostMessageW(about, WM_COMMAND, IDOK, 0);
  // The dialog has to be gone before its owner frame is asked to close.
  EXPECT_TRUE(kvgui::WaitFor([&] { return !::IsWindow(about); }, 10000));
  ::PostMessageW(frame, WM_CLOSE, 0, 0);
  program.WaitForExit(20000);
}
