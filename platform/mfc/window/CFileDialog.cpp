/*
 * Puts the system's file, colour, font and print dialogs behind classes of one shape. Each
 * constructor fills the Win32 structure, DoModal adds the owner window and runs the dialog, and
 * the getters read the results from that same structure. The structures point into members of
 * their objects, so names, filters and fonts live as long as the dialog object. DoModal answers
 * IDCANCEL both when the user cancels and when the system call fails.
 */
#include "platform/mfc/window/CFileDialog.h"

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CWinApp.h"

#include <cwchar>

IMPLEMENT_DYNAMIC(CCommonDialog, CDialog)
IMPLEMENT_DYNAMIC(CFileDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CColorDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CFontDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CPrintDialog, CCommonDialog)

CCommonDialog::CCommonDialog(CWnd* pParentWnd)
{
    m_pParentWnd = pParentWnd;
}

HWND CCommonDialog::OwnerHandle() const
{
    // With no owner found the handle is null, and the dialog opens without an owner window.
    CWnd* pOwner = GetSafeOwner(m_pParentWnd, nullptr);
    return pOwner ? pOwner->m_hWnd : nullptr;
}

// ---- files ----------------------------------------------------------------------------

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCWSTR lpszDefExt, LPCWSTR lpszFileName, DWORD dwFlags,
                         LPCWSTR lpszFilter, CWnd* pParentWnd, DWORD, BOOL)
    : CCommonDialog(pParentWnd), m_ofn(), m_bOpenFileDialog(bOpenFileDialog), m_fileBuffer(64 * 1024, L'\0')
{
    m_ofn.lStructSize = sizeof(m_ofn);
    m_ofn.Flags = dwFlags | OFN_EXPLORER | OFN_ENABLESIZING;
    if (lpszDefExt) {
        // The structure keeps only a pointer, so the extension is copied into a member that
        // outlives the caller's string.
        m_strDefExt = lpszDefExt;
        m_ofn.lpstrDefExt = m_strDefExt.GetString();
    }
    // The copy stops one short of the zero-filled buffer's end, so even a name that is too long
    // stays terminated.
    if (lpszFileName)
        wcsncpy(m_fileBuffer.data(), lpszFileName, m_fileBuffer.size() - 1);
    m_ofn.lpstrFile = m_fileBuffer.data();
    m_ofn.nMaxFile = DWORD(m_fileBuffer.size());
    if (lpszFilter) {
        // '|' separates the parts; the system wants NUL characters and a double NUL end.
        for (const wchar_t* p = lpszFilter; *p; ++p)
            m_filter.push_back(*p == L'|' ? L'\0' : *p);
        m_filter.push_back(L'\0');
        m_filter.push_back(L'\0');
        // The pointer is taken after the last push_back, since growth can move the storage.
        m_ofn.lpstrFilter = m_filter.data();
    }
}

