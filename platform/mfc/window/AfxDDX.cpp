/*
 * Moves values between dialog controls and member variables, in the direction that
 * m_bSaveAndValidate gives: true reads the control into the member, false shows the member in the
 * control. The DDX_ functions first have the exchange object prepare the control, then read or
 * write it; numbers go through the Parse and Exchange helpers, which refuse bad text before the
 * member changes. The DDV_ functions check a value already read, and some set a limit on the
 * control when loading. They prepare no control themselves and rely on the last one prepared, so a
 * DDV_ call belongs directly after the DDX_ call for the same control. Failures end in FailWith,
 * which does not return.
 */
#include "platform/mfc/window/AfxDDX.h"

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/base/CException.h"
#include "platform/mfc/window/CWnd.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <vector>

namespace {

// The buffer is zero-filled and one longer than the n + 1 characters asked for, so the result is
// terminated even when the window has no text.
CString WindowText(HWND hWnd)
{
    int n = ::GetWindowTextLengthW(hWnd);
    std::vector<wchar_t> buf(size_t(n) + 2, L'\0');
    ::GetWindowTextW(hWnd, buf.data(), n + 1);
    return CString(buf.data());
}

// Also true for an empty rest, so a number that ends the text passes, while "12 px" fails at the
// p.
bool OnlySpace(const wchar_t* p)
{
    while (*p && std::iswspace(*p))
        ++p;
    return *p == 0;
}

// Whole-text signed integer in [lo, hi]; leading and trailing blanks allowed.
bool ParseSigned(const CString& text, LONGLONG lo, LONGLONG hi, LONGLONG& out)
{
    const wchar_t* s = text.GetString();
    wchar_t* end = nullptr;
    // wcstoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good number. For LONGLONG this is the only overflow check that can fire, since lo
    // and hi are then the limits of v itself.
    errno = 0;
    long long v = std::wcstoll(s, &end, 10);
    // end == s means that no digit was found, as with empty or blank text.
    if (end == s || errno == ERANGE || !OnlySpace(end) || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

// Whole-text unsigned integer up to hi, with blanks allowed on both sides as in ParseSigned.
bool ParseUnsigned(const CString& text, ULONGLONG hi, ULONGLONG& out)
{
    const wchar_t* s = text.GetString();
    // wcstoull skips blanks and accepts a minus sign, turning "-1" into the largest value, so the
    // sign has to be looked for behind the blanks first.
    while (*s && std::iswspace(*s))
        ++s;
    if (*s == L'-')
        return false;  // no wrap-around of negative input
    wchar_t* end = nullptr;
    errno = 0;
    unsigned long long v = std::wcstoull(s, &end, 10);
    if (end == s || errno == ERANGE || !OnlySpace(end) || v > hi)
        return false;
    out = v;
    return true;
}

// Whole-text finite number. wcstod also accepts "inf" and "nan", which set no error, so they are
// refused by isfinite.
bool ParseReal(const CString& text, double& out)
{
    const wchar_t* s = text.GetString();
    wchar_t* end = nullptr;
    errno = 0;
    double v = std::wcstod(s, &end);
    if (end == s || errno == ERANGE || !OnlySpace(end) || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// Shows the message before Fail ends the pass. Fail must not return: the callers go straight on to
// use the parsed value.
[[noreturn]] void FailWith(CDataExchange* pDX, LPCWSTR text)
{
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    pDX->Fail();
}

// Shared by the signed DDX_Text overloads. lo and hi must be within the range of T, so that T(v)
// loses nothing: for short, "40000" is refused and not wrapped.
template <typename T> void ExchangeSigned(CDataExchange* pDX, int nIDC, T& value, LONGLONG lo, LONGLONG hi)
{
    HWND hWnd = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        LONGLONG v = 0;
        if (!ParseSigned(WindowText(hWnd), lo, hi, v))
            FailWith(pDX, L"Please enter an integer.");
        // Comes after the parse and before the assignment: a failed parse leaves the member
        // untouched, and Remember is called while it still holds its old value. The other
        // exchanges keep this order.
        pDX->Remember(value);
        value = T(v);
    } else {
        CString s;
        // Widened to long long so that one format fits every T.
        s.Format(L"%lld", static_cast<long long>(value));
        ::SetWindowTextW(hWnd, s.GetString());
    }
}

// The unsigned counterpart of ExchangeSigned; zero passes, since the only lower limit is the
// refusal of a minus sign.
template <typename T> void ExchangeUnsigned(CDataExchange* pDX, int nIDC, T& value, ULONGLONG hi)
{
    HWND hWnd = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        ULONGLONG v = 0;
        if (!ParseUnsigned(WindowText(hWnd), hi, v))
            FailWith(pDX, L"Please enter a positive integer.");
        pDX->Remember(value);
        value = T(v);
    } else {
        CString s;
        s.Format(L"%llu", static_cast<unsigned long long>(value));
        ::SetWindowTextW(hWnd, s.GetString());
    }
}

// digits is the number of significant digits shown, not of decimals.
template <typename T> void ExchangeReal(CDataExchange* pDX, int nIDC, T& value, int digits)
{
    HWND hWnd = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        double v = 0;
        // A double can hold values that a float cannot, so for float the size is checked before
        // T(v) narrows it: "1e39" is refused for float and accepted for double.
        if (!ParseReal(WindowText(hWnd), v) || (sizeof(T) == sizeof(float) && std::fabs(v) > 3.402823466e38))
            FailWith(pDX, L"Please enter a number.");
        pDX->Remember(value);
        value = T(v);
    } else {
        CString s;
        s.Format(L"%.*g", digits, double(value));
        ::SetWindowTextW(hWnd, s.GetString());
    }
}

// Both bounds are inclusive, and nothing is checked while loading. The bounds go to Format as T,
// so the format's specifiers must match T.
template <typename T> void ValidateRange(CDataExchange* pDX, T value, T minVal, T maxVal, LPCWSTR format)
{
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    CString text;
    text.Format(format, minVal, maxVal);
    FailWith(pDX, text.GetString());
}

}  // namespace

// Text needs no conversion, so reading it back cannot fail here; a length limit is the business of
// DDV_MaxChars.
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND hWnd = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        CString text = WindowText(hWnd);
        pDX->Remember(value);
        value = text;
    } else {
        ::SetWindowTextW(hWnd, value.GetString());
    }
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    ExchangeSigned(pDX, nIDC, value, INT_MIN, INT_MAX);
}
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, UINT& value)
{
    ExchangeUnsigned(pDX, nIDC, value, UINT_MAX);
}
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, long& value)
{
    ExchangeSigned(pDX, nIDC, value, LONG_MIN, LONG_MAX);
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, unsigned long& value)
{
    ExchangeUnsigned(pDX, nIDC, value, ULONG_MAX);
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, short& value)
{
    ExchangeSigned(pDX, nIDC, value, SHRT_MIN, SHRT_MAX);
}
// A BYTE is exchanged as a number, not as a character: "65" gives 65 and "256" is refused.
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value)
{
    ExchangeUnsigned(pDX, nIDC, value, 255);
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, LONGLONG& value)
{
    ExchangeSigned(pDX, nIDC, value, LLONG_MIN, LLONG_MAX);
}

