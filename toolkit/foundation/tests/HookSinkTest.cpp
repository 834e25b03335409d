// Hook sinks on real windows: order and consumption, duplicates, the subclassing that stays
// until WM_NCDESTROY, keeping WM_NCDESTROY from the window, self-deleting sinks, and sinks
// that change the chain or are deleted while a message passes.
#include "toolkit/foundation/hook/CSolHookSink.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_log;

LRESULT CALLBACK OwnProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  if (nMsg == WM_APP) g_log.push_back("window");
  if (nMsg == WM_NCDESTROY) g_log.push_back("window-ncdestroy");
  return nMsg == WM_APP ? 7 : ::DefWindowProcW(hWnd, nMsg, wParam, lParam);
}

HWND MakeWindow() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &OwnProc;
    wc.lpszClassName = L"HookSinkTestWindow";
    ::RegisterClassW(&wc);
    registered = true;
  }
  return ::CreateWindowW(L"HookSinkTestWindow", L"", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                         nullptr);
}

class CLogSink : public CSolHookSink {
public:
  explicit CLogSink(std::string name, bool bConsume = false, bool bSelfDeleting = false,
                    int* pDeleted = nullptr)
      : CSolHookSink(true),
        m_name(std::move(name)),
        m_bConsume(bConsume),
        m_bSelfDeleting(bSelfDeleting),
        m_pDeleted(pDeleted) {}
  ~CLogSink() override {
    if (m_pDeleted) ++*m_pDeleted;
  }
  void KeepNcDestroy() { m_nFlags |= 2; }
  bool IsSelfDeleting() const override { return m_bSelfDeleting; }
  bool DispatchHookedMessage(LRESULT& lResult, HWND hWnd, UINT nMsg, WPARAM& wParam,
                             LPARAM& lParam) override {
    if (nMsg != WM_APP) return CSolHookSink::DispatchHookedMessage(lResult, hWnd, nMsg, wParam, lParam);
    g_log.push_back(m_name);
    if (m_onMessage) m_onMessage();
    lResult = 42;
    return m_bConsume;
  }
  void OnHookedNcDestroy() override { g_log.push_back(m_name + "-ncdestroy"); }
  std::function<void()> m_onMessage;

private:
  std::string m_name;
  bool m_bConsume;
  bool m_bSelfDeleting;
  int* m_pDeleted;
};

std::string Log() {
  std::string s;
  for (const auto& e : g_log) s += (s.empty() ? "" : " ") + e;
  g_log.clear();
  return s;
}

WNDPROC ProcOf(HWND hWnd) { return reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hWnd, GWLP_WNDPROC)); }

TEST(HookSink, HeadSinkFirstAndConsumption) {
  HWND hWnd = MakeWindow();
  CLogSink a("a"), h("head", true);
  ASSERT_TRUE(a.ChangeWindowHook(hWnd, false));
  EXPECT_EQ(::SendMessageW(hWnd, WM_APP, 0, 0), 7);
  EXPECT_EQ(Log(), "a window");
  ASSERT_TRUE(h.ChangeWindowHook(hWnd, false, true));
  EXPECT_EQ(::SendMessageW(hWnd, WM_APP, 0, 0), 42);
  EXPECT_EQ(Log(), "head");
  ::DestroyWindow(hWnd);
  Log();
}

TEST(HookSink, HookingTwiceLeavesOneEntry) {
  HWND hWnd = MakeWindow();
  CLogSink a("a");
  EXPECT_TRUE(a.ChangeWindowHook(hWnd, false));
  EXPECT_TRUE(a.ChangeWindowHook(hWnd, false));
  ::SendMessageW(hWnd, WM_APP, 0, 0);
  EXPECT_EQ(Log(), "a window");
  EXPECT_FALSE(a.ChangeWindowHook(nullptr, false));
  ::DestroyWindow(hWnd);
  EXPECT_FALSE(a.ChangeWindowHook(hWnd, false));  // a dead window
  EXPECT_TRUE(a.ChangeWindowHook(hWnd, true));    // removing from it succeeds
  Log();
}

TEST(HookSink, SubclassedUntilNcDestroy) {
  HWND hWnd = MakeWindow();
  CLogSink a("a");
  a.ChangeWindowHook(hWnd, false);
  EXPECT_EQ(ProcOf(hWnd), &CSolHookSink::HookedWindowProc);
  EXPECT_TRUE(a.ChangeWindowHook(hWnd, true));
  EXPECT_FALSE(a.IsHooked(hWnd));
  EXPECT_EQ(ProcOf(hWnd), &CSolHookSink::HookedWindowProc);
  EXPECT_EQ(::SendMessageW(hWnd, WM_APP, 0, 0), 7);
  EXPECT_EQ(Log(), "window");
  // The chain record goes with the window; a new window at the same handle is unhooked.
  ::DestroyWindow(hWnd);
  EXPECT_EQ(Log(), "window-ncdestroy");
}

