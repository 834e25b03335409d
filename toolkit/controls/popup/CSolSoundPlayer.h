// The menu sounds: each sound plays on a short-lived thread of its own so that the UI thread
// never waits for the sound system; a request while another sound is still being started or
// played is dropped.
#pragma once

#include <windows.h>

#include "platform/mfc/base/CObject.h"

class CSolSoundPlayer : public CObject {
  DECLARE_DYNCREATE(CSolSoundPlayer)
public:
  enum { kEventExpanded = 1, kEventShown = 2, kEventCommand = 3 };

  CSolSoundPlayer() = default;
  ~CSolSoundPlayer() override = default;
  virtual void Reserved() {}
  virtual void PlayMenuSound(int nEvent);

  // The parameters a sound thread copies before its caller goes on.
  struct InternalSoundThredadParms_t {
    HANDLE hDone = nullptr;
    wchar_t szSound[1024] = {};
    HMODULE hModule = nullptr;
    DWORD dwFlags = 0;
    HANDLE hThread = nullptr;
    DWORD dwThreadId = 0;
    // Starts the thread unless a sound is still playing.
    void PlaySoundThread(LPCWSTR lpszSound, HMODULE hModule, DWORD dwFlags);
    static DWORD WINAPI ThreadProc(LPVOID pParam);
  };

  // Where sounds are played; tests replace it with a double.
  typedef BOOL(WINAPI* PFNPLAYSOUND)(LPCWSTR, HMODULE, DWORD);
  static PFNPLAYSOUND& PlaySoundFunction();
  // Sound threads now running (at most one).
  static LONG GetThreadCount();
  // TRUE while no sound is being played: the idle state of this process alone.
  static BOOL IsIdle();
};

// The process-wide player, made at start-up and deleted at exit.
class CSolSoundPlayerHolder {
public:
  static CSolSoundPlayer* Get();
};
