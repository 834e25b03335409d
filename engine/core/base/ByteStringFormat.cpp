// The engine's formatter: numbered placeholders {index:[-][0][width][.precision]type}.
//
// Arguments are numbered in order of first use; an index already taken reads the stored value
// again (as the new placeholder's type), the next index takes the next variable argument, and
// anything else ends the formatting. "{{" gives '{', "}" and "}}" give '}'. A malformed
// placeholder ends the formatting silently: the rest of the format text is dropped and what
// was appended so far stays.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/Memory.h"
#include "engine/core/base/NumberDigits.h"

namespace {

// The kind decides both which type is taken from the variable arguments and how the stored value
// is printed.
enum class ArgKind { Int, LongLong, Double, Char, Text, String, Spaces };

// No name in the table is a prefix of another, and a new name must keep that or be placed with
// care. The names with a single l read an int like the plain ones; a 64-bit argument needs an ll
// name.
struct FormatType {
  const char* name;
  ArgKind kind;
  int radix;      // integer types
  bool isSigned;  // integer types
};

// Matched in this order: the first name that is a prefix of the format text wins.
const FormatType formatTypes[] = {
    {"d", ArgKind::Int, 10, true},          {"x", ArgKind::Int, 16, true},
    {"o", ArgKind::Int, 8, true},           {"b", ArgKind::Int, 2, true},
    {"ud", ArgKind::Int, 10, false},        {"ux", ArgKind::Int, 16, false},
    {"uo", ArgKind::Int, 8, false},         {"ub", ArgKind::Int, 2, false},
    {"ld", ArgKind::Int, 10, true},         {"lx", ArgKind::Int, 16, true},
    {"lo", ArgKind::Int, 8, true},          {"lb", ArgKind::Int, 2, true},
    {"uld", ArgKind::Int, 10, false},       {"ulx", ArgKind::Int, 16, false},
    {"ulo", ArgKind::Int, 8, false},        {"ulb", ArgKind::Int, 2, false},
    {"lld", ArgKind::LongLong, 10, true},   {"llx", ArgKind::LongLong, 16, true},
    {"llo", ArgKind::LongLong, 8, true},    {"llb", ArgKind::LongLong, 2, true},
    {"ulld", ArgKind::LongLong, 10, false}, {"ullx", ArgKind::LongLong, 16, false},
    {"ullo", ArgKind::LongLong, 8, false},  {"ullb", ArgKind::LongLong, 2, false},
    {"f", ArgKind::Double, 10, true},       {"g", ArgKind::Double, 10, true},
    {"c", ArgKind::Char, 0, false},         {"s", ArgKind::Text, 0, false},
    {"t", ArgKind::String, 0, false},       {"w", ArgKind::Spaces, 0, false},
};

// Taken arguments live in 8-byte slots; a reused argument is its stored bytes read again.
struct ArgSlots {
  // Up to eight arguments need no heap memory. While slots points at local, a plain copy of this
  // struct would point into the original, so it is handed on by pointer.
  uint64_t local[8];
  uint64_t* slots = local;
  int capacity = 8;
  int count = 0;

  ~ArgSlots() {
    if (slots != local) free(slots);
  }
  void push(const void* value, size_t size) {
    // The ninth argument moves the values to a heap block of 16 slots. The old block is freed only
    // if it was not the local array.
    if (count == capacity) {
      uint64_t* bigger = (uint64_t*)memAllocArray(capacity * 2, (int)sizeof(uint64_t));
      memcpy(bigger, slots, sizeof(uint64_t) * (size_t)count);
      if (slots != local) free(slots);
      slots = bigger;
      capacity *= 2;
    }
    // Clearing the slot first gives the bytes beyond a short value a fixed content. On a
    // little-endian machine an int -1 read again as lld therefore prints 4294967295.
    slots[count] = 0;
    memcpy(&slots[count], value, size);
    ++count;
  }
  // T may take at most the 8 bytes of a slot. Copying the bytes avoids reading the slot through a
  // pointer of another type.
  template <typename T>
  T get(int index) const {
    T value;
    memcpy(&value, &slots[index], sizeof(T));
    return value;
  }
};

// Reads up to a big cap so that absurd digit runs cannot overflow.
const char* parseDecimal(const char* p, int* value) {
  long long v = 0;
  while (*p >= '0' && *p <= '9') {
    // The last step can pass the cap, reaching at most 10737418229, which long long holds. Further
    // digits are skipped but still consumed, so the caller goes on after the whole number; with no
    // digits the value is 0 and p does not move.
    if (v < 0x3FFFFFFF) v = v * 10 + (*p - '0');
    ++p;
  }
  *value = v > 0x3FFFFFFF ? 0x3FFFFFFF : (int)v;
  return p;
}

// The list comes by pointer so that each va_arg moves the caller's list on to the next argument.
void takeArgument(ArgSlots* slots, ArgKind kind, va_list* args) {
  switch (kind) {
    case ArgKind::Int:
    // A char passed through an ellipsis is promoted to int, so it must be taken as one.
    case ArgKind::Char:
    case ArgKind::Spaces: {
      int v = va_arg(*args, int);
      slots->push(&v, sizeof v);
      break;
    }
    case ArgKind::LongLong: {
      long long v = va_arg(*args, long long);
      slots->push(&v, sizeof v);
      break;
    }
    case ArgKind::Double: {
      double v = va_arg(*args, double);
      slots->push(&v, sizeof v);
      break;
    }
    case ArgKind::Text: {
      const char* v = va_arg(*args, const char*);
      slots->push(&v, sizeof v);
      break;
    }
    case ArgKind::String: {
      ByteString* v = va_arg(*args, ByteString*);
      slots->push(&v, sizeof v);
      break;
    }
  }
}

void appendSpaces(ByteString* s, int count) {
  static const char spaces[] = "                                ";
  // sizeof counts the NUL of the literal, which must not be appended. A count of zero or less
  // appends nothing.
  const int chunk = (int)sizeof spaces - 1;
  for (; count > 0; count -= chunk) s->append(spaces, count < chunk ? count : chunk);
}

}  // namespace

