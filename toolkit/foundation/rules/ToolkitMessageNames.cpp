// The registered names, in the order the start-up registers them.
#include "toolkit/foundation/rules/CommandRules.h"

namespace kv::toolkit {

// Position is the one link between a string and whatever is kept for it, so an entry put in the
// middle shifts every later index by one; index 0 is the prepare-menu name and index 37 the date
// picker's selection name. The bound comes from the header: with more than 38 the tail would be
// filled with null pointers, with fewer the initialiser would not compile, so the count and the
// list change together. The texts are plain literals, which a renamed class or member does not
// update. A const array at namespace scope stays private to its file unless an extern declaration
// comes first, which makes the include matter.
const wchar_t* const kToolkitMessageNames[kToolkitMessageCount] = {
    L"CSolPopupMenuWnd::g_nMsgPrepareMenu",
    L"CSolPopupMenuWnd::g_nMsgPrepareOneMenuLevel",
    L"CSolPopupMenuWnd::g_nMsgPrepareDesktopBk",
    L"CSolPopupMenuWnd::g_nMsgPopupNext",
    L"CSolPopupMenuWnd::g_nMsgPopupPrev",
    L"CSolPopupMenuWnd::g_nMsgNotifyMenuExpanded",
    L"CSolPopupMenuWnd::g_nMsgNotifyMenuClosed",
    L"CSolPopupMenuWnd::g_nMsgPopupDrawItem",
    L"CSolPopupMenuWnd::g_nMsgPopupDrawLeftArea",
    L"CSolPopupMenuWnd::g_nMsgCreateInplaceEdit",
    L"CSolPopupMenuWnd::g_nMsgMeasureItem",
    L"CSolPopupMenuWnd::g_nMsgItemCoveringNotification",
    L"CSolPopupMenuWnd::CInPlaceEditWnd::g_nMsgDeleteSelection",
    L"CSolPopupMenuWnd::CInPlaceEditWnd::g_nMsgSelectAll",
    L"CSolPopupColorMenuWnd::g_nMsgNotifyColorChanged",
    L"CSolPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally",
    L"CSolPopupColorMenuWnd::g_nMsgNotifyCustColor",
    L"CSolPropertyGridCtrl::g_nMsgInitPropertyGridCtrl",
    L"CSolToolControlBar::g_nMsgTrackButtonMenu",
    L"CSolToolControlBar::g_nMsgContinueTrackMenu",
    L"CSolControlBar::g_nMsgQueryRepositionCalcEffect",
    L"CSolControlBar::g_nMsgQueryIcon",
    L"CSolControlBar::g_nMsgPutToPopupMenu",
    L"CSolControlBar::g_nMsgConstructPopupMenu",
    L"CSolControlBar::g_nMsgCreateTabbedBar",
    L"CSolControlBar::g_nMsgDrawTackedArea",
    L"CSolMenuControlBar::g_nMsgPrepareSystemMenu",
    L"CSolPopupControlMenuWnd::g_nMsgControlInputRetranslate",
    L"CSolPopupInplaceListBox::g_nMsgPopupListBoxInitContent",
    L"CSolPopupInplaceListBox::g_nMsgPopupListBoxItemMeasure",
    L"CSolPopupInplaceListBox::g_nMsgPopupListBoxItemDraw",
    L"CSolPopupInplaceListBox::g_nMsgPopupListBoxSelEndOK",
    L"CSolPopupInplaceListBox::g_nMsgPopupListBoxSelEndCancel",
    L"CSolPopupInplaceListBox::g_nMsgPopupListBoxSelChange",
    L"CSolPopupInplaceDatePicker::g_nMsgPopupDatePickerInitContent",
    L"CSolContentExpandWnd::g_nMsgPaintItemContent",
    L"CSolColorCtrl::g_nMsgColorChanged",
    L"CSolDatePickerWnd::g_nMsgSelectionNotification",
};

}  // namespace kv::toolkit
