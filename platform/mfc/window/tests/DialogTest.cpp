// Dialogs: modal loops with pre-translation, data exchange both ways, validation that
// keeps the dialog open and the data unchanged, modeless dialogs.
#include "WindowTestIds.h"
#include "WindowTestSupport.h"

#include "platform/mfc/window/AfxDDX.h"
#include "platform/mfc/window/CDialogEx.h"
#include "platform/mfc/window/CDialogTemplate.h"
#include "platform/mfc/window/CEdit.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A message from the range reserved for applications, so it does not collide with system messages
// or those of the dialog's controls.
const UINT WM_RUN_SCRIPT = WM_APP + 40;

// The person dialog; a test script runs in its modal loop once it is shown.
class CPersonDlg : public CDialogEx
{
public:
    explicit CPersonDlg(CWnd* pParent = nullptr) : CDialogEx(IDD_PERSON, pParent) {}

    // Runs in both directions: pDX decides whether variables fill the controls or controls fill
    // the variables. Each DDV call directly follows the DDX call for its field, as the check
    // refers to the control exchanged last.
    void DoDataExchange(CDataExchange* pDX) override
    {
        CDialogEx::DoDataExchange(pDX);
        DDX_Control(pDX, IDC_NAME, m_nameEdit);
        DDX_Text(pDX, IDC_NAME, m_name);
        DDV_MaxChars(pDX, m_name, 20);
        DDX_Text(pDX, IDC_AGE, m_age);
        DDV_MinMaxInt(pDX, m_age, 0, 150);
        DDX_Check(pDX, IDC_BOLD, m_bold);
    }
    // The base call comes first because it runs the first exchange, which fills the fields and
    // attaches m_nameEdit. The script message is posted, not sent, so it is handled once the modal
    // loop is running.
    BOOL OnInitDialog() override
    {
        CDialogEx::OnInitDialog();
        PostMessage(WM_RUN_SCRIPT);
        return TRUE;
    }
    afx_msg LRESULT OnRunScript(WPARAM, LPARAM)
    {
        // The script is optional, as in the modeless test, and calling an empty std::function
        // would throw.
        if (m_script)
            m_script(*this);
        return 0;
    }
    // Types into a control the way a user's edit does.
    void Type(int id, const wchar_t* text) { ::SetDlgItemTextW(m_hWnd, id, text); }
    // The click is sent, so the dialog has handled the resulting command when this returns, and a
    // script can inspect the outcome on its next line.
    void Click(int id) { ::SendMessageW(::GetDlgItem(m_hWnd, id), BM_CLICK, 0, 0); }

    // The tests use these starting values, Grace, 40 and unchecked, to recognise data that a
    // dialog left untouched.
    CString m_name = L"Grace";
    int m_age = 40;
    int m_bold = 0;
    CEdit m_nameEdit;
    std::function<void(CPersonDlg&)> m_script;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPersonDlg, CDialogEx)
ON_MESSAGE(WM_RUN_SCRIPT, OnRunScript)
END_MESSAGE_MAP()

}  // namespace

