/*
 * Lets window tests run unattended: message boxes are recorded and answered from a preset value,
 * and PumpUntil repeats PumpPending, which drains the queue and runs idle work, until a condition
 * holds.
 */
#include "WindowTestSupport.h"

#include "platform/mfc/window/CWnd.h"

bool g_quitSeen = false;

int CTestApp::DoMessageBox(LPCWSTR lpszPrompt, UINT nType, UINT nIDPrompt)
{
    m_prompts.push_back(lpszPrompt);
    m_types.push_back(nType);
    m_helpIds.push_back(nIDPrompt);
    return m_nextAnswer;
}

void PumpPending()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Recorded, not kept: the next test starts with a clean queue.
            g_quitSeen = true;
            continue;
        }
        if (!AfxPreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    if (CWinThread* pThread = AfxGetThread()) {
        // At most ten rounds, so an OnIdle that keeps asking for more cannot hang a test.
        for (LONG n = 0; n < 10 && pThread->OnIdle(n); ++n) {
        }
    }
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    DWORD start = ::GetTickCount();
    while (!done()) {
        // Unsigned subtraction stays right when the tick count wraps around.
        if (::GetTickCount() - start > timeoutMs)
            return false;
        PumpPending();
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}