// 15 digits keep a typed 0.1 looking like 0.1; 17 would show 0.10000000000000001.
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, double& value)
{
    ExchangeReal(pDX, nIDC, value, 15);
}
// 6 digits for the same reason: 0.1f widened to double is 0.10000000149, shown as 0.1.
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, float& value)
{
    ExchangeReal(pDX, nIDC, value, 6);
}

// The values are the button's own states: 0 unchecked, 1 checked, 2 indeterminate. When loading, a
// value outside them is also reset in the member itself.
void AFXAPI DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    HWND hWnd = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        int v = int(::SendMessageW(hWnd, BM_GETCHECK, 0, 0));
        pDX->Remember(value);
        value = v;
    } else {
        if (value < 0 || value > 2)
            value = 0;  // an out-of-range value would confuse the button
        ::SendMessageW(hWnd, BM_SETCHECK, WPARAM(value), 0);
    }
}

// Walks the sibling windows from nIDC up to the next control with WS_GROUP or the last sibling, so
// the index follows the z-order, which in a dialog is normally the tab order. When loading, a
// value that matches no index, such as -1, leaves every button unchecked.
void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (!(::GetWindowLongW(hWndCtrl, GWL_STYLE) & WS_GROUP))
        TRACE(L"data exchange: radio group should start at a control with WS_GROUP\n");
    int found = -1;
    int index = 0;
    // The test comes at the end because the first control normally has WS_GROUP itself and would
    // stop the walk at once.
    do {
        // Other controls inside the group are passed over without taking an index: a button, a
        // label and a button get 0, none and 1.
        if (::SendMessageW(hWndCtrl, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
            if (pDX->m_bSaveAndValidate) {
                if (::SendMessageW(hWndCtrl, BM_GETCHECK, 0, 0) == BST_CHECKED)
                    found = index;
            } else {
                ::SendMessageW(hWndCtrl, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
            }
            ++index;
        }
        hWndCtrl = ::GetWindow(hWndCtrl, GW_HWNDNEXT);
    } while (hWndCtrl && !(::GetWindowLongW(hWndCtrl, GWL_STYLE) & WS_GROUP));
    if (pDX->m_bSaveAndValidate) {
        pDX->Remember(value);
        value = found;
    }
}

// No selection is -1 (CB_ERR) in both directions: it is read as -1, and setting -1 clears the
// selection.
void AFXAPI DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND hWnd = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        int v = int(::SendMessageW(hWnd, CB_GETCURSEL, 0, 0));
        pDX->Remember(index);
        index = v;
    } else {
        ::SendMessageW(hWnd, CB_SETCURSEL, WPARAM(index), 0);
    }
}

