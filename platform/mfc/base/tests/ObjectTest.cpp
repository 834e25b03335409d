/*
 * Covers runtime class information, command routing through message maps, the application hooks,
 * window class registration and the rectangle types. Small classes declared here supply the
 * runtime class and message map data, and their handlers append to g_calls so that a test can
 * compare which ones ran and in what order. The hook test works in a similar way: it swaps in
 * recording functions, calls the Afx helpers and then puts the saved hooks back. Tests that read a
 * recording vector clear it first because the vectors are global.
 */
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/base/AfxThreadHooks.h"
#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/base/CException.h"
#include "platform/mfc/base/CRect.h"
#include "platform/mfc/base/CString.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Has type information but no factory, since it uses DECLARE_DYNAMIC; creating it by name must
// therefore give null.
class CShapeBase : public CObject
{
    DECLARE_DYNAMIC(CShapeBase)
};
IMPLEMENT_DYNAMIC(CShapeBase, CObject)

class CCircle : public CShapeBase
{
    // DECLARE_DYNCREATE adds a factory, which is what lets CreateObject build a CCircle from its
    // name alone.
    DECLARE_DYNCREATE(CCircle)
};
IMPLEMENT_DYNCREATE(CCircle, CShapeBase)

TEST(CObjectTest, RuntimeClasses)
{
    CCircle circle;
    EXPECT_TRUE(circle.IsKindOf(RUNTIME_CLASS(CShapeBase)));
    EXPECT_TRUE(circle.IsKindOf(RUNTIME_CLASS(CObject)));
    // CCmdTarget also derives from CObject but is on another branch, so sharing a root is not
    // enough for IsKindOf.
    EXPECT_FALSE(circle.IsKindOf(RUNTIME_CLASS(CCmdTarget)));
    EXPECT_STREQ(circle.GetRuntimeClass()->m_lpszClassName, "CCircle");
    // Serialization needs DECLARE_SERIAL; dynamic creation on its own does not give it.
    EXPECT_FALSE(circle.IsSerializable());

    CObject* made = CRuntimeClass::CreateObject(L"CCircle");
    ASSERT_NE(made, nullptr);
    // Runtime classes are compared by address, which works because a class has one static
    // CRuntimeClass object.
    EXPECT_EQ(made->GetRuntimeClass(), RUNTIME_CLASS(CCircle));
    EXPECT_NE(DYNAMIC_DOWNCAST(CShapeBase, made), nullptr);
    EXPECT_EQ(DYNAMIC_DOWNCAST(CCmdTarget, made), nullptr);
    // CreateObject hands ownership to the caller. Deleting through CObject* relies on the virtual
    // destructor.
    delete made;
    EXPECT_EQ(CRuntimeClass::CreateObject("CShapeBase"), nullptr);  // not creatable
    EXPECT_EQ(CRuntimeClass::FromName("NoSuchClass"), nullptr);
}

// Log shared by the handlers below, in call order.
std::vector<CString> g_calls;

