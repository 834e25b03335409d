#pragma once
// The vertical forms an OpenType font substitutes for its own glyphs in vertical lines: the
// single substitutions of its 'vert' feature (or 'vrt2' where it has no 'vert') in its GSUB
// table. A font's own vertical brackets and punctuation are drawn to match the rest of it,
// which Unicode's compatibility forms in another part of the font need not be.
#include <cstddef>
#include <cstdint>
#include <vector>

class SfntVerticalSubstitution {
public:
  // Reads the GSUB table's bytes. False, with nothing to substitute, where the table has no
  // vertical feature or cannot be read; a damaged subtable is passed over, the rest kept.
  bool read(const unsigned char* gsub, size_t length);
  bool empty() const { return lookups.empty(); }

  // The vertical form of glyph gid, or gid itself. Each lookup of the feature applies in
  // turn, the first of its subtables that covers the glyph.
  int substitute(int gid) const;

  // Subtables looked at, at most: real fonts' vertical features have a handful, and each
  // glyph asks every one kept.
  static const size_t maxSubtables = 512;

private:
  struct Single {
    uint32_t coverage;  // offset of the coverage table in the bytes
    uint32_t data;      // offset of the subtable
    int format;         // 1: glyph + delta, 2: an array of substitutes
  };
  std::vector<unsigned char> bytes;
  std::vector<std::vector<Single>> lookups;

  unsigned u16(size_t at) const;
  // The coverage index of gid in the coverage table at offset at, or -1.
  long coverageIndex(uint32_t at, unsigned gid) const;
  void addLookup(uint32_t at, size_t* visited);
  void addSingle(uint32_t at, std::vector<Single>* out) const;
};
