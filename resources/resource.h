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
#define ID_SKIN_SHOW 32919
#define ID_OPEN_PENDING_DOCUMENT 32935
#define IDS_OPEN_TITLE 61440
#define IDS_APP_TITLE 57344
