// Identifiers of the note window's templates and menus (NoteWindow.rc, taken in by the panels'
// resource script).
#pragma once

#define IDD_POPUP_NOTE 204
#define IDD_POPUP_NOTE_LIST 30726
#define IDM_POPUP_NOTE_LIST 213
#define IDM_POPUP_NOTE_PAGE 224
