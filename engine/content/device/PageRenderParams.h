#pragma once

// How a page (or one annotation of it) is drawn: the value every page drawing call takes, and
// what the device is asked to accept.
struct PageRenderParams {
  double hDPI = 72, vDPI = 72;
  int rotate = 0;  // degrees, added to the page's own rotation
  // A slice in device pixels of the whole drawn page; sliceW < 0 draws the whole page.
  int sliceX = -1, sliceY = -1, sliceW = -1, sliceH = -1;
  bool printing = false;
  bool drawContents = true;
  // Annotations: -1 none; 0 only the link-like ones, drawn with the contents; 1 all; 2 all,
  // the marked ones included.
  int annotMode = -1;
  // Operator lists: -1 never; 0 replay a list that is kept already, else draw directly;
  // 1 record a list when none is kept, then replay it.
  int opListMode = -1;
  // Single annotations: a NoZoom annotation is drawn at the given resolution rather than 72 dpi.
  bool ignoreNoZoom = false;
};
