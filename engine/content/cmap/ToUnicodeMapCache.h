#pragma once

class ByteString;
class ToUnicodeMap;

// The four most recently used named maps (collection maps or unicodeToUnicode maps), slot 0
// the newest; used under the settings lock. The cache holds one reference per map.
class ToUnicodeMapCache {
public:
  static constexpr int slotCount = 4;

  ToUnicodeMapCache();
  // Releases the maps still held.
  ~ToUnicodeMapCache();
  ToUnicodeMapCache(const ToUnicodeMapCache&) = delete;
  ToUnicodeMapCache& operator=(const ToUnicodeMapCache&) = delete;

  // The map of that name with a reference raised for the caller (moved to slot 0), or null.
  ToUnicodeMap* find(const ByteString* name);
  // Puts the map in slot 0 with a reference of the cache's own; the oldest one goes.
  void add(ToUnicodeMap* map);

  ToUnicodeMap* getSlot(int i) const { return slots[i]; }

private:
  ToUnicodeMap* slots[slotCount];
};
