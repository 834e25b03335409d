// Resource and command ids of the window-layer tests (shared with WindowTests.rc).
#pragma once

#define IDR_TESTDOC 200
#define IDD_PERSON 300
#define IDC_NAME 301
#define IDC_AGE 302
#define IDC_BOLD 303

// Commands routed through view, document, frame and application.
#define ID_ALL_FOUR 33001
#define ID_DOC_FRAME_APP 33002
#define ID_FRAME_APP 33003
#define ID_APP_ONLY 33004
#define ID_DISABLED_BY_VIEW 33005
#define ID_NO_HANDLER 33006
#define ID_CHECKED_BY_DOC 33007
