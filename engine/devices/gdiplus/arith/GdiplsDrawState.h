#pragma once
#include "engine/rasterizer/SoftwareBlend.h"

class Function;
class GdiplsBitmap;
class GdiplsSoftMaskLayer;

// One level of the GDI+ renderer's graphics state: what the renderer applies while it draws
// (colours, opacities, line style, blend function, soft mask, transfer tables). Levels form a
// stack through `next`; the device pushes copies, the renderer pops them.
class GdiplsDrawState {
public:
  double matrix[6];  // device matrix handed to the font manager; no operation changes it
  unsigned char strokeColor[4];
  unsigned char fillColor[4];
  BlendFunction blendFunction;  // null for Normal
  double strokeOpacity;
  double fillOpacity;
  double lineWidth;  // device pixels
  int lineCap;
  int lineJoin;
  double miterLimit;
  double flatness;
  double* dashArray;  // device pixels, owned
  int dashCount;
  double dashPhase;
  GdiplsBitmap* softMask;
  int ownsSoftMask;  // this level installed the mask: it frees the bitmap and finishes the layer
  int softMaskX;
  int softMaskY;
  GdiplsSoftMaskLayer* softMaskLayer;
  unsigned int savedGraphicsState;  // GDI+ token of the save made when the level was pushed
  GdiplsDrawState* next;
  int fillColorSpaceKind;
  int strokeColorSpaceKind;
  Function* transferFunctions[4];  // red, green, blue, grey; borrowed from the graphics state
  unsigned char* transferTables[4];

  // The bottom level.
  GdiplsDrawState();
  // A level for saveState: shares the soft mask without owning it, has its own dash array and
  // tables, and no `next` yet.
  explicit GdiplsDrawState(const GdiplsDrawState* other);
  // Frees the dash array and the tables. The owned soft mask and its layer are the renderer's
  // to finish and free before it deletes a level.
  ~GdiplsDrawState();
  GdiplsDrawState(const GdiplsDrawState&) = delete;
  GdiplsDrawState& operator=(const GdiplsDrawState&) = delete;

  // Stores the four functions and fills the tables from them (identity for a missing or
  // identity function); a first function alone serves all four. Without an array only the
  // function pointers are cleared.
  void setTransfer(Function** funcs);
  // Copies count lengths (none for count <= 0).
  void setDash(double phase, const double* lengths, int count);
  // Whether makeArgb maps colours of this kind through the tables.
  bool appliesTransfer(int colorSpaceKind) const;
};
