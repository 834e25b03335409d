// A view larger than its window: the window's scroll bars move a logical area of
// m_totalLog (in the view's mapping mode), and OnPrepareDC shifts the origin so that
// OnDraw draws in document coordinates.
#pragma once

#include "platform/mfc/window/CView.h"

class CBrush;

class CScrollView : public CView
{
    DECLARE_DYNAMIC(CScrollView)
public:
    CScrollView();
    ~CScrollView() override;

    static const SIZE sizeDefault;

    // nMapMode MM_TEXT, MM_LOENGLISH, ... (not MM_ISOTROPIC/MM_ANISOTROPIC).
    void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = sizeDefault,
                        const SIZE& sizeLine = sizeDefault);
    CPoint GetScrollPosition() const;        // logical units
    CPoint GetDeviceScrollPosition() const;  // pixels
    CSize GetTotalSize() const { return m_totalLog; }
    void GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const;
    void ScrollToPosition(POINT pt);  // logical units
    void FillOutsideRect(CDC* pDC, CBrush* pBrush);

    virtual BOOL OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll = TRUE);
    virtual BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE);
    void OnPrepareDC(CDC* pDC, void* pInfo = nullptr) override;

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);

protected:
    void UpdateBars();
    void ScrollToDevicePosition(POINT ptDev);
    CSize LogicalToDevice(SIZE size) const;

    int m_nMapMode;
    CSize m_totalLog;
    CSize m_totalDev;
    CSize m_pageDev;
    CSize m_lineDev;
    BOOL m_bInsideUpdate;

    DECLARE_MESSAGE_MAP()
};
