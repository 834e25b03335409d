// The base of every object that receives commands. Each class keeps a static message
// map that chains to its base class's map; handlers keep their typed signatures and
// are called through the signature recorded in their entry, never by unpacking
// message parameters by hand. Window messages use the same entry layout, so window
// classes add their own entry macros without changing this dispatch.
#pragma once

#include "platform/mfc/base/CObject.h"

// Declared early because the handler pointer type below names CCmdTarget before the class is
// defined; CCmdUI is used here just through pointers.
class CCmdTarget;
class CCmdUI;

// Marks message handlers in class declarations.
#ifndef afx_msg
#define afx_msg
#endif

// The common type in which the maps store handlers of every signature. It can be called as it
// stands only for handlers that take and return nothing; the others must first be cast back to
// their own type.
typedef void (CCmdTarget::*AFX_PMSG)();

// How a handler is called; the window classes extend this list.
enum AfxSig : UINT_PTR {
    // Ends an entry array. The search loops stop on this value alone, so a real entry must not use
    // it.
    AfxSig_end = 0,
    // The one signature that needs no cast before the call. The command counts as handled once the
    // handler returns.
    AfxSigCmd_v,         // void OnCommand()
    // The id is passed so that one function can serve several entries.
    AfxSigCmd_EX,        // BOOL OnCommand(UINT id): FALSE lets the search go on
    // Ends the search like AfxSigCmd_v, but tells the handler which id of the range was meant.
    AfxSigCmd_RANGE,     // void OnCommand(UINT id)
    // The handler's argument is the pExtra of OnCmdMsg, cast without a check, so the sender of an
    // update request must pass a CCmdUI there.
    AfxSigCmdUI,         // void OnUpdate(CCmdUI* pCmdUI)
    // Called exactly like AfxSigCmd_EX; the range itself lies in the entry's nID and nLastID.
    AfxSigCmd_EX_RANGE,  // BOOL OnCommand(UINT id) over a range
    // Takes no arguments, and its result becomes the result of DispatchCmdMsg.
    AfxSigCmd_b,         // BOOL OnNotification(): FALSE lets the parent see it too (reflected)
    // This and the other three notify signatures take their pointers from an AFX_NOTIFY in pExtra;
    // when that is null, the handler is not called and the search goes on.
    AfxSigNotify_v,      // void OnNotify(NMHDR* pNotifyStruct, LRESULT* pResult)
    AfxSigNotify_b,      // BOOL OnNotify(NMHDR*, LRESULT*): FALSE lets the search go on
    AfxSigNotify_RANGE,  // void OnNotify(UINT id, NMHDR*, LRESULT*)
    // Serves both single ids and ranges, as the handler is given the id in either case.
    AfxSigNotify_EX,     // BOOL OnNotify(UINT id, NMHDR*, LRESULT*): FALSE lets the search go on
    // OnCmdMsg skips entries with this value or a higher one. A new command signature therefore
    // belongs before it and also needs its own case in DispatchCmdMsg.
    AfxSig_next          // first value free for window-message signatures
};

// One row of a message map. The macros below fill it by position, so the order of the fields must
// not change without them. A row matches when message and code are equal and the id lies between
// nID and nLastID, both included.
struct AFX_MSGMAP_ENTRY
{
    // Reflected notifications use WM_REFLECT_BASE plus the message, which keeps them apart from
    // the same notification handled by the parent.
    UINT nMessage;  // WM_COMMAND for commands, else the window message
    // Control and notify codes are held in 16 bits, whereas CN_UPDATE_COMMAND_UI keeps its full
    // 32-bit value; OnCmdMsg compares in the same form.
    UINT nCode;     // notification code: CN_COMMAND, CN_UPDATE_COMMAND_UI, ...
    // Reflected entries store 0 in both id fields, so they match when OnCmdMsg is called with id
    // 0.
    UINT nID;       // first command id
    UINT nLastID;   // last command id (equal to nID for a single command)
    // Selects the cast made before the call, so it has to agree with the real type of pfn; the
    // compiler cannot check that pairing.
    UINT_PTR nSig;  // AfxSig value
    AFX_PMSG pfn;   // the handler, stored under a common type
};

