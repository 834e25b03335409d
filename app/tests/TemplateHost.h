// What the programs that host Kaviro.exe's document template in process share (the main window
// tests and the view's paint benchmarks): the engine and the toolkit set up as start-up sets them
// up, the template registered and its empty main window shown as the shell command opens it, and
// the message pump they drive the window with.
#pragma once

#include <windows.h>

#include <cstdio>

#include "shell/EngineSetup.h"
#include "app/MainFrame.h"
#include "app/QuorrelApp.h"
#include "app/QuorrelDoc.h"
#include "app/QuorrelView.h"
#include "platform/mfc/window/CCommandLineInfo.h"
#include "platform/mfc/window/CSingleDocTemplate.h"
#include "platform/mfc/window/CWinApp.h"
#include "resources/resource.h"

namespace templatehost {

// Dispatches what is waiting in the thread's queue (at most 1000 messages; WM_QUIT is dropped).
inline void Pump() {
  MSG msg;
  for (int i = 0; i < 1000 && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (msg.message == WM_QUIT) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

// The engine with its folders in the temporary folder, and the toolkit's profile, paint manager
// and menu options: once a process.
inline void SetUpEngine() {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  InitEngineGlobals(temp, nullptr);
  InitToolkitFonts();
}

// Registers the template (once) and shows its empty main window; false when it did not open.
inline bool OpenMainWindow(CWinApp& app) {
  if (!app.GetFirstDocTemplatePosition())
    app.AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CQuorrelDoc),
                                              RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CQuorrelView)));
  CCommandLineInfo info;
  if (!app.ProcessShellCommand(info)) return false;
  static_cast<CMainFrame*>(app.m_pMainWnd)->ShowMainWindow();
  Pump();
  return true;
}

// The application object of a program that hosts the template alone (the benchmarks): Start()
// sets the engine up, keeps the settings under HKCU\Software\KEY\PROFILE and opens the main
// window. Message boxes would wait for a reader: their text is printed and they answer OK.
class HostApp : public CWinApp {
public:
  HostApp(LPCWSTR name, LPCWSTR registryKey, LPCWSTR profile)
      : CWinApp(name), registryKey_(registryKey), profile_(profile) {}
  bool Start() {
    SetUpEngine();
    SetRegistryKey(registryKey_);
    m_pszProfileName = profile_;
    return OpenMainWindow(*this);
  }
  int DoMessageBox(LPCWSTR prompt, UINT, UINT) override {
    fwprintf(stderr, L"message: %ls\n", prompt ? prompt : L"");
    return IDOK;
  }
  CMainFrame* Frame() const { return static_cast<CMainFrame*>(m_pMainWnd); }
  CQuorrelView* View() const { return static_cast<CQuorrelView*>(Frame()->GetActiveView()); }

private:
  LPCWSTR registryKey_;
  LPCWSTR profile_;
};

}  // namespace templatehost
