// Shading fills of the raster device: every shading type is painted by the rasterizer's
// shading fill (RasterShadingFill). This file adapts the shadings' colours and geometry to it
// and lends it the device: the clip box, visibility, the isolated group of a translucent
// shading, the fill colour of each piece, the pixel colour of each mesh corner and the abort
// callback. Each fill
// answers true, so the interpreter never paints a shading of its own for this device.
#include <cstring>

#include "engine/content/function/Function.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/shading/GfxAxialShading.h"
#include "engine/content/shading/GfxFunctionShading.h"
#include "engine/content/shading/GfxGouraudTriangleShading.h"
#include "engine/content/shading/GfxPatchMeshShading.h"
#include "engine/content/shading/GfxRadialShading.h"
#include "engine/content/shading/GfxShadingPaint.h"
#include "engine/devices/raster/RasterOutputDev.h"
#include "engine/rasterizer/RasterShadingFill.h"

namespace {

// Each fill method builds a target, which reaches back to the device, and an adapter, which
// supplies geometry and colours, then runs a temporary RasterShadingFill over both. The fill pulls
// shapes and colours from the adapter and hands colours and group requests to the target. Both
// objects borrow the shading, state or device by pointer and live on the stack for that one call.
// Colours cross between the two colour types by a raw copy, which this assertion makes valid.
static_assert(sizeof(RasterShadeColor) == sizeof(GfxColorValue) && rasterShadeMaxComps == gfxColorMaxComps,
              "a shading colour crosses to the rasterizer as it is");

// Copies the whole array, including components beyond the shading's own count; readers limit
// themselves to nComps.
inline void toShade(const GfxColorValue& in, RasterShadeColor* out) { memcpy(out->c, in.c, sizeof(out->c)); }

// The callbacks through which a running fill reaches the device. Nothing here is owned, so device
// and state must outlive the target.
class DeviceShadingTarget : public RasterShadingTarget {
public:
  DeviceShadingTarget(RasterOutputDev* deviceA, GfxGraphicsState* stateA, GfxShading* shading)
      : device(deviceA), state(stateA), nComps(shadingComponentCount(shading)) {}

