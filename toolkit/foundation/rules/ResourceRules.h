// The resource manager's reading of raw resource bytes, plain code in both builds: a string
// table block, accelerator entries, and the right-to-left languages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kv::toolkit {

// The string-table block holding an id and the entry's place in it.
inline uint32_t StringBlockOf(uint32_t id) { return id / 16 + 1; }
inline uint32_t StringEntryOf(uint32_t id) { return id % 16; }

// The text of an entry of a string-table block (each entry a 16-bit length and that many
// UTF-16 units). False when the block ends before the entry; an empty entry gives "".
bool ReadStringBlockEntry(const uint8_t* block, size_t size, uint32_t entry, std::u16string& text);

// Accelerator resource entries: 8 bytes each (flags, key, command, padding); a trailing
// part shorter than an entry is ignored.
struct AccelEntry {
  uint8_t flags;
  uint16_t key;
  uint16_t command;
};
std::vector<AccelEntry> ReadAcceleratorEntries(const uint8_t* data, size_t size);

// The user languages whose windows are laid out right to left.
bool IsRightToLeftLanguage(uint16_t langId);

}  // namespace kv::toolkit
