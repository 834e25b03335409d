// The application framework: a single-document template builds frame, view and
// document by run-time class; commands go view, document, frame, application; menu
// items and bar controls are updated through CCmdUI; documents save and load.
#include "WindowTestIds.h"
#include "WindowTestSupport.h"

#include "platform/mfc/base/CArchive.h"
#include "platform/mfc/base/CArchiveException.h"
#include "platform/mfc/base/CException.h"
#include "platform/mfc/base/CFile.h"
#include "platform/mfc/window/CButton.h"
#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CCommandLineInfo.h"
#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CMenu.h"
#include "platform/mfc/window/CPaintDC.h"
#include "platform/mfc/window/CRecentFileList.h"
#include "platform/mfc/window/CScrollView.h"
#include "platform/mfc/window/CSingleDocTemplate.h"
#include "platform/mfc/window/CView.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Starts a small single-document application, sends it real window messages and checks which
// object answered. Command handlers append a tag to this shared list, so a test clears it, sends
// WM_COMMAND and reads who ran and how often. CRouteApp::Start must come before Frame, View or
// Doc, because those read the main window that Start creates. Tests that start the application
// also close its main frame, which removes the frame, view and document it built. The
// command-line, registry and scrolling tests do without that application.
std::vector<std::wstring> g_route;

class CRouteDoc : public CDocument
{
    DECLARE_DYNCREATE(CRouteDoc)
public:
    afx_msg void OnAllFour() { g_route.push_back(L"doc"); }
    afx_msg void OnDocFrameApp() { g_route.push_back(L"doc"); }
    // Touches the check mark only. Enable is not called, so the rule that greys commands without a
    // handler still applies to this item.
    afx_msg void OnUpdateChecked(CCmdUI* pCmdUI) { pCmdUI->SetCheck(1); }
    void Serialize(CArchive& ar) override
    {
        // One function serves both directions. The forced failure comes after the text has gone
        // into the archive, so the save breaks with data already written rather than before it
        // starts.
        if (ar.IsStoring()) {
            ar << m_text;
            if (m_failWhileSaving)
                AfxThrowArchiveException(CArchiveException::genericException);
        } else {
            ar >> m_text;
        }
    }
    // A single-document application keeps its document object for the next File New or Open, so
    // the old text has to be emptied here or it would carry over.
    void DeleteContents() override { m_text.Empty(); }
    CString m_text;
    bool m_failWhileSaving = false;
    DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CRouteDoc, CDocument)
BEGIN_MESSAGE_MAP(CRouteDoc, CDocument)
ON_COMMAND(ID_ALL_FOUR, OnAllFour)
ON_COMMAND(ID_DOC_FRAME_APP, OnDocFrameApp)
ON_UPDATE_COMMAND_UI(ID_CHECKED_BY_DOC, OnUpdateChecked)
END_MESSAGE_MAP()

class CRouteView : public CView
{
    DECLARE_DYNCREATE(CRouteView)
public:
    void OnDraw(CDC*) override { ++m_draws; }
    void OnInitialUpdate() override
    {
        ++m_initialUpdates;
        CView::OnInitialUpdate();
    }
    afx_msg void OnAllFour() { g_route.push_back(L"view"); }
    afx_msg void OnDisabled() { g_route.push_back(L"disabled ran"); }
    // The flag starts as FALSE, so the command is disabled until a test sets it. The same handler
    // decides for menu items, bar buttons and commands sent directly.
    afx_msg void OnUpdateDisabled(CCmdUI* pCmdUI) { pCmdUI->Enable(m_enableDisabled); }
    int m_draws = 0;
    int m_initialUpdates = 0;
    BOOL m_enableDisabled = FALSE;
    DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CRouteView, CView)
BEGIN_MESSAGE_MAP(CRouteView, CView)
ON_COMMAND(ID_ALL_FOUR, OnAllFour)
ON_COMMAND(ID_DISABLED_BY_VIEW, OnDisabled)
ON_UPDATE_COMMAND_UI(ID_DISABLED_BY_VIEW, OnUpdateDisabled)
END_MESSAGE_MAP()