  void shadingClipBox(double* box) override { state->getUserClipBox(&box[0], &box[1], &box[2], &box[3]); }
  // Passing the state lets the device answer false at once when the clip box is inverted, before
  // the rasterizer is asked.
  bool isShadingBoxVisible(double x0, double y0, double x1, double y1) override {
    return device->isBoxVisible(x0, y0, x1, y1, outputDevBoxFill, nullptr, state, nullptr);
  }
  // Pieces painted straight onto the page would show wherever they overlap: at opacity 0.5, two
  // layers cover 0.75. A group lets opacity, blend mode and soft mask apply once to the finished
  // shading. Opacity and mask are read from the rasterizer's draw state, the blend mode from the
  // interpreter's.
  bool shadingNeedsGroup() override {
    const RasterDrawState* st = device->getRasterizer()->state;
    return st->fillAlpha != 1.0 || state->blendMode != 0 || st->softMask;
  }
  void beginShadingGroup(const double* box) override {
    device->beginGroup(state, box, nullptr, true, false, false);
  }
  // The group has to be ended before it can be painted, and takes the box it was begun with.
  void endShadingGroup(const double* box) override {
    device->endGroup(state);
    device->paintGroup(state, box);
  }
  // Looked up on each call instead of being stored, since the device can swap its rasterizer, as
  // the tiling fill does.
  Rasterizer* shadingRasterizer() override { return device->getRasterizer(); }
  const double* shadingMatrix() override { return state->ctm; }
  // The shading's colour space reads only its own components.
  void setShadingColor(const RasterShadeColor& color) override {
    // Writes into the interpreter's own fill colour, which afterwards holds the last colour set.
    // Under Type 3 coverage the notification below returns early and the rasterizer's colour
    // stays.
    for (int i = 0; i < nComps; ++i) state->fillColor.c[i] = color.c[i];
    device->fillColorChanged(state);
  }
  void shadingPixelColor(const RasterShadeColor& color, unsigned char* pixel) override {
    // Works on a copy, so asking for a corner's pixel leaves the current fill colour alone.
    GfxColorValue value = state->fillColor;
    for (int i = 0; i < nComps; ++i) value.c[i] = color.c[i];
    device->shadingPixelColor(state, value, pixel);
  }
  bool shadingAborted() override { return renderAborted(device->cancel); }

private:
  RasterOutputDev* device;
  GfxGraphicsState* state;
  int nComps;
};

// The domain and matrix are copied once at construction; colours are evaluated in the shading at
// each request.
class FunctionShade : public RasterFunctionShade {
public:
  explicit FunctionShade(const GfxFunctionShading* s) : shading(s) {
    x0 = s->x0, y0 = s->y0, x1 = s->x1, y1 = s->y1;
    memcpy(matrix, s->matrix, sizeof(matrix));
  }
  void getColor(double x, double y, RasterShadeColor* color) const override {
    GfxColorValue v;
    shading->getColor(x, y, &v);
    toShade(v, color);
  }

private:
  const GfxFunctionShading* shading;
};

// Shared by axial and radial shadings, which both colour by one parameter t. The constructor sets
// the range and the extend flags only; the fill method must add the geometry before it passes the
// shade on.
template <class Base>
class ParametricShade : public Base {
public:
  explicit ParametricShade(const GfxParametricShading* s) : shading(s) {
    // These fields belong to a base that depends on the template argument, so they are found only
    // through this.
    this->t0 = s->t0;
    this->t1 = s->t1;
    this->extend0 = s->extend0 != 0;
    this->extend1 = s->extend1 != 0;
  }
  void getColor(double t, RasterShadeColor* color) const override {
    GfxColorValue v;
    shading->getColor(t, &v);
    toShade(v, color);
  }

private:
  const GfxParametricShading* shading;
};

// The first point seeds all four sides, so the box needs no starting value: (3, 5) then (1, 9)
// gives 1, 5, 3, 9.
void includePoint(double x, double y, bool first, double* box) {
  if (first || x < box[0]) box[0] = x;
  if (first || y < box[1]) box[1] = y;
  if (first || x > box[2]) box[2] = x;
  if (first || y > box[3]) box[3] = y;
}

// The colour of a mesh's parameter (16.16 in component 0) through the shading's functions.
void parameterColor(const GfxShadingFunctions* functions, const RasterShadeColor& parameter,
                    RasterShadeColor* color) {
  // Scales 32768 to 0.5; the remaining inputs are zero.
  double in[functionMaxInputs] = {colorComponentToReal(parameter.c[0])};
  GfxColorValue v;
  functions->evaluate(in, &v);
  toShade(v, color);
}

// A mesh with functions hands its vertices' parameters to the fill, which refines on them
// and asks for the colour of each piece's parameter.
class TriangleMesh : public RasterTriangleMesh {
public:
  explicit TriangleMesh(const GfxGouraudTriangleShading* s) : shading(s) {
    count = s->nTriangles;
    parametric = s->nFuncs > 0;
  }
  void getTriangle(int i, double* xy, RasterShadeColor* colors) const override {
    // Three vertex indices per triangle, so triangle 2 starts at index 6. The cast comes before
    // the product, which keeps a large i from overflowing int.
    const int* t = &shading->triangles[3 * (size_t)i];
    for (int k = 0; k < 3; ++k) {
      const GfxShadingVertex& v = shading->vertices[(size_t)t[k]];
      xy[2 * k] = v.x;
      xy[2 * k + 1] = v.y;
      // In a parametric mesh this copies the parameter, not a finished colour; colorOf turns it
      // into one later.
      toShade(v.color, &colors[k]);
    }
  }
  void colorOf(const RasterShadeColor& parameter, RasterShadeColor* color) const override {
    parameterColor(shading, parameter, color);
  }
  // From the vertices themselves: no colour (or function) is needed for the box.
  void getBounds(double* box) const override {
    // Counted in long long because three times the triangle count may not fit an int. With no
    // triangles the box is left untouched.
    for (long long i = 0; i < 3LL * count; ++i) {
      const GfxShadingVertex& v = shading->vertices[(size_t)shading->triangles[(size_t)i]];
      includePoint(v.x, v.y, i == 0, box);
    }
  }

private:
  const GfxGouraudTriangleShading* shading;
};

// Gives the fill 4 by 4 control points and 2 by 2 corner colours for each patch; as with
// triangles, a mesh with functions carries parameters in place of colours.
class PatchMesh : public RasterPatchMesh {
public:
  explicit PatchMesh(const GfxPatchMeshShading* s) : shading(s) {
    count = s->nPatches;
    parametric = s->nFuncs > 0;
  }
  void getPatch(int k, RasterShadePatch* out) const override {
    const GfxShadingPatch& p = shading->patches[(size_t)k];
    memcpy(out->x, p.x, sizeof(out->x));
    memcpy(out->y, p.y, sizeof(out->y));
    for (int i = 0; i < 2; ++i) {
      for (int j = 0; j < 2; ++j) toShade(p.color[i][j], &out->color[i][j]);
    }
  }
  void colorOf(const RasterShadeColor& parameter, RasterShadeColor* color) const override {
    parameterColor(shading, parameter, color);
  }
  // The twelve boundary points of every patch: the interior four do not bound what is painted.
  void getBounds(double* box) const override {
    // Kept across patches, so only the very first point of the mesh seeds the box.
    bool first = true;
    for (int k = 0; k < count; ++k) {
      const GfxShadingPatch& p = shading->patches[(size_t)k];
      for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
          if ((i == 1 || i == 2) && (j == 1 || j == 2)) continue;
          includePoint(p.x[i][j], p.y[i][j], first, box);
          first = false;
        }
      }
    }
  }