TEST(Dialog, ModalDataExchangeLoadsAndSavesAndDisablesTheOwner)
{
    CTestApp app;
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                               nullptr, nullptr));
    CPersonDlg dlg(&owner);
    // The results start at values the checks below reject, so a script that never ran would fail
    // the test.
    bool ownerWasDisabled = false;
    CString shownName;
    int shownCheck = -1;
    dlg.m_bold = 1;
    // The script captures locals by reference. That holds because it runs inside DoModal, while
    // this function is still active.
    dlg.m_script = [&](CPersonDlg& d) {
        ownerWasDisabled = !owner.IsWindowEnabled();
        d.GetDlgItemText(IDC_NAME, shownName);
        shownCheck = int(d.IsDlgButtonChecked(IDC_BOLD));
        EXPECT_EQ(d.m_nameEdit.GetSafeHwnd(), ::GetDlgItem(d.m_hWnd, IDC_NAME));  // DDX_Control subclassed it
        d.Type(IDC_NAME, L"Ada");
        // The spaces around the number are deliberate: the exchange must still read 36.
        d.Type(IDC_AGE, L" 36 ");
        // The box starts checked because m_bold was set to 1, so one click clears it and OK must
        // store 0.
        d.Click(IDC_BOLD);
        d.Click(IDOK);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(ownerWasDisabled);
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_STREQ(shownName.GetString(), L"Grace");
    EXPECT_EQ(shownCheck, 1);
    EXPECT_STREQ(dlg.m_name.GetString(), L"Ada");
    EXPECT_EQ(dlg.m_age, 36);
    EXPECT_EQ(dlg.m_bold, 0);
    // After the modal run both the dialog and the edit attached to it have let go of their window
    // handles.
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_EQ(dlg.m_nameEdit.m_hWnd, nullptr);
    owner.DestroyWindow();
}

TEST(Dialog, FailedValidationKeepsTheDialogOpenAndTheDataUnchanged)
{
    struct Case
    {
        const wchar_t* name;
        const wchar_t* age;
        const wchar_t* message;
    };
    // The cases are a number out of range, a word, a number too large for an int, which counts as
    // no integer, and a name of 30 characters where 20 are allowed.
    const Case cases[] = {
        {L"Ada", L"500", L"Please enter an integer between 0 and 150."},
        {L"Ada", L"thirty", L"Please enter an integer."},
        {L"Ada", L"99999999999", L"Please enter an integer."},
        {L"A name much longer than twenty", L"30", L"Please enter no more than 20 characters."},
    };
    for (const Case& c : cases) {
        // Each case gets its own application object, so its list of prompts starts empty and must
        // hold exactly one message at the end.
        CTestApp app;
        CPersonDlg dlg;
        bool stillOpen = false;
        HWND focusAfterFailure = nullptr;
        dlg.m_script = [&](CPersonDlg& d) {
            d.Type(IDC_NAME, c.name);
            d.Type(IDC_AGE, c.age);
            // The box is changed as well, so that the check on m_bold can show that the failed OK
            // did not save it.
            d.Click(IDC_BOLD);
            d.Click(IDOK);
            // The failed OK has been fully handled by now. An existing window and a modal loop
            // that wants to continue together mean the dialog is still open.
            stillOpen = ::IsWindow(d.m_hWnd) && d.ContinueModal();
            focusAfterFailure = ::GetFocus();
            // The variables are as they were before OK, the fields as the user left them.
            EXPECT_STREQ(d.m_name.GetString(), L"Grace") << c.age;
            // In the first case the name "Ada" is acceptable and is exchanged before the age
            // fails, yet neither variable may change.
            EXPECT_EQ(d.m_age, 40) << c.age;
            EXPECT_EQ(d.m_bold, 0) << c.age;
            // Cancel ends the modal loop, without which DoModal would not return.
            d.Click(IDCANCEL);
        };
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_TRUE(stillOpen) << c.age;
        ASSERT_EQ(app.m_prompts.size(), 1u) << c.age;
        EXPECT_STREQ(app.m_prompts[0].GetString(), c.message);
        EXPECT_STREQ(dlg.m_name.GetString(), L"Grace");
        EXPECT_EQ(dlg.m_age, 40);
        EXPECT_NE(focusAfterFailure, nullptr);
    }
}

