// The link editor's window: prompts in the empty boxes, the mode enabling its part, the derived
// name and address on Complete, a refused empty file or address (message, the dialog stays), and
// a name box cleared on focus and given its prompt back when left empty.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "GuiHarness.h"
#include "panels/CMyLinkDlg.h"

namespace {

// Stands in for the two steps that need a user: an error lands in errors as a (text, title) pair,
// and the file choice answers whatever the test put in chosen, which is empty until set.
class RecordingLinkDlg : public CMyLinkDlg {
public:
  explicit RecordingLinkDlg(CWnd* parent) : CMyLinkDlg(parent) {}
  std::vector<std::pair<std::wstring, std::wstring>> errors;
  CString chosen;
  void ShowError(const CString& text, const CString& title) override {
    errors.emplace_back(text.GetString(), title.GetString());
  }
  CString ChooseFile() override { return chosen; }
};

// Reads at most 2047 characters and cuts longer text. The zeroed buffer makes a missing control
// read as an empty string.
std::wstring Text(HWND dialog, int id) {
  wchar_t buffer[2048] = {};
  ::GetDlgItemTextW(dialog, id, buffer, 2048);
  return buffer;
}

// Runs the dialog modeless on a visible host window, so the tests drive it by sending messages and
// can check the outcome as soon as each send returns.
struct Editor {
  CWnd parent;
  RecordingLinkDlg* dialog = nullptr;
  Editor() {
    parent.CreateEx(0, nullptr, L"page window", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr);
    dialog = new RecordingLinkDlg(&parent);
    EXPECT_TRUE(dialog->Create(CMyLinkDlg::kTemplateId, &parent));
    dialog->ShowWindow(SW_SHOW);
  }
  ~Editor() {
    // The window is destroyed only if the dialog still holds a handle; the object goes next, and
    // the host window it was created on goes last.
    if (dialog->m_hWnd) dialog->DestroyWindow();
    delete dialog;
    parent.DestroyWindow();
  }
  HWND W() const { return dialog->m_hWnd; }
  void Set(int id, const wchar_t* text) { ::SetDlgItemTextW(W(), id, text); }
  // CheckRadioButton only moves the mark and notifies nobody, so the BN_CLICKED that a real click
  // would cause is sent by hand.
  void Mode(int radio) {
    ::CheckRadioButton(W(), CMyLinkDlg::kFileRadio, CMyLinkDlg::kWebRadio, radio);
    ::SendMessageW(W(), WM_COMMAND, MAKEWPARAM(radio, BN_CLICKED), 0);
  }
  void Ok() { ::SendMessageW(W(), WM_COMMAND, IDOK, 0); }
};

}  // namespace

TEST(LinkEditor, StartsInFileModeWithItsPrompts) {
  Editor e;
  EXPECT_EQ(Text(e.W(), CMyLinkDlg::kFilePath), L"Please select a file to link.");
  EXPECT_EQ(Text(e.W(), CMyLinkDlg::kFileName), L"Icon Name");
  EXPECT_EQ(Text(e.W(), CMyLinkDlg::kAddress), L"Please enter a URL to link.");
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(e.W(), CMyLinkDlg::kFileName)));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(e.W(), CMyLinkDlg::kAddress)));
  // The box takes no typing; the next test fills it through the browse button.
  EXPECT_TRUE(::GetWindowLongW(::GetDlgItem(e.W(), CMyLinkDlg::kFilePath), GWL_STYLE) & ES_READONLY);
  e.Mode(CMyLinkDlg::kWebRadio);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(e.W(), CMyLinkDlg::kFileName)));
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(e.W(), CMyLinkDlg::kWebName)));
  // The picture is a by-product: a capture that fails is skipped and no expectation rests on it.
  kvgui::Image image;
  ::RedrawWindow(e.W(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
  ::Sleep(200);
  if (kvgui::Capture(e.W(), false, image))
    kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\link-editor.png");
}

TEST(LinkEditor, AFileTakesItsNameFromThePathAndAnAddressGetsItsScheme) {
  {
    Editor e;
    // Must be set before the click, because ChooseFile is asked while the click is handled.
    e.dialog->chosen = L"C:\\books\\lesson.1.pdf";
    ::SendMessageW(e.W(), WM_COMMAND, MAKEWPARAM(CMyLinkDlg::kBrowse, BN_CLICKED), 0);
    EXPECT_EQ(Text(e.W(), CMyLinkDlg::kFilePath), L"C:\\books\\lesson.1.pdf");
    e.Ok();
    EXPECT_TRUE(e.dialog->errors.empty());
    EXPECT_EQ(std::wstring(e.dialog->m_resultLink), L"C:\\books\\lesson.1.pdf");
    // Only the last extension is cut, so "lesson.1.pdf" gives "lesson.1". The name box still shows
    // "Icon Name" here, and that prompt must not become the name.
    EXPECT_EQ(std::wstring(e.dialog->m_resultName), L"lesson.1");
    EXPECT_EQ(e.dialog->m_mode, 0);
  }
  {
    Editor e;
    e.Mode(CMyLinkDlg::kWebRadio);
    e.Set(CMyLinkDlg::kAddress, L"example.org/a");
    e.Ok();
    EXPECT_EQ(std::wstring(e.dialog->m_resultLink), L"http://example.org/a");
    // With the web name left alone, the name is the address after its scheme was added, not the
    // text as typed.
    EXPECT_EQ(std::wstring(e.dialog->m_resultName), L"http://example.org/a");
    EXPECT_EQ(e.dialog->m_mode, 1);
  }
}

TEST(LinkEditor, AMissingFileOrAddressShowsItsMessageAndKeepsTheDialog) {
  Editor e;
  // The path box holds its prompt at this point, which must count as no file.
  e.Ok();
  ASSERT_EQ(e.dialog->errors.size(), 1u);
  EXPECT_EQ(e.dialog->errors[0].first, L"Please select a file to link.");
  EXPECT_EQ(e.dialog->errors[0].second, L"error");
  EXPECT_TRUE(::IsWindowVisible(e.W()));
  EXPECT_TRUE(e.dialog->m_resultLink.IsEmpty());
  e.Mode(CMyLinkDlg::kWebRadio);
  // Here the box is really empty instead of showing its prompt. The first error stays in the list,
  // so the count goes to 2.
  e.Set(CMyLinkDlg::kAddress, L"");
  e.Ok();
  ASSERT_EQ(e.dialog->errors.size(), 2u);
  EXPECT_EQ(e.dialog->errors[1].first, L"Please enter a URL to link.");
}

TEST(LinkEditor, ANameBoxShowingItsPromptEmptiesOnFocusAndGetsItBackWhenLeftEmpty) {
  Editor e;
  const int id = CMyLinkDlg::kFileName;
  HWND box = ::GetDlgItem(e.W(), id);
  ::SendMessageW(e.W(), WM_COMMAND, MAKEWPARAM(id, EN_SETFOCUS), LPARAM(box));
  EXPECT_EQ(Text(e.W(), id), L"");
  ::SendMessageW(e.W(), WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), LPARAM(box));
  EXPECT_EQ(Text(e.W(), id), L"Icon Name");
  // Text that differs from the prompt belongs to the user and must survive the focus. At 1000
  // letters it still fits the buffer in Text.
  const std::wstring longName(1000, L'n');
  e.Set(id, longName.c_str());
  ::SendMessageW(e.W(), WM_COMMAND, MAKEWPARAM(id, EN_SETFOCUS), LPARAM(box));
  EXPECT_EQ(Text(e.W(), id), longName);
}
