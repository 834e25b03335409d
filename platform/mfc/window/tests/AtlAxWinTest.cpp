// The ActiveX host window over the system's atl.dll: a control made by its class-id text and
// answered by the host, an unknown one refused, nothing answered once the window is gone; and
// the COM-object holder's reference count.
#include "platform/mfc/window/AtlAxWin.h"

#include <gtest/gtest.h>

namespace {

struct AxOleSession
{
    AxOleSession() { ok = SUCCEEDED(::OleInitialize(nullptr)); }
    ~AxOleSession()
    {
        if (ok)
            ::OleUninitialize();
    }
    bool ok;
};

TEST(AtlAxWindow, HostsAControlByItsClassIdText)
{
    AxOleSession ole;
    ASSERT_TRUE(ole.ok);
    HWND parent = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(parent, nullptr);
    ATL::CAxWindow host;
    ASSERT_NE(host.Create(parent, RECT{0, 0, 160, 120}, nullptr, WS_CHILD | WS_VISIBLE), nullptr);
    wchar_t name[32] = {};
    ::GetClassNameW(host, name, 32);
    EXPECT_STREQ(name, L"AtlAxWin");

    EXPECT_TRUE(FAILED(host.CreateControl(L"{00000000-0000-0000-0000-00000000BEEF}")));
    IUnknown* none = nullptr;
    EXPECT_TRUE(FAILED(host.QueryControl(IID_IUnknown, reinterpret_cast<void**>(&none))));
    EXPECT_EQ(none, nullptr);

    // The system's media control.
    ASSERT_TRUE(SUCCEEDED(host.CreateControl(L"{6BF52A52-394A-11d3-B153-00C04F79FAA6}")));
    IOleObject* control = nullptr;
    ASSERT_TRUE(SUCCEEDED(host.QueryControl(IID_IOleObject, reinterpret_cast<void**>(&control))));
    control->Release();

    EXPECT_TRUE(host.DestroyWindow());
    EXPECT_EQ(host.m_hWnd, nullptr);
    EXPECT_TRUE(FAILED(host.QueryControl(IID_IUnknown, reinterpret_cast<void**>(&none))));
    ::DestroyWindow(parent);
}

int g_countedGone = 0;

// An object of one interface, which says when it goes.
class CountedObject : public IUnknown
{
public:
    HRESULT InternalQueryInterface(REFIID iid, void** out)
    {
        if (!::IsEqualIID(iid, IID_IUnknown))
            return E_NOINTERFACE;
        *out = static_cast<IUnknown*>(this);
        return S_OK;
    }
    ~CountedObject() { ++g_countedGone; }
};

TEST(AtlComObject, CountsItsReferencesAndGoesWithTheLast)
{
    ATL::CComObject<CountedObject>* object = nullptr;
    ASSERT_EQ(ATL::CComObject<CountedObject>::CreateInstance(&object), S_OK);
    EXPECT_EQ(object->AddRef(), 1u);
    IUnknown* again = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&again)), S_OK);
    EXPECT_EQ(again, static_cast<IUnknown*>(object));
    EXPECT_EQ(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&again)), E_NOINTERFACE);
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(object->Release(), 1u);
    EXPECT_EQ(g_countedGone, 0);
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(g_countedGone, 1);
}

}  // namespace
