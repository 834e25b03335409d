// The OLE drop target: registration on a window, the system's drag calls turned into the
// callbacks with the window and client points, the drop falling back from OnDropEx to OnDrop,
// and revoking.
#include "platform/mfc/window/COleDropTarget.h"

#include <gtest/gtest.h>

#include "platform/mfc/base/CRect.h"
#include "platform/mfc/window/COleDataObject.h"
#include "platform/mfc/window/CWnd.h"

namespace {

struct OleScope
{
    OleScope() { ok = SUCCEEDED(::OleInitialize(nullptr)); }
    ~OleScope()
    {
        if (ok)
            ::OleUninitialize();
    }
    bool ok;
};

class Recorder : public COleDropTarget
{
public:
    CWnd* wnd = nullptr;
    CPoint point = CPoint(-1, -1);
    int enters = 0, overs = 0, leaves = 0, drops = 0;
    bool dataSeen = false;
    DROPEFFECT dropEx = DROPEFFECT(-1);
    DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pData, DWORD, CPoint pt) override
    {
        ++enters;
        wnd = pWnd;
        point = pt;
        dataSeen = pData && pData->GetIDataObject(FALSE) != nullptr;
        return DROPEFFECT_MOVE;
    }
    DROPEFFECT OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint pt) override
    {
        ++overs;
        point = pt;
        return DROPEFFECT_MOVE;
    }
    void OnDragLeave(CWnd*) override { ++leaves; }
    DROPEFFECT OnDropEx(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint) override { return dropEx; }
    BOOL OnDrop(CWnd* pWnd, COleDataObject*, DROPEFFECT, CPoint pt) override
    {
        ++drops;
        wnd = pWnd;
        point = pt;
        return TRUE;
    }
};

TEST(OleDropTarget, TheSystemsDragCallsReachTheCallbacksInClientCoordinates)
{
    OleScope ole;
    ASSERT_TRUE(ole.ok);
    CWnd wnd;
    ASSERT_TRUE(
        wnd.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(100, 120, 300, 220), nullptr, 0));
    Recorder target;
    EXPECT_FALSE(target.Register(nullptr));
    ASSERT_TRUE(target.Register(&wnd));
    EXPECT_FALSE(target.Register(&wnd));  // once per object
    EXPECT_EQ(target.GetRegisteredWnd(), &wnd);
    // A second target for the same window is refused by OLE.
    Recorder second;
    EXPECT_FALSE(second.Register(&wnd));

    IDropTarget* p = target.GetDropTargetInterface();
    IDataObject* pData = nullptr;  // a drag without data: the wrapper holds nothing
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    ASSERT_EQ(p->DragEnter(pData, MK_LBUTTON, POINTL{110, 130}, &effect), S_OK);
    EXPECT_EQ(target.wnd, &wnd);
    EXPECT_EQ(target.point, CPoint(10, 10));
    EXPECT_EQ(effect, DWORD(DROPEFFECT_MOVE));
    EXPECT_FALSE(target.dataSeen);
    // The drag may only do what the source allows.
    effect = DROPEFFECT_COPY;
    ASSERT_EQ(p->DragOver(MK_LBUTTON, POINTL{150, 170}, &effect), S_OK);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
    EXPECT_EQ(target.point, CPoint(50, 50));
    ASSERT_EQ(p->DragLeave(), S_OK);
    EXPECT_EQ(target.leaves, 1);

    // A drop that OnDropEx leaves falls to OnDrop.
    effect = DROPEFFECT_MOVE;
    ASSERT_EQ(p->DragEnter(pData, 0, POINTL{110, 130}, &effect), S_OK);
    ASSERT_EQ(p->Drop(pData, 0, POINTL{120, 140}, &effect), S_OK);
    EXPECT_EQ(target.drops, 1);
    EXPECT_EQ(target.point, CPoint(20, 20));
    EXPECT_EQ(effect, DWORD(DROPEFFECT_MOVE));
    // One that OnDropEx takes does not reach OnDrop.
    target.dropEx = DROPEFFECT_COPY;
    effect = DROPEFFECT_MOVE | DROPEFFECT_COPY;
    ASSERT_EQ(p->DragEnter(pData, 0, POINTL{110, 130}, &effect), S_OK);
    ASSERT_EQ(p->Drop(pData, 0, POINTL{120, 140}, &effect), S_OK);
    EXPECT_EQ(target.drops, 1);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));

    target.Revoke();
    EXPECT_EQ(target.GetRegisteredWnd(), nullptr);
    EXPECT_TRUE(second.Register(&wnd));  // the window is free again
    second.Revoke();
    wnd.DestroyWindow();
}

}  // namespace
