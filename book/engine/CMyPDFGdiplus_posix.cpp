// Without GDI+ the book renders through the raster road alone: no GDI+ device is made.
#include <string>

class GdiplsOutputDev;
class PdfDocument;
class RasterOutputDev;

void createGdiDevice(GdiplsOutputDev** device, PdfDocument*, RasterOutputDev*) { *device = nullptr; }
void setGdiSourceName(GdiplsOutputDev*, const std::string&) {}
void deleteGdiDevice(GdiplsOutputDev** device) { *device = nullptr; }
