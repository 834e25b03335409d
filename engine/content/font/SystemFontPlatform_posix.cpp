/*
 * Gives the font list its answers on systems other than Windows, where names are already UTF-8 and
 * the missing fonts folder is reported as null.
 */
#include "engine/content/font/SystemFontPlatform.h"

#include <cstdint>
#include <cstring>

#include "engine/content/font/SystemFontEntry.h"
#include "engine/content/font/SystemFontList.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/PtrList.h"
#include "engine/core/base/StringHashMap.h"
#include "engine/core/base/Utf8.h"

int systemDefaultLanguageId() { return 0x0409; }

ByteString* utf16NameToNarrow(const ByteString* name) {
  int units = (name->length - 2) / 2;
  if (units <= 0) return nullptr;
  ByteString* out = new ByteString();
  const unsigned char* p = (const unsigned char*)name->data + 2;
  for (int i = 0; i < units; ++i) {
    unsigned c = ((unsigned)p[2 * i] << 8) | p[2 * i + 1];
    // Joins a surrogate pair into one character: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600, and the extra ++i skips the second half. A half without its partner goes to
    // encodeUtf8 unchanged.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units) {
      unsigned low = ((unsigned)p[2 * i + 2] << 8) | p[2 * i + 3];
      if (low >= 0xDC00 && low < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    char bytes[utf8MaxBytes];
    out->append(bytes, encodeUtf8(c, bytes));
  }
  return out;
}

ByteString* narrowNameToUtf8(const ByteString* name) {
  return name->length < 260 ? new ByteString(name) : nullptr;
}

ByteString* systemFontsFolder() { return nullptr; }

// There is no font registry outside Windows.
void SystemFontList::scanRegistry(const ByteString* folder) {}
