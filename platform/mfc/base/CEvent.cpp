/*
 * Creates a Win32 event and forwards set, pulse and reset to it; a failed creation throws, so a
 * fully constructed object starts with a valid handle.
 */
#include "platform/mfc/base/CEvent.h"

#include "platform/mfc/base/CException.h"

IMPLEMENT_DYNAMIC(CEvent, CSyncObject)

CEvent::CEvent(BOOL bInitiallyOwn, BOOL bManualReset, LPCWSTR lpszName, LPSECURITY_ATTRIBUTES lpsaAttribute)
    : CSyncObject(lpszName)
{
    m_hObject = ::CreateEventW(lpsaAttribute, bManualReset, bInitiallyOwn, lpszName);
    if (!m_hObject)
        AfxThrowResourceException();
}

BOOL CEvent::SetEvent()
{
    return ::SetEvent(m_hObject);
}
BOOL CEvent::PulseEvent()
{
    return ::PulseEvent(m_hObject);
}
BOOL CEvent::ResetEvent()
{
    return ::ResetEvent(m_hObject);
}
// Reports success without touching the event's state.
BOOL CEvent::Unlock()
{
    return TRUE;
}
