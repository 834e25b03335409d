/*
 * Runs threads behind CWinThread objects and gives them a message loop with idle processing.
 * AfxBeginThread creates the object and its thread; ThreadEntry then runs on the new thread, calls
 * either the worker function or InitInstance, Run and ExitInstance, and finally lets the object
 * delete itself. A thread-local pointer links the running thread to its object for AfxGetThread
 * and AfxEndThread. Message translation and idle work go through hooks, and without a hook they
 * report nothing done.
 */
#include "platform/mfc/base/CWinThread.h"

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/base/AfxModuleState.h"
#include "platform/mfc/base/AfxThreadHooks.h"
#include "platform/mfc/base/CException.h"

#include <process.h>

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

namespace {

// Set by ThreadEntry, so it stays null on a thread that was not started through CreateThread.
thread_local CWinThread* t_currentThread = nullptr;

// Ends the thread's object the way both a normal return and AfxEndThread do.
void FinishThread(CWinThread* pThread, BOOL bDelete)
{
    // Cleared before Delete, which may free the object the slot refers to.
    t_currentThread = nullptr;
    if (pThread && bDelete)
        pThread->Delete();
}

}  // namespace

void CWinThread::CommonConstruct()
{
    m_pMainWnd = nullptr;
    m_pActiveWnd = nullptr;
    m_bAutoDelete = TRUE;
    m_hThread = nullptr;
    m_nThreadID = 0;
    m_msgCur = MSG();
}

CWinThread::CWinThread() : m_pfnThreadProc(nullptr), m_pThreadParams(nullptr)
{
    CommonConstruct();
}

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam)
{
    CommonConstruct();
}

CWinThread::~CWinThread()
{
    // With auto-delete this runs as the thread ends, so a handle copied from the object is no
    // longer valid after that.
    if (m_hThread)
        ::CloseHandle(m_hThread);
    if (t_currentThread == this)
        t_currentThread = nullptr;
}

// Stores the object in the thread's slot first, so that AfxGetThread works inside the worker
// function and InitInstance.
unsigned __stdcall CWinThread::ThreadEntry(void* pParam)
{
    auto* pThread = static_cast<CWinThread*>(pParam);
    t_currentThread = pThread;
    UINT nResult;
    if (pThread->m_pfnThreadProc) {
        nResult = pThread->m_pfnThreadProc(pThread->m_pThreadParams);
    } else if (!pThread->InitInstance()) {
        // A failed InitInstance skips Run, but ExitInstance still runs and supplies the exit code.
        nResult = UINT(pThread->ExitInstance());
    } else {
        nResult = UINT(pThread->Run());
    }
    // pThread may be gone after this call, which is why the result is already in a local.
    FinishThread(pThread, TRUE);
    return nResult;
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    unsigned id = 0;
    // CREATE_SUSPENDED is the one flag passed on; other bits are masked out. The handle and id are
    // stored after this call, so a thread that must find them in its object has to start
    // suspended.
    uintptr_t h = _beginthreadex(lpSecurityAttrs, nStackSize, &CWinThread::ThreadEntry, this,
                                 unsigned(dwCreateFlags & CREATE_SUSPENDED), &id);
    if (!h)
        return FALSE;
    m_hThread = reinterpret_cast<HANDLE>(h);
    m_nThreadID = id;
    return TRUE;
}

int CWinThread::GetThreadPriority()
{
    return ::GetThreadPriority(m_hThread);
}
BOOL CWinThread::SetThreadPriority(int nPriority)
{
    return ::SetThreadPriority(m_hThread, nPriority);
}
DWORD CWinThread::SuspendThread()
{
    return ::SuspendThread(m_hThread);
}
DWORD CWinThread::ResumeThread()
{
    return ::ResumeThread(m_hThread);
}

BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostThreadMessageW(m_nThreadID, message, wParam, lParam);
}