// A bar of buttons kept up to date at idle time, as control bars are.
class CButtonBar : public CWnd
{
public:
    afx_msg LRESULT OnIdleUpdate(WPARAM wParam, LPARAM)
    {
        // The frame is the target of the update, so each button's ID is asked along the frame's
        // command route and not just in the bar. wParam says whether buttons without a handler are
        // to be disabled.
        if (CFrameWnd* pFrame = GetParentFrame())
            UpdateDialogControls(pFrame, BOOL(wParam));
        return 0;
    }
    afx_msg LRESULT OnSizeParent(WPARAM, LPARAM lParam)
    {
        // Takes a 30-pixel strip at the top of the free area.
        auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
        // The layout rectangle is the area still free, in the parent's client coordinates. A copy
        // is cut down to the strip, so the original still holds the full area when its top is
        // moved below.
        CRect r(layout->rect);
        r.bottom = r.top + 30;
        AfxRepositionWindow(layout, m_hWnd, &r);
        // Leaves the rest to the windows laid out afterwards. With a free area from 0 to 400 the
        // bar gets 0 to 30 and the view starts at 30; without this line the two would overlap.
        layout->rect.top += 30;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CButtonBar, CWnd)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdate)
ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
END_MESSAGE_MAP()

class CRouteFrame : public CFrameWnd
{
    DECLARE_DYNCREATE(CRouteFrame)
public:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        // The base class creates the view from the creation context, so it runs first. Returning
        // -1 makes the window creation fail.
        if (CFrameWnd::OnCreate(lpcs) == -1)
            return -1;
        // The size given here is provisional: the bar answers WM_SIZEPARENT with its own strip
        // when the frame lays itself out.
        m_bar.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, AFX_IDW_TOOLBAR);
        // Each button's control ID is a command ID. That is what lets the idle update find the
        // command's handlers and enable or disable the button; the coordinates are relative to the
        // bar.
        m_disabled.Create(L"D", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), &m_bar, ID_DISABLED_BY_VIEW);
        m_noHandler.Create(L"N", WS_CHILD | WS_VISIBLE, CRect(30, 0, 50, 20), &m_bar, ID_NO_HANDLER);
        m_allFour.Create(L"A", WS_CHILD | WS_VISIBLE, CRect(60, 0, 80, 20), &m_bar, ID_ALL_FOUR);
        return 0;
    }
    afx_msg void OnDocFrameApp() { g_route.push_back(L"frame"); }
    afx_msg void OnFrameApp() { g_route.push_back(L"frame"); }
    CButtonBar m_bar;
    CButton m_disabled;
    CButton m_noHandler;
    CButton m_allFour;
    DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CRouteFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CRouteFrame, CFrameWnd)
ON_WM_CREATE()
ON_COMMAND(ID_DOC_FRAME_APP, OnDocFrameApp)
ON_COMMAND(ID_FRAME_APP, OnFrameApp)
END_MESSAGE_MAP()

