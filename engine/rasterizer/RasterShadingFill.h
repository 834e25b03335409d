#pragma once
// Smooth shadings on the rasterizer. Function-based, axial and radial shadings are cut into
// triangles, quads or rings of one colour each, split further while a piece's corner colours
// (for axial strips and radial rings also the colours inside them) differ by more than a
// small tolerance and the piece is still larger than a pixel or two on the device. Mesh
// shadings are drawn as triangles whose colour runs from pixel to pixel between their
// corners: a triangle mesh as its own triangles, a patch cut to a depth its device size,
// bends and colours ask for. Nothing here knows PDF: the device supplies the colours (as
// 16.16 components of the shading's colour space), turns a colour into the rasterizer's
// fill colour or pixel bytes and owns the transparency group a translucent shading is drawn
// through.

class Rasterizer;

const int rasterShadeMaxComps = 32;

// A colour of a shading: components of its colour space in 16.16 fixed point (0x10000 = 1.0).
struct RasterShadeColor {
  int c[rasterShadeMaxComps];
};

// Two colours whose counted components all differ by at most this (1/64 of full scale) are
// close: a piece between them is painted in one colour.
const int shadingColorDelta = 1024;

// Components come from functions and file data and may lie anywhere in the 32-bit range, so
// differences and sums are taken in 64 bits. Inline: the mesh fills ask for every piece.
inline bool shadingColorsClose(const RasterShadeColor& a, const RasterShadeColor& b, int nComps) {
  for (int i = 0; i < nComps; ++i) {
    long long d = (long long)a.c[i] - (long long)b.c[i];
    if (d > shadingColorDelta || d < -shadingColorDelta) return false;
  }
  return true;
}
// Whether the colours all lie within shadingColorDelta of each other, per counted component.
inline bool shadingColorsSpanClose(const RasterShadeColor* const* colors, int count, int nComps) {
  for (int i = 0; i < nComps; ++i) {
    long long lo = colors[0]->c[i], hi = lo;
    for (int j = 1; j < count; ++j) {
      long long v = colors[j]->c[i];
      if (v < lo) lo = v;
      if (v > hi) hi = v;
    }
    if (hi - lo > shadingColorDelta) return false;
  }
  return true;
}
// Per counted component (a + b) / 2, truncated toward zero; the other components of out are
// left as they are (the fills copy and average only the counted ones).
inline void shadingColorAverage(const RasterShadeColor& a, const RasterShadeColor& b, int nComps,
                                RasterShadeColor* out) {
  for (int i = 0; i < nComps; ++i) out->c[i] = (int)(((long long)a.c[i] + (long long)b.c[i]) / 2);
}

// What the fills need of the device that paints the shading.
class RasterShadingTarget {
public:
  virtual ~RasterShadingTarget() {}
  // The clip's bounding box in user space (x0, y0, x1, y1).
  virtual void shadingClipBox(double* box) = 0;
  // Whether a user-space box can reach the visible area.
  virtual bool isShadingBoxVisible(double x0, double y0, double x1, double y1) = 0;
  // A translucent shading is drawn opaque into an isolated group that is painted once. The
  // default asks the rasterizer's state: a fill alpha other than 1, a blend function or a
  // soft mask.
  virtual bool shadingNeedsGroup();
  // Opens an isolated, non-knockout group over the user box: the rasterizer and the matrix
  // the target answers change to the group's.
  virtual void beginShadingGroup(const double* box) = 0;
  // Closes the group and paints it over the box.
  virtual void endShadingGroup(const double* box) = 0;
  virtual Rasterizer* shadingRasterizer() = 0;
  // User space to device pixels.
  virtual const double* shadingMatrix() = 0;
  // Makes color (the shading's component count) the rasterizer's fill colour.
  virtual void setShadingColor(const RasterShadeColor& color) = 0;
  // The pixel bytes of color (the rasterizer's component count of them: grey, or red, green,
  // blue), as setShadingColor would make the fill colour: the corners of mesh triangles.
  virtual void shadingPixelColor(const RasterShadeColor& color, unsigned char* pixel) = 0;
  // Polled between pieces; true stops the drawing (pieces painted so far stay).
  virtual bool shadingAborted() = 0;
};

// Function-based shading: colour at a point (x, y) of a domain rectangle, and the domain's
// matrix to user space.
class RasterFunctionShade {
public:
  double x0, y0, x1, y1;
  double matrix[6];
  virtual ~RasterFunctionShade() {}
  virtual void getColor(double x, double y, RasterShadeColor* color) const = 0;
};

// Colour along one parameter t over [t0, t1], with the geometry of an axis or of two circles.
class RasterParametricShade {
public:
  double t0, t1;
  bool extend0, extend1;
  virtual ~RasterParametricShade() {}
  virtual void getColor(double t, RasterShadeColor* color) const = 0;
};

class RasterAxialShade : public RasterParametricShade {
public:
  double x0, y0, x1, y1;
};

class RasterRadialShade : public RasterParametricShade {
public:
  double x0, y0, r0, x1, y1, r1;
};

// What triangle and patch meshes share: their count and, for a mesh whose vertices carry a
// parameter of a function rather than a colour, the mapping from parameter to colour. Such a
// mesh runs the parameter (component 0) from pixel to pixel and looks each pixel's colour up
// in a table of the function over the mesh's parameters: the colour between two vertices
// follows the function, not a straight line between the vertices' colours.
class RasterMeshShade {
public:
  int count = 0;
  bool parametric = false;
  virtual ~RasterMeshShade() {}
  // The colour of a piece whose parameter is component 0 of parameter (parametric meshes).
  virtual void colorOf(const RasterShadeColor& parameter, RasterShadeColor* color) const {
    *color = parameter;
  }
};

