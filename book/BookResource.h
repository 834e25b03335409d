// Identifiers of the book's resources (Book.rc), which the program and the test programs take in.
#pragma once

#define IDS_BOOK_RUN_FILE_WARNING 25
#define IDS_BOOK_FORM_IMPORT_FAILED 79
#define IDS_BOOK_NO_FORM_VALUES 80
#define IDS_BOOK_EXPORT_FORM_CAPTION 81
#define IDD_BOOK_PASSWORD 138
#define IDB_BOOK_TURN_NEXT 173
#define IDB_BOOK_TURN_PREV 174
// The pointer over a viewer annotation (book/res/make_cursors.py).
#define IDC_BOOK_ANNOTATION 215
#define IDS_BOOK_DOWNLOADING 2514
#define IDS_BOOK_ENCRYPTED 2901
#define IDS_BOOK_DAMAGED 2902
#define IDS_BOOK_TALK_DECLARATION 3614
#define IDS_BOOK_DOWNLOADING_PROGRESS 3806
#define IDS_BOOK_CLOSE 30200
#define IDB_BOOK_TURN_PREV_V 30402
#define IDB_BOOK_TURN_NEXT_V 30403

#define IDC_BOOK_PASSWORD_EDIT 1010
#define IDC_BOOK_PASSWORD_FILE 1011
#define IDC_BOOK_PASSWORD_MESSAGE 1012
