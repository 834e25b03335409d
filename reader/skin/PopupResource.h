// The popup dialogs' templates and control ids (reader/skin/Popups.rc).
#pragma once

#define IDD_COMMON_MESSAGE 345
#define IDD_COLOR_PICKER 348
#define IDD_ZIP_QUESTION 393

#define IDC_COMMON_MESSAGE_TEXT 6054
#define IDC_ZIP_OPEN 6243
#define IDC_ZIP_SAVE 1178
