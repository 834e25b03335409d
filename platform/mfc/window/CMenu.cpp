/*
 * Wraps a Win32 menu handle in an object that owns it, mostly by passing calls straight to the
 * system. A handle comes in through Attach, which the create and load methods share, and leaves
 * through Detach or DestroyMenu. Handles without an object of their own, such as those of
 * submenus, get one from FromHandle; these sit in a per-thread map until DeleteTempMap drops them
 * without destroying their menus.
 */
#include "platform/mfc/window/CMenu.h"

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/gdi/CBitmap.h"
#include "platform/mfc/window/AfxWndState.h"
#include "platform/mfc/window/CWnd.h"

#include <vector>

IMPLEMENT_DYNCREATE(CMenu, CObject)

CMenu::CMenu() : m_hMenu(nullptr) {}

CMenu::~CMenu()
{
    DestroyMenu();
}

HMENU CMenu::GetSafeHmenu() const
{
    const void* self = this;
    return self ? m_hMenu : nullptr;
}

// Looks the handle up first, so repeated calls give the same object until the map is emptied.
// Callers must not delete it or keep the pointer past that point.
CMenu* PASCAL CMenu::FromHandle(HMENU hMenu)
{
    if (!hMenu)
        return nullptr;
    auto& temp = AfxWndThreadState().tempMenus;
    auto it = temp.find(hMenu);
    if (it != temp.end())
        return it->second;
    auto* pMenu = new CMenu;
    pMenu->m_hMenu = hMenu;
    temp.emplace(hMenu, pMenu);
    return pMenu;
}

void PASCAL CMenu::DeleteTempMap()
{
    auto& temp = AfxWndThreadState().tempMenus;
    // The map is emptied before the objects are deleted, so it does not hold pointers to dead ones
    // meanwhile.
    auto old = std::move(temp);
    temp.clear();
    for (auto& [h, pMenu] : old) {
        // Without this the destructor would destroy a menu that the temporary object does not own.
        pMenu->m_hMenu = nullptr;
        delete pMenu;
    }
}

BOOL CMenu::Attach(HMENU hMenu)
{
    // A null handle is refused, which is how a failed create or load turns into FALSE. So is a
    // second menu: the object must be empty first.
    if (!hMenu || m_hMenu)
        return FALSE;
    m_hMenu = hMenu;
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::CreateMenu()
{
    return Attach(::CreateMenu());
}
BOOL CMenu::CreatePopupMenu()
{
    return Attach(::CreatePopupMenu());
}
BOOL CMenu::LoadMenu(LPCWSTR lpszResourceName)
{
    return Attach(::LoadMenuW(AfxGetResourceHandle(), lpszResourceName));
}
BOOL CMenu::LoadMenu(UINT nIDResource)
{
    return LoadMenu(MAKEINTRESOURCEW(nIDResource));
}

BOOL CMenu::LoadMenuIndirect(const void* lpMenuTemplate)
{
    return Attach(::LoadMenuIndirectW(lpMenuTemplate));
}

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    // Detach runs before the system call, so the object is empty even when that call fails, and a
    // second DestroyMenu returns FALSE.
    return ::DestroyMenu(Detach());
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCWSTR lpszNewItem)
{
    return ::AppendMenuW(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, const CBitmap* pBmp)
{
    // With MF_BITMAP the string argument carries the bitmap handle itself. The menu does not take
    // it over, so the bitmap must outlive its use there.
    return ::AppendMenuW(m_hMenu, nFlags | MF_BITMAP, nIDNewItem,
                         reinterpret_cast<LPCWSTR>(pBmp ? pBmp->GetSafeHandle() : nullptr));
}

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCWSTR lpszNewItem)
{
    return ::InsertMenuW(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}

BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCWSTR lpszNewItem)
{
    return ::ModifyMenuW(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}

BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags)
{
    return ::RemoveMenu(m_hMenu, nPosition, nFlags);
}
BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags)
{
    return ::DeleteMenu(m_hMenu, nPosition, nFlags);
}
UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable)
{
    // A missing item gives -1, seen by the caller as 0xFFFFFFFF.
    return UINT(::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable));
}
UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck)
{
    return ::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck);
}

