// The base of the waitable synchronisation objects (mutex, event, semaphore) and of
// the critical section, so that CSingleLock can lock any of them.
#pragma once

#include "platform/mfc/base/CObject.h"

class CSyncObject : public CObject
{
    DECLARE_DYNAMIC(CSyncObject)
public:
    explicit CSyncObject(LPCWSTR pstrName);
    ~CSyncObject() override;

    // Waits for the object; TRUE when it was acquired (or signalled) within the time.
    virtual BOOL Lock(DWORD dwTimeout = INFINITE);
    virtual BOOL Unlock() = 0;
    virtual BOOL Unlock(LONG lCount, LPLONG lpPrevCount = nullptr);

    operator HANDLE() const { return m_hObject; }

    HANDLE m_hObject;
};
