// Identifiers of the side panels' resources (Panels.rc), which the program and the panels' test
// programs take in.
#pragma once

#define IDC_OUTLINE_TREE 1000
#define IDC_OUTLINE_OPTION 1091
#define IDC_OUTLINE_SYNC 1094
#define IDS_OUTLINE_SYNC_TIP 2601
#define IDD_OUTLINE_VIEW 23347
#define IDD_OUTLINE_VIEW_READER 23356
