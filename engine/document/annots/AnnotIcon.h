#pragma once

// One icon of the built-in table that text and file-attachment annotations draw when they name
// one: content-stream text that fills its closed outlines with the colour the caller set and
// strokes them in black, inside its box.
struct AnnotIcon {
  const char* name;
  const char* drawing;
  const char* secondDrawing;  // null in every entry
  double bboxX0, bboxY0, bboxX1, bboxY1;
};

// The icon of a name (case-sensitive); the Note icon for null or an unknown name.
const AnnotIcon* findAnnotIcon(const char* name);
// The whole table and its size (23 entries).
const AnnotIcon* getAnnotIcons(int* count);