TEST(Dialog, EscapeReachesTheDialogThroughPreTranslation)
{
    CTestApp app;
    CPersonDlg dlg;
    // The key goes to the edit that has the focus, not to the dialog. Sending it would call the
    // edit's window procedure directly and skip the queue, and with it the step under test.
    dlg.m_script = [&](CPersonDlg& d) {
        HWND edit = ::GetDlgItem(d.m_hWnd, IDC_AGE);
        ::SetFocus(edit);
        // Queued as a user's key press is: the modal loop pre-translates it.
        ::PostMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST(Dialog, ModelessDialogLivesUntilDestroyed)
{
    CTestApp app;
    CPersonDlg dlg;
    // Create returns with the dialog open and runs no loop, so this test works on it directly and
    // gives it no script.
    ASSERT_TRUE(dlg.Create(IDD_PERSON));
    EXPECT_EQ(CWnd::FromHandlePermanent(dlg.m_hWnd), &dlg);
    CString name;
    dlg.GetDlgItemText(IDC_NAME, name);
    EXPECT_STREQ(name.GetString(), L"Grace");  // OnInitDialog exchanged the data
    dlg.Type(IDC_AGE, L"41");
    // TRUE saves from the controls into the variables, the same exchange as OK but without closing
    // the dialog.
    EXPECT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_age, 41);
    EXPECT_TRUE(dlg.DestroyWindow());
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST(Dialog, MissingTemplateFailsCleanly)
{
    CTestApp app;
    CDialog dlg(9999);
    // -1 tells a dialog that could not be created from one that was closed with a button.
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_FALSE(dlg.Create(9999));
}

namespace {

// A dialog that finds its own template and makes its window its own way, reusing the modal
// run.
class CIndirectDlg : public CPersonDlg
{
public:
    // Starts the modal run from a template already in memory, where DoModal would start from the
    // resource ID given to the constructor.
    INT_PTR RunFrom(LPCDLGTEMPLATEW lpTemplate)
    {
        return RunModalIndirect(lpTemplate, ::GetModuleHandleW(nullptr));
    }
    // Counts the creations and leaves the work to the base class. The test uses the count to show
    // that both ways of running the dialog pass through this override.
    BOOL CreateModalIndirect(LPCDLGTEMPLATEW lpDialogTemplate, CWnd* pParentWnd, HINSTANCE hInst) override
    {
        ++m_nCreated;
        return CDialog::CreateModalIndirect(lpDialogTemplate, pParentWnd, hInst);
    }
    int m_nCreated = 0;
};

}  // namespace

TEST(Dialog, ModalRunOverATemplateTheDerivedClassFound)
{
    CTestApp app;
    HRSRC hRsrc = ::FindResourceW(nullptr, MAKEINTRESOURCEW(IDD_PERSON), MAKEINTRESOURCEW(5));
    ASSERT_NE(hRsrc, nullptr);
    // The pointer leads into the loaded module's resources, so it needs no release and must not be
    // written to.
    auto lpTemplate = static_cast<LPCDLGTEMPLATEW>(::LockResource(::LoadResource(nullptr, hRsrc)));
    CIndirectDlg dlg;
    // The cancel command is posted, so it is handled by the loop after the script has returned.
    dlg.m_script = [&](CPersonDlg& d) { d.PostMessageW(WM_COMMAND, IDCANCEL, 0); };
    EXPECT_EQ(dlg.RunFrom(lpTemplate), IDCANCEL);
    EXPECT_EQ(dlg.m_nCreated, 1);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    // DoModal takes the same road.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The same object runs a second time, which is possible because the first run cleared its
    // window handle. The count goes from 1 to 2.
    EXPECT_EQ(dlg.m_nCreated, 2);
}

namespace {

// Finds the template and reports the size of its resource. When there is no such resource the
// result is null and *pcb is left as it was.
LPCDLGTEMPLATEW PersonTemplate(DWORD* pcb)
{
    HRSRC hRsrc = ::FindResourceW(nullptr, MAKEINTRESOURCEW(IDD_PERSON), MAKEINTRESOURCEW(5));
    if (!hRsrc)
        return nullptr;
    *pcb = ::SizeofResource(nullptr, hRsrc);
    return static_cast<LPCDLGTEMPLATEW>(::LockResource(::LoadResource(nullptr, hRsrc)));
}

CString FontFaceOf(HWND hWnd)
{
    // Cleared first, so a window without a font of its own yields an empty name and not random
    // characters.
    LOGFONTW lf = {};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(hWnd, WM_GETFONT, 0, 0)), sizeof lf, &lf);
    return lf.lfFaceName;
}

}  // namespace