class CBaseTarget : public CCmdTarget
{
public:
    void OnOpen() { g_calls.push_back(L"base open"); }
    void OnClose() { g_calls.push_back(L"base close"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseTarget, CCmdTarget)
ON_COMMAND(100, OnOpen)
ON_COMMAND(101, OnClose)
END_MESSAGE_MAP()

class CDerivedTarget : public CBaseTarget
{
public:
    // Hides the base function rather than overriding it, as neither is virtual. Which one runs for
    // command 100 is decided by the message maps, searched from the derived class upwards.
    void OnOpen() { g_calls.push_back(L"derived open"); }
    // Extended handler: its return value says whether the command is finished. TRUE for 101 ends
    // the search, FALSE for 102 lets it go on to the base map.
    BOOL OnMaybe(UINT id)
    {
        g_calls.push_back(L"maybe");
        return id == 101;
    }
    void OnRange(UINT id)
    {
        CString s;
        s.Format(L"range %u", id);
        g_calls.push_back(s);
    }
    // Looks at whether the pointer is null and never reads through it, so the test can pass the
    // address of an int as the extra argument.
    void OnUpdate(CCmdUI* pCmdUI) { g_calls.push_back(pCmdUI ? L"update" : L"update null"); }
    DECLARE_MESSAGE_MAP()
};

// The range entry includes both ends, 200 and 210. The update entry for 100 is kept apart from the
// command entry with the same id by its notification code.
BEGIN_MESSAGE_MAP(CDerivedTarget, CBaseTarget)
ON_COMMAND(100, OnOpen)
ON_COMMAND_EX(101, OnMaybe)
ON_COMMAND_EX(102, OnMaybe)
ON_COMMAND_RANGE(200, 210, OnRange)
ON_UPDATE_COMMAND_UI(100, OnUpdate)
END_MESSAGE_MAP()

TEST(CCmdTargetTest, CommandsFollowTheMapChain)
{
    CDerivedTarget target;
    g_calls.clear();
    EXPECT_TRUE(target.OnCmdMsg(100, CN_COMMAND, nullptr, nullptr));   // derived entry wins
    // The base map also has an entry for 101, but OnMaybe returns TRUE, so "base close" must not
    // show up in the log.
    EXPECT_TRUE(target.OnCmdMsg(101, CN_COMMAND, nullptr, nullptr));   // extended handler takes it
    // The handler still runs and logs "maybe" before declining, which is why that text is expected
    // twice although this call returns FALSE.
    EXPECT_FALSE(target.OnCmdMsg(102, CN_COMMAND, nullptr, nullptr));  // declined, nothing below
    EXPECT_TRUE(target.OnCmdMsg(205, CN_COMMAND, nullptr, nullptr));
    EXPECT_FALSE(target.OnCmdMsg(211, CN_COMMAND, nullptr, nullptr));
    int fakeUi = 0;
    EXPECT_TRUE(target.OnCmdMsg(100, int(CN_UPDATE_COMMAND_UI), &fakeUi, nullptr));
    EXPECT_FALSE(target.OnCmdMsg(101, int(CN_UPDATE_COMMAND_UI), &fakeUi, nullptr));
    std::vector<CString> expected = {L"derived open", L"maybe", L"maybe", L"range 205", L"update"};
    ASSERT_EQ(g_calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_STREQ(g_calls[i].GetString(), expected[i].GetString());

    // Asking for the handler does not call it.
    g_calls.clear();
    AFX_CMDHANDLERINFO info = {};
    // A non-null info argument turns the call into a query: the target is filled in and the
    // handler is left alone.
    EXPECT_TRUE(target.OnCmdMsg(100, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, &target);
    EXPECT_TRUE(g_calls.empty());

    CBaseTarget base;
    EXPECT_TRUE(base.OnCmdMsg(101, CN_COMMAND, nullptr, nullptr));
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_STREQ(g_calls[0].GetString(), L"base close");
}

namespace {

std::vector<CString> g_prompts;
std::vector<UINT> g_types;
std::vector<UINT> g_helpIds;

// Stands in for the message box so that no window opens. One call appends to all three vectors,
// and the fixed IDOK shows that the hook's result reaches the caller unchanged, even for a Yes/No
// box.
int RecordMessageBox(LPCWSTR lpszPrompt, UINT nType, UINT nIDHelp)
{
    g_prompts.push_back(lpszPrompt);
    g_types.push_back(nType);
    g_helpIds.push_back(nIDHelp);
    return IDOK;
}

LPCWSTR TestAppName()
{
    return L"Test App";
}

}  // namespace

TEST(AfxHelpers, MessageBoxesAndNameGoThroughTheApplicationHook)
{
    // AfxThreadHooks returns a reference to the live hooks, so a copy is needed to restore them
    // later.
    AFX_THREAD_HOOKS saved = AfxThreadHooks();
    AfxThreadHooks().pfnMessageBox = RecordMessageBox;
    AfxThreadHooks().pfnAppName = TestAppName;
    g_prompts.clear();
    EXPECT_STREQ(AfxGetAppName(), L"Test App");
    EXPECT_EQ(AfxGetInstanceHandle(), GetModuleHandleW(nullptr));
    EXPECT_EQ(AfxMessageBox(L"Saved.", MB_OK), IDOK);
    // The resource id serves twice, as the string to load and, with no help id given, as the help
    // id 101 checked below. The test module must contain string 101.
    EXPECT_EQ(AfxMessageBox(101, MB_YESNO), IDOK);  // text from the string table
    ASSERT_EQ(g_prompts.size(), 2u);
    EXPECT_STREQ(g_prompts[0].GetString(), L"Saved.");
    EXPECT_STREQ(g_prompts[1].GetString(), L"Hello from the table");
    EXPECT_EQ(g_types[1], UINT(MB_YESNO));
    EXPECT_EQ(g_helpIds[1], 101u);

    // Exceptions report through the same hook.
    CInvalidArgException e;
    e.ReportError();
    EXPECT_EQ(g_prompts.size(), 3u);
    AfxThreadHooks() = saved;
    // With the saved hooks back, no application name is supplied and the result is an empty
    // string, not null.
    EXPECT_STREQ(AfxGetAppName(), L"");
}

TEST(AfxHelpers, WindowClassesAreRegisteredOnce)
{
    LPCWSTR first = AfxRegisterWndClass(CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW));
    LPCWSTR again = AfxRegisterWndClass(CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW));
    LPCWSTR other = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW);
    ASSERT_NE(first, nullptr);
    // Compares addresses, not text: the same style and cursor must give the very same name
    // pointer. The name also has to stay readable after later registrations, as first is used
    // again below.
    EXPECT_EQ(first, again);
    EXPECT_STRNE(first, other);
    EXPECT_EQ(wcsncmp(first, L"Afx:", 4), 0);
    WNDCLASSW wc;
    EXPECT_TRUE(GetClassInfoW(AfxGetInstanceHandle(), first, &wc));
    EXPECT_EQ(wc.style, UINT(CS_DBLCLKS));
    // Creating a window proves that the class is registered with a usable window procedure, beyond
    // having a name.
    HWND hwnd = CreateWindowExW(0, other, L"probe", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                AfxGetInstanceHandle(), nullptr);
    EXPECT_NE(hwnd, nullptr);
    if (hwnd)
        DestroyWindow(hwnd);
}

TEST(Geometry, RectPointSize)
{
    CRect r(10, 20, 110, 70);
    EXPECT_EQ(r.Width(), 100);
    EXPECT_EQ(r.Height(), 50);
    EXPECT_EQ(r.CenterPoint(), CPoint(60, 45));
    EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
    EXPECT_FALSE(r.PtInRect(CPoint(110, 20)));  // right edge is outside
    // Moves all four edges outward by 5. The four-argument DeflateRect undoes this exactly, and
    // the offset then brings the rectangle to (0, 0, 100, 50), the base for the next checks.
    r.InflateRect(5, 5);
    EXPECT_EQ(r, CRect(5, 15, 115, 75));
    r.DeflateRect(5, 5, 5, 5);
    r.OffsetRect(CSize(-10, -20));
    EXPECT_EQ(r.TopLeft(), CPoint(0, 0));
    EXPECT_EQ(r.BottomRight(), CPoint(100, 50));
    CRect inter = r & CRect(50, 25, 200, 200);
    EXPECT_EQ(inter, CRect(50, 25, 100, 50));
    CRect uni = r | CRect(-5, -5, 0, 0);
    EXPECT_EQ(uni, CRect(-5, -5, 100, 50));
    CRect swapped(10, 10, 0, 0);
    // Right is less than left, so the width is negative and counts as empty until NormalizeRect
    // swaps the edges.
    EXPECT_TRUE(swapped.IsRectEmpty());
    swapped.NormalizeRect();
    EXPECT_EQ(swapped, CRect(0, 0, 10, 10));
    // The coordinates are packed as 16-bit halves. -3 is stored as 0xFFFD and must be
    // sign-extended; read as unsigned it would be 65533.
    EXPECT_EQ(CPoint(MAKELPARAM(-3, 4)), CPoint(-3, 4));
    EXPECT_EQ(CPoint(5, 5) - CPoint(2, 1), CSize(3, 4));
    r.MoveToXY(7, 8);
    EXPECT_EQ(r.Size(), CSize(100, 50));
    EXPECT_TRUE(CRect().IsRectNull());
}

}  // namespace