private:
  const GfxPatchMeshShading* shading;
};

}  // namespace

// Converts as fillColorChanged does but writes to the caller's pixel, leaving the rasterizer's
// fill colour unchanged.
void RasterOutputDev::shadingPixelColor(GfxGraphicsState* state, const GfxColorValue& color,
                                        unsigned char* pixel) {
  RasterPixelColor c;
  if (drawingType3Coverage()) {
    // As fillColorChanged: the glyph's coverage keeps the colour it has.
    memcpy(c, rasterizer->state->fillColor, sizeof(c));
  } else {
    convertColor(state->fillColorSpace, &color, colorMode, c);
  }
  // With one component only the gray byte is written; otherwise the caller's buffer must have room
  // for three bytes.
  memcpy(pixel, c, rasterizer->nComps == 1 ? 1 : 3);
}

// The cast is unchecked, here as in the other fills: the caller has to pick the method that
// matches the shading's type.
bool RasterOutputDev::fillFunctionShading(GfxGraphicsState* state, GfxShading* shading) {
  DeviceShadingTarget target(this, state, shading);
  FunctionShade shade((GfxFunctionShading*)shading);
  RasterShadingFill(&target, shadingComponentCount(shading)).fillFunctionShading(shade);
  return true;
}

bool RasterOutputDev::fillAxialShading(GfxGraphicsState* state, GfxShading* shading) {
  GfxAxialShading* s = (GfxAxialShading*)shading;
  DeviceShadingTarget target(this, state, shading);
  ParametricShade<RasterAxialShade> shade(s);
  // Completes the shade with the axis end points, which the shared constructor does not know.
  shade.x0 = s->x0, shade.y0 = s->y0, shade.x1 = s->x1, shade.y1 = s->y1;
  RasterShadingFill(&target, shadingComponentCount(shading)).fillAxialShading(shade);
  return true;
}

bool RasterOutputDev::fillRadialShading(GfxGraphicsState* state, GfxShading* shading) {
  GfxRadialShading* s = (GfxRadialShading*)shading;
  DeviceShadingTarget target(this, state, shading);
  ParametricShade<RasterRadialShade> shade(s);
  // A radial shade needs a radius beside each centre.
  shade.x0 = s->x0, shade.y0 = s->y0, shade.r0 = s->r0;
  shade.x1 = s->x1, shade.y1 = s->y1, shade.r1 = s->r1;
  RasterShadingFill(&target, shadingComponentCount(shading)).fillRadialShading(shade);
  return true;
}

bool RasterOutputDev::fillGouraudShading(GfxGraphicsState* state, GfxShading* shading) {
  DeviceShadingTarget target(this, state, shading);
  TriangleMesh mesh((GfxGouraudTriangleShading*)shading);
  RasterShadingFill(&target, shadingComponentCount(shading)).fillGouraudShading(mesh);
  return true;
}

bool RasterOutputDev::fillPatchMeshShading(GfxGraphicsState* state, GfxShading* shading) {
  DeviceShadingTarget target(this, state, shading);
  PatchMesh mesh((GfxPatchMeshShading*)shading);
  RasterShadingFill(&target, shadingComponentCount(shading)).fillPatchMeshShading(mesh);
  return true;
}
