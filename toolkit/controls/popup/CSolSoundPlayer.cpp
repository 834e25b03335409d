#include "toolkit/controls/popup/CSolSoundPlayer.h"

#include <mmsystem.h>

#include <cwchar>

IMPLEMENT_DYNCREATE(CSolSoundPlayer, CObject)

namespace {

// The idle event is unnamed: a viewer that stops in the middle of a sound must not silence
// the menus of every other running viewer, as a name shared between processes would.
struct SoundState {
  SoundState() {
    ::InitializeCriticalSection(&lock);
    hIdle = ::CreateEventW(nullptr, FALSE, TRUE, nullptr);
  }
  CRITICAL_SECTION lock;
  HANDLE hIdle;
  volatile LONG nThreads = 0;
};

SoundState& State() {
  static SoundState* pState = new SoundState;  // lives until the process ends
  return *pState;
}

}  // namespace

namespace {

// The system's PlaySound, looked up once: the multimedia library is loaded only by
// programs that play menu sounds.
BOOL WINAPI SystemPlaySound(LPCWSTR lpszSound, HMODULE hModule, DWORD dwFlags) {
  static const auto pfn = reinterpret_cast<CSolSoundPlayer::PFNPLAYSOUND>(
      reinterpret_cast<void*>(::GetProcAddress(::LoadLibraryW(L"winmm.dll"), "PlaySoundW")));
  return pfn ? pfn(lpszSound, hModule, dwFlags) : FALSE;
}

}  // namespace

CSolSoundPlayer::PFNPLAYSOUND& CSolSoundPlayer::PlaySoundFunction() {
  static PFNPLAYSOUND pfn = SystemPlaySound;
  return pfn;
}

LONG CSolSoundPlayer::GetThreadCount() { return State().nThreads; }

BOOL CSolSoundPlayer::IsIdle() {
  // Testing the auto-reset event takes its signal: it is given back at once, under the lock
  // that every starter takes.
  SoundState& state = State();
  ::EnterCriticalSection(&state.lock);
  const BOOL idle = ::WaitForSingleObject(state.hIdle, 0) == WAIT_OBJECT_0;
  if (idle) ::SetEvent(state.hIdle);
  ::LeaveCriticalSection(&state.lock);
  return idle;
}

void CSolSoundPlayer::PlayMenuSound(int nEvent) {
  InternalSoundThredadParms_t parms;
  switch (nEvent) {
    case kEventExpanded:
    case kEventShown:
      parms.PlaySoundThread(L"MenuPopup", nullptr, SND_ALIAS | SND_NOWAIT | SND_NODEFAULT | SND_ASYNC);
      break;
    case kEventCommand:
      parms.PlaySoundThread(L"MenuCommand", nullptr, SND_ALIAS | SND_NOWAIT | SND_NODEFAULT);
      break;
    default:
      break;
  }
}

void CSolSoundPlayer::InternalSoundThredadParms_t::PlaySoundThread(LPCWSTR lpszSound, HMODULE hMod,
                                                                   DWORD dwPlay) {
  SoundState& state = State();
  hDone = nullptr;
  std::wcsncpy(szSound, lpszSound ? lpszSound : L"", 1023);
  szSound[1023] = 0;
  hModule = hMod;
  dwFlags = dwPlay;
  ::EnterCriticalSection(&state.lock);
  if (::WaitForSingleObject(state.hIdle, 0) == WAIT_OBJECT_0) {
    hDone = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    hThread = hDone ? ::CreateThread(nullptr, 0, ThreadProc, this, CREATE_SUSPENDED, &dwThreadId) : nullptr;
    if (hThread) {
      ::SetThreadPriority(hThread, THREAD_PRIORITY_BELOW_NORMAL);
      ::InterlockedIncrement(&state.nThreads);
      ::ResumeThread(hThread);
      ::WaitForSingleObject(hDone, INFINITE);
      ::CloseHandle(hThread);
      hThread = nullptr;
    } else {
      ::SetEvent(state.hIdle);
    }
    if (hDone) ::CloseHandle(hDone);
    hDone = nullptr;
  }
  ::LeaveCriticalSection(&state.lock);
}

DWORD WINAPI CSolSoundPlayer::InternalSoundThredadParms_t::ThreadProc(LPVOID pParam) {
  auto* p = static_cast<InternalSoundThredadParms_t*>(pParam);
  wchar_t szSound[1024];
  std::wcsncpy(szSound, p->szSound, 1023);
  szSound[1023] = 0;
  const HMODULE hModule = p->hModule;
  const DWORD dwFlags = p->dwFlags;
  ::SetEvent(p->hDone);  // the caller's parameters may go now
  const PFNPLAYSOUND play = PlaySoundFunction();
  if (dwFlags & SND_ASYNC) play(nullptr, nullptr, SND_PURGE);
  play(szSound, hModule, dwFlags);
  SoundState& state = State();
  ::InterlockedDecrement(&state.nThreads);
  ::SetEvent(state.hIdle);
  return 0;
}

CSolSoundPlayer* CSolSoundPlayerHolder::Get() {
  static CSolSoundPlayer* pPlayer = new CSolSoundPlayer;  // process-wide, for the whole run
  return pPlayer;
}