namespace {

// findMessage decides how loading matches the value to a list entry; reading back is the same for
// both callers.
void ExchangeComboString(CDataExchange* pDX, int nIDC, CString& value, UINT findMessage)
{
    HWND hWnd = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        CString text;
        int sel = int(::SendMessageW(hWnd, CB_GETCURSEL, 0, 0));
        DWORD style = DWORD(::GetWindowLongW(hWnd, GWL_STYLE));
        // The low two style bits give the combo box type. A drop-down list has no edit field, so
        // its text is taken from the selected entry; the other types, and a list without a
        // selection, use the window text.
        if ((style & 0x3) == CBS_DROPDOWNLIST && sel != CB_ERR) {
            int len = int(::SendMessageW(hWnd, CB_GETLBTEXTLEN, WPARAM(sel), 0));
            // The length leaves out the closing zero and is negative on failure, hence the floor
            // of 0 and the extra character.
            std::vector<wchar_t> buf(size_t(len > 0 ? len : 0) + 1, L'\0');
            ::SendMessageW(hWnd, CB_GETLBTEXT, WPARAM(sel), reinterpret_cast<LPARAM>(buf.data()));
            text = buf.data();
        } else {
            text = WindowText(hWnd);
        }
        pDX->Remember(value);
        value = text;
    } else {
        LRESULT found =
            ::SendMessageW(hWnd, findMessage, WPARAM(-1), reinterpret_cast<LPARAM>(value.GetString()));
        // A value that is not in the list can still be shown in an edit field; a drop-down list
        // can only be left without a selection.
        if (found != CB_ERR)
            ::SendMessageW(hWnd, CB_SETCURSEL, WPARAM(found), 0);
        else if ((::GetWindowLongW(hWnd, GWL_STYLE) & 0x3) != CBS_DROPDOWNLIST)
            ::SetWindowTextW(hWnd, value.GetString());
        else
            ::SendMessageW(hWnd, CB_SETCURSEL, WPARAM(-1), 0);
    }
}

}  // namespace

// CB_FINDSTRING takes the first entry that begins with the value, ignoring case: "Re" selects
// "Red", and reading back then gives "Red".
void AFXAPI DDX_CBString(CDataExchange* pDX, int nIDC, CString& value)
{
    ExchangeComboString(pDX, nIDC, value, CB_FINDSTRING);
}

// The whole entry has to match, though still without regard to case.
void AFXAPI DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value)
{
    ExchangeComboString(pDX, nIDC, value, CB_FINDSTRINGEXACT);
}

// For a single-selection list box; -1 (LB_ERR) stands for no selection, as in DDX_CBIndex.
void AFXAPI DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND hWnd = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        int v = int(::SendMessageW(hWnd, LB_GETCURSEL, 0, 0));
        pDX->Remember(index);
        index = v;
    } else {
        ::SendMessageW(hWnd, LB_SETCURSEL, WPARAM(index), 0);
    }
}

// Without a selection the value becomes empty. Loading selects the first entry that begins with
// the value, or clears the selection if none does.
void AFXAPI DDX_LBString(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND hWnd = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        CString text;
        int sel = int(::SendMessageW(hWnd, LB_GETCURSEL, 0, 0));
        if (sel != LB_ERR) {
            int len = int(::SendMessageW(hWnd, LB_GETTEXTLEN, WPARAM(sel), 0));
            std::vector<wchar_t> buf(size_t(len > 0 ? len : 0) + 1, L'\0');
            ::SendMessageW(hWnd, LB_GETTEXT, WPARAM(sel), reinterpret_cast<LPARAM>(buf.data()));
            text = buf.data();
        }
        pDX->Remember(value);
        value = text;
    } else {
        LRESULT found =
            ::SendMessageW(hWnd, LB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(value.GetString()));
        ::SendMessageW(hWnd, LB_SETCURSEL, WPARAM(found == LB_ERR ? -1 : found), 0);
    }
}

