// Per-thread state of the class library, created on first use and deleted when the
// thread ends. Built on fiber-local storage, whose end-of-thread callback runs for any
// thread however it was started; C++ thread_local objects with destructors are not used
// for this, because in this runtime their storage can be released before they are
// destroyed.
#pragma once

#include "platform/mfc/base/Afx.h"

template <typename T> class CThreadLocal
{
public:
    CThreadLocal() : m_index(::FlsAlloc(&CThreadLocal::Destroy)) {}
    CThreadLocal(const CThreadLocal&) = delete;
    CThreadLocal& operator=(const CThreadLocal&) = delete;

    // The calling thread's object, made on first use.
    T* GetData()
    {
        auto* p = static_cast<T*>(::FlsGetValue(m_index));
        if (!p) {
            p = new T;
            ::FlsSetValue(m_index, p);
        }
        return p;
    }
    T* operator->() { return GetData(); }

private:
    static void WINAPI Destroy(void* p) { delete static_cast<T*>(p); }
    DWORD m_index;
};
