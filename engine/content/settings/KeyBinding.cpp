/*
 * Turns the key and context words of a binding into numbers and holds a binding together with its
 * command texts. parseKeyWord strips modifier prefixes and then tries named keys, function keys,
 * mouse buttons and single characters in turn. parseContextWord collects one bit for each context
 * word. Both return false for a word they cannot read in full.
 */
#include "engine/content/settings/KeyBinding.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/PtrList.h"

KeyBinding::KeyBinding(int code, int mods, int context, PtrList* cmds)
    : code(code), mods(mods), context(context), cmds(cmds) {}

KeyBinding::~KeyBinding() {
  // The binding owns the texts as well as the list, so both are freed here.
  for (int i = 0; i < cmds->length; ++i) {
    delete (ByteString*)cmds->items[i];
  }
  delete cmds;
}

namespace {

struct NamedValue {
  const char* name;
  int value;
};

const NamedValue namedKeys[] = {
    {"space", 32},
    {"tab", KeyBinding::keyTab},
    {"return", KeyBinding::keyReturn},
    {"enter", KeyBinding::keyEnter},
    {"backspace", KeyBinding::keyBackspace},
    {"insert", KeyBinding::keyInsert},
    {"delete", KeyBinding::keyDelete},
    {"home", KeyBinding::keyHome},
    {"end", KeyBinding::keyEnd},
    {"pgup", KeyBinding::keyPgUp},
    {"pgdn", KeyBinding::keyPgDn},
    {"left", KeyBinding::keyLeft},
    {"right", KeyBinding::keyRight},
    {"up", KeyBinding::keyUp},
    {"down", KeyBinding::keyDown},
};

const NamedValue contextWords[] = {
    {"fullScreen", KeyBinding::contextFullScreen}, {"window", KeyBinding::contextWindow},
    {"continuous", KeyBinding::contextContinuous}, {"singlePage", KeyBinding::contextSinglePage},
    {"overLink", KeyBinding::contextOverLink},     {"offLink", KeyBinding::contextOffLink},
    {"outline", KeyBinding::contextOutline},       {"mainWin", KeyBinding::contextMainWin},
    {"scrLockOn", KeyBinding::contextScrLockOn},   {"scrLockOff", KeyBinding::contextScrLockOff},
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "mousePress"/"mouseRelease" followed by one or two digits worth 1 to 32.
bool parseButton(const char* p, const char* prefix, int base, int* code) {
  size_t n = strlen(prefix);
  if (strncmp(p, prefix, n) != 0) {
    return false;
  }
  p += n;
  // The shape is checked before atoi runs, so the number lies between 0 and 99 and cannot
  // overflow. "mousePress3" gives 0x2000 + 3 = 0x2003; "mousePress33" fails the range test below.
  if (!isDigit(p[0]) || !(p[1] == '\0' || (isDigit(p[1]) && p[2] == '\0'))) {
    return false;
  }
  int button = atoi(p);
  if (button < 1 || button > 32) {
    return false;
  }
  *code = base + button;
  return true;
}

}  // namespace

bool KeyBinding::parseKeyWord(const char* word, int* code, int* mods) {
  const char* p = word;
  int m = 0;
  // Prefixes may come in any order and repeat: "ctrl-shift-x" gives 2 | 1 = 3 and leaves "x" for
  // the key tests.
  while (true) {
    if (!strncmp(p, "shift-", 6)) {
      m |= modShift;
      p += 6;
    } else if (!strncmp(p, "ctrl-", 5)) {
      m |= modCtrl;
      p += 5;
    } else if (!strncmp(p, "alt-", 4)) {
      m |= modAlt;
      p += 4;
    } else {
      break;
    }
  }
  *mods = m;
  for (const NamedValue& key : namedKeys) {
    if (!strcmp(p, key.name)) {
      *code = key.value;
      return true;
    }
  }
  if (p[0] == 'f') {
    if (p[1] >= '1' && p[1] <= '9' && p[2] == '\0') {
      *code = keyF1 + (p[1] - '1');
      return true;
    }
    // Covers f10 to f29, then f30 to f35. For "f12" the offset is 10 * 1 + 2 - 1 = 11, one less
    // than the key's number because keyF1 itself is f1.
    if (((p[1] == '1' || p[1] == '2') && isDigit(p[2]) && p[3] == '\0') ||
        (p[1] == '3' && p[2] >= '0' && p[2] <= '5' && p[3] == '\0')) {
      *code = keyF1 + 10 * (p[1] - '0') + (p[2] - '0') - 1;
      return true;
    }
  }
  if (parseButton(p, "mousePress", mousePress, code) || parseButton(p, "mouseRelease", mouseRelease, code)) {
    return true;
  }
  // Reached by a lone "f" too, since the function key tests need a digit after it. A capital
  // letter keeps its own code and adds no shift modifier.
  if (p[0] >= 0x20 && p[0] <= 0x7E && p[1] == '\0') {
    *code = p[0];
    return true;
  }
  return false;
}

bool KeyBinding::parseContextWord(const char* word, int* context) {
  if (!strcmp(word, "any")) {
    *context = 0;
    return true;
  }
  int bits = 0;
  const char* p = word;
  while (true) {
    const NamedValue* match = nullptr;
    for (const NamedValue& ctx : contextWords) {
      // Compares only the length of the table name, as a comma may follow. This works because no
      // name in the table begins with another one.
      if (!strncmp(p, ctx.name, strlen(ctx.name))) {
        match = &ctx;
        break;
      }
    }
    if (!match) {
      return false;
    }
    // "fullScreen,continuous" gives 0x1 | 0x4 = 0x5. A trailing comma fails, because the next
    // round finds no name in the empty rest.
    bits |= match->value;
    p += strlen(match->name);
    if (*p == '\0') {
      break;
    }
    if (*p != ',') {
      return false;
    }
    ++p;
  }
  *context = bits;
  return true;
}
