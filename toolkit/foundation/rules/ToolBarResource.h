// A tool-bar resource (type 241) read without windows: a version word (1), the button image's
// width and height, the item count and one command id per item (0 for a separator). Resource
// libraries can be replaced, so the resource is checked before anything is built from it: the
// version, sizes of 1 to 256 pixels and a count the resource's bytes hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv::toolkit {

struct ToolBarResource {
  int width = 0, height = 0;
  std::vector<uint16_t> ids;  // in order; 0 stands for a separator
};

// FALSE for a damaged resource (out is then empty).
bool ReadToolBarResource(const uint8_t* data, size_t size, ToolBarResource& out);

}  // namespace kv::toolkit