BOOL CWinThread::InitInstance()
{
    // A class that does not override this ends its thread without entering Run.
    return FALSE;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
    // The window layer offers the message to the window objects it belongs to.
    if (auto pfn = AfxThreadHooks().pfnPreTranslateMessage)
        return pfn(this, pMsg);
    return FALSE;
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg)
{
    // Timer ticks and repeated mouse moves do not restart idle processing.
    return pMsg->message != WM_TIMER && pMsg->message != WM_MOUSEMOVE && pMsg->message != WM_NCMOUSEMOVE;
}

BOOL CWinThread::OnIdle(LONG lCount)
{
    // The window layer updates commands' user interface and frees temporary objects.
    if (auto pfn = AfxThreadHooks().pfnOnIdle)
        return pfn(this, lCount);
    return FALSE;
}

BOOL CWinThread::PumpMessage()
{
    // WM_QUIT makes GetMessageW return 0 and leaves that message in m_msgCur, where ExitInstance
    // finds the exit code.
    if (!::GetMessageW(&m_msgCur, nullptr, 0, 0))
        return FALSE;
    // A nonzero result means the message has been dealt with and must not be dispatched again.
    if (!PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageW(&m_msgCur);
    }
    return TRUE;
}

int CWinThread::Run()
{
    BOOL bIdle = TRUE;
    LONG lIdleCount = 0;
    for (;;) {
        // While the queue is empty OnIdle gets 0, 1, 2 and so on, until it returns FALSE or a
        // message arrives. PM_NOREMOVE leaves that message for PumpMessage to take.
        while (bIdle && !::PeekMessageW(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(lIdleCount++))
                bIdle = FALSE;
        }
        // Entered even with an empty queue once idle work is finished; GetMessageW then blocks, so
        // the thread waits without using the processor.
        do {
            if (!PumpMessage())
                return ExitInstance();
            // Another message restarts idle work from count 0. A timer tick leaves bIdle as it is,
            // so finished idle work is not repeated for it.
            if (IsIdleMessage(&m_msgCur)) {
                bIdle = TRUE;
                lIdleCount = 0;
            }
        } while (::PeekMessageW(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
    }
}

int CWinThread::ExitInstance()
{
    // The code given to PostQuitMessage.
    return int(m_msgCur.wParam);
}

CWnd* CWinThread::GetMainWnd()
{
    return m_pMainWnd;
}

void CWinThread::Delete()
{
    // No member may be touched after this, here or in the callers.
    if (m_bAutoDelete)
        delete this;
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                           DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    if (!pfnThreadProc)
        return nullptr;
    auto* pThread = new CWinThread(pfnThreadProc, pParam);
    // Starting suspended keeps the thread from finishing, and deleting pThread, before its
    // priority is set.
    if (!pThread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
        delete pThread;
        return nullptr;
    }
    pThread->SetThreadPriority(nPriority);
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        pThread->ResumeThread();
    return pThread;
}

CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    // The static_cast below relies on this check.
    if (!pThreadClass || !pThreadClass->IsDerivedFrom(RUNTIME_CLASS(CWinThread)))
        return nullptr;
    auto* pThread = static_cast<CWinThread*>(pThreadClass->CreateObject());
    if (!pThread)
        return nullptr;
    if (!pThread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
        delete pThread;
        return nullptr;
    }
    pThread->SetThreadPriority(nPriority);
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        pThread->ResumeThread();
    return pThread;
}

void AfxEndThread(UINT nExitCode, BOOL bDelete)
{
    // Must come first, because _endthreadex does not return. With bDelete FALSE the object and its
    // open handle survive the thread.
    FinishThread(t_currentThread, bDelete);
    _endthreadex(nExitCode);
    // Keeps the function from returning, as [[noreturn]] promises.
    for (;;) {
    }
}

CWinThread* AfxGetThread()
{
    if (t_currentThread)
        return t_currentThread;
    // The application object does not pass through ThreadEntry, so it is recognised by thread id.
    // Any other thread without a slot gets null.
    CWinThread* app = AfxModuleState().pAppThread;
    if (app && app->m_nThreadID == ::GetCurrentThreadId())
        return app;
    return nullptr;
}
