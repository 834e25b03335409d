// A recursive lock for the threads of one process.
#pragma once

#include "platform/mfc/base/CSyncObject.h"

class CCriticalSection : public CSyncObject
{
    DECLARE_DYNAMIC(CCriticalSection)
public:
    CCriticalSection();
    ~CCriticalSection() override;

    BOOL Lock();
    // A critical section cannot time out: the wait is always unbounded.
    BOOL Lock(DWORD dwTimeout) override;
    BOOL Unlock() override;

    operator CRITICAL_SECTION*() { return &m_sect; }

    CRITICAL_SECTION m_sect;
};
