// What a frame needs to build its contents: the view class to create, the document it
// shows, and the template that made them. Passed as the lpCreateParams of the frame
// and of the view it creates.
#pragma once

#include "platform/mfc/base/CRuntimeClass.h"

class CView;
class CDocument;
class CDocTemplate;
class CFrameWnd;

struct CCreateContext
{
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};
