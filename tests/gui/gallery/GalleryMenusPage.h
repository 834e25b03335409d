// The gallery's menus page (GalleryMenusPage.cpp).
#pragma once

#include "platform/mfc/base/CString.h"

class CFrameWnd;

// Creates the page's frame (not shown yet); null on failure.
CFrameWnd* CreateMenusPage(const CString& title);

// The commands page: the menus page's context menu over a profile of its own that is read from
// the registry under the company and product keys at start (when stored) and written there when
// the page closes. The U key shows the profile's usage in the title:
// "usage TOTAL ID:COUNT:PERCENT ..." for every command of the menu.
CFrameWnd* CreateCommandsPage(const CString& title, const CString& company, const CString& product);