class CRouteApp : public CTestApp
{
public:
    // Mapped to three commands that earlier targets also handle. A tag of "app" for one of these
    // would mean that the command had passed those targets by.
    afx_msg void OnAllFour() { g_route.push_back(L"app"); }
    afx_msg void OnAppOnly() { g_route.push_back(L"app"); }
    BOOL Start()
    {
        // The application keeps the template and deletes it, so there is no delete here. The one
        // resource ID stands for the frame's menu, accelerators and document strings.
        AddDocTemplate(new CSingleDocTemplate(IDR_TESTDOC, RUNTIME_CLASS(CRouteDoc),
                                              RUNTIME_CLASS(CRouteFrame), RUNTIME_CLASS(CRouteView)));
        // A test has no WinMain to pass on a show command, so it is set by hand before the frame
        // is first shown.
        m_nCmdShow = SW_SHOWNORMAL;
        CCommandLineInfo info;  // no arguments: a new document
        return ProcessShellCommand(info);
    }
    // The cast is unchecked and relies on Start having made the frame. After the main window
    // closes this returns null, and View and Doc, which go through it, must not be called.
    CRouteFrame* Frame() const { return static_cast<CRouteFrame*>(m_pMainWnd); }
    CRouteView* View() const { return static_cast<CRouteView*>(Frame()->GetActiveView()); }
    CRouteDoc* Doc() const { return static_cast<CRouteDoc*>(Frame()->GetActiveDocument()); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRouteApp, CTestApp)
ON_COMMAND(ID_ALL_FOUR, OnAllFour)
ON_COMMAND(ID_DOC_FRAME_APP, OnAllFour)
ON_COMMAND(ID_FRAME_APP, OnAllFour)
ON_COMMAND(ID_APP_ONLY, OnAppOnly)
ON_COMMAND(ID_FILE_NEW, OnFileNew)
END_MESSAGE_MAP()

// Closes whatever the test left open, without prompts.
void CloseApp(CRouteApp& app)
{
    // The pointer is null if the application never started or the test has already closed the
    // frame; then only the message queue is left to clear.
    if (app.m_pMainWnd) {
        // An unmodified document closes without asking, whereas a modified one would put up the
        // save prompt.
        if (CDocument* pDoc = app.Frame()->GetActiveDocument())
            pDoc->SetModifiedFlag(FALSE);
        app.m_pMainWnd->SendMessage(WM_CLOSE);
    }
    PumpPending();
    // Closing the main frame posts a quit message, which the pump above picks up. The flag is
    // shared by the tests, so it is reset after pumping, not before.
    g_quitSeen = false;
}

CString TempPath(const wchar_t* name)
{
    // GetTempPathW returns a path that ends in a backslash, so the file name can be appended as it
    // is.
    wchar_t dir[MAX_PATH];
    ::GetTempPathW(MAX_PATH, dir);
    CString path = dir;
    path += name;
    return path;
}

}  // namespace

