/*
 * Turns one request's text into a ServerCommand, or into Invalid when anything about it is off.
 * The text is split at its bars, the first field picks the command, and helpers check the count
 * and range of the rest while filling the command in place. A helper that fails may leave the
 * command half filled, so only parseServerCommand, which then answers a fresh one, may hand it
 * out.
 */
#include "mediaserver/ServerCommand.h"

#include <vector>

namespace kv::mediaserver {

namespace {

// No form has more than eight fields: a request of bars alone makes nine at most, not one per bar.
constexpr size_t kMostFields = 9;

// Answers views into text, which must outlive them. There is at least one field, even for empty
// text, so fields[0] can be read unchecked. The ninth field takes the rest with its bars, enough
// for every field count check to fail.
std::vector<std::string_view> splitFields(std::string_view text) {
  std::vector<std::string_view> fields;
  size_t from = 0;
  for (;;) {
    const size_t bar = text.find('|', from);
    if (bar == std::string_view::npos || fields.size() + 1 == kMostFields) {
      fields.push_back(text.substr(from));
      return fields;
    }
    fields.push_back(text.substr(from, bar - from));
    from = bar + 1;
  }
}

// The bounds are ints, so a parsed value fits the cast.
bool intField(std::string_view text, int low, int high, int* value) {
  int64_t parsed = 0;
  if (!parseDecimal(text, low, high, &parsed)) return false;
  *value = static_cast<int>(parsed);
  return true;
}

bool idField(std::string_view text, int32_t* id) {
  int value = 0;
  if (!intField(text, INT32_MIN, INT32_MAX, &value)) return false;
  *id = value;
  return true;
}

// A flag field: any number, not zero meaning set (the clients send 0 and 1).
bool flagField(std::string_view text, bool* flag) {
  int value = 0;
  if (!intField(text, INT32_MIN, INT32_MAX, &value)) return false;
  *flag = value != 0;
  return true;
}

bool parsePlay(const std::vector<std::string_view>& f, ServerCommand* command) {
  // A path holding '|' makes more fields than the form has: it is refused, not guessed at.
  if (f.size() != 8) return false;
  PlayRequest& play = command->play;
  int64_t window = 0;
  if (!parseDecimal(f[1], INT32_MIN, UINT32_MAX, &window)) return false;
  // Both spellings of a handle end alike: 4294967295 and -1 both become -1, which then widens with
  // its sign.
  play.window = static_cast<int32_t>(static_cast<uint32_t>(window));
  if (f[2].empty()) return false;
  // The UTF-16 form only checks the encoding and counts the units; the path is kept in its UTF-8
  // bytes.
  std::u16string units;
  if (!decodeUtf8(f[2], &units) || units.size() > kMaxPathUnits) return false;
  play.path = std::string(f[2]);
  if (!intField(f[3], 0, INT32_MAX, &play.startMs) || !intField(f[4], 0, INT32_MAX, &play.endMs) ||
      !intField(f[5], kMinRatePercent, kMaxRatePercent, &play.ratePercent) ||
      !intField(f[6], 0, 200, &play.volume) || !flagField(f[7], &play.keepAspect))
    return false;
  // An end of 3000 with a start of 5000 becomes 0, so later code has one value for playing to the
  // end.
  if (play.endMs <= play.startMs) play.endMs = 0;
  return true;
}

// "NAME|id" with an optional empty field after it (the viewer's "PAUSE|%u|" and "REFRESH|%u|").
bool parseIdOnly(const std::vector<std::string_view>& f, bool trailingBarAllowed, ServerCommand* command) {
  // PAUSE|7| splits into three fields, the last empty, and passes; PAUSE|7|x and RESUME|7| do not.
  if (f.size() == 3 && !(trailingBarAllowed && f[2].empty())) return false;
  if (f.size() != 2 && f.size() != 3) return false;
  return idField(f[1], &command->playerId);
}

bool parseIdValue(const std::vector<std::string_view>& f, int low, int high, ServerCommand* command) {
  if (f.size() != 3 || !idField(f[1], &command->playerId)) return false;
  command->hasValue = true;
  return intField(f[2], low, high, &command->value);
}

bool parseFields(std::string_view name, const std::vector<std::string_view>& f, ServerCommand* c) {
  using K = CommandKind;
  if (name == "PING" || name == "QUIT") {
    c->kind = name == "PING" ? K::Ping : K::Quit;
    return f.size() == 1;
  }
  if (name == "PLAY") {
    c->kind = K::Play;
    return parsePlay(f, c);
  }
  if (name == "RESUME" || name == "STOP") {
    c->kind = name == "RESUME" ? K::Resume : K::Stop;
    return parseIdOnly(f, false, c);
  }
  if (name == "PAUSE" || name == "REFRESH") {
    c->kind = name == "PAUSE" ? K::Pause : K::Refresh;
    return parseIdOnly(f, true, c);
  }
  if (name == "SEEK") {
    c->kind = K::Seek;
    // SEEK|7 leaves hasValue false and asks the position; SEEK|7|0 is a real seek to the start.
    if (f.size() == 2) return idField(f[1], &c->playerId);
    return parseIdValue(f, 0, INT32_MAX, c);
  }
  if (name == "VOLUME") {
    c->kind = K::Volume;
    return parseIdValue(f, 0, 200, c);
  }
  if (name == "RATE") {
    c->kind = K::Rate;
    return parseIdValue(f, kMinRatePercent, kMaxRatePercent, c);
  }
  if (name == "STRETCH" || name == "MUTE") {
    c->kind = name == "STRETCH" ? K::Stretch : K::Mute;
    bool flag = false;
    if (f.size() != 3 || !idField(f[1], &c->playerId) || !flagField(f[2], &flag)) return false;
    c->hasValue = true;
    c->value = flag ? 1 : 0;
    return true;
  }
  if (name == "RESIZE") {
    c->kind = K::Resize;
    if (f.size() != 4 && f.size() != 5) return false;
    if (!idField(f[1], &c->playerId) || !intField(f[2], 0, kMaxWindowExtent, &c->width) ||
        !intField(f[3], 0, kMaxWindowExtent, &c->height))
      return false;
    // The player program repeats the id; a different one is no request of that player.
    int32_t again = 0;
    return f.size() == 4 || (idField(f[4], &again) && again == c->playerId);
  }
  return false;
}

}  // namespace

// Leading zeros pass, and -0 is 0. On failure *value is left as it was.
bool parseDecimal(std::string_view text, int64_t low, int64_t high, int64_t* value) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) i = 1;
  if (i == text.size()) return false;
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    // Before this step magnitude is at most 2^40, so ten times it plus a digit is far within 64
    // bits.
    magnitude = magnitude * 10 + (c - '0');
    // Past every range the protocol knows: stop before the value can overflow.
    if (magnitude > (int64_t{1} << 40)) return false;
  }
  const int64_t result = negative ? -magnitude : magnitude;
  if (result < low || result > high) return false;
  *value = result;
  return true;
}