// Stores a typed handler under the common type; DispatchCmdMsg casts it back by the
// entry's signature before the call.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcast-function-type"
template <typename PMF> AFX_PMSG AfxMsgHandler(PMF pmf)
{
    // Converting a member function pointer to another such type and back gives the original value,
    // which is what makes this storage valid. The macros first convert the handler to a member of
    // CCmdTarget with static_cast, so that the type cast back to does not depend on the derived
    // class.
    return reinterpret_cast<AFX_PMSG>(pmf);
}
#pragma GCC diagnostic pop

// The map of one class: its own entries and the way to the map of its base.
struct AFX_MSGMAP
{
    // A function instead of a pointer to the map, so that the base map can be a static inside its
    // own function and does not depend on initialisation order across source files. Null in the
    // map of CCmdTarget, which ends the chain.
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    // The first element of an array that ends with an AfxSig_end entry; no length is stored.
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// What a handler search found, when the caller only asks whether one exists.
struct AFX_CMDHANDLERINFO
{
    // The object whose OnCmdMsg found the entry, which need not be the object first asked when a
    // command is routed on.
    CCmdTarget* pTarget;
    // Still in the common type, and the signature is not reported with it, so this alone does not
    // tell how to call the handler.
    AFX_PMSG pmf;
};

// Equal to a plain code with an empty high word, so an ordinary command goes through OnCmdMsg with
// nCode 0.
#define CN_COMMAND 0
// All 32 bits set. Its high word is not zero, so OnCmdMsg has to recognise it before it looks for
// a message number there.
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))

// Notifications travel through OnCmdMsg with the message in the high word of the code:
// MAKELONG(code, WM_NOTIFY) for WM_NOTIFY, MAKELONG(code, WM_REFLECT_BASE + WM_COMMAND)
// for a control notification reflected back to the control. A zero high word is WM_COMMAND.
#define WM_REFLECT_BASE 0xBC00

// What a WM_NOTIFY handler is given (the pExtra of OnCmdMsg).
struct AFX_NOTIFY
{
    // Where a handler stores the reply to the notification. DispatchCmdMsg passes the pointer on
    // without reading or setting the value.
    LRESULT* pResult;
    // The notification header; handlers for particular controls usually cast it to the larger
    // structure that begins with it.
    NMHDR* pNMHDR;
};

// Keeps no data of its own: the maps are static per class, and the virtual GetMessageMap ties an
// object to the map of its class. A derived class adds handlers through the map macros and changes
// the routing by overriding OnCmdMsg.
class CCmdTarget : public CObject
{
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget();
    ~CCmdTarget() override;

    // Looks for a handler of (nID, nCode) in this object's message maps and calls it.
    // pExtra carries the CCmdUI* of an update request. With pHandlerInfo only reports
    // the handler. Window classes override it to route commands further.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    // Calls one message-map entry's handler according to its signature.
    static BOOL DispatchCmdMsg(CCmdTarget* pTarget, UINT nID, int nCode, const AFX_MSGMAP_ENTRY* pEntry,
                               void* pExtra);
    // The first entry of the map chain for (nMessage, nCode, nID), or null.
    static const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP* pMap, UINT nMessage, UINT nCode,
                                                    UINT nID);

protected:
    // Static, so that the map of a derived class can store its address as the link to the base
    // without having an object.
    static const AFX_MSGMAP* GetThisMessageMap();
    // Virtual, so a search started in base class code still begins with the map of the object's
    // actual class. A class that declares no map inherits the one of its base.
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

// Goes into the class declaration and needs a matching BEGIN_MESSAGE_MAP in one source file. It
// leaves the access at protected, so members declared after it are protected unless another
// specifier follows.
#define DECLARE_MESSAGE_MAP()                                                                                \
protected:                                                                                                   \
    static const AFX_MSGMAP* GetThisMessageMap();                                                            \
    const AFX_MSGMAP* GetMessageMap() const override;

