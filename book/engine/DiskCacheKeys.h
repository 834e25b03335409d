#pragma once
#include <string>

// The keys of the disk cache of page bitmaps. Every key carries the bitmap depth the raster
// road renders (24), the page, the resolution x 100, the rotation and the book's layer revision;
// a whole page adds its crop box in points, a slice its edges in device pixels. A page's
// prefix ends with the separator after the page number, so page 5's never selects page 50.
namespace DiskCacheKeys {

// The resolution as the keys carry it: dpi x 100, truncated (clamped to the int range).
int ResolutionField(double dpi);
std::string WholePage(int page, double dpi, int rotation, const double* cropBox, int layerRevision);
std::string Slice(int page, double dpi, int rotation, int left, int top, int right, int bottom,
                  int layerRevision);
std::string WholePagePrefix(int page);
std::string SlicePrefix(int page);

// The resolution field and the slice edges of a slice key; false when a field is missing.
bool ParseSlice(const std::string& key, int* resolution, int* left, int* top, int* right, int* bottom);

}  // namespace DiskCacheKeys
