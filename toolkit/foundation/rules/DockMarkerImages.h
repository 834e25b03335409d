// The dock markers' stored pictures: complete BMP files with one zero byte after each.
#pragma once

#include <cstddef>

struct DockMarkerImage {
  const unsigned char* pData;
  size_t nSize;  // including the zero byte
};

// Kinds 0 to 4 and 8; no data for any other kind.
DockMarkerImage GetDockMarkerImage(int nKind);
