// The gallery's pages of the toolkit controls ("controls", "resizable"); false for another page.
#pragma once

#include "platform/mfc/base/CString.h"

class CWinApp;

bool ShowControlsPage(CWinApp& app, const CString& page, const CString& title);
