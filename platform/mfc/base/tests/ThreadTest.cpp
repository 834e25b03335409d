/*
 * Runs real worker threads to check thread start, priority, exit codes and object lifetime, then
 * the locking classes. Threads start suspended so that a test can set m_bAutoDelete or copy the
 * handle before the thread has a chance to finish. Where auto-delete is off, the test resumes the
 * thread, waits for its exit code and deletes the object itself. Data passed to a thread lives on
 * the test's stack, so that wait must come before the test returns.
 */
#include "platform/mfc/base/CCriticalSection.h"
#include "platform/mfc/base/CEvent.h"
#include "platform/mfc/base/CMutex.h"
#include "platform/mfc/base/CSemaphore.h"
#include "platform/mfc/base/CSingleLock.h"
#include "platform/mfc/base/CWinThread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Carries results from the worker back to the test. The atomics may be read while the thread is
// alive; result is plain because it is set before the thread is resumed and not changed
// afterwards.
struct Probe
{
    // Starts at a value that differs from the expected THREAD_PRIORITY_LOWEST, so a worker that
    // never ran cannot pass.
    std::atomic<int> priority{-99};
    std::atomic<bool> ran{false};
    std::atomic<bool> sawOwnThread{false};
    UINT result = 0;
};

UINT __cdecl ProbeProc(LPVOID p)
{
    auto* probe = static_cast<Probe*>(p);
    probe->priority = GetThreadPriority(GetCurrentThread());
    CWinThread* self = AfxGetThread();
    // Inside the worker, AfxGetThread must return the object of this very thread, not that of the
    // test's thread; the ids tell them apart.
    probe->sawOwnThread = self && self->m_nThreadID == GetCurrentThreadId();
    probe->ran = true;
    return probe->result;
}

