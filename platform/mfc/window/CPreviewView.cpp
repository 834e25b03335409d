/*
 * Makes the preview view creatable at run time; it draws nothing.
 */
#include "platform/mfc/window/CPreviewView.h"

IMPLEMENT_DYNCREATE(CPreviewView, CView)

CPreviewView::CPreviewView() = default;

void CPreviewView::OnDraw(CDC*) {}
