// Identifiers of the program's resources (the program's own table and the language
// resource libraries share them).
#pragma once

#define IDD_ABOUTBOX 100
#define IDP_OLE_INIT_FAILED 100
#define IDS_PDF_TYPE_NAME 128
#define IDR_RESOURCE_PACK 192
#define IDR_MAINFRAME 523
#define IDS_SAVE_COPY_TITLE 1007
#define IDS_SAVE_COPY_FILTER 1013
#define IDS_POPUP_FONT_FACE 3801
#define ID_FILE_OPEN_DOCUMENT 301
#define ID_FILE_SAVE_302 302
#define IDS_TITLE_DOWNLOADING 2514
#define IDS_TITLE_DOC_OPENING 2515
#define ID_VIEW_REFRESH 32822
#define ID_WINDOW_MINIMIZE 32931
#define ID_WINDOW_MAXIMIZE 32932
#define ID_WINDOW_RESTORE 32933
#define ID_VIEW_ANNOTATION_BAR 32937
#define ID_FILE_RELOAD 33277
#define ID_SKIN_SHOW 32919
#define ID_OPEN_PENDING_DOCUMENT 32935
#define IDS_OPEN_TITLE 61440
#define IDS_APP_TITLE 57344
// Printing: the progress dialog, the print dialog's own template, and the print loop's texts.
#define IDD_PRINTING 30722
#define IDD_PRINT_TEMPLATE 30724
#define IDS_PRINT_ON_PORT 61504
#define IDS_PRINT_FILE_EXT 61509
#define IDS_PRINT_FILE_NAME 61510
#define IDS_PRINT_FILE_FILTER 61511
#define IDS_PRINT_FILE_TITLE 61512
#define IDS_PRINT_TO_FILE_PORT 61513
#define IDS_PRINT_NOT_STARTED 61702
