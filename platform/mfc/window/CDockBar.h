// The window along one side of a frame (or filling a floating frame) that holds docked bars in
// rows. Its array keeps the rows: entry 0 is null, a null ends each row, and an entry below
// 0x10000 is a placeholder, the control id of a bar that was docked here and now floats or is
// hidden, so that it can come back to its place. Anything else is a bar.
#pragma once

#include <cstdint>

#include "platform/mfc/base/CPtrArray.h"
#include "platform/mfc/window/CControlBar.h"

class CDockBar : public CControlBar
{
    DECLARE_DYNAMIC(CDockBar)
public:
    explicit CDockBar(BOOL bFloating = FALSE);
    ~CDockBar() override;

    // A placeholder is a whole value below 0x10000: a pointer is never that small, whatever its
    // low 32 bits.
    static bool IsPlaceholder(const void* p)
    {
        const auto v = reinterpret_cast<std::uintptr_t>(p);
        return v != 0 && v < 0x10000;
    }
    static void* PlaceholderOf(UINT nID) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(nID)); }

    // Creates the dock bar in the frame (or floating frame) with the side's alignment bits.
    virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID);
    BOOL IsDockBar() const override { return TRUE; }

    // Bars in the array (placeholders and nulls not counted), and those of them visible.
    int GetDockedCount() const;
    virtual int GetDockedVisibleCount() const;
    // The bar at a position, null for a row break or a placeholder.
    CControlBar* GetDockedControlBar(int nPos) const;
    // The position of a bar (or of a placeholder value), skipping nPosExclude; -1 when absent.
    int FindBar(const void* pBar, int nPosExclude = -1) const;
    // Puts a bar into the row nearest to ptMid (client coordinates), after the bars that start
    // before rect; a point below the last row starts a new row. Returns the position.
    int Insert(CControlBar* pBar, CRect rect, CPoint ptMid);
    // Docks a bar at a screen rectangle, or without one as a new last row; the bar leaves its
    // previous dock bar (a placeholder stays there when it goes from a docked place to a
    // floating one).
    virtual void DockControlBar(CControlBar* pBar, LPCRECT lpRect = nullptr);
    // Removes a bar's entry: nAddPlaceHolder 1 leaves its id in its place, 0 removes its
    // placeholder elsewhere too, -1 leaves placeholders alone. An emptied row loses its break.
    // A floating dock bar whose last visible bar goes hides its frame, and destroys it when no
    // bar at all is left (after which this object is gone). FALSE when the bar was not here.
    virtual BOOL RemoveControlBar(CControlBar* pBar, int nPosExclude = -1, int nAddPlaceHolder = 0);
    // Removes the placeholder of the bar's id, if any.
    void RemovePlaceHolder(CControlBar* pBar);
    // Only removes the bar's entry (the bar object is going away).
    void RemoveBarEntryOnly(CControlBar* pBar);
    // Removes the entry at a position; an emptied row loses its break.
    void RemoveEntryAt(int nPos);
    void ShowAll(BOOL bShow);

    // The rows laid out one after another; each bar at its dynamic size.
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void DoPaint(CDC* pDC) override;

    BOOL m_bFloating;
    // Set while the frame only asks for the size (no window moves).
    BOOL m_bLayoutQuery;
    // The rectangle the frame offered in its last layout.
    CRect m_rectLayout;
    CPtrArray m_arrBars;

    afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);

protected:
    DECLARE_MESSAGE_MAP()
};
