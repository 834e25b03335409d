// The gallery's menus page (GalleryMenusPage.cpp).
#pragma once

#include "platform/mfc/base/CString.h"

class CFrameWnd;

// Creates the page's frame (not shown yet); null on failure.
CFrameWnd* CreateMenusPage(const CString& title);
