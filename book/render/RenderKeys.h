#pragma once
#include <string>

// The text keys under which the book's memory caches hold rendered images, and the prefixes
// that find or drop families of them. Pages are zero-padded to six digits so that the prefix of
// page 3 never matches page 30. The zoom number is the resolution in dots per inch times 100,
// so that images of one zoom on screens of different resolutions never mix.

// A rectangle in page-image pixels (origin at the top-left corner of the page's crop box, the
// page's own rotation applied).
struct RenderRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool operator==(const RenderRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

// resolution x 100, truncated; a resolution that is not a finite positive number gives 0 and
// one beyond any zoom is held at 6400 % of 1,000 dpi.
int ZoomNumber(double resolution);
// The resolution of a zoom percentage on a screen of deviceResolution dots per inch.
float ZoomResolution(int zoom, int deviceResolution);

// Whole page: "%06d-%d-%04d", and "-A" while the document is open for editing.
std::wstring PageImageKey(int page, int revision, int zoomNumber, bool withWriter);
// One slice: "B-%06d-%d-%04d-%d-%d-%d-%d-%d" (rotation field, then left, top, right, bottom).
std::wstring PageSliceKey(int page, int revision, int zoomNumber, int rotation, const RenderRect& slice,
                          bool withWriter);
// One annotation's layer with its two options (a NoZoom annotation following the zoom, what lies
// under the annotation); an empty rectangle is written as four zeros.
std::wstring AnnotLayerKey(int page, int annotNum, int zoomNumber, bool ignoreNoZoom, bool background,
                           const RenderRect* rect);
// One image XObject drawn alone.
std::wstring XObjectImageKey(int objNum, int width, int height);
// One thumbnail per page, whatever its size.
std::wstring ThumbnailKey(int page);

// Every zoom of a page at one revision (the nearest-zoom lookup reads the number after it).
std::wstring PageZoomPrefix(int page, int revision);
// Every whole-page image of a page.
std::wstring PageImagePrefix(int page);
// Every slice of a page.
std::wstring PageSlicePrefix(int page);
// The layers of one annotation (annotNum above 0), of one page (page above 0), or all.
std::wstring AnnotLayerPrefix(int page, int annotNum);

// The fields of a slice key; false for a key that is not one.
struct SliceKeyFields {
  int page = 0, revision = 0, zoomNumber = 0, rotation = 0;
  RenderRect slice;
};
bool ParseSliceKey(const std::wstring& key, SliceKeyFields* out);
