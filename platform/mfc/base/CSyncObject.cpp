/*
 * Owns one handle, null at first, which Lock waits on and the destructor closes.
 */
#include "platform/mfc/base/CSyncObject.h"

IMPLEMENT_DYNAMIC(CSyncObject, CObject)

CSyncObject::CSyncObject(LPCWSTR) : m_hObject(nullptr) {}

CSyncObject::~CSyncObject()
{
    if (m_hObject) {
        ::CloseHandle(m_hObject);
        m_hObject = nullptr;
    }
}

BOOL CSyncObject::Lock(DWORD dwTimeout)
{
    DWORD r = ::WaitForSingleObject(m_hObject, dwTimeout);
    // An abandoned mutex still passes to the waiting thread, so it counts as acquired.
    return r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
}

BOOL CSyncObject::Unlock(LONG, LPLONG)
{
    return TRUE;
}
