// The records the annotation loader fills from the program's own keys of a textbook's
// annotation dictionaries and hangs on a viewer annotation: a toggle layer, a drag-and-drop
// item, poster images. Only the loader makes them; an annotation without one is no toggle
// layer, no drag-and-drop item and has no poster images.
#pragma once

#include <string>

// A layer that shows and hides (through its opacity) with a group of others.
struct ToggleLayerInfo {
  std::wstring action = L"Toggle";
  int spokenText = 0;
  std::wstring group;
  int groupType = 0;  // 1 alone, 2 in unison; read only for a group
  int disabled = 0;
  int modal = 0;
  int initiallyHidden = 0;
  int initiallyOpen = 0;
  int independent = 0;
  int resetGroup = 0;
  // Whether the layer shows otherwise than it starts (hidden now when it starts shown).
  int toggled = 0;
};

// DragDropKind: what part of a drag-and-drop exercise an annotation plays.
enum DragDropKind {
  kDragDropNone = -1,
  kDragDropSource = 0,
  kDragDropTarget = 1,
  kDragDropPath = 2,
  kDragDropMedia = 3,
  kDragDropTogglePoster = 4
};

struct DragDropInfo {
  int kind = kDragDropNone;
  std::wstring source;
  std::wstring target;
  std::wstring path;
  int hotspot = -1;
  // The sticker's own settings, read by the sticker player; the first is its rotation angle in
  // degrees.
  int settings[7] = {0, 0, 100, 100, 100, 50, 50};
  std::wstring id;
  int capacity = 0;
  int align = 0;
  int fit = 0;
  int rotate = 0;
  int animation = 0;      // object number
  int failAnimation = 0;  // object number
};

// The icon images of a viewer-drawn Screen or Stamp.
struct PosterImageInfo {
  int currentImage = 0;  // the image object whose picture the annotation holds now
  int normalImage = 0;
  int normalWidth = 0, normalHeight = 0, normalBits = 0;
  int rolloverImage = 0;
  int rolloverWidth = 0, rolloverHeight = 0, rolloverBits = 0;
  int scaleMode = 1;  // 1 proportional, 2 always scaled
  // "N1" while the pointer is over it: the rollover image shows.
  std::wstring state;
};