// Opens the function and the entry array that END_MESSAGE_MAP closes, so just entry macros may
// stand between the two. The entries name the class through the ThisClass typedef, and the sizeof
// counts as a use of it when the map is empty. If baseClass skips a class in the hierarchy, the
// handlers of that class are not found through this map.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                               \
    const AFX_MSGMAP* theClass::GetMessageMap() const                                                        \
    {                                                                                                        \
        return GetThisMessageMap();                                                                          \
    }                                                                                                        \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                          \
    {                                                                                                        \
        typedef theClass ThisClass;                                                                          \
        typedef baseClass TheBaseClass;                                                                      \
        (void)sizeof(ThisClass*);                                                                            \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// Adds the end marker the search loops rely on, then links the entries to the base map. Both
// objects are function statics, so the returned pointer stays valid while the program runs.
#define END_MESSAGE_MAP()                                                                                    \
    {                                                                                                        \
        0, 0, 0, 0, AfxSig_end, nullptr                                                                      \
    }                                                                                                        \
    }                                                                                                        \
    ;                                                                                                        \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};            \
    return &messageMap;                                                                                      \
    }

// The cast checks the handler's signature at compile time.
#define ON_COMMAND(id, memberFxn)                                                                            \
    {WM_COMMAND,  CN_COMMAND,                                                                                \
     (UINT)(id),  (UINT)(id),                                                                                \
     AfxSigCmd_v, static_cast<AFX_PMSG>(static_cast<void (ThisClass::*)()>(&ThisClass::memberFxn))},

// The inner cast checks the signature and picks the right overload; the outer one converts to the
// CCmdTarget form that DispatchCmdMsg casts back to. When the handler returns FALSE, later entries
// and then the base maps are tried.
#define ON_COMMAND_EX(id, memberFxn)                                                                         \
    {WM_COMMAND,                                                                                             \
     CN_COMMAND,                                                                                             \
     (UINT)(id),                                                                                             \
     (UINT)(id),                                                                                             \
     AfxSigCmd_EX,                                                                                           \
     AfxMsgHandler(static_cast<BOOL (CCmdTarget::*)(UINT)>(                                                  \
         static_cast<BOOL (ThisClass::*)(UINT)>(&ThisClass::memberFxn)))},

// Both ends belong to the range: with 100 and 103, the ids 100, 101, 102 and 103 reach the
// handler. If idLast is below id, the entry matches nothing.
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                              \
    {WM_COMMAND,                                                                                             \
     CN_COMMAND,                                                                                             \
     (UINT)(id),                                                                                             \
     (UINT)(idLast),                                                                                         \
     AfxSigCmd_RANGE,                                                                                        \
     AfxMsgHandler(static_cast<void (CCmdTarget::*)(UINT)>(                                                  \
         static_cast<void (ThisClass::*)(UINT)>(&ThisClass::memberFxn)))},

// Has the same id as the command's ON_COMMAND entry but a different code, so the two do not
// collide and may stand in any order in the map.
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                                  \
    {WM_COMMAND,                                                                                             \
     CN_UPDATE_COMMAND_UI,                                                                                   \
     (UINT)(id),                                                                                             \
     (UINT)(id),                                                                                             \
     AfxSigCmdUI,                                                                                            \
     AfxMsgHandler(static_cast<void (CCmdTarget::*)(CCmdUI*)>(                                               \
         static_cast<void (ThisClass::*)(CCmdUI*)>(&ThisClass::memberFxn)))},

// Uses the same signature as the single form, so the id is not passed as an argument; a handler
// that treats the ids differently has to learn the id from the CCmdUI.
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                                    \
    {WM_COMMAND,                                                                                             \
     CN_UPDATE_COMMAND_UI,                                                                                   \
     (UINT)(id),                                                                                             \
     (UINT)(idLast),                                                                                         \
     AfxSigCmdUI,                                                                                            \
     AfxMsgHandler(static_cast<void (CCmdTarget::*)(CCmdUI*)>(                                               \
         static_cast<void (ThisClass::*)(CCmdUI*)>(&ThisClass::memberFxn)))},

