// Shading fills of the raster device. Until the device fills them itself each answers false,
// and the interpreter paints the shading as many small fills instead.
#include "engine/raster/device/RasterOutputDev.h"

bool RasterOutputDev::fillFunctionShading(GfxGraphicsState*, GfxShading*) { return false; }

bool RasterOutputDev::fillAxialShading(GfxGraphicsState*, GfxShading*) { return false; }

bool RasterOutputDev::fillRadialShading(GfxGraphicsState*, GfxShading*) { return false; }

bool RasterOutputDev::fillGouraudShading(GfxGraphicsState*, GfxShading*) { return false; }

bool RasterOutputDev::fillPatchMeshShading(GfxGraphicsState*, GfxShading*) { return false; }
