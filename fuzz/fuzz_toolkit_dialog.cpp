// Dialog templates and dialog initialisation data from resources: the size walk, the font
// read and the copy with another font, and the initialisation-data walk, each bounded by the
// bytes given.
#include <cstddef>
#include <cstdint>

#include "platform/mfc/rules/DialogTemplateBytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv::mfc;
  if (auto n = DialogTemplateSize(data, size)) {
    if (*n > size) __builtin_trap();
    const auto copy = SetDialogTemplateFont(data, size, u"Tahoma", 9);
    if (!copy.empty()) {
      const auto font = ReadDialogTemplateFont(copy.data(), copy.size());
      if (!font || font->face != u"Tahoma" || font->pointSize != 9) __builtin_trap();
    }
  }
  ReadDialogTemplateFont(data, size);
  volatile size_t sum = 0;
  WalkDialogInitData(data, size, [&](uint16_t c, uint16_t m, const uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) sum = sum + bytes[i];
    return c != m;
  });
  return 0;
}
