#pragma once
// The graphics state's path in user space to a device-space path for the GDI+ renderer.

class GfxPathData;
class RasterVectorPath;

// A new compact path (owned by the caller) of the points of `path` mapped through the matrix.
// Closed subpaths end on their first point and are marked closed at both ends. One-point
// subpaths are dropped for fills and clips and kept for strokes. Null when the path is too
// large for a compact path.
RasterVectorPath* convertGfxPath(const double* m, const GfxPathData* path, bool dropOnePoint);
