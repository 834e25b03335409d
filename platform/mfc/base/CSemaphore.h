// A counting semaphore, optionally named.
#pragma once

#include "platform/mfc/base/CSyncObject.h"

class CSemaphore : public CSyncObject
{
    DECLARE_DYNAMIC(CSemaphore)
public:
    // By default one holder at a time can enter, and the semaphore starts free.
    explicit CSemaphore(LONG lInitialCount = 1, LONG lMaxCount = 1, LPCWSTR pstrName = nullptr,
                        LPSECURITY_ATTRIBUTES lpsaAttributes = nullptr);

    BOOL Unlock() override;
    // Win32 refuses a release that would pass the maximum.
    BOOL Unlock(LONG lCount, LPLONG lprevCount = nullptr) override;
};