TEST(Framework, TemplateBuildsFrameViewAndDocumentFromRunTimeClasses)
{
    CRouteApp app;
    ASSERT_TRUE(app.Start());
    ASSERT_NE(app.m_pMainWnd, nullptr);
    CRouteFrame* pFrame = app.Frame();
    EXPECT_TRUE(pFrame->IsKindOf(RUNTIME_CLASS(CRouteFrame)));
    CRouteView* pView = app.View();
    ASSERT_NE(pView, nullptr);
    EXPECT_TRUE(pView->IsKindOf(RUNTIME_CLASS(CRouteView)));
    // The layout recognises the view by this ID and gives it whatever area the bars leave.
    EXPECT_EQ(pView->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    EXPECT_EQ(pView->GetParentFrame(), pFrame);
    CRouteDoc* pDoc = app.Doc();
    ASSERT_NE(pDoc, nullptr);
    EXPECT_TRUE(pDoc->IsKindOf(RUNTIME_CLASS(CRouteDoc)));
    EXPECT_EQ(pView->GetDocument(), pDoc);
    EXPECT_EQ(pView->m_initialUpdates, 1);
    EXPECT_TRUE(pFrame->IsWindowVisible());
    CString title;
    pFrame->GetWindowText(title);
    EXPECT_STREQ(title.GetString(), L"Untitled - Test");  // no document name in the template string

    // The bar takes its strip and the view fills the rest.
    CRect client;
    pFrame->GetClientRect(&client);
    CRect viewRect;
    pView->GetWindowRect(&viewRect);
    // GetWindowRect answers in screen coordinates; they must be turned into the frame's client
    // coordinates before they can be compared with the strip height of 30.
    pFrame->ScreenToClient(&viewRect);
    EXPECT_EQ(viewRect.top, 30);
    EXPECT_EQ(viewRect.bottom, client.bottom);

    // A second File New reuses document and frame.
    pDoc->m_text = L"old";
    app.OnFileNew();
    EXPECT_EQ(app.Frame(), pFrame);
    EXPECT_EQ(app.Doc(), pDoc);
    EXPECT_TRUE(pDoc->m_text.IsEmpty());
    CloseApp(app);
}

TEST(Framework, CommandsRouteViewDocumentFrameApplication)
{
    CRouteApp app;
    ASSERT_TRUE(app.Start());
    struct Case
    {
        UINT id;
        const wchar_t* handledBy;
    };
    // Each row names the first target on the route that maps the command. ID_DOC_FRAME_APP, for
    // example, has handlers in document, frame and application but none in the view, so "doc" is
    // expected.
    const Case cases[] = {
        {ID_ALL_FOUR, L"view"},
        {ID_DOC_FRAME_APP, L"doc"},
        {ID_FRAME_APP, L"frame"},
        {ID_APP_ONLY, L"app"},
    };
    for (const Case& c : cases) {
        g_route.clear();
        // A zero lParam and a zero high word in wParam mark this as a menu command and not a
        // control notification.
        app.m_pMainWnd->SendMessage(WM_COMMAND, c.id, 0);
        // Exactly one entry shows that routing stops at the first handler. It also has to hold
        // before the first element is read.
        ASSERT_EQ(g_route.size(), 1u) << c.id;
        EXPECT_EQ(g_route[0], c.handledBy) << c.id;
    }
    // A command disabled by its update handler does not run, even when sent.
    g_route.clear();
    app.m_pMainWnd->SendMessage(WM_COMMAND, ID_DISABLED_BY_VIEW, 0);
    EXPECT_TRUE(g_route.empty());
    app.View()->m_enableDisabled = TRUE;
    app.m_pMainWnd->SendMessage(WM_COMMAND, ID_DISABLED_BY_VIEW, 0);
    ASSERT_EQ(g_route.size(), 1u);
    EXPECT_EQ(g_route[0], L"disabled ran");
    CloseApp(app);
}

TEST(Framework, MenuItemsAreUpdatedThroughTheRouteBeforeTheyOpen)
{
    CRouteApp app;
    ASSERT_TRUE(app.Start());
    CMenu* pMenu = app.m_pMainWnd->GetMenu();
    ASSERT_NE(pMenu, nullptr);
    // Positions count from 0, so this is the second popup on the menu bar. The message below
    // passes the same position in the low word of lParam; FALSE in the high word means it is not
    // the system menu.
    CMenu* pTest = pMenu->GetSubMenu(1);
    ASSERT_NE(pTest, nullptr);
    app.m_pMainWnd->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(pTest->m_hMenu),
                                MAKELPARAM(1, FALSE));
    auto state = [&](UINT id) { return pTest->GetMenuState(id, MF_BYCOMMAND); };
    EXPECT_FALSE(state(ID_ALL_FOUR) & MF_GRAYED);
    EXPECT_FALSE(state(ID_DOC_FRAME_APP) & MF_GRAYED);
    EXPECT_TRUE(state(ID_DISABLED_BY_VIEW) & MF_GRAYED);
    EXPECT_TRUE(state(ID_NO_HANDLER) & MF_GRAYED);  // no handler anywhere on the route
    EXPECT_TRUE(state(ID_CHECKED_BY_DOC) & MF_CHECKED);
    EXPECT_TRUE(state(ID_CHECKED_BY_DOC) & MF_GRAYED);  // checked, but nothing runs it

    // The accelerator of a disabled command goes nowhere.
    g_route.clear();
    // The message is addressed to the view. Translation works up through the parent windows, and
    // so reaches the accelerator table of the frame.
    MSG msg = {app.View()->m_hWnd, WM_KEYDOWN, 'D', 0};
    BYTE keys[256] = {};
    // Accelerators read Ctrl from the thread's keyboard state and not from the message. The high
    // bit, 0x80, means that the key is down.
    keys[VK_CONTROL] = 0x80;
    ::SetKeyboardState(keys);
    EXPECT_TRUE(AfxPreTranslateMessage(&msg));  // translated by the frame's table
    msg.wParam = 'A';
    EXPECT_TRUE(AfxPreTranslateMessage(&msg));
    // Releases Ctrl again, as the state belongs to the thread and would otherwise affect later key
    // handling.
    BYTE none[256] = {};
    ::SetKeyboardState(none);
    PumpPending();
    // Both keys were translated but only one command ran: Ctrl+A reached the view's handler, and
    // Ctrl+D left no entry.
    const std::vector<std::wstring> ran = {L"view"};
    EXPECT_EQ(g_route, ran);
    CloseApp(app);
}

