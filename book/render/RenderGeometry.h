#pragma once
#include <functional>
#include <string>
#include <vector>

#include "book/render/RenderKeys.h"

// The arithmetic of page rendering that needs no document: the size guard of whole-page
// images, the zoom of the size-guarded background renders, the thumbnail zoom and rectangle,
// and the mapping of a cached slice back into the page's user space.

// Whether a 3-bytes-a-pixel image of width x height pixels keeps within maxMB megabytes.
// Computed in 64 bits: a page of 40,000 x 40,000 pixels must not wrap into a small size.
bool PageImageFits(long long width, long long height, int maxMB);

// Slices of one page split into at most bands groups, each to be made by one render: whole rows of
// the slices' grid or whole columns, consecutive, as evenly as they go (by pixels), whichever
// split leaves the largest group smaller (rows on a tie). Each slice is in exactly one group, in
// the order given; no group is empty. One group for bands of 1 or less; a group each when there
// are at least as many bands as slices.
std::vector<std::vector<RenderRect>> SplitSlicesIntoBands(const std::vector<RenderRect>& slices, int bands);

// The pixel size of a page at a zoom percentage (the caller's page, view rotation and screen).
typedef std::function<void(int zoom, int* width, int* height)> PageMeasure;
// From 100 % down in steps of 5, the first zoom whose image of the measured page fits maxMB;
// 0 when none down to 5 % does.
int ChooseGuardedZoom(const PageMeasure& measure, int maxMB);

// The zoom of a thumbnail width x height (height 0 or less: the width) of a page of
// width72 x height72 points: the scale that fits, in whole percent, at most 30 % when the
// document forbids copying; never below 1 % nor above 6400 %. Zero or negative extents count
// as one point.
int ThumbnailZoom(double width72, double height72, int width, int height, bool canCopy);

// The rectangle of a page's thumbnail in a cell: scaled to fit, centred horizontally and
// bottom-aligned.
RenderRect ThumbnailRect(const RenderRect& cell, double width72, double height72);

// A rectangle in PDF user space.
struct PageArea {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
// Whether two areas meet (touching edges count); either may be given with its corners in any order.
bool AreasMeet(const PageArea& a, const PageArea& b);

// A slice of the page in page-image pixels at a resolution (and the key's rotation field) in
// the page's user space; false when it cannot be mapped.
typedef std::function<bool(double resolution, int rotation, const RenderRect& slice, PageArea* out)>
    SliceMapper;
// The slice keys among keys whose slice, mapped back into user space, comes within margin
// points of area (touching counts). Keys that are no slice keys are left out.
std::vector<std::wstring> SlicesMeetingArea(const std::vector<std::wstring>& keys, const PageArea& area,
                                            double margin, const SliceMapper& map);
