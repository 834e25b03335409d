/*
 * Finds the pipe's name in the arguments, builds the full path from it and reads the client's
 * process id back out of it; a converter gives UTF-8 for UTF-16 text. The functions share no
 * state, and the id is read from the short name, not from the full path.
 */
#include "mediaserver/ServerName.h"

namespace kv::mediaserver {

std::optional<std::u16string> pipeNameFromArguments(const std::vector<std::u16string>& arguments) {
  // The bound leaves a final -pipe with no name unmatched; an empty name is passed over and the
  // search goes on.
  for (size_t i = 0; i + 1 < arguments.size(); ++i) {
    if (arguments[i] == u"-pipe" && !arguments[i + 1].empty()) return arguments[i + 1];
  }
  return std::nullopt;
}

std::u16string fullPipePath(const std::u16string& shortName) {
  std::u16string path = u"\\\\.\\pipe\\" + shortName;
  if (path.size() > kMaxPipePathUnits) path.resize(kMaxPipePathUnits);
  return path;
}

std::optional<uint32_t> clientProcessIdFromPipeName(const std::u16string& shortName) {
  const std::u16string prefix = u"_tavroplayer_";
  // Two units past the prefix: at least one digit and the closing underscore.
  if (shortName.size() < prefix.size() + 2 || shortName.compare(0, prefix.size(), prefix) != 0 ||
      shortName.back() != u'_')
    return std::nullopt;
  const size_t digits = shortName.size() - prefix.size() - 1;
  // Eight hex digits fill 32 bits, so id cannot overflow below.
  if (digits > 8) return std::nullopt;
  uint32_t id = 0;
  for (size_t i = prefix.size(); i < shortName.size() - 1; ++i) {
    const char16_t c = shortName[i];
    uint32_t digit = 0;
    if (c >= u'0' && c <= u'9') {
      digit = c - u'0';
    } else if (c >= u'a' && c <= u'f') {
      digit = c - u'a' + 10;
    } else {
      return std::nullopt;
    }
    // For the digits 1a4: 1, then 26, then 420.
    id = id * 16 + digit;
  }
  return id;
}

std::string utf16ToUtf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t code = text[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written below as F0 9F 98 80.
      code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = 0xFFFD;  // a lone surrogate has no UTF-8 form
    }
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (code >> 12)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (code >> 18)));
      out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return out;
}

}  // namespace kv::mediaserver