TEST(Framework, IdleTimeUpdatesEnableAndDisableBarControls)
{
    CRouteApp app;
    ASSERT_TRUE(app.Start());
    CRouteFrame* pFrame = app.Frame();
    EXPECT_TRUE(app.OnIdle(0));  // more idle work to do after the updates
    EXPECT_FALSE(pFrame->m_disabled.IsWindowEnabled());
    EXPECT_FALSE(pFrame->m_noHandler.IsWindowEnabled());
    EXPECT_TRUE(pFrame->m_allFour.IsWindowEnabled());
    app.View()->m_enableDisabled = TRUE;
    // Changing the flag does nothing to the button by itself; the next idle pass asks the update
    // handler again and enables it.
    app.OnIdle(0);
    EXPECT_TRUE(pFrame->m_disabled.IsWindowEnabled());
    EXPECT_FALSE(app.OnIdle(1));  // temporary objects freed, nothing more to do
    CloseApp(app);
}

TEST(Framework, ClosingTheMainFrameClosesTheDocumentAndEndsTheLoop)
{
    CRouteApp app;
    ASSERT_TRUE(app.Start());
    CRouteDoc* pDoc = app.Doc();
    // The modified flag is what makes WM_CLOSE ask about saving; m_nextAnswer supplies the reply.
    pDoc->SetModifiedFlag(TRUE);
    // Cancel at the save prompt keeps everything open.
    app.m_nextAnswer = IDCANCEL;
    app.m_pMainWnd->SendMessage(WM_CLOSE);
    ASSERT_NE(app.m_pMainWnd, nullptr);
    EXPECT_EQ(app.m_prompts.size(), 1u);
    // No: closes without saving; the frame and its view delete themselves.
    app.m_nextAnswer = IDNO;
    // The frame object is gone after the close, so its window handle is kept beforehand for the
    // IsWindow check.
    HWND hFrame = app.m_pMainWnd->m_hWnd;
    g_quitSeen = false;
    app.m_pMainWnd->SendMessage(WM_CLOSE);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_FALSE(::IsWindow(hFrame));
    // The quit message is seen only when the queue is read, so the flag can be tested only after
    // pumping.
    PumpPending();
    EXPECT_TRUE(g_quitSeen);
    g_quitSeen = false;
}

TEST(Framework, DocumentsSaveAndOpenAndAFailedSaveKeepsTheOldFile)
{
    CRouteApp app;
    ASSERT_TRUE(app.Start());
    CRouteDoc* pDoc = app.Doc();
    CString path = TempPath(L"kaviro-framework-test.tst");
    ::DeleteFileW(path.GetString());
    pDoc->m_text = L"first version";
    pDoc->SetModifiedFlag(TRUE);
    // A successful save clears the modified flag set just above.
    ASSERT_TRUE(pDoc->OnSaveDocument(path.GetString()));
    EXPECT_FALSE(pDoc->IsModified());

    // A save that fails half-way reports, and the file on disk is the first version.
    pDoc->m_text = L"second version";
    // Serialize now throws after writing "second version", so the unfinished output must not
    // replace the file that holds "first version".
    pDoc->m_failWhileSaving = true;
    app.m_prompts.clear();
    EXPECT_FALSE(pDoc->OnSaveDocument(path.GetString()));
    EXPECT_EQ(app.m_prompts.size(), 1u);
    pDoc->m_failWhileSaving = false;

    // Opening through the application reuses the document and names it after the file.
    pDoc->SetModifiedFlag(FALSE);
    CDocument* pOpened = app.OpenDocumentFile(path.GetString());
    ASSERT_EQ(pOpened, pDoc);
    // The document held "second version" in memory, so this text can only have come from the file.
    // It proves both that the file survived the failed save and that loading works.
    EXPECT_STREQ(pDoc->m_text.GetString(), L"first version");
    EXPECT_STREQ(pDoc->GetTitle().GetString(), L"kaviro-framework-test.tst");
    CString title;
    app.m_pMainWnd->GetWindowText(title);
    EXPECT_STREQ(title.GetString(), L"kaviro-framework-test.tst - Test");

    // A missing file reports and leaves the open document as it was.
    app.m_prompts.clear();
    // The failure has to be noticed before the contents are deleted, or the text checked below
    // would be empty.
    EXPECT_EQ(app.OpenDocumentFile(TempPath(L"kaviro-no-such-file.tst").GetString()), nullptr);
    EXPECT_EQ(app.m_prompts.size(), 1u);
    EXPECT_STREQ(pDoc->m_text.GetString(), L"first version");
    CloseApp(app);
    ::DeleteFileW(path.GetString());
}

