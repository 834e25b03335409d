/*
 * Keeps the built-in annotation icons as constant content-stream text and finds them by name. The
 * table is fixed at compile time and shared by both functions, which return pointers into it, so a
 * caller neither frees an icon nor has to initialise anything first. One function hands out the
 * whole array with its length for enumeration; the other scans it in order and falls back to one
 * particular entry, so a lookup yields an icon even for a name the table lacks.
 */
#include "engine/document/annots/AnnotIcon.h"

#include <cstring>

// Black stroke 0.6 wide with round joins; the outlines that follow fill with the caller's
// colour ("B") and add black strokes ("S").
#define ICON_PEN "0 G 0 i 0.6 w 4 M 1 j 0 J []0 d "

// Each box must enclose the outline plus half the 0.6 line width: Check reaches x 18.5 and y 16,
// so its ink ends at 18.8 and 16.3 inside a box of 19 by 17. Within a drawing, later paths paint
// over earlier ones, which is why Help fills its disc before stroking the question mark. Caret is
// the exception to the shared pen: it only fills, and its box starts at -1, -1.
static const AnnotIcon icons[] = {
    {"Comment", ICON_PEN "2 17 m 18 17 l 18 6 l 9 6 l 5 1 l 5 6 l 2 6 l h B ", nullptr, 0, 0, 20, 18},
    {"Check", ICON_PEN "1 8 m 4 11 l 7.5 7 l 16 16 l 18.5 14 l 7.5 2 l h B ", nullptr, 0, 0, 19, 17},
    {"Circle",
     ICON_PEN "19.5 10 m 19.5 15.25 15.25 19.5 10 19.5 c 4.75 19.5 0.5 15.25 0.5 10 c 0.5 4.75 "
              "4.75 0.5 10 0.5 c 15.25 0.5 19.5 4.75 19.5 10 c h B ",
     nullptr, 0, 0, 20, 20},
    {"Cross",
     ICON_PEN "1 4 m 4 1 l 10 7 l 16 1 l 19 4 l 13 10 l 19 16 l 16 19 l 10 13 l 4 19 l 1 16 l 7 10 l h B ",
     nullptr, 0, 0, 20, 20},
    {"Help",
     ICON_PEN "19.5 10 m 19.5 15.25 15.25 19.5 10 19.5 c 4.75 19.5 0.5 15.25 0.5 10 c 0.5 4.75 "
              "4.75 0.5 10 0.5 c 15.25 0.5 19.5 4.75 19.5 10 c h B 7 13 m 7 16 13 16 13 13 c 13 11 "
              "10 11 10 8 c S 10 5 m 10 4 l S ",
     nullptr, 0, 0, 20, 20},
    {"Insert", ICON_PEN "9.91 16.19 m 18.88 0.67 l 0.95 0.67 l 9.91 16.19 l h B ", nullptr, 0, 0, 20, 17},
    {"Key",
     ICON_PEN "1 9 m 1 13 3 15 6 15 c 9 15 11 13 11 11 c 17 11 l 17 8 l 15 8 l 15 6 l 13 6 l 13 8 "
              "l 11 8 l 11 6 9 3 6 3 c 3 3 1 5 1 9 c h B ",
     nullptr, 0, 0, 18, 17},
    {"NewParagraph",
     ICON_PEN "6.5 19 m 12 13 l 1 13 l h B 2 2 m 2 10 l 6 2 l 6 10 l S 8 2 m 8 10 l 11 10 l 11 6 l 8 6 l S ",
     nullptr, 0, 0, 13, 20},
    {"Note",
     ICON_PEN "1 19 m 13 19 l 17 15 l 17 1 l 1 1 l h B 4 14 m 12 14 l S 4 10 m 14 10 l S 4 6 m 14 6 l S ",
     nullptr, 0, 0, 18, 20},
    {"Paragraph",
     ICON_PEN "5 19 m 10 19 l 10 18 l 9 18 l 9 1 l 8 1 l 8 18 l 6 18 l 6 1 l 5 1 l 5 10 l 2 10 1 "
              "12.5 1 14.5 c 1 17 2.5 19 5 19 c h B ",
     nullptr, 0, 0, 11, 20},
    {"RightArrow", ICON_PEN "1 5 m 11 5 l 11 1 l 19 7 l 11 13 l 11 9 l 1 9 l h B ", nullptr, 0, 0, 20, 14},
    {"RightPointer", ICON_PEN "1 1 m 19 8.5 l 1 16 l 6 8.5 l h B ", nullptr, 0, 0, 20, 17},
    {"Star",
     ICON_PEN "10 18.5 m 12.2 12.3 l 18.8 12.3 l 13.5 8.3 l 15.5 1.5 l 10 5.6 l 4.5 1.5 l 6.5 8.3 "
              "l 1.2 12.3 l 7.8 12.3 l h B ",
     nullptr, 0, 0, 20, 19},
    {"UpArrow", ICON_PEN "9.5 19 m 18 10 l 13 10 l 13 1 l 6 1 l 6 10 l 1 10 l h B ", nullptr, 0, 0, 19, 20},
    {"UpLeftArrow", ICON_PEN "1 16 m 1 6 l 4.5 9.5 l 13 1 l 16 4 l 7.5 12.5 l 11 16 l h B ", nullptr, 0, 0,
     17, 17},
    {"Caret", "6.37 10 m 12.73 0 l 9.73 0 l 6.37 6 l 3 0 l 0 0 l h f ", nullptr, -1, -1, 13.73, 11},
    {"Graph",
     ICON_PEN
     "1 1 m 19 1 l 19 19 l 1 19 l h B 4 4 m 4 9 l S 8 4 m 8 14 l S 12 4 m 12 11 l S 16 4 m 16 16 l S ",
     nullptr, 0, 0, 20, 20},
    {"Paperclip",
     ICON_PEN "1 4 m 1 14 l 1 16.5 6 16.5 6 14 c 6 3 l 6 1 2.5 1 2.5 3 c 2.5 13 l 4.5 13 l 4.5 4 l "
              "3.5 4 l 3.5 12 l h B ",
     nullptr, 0, 0, 7, 17},
    {"PushPin", ICON_PEN "4 19 m 10 19 l 9 12 l 12 9 l 2 9 l 5 12 l h B 7 9 m 7 1 l S ", nullptr, 0, 0, 14,
     20},
    {"Tag", ICON_PEN "1 8 m 6 15 l 19 15 l 19 1 l 6 1 l h B 7 8 m 9 8 l S ", nullptr, 0, 0, 20, 16},
    {"Speaker",
     ICON_PEN "1 5 m 5 5 l 10 1 l 10 14 l 5 10 l 1 10 l h B 13 4.5 m 14.5 6 14.5 9 13 10.5 c S 15.5 "
              "2.5 m 18.5 5.5 18.5 9.5 15.5 12.5 c S ",
     nullptr, 0, 0, 20, 15},
    {"Mic",
     ICON_PEN "7 8 m 7 12 l 7 14.5 13 14.5 13 12 c 13 8 l 13 5.5 7 5.5 7 8 c h B 4.5 9 m 4.5 2 15.5 "
              "2 15.5 9 c S 10 3.5 m 10 1 l S 6.5 1 m 13.5 1 l S ",
     nullptr, 0, 0, 20, 15},
    {"Ear",
     ICON_PEN "6 7.5 m 6 12 9 14.5 12.5 14.5 c 16 14.5 18.5 12 18.5 8.5 c 18.5 5 14 4.5 14 1.5 c 14 "
              "0.5 12.5 0.5 11.5 1 c 10 2 10.5 5 8.5 6 c h B ",
     nullptr, 0, 0, 20, 15},
};

// Derived from the array, so adding or removing an entry needs no second edit.
static const int iconCount = (int)(sizeof icons / sizeof icons[0]);

// count is written unconditionally and must not be null; valid indexes run from 0 to count - 1.
const AnnotIcon* getAnnotIcons(int* count) {
  *count = iconCount;
  return icons;
}

const AnnotIcon* findAnnotIcon(const char* name) {
  const AnnotIcon* note = nullptr;
  for (const AnnotIcon& icon : icons) {
    // The null test sits inside the loop so that a null name still runs through the table and
    // picks up the fallback.
    if (name && strcmp(icon.name, name) == 0) return &icon;
    // Remembers the fallback during the same pass; without an entry of this name, an unknown name
    // would return null.
    if (strcmp(icon.name, "Note") == 0) note = &icon;
  }
  return note;
}
