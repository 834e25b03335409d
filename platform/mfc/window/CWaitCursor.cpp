/*
 * Passes each wait-cursor step to the application, which counts nested waits. With no application
 * object, the system cursor is set directly: wait for 1 or 0, arrow for -1.
 */
#include "platform/mfc/window/CWaitCursor.h"

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CWinApp.h"

namespace {

void WaitCursor(int nCode)
{
    if (CWinApp* pApp = AfxGetApp())
        pApp->DoWaitCursor(nCode);
    else if (nCode >= 0)
        ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    else
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
}

}  // namespace

CWaitCursor::CWaitCursor()
{
    WaitCursor(1);
}

CWaitCursor::~CWaitCursor()
{
    WaitCursor(-1);
}

void CWaitCursor::Restore()
{
    WaitCursor(0);
}