TEST(CommandLine, ArgumentsBecomeShellCommands)
{
    struct Case
    {
        std::vector<const wchar_t*> args;  // flags without their '/' or '-'
        // Runs parallel to args: entry i says whether argument i was a flag.
        std::vector<bool> flags;
        int command;
        const wchar_t* file;
    };
    // For "p" and "book.pdf" the flag sets FilePrint and the name is then stored without turning
    // the command into FileOpen. In the last row the unknown flag changes nothing, the first name
    // selects FileOpen, and the second name does not replace it.
    const Case cases[] = {
        {{}, {}, CCommandLineInfo::FileNew, L""},
        {{L"book.pdf"}, {false}, CCommandLineInfo::FileOpen, L"book.pdf"},
        {{L"p", L"book.pdf"}, {true, false}, CCommandLineInfo::FilePrint, L"book.pdf"},
        {{L"Unregister"}, {true}, CCommandLineInfo::AppUnregister, L""},
        {{L"unknown", L"a.pdf", L"b.pdf"}, {true, false, false}, CCommandLineInfo::FileOpen, L"a.pdf"},
    };
    for (const Case& c : cases) {
        CCommandLineInfo info;
        // The last parameter is true for the final argument only: with three arguments, when i is
        // 2. The first row has none, so the object keeps its initial FileNew.
        for (size_t i = 0; i < c.args.size(); ++i)
            info.ParseParam(c.args[i], c.flags[i], i + 1 == c.args.size());
        EXPECT_EQ(info.m_nShellCommand, c.command);
        EXPECT_STREQ(info.m_strFileName.GetString(), c.file);
    }
}

