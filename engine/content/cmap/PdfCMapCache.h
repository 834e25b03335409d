#pragma once

class ByteString;
class PdfCMap;

// The four most recently used file CMaps, slot 0 the newest. The settings own one, used
// under their CMap-cache lock; the cache holds one reference per CMap.
class PdfCMapCache {
public:
  static constexpr int slotCount = 4;

  PdfCMapCache();
  // Releases the CMaps still held.
  ~PdfCMapCache();
  PdfCMapCache(const PdfCMapCache&) = delete;
  PdfCMapCache& operator=(const PdfCMapCache&) = delete;

  // A cached CMap with a reference raised for the caller (moved to slot 0), or null.
  PdfCMap* find(const ByteString* collection, const ByteString* cMapName);
  // Puts the CMap in slot 0 with a reference of the cache's own; the oldest one goes.
  void add(PdfCMap* cmap);
  // find, else load the CMap and keep it; one reference for the caller, or null.
  PdfCMap* get(const ByteString* collection, const ByteString* cMapName);

  PdfCMap* getSlot(int i) const { return slots[i]; }

private:
  PdfCMap* slots[slotCount];
};