ByteString* ByteString::appendFormatV(const char* format, va_list argsIn) {
  if (!format) return this;
  va_list args;
  // The copy leaves the caller's list where it was. It also gives a local va_list whose address
  // can be passed to takeArgument; where va_list is an array type, a parameter has decayed to a
  // pointer and its address has another type.
  va_copy(args, argsIn);
  ArgSlots slots;
  // A 64-bit value in radix 2 can need 64 digits, and a minus sign makes 65.
  char digits[65];
  // Declared outside the loop so that the copied bytes live until they have been appended.
  std::unique_ptr<ByteString> selfCopy;
  const char* p = format;

  while (*p) {
    if (*p == '}') {
      append('}');
      ++p;
      if (*p == '}') ++p;
      continue;
    }
    if (*p != '{') {
      const char* run = p;
      while (*p && *p != '{' && *p != '}') ++p;
      append(run, (int)(p - run));
      continue;
    }
    if (p[1] == '{') {
      append('{');
      p += 2;
      continue;
    }

    // A placeholder.
    const char* q = p + 1;
    if (*q < '0' || *q > '9') break;
    int index;
    q = parseDecimal(q, &index);
    if (*q != ':') break;
    ++q;
    // Numbers are aligned right by default and characters and strings left; the minus turns either
    // around.
    bool flipAlign = false;
    if (*q == '-') {
      flipAlign = true;
      ++q;
    }
    // The zero is only looked at here and is then read as part of the width: "08" sets zeroPad and
    // gives width 8. In ".2f" there are no width digits, so the width is 0 and the precision 2.
    bool zeroPad = *q == '0';
    int width = 0, precision = 0;
    q = parseDecimal(q, &width);
    if (*q == '.') q = parseDecimal(q + 1, &precision);
    const FormatType* type = nullptr;
    for (const FormatType& t : formatTypes) {
      size_t n = strlen(t.name);
      if (strncmp(q, t.name, n) == 0) {
        type = &t;
        q += n;
        break;
      }
    }
    if (!type || *q != '}') break;
    p = q + 1;

    // An argument cannot be skipped, because its type, which va_arg needs, is unknown. So "{1:d}"
    // as the first placeholder ends the formatting, while an index below the count reads a stored
    // value.
    if (index > slots.count) break;
    if (index == slots.count) takeArgument(&slots, type->kind, &args);

    const char* text = "";
    int textLength = 0;
    bool leftAlign = flipAlign;
    switch (type->kind) {
      case ArgKind::Int:
      case ArgKind::LongLong: {
        char* start;
        // The unsigned branch goes through uint32_t so that -1 under ud is passed on as 4294967295
        // and is not sign-extended to 64 bits.
        if (type->kind == ArgKind::Int && type->isSigned)
          formatIntDigits(digits, sizeof digits, slots.get<int>(index), zeroPad, width, type->radix, &start,
                          &textLength);
        else if (type->kind == ArgKind::Int)
          formatUIntDigits(digits, (uint32_t)slots.get<int>(index), zeroPad, width, type->radix, &start,
                           &textLength);
        else if (type->isSigned)
          formatIntDigits(digits, sizeof digits, slots.get<long long>(index), zeroPad, width, type->radix,
                          &start, &textLength);
        else
          formatUIntDigits(digits, (uint64_t)slots.get<long long>(index), zeroPad, width, type->radix, &start,
                           &textLength);
        text = start;
        break;
      }
      // Neither the zero flag nor the width reaches the digit function, so these types are padded
      // with spaces below.
      case ArgKind::Double: {
        char* start;
        formatDoubleDigits(precision, type->name[0] == 'g', slots.get<double>(index), digits, &start,
                           &textLength);
        text = start;
        break;
      }
      case ArgKind::Char:
        digits[0] = (char)slots.get<int>(index);
        text = digits;
        // The explicit length makes a terminator needless and lets a character of value 0 be
        // appended as a NUL byte.
        textLength = 1;
        leftAlign = !flipAlign;
        break;
      case ArgKind::Text: {
        // A null pointer prints as empty text, which is still padded to the width.
        const char* s = slots.get<const char*>(index);
        text = s ? s : "";
        textLength = (int)strlen(text);
        leftAlign = !flipAlign;
        break;
      }
      case ArgKind::String: {
        const ByteString* s = slots.get<ByteString*>(index);
        if (s == this) {
          // Padding may move this string's buffer before its bytes are appended.
          selfCopy.reset(new ByteString(this));
          s = selfCopy.get();
        }
        // A null string keeps the empty text set above. The stored length is used, so NUL bytes
        // inside the string are copied too.
        if (s) {
          text = s->data;
          textLength = s->length;
        }
        leftAlign = !flipAlign;
        break;
      }
      case ArgKind::Spaces:
        // The argument replaces any width in the placeholder, and since the text is empty it all
        // becomes padding: 5 gives five spaces, a negative value none.
        width = slots.get<int>(index);
        break;
    }

    // The width is a minimum: 5 bytes in width 8 get 3 spaces, and longer text is not cut.
    int padding = width > textLength ? width - textLength : 0;
    if (!leftAlign) appendSpaces(this, padding);
    append(text, textLength);
    if (leftAlign) appendSpaces(this, padding);
  }

  va_end(args);
  return this;
}