TEST(Profile, RegistrySettingsRoundTripAndTheRecentFileList)
{
    CTestApp app;
    // Must precede the profile calls, which would otherwise use an INI file instead of the
    // registry.
    app.SetRegistryKey(L"KaviroTests");
    // Returns the default because nothing is stored yet. This depends on the section being deleted
    // at the end of the test, since registry values outlast the process.
    EXPECT_EQ(app.GetProfileInt(L"Settings", L"Zoom", 100), 100u);
    EXPECT_TRUE(app.WriteProfileInt(L"Settings", L"Zoom", 150));
    EXPECT_EQ(app.GetProfileInt(L"Settings", L"Zoom", 100), 150u);
    EXPECT_TRUE(app.WriteProfileString(L"Settings", L"Skin", L"blue"));
    EXPECT_STREQ(app.GetProfileString(L"Settings", L"Skin").GetString(), L"blue");
    // Contains a zero byte and values above 0x7F, which would be cut short or changed if the data
    // were handled as text.
    BYTE data[] = {0, 1, 0xFE, 0xFF};
    EXPECT_TRUE(app.WriteProfileBinary(L"Settings", L"Blob", data, sizeof(data)));
    LPBYTE got = nullptr;
    UINT n = 0;
    // On success the buffer is allocated for the caller, who must release it with delete[].
    ASSERT_TRUE(app.GetProfileBinary(L"Settings", L"Blob", &got, &n));
    ASSERT_EQ(n, sizeof(data));
    EXPECT_EQ(std::memcmp(got, data, n), 0);
    delete[] got;
    EXPECT_TRUE(app.WriteProfileString(L"Settings", L"Skin", nullptr));  // deletes the entry
    EXPECT_STREQ(app.GetProfileString(L"Settings", L"Skin", L"none").GetString(), L"none");

    // The list holds three entries. After the four additions below it goes from a to b, a, then A,
    // b, then c, A, b: names are compared without regard to case, and the newest spelling is kept.
    app.LoadStdProfileSettings(3);
    ASSERT_NE(app.m_pRecentFileList, nullptr);
    app.AddToRecentFileList(L"C:\\a.pdf");
    app.AddToRecentFileList(L"C:\\b.pdf");
    app.AddToRecentFileList(L"C:\\A.PDF");  // the same file moves to the top
    app.AddToRecentFileList(L"C:\\c.pdf");
    CRecentFileList& mru = *app.m_pRecentFileList;
    EXPECT_STREQ(mru[0].GetString(), L"C:\\c.pdf");
    EXPECT_STREQ(mru[1].GetString(), L"C:\\A.PDF");
    EXPECT_STREQ(mru[2].GetString(), L"C:\\b.pdf");
    app.SaveStdProfileSettings();
    EXPECT_STREQ(app.GetProfileString(L"Recent File List", L"File1").GetString(), L"C:\\c.pdf");
    EXPECT_TRUE(app.WriteProfileString(L"Settings", nullptr, nullptr));  // deletes the section
    // The default of 7 differs from the stored 150, so getting it back shows that the value went
    // with its section.
    EXPECT_EQ(app.GetProfileInt(L"Settings", L"Zoom", 7), 7u);
    app.WriteProfileString(L"Recent File List", nullptr, nullptr);
}

namespace {

// OnDraw is pure virtual in CView, so an empty override is needed before a view can be created.
class CPageView : public CScrollView
{
public:
    void OnDraw(CDC*) override {}
};

}  // namespace

TEST(ScrollView, ScrollsWithinTheTotalSizeAndShiftsTheOrigin)
{
    CTestApp app;
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 400, nullptr,
                              nullptr));
    auto* pView = new CPageView;  // deletes itself with its window
    ASSERT_TRUE(pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), &host, 1));
    // In MM_TEXT one logical unit is one pixel. The 1000 by 800 page exceeds the 200 by 200 window
    // in both directions, so both scroll bars are needed.
    pView->SetScrollSizes(MM_TEXT, CSize(1000, 800));
    CRect client;
    pView->GetClientRect(&client);
    EXPECT_LT(client.Width(), 200);  // both bars take their room
    EXPECT_EQ(pView->GetScrollPosition(), CPoint(0, 0));

    EXPECT_TRUE(pView->OnScrollBy(CSize(0, 300)));
    EXPECT_EQ(pView->GetScrollPosition(), CPoint(0, 300));
    CClientDC dc(pView);
    // Moves the origin up by the scroll position, so that logical y 300 lands on device y 0 and
    // OnDraw can use page coordinates throughout.
    pView->OnPrepareDC(&dc);
    EXPECT_EQ(dc.GetViewportOrg(), CPoint(0, -300));

    // Past the end: stops where the last page shows.
    pView->ScrollToPosition(CPoint(5000, 5000));
    // The limit is the page size minus the client size. A client 180 wide would stop at 820; it is
    // calculated because the scroll bar width depends on the system.
    EXPECT_EQ(pView->GetScrollPosition(), CPoint(1000 - client.Width(), 800 - client.Height()));
    EXPECT_FALSE(pView->OnScrollBy(CSize(10, 10)));  // already at the end
    // The low byte carries the horizontal scroll code and the high byte the vertical one, so this
    // single call returns both directions to 0.
    pView->OnScroll(MAKEWORD(SB_TOP, SB_TOP), 0);
    EXPECT_EQ(pView->GetScrollPosition(), CPoint(0, 0));
    host.DestroyWindow();
}
