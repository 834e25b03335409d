// Identifiers of the property dialogs' templates and controls (PropertyDialogs.rc, taken in by
// the panels' resource script). Their texts are string ids 3000 to 3077 and 3101 to 3190.
#pragma once

#define IDD_DOC_INFO 23349
#define IDD_PREFERENCES 23350
#define IDC_PROPERTY_GRID 1100
#define IDC_DOC_INFO_TABS 1102
#define IDI_DOC_INFO 159
#define IDI_PREFERENCES 128
