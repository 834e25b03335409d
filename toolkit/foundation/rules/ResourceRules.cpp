/*
 * Decodes little-endian resource bytes by walking from the start, checking what is left before
 * each read, and matches language ids against a fixed list.
 */
#include "toolkit/foundation/rules/ResourceRules.h"

namespace kv::toolkit {

bool ReadStringBlockEntry(const uint8_t* block, size_t size, uint32_t entry, std::u16string& text) {
  text.clear();
  size_t pos = 0;
  for (uint32_t i = 0;; ++i) {
    // pos never passes size, because each advance is checked first, so this unsigned subtraction
    // can't wrap.
    if (size - pos < 2) return false;
    const size_t len = size_t(block[pos]) | size_t(block[pos + 1]) << 8;
    pos += 2;
    // Comparing in units, not bytes, also rejects an odd last byte: 5 bytes left hold at most 2
    // units.
    if ((size - pos) / 2 < len) return false;
    if (i == entry) {
      for (size_t k = 0; k < len; ++k) text += char16_t(block[pos + 2 * k] | block[pos + 2 * k + 1] << 8);
      return true;
    }
    pos += 2 * len;
  }
}

std::vector<AccelEntry> ReadAcceleratorEntries(const uint8_t* data, size_t size) {
  std::vector<AccelEntry> out;
  for (size_t pos = 0; size - pos >= 8; pos += 8)
    out.push_back({data[pos], uint16_t(data[pos + 2] | data[pos + 3] << 8),
                   uint16_t(data[pos + 4] | data[pos + 5] << 8)});
  return out;
}

bool IsRightToLeftLanguage(uint16_t langId) {
  static const uint16_t kIds[] = {0x0401, 0x040D, 0x0420, 0x0429, 0x0446, 0x0459, 0x0460, 0x0801,
                                  0x0820, 0x0860, 0x0C01, 0x1001, 0x1401, 0x1801, 0x1C01, 0x2001,
                                  0x2401, 0x2801, 0x2C01, 0x3001, 0x3401, 0x3801, 0x3C01, 0x4001};
  // The whole id must match, so each regional variant needs its own entry.
  for (uint16_t id : kIds)
    if (id == langId) return true;
  return false;
}

}  // namespace kv::toolkit