TEST(DialogTemplate, ACopyTakesAnotherFontAndADialogMadeFromItKeepsItsControls)
{
    CTestApp app;
    DWORD cb = 0;
    LPCDLGTEMPLATEW lpTemplate = PersonTemplate(&cb);
    ASSERT_NE(lpTemplate, nullptr);
    CString face;
    WORD size = 0;
    // This form reads any template it is given, while the one without a template argument reads
    // the copy the object holds.
    ASSERT_TRUE(CDialogTemplate::GetFont(lpTemplate, face, size));
    EXPECT_STREQ(face.GetString(), L"MS Shell Dlg");
    EXPECT_EQ(size, 8);

    CDialogTemplate copy(lpTemplate);
    ASSERT_NE(copy.m_hTemplate, nullptr);
    EXPECT_EQ(copy.m_dwTemplateSize, CDialogTemplate::GetTemplateSize(lpTemplate));
    // The size is worked out by walking the template, and a resource may carry padding after its
    // last control. So it may be smaller than the resource but not larger.
    EXPECT_LE(copy.m_dwTemplateSize, cb);
    ASSERT_TRUE(copy.SetFont(L"Tahoma", 11));
    ASSERT_TRUE(copy.GetFont(face, size));
    EXPECT_STREQ(face.GetString(), L"Tahoma");
    EXPECT_EQ(size, 11);
    // The resource itself is untouched.
    ASSERT_TRUE(CDialogTemplate::GetFont(lpTemplate, face, size));
    EXPECT_STREQ(face.GetString(), L"MS Shell Dlg");

    // A dialog made from the copy has every control, in the copy's font.
    CDialog dlg;
    // The copy is held as a global memory handle, which must be locked to get a pointer. Once the
    // window exists the template is no longer needed and can be unlocked.
    auto lpCopy = static_cast<LPCDLGTEMPLATEW>(::GlobalLock(copy.m_hTemplate));
    ASSERT_TRUE(dlg.CreateIndirect(lpCopy, nullptr));
    ::GlobalUnlock(copy.m_hTemplate);
    // The control entries follow the font in a template, and a new face name changes their offset.
    // Finding all five shows that they were moved correctly.
    for (int id : {IDC_NAME, IDC_AGE, IDC_BOLD, IDOK, IDCANCEL})
        EXPECT_NE(::GetDlgItem(dlg.m_hWnd, id), nullptr) << id;
    CString text;
    dlg.GetDlgItemText(IDCANCEL, text);
    EXPECT_STREQ(text.GetString(), L"Cancel");
    EXPECT_STREQ(FontFaceOf(dlg.m_hWnd).GetString(), L"Tahoma");
    dlg.DestroyWindow();

    // A size that cuts the template is refused and the copy held stays.
    EXPECT_FALSE(copy.SetTemplate(lpTemplate, copy.m_dwTemplateSize / 2));
    // The refused call must leave the Tahoma copy in place, so the object is not emptied before
    // the new template is checked.
    ASSERT_TRUE(copy.GetFont(face, size));
    EXPECT_STREQ(face.GetString(), L"Tahoma");

    // Detached, the copy is the caller's and the object is empty.
    HGLOBAL hCopy = copy.Detach();
    ASSERT_NE(hCopy, nullptr);
    EXPECT_EQ(copy.m_hTemplate, nullptr);
    EXPECT_FALSE(copy.GetFont(face, size));
    // GlobalFree returns null on success, so this also shows that the detached handle was valid
    // and is now the test's to free.
    EXPECT_EQ(::GlobalFree(hCopy), nullptr);
}