// Triangle mesh: triangles of user-space vertices with a colour (or parameter) each.
class RasterTriangleMesh : public RasterMeshShade {
public:
  // (x0, y0, x1, y1, x2, y2) and the three vertex colours of triangle i.
  virtual void getTriangle(int i, double* xy, RasterShadeColor* colors) const = 0;
  // The box of every vertex (called only when count > 0).
  virtual void getBounds(double* box) const = 0;
};

// A bicubic patch: control points x[i][j], y[i][j] (i the row, j the column); corner colours
// color[0][0] at (0, 0), color[0][1] at (0, 3), color[1][0] at (3, 0), color[1][1] at (3, 3).
struct RasterShadePatch {
  double x[4][4];
  double y[4][4];
  RasterShadeColor color[2][2];
};

class RasterPatchMesh : public RasterMeshShade {
public:
  // Patch i in user space, with its corner colours.
  virtual void getPatch(int i, RasterShadePatch* patch) const = 0;
  // The box of the boundary points of every patch (called only when count > 0).
  virtual void getBounds(double* box) const = 0;
};

// One shading fill: the common frame (visibility, the group of a translucent shading, the
// abort check) around each type's algorithm.
class RasterShadingFill {
public:
  // Pieces painted so far (each one colour: a rectangle or strip as two triangles, a ring,
  // a disc; or a mesh triangle with its colours run between its corners).
  int piecesPainted;

  RasterShadingFill(RasterShadingTarget* target, int nComps);

  void fillFunctionShading(const RasterFunctionShade& shading);
  void fillAxialShading(const RasterAxialShade& shading);
  void fillRadialShading(const RasterRadialShade& shading);  // RasterShadingFillRadial.cpp
  void fillGouraudShading(const RasterTriangleMesh& mesh);   // RasterShadingFillMesh.cpp
  void fillPatchMeshShading(const RasterPatchMesh& mesh);    // RasterShadingFillMesh.cpp

  // The recursive steps and the ring painter.
  // corners: the colours at (x0, y0), (x0, y1), (x1, y0), (x1, y1).
  void fillFunctionShadingRect(const RasterFunctionShade& shading, const RasterShadeColor* corners, int depth,
                               double x0, double y0, double x1, double y1);
  // The ring between circles A and B, or the disc of A when B is the point at A's centre, as
  // 2 * nAngles (or nAngles) triangles in the current colour; buffer holds 16 * nAngles
  // doubles (the triangles and the two polygons), cosines and sines nAngles + 1.
  void fillRadialRing(double* buffer, const double* cosines, const double* sines, double xa, double ya,
                      double ra, double xb, double yb, double rb, int nAngles);

  // Splits of the axis whose ends lie squaredLength apart on the device.
  static int axialMaxSplits(double squaredLength);
  // Sides of the polygons standing for circles whose largest radius is R device pixels.
  static int radialAngleCount(double R);
  // The depth a device-space patch is cut to, into 4^depth quads of two triangles each: until
  // its control points lie within meshFlatness pixels of the quads, its colours (whose corners
  // differ from a plane by colorTwist: |C00 - C01 - C10 + C11| in pixel-byte or table steps)
  // within meshColorStep of their bilinear run, or its quads are about a pixel across; at
  // most limit. 0 for a patch with a point that is not finite or a twist that is not a number.
  static int patchDepth(const RasterShadePatch& devicePatch, double colorTwist, int limit);
  // The deepest a patch of a mesh of count patches is cut: maxDepth up to 4096 patches,
  // less for larger meshes (from files of a few megabytes), so that one mesh never asks for
  // more than maxMeshPieces quads.
  static int patchDepthLimit(int count);
  static const long long maxMeshPieces = 1LL << 24;
  static constexpr double meshFlatness = 0.5;
  static constexpr double meshColorStep = 2;

  // The largest subdivision depth of function rectangles and patches.
  static const int maxDepth = 6;
  // Function rectangles are judged uniform from this depth on (16 rectangles, their samples an
  // eighth of the domain apart): a coarser grid misses spots and periods inside the domain.
  static const int minUniformDepth = 2;

private:
  // Frame steps: the clip box's visibility, then the group when one is needed.
  bool clipVisible();
  void beginPieces();
  void endPieces();
  void usePieceColor(const RasterShadeColor& color);
  // Polls the target's abort check; once it has answered stop, every later poll does too.
  bool aborted();
  // Sets up the colours of a mesh whose parameters (parametric meshes) lie within
  // tLow..tHigh (16.16): the table of a parametric mesh.
  void beginMesh(const RasterMeshShade& mesh, long long tLow, long long tHigh);
  // A vertex colour as the values the rasterizer runs between corners: pixel bytes, or the
  // parameter's position in the table.
  void meshValues(const RasterShadeColor& color, double* values);
  // One device-space triangle with meshValueCount values per corner.
  void paintMeshTriangle(const double* xy, const double* values);
  // A device-space patch cut into at most 4^limit quads.
  void fillPatch(const RasterShadePatch& patch, int limit);

  RasterShadingTarget* target;
  int nComps;
  double clipBox[4];
  bool grouped;
  bool stopped;
  Rasterizer* rasterizer;  // the target's, once the pieces begin
  const double* ctm;
  const RasterMeshShade* mesh;  // the mesh being filled
  int pixelComps;               // the rasterizer's components, once a mesh begins
  int meshValueCount;           // values per mesh vertex: 1 (parametric) or pixelComps
  double tableLow, tableScale;  // parameter (16.16) to table position: (t - low) * scale
  unsigned char meshTable[256 * 3];
  RasterShadeColor lastColor;  // the colour the target was given last
  bool lastColorValid;
};
