#pragma once

class GdiplsRenderer;
class Type3GlyphCache;
struct Type3GlyphTag;

// One Type 3 glyph whose procedure is running on the GDI+ device (a stack through `next`).
class GdiplsType3GlyphFrame {
public:
  int code = 0;
  double x = 0, y = 0;                      // device position of the glyph origin
  Type3GlyphCache* cache = nullptr;         // retained while the frame is open
  Type3GlyphTag* tag = nullptr;             // the slot being filled, or a free-standing one
  bool freeStanding = false;                // tag belongs to the frame (too large to keep)
  bool boxSet = false;                      // the procedure gave its box (a second one is ignored)
  GdiplsRenderer* savedRenderer = nullptr;  // set while the glyph draws into its own bitmap
  double savedTx = 0, savedTy = 0;
  GdiplsType3GlyphFrame* next = nullptr;
};
