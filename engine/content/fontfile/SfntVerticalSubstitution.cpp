#include "engine/content/fontfile/SfntVerticalSubstitution.h"

#include <set>

namespace {
const unsigned lookupSingle = 1;
const unsigned lookupExtension = 7;

uint32_t tagOf(const char* t) {
  return ((uint32_t)(unsigned char)t[0] << 24) | ((uint32_t)(unsigned char)t[1] << 16) |
         ((uint32_t)(unsigned char)t[2] << 8) | (uint32_t)(unsigned char)t[3];
}
}  // namespace

unsigned SfntVerticalSubstitution::u16(size_t at) const {
  // Reads past the end answer 0, which every caller takes as "nothing there".
  if (at > bytes.size() || bytes.size() - at < 2) return 0;
  return ((unsigned)bytes[at] << 8) | bytes[at + 1];
}

bool SfntVerticalSubstitution::read(const unsigned char* gsub, size_t length) {
  lookups.clear();
  bytes.clear();
  // The largest fonts' tables are a few megabytes; past 256 MB the offsets below would have
  // to be checked for overflow as well, and no font has such a table.
  if (!gsub || length < 10 || length > ((size_t)1 << 28)) return false;
  bytes.assign(gsub, gsub + length);
  if (u16(0) != 1) {
    bytes.clear();
    return false;
  }
  uint32_t featureList = u16(6), lookupList = u16(8);
  if (!featureList || !lookupList) {
    bytes.clear();
    return false;
  }

  // The lookups of the vertical features of every script, each once and in list order (the
  // order in which they apply).
  std::set<unsigned> vert, vrt2;
  // Records of several scripts name the same feature table: each is read once, so that the
  // work stays within what the bytes hold.
  std::set<size_t> featuresRead;
  unsigned featureCount = u16(featureList);
  for (unsigned i = 0; i < featureCount; ++i) {
    size_t record = featureList + 2 + 6 * (size_t)i;
    if (record + 6 > bytes.size()) break;
    uint32_t tag = ((uint32_t)u16(record) << 16) | u16(record + 2);
    std::set<unsigned>* into = tag == tagOf("vert") ? &vert : tag == tagOf("vrt2") ? &vrt2 : nullptr;
    if (!into) continue;
    size_t feature = featureList + (size_t)u16(record + 4);
    if (!featuresRead.insert(feature).second) continue;
    unsigned count = u16(feature + 2);
    for (unsigned k = 0; k < count; ++k) {
      size_t at = feature + 4 + 2 * (size_t)k;
      if (at + 2 > bytes.size()) break;
      into->insert(u16(at));
    }
  }
  const std::set<unsigned>& chosen = vert.empty() ? vrt2 : vert;
  unsigned lookupCount = u16(lookupList);
  size_t visited = 0;
  for (unsigned index : chosen) {
    if (index >= lookupCount || visited >= maxSubtables) break;
    addLookup(lookupList + u16(lookupList + 2 + 2 * (size_t)index), &visited);
  }
  if (lookups.empty()) bytes.clear();
  return !lookups.empty();
}

void SfntVerticalSubstitution::addLookup(uint32_t at, size_t* visited) {
  unsigned type = u16(at);
  unsigned count = u16(at + 4);
  std::vector<Single> singles;
  for (unsigned k = 0; k < count && *visited < maxSubtables; ++k, ++*visited) {
    size_t entry = at + 6 + 2 * (size_t)k;
    if (entry + 2 > bytes.size()) break;
    uint32_t sub = at + u16(entry);
    if (type == lookupExtension) {
      // An extension names its real type and reaches its subtable by a 32-bit offset.
      if (u16(sub) != 1 || u16(sub + 2) != lookupSingle || sub + 8 > bytes.size()) continue;
      uint64_t target = (uint64_t)sub + (((uint32_t)u16(sub + 4) << 16) | u16(sub + 6));
      if (target >= bytes.size()) continue;
      addSingle((uint32_t)target, &singles);
    } else if (type == lookupSingle) {
      addSingle(sub, &singles);
    }
  }
  if (!singles.empty()) lookups.push_back(std::move(singles));
}

void SfntVerticalSubstitution::addSingle(uint32_t at, std::vector<Single>* out) const {
  int format = (int)u16(at);
  if ((format != 1 && format != 2) || (size_t)at + 6 > bytes.size()) return;
  uint32_t coverage = at + u16(at + 2);
  unsigned coverageFormat = u16(coverage);
  if (coverageFormat != 1 && coverageFormat != 2) return;
  out->push_back({coverage, at, format});
}

long SfntVerticalSubstitution::coverageIndex(uint32_t at, unsigned gid) const {
  unsigned format = u16(at), count = u16(at + 2);
  // Entries are sorted by glyph; a table that is not only misses glyphs. The count is cut to
  // what the bytes hold.
  size_t width = format == 1 ? 2 : 6;
  size_t room = bytes.size() > (size_t)at + 4 ? (bytes.size() - at - 4) / width : 0;
  size_t n = count < room ? count : room;
  size_t lo = 0, hi = n;
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    size_t entry = at + 4 + width * mid;
    unsigned first = u16(entry), last = format == 1 ? first : u16(entry + 2);
    if (gid < first) {
      hi = mid;
    } else if (gid > last) {
      lo = mid + 1;
    } else {
      return format == 1 ? (long)mid : (long)u16(entry + 4) + (long)(gid - first);
    }
  }
  return -1;
}

int SfntVerticalSubstitution::substitute(int gid) const {
  if (gid < 0 || gid > 0xFFFF) return gid;
  unsigned g = (unsigned)gid;
  for (const std::vector<Single>& lookup : lookups) {
    for (const Single& s : lookup) {
      long index = coverageIndex(s.coverage, g);
      if (index < 0) continue;
      if (s.format == 1) {
        g = (g + u16(s.data + 4)) & 0xFFFF;  // the delta is added modulo 65536
      } else {
        if (index >= (long)u16(s.data + 4)) break;
        size_t at = s.data + 6 + 2 * (size_t)index;
        if (at + 2 > bytes.size()) break;
        g = u16(at);
      }
      break;
    }
  }
  return (int)g;
}
