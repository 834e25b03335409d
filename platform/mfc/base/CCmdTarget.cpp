/*
 * Finds the handler for a command or notification and calls it with its declared arguments.
 * OnCmdMsg separates the message from the notification code, then walks the chain of static maps
 * that starts at the virtual GetMessageMap, from the object's own class towards its bases. A
 * matching entry goes to DispatchCmdMsg, whose TRUE ends the walk and whose FALSE lets it go on.
 * FindMessageEntry makes the same kind of walk over a given map but calls nothing.
 */
#include "platform/mfc/base/CCmdTarget.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

CCmdTarget::CCmdTarget() = default;
CCmdTarget::~CCmdTarget() = default;

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The root map holds just the end marker and has no base getter, so a walk that gets here
    // stops.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(const AFX_MSGMAP* pMap, UINT nMessage, UINT nCode,
                                                     UINT nID)
{
    // A derived class is searched before its bases, and within one map the earlier entry wins.
    for (; pMap; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e && e->nSig != AfxSig_end; ++e) {
            if (e->nMessage == nMessage && e->nCode == nCode && nID >= e->nID && nID <= e->nLastID)
                return e;
        }
    }
    return nullptr;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcast-function-type"
// Each case must cast to the type the handler had before it was stored, since a call through
// another type is undefined. Void handlers count as handled; BOOL handlers decide by their result.
BOOL CCmdTarget::DispatchCmdMsg(CCmdTarget* pTarget, UINT nID, int nCode, const AFX_MSGMAP_ENTRY* pEntry,
                                void* pExtra)
{
    switch (pEntry->nSig) {
    case AfxSigCmd_v:
        (pTarget->*(pEntry->pfn))();
        return TRUE;
    case AfxSigCmd_EX:
        return (pTarget->*reinterpret_cast<BOOL (CCmdTarget::*)(UINT)>(pEntry->pfn))(nID);
    case AfxSigCmd_RANGE:
        (pTarget->*reinterpret_cast<void (CCmdTarget::*)(UINT)>(pEntry->pfn))(nID);
        return TRUE;
    case AfxSigCmdUI:
        (pTarget->*reinterpret_cast<void (CCmdTarget::*)(CCmdUI*)>(pEntry->pfn))(
            static_cast<CCmdUI*>(pExtra));
        return TRUE;
    case AfxSigCmd_EX_RANGE:
        return (pTarget->*reinterpret_cast<BOOL (CCmdTarget::*)(UINT)>(pEntry->pfn))(nID);
    case AfxSigCmd_b:
        return (pTarget->*reinterpret_cast<BOOL (CCmdTarget::*)()>(pEntry->pfn))();
    case AfxSigNotify_v:
    case AfxSigNotify_b:
    case AfxSigNotify_RANGE:
    case AfxSigNotify_EX: {
        auto* notify = static_cast<AFX_NOTIFY*>(pExtra);
        // The handler's arguments come from this structure, so without it the notification counts
        // as unhandled.
        if (!notify)
            return FALSE;
        switch (pEntry->nSig) {
        case AfxSigNotify_v:
            (pTarget->*reinterpret_cast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(pEntry->pfn))(
                notify->pNMHDR, notify->pResult);
            return TRUE;
        case AfxSigNotify_b:
            return (pTarget->*reinterpret_cast<BOOL (CCmdTarget::*)(NMHDR*, LRESULT*)>(pEntry->pfn))(
                notify->pNMHDR, notify->pResult);
        case AfxSigNotify_RANGE:
            (pTarget->*reinterpret_cast<void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(pEntry->pfn))(
                nID, notify->pNMHDR, notify->pResult);
            return TRUE;
        default:
            return (pTarget->*reinterpret_cast<BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(pEntry->pfn))(
                nID, notify->pNMHDR, notify->pResult);
        }
    }
    default:
        return FALSE;
    }
}
#pragma GCC diagnostic pop

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The high word names the message (WM_NOTIFY, a reflected message); none is WM_COMMAND.
    UINT code = UINT(nCode);
    UINT message = WM_COMMAND;
    // CN_UPDATE_COMMAND_UI has all bits set and would otherwise be split as message 0xFFFF.
    // MAKELONG(5, WM_NOTIFY) becomes message WM_NOTIFY with code 5.
    if (code != CN_UPDATE_COMMAND_UI && HIWORD(code) != 0) {
        message = HIWORD(code);
        code = LOWORD(code);
    }
    for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap;
         pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e && e->nSig != AfxSig_end; ++e) {
            if (e->nMessage != message || e->nCode != code || nID < e->nID || nID > e->nLastID)
                continue;
            // Window-message entries share the table; only command-family entries match here.
            if (e->nSig >= AfxSig_next)
                continue;
            // Reports the first match without calling it, so a BOOL handler that might decline
            // still counts as found.
            if (pHandlerInfo) {
                pHandlerInfo->pTarget = this;
                pHandlerInfo->pmf = e->pfn;
                return TRUE;
            }
            // An extended handler may decline; the search then continues below it.
            if (DispatchCmdMsg(this, nID, nCode, e, pExtra))
                return TRUE;
        }
    }
    return FALSE;
}
