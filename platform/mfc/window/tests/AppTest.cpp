// The application object: the one instance behind AfxGetApp, message boxes through
// DoMessageBox, the main thread, wait cursors.
#include "WindowTestSupport.h"

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/base/CException.h"
#include "platform/mfc/window/CWaitCursor.h"

#include <gtest/gtest.h>

TEST(Application, IsTheMainThreadAndTakesEveryMessageBox)
{
    {
        CTestApp app;
        EXPECT_EQ(AfxGetApp(), &app);
        EXPECT_EQ(AfxGetThread(), &app);
        EXPECT_STREQ(AfxGetAppName(), L"Test App");
        EXPECT_EQ(AfxGetInstanceHandle(), GetModuleHandleW(nullptr));
        EXPECT_STREQ(app.m_pszExeName, L"kv_mfc_window_tests");
        EXPECT_EQ(AfxMessageBox(L"Saved.", MB_OK), IDOK);
        EXPECT_EQ(AfxMessageBox(101, MB_YESNO), IDOK);  // text from the string table
        ASSERT_EQ(app.m_prompts.size(), 2u);
        EXPECT_STREQ(app.m_prompts[0].GetString(), L"Saved.");
        EXPECT_STREQ(app.m_prompts[1].GetString(), L"Hello from the table");
        EXPECT_EQ(app.m_types[1], UINT(MB_YESNO));
        EXPECT_EQ(app.m_helpIds[1], 101u);
        // Exceptions report through the same hook.
        CInvalidArgException e;
        e.ReportError();
        EXPECT_EQ(app.m_prompts.size(), 3u);
        // Nested wait cursors end together.
        {
            CWaitCursor outer;
            {
                CWaitCursor inner;
            }
            EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_WAIT));
        }
        EXPECT_NE(::GetCursor(), ::LoadCursorW(nullptr, IDC_WAIT));
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
    EXPECT_STREQ(AfxGetAppName(), L"");
}

TEST(Application, RunEndsAtOnceWithoutAMainWindow)
{
    CTestApp app;
    EXPECT_EQ(app.Run(), 0);
}