// Needs a thread whose auto-delete is off, since it reads m_hThread from the object after the
// thread may have ended. The check is non-fatal: after a timeout the code returned is
// STILL_ACTIVE, so the caller's comparison fails as well.
DWORD WaitAndGetExitCode(CWinThread* thread)
{
    EXPECT_EQ(WaitForSingleObject(thread->m_hThread, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(thread->m_hThread, &code);
    return code;
}

TEST(CWinThreadTest, PriorityExitCodeAndSuspendedStart)
{
    Probe probe;
    probe.result = 42;
    CWinThread* thread = AfxBeginThread(ProbeProc, &probe, THREAD_PRIORITY_LOWEST, 0, CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    thread->m_bAutoDelete = FALSE;
    // Gives a thread that was wrongly started at once time to set ran, so that the next check can
    // notice it.
    Sleep(50);
    EXPECT_FALSE(probe.ran);  // nothing runs until it is resumed
    EXPECT_EQ(thread->GetThreadPriority(), THREAD_PRIORITY_LOWEST);
    thread->ResumeThread();
    EXPECT_EQ(WaitAndGetExitCode(thread), 42u);
    EXPECT_TRUE(probe.ran);
    EXPECT_EQ(probe.priority, THREAD_PRIORITY_LOWEST);
    EXPECT_TRUE(probe.sawOwnThread);
    delete thread;
}

// Counts its own destruction, which happens on the worker thread; the counter is atomic because
// the test reads it from another thread.
class CCountingThread : public CWinThread
{
    DECLARE_DYNCREATE(CCountingThread)
public:
    static std::atomic<int> s_destroyed;
    ~CCountingThread() override { ++s_destroyed; }
    BOOL InitInstance() override
    {
        // Posts the quit message before the loop starts. It waits in the queue, so the loop ends
        // on it and 7 becomes the exit code. Returning FALSE would skip the loop.
        PostQuitMessage(7);  // the message loop runs and ends with this code
        return TRUE;
    }
};
std::atomic<int> CCountingThread::s_destroyed{0};
IMPLEMENT_DYNCREATE(CCountingThread, CWinThread)

TEST(CWinThreadTest, MessageLoopThreadEndsWithItsQuitCodeAndDeletesItself)
{
    CCountingThread::s_destroyed = 0;
    CWinThread* thread =
        AfxBeginThread(RUNTIME_CLASS(CCountingThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    HANDLE h = nullptr;
    // The thread object owns m_hThread and closes it when it deletes itself. The duplicate stays
    // valid, so the test can wait and read the exit code without touching the object.
    DuplicateHandle(GetCurrentProcess(), thread->m_hThread, GetCurrentProcess(), &h, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    thread->ResumeThread();  // auto-delete: the object is gone once the thread ends
    ASSERT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(h, &code);
    CloseHandle(h);
    EXPECT_EQ(code, 7u);
    // Read after the thread has ended, so the destructor must have run before the thread exited.
    EXPECT_EQ(CCountingThread::s_destroyed, 1);
}

UINT __cdecl EndEarly(LPVOID)
{
    // Does not return, so the function needs no return statement. FALSE keeps the thread object
    // for the test, which deletes it after reading exit code 5.
    AfxEndThread(5, FALSE);
}

TEST(CWinThreadTest, EndThreadFromInside)
{
    CWinThread* thread = AfxBeginThread(EndEarly, nullptr, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    thread->m_bAutoDelete = FALSE;
    thread->ResumeThread();
    EXPECT_EQ(WaitAndGetExitCode(thread), 5u);
    delete thread;
}

struct Shared
{
    CCriticalSection lock;
    long counter = 0;
};

UINT __cdecl AddMany(LPVOID p)
{
    auto* shared = static_cast<Shared*>(p);
    for (int i = 0; i < 20000; ++i) {
        // Locks at construction and unlocks at the end of each pass. The separate read and write
        // below would lose counts if two threads read the same value: both would store v + 1.
        CSingleLock guard(&shared->lock, TRUE);
        long v = shared->counter;
        shared->counter = v + 1;
    }
    return 0;
}

TEST(SyncObjects, CriticalSectionGuardsACounter)
{
    Shared shared;
    CWinThread* threads[4];
    for (auto& t : threads) {
        t = AfxBeginThread(AddMany, &shared, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
        ASSERT_NE(t, nullptr);
        t->m_bAutoDelete = FALSE;
        t->ResumeThread();
    }
    for (auto* t : threads) {
        WaitAndGetExitCode(t);
        delete t;
    }
    // Four threads times 20000 passes.
    EXPECT_EQ(shared.counter, 80000);

    // Without the second argument the lock is only attached to the object, not taken, so IsLocked
    // starts out false.
    CSingleLock lock(&shared.lock);
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_TRUE(lock.Lock());
    EXPECT_TRUE(lock.IsLocked());
    EXPECT_TRUE(lock.Unlock());
    EXPECT_FALSE(lock.IsLocked());
}

// Tries to take the mutex without waiting and returns the outcome as exit code. It must run on a
// second thread, because a Windows mutex lets its owner lock it again. The CSingleLock is
// destroyed before the CMutex, releasing it while the handle is still open.
UINT __cdecl TryMutex(LPVOID p)
{
    CMutex other(FALSE, static_cast<LPCWSTR>(p));
    CSingleLock lock(&other);
    return lock.Lock(0) ? 1 : 0;
}

TEST(SyncObjects, NamedMutexEventAndSemaphore)
{
    const wchar_t* name = L"KvMfcTestMutex";
    // TRUE makes this thread the owner from the start, so the first attempt fails and the one
    // after Unlock succeeds.
    CMutex mutex(TRUE, name);
    CWinThread* t =
        AfxBeginThread(TryMutex, const_cast<wchar_t*>(name), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    t->m_bAutoDelete = FALSE;
    t->ResumeThread();
    EXPECT_EQ(WaitAndGetExitCode(t), 0u);  // held by this thread
    delete t;
    mutex.Unlock();
    t = AfxBeginThread(TryMutex, const_cast<wchar_t*>(name), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    t->m_bAutoDelete = FALSE;
    t->ResumeThread();
    EXPECT_EQ(WaitAndGetExitCode(t), 1u);
    delete t;

    // The arguments are the initial state and then manual reset. An auto-reset event is cleared by
    // a successful wait; a manual one stays set until ResetEvent.
    CEvent autoReset(TRUE, FALSE);  // starts signalled
    EXPECT_TRUE(autoReset.Lock(0));
    EXPECT_FALSE(autoReset.Lock(0));  // consumed
    CEvent manual(FALSE, TRUE);
    EXPECT_FALSE(manual.Lock(0));
    manual.SetEvent();
    EXPECT_TRUE(manual.Lock(0));
    EXPECT_TRUE(manual.Lock(0));
    manual.ResetEvent();
    EXPECT_FALSE(manual.Lock(0));
    CEvent named(TRUE, FALSE, L"KvMfcTestEvent");
    // An existing name opens the existing event, and the unsignalled state asked for here is
    // ignored.
    CEvent same(FALSE, FALSE, L"KvMfcTestEvent");
    EXPECT_TRUE(same.Lock(0));  // opened the existing, signalled event

    CSemaphore sem(2, 2);
    EXPECT_TRUE(sem.Lock(0));
    EXPECT_TRUE(sem.Lock(0));
    EXPECT_FALSE(sem.Lock(0));
    LONG previous = -1;
    // Gives back both units at once and reports the count from before the release, 0. The count is
    // 2 again, so the last lock succeeds.
    EXPECT_TRUE(sem.Unlock(2, &previous));
    EXPECT_EQ(previous, 0);
    CSingleLock held(&sem, TRUE);
    EXPECT_TRUE(held.IsLocked());
}

}  // namespace