BOOL CMenu::CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags)
{
    return ::CheckMenuRadioItem(m_hMenu, nIDFirst, nIDLast, nIDItem, nFlags);
}

BOOL CMenu::SetDefaultItem(UINT uItem, BOOL fByPos)
{
    return ::SetMenuDefaultItem(m_hMenu, uItem, fByPos);
}
UINT CMenu::GetDefaultItem(UINT gmdiFlags, BOOL fByPos)
{
    // The system takes the by-position flag before the gmdi flags, the reverse of this method's
    // order.
    return ::GetMenuDefaultItem(m_hMenu, fByPos, gmdiFlags);
}

BOOL CMenu::SetMenuItemBitmaps(UINT nPosition, UINT nFlags, const CBitmap* pBmpUnchecked,
                               const CBitmap* pBmpChecked)
{
    return ::SetMenuItemBitmaps(
        m_hMenu, nPosition, nFlags,
        static_cast<HBITMAP>(pBmpUnchecked ? pBmpUnchecked->GetSafeHandle() : nullptr),
        static_cast<HBITMAP>(pBmpChecked ? pBmpChecked->GetSafeHandle() : nullptr));
}

int CMenu::GetMenuItemCount() const
{
    return ::GetMenuItemCount(m_hMenu);
}
UINT CMenu::GetMenuItemID(int nPos) const
{
    return ::GetMenuItemID(m_hMenu, nPos);
}
UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const
{
    return ::GetMenuState(m_hMenu, nID, nFlags);
}

int CMenu::GetMenuString(UINT nIDItem, LPWSTR lpString, int nMaxCount, UINT nFlags) const
{
    return ::GetMenuStringW(m_hMenu, nIDItem, lpString, nMaxCount, nFlags);
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    // The first call only measures. For a text of 4 characters n is 4, the buffer holds 5, and the
    // second call is told 5 because its limit counts the terminator. A missing item or an empty
    // text leaves the zeroed buffer as it is, and rString becomes empty.
    int n = ::GetMenuStringW(m_hMenu, nIDItem, nullptr, 0, nFlags);
    std::vector<wchar_t> buf(size_t(n > 0 ? n : 0) + 1, L'\0');
    if (n > 0)
        ::GetMenuStringW(m_hMenu, nIDItem, buf.data(), n + 1, nFlags);
    rString = buf.data();
    return rString.GetLength();
}

BOOL CMenu::GetMenuItemInfo(UINT uItem, LPMENUITEMINFOW lpMenuItemInfo, BOOL fByPos)
{
    return ::GetMenuItemInfoW(m_hMenu, uItem, fByPos, lpMenuItemInfo);
}

BOOL CMenu::SetMenuItemInfo(UINT uItem, LPMENUITEMINFOW lpMenuItemInfo, BOOL fByPos)
{
    return ::SetMenuItemInfoW(m_hMenu, uItem, fByPos, lpMenuItemInfo);
}

CMenu* CMenu::GetSubMenu(int nPos) const
{
    return FromHandle(::GetSubMenu(m_hMenu, nPos));
}
BOOL CMenu::GetMenuInfo(LPMENUINFO lpcmi) const
{
    return ::GetMenuInfo(m_hMenu, lpcmi);
}
BOOL CMenu::SetMenuInfo(LPCMENUINFO lpcmi)
{
    return ::SetMenuInfo(m_hMenu, lpcmi);
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect)
{
    // With TPM_RETURNCMD in nFlags the result is the chosen command id rather than success or
    // failure.
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->m_hWnd : nullptr, lpRect);
}

BOOL CMenu::TrackPopupMenuEx(UINT fuFlags, int x, int y, CWnd* pWnd, LPTPMPARAMS lptpm)
{
    return ::TrackPopupMenuEx(m_hMenu, fuFlags, x, y, pWnd ? pWnd->m_hWnd : nullptr, lptpm);
}

void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}
void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}