INT_PTR CFileDialog::DoModal()
{
    m_ofn.hwndOwner = OwnerHandle();
    m_ofn.lpstrFile = m_fileBuffer.data();
    m_ofn.nMaxFile = DWORD(m_fileBuffer.size());
    BOOL ok = m_bOpenFileDialog ? ::GetOpenFileNameW(&m_ofn) : ::GetSaveFileNameW(&m_ofn);
    return ok ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const
{
    if (m_ofn.Flags & OFN_ALLOWMULTISELECT) {
        // With one file chosen the buffer holds a path; with several, a folder first.
        POSITION pos = GetStartPosition();
        return pos ? GetNextPathName(pos) : CString();
    }
    return CString(m_ofn.lpstrFile);
}

CString CFileDialog::GetFileName() const
{
    CString path = GetPathName();
    int slash = path.ReverseFind(L'\\');
    return path.Mid(slash + 1);
}

// Only the last dot counts: a.tar.gz has the extension gz and the title a.tar. A name without a
// dot has an empty extension.
CString CFileDialog::GetFileExt() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind(L'.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind(L'.');
    return dot < 0 ? name : name.Left(dot);
}

CString CFileDialog::GetFolderPath() const
{
    CString path = GetPathName();
    int slash = path.ReverseFind(L'\\');
    return slash < 0 ? CString() : path.Left(slash);
}

BOOL CFileDialog::GetReadOnlyPref() const
{
    return (m_ofn.Flags & OFN_READONLY) != 0;
}

// A position is a pointer into the file buffer; an empty buffer gives null, so a walk over it ends
// before it starts.
POSITION CFileDialog::GetStartPosition() const
{
    return m_ofn.lpstrFile && m_ofn.lpstrFile[0] ? reinterpret_cast<POSITION>(m_ofn.lpstrFile) : nullptr;
}

// Several chosen files arrive as a folder followed by names, each ended by NUL. With C:\docs,
// a.txt and b.txt, dirLen is 7 and the first call moves from 0 to 8, returns C:\docs\a.txt and
// leaves pos at 14. The second returns C:\docs\b.txt, finds the final NUL at 20 and sets pos to
// null.
CString CFileDialog::GetNextPathName(POSITION& pos) const
{
    const wchar_t* base = m_ofn.lpstrFile;
    const wchar_t* p = reinterpret_cast<const wchar_t*>(pos);
    const wchar_t* bufEnd = base + m_fileBuffer.size();
    // A position outside the buffer ends the walk with an empty string.
    if (!p || p < base || p >= bufEnd) {
        pos = nullptr;
        return CString();
    }
    const size_t dirLen = wcsnlen(base, m_fileBuffer.size());
    const bool multi =
        (m_ofn.Flags & OFN_ALLOWMULTISELECT) && base + dirLen + 1 < bufEnd && base[dirLen + 1] != 0;
    // A single choice is already a full path, even when several were allowed.
    if (!multi) {
        pos = nullptr;
        return CString(base);
    }
    if (p == base)
        p = base + dirLen + 1;  // the first name after the folder
    CString name(p);
    const wchar_t* next = p + name.GetLength() + 1;
    pos = (next < bufEnd && *next) ? reinterpret_cast<POSITION>(const_cast<wchar_t*>(next)) : nullptr;
    CString path(base);
    if (path.Right(1) != L"\\")
        path += L"\\";
    return path + name;
}

// ---- colours ------------------------------------------------------------------------

COLORREF* PASCAL CColorDialog::GetSavedCustomColors()
{
    // Static, so the custom colours the user defines are shared by all colour dialogs and last
    // until the process ends.
    static COLORREF custom[16] = {
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
    return custom;
}

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_cc()
{
    m_cc.lStructSize = sizeof(m_cc);
    m_cc.lpCustColors = GetSavedCustomColors();
    m_cc.Flags = dwFlags;
    // Zero is black, which the dialog selects anyway when CC_RGBINIT is absent.
    if ((m_cc.rgbResult = clrInit) != 0)
        m_cc.Flags |= CC_RGBINIT;
}

INT_PTR CColorDialog::DoModal()
{
    m_cc.hwndOwner = OwnerHandle();
    return ::ChooseColorW(&m_cc) ? IDOK : IDCANCEL;
}

// ---- fonts ----------------------------------------------------------------------------

CFontDialog::CFontDialog(LPLOGFONTW lplfInitial, DWORD dwFlags, HDC hdcPrinter, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_cf(), m_lf()
{
    m_cf.lStructSize = sizeof(m_cf);
    m_cf.lpLogFont = &m_lf;
    m_cf.Flags = dwFlags;
    if (lplfInitial) {
        // The dialog writes its choice into this copy, so the caller's LOGFONT is left unchanged.
        m_lf = *lplfInitial;
        m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
    }
    if (hdcPrinter) {
        m_cf.hDC = hdcPrinter;
        m_cf.Flags |= CF_PRINTERFONTS;
    }
}

INT_PTR CFontDialog::DoModal()
{
    m_cf.hwndOwner = OwnerHandle();
    m_cf.lpLogFont = &m_lf;
    return ::ChooseFontW(&m_cf) ? IDOK : IDCANCEL;
}

// ---- printers -------------------------------------------------------------------------

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_pd()
{
    m_pd.lStructSize = sizeof(m_pd);
    m_pd.Flags = dwFlags;
    // Printer setup asks for no device context; otherwise the dialog returns one in hDC, which the
    // destructor deletes.
    if (bPrintSetupOnly)
        m_pd.Flags |= PD_PRINTSETUP;
    else
        m_pd.Flags |= PD_RETURNDC;
    m_pd.nFromPage = 1;
    m_pd.nToPage = 1;
    m_pd.nMinPage = 1;
    m_pd.nMaxPage = 0xFFFF;
    m_pd.nCopies = 1;
}

CPrintDialog::~CPrintDialog()
{
    if (m_pd.hDC)
        ::DeleteDC(m_pd.hDC);
    // The application's printer settings, handed to the dialog, stay the application's.
    CWinApp* app = AfxGetApp();
    if (m_pd.hDevMode && !(app && app->IsPrinterSetting(m_pd.hDevMode)))
        ::GlobalFree(m_pd.hDevMode);
    if (m_pd.hDevNames && !(app && app->IsPrinterSetting(m_pd.hDevNames)))
        ::GlobalFree(m_pd.hDevNames);
}

INT_PTR CPrintDialog::DoModal()
{
    m_pd.hwndOwner = OwnerHandle();
    return ::PrintDlgW(&m_pd) ? IDOK : IDCANCEL;
}

// Fills the structure for the default printer without showing a dialog. The system requires
// hDevMode and hDevNames to be null for this, and the flag is removed afterwards so that a later
// DoModal does show one.
BOOL CPrintDialog::GetDefaults()
{
    m_pd.Flags |= PD_RETURNDEFAULT;
    BOOL ok = ::PrintDlgW(&m_pd);
    m_pd.Flags &= ~PD_RETURNDEFAULT;
    return ok;
}

// The new context replaces m_pd.hDC and stays owned by this object, so the caller must not delete
// it. Without device names the result is null and the old context remains; if creation fails, the
// old one is still deleted.
HDC CPrintDialog::CreatePrinterDC()
{
    if (!m_pd.hDevNames)
        return nullptr;
    auto* names = static_cast<LPDEVNAMES>(::GlobalLock(m_pd.hDevNames));
    LPDEVMODEW mode = m_pd.hDevMode ? static_cast<LPDEVMODEW>(::GlobalLock(m_pd.hDevMode)) : nullptr;
    HDC hDC = nullptr;
    if (names) {
        // The DEVNAMES offsets count characters from the start of the structure, hence the wchar_t
        // base.
        auto* base = reinterpret_cast<const wchar_t*>(names);
        hDC = ::CreateDCW(base + names->wDriverOffset, base + names->wDeviceOffset,
                          base + names->wOutputOffset, mode);
        ::GlobalUnlock(m_pd.hDevNames);
    }
    if (mode)
        ::GlobalUnlock(m_pd.hDevMode);
    if (m_pd.hDC)
        ::DeleteDC(m_pd.hDC);
    m_pd.hDC = hDC;
    return hDC;
}

int CPrintDialog::GetCopies() const
{
    // With this flag the copy count is taken from the DEVMODE; nCopies serves when no DEVMODE can
    // be locked.
    if (m_pd.Flags & PD_USEDEVMODECOPIES) {
        if (LPDEVMODEW mode = GetDevMode()) {
            int copies = mode->dmCopies;
            ::GlobalUnlock(m_pd.hDevMode);
            return copies;
        }
    }
    return m_pd.nCopies;
}

// Returns locked memory: a caller that gets a non-null pointer must call GlobalUnlock on
// m_pd.hDevMode, as GetCopies does.
LPDEVMODEW CPrintDialog::GetDevMode() const
{
    return m_pd.hDevMode ? static_cast<LPDEVMODEW>(::GlobalLock(m_pd.hDevMode)) : nullptr;
}

namespace {

// The member pointer chooses which of the three offsets to follow. The text is copied into a
// CString before the memory is unlocked.
CString DevName(HGLOBAL hDevNames, WORD DEVNAMES::*offset)
{
    if (!hDevNames)
        return CString();
    auto* names = static_cast<LPDEVNAMES>(::GlobalLock(hDevNames));
    if (!names)
        return CString();
    CString s(reinterpret_cast<const wchar_t*>(names) + (names->*offset));
    ::GlobalUnlock(hDevNames);
    return s;
}

}  // namespace

// This and the next two give an empty string until hDevNames has been filled.
CString CPrintDialog::GetDeviceName() const
{
    return DevName(m_pd.hDevNames, &DEVNAMES::wDeviceOffset);
}
CString CPrintDialog::GetDriverName() const
{
    return DevName(m_pd.hDevNames, &DEVNAMES::wDriverOffset);
}
CString CPrintDialog::GetPortName() const
{
    return DevName(m_pd.hDevNames, &DEVNAMES::wOutputOffset);
}
