/*
 * Gives the page turn the viewer's own settings record, by reference.
 */
#include "book/pageturn/CPageTurnTool.h"
#include "services/settings/ViewerPreferences.h"

kv::settings::ViewerPreferenceRecord& PageTurnPreferences() { return g_viewerPreferences; }
