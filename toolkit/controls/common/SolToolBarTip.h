// Controls placed on a toolkit tool bar take their tips from the bar, which knows the command
// behind each control. The bars lie above the controls: a window is taken for a tool bar when
// it is of the run-time class the bars registered with the paint manager's holder (none until
// then).
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <functional>

#include "platform/mfc/base/CPoint.h"

class CWnd;

BOOL SolIsToolControlBar(const CWnd* pWnd);

// The hit test of a control on a tool bar: the bar's own OnToolHitTest runs with the point
// and the tool rectangle in the bar's client coordinates (pTI's window being the bar for the
// call; point and rectangle go back afterwards). A text the bar answers (not a callback)
// becomes the control's tip through setTip unless bTipShowing; the text is freed. Answers
// TRUE when pBar is a tool bar (the control's answer is then -1: no tip of the framework's
// own), FALSE when the class library's hit test applies.
BOOL SolToolBarHitTest(const CWnd& control, CWnd* pBar, CPoint point, TOOLINFOW* pTI, BOOL bTipShowing,
                       const std::function<void(LPCWSTR)>& setTip);

// The class library runs no hit tests of its own: a control on a tool bar calls this from
// PreTranslateMessage, and when the pointer comes onto hWnd (the control or its edit part)
// the control's OnToolHitTest runs once, at the pointer.
void SolToolBarTipOnMessage(CWnd& control, const MSG& msg);
