// The talker setup dialog driven by keys as a person would: it shows the talker's values,
// typed values and OK reach the talker and MySelf.xml, Cancel changes nothing, and an empty
// name is stored empty.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "GuiHarness.h"
#include "platform/mfc/window/CWinApp.h"
#include "talk/CTalker.h"
#include "talk/CTalkerSetupDlg.h"
#include "talk/TalkResource.h"
#include "talk/tests/TalkTestSupport.h"

namespace {

class TestApp : public CWinApp {
public:
  TestApp() : CWinApp(L"KaviroTalkTests") {}
};

struct Shown {
  std::wstring name, email, phone, company;
  bool found = false;
};

// Runs the keys on the dialog once it is up, from another thread while the caller's modal loop
// runs; what the dialog showed first is kept.
std::thread Drive(Shown* shown, const char* shot, void (*keys)()) {
  return std::thread([shown, shot, keys] {
    HWND dialog = kvgui::WaitForTopWindow(::GetCurrentProcessId(), L"#32770", L"Talker Properties", 15000);
    if (!dialog) return;
    shown->found = true;
    shown->name = kvgui::WindowText(::GetDlgItem(dialog, IDC_TALKER_NAME));
    shown->email = kvgui::WindowText(::GetDlgItem(dialog, IDC_TALKER_EMAIL));
    shown->phone = kvgui::WindowText(::GetDlgItem(dialog, IDC_TALKER_PHONE));
    shown->company = kvgui::WindowText(::GetDlgItem(dialog, IDC_TALKER_COMPANY));
    ::SetForegroundWindow(dialog);
    kvgui::WaitFor([&] { return ::GetForegroundWindow() == dialog; }, 3000);
    ::Sleep(200);
    if (shot) {
      kvgui::Image image;
      if (kvgui::Capture(dialog, false, image)) {
        const std::string name(shot);
        kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"/" + std::wstring(name.begin(), name.end()));
      }
    }
    keys();
    // A dialog that did not close on the keys is closed, so that the case ends.
    if (kvgui::WaitFor([&] { return !::IsWindow(dialog); }, 5000)) return;
    ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
}

CTalker* NewTalker() {
  CTalker* talker = new CTalker();
  talker->SetAttribute(L"nm", L"Kim");
  talker->SetAttribute(L"telno", L"010-1234");
  talker->SetAttribute(L"email", L"kim@school.test");
  talker->SetAttribute(L"company", L"School");
  return talker;
}

using TalkerSetup = TalkTest;

TEST_F(TalkerSetup, KeysEditTheTalkerAndMySelf) {
  TestApp app;
  TestTempFolder folder;
  const std::wstring path = folder.Path(L"MySelf.xml");
  CTalker* talker = NewTalker();

  // Typed values and Return (OK): the name replaced, the e-mail address after a Tab.
  Shown shown;
  std::thread keys = Drive(&shown, "talker-setup.png", [] {
    kvgui::TypeText(L"Lee");
    kvgui::PressKey(VK_TAB);
    kvgui::TypeText(L"lee@school.test");
    kvgui::PressKey(VK_RETURN);
  });
  EXPECT_EQ(EditLocalTalker(talker, nullptr, path.c_str()), IDOK);
  keys.join();
  ASSERT_TRUE(shown.found);
  EXPECT_EQ(shown.name, L"Kim");
  EXPECT_EQ(shown.email, L"kim@school.test");
  EXPECT_EQ(shown.phone, L"010-1234");
  EXPECT_EQ(shown.company, L"School");
  EXPECT_EQ(talker->GetAttribute(L"nm"), CString(L"Lee"));
  EXPECT_EQ(talker->GetAttribute(L"email"), CString(L"lee@school.test"));
  EXPECT_EQ(talker->GetAttribute(L"telno"), CString(L"010-1234"));
  CTalker read;
  ASSERT_EQ(read.LoadMySelf(path.c_str()), 1);
  EXPECT_EQ(read.GetAttribute(L"nm"), CString(L"Lee"));
  EXPECT_EQ(read.GetAttribute(L"email"), CString(L"lee@school.test"));
  EXPECT_EQ(read.GetAttribute(L"company"), CString(L"School"));

  // Typed and cancelled with Escape: nothing changes, the file is not written.
  const std::string before = ReadTestFile(path);
  Shown again;
  keys = Drive(&again, nullptr, [] {
    kvgui::TypeText(L"Zed");
    kvgui::PressKey(VK_ESCAPE);
  });
  EXPECT_EQ(EditLocalTalker(talker, nullptr, path.c_str()), IDCANCEL);
  keys.join();
  EXPECT_EQ(again.name, L"Lee");
  EXPECT_EQ(talker->GetAttribute(L"nm"), CString(L"Lee"));
  EXPECT_EQ(ReadTestFile(path), before);

  // The name emptied and confirmed: an empty "nm", in the file too.
  keys = Drive(&again, nullptr, [] {
    kvgui::PressKey(VK_DELETE);
    kvgui::PressKey(VK_RETURN);
  });
  EXPECT_EQ(EditLocalTalker(talker, nullptr, path.c_str()), IDOK);
  keys.join();
  CString value = L"unset";
  EXPECT_TRUE(talker->userInfo.Lookup(L"nm", value));
  EXPECT_TRUE(value.IsEmpty());
  ASSERT_EQ(read.LoadMySelf(path.c_str()), 1);
  EXPECT_TRUE(read.userInfo.Lookup(L"nm", value));
  EXPECT_TRUE(value.IsEmpty());
  delete talker;
}

}  // namespace
