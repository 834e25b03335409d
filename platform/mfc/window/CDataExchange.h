// One pass of dialog data exchange (DoDataExchange): either from the variables to the
// controls, or back with validation. A saving pass remembers the old value of every
// variable it writes; when validation fails further on, Rollback puts them all back,
// so a failed OK leaves the data exactly as it was.
#pragma once

#include "platform/mfc/base/Afx.h"

#include <functional>
#include <vector>

class CWnd;

class CDataExchange
{
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    HWND m_hWndLastControl;
    BOOL m_bEditLastControl;

    // The control's window for the next exchange; remembered for Fail.
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Ends the pass: focuses the last control (selecting an edit's text) and throws.
    [[noreturn]] void Fail();

    // Records the current value of a variable before a saving pass changes it.
    template <typename T> void Remember(T& value)
    {
        m_undo.push_back([&value, old = value]() { value = old; });
    }
    void Rollback();

private:
    std::vector<std::function<void()>> m_undo;
};
