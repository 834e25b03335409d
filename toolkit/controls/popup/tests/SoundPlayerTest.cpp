#include "toolkit/controls/popup/CSolSoundPlayer.h"

#include <gtest/gtest.h>
#include <mmsystem.h>

#include <string>
#include <vector>

namespace {

// PlaySound's double: records each sound and blocks until the test releases it.
struct SoundDouble {
  SoundDouble() : saved(CSolSoundPlayer::PlaySoundFunction()) {
    // A sound that an earlier case's menu started must end first: a request made while one
    // plays is dropped.
    WaitIdle();
    s_release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    s_started = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    s_calls.clear();
    CSolSoundPlayer::PlaySoundFunction() = Play;
  }
  ~SoundDouble() {
    Release();
    WaitIdle();
    CSolSoundPlayer::PlaySoundFunction() = saved;
    ::CloseHandle(s_release);
    ::CloseHandle(s_started);
  }
  static BOOL WINAPI Play(LPCWSTR lpszSound, HMODULE, DWORD dwFlags) {
    if (!lpszSound) return TRUE;  // the purge before an asynchronous sound
    s_calls.push_back({lpszSound, dwFlags});
    ::SetEvent(s_started);
    ::WaitForSingleObject(s_release, 10000);
    return TRUE;
  }
  void Release() { ::SetEvent(s_release); }
  static bool WaitIdle() {
    for (int i = 0; i < 5000 && !CSolSoundPlayer::IsIdle(); ++i) ::Sleep(1);
    return CSolSoundPlayer::IsIdle() != FALSE;
  }
  struct Call {
    std::wstring sound;
    DWORD flags;
  };
  static inline HANDLE s_release = nullptr, s_started = nullptr;
  static inline std::vector<Call> s_calls;
  CSolSoundPlayer::PFNPLAYSOUND saved;
};

TEST(SoundPlayer, EventsPlayTheirAliasesWithTheirFlags) {
  struct Case {
    int event;
    const wchar_t* sound;
    DWORD flags;
  } cases[] = {
      {1, L"MenuPopup", 0x12003},
      {2, L"MenuPopup", 0x12003},
      {3, L"MenuCommand", 0x12002},
      {0, nullptr, 0},
      {4, nullptr, 0},
  };
  for (const auto& c : cases) {
    SoundDouble sound;
    sound.Release();
    CSolSoundPlayerHolder::Get()->PlayMenuSound(c.event);
    ASSERT_TRUE(SoundDouble::WaitIdle());
    if (!c.sound) {
      EXPECT_TRUE(SoundDouble::s_calls.empty()) << c.event;
      continue;
    }
    ASSERT_EQ(SoundDouble::s_calls.size(), 1u) << c.event;
    EXPECT_EQ(SoundDouble::s_calls[0].sound, c.sound);
    EXPECT_EQ(SoundDouble::s_calls[0].flags, c.flags);
    EXPECT_EQ(c.flags, DWORD(SND_ALIAS | SND_NOWAIT | SND_NODEFAULT | (c.event == 3 ? 0 : SND_ASYNC)));
  }
}

TEST(SoundPlayer, ARequestWhileASoundPlaysIsDroppedAndOneThreadAtMost) {
  SoundDouble sound;
  CSolSoundPlayerHolder::Get()->PlayMenuSound(2);  // the popup's sound, still playing
  ASSERT_EQ(::WaitForSingleObject(SoundDouble::s_started, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(CSolSoundPlayer::GetThreadCount(), 1);
  EXPECT_FALSE(CSolSoundPlayer::IsIdle());
  // A command chosen now gets no sound, and no second thread is started.
  CSolSoundPlayerHolder::Get()->PlayMenuSound(3);
  CSolSoundPlayerHolder::Get()->PlayMenuSound(1);
  EXPECT_LE(CSolSoundPlayer::GetThreadCount(), 1);
  sound.Release();
  ASSERT_TRUE(SoundDouble::WaitIdle());
  ASSERT_EQ(SoundDouble::s_calls.size(), 1u);
  EXPECT_EQ(SoundDouble::s_calls[0].sound, L"MenuPopup");
  // Once idle, the next request plays.
  CSolSoundPlayerHolder::Get()->PlayMenuSound(3);
  ASSERT_TRUE(SoundDouble::WaitIdle());
  ASSERT_EQ(SoundDouble::s_calls.size(), 2u);
  EXPECT_EQ(SoundDouble::s_calls[1].sound, L"MenuCommand");
}

}  // namespace