TEST(HookSink, KeepingNcDestroyFromTheWindow) {
  HWND hWnd = MakeWindow();
  CLogSink keeper("keeper"), other("other");
  keeper.KeepNcDestroy();
  keeper.ChangeWindowHook(hWnd, false);
  other.ChangeWindowHook(hWnd, false);
  ::DestroyWindow(hWnd);
  EXPECT_EQ(Log(), "keeper-ncdestroy other-ncdestroy");
  EXPECT_FALSE(keeper.IsHooked(hWnd));
  EXPECT_FALSE(other.IsHooked(hWnd));
}

TEST(HookSink, SelfDeletingSinksAreDeletedOnRemovalAndWithTheWindow) {
  int deleted = 0;
  HWND hWnd = MakeWindow();
  auto* pRemoved = new CLogSink("removed", false, true, &deleted);
  pRemoved->ChangeWindowHook(hWnd, false);
  pRemoved->ChangeWindowHook(hWnd, true);
  EXPECT_EQ(deleted, 1);
  auto* pWithWindow = new CLogSink("with-window", false, true, &deleted);
  pWithWindow->ChangeWindowHook(hWnd, false);
  ::DestroyWindow(hWnd);
  EXPECT_EQ(deleted, 2);
  Log();
  // One sink on two windows leaves both and is deleted once.
  HWND hFirst = MakeWindow(), hSecond = MakeWindow();
  auto* pTwice = new CLogSink("twice", false, true, &deleted);
  pTwice->ChangeWindowHook(hFirst, false);
  pTwice->ChangeWindowHook(hSecond, false);
  pTwice->UnhookAllWindows();
  EXPECT_EQ(deleted, 3);
  ::SendMessageW(hFirst, WM_APP, 0, 0);
  ::SendMessageW(hSecond, WM_APP, 0, 0);
  EXPECT_EQ(Log(), "window window");
  ::DestroyWindow(hFirst);
  ::DestroyWindow(hSecond);
  Log();
}

TEST(HookSink, HandlersChangingTheChainAndDeletedSinks) {
  HWND hWnd = MakeWindow();
  auto* pB = new CLogSink("b");
  CLogSink a("a"), c("c");
  a.ChangeWindowHook(hWnd, false);
  pB->ChangeWindowHook(hWnd, false);
  c.ChangeWindowHook(hWnd, false);
  // a deletes b while the message passes: b's destructor leaves the chain, b is not called.
  a.m_onMessage = [&] {
    delete pB;
    pB = nullptr;
  };
  ::SendMessageW(hWnd, WM_APP, 0, 0);
  EXPECT_EQ(Log(), "a c window");
  // c removes itself and adds a new sink at the head: the walk stays in bounds, the new
  // sink waits for the next message.
  CLogSink d("d");
  a.m_onMessage = nullptr;
  c.m_onMessage = [&] {
    c.ChangeWindowHook(hWnd, true);
    d.ChangeWindowHook(hWnd, false, true);
  };
  ::SendMessageW(hWnd, WM_APP, 0, 0);
  EXPECT_EQ(Log(), "a c window");
  ::SendMessageW(hWnd, WM_APP, 0, 0);
  EXPECT_EQ(Log(), "d a window");
  // A handler that destroys the window while its chain runs.
  d.m_onMessage = [&] { ::DestroyWindow(hWnd); };
  ::SendMessageW(hWnd, WM_APP, 0, 0);
  EXPECT_FALSE(::IsWindow(hWnd));
  Log();
}

TEST(HookSink, DestroyedSinkLeavesItsChains) {
  HWND hWnd = MakeWindow();
  {
    CLogSink gone("gone");
    gone.ChangeWindowHook(hWnd, false);
  }
  EXPECT_EQ(::SendMessageW(hWnd, WM_APP, 0, 0), 7);
  EXPECT_EQ(Log(), "window");
  ::DestroyWindow(hWnd);
  Log();
}

// The typed handlers and the previous procedure called from inside a handler.
class CCommandSink : public CSolHookSink {
public:
  WORD m_nId = 0;
  LRESULT m_nPrevious = 0;
  bool OnHookedCommand(LRESULT& lResult, HWND, WORD, WORD nId, HWND) override {
    m_nId = nId;
    m_nPrevious = CallPreviousWindowProcWithMessage(WM_APP, 0, 0);
    lResult = 5;
    return true;
  }
};

TEST(HookSink, TypedDispatchAndThePreviousProcedure) {
  HWND hWnd = MakeWindow();
  CCommandSink sink;
  sink.ChangeWindowHook(hWnd, false);
  EXPECT_EQ(::SendMessageW(hWnd, WM_COMMAND, MAKEWPARAM(123, 0), 0), 5);
  EXPECT_EQ(sink.m_nId, 123);
  EXPECT_EQ(sink.m_nPrevious, 7);
  EXPECT_EQ(Log(), "window");
  ::DestroyWindow(hWnd);
  Log();
}

}  // namespace
