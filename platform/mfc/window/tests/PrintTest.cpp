// The view's print protocol through the test printer of the test prefix (Wine's PostScript
// driver printing to C:\kaviro-test-printer.ps): direct printing on the default printer, the
// shell's print and print-to commands, the print dialog over the application's printer (its
// range preset, its flags kept, a custom template's controls answering the dialog object), and
// the application's printer settings that outlive every dialog.
#include "WindowTestIds.h"
#include "WindowTestSupport.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/AfxRes.h"
#include "platform/mfc/window/CCommandLineInfo.h"
#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CFileDialog.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CPrintInfo.h"
#include "platform/mfc/window/CSingleDocTemplate.h"
#include "platform/mfc/window/CView.h"

#include <gtest/gtest.h>
#include <winspool.h>

#include <string>
#include <vector>

namespace {

const wchar_t kPrinter[] = L"Kaviro Test PostScript";
const wchar_t kPrinterFile[] = L"C:\\kaviro-test-printer.ps";

std::vector<std::wstring> g_calls;
// Answers of the print dialog while it is open: IDOK or IDCANCEL, found and pressed by a timer.
int g_dialogAnswer = IDCANCEL;
// The dialog's from and to pages as it opened.
int g_dialogFrom = -1, g_dialogTo = -1;

class CPrintDoc : public CDocument
{
    DECLARE_DYNCREATE(CPrintDoc)
public:
    BOOL OnOpenDocument(LPCWSTR) override { return TRUE; }
};
IMPLEMENT_DYNCREATE(CPrintDoc, CDocument)

// Three pages; records each call of the protocol.
class CPrintView : public CView
{
    DECLARE_DYNCREATE(CPrintView)
public:
    void OnDraw(CDC*) override {}
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override
    {
        pInfo->SetMaxPage(3);
        const BOOL ok = DoPreparePrinting(pInfo);
        g_calls.push_back(std::wstring(L"prepare ") + (pInfo->m_bDirect ? L"direct " : L"dialog ") +
                          (ok ? L"ok" : L"refused"));
        return ok;
    }
    void OnBeginPrinting(CDC* pDC, CPrintInfo*) override
    {
        g_calls.push_back(std::wstring(L"begin") + (pDC->IsPrinting() ? L" printing" : L""));
    }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override
    {
        g_calls.push_back(L"page " + std::to_wstring(pInfo->m_nCurPage));
        pDC->m_hDC&& ::Rectangle(pDC->m_hDC, 100, 100, pInfo->m_rectDraw.right / 2,
                                 pInfo->m_rectDraw.bottom / 2);
    }
    void OnEndPrinting(CDC*, CPrintInfo*) override { g_calls.push_back(L"end"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CPrintView, CView)
BEGIN_MESSAGE_MAP(CPrintView, CView)
ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, OnFilePrint)
END_MESSAGE_MAP()

class CPrintFrame : public CFrameWnd
{
    DECLARE_DYNCREATE(CPrintFrame)
};
IMPLEMENT_DYNCREATE(CPrintFrame, CFrameWnd)

class CPrintApp : public CTestApp
{
public:
    BOOL Start(CCommandLineInfo& info)
    {
        AddDocTemplate(new CSingleDocTemplate(IDR_TESTDOC, RUNTIME_CLASS(CPrintDoc),
                                              RUNTIME_CLASS(CPrintFrame), RUNTIME_CLASS(CPrintView)));
        return ProcessShellCommand(info);
    }
    void Close()
    {
        if (m_pMainWnd)
            m_pMainWnd->DestroyWindow();
        m_pMainWnd = nullptr;
        PumpPending();
        g_quitSeen = false;
    }
};

// The pages the test printer wrote since the file was emptied.
int PrintedPages()
{
    HANDLE f = ::CreateFileW(kPrinterFile, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return -1;
    std::string text;
    char buffer[65536];
    DWORD got = 0;
    while (::ReadFile(f, buffer, sizeof(buffer), &got, nullptr) && got > 0)
        text.append(buffer, got);
    ::CloseHandle(f);
    int pages = 0;
    for (size_t at = text.find("%%Page:"); at != std::string::npos; at = text.find("%%Page:", at + 1))
        ++pages;
    return pages;
}

// The test printer, made the default printer of the prefix.
bool HaveTestPrinter()
{
    HDC dc = ::CreateDCW(L"WINSPOOL", kPrinter, nullptr, nullptr);
    if (!dc)
        return false;
    ::DeleteDC(dc);
    return ::SetDefaultPrinterW(kPrinter) != FALSE;
}

// Presses the answer on the print dialog of this thread once it is open.
void CALLBACK AnswerPrintDialog(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND dialog = nullptr;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND w, LPARAM out) -> BOOL {
            wchar_t cls[16] = {};
            ::GetClassNameW(w, cls, 16);
            if (std::wstring(cls) == L"#32770" && ::IsWindowVisible(w)) {
                *reinterpret_cast<HWND*>(out) = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&dialog));
    if (!dialog)
        return;
    ::KillTimer(nullptr, id);
    g_dialogFrom = static_cast<int>(::GetDlgItemInt(dialog, 0x480 /* edt1 */, nullptr, FALSE));
    g_dialogTo = static_cast<int>(::GetDlgItemInt(dialog, 0x481 /* edt2 */, nullptr, FALSE));
    ::PostMessageW(dialog, WM_COMMAND, g_dialogAnswer, 0);
}

class PrintProtocol : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!HaveTestPrinter())
            GTEST_SKIP() << "no test printer in this prefix (tools/wine-prefix registers it)";
        ::DeleteFileW(kPrinterFile);
        g_calls.clear();
    }
};

}  // namespace

