// The two ways a highlight combines its bands with the page so that the page darkens by the
// highlight's colour and the text stays readable: on the screen an AND of the page with a
// white mask that holds the filled path, into a page image a multiplication by that mask.
// Both masks cover only the part of the path's bounds that the target can show, so a band far
// larger than the page costs no more than the page, and a band reaching past the target's
// edge is still blended over its inside part.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

// Fills path with brush on a white mask and ANDs the mask into the graphics' device context.
// Nothing when the graphics' clip misses the path or the graphics has no device context.
void FillPathBitwiseAnd(Gdiplus::Graphics* graphics, Gdiplus::Brush* brush, Gdiplus::GraphicsPath* path);
// Fills path (in the image's pixels) with brush on a white mask and multiplies every channel
// of the image under it by the mask. Nothing when no part of the path lies on the image.
void FillPathMultiply(Gdiplus::Bitmap* image, Gdiplus::Brush* brush, Gdiplus::GraphicsPath* path);