// On failure out keeps the units decoded before the bad byte, so callers must go by the result.
bool decodeUtf8(std::string_view text, std::u16string* out) {
  out->clear();
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    uint32_t code = 0;
    size_t length = 0;
    // The smallest code that needs this length: E0 80 AF would give 0x2F, below 0x800, and is
    // refused as overlong.
    uint32_t least = 0;
    if (lead < 0x80) {
      code = lead;
      length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      code = lead & 0x1F;
      length = 2;
      least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      code = lead & 0x0F;
      length = 3;
      least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      code = lead & 0x07;
      length = 4;
      least = 0x10000;
    } else {
      return false;
    }
    // A sequence cut off by the text's end is refused before its missing bytes are read.
    if (text.size() - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    if (code == 0) return false;  // a NUL inside a request ends no path
    if (code >= 0x10000) {
      // U+1F600 leaves 0xF600, whose top ten bits give D83D and whose low ten give DE00.
      code -= 0x10000;
      out->push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out->push_back(static_cast<char16_t>(code));
    }
    i += length;
  }
  return true;
}

ServerCommand parseServerCommand(std::string_view text) {
  const std::vector<std::string_view> fields = splitFields(text);
  ServerCommand command;
  if (!parseFields(fields[0], fields, &command)) return ServerCommand{};
  return command;
}

}  // namespace kv::mediaserver
