#pragma once

class GdiplsBitmap;
class GdiplsRenderer;
class GfxColorSpace;

// One open transparency group of the GDI+ device (a stack through `next`).
class GdiplsGroupFrame {
public:
  int x = 0, y = 0;                // device position of the group bitmap's pixel (0, 0) while drawn
  int drawX = 0, drawY = 0;        // where the finished bitmap is composited
  int scaleX = 1, scaleY = 1;      // 1, or a power of 2 when drawn at reduced resolution
  GdiplsBitmap* bitmap = nullptr;  // the finished group (owned)
  GdiplsRenderer* savedRenderer = nullptr;
  bool lost = false;                            // no bitmap could be made: the content was drawn nowhere
  GfxColorSpace* blendingColorSpace = nullptr;  // of a soft-mask group (borrowed from the form)
  GdiplsGroupFrame* next = nullptr;
};