// Lets one handler look at a whole range and decline single ids by returning FALSE, which sends
// those on to later entries and the base maps.
#define ON_COMMAND_EX_RANGE(id, idLast, memberFxn)                                                           \
    {WM_COMMAND,                                                                                             \
     CN_COMMAND,                                                                                             \
     (UINT)(id),                                                                                             \
     (UINT)(idLast),                                                                                         \
     AfxSigCmd_EX_RANGE,                                                                                     \
     AfxMsgHandler(static_cast<BOOL (CCmdTarget::*)(UINT)>(                                                  \
         static_cast<BOOL (ThisClass::*)(UINT)>(&ThisClass::memberFxn)))},

// Control notifications (WM_COMMAND with a notification code from a child control).
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                                               \
    {WM_COMMAND,  (UINT)(WORD)(wNotifyCode),                                                                 \
     (UINT)(id),  (UINT)(id),                                                                                \
     AfxSigCmd_v, static_cast<AFX_PMSG>(static_cast<void (ThisClass::*)()>(&ThisClass::memberFxn))},
// The handler is given the control's id but not the notification code, so different codes that
// need different treatment need separate entries.
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn)                                                 \
    {WM_COMMAND,                                                                                             \
     (UINT)(WORD)(wNotifyCode),                                                                              \
     (UINT)(id),                                                                                             \
     (UINT)(idLast),                                                                                         \
     AfxSigCmd_RANGE,                                                                                        \
     AfxMsgHandler(static_cast<void (CCmdTarget::*)(UINT)>(                                                  \
         static_cast<void (ThisClass::*)(UINT)>(&ThisClass::memberFxn)))},
// Handled by the control itself instead of its parent. The message is 0xBC00 + 0x0111 = 0xBD11,
// which fits the high word of the code passed to OnCmdMsg. The handler returns nothing, so the
// notification counts as handled.
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn)                                                           \
    {WM_REFLECT_BASE + WM_COMMAND,                                                                           \
     (UINT)(WORD)(wNotifyCode),                                                                              \
     0,                                                                                                      \
     0,                                                                                                      \
     AfxSigCmd_v,                                                                                            \
     static_cast<AFX_PMSG>(static_cast<void (ThisClass::*)()>(&ThisClass::memberFxn))},
// Matches as ON_CONTROL_REFLECT does, but the handler's BOOL decides: FALSE makes OnCmdMsg go on
// searching and, if nothing else takes it, report the notification as unhandled.
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn)                                                        \
    {WM_REFLECT_BASE + WM_COMMAND,                                                                           \
     (UINT)(WORD)(wNotifyCode),                                                                              \
     0,                                                                                                      \
     0,                                                                                                      \
     AfxSigCmd_b,                                                                                            \
     AfxMsgHandler(                                                                                          \
         static_cast<BOOL (CCmdTarget::*)()>(static_cast<BOOL (ThisClass::*)()>(&ThisClass::memberFxn)))},

// BN_CLICKED is 0, the same as CN_COMMAND, so this makes the same entry as ON_COMMAND for that id.
// If a map holds both, the first one wins.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
// Windows sends this and the two button focus codes only for buttons with the BS_NOTIFY style.
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
// Sent after the edit control has redrawn its changed text, whereas EN_UPDATE comes before the
// redraw. Setting the text from the handler can send the notification again.
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
// Reports that input was cut off at the text limit, so the text in the control is already the
// shortened one.
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_EN_HSCROLL(id, memberFxn) ON_CONTROL(EN_HSCROLL, id, memberFxn)
#define ON_EN_VSCROLL(id, memberFxn) ON_CONTROL(EN_VSCROLL, id, memberFxn)
// Entries are matched by number and id, not by kind of control: CBN_SELCHANGE and LBN_SELCHANGE
// are both 1, so the id has to identify the control.
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
// Follows the same order as for edit controls: CBN_EDITUPDATE comes before the new text is shown,
// CBN_EDITCHANGE after it.
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
// Tells that the user's choice is to be kept, while CBN_SELENDCANCEL tells that it is to be
// dropped; a selection change alone does not say which.
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)
// List boxes send selection and double-click codes only with the LBS_NOTIFY style; without it,
// these entries are not reached.
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(LBN_SETFOCUS, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(LBN_KILLFOCUS, id, memberFxn)
#define ON_LBN_SELCANCEL(id, memberFxn) ON_CONTROL(LBN_SELCANCEL, id, memberFxn)
// STN_CLICKED is 0 as well, so it matches like a plain command. Static controls send it only with
// the SS_NOTIFY style.
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)

