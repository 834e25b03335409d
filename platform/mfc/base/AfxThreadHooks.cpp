/*
 * Holds the one hook table, shared by reference and initially empty.
 */
#include "platform/mfc/base/AfxThreadHooks.h"

AFX_THREAD_HOOKS& AfxThreadHooks()
{
    static AFX_THREAD_HOOKS hooks;
    return hooks;
}
