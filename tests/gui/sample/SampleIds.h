// Resource and command ids of the sample program.
#pragma once

#define IDR_SAMPLE 200
#define IDD_PERSON 300
#define IDC_NAME 301
#define IDC_BOLD 302
#define ID_VIEW_COUNT 32801   // handled by the view
#define ID_EDIT_PERSON 32802  // handled by the document
#define ID_EDIT_RESET 32803   // handled by the document, disabled while the count is 0
#define IDC_BAR 0xE800
