// WMObject over Wine's media control with the build's clips: the control's version asked once, a
// clip played with the codes its events become, stop and volume, a cut clip refused before the
// control sees it; and the event sink's dispatch interface with parameter blocks as the control
// sends them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "MediaTestSupport.h"
#include "media/CWMPEventDispatch.h"
#include "media/WMObject.h"

namespace {

using namespace kv::media::test;
using Codes = std::vector<std::pair<int, LPARAM>>;

class WMObjectTest : public testing::Test {
protected:
  void SetUp() override { ::OleInitialize(nullptr); }
  void TearDown() override { ::OleUninitialize(); }
  RecordingHost host;
  RECT rect = {0, 0, 320, 240};
};

// The ActiveX host windows this thread makes while the hook counts.
int g_hostWindows = 0;
LRESULT CALLBACK CountHostWindows(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    wchar_t name[32] = {};
    ::GetClassNameW(reinterpret_cast<HWND>(wParam), name, 32);
    if (std::wcscmp(name, ATL::CAxWindow::GetWndClassName()) == 0) ++g_hostWindows;
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// First in the program: the version is kept for the process.
TEST_F(WMObjectTest, TheControlsVersionIsAskedOnce) {
  HHOOK hook = ::SetWindowsHookExW(WH_CBT, CountHostWindows, nullptr, ::GetCurrentThreadId());
  ASSERT_TRUE(hook);
  EXPECT_EQ(GetWmpVersion(host.hwnd()), 120);
  EXPECT_EQ(g_hostWindows, 1);
  EXPECT_EQ(GetWmpVersion(host.hwnd()), 120);
  EXPECT_EQ(g_hostWindows, 1);
  ::UnhookWindowsHookEx(hook);
  EXPECT_EQ(::GetWindow(host.hwnd(), GW_CHILD), nullptr);  // the asking control is gone
}

TEST_F(WMObjectTest, PlaysTheClipAndReportsItsEnd) {
  WMObject clip(host.hwnd(), false);
  ASSERT_TRUE(clip.Create(host.hwnd(), &rect, 7));
  ASSERT_TRUE(clip.SetFile(CString(ClipPath(L"bars.mp4").c_str())));
  EXPECT_TRUE(clip.FileError().empty());
  clip.Refresh(true);
  EXPECT_TRUE(clip.IsVisible());
  EXPECT_EQ(clip.Play(), 1);
  LPARAM value = 0;
  ASSERT_TRUE(host.WaitFor(kMediaOpened, 15000, &value));
  EXPECT_EQ(value, 7);
  EXPECT_EQ(clip.GetState(), kMediaStatePlaying);
  double duration = 0;
  if (clip.GetDuration(&duration)) {
    EXPECT_NEAR(duration, 8.0, 0.1);
  }
  clip.SetVolume(40);
  EXPECT_EQ(clip.GetVolume(), 40);
  ASSERT_TRUE(host.WaitFor(kMediaClose, 20000));
  EXPECT_EQ(host.codes, (Codes{{kMediaOpened, 7}, {kMediaEnded, 7}, {kMediaClose, 0}}));
}

TEST_F(WMObjectTest, StopAndRepeatsCloseNothing) {
  WMObject clip(host.hwnd(), true);
  ASSERT_TRUE(clip.Create(host.hwnd(), &rect, 3));
  ASSERT_TRUE(clip.SetFile(CString(ClipPath(L"bars.mp4").c_str())));
  EXPECT_EQ(clip.Play(), 1);
  ASSERT_TRUE(host.WaitFor(kMediaOpened, 15000));
  clip.Stop();
  EXPECT_EQ(clip.GetState(), kMediaStateStopped);
  // Without an end the stop is no close; nor with repeats left.
  clip.SetRepeatCount(0);
  EXPECT_EQ(clip.Play(), 1);
  ASSERT_TRUE(host.WaitFor(kMediaEnded, 20000));
  Pump(500);
  EXPECT_EQ(host.CodeList(), (std::vector<int>{kMediaOpened, kMediaOpened, kMediaEnded}));
}

TEST_F(WMObjectTest, BrokenMp4sAreRefusedBeforeTheControlSeesThem) {
  WMObject clip(host.hwnd(), false);
  ASSERT_TRUE(clip.Create(host.hwnd(), &rect, 2));
  struct Case {
    const wchar_t* name;
    const char* error;
  };
  const Case cases[] = {{L"cut.mp4", "a box runs past the end of the file (the box \"moov\" at 32)"},
                        {L"empty.mp4", "the file is empty"}};
  for (const Case& c : cases) {
    const DWORD began = ::GetTickCount();
    EXPECT_FALSE(clip.SetFile(CString(ClipPath(c.name).c_str())));
    EXPECT_LT(::GetTickCount() - began, 1000u);
    EXPECT_EQ(clip.FileError(), c.error);
    EXPECT_TRUE(clip.GetFile().IsEmpty());
  }
  Pump(200);
  EXPECT_TRUE(host.codes.empty());
}

TEST_F(WMObjectTest, PlaysAClipWithAHangulName) {
  WMObject clip(host.hwnd(), false);
  ASSERT_TRUE(clip.Create(host.hwnd(), &rect, 5));
  const std::wstring path = ClipPath(L"\ub178\ub798 \uc18c\ub9ac.wav");
  ASSERT_TRUE(clip.SetFile(CString(path.c_str())));
  EXPECT_EQ(std::wstring(static_cast<LPCWSTR>(clip.GetFile())), path);
  EXPECT_EQ(clip.Play(), 1);
  ASSERT_TRUE(host.WaitFor(kMediaEnded, 15000));
  EXPECT_EQ(host.codes.front(), std::make_pair(static_cast<int>(kMediaOpened), LPARAM{5}));
}

VARIANT Long(LONG v) {
  VARIANT var;
  ::VariantInit(&var);
  var.vt = VT_I4;
  var.lVal = v;
  return var;
}

VARIANT Short(short v) {
  VARIANT var;
  ::VariantInit(&var);
  var.vt = VT_I2;
  var.iVal = v;
  return var;
}

TEST(WMPEventDispatch, InvokeChecksItsParametersAndPostsTheCodes) {
  ::OleInitialize(nullptr);
  {
    RecordingHost host;
    ATL::CComObject<CWMPEventDispatch>* sink = nullptr;
    ASSERT_EQ(ATL::CComObject<CWMPEventDispatch>::CreateInstance(&sink), S_OK);
    sink->AddRef();
    sink->targetWindow = host.hwnd();
    sink->value = 4;
    IDispatch* events = nullptr;
    ASSERT_EQ(sink->QueryInterface(kDiidWmpOcxEvents, reinterpret_cast<void**>(&events)), S_OK);
    IUnknown* vtable = nullptr;
    ASSERT_EQ(sink->QueryInterface(kIidWmpEvents, reinterpret_cast<void**>(&vtable)), S_OK);
    vtable->Release();

    auto invoke = [&](DISPID id, std::vector<VARIANT> arguments) {
      std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
      DISPPARAMS params = {reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
      return events->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    };
    // Playing, then an event that does not act, the end and the stop: 205, 206, and the close.
    EXPECT_EQ(invoke(5101, {Long(3)}), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(invoke(5001, {Long(13)}), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(invoke(5101, {Long(8)}), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(invoke(5101, {Long(1)}), DISP_E_MEMBERNOTFOUND);
    // No parameter block, named arguments: nothing happens.
    EXPECT_EQ(events->Invoke(5101, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
              E_POINTER);
    VARIANT paused = Long(2);
    DISPID name = 0;
    DISPPARAMS named = {&paused, &name, 1, 1};
    EXPECT_EQ(events->Invoke(5101, IID_NULL, 0, DISPATCH_METHOD, &named, nullptr, nullptr, nullptr),
              DISP_E_NONAMEDARGS);
    // A media error is remembered; mouse movement over the control goes on to the frame.
    EXPECT_EQ(invoke(5821, {}), DISP_E_MEMBERNOTFOUND);
    EXPECT_TRUE(sink->error);
    EXPECT_EQ(invoke(6511, {Short(1), Short(4), Long(30), Long(40)}), DISP_E_MEMBERNOTFOUND);
    MSG moved = {};
    ASSERT_TRUE(::PeekMessageW(&moved, host.hwnd(), WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
    EXPECT_EQ(moved.wParam, 5u);
    EXPECT_EQ(moved.lParam, MAKELPARAM(30, 40));
    Pump(100);
    EXPECT_EQ(host.codes, (Codes{{kMediaOpened, 4}, {kMediaEnded, 4}, {kMediaClose, 0}}));

    events->Release();
    EXPECT_EQ(sink->Release(), 0u);
  }
  ::OleUninitialize();
}

}  // namespace
