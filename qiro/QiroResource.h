// The media player's resource ids: its dialogs, string, icon and controls.
#pragma once

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_QIRO_DIALOG 102
#define IDR_MAINFRAME 128

#define IDC_SHOW 109
#define IDC_STRETCH 110
#define IDC_VIDEO_FRAME 1001
#define IDC_PATH 1004
#define IDC_BROWSE 1005
#define IDC_PLAY 1010
#define IDC_PAUSE 1011
#define IDC_RESUME 1012
#define IDC_VOLUME 1015
#define IDC_FADE 1021
#define IDC_SLOW 1023
#define IDC_NORMAL 1024
#define IDC_FAST 1025
#define IDC_STOP 1026
#define IDC_RANGE_START 1028
#define IDC_RANGE_END 1029
#define IDC_CLONE 1030
#define IDC_SEEKBAR 1031
#define IDC_APPLY 1032
// The about box's acknowledgement (the same number as the range end of the main dialog).
#define IDC_ABOUT_TEXT 1029

// The system menu's item that opens the about box.
#define IDM_ABOUTBOX 0x0010
// The fade timer of the main dialog.
#define IDT_FADE 1001
