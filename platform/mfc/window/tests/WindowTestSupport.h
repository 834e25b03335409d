// Helpers of the window-layer tests: an application object that records message
// boxes, and message pumping with a time limit.
#pragma once

#include "platform/mfc/window/CWinApp.h"

#include <functional>
#include <vector>

class CTestApp : public CWinApp
{
public:
    CTestApp() : CWinApp(L"Test App") {}
    // Message boxes answer m_nextAnswer (IDOK by default) and are recorded.
    int DoMessageBox(LPCWSTR lpszPrompt, UINT nType, UINT nIDPrompt) override;

    std::vector<CString> m_prompts;
    std::vector<UINT> m_types;
    std::vector<UINT> m_helpIds;
    int m_nextAnswer = IDOK;
};

// Set when PumpPending met WM_QUIT (which it removes).
extern bool g_quitSeen;

// Handles every message waiting for this thread (through pre-translation), then lets
// the thread's idle processing run to its end.
void PumpPending();
// Pumps until the condition holds or the time (milliseconds) runs out.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000);