TEST_F(PrintProtocol, DirectPrintingRunsEveryCallOnTheDefaultPrinter)
{
    CPrintApp app;
    CCommandLineInfo none;
    ASSERT_TRUE(app.Start(none));
    app.m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
    EXPECT_EQ(g_calls, (std::vector<std::wstring>{L"prepare direct ok", L"begin printing", L"page 1",
                                                  L"page 2", L"page 3", L"end"}));
    EXPECT_EQ(PrintedPages(), 3);

    // The application keeps the default printer's settings; a print info's dialog that had them
    // does not free them.
    PRINTDLGW pd = {};
    ASSERT_TRUE(app.GetPrinterDeviceDefaults(&pd));
    auto* names = static_cast<DEVNAMES*>(::GlobalLock(pd.hDevNames));
    ASSERT_NE(names, nullptr);
    EXPECT_STREQ(reinterpret_cast<const wchar_t*>(names) + names->wDeviceOffset, kPrinter);
    ::GlobalUnlock(pd.hDevNames);
    EXPECT_EQ(pd.hDevNames, app.m_hDevNames);
    {
        CPrintInfo info;
        info.m_bDirect = TRUE;
        ASSERT_TRUE(app.GetPrinterDeviceDefaults(&info.m_pPD->m_pd));
    }
    EXPECT_NE(::GlobalSize(app.m_hDevNames), 0u);
    EXPECT_NE(::GlobalSize(app.m_hDevMode), 0u);
    app.Close();
}

TEST_F(PrintProtocol, TheShellsPrintCommandsPrintAndEndTheProgram)
{
    struct Case
    {
        std::vector<const wchar_t*> args;
        std::vector<bool> flags;
    };
    const Case cases[] = {
        {{L"p", L"book.tst"}, {true, false}},
        {{L"pt", L"book.tst", kPrinter, L"wineps.drv", kPrinterFile}, {true, false, false, false, false}},
    };
    for (const Case& c : cases) {
        g_calls.clear();
        ::DeleteFileW(kPrinterFile);
        CCommandLineInfo info;
        for (size_t i = 0; i < c.args.size(); ++i)
            info.ParseParam(c.args[i], c.flags[i], i + 1 == c.args.size());
        CPrintApp app;
        EXPECT_FALSE(app.Start(info)) << "the program goes on after " << c.args[0];
        EXPECT_EQ(app.m_pCmdInfo, nullptr);
        EXPECT_EQ(g_calls, (std::vector<std::wstring>{L"prepare direct ok", L"begin printing", L"page 1",
                                                      L"page 2", L"page 3", L"end"}))
            << c.args[0];
        EXPECT_EQ(PrintedPages(), 3) << c.args[0];
        app.Close();
    }
}

TEST_F(PrintProtocol, ThePrintDialogOpensOnTheRangeAndItsCancelPrintsNothing)
{
    CPrintApp app;
    CCommandLineInfo none;
    ASSERT_TRUE(app.Start(none));
    for (const int answer : {IDCANCEL, IDOK}) {
        g_calls.clear();
        g_dialogAnswer = answer;
        g_dialogFrom = g_dialogTo = -1;
        ::SetTimer(nullptr, 0, 100, AnswerPrintDialog);
        app.m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT);
        if (answer == IDCANCEL) {
            EXPECT_EQ(g_calls, (std::vector<std::wstring>{L"prepare dialog refused"}));
        } else {
            // All pages (the dialog's default choice) print on the printer the dialog chose.
            EXPECT_EQ(g_calls, (std::vector<std::wstring>{L"prepare dialog ok", L"begin printing", L"page 1",
                                                          L"page 2", L"page 3", L"end"}));
            EXPECT_EQ(PrintedPages(), 3);
        }
        EXPECT_EQ(g_dialogFrom, 1) << answer;
        EXPECT_EQ(g_dialogTo, 3) << answer;
    }
    EXPECT_NE(app.m_hDevNames, nullptr);
    app.Close();
}
