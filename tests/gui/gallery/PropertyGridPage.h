// The toolkit gallery's property-grid page: a frame with a status line that opens a dialog
// from a template holding a property grid control (class "Solvane-PropertyGridCtrl", id 1100)
// showing two stores, "Document" and "Page", with categories of Bool, combo-box, text, Variant
// and colour values. OK reads the document store's values into the status line.
#pragma once

class CFrameWnd;

CFrameWnd* CreatePropertyGridPage(const wchar_t* title);