// WM_NOTIFY from child controls; the code is stored in 16 bits, as it travels.
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                                                \
    {WM_NOTIFY,                                                                                              \
     (UINT)(WORD)(int)(wNotifyCode),                                                                         \
     (UINT)(id),                                                                                             \
     (UINT)(id),                                                                                             \
     AfxSigNotify_v,                                                                                         \
     AfxMsgHandler(static_cast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(                                      \
         static_cast<void (ThisClass::*)(NMHDR*, LRESULT*)>(&ThisClass::memberFxn)))},
// Notify codes are usually negative: NM_CLICK is -2 and is stored as 0xFFFE, which is also what
// OnCmdMsg gets from the low word. Without the cut to 16 bits, the entry would hold 0xFFFFFFFE and
// not match.
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)                                                  \
    {WM_NOTIFY,                                                                                              \
     (UINT)(WORD)(int)(wNotifyCode),                                                                         \
     (UINT)(id),                                                                                             \
     (UINT)(idLast),                                                                                         \
     AfxSigNotify_RANGE,                                                                                     \
     AfxMsgHandler(static_cast<void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(                                \
         static_cast<void (ThisClass::*)(UINT, NMHDR*, LRESULT*)>(&ThisClass::memberFxn)))},
// Passes the id as well as the notification, and the result decides whether the search goes on.
// The reply to the control goes separately through the LRESULT pointer.
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn)                                                             \
    {WM_NOTIFY,                                                                                              \
     (UINT)(WORD)(int)(wNotifyCode),                                                                         \
     (UINT)(id),                                                                                             \
     (UINT)(id),                                                                                             \
     AfxSigNotify_EX,                                                                                        \
     AfxMsgHandler(static_cast<BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(                                \
         static_cast<BOOL (ThisClass::*)(UINT, NMHDR*, LRESULT*)>(&ThisClass::memberFxn)))},
// Shares its signature with ON_NOTIFY_EX and differs just in the last id, so one handler can serve
// both kinds of entry.
#define ON_NOTIFY_EX_RANGE(wNotifyCode, id, idLast, memberFxn)                                               \
    {WM_NOTIFY,                                                                                              \
     (UINT)(WORD)(int)(wNotifyCode),                                                                         \
     (UINT)(id),                                                                                             \
     (UINT)(idLast),                                                                                         \
     AfxSigNotify_EX,                                                                                        \
     AfxMsgHandler(static_cast<BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(                                \
         static_cast<BOOL (ThisClass::*)(UINT, NMHDR*, LRESULT*)>(&ThisClass::memberFxn)))},
// The message is 0xBC00 + 0x004E = 0xBC4E. The id fields are 0 because the control handles its own
// notification and has no need to tell senders apart.
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                                                            \
    {WM_REFLECT_BASE + WM_NOTIFY,                                                                            \
     (UINT)(WORD)(int)(wNotifyCode),                                                                         \
     0,                                                                                                      \
     0,                                                                                                      \
     AfxSigNotify_v,                                                                                         \
     AfxMsgHandler(static_cast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(                                      \
         static_cast<void (ThisClass::*)(NMHDR*, LRESULT*)>(&ThisClass::memberFxn)))},
// Has its own signature without an id argument, unlike ON_NOTIFY_EX. A FALSE result leaves the
// notification unhandled unless a later entry or a base map takes it.
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn)                                                         \
    {WM_REFLECT_BASE + WM_NOTIFY,                                                                            \
     (UINT)(WORD)(int)(wNotifyCode),                                                                         \
     0,                                                                                                      \
     0,                                                                                                      \
     AfxSigNotify_b,                                                                                         \
     AfxMsgHandler(static_cast<BOOL (CCmdTarget::*)(NMHDR*, LRESULT*)>(                                      \
         static_cast<BOOL (ThisClass::*)(NMHDR*, LRESULT*)>(&ThisClass::memberFxn)))},
