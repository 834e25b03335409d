// The colour popup menu's named colours: the string resource with the display name, the
// colour (0x00BBGGRR) and the name used when the string resource is missing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv::toolkit {

struct NamedColor {
  uint32_t stringId;
  uint32_t color;
  const wchar_t* name;
};

constexpr size_t kNamedColorCount = 40;
extern const NamedColor kNamedColors[kNamedColorCount];

}  // namespace kv::toolkit