void AFXAPI DDX_Slider(CDataExchange* pDX, int nIDC, int& value)
{
    HWND hWnd = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        int v = int(::SendMessageW(hWnd, TBM_GETPOS, 0, 0));
        pDX->Remember(value);
        value = v;
    } else {
        ::SendMessageW(hWnd, TBM_SETPOS, TRUE, value);
    }
}

// SB_CTL because nIDC is a scroll bar control itself, not a window with scroll bars of its own.
void AFXAPI DDX_Scroll(CDataExchange* pDX, int nIDC, int& value)
{
    HWND hWnd = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        int v = ::GetScrollPos(hWnd, SB_CTL);
        pDX->Remember(value);
        value = v;
    } else {
        ::SetScrollPos(hWnd, SB_CTL, value, TRUE);
    }
}

// Runs the same in both directions and does its work once: when rControl already has a window, a
// later pass leaves it alone. A failed subclassing throws, so the dialog does not go on with an
// unattached object.
void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    if (rControl.m_hWnd)
        return;
    HWND hWnd = pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassWindow(hWnd))
        AfxThrowNotSupportedException();
}

// Loading sets the limit on the edit control so that further typing stops there; saving still
// checks the length, since the limit does not shorten text already present.
void AFXAPI DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars)
{
    if (pDX->m_bSaveAndValidate) {
        if (value.GetLength() > nChars) {
            CString text;
            text.Format(L"Please enter no more than %d characters.", nChars);
            FailWith(pDX, text.GetString());
        }
    } else if (pDX->m_hWndLastControl && pDX->m_bEditLastControl) {
        ::SendMessageW(pDX->m_hWndLastControl, EM_LIMITTEXT, WPARAM(nChars), 0);
    }
}

void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    ValidateRange(pDX, value, minVal, maxVal, L"Please enter an integer between %d and %d.");
}

void AFXAPI DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal)
{
    ValidateRange(pDX, value, minVal, maxVal, L"Please enter an integer between %u and %u.");
}

void AFXAPI DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal)
{
    ValidateRange(pDX, value, minVal, maxVal, L"Please enter an integer between %ld and %ld.");
}

void AFXAPI DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal)
{
    ValidateRange(pDX, value, minVal, maxVal, L"Please enter an integer between %lu and %lu.");
}

// Checked as int so that the arguments match %d in the message; the byte and float versions widen
// in the same way.
void AFXAPI DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal)
{
    ValidateRange<int>(pDX, value, minVal, maxVal, L"Please enter an integer between %d and %d.");
}

void AFXAPI DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal)
{
    ValidateRange<UINT>(pDX, value, minVal, maxVal, L"Please enter an integer between %u and %u.");
}

void AFXAPI DDV_MinMaxLongLong(CDataExchange* pDX, LONGLONG value, LONGLONG minVal, LONGLONG maxVal)
{
    ValidateRange<long long>(pDX, value, minVal, maxVal, L"Please enter an integer between %lld and %lld.");
}

void AFXAPI DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal)
{
    ValidateRange(pDX, value, minVal, maxVal, L"Please enter a number between %g and %g.");
}

void AFXAPI DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float minVal, float maxVal)
{
    ValidateRange<double>(pDX, value, minVal, maxVal, L"Please enter a number between %g and %g.");
}

// Loading gives the slider its range, saving checks the value against it. Only the second message
// asks for a redraw, so the control is painted once with both ends set.
void AFXAPI DDV_MinMaxSlider(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal)
{
    if (pDX->m_bSaveAndValidate) {
        ValidateRange(pDX, value, minVal, maxVal, L"Please enter an integer between %lu and %lu.");
    } else if (pDX->m_hWndLastControl) {
        ::SendMessageW(pDX->m_hWndLastControl, TBM_SETRANGEMIN, FALSE, LPARAM(minVal));
        ::SendMessageW(pDX->m_hWndLastControl, TBM_SETRANGEMAX, TRUE, LPARAM(maxVal));
    }
}
