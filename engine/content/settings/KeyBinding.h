#pragma once

class ByteString;
class PtrList;

// One "bind" of the configuration: a key or mouse button with modifier keys, in a viewer
// context, triggers one or more command texts.
class KeyBinding {
public:
  // Modifier bits.
  enum { modShift = 1, modCtrl = 2, modAlt = 4 };
  // Key codes beyond the printable characters.
  enum {
    keyTab = 0x1000,
    keyReturn = 0x1001,
    keyEnter = 0x1002,
    keyBackspace = 0x1003,
    keyInsert = 0x1004,
    keyDelete = 0x1005,
    keyHome = 0x1006,
    keyEnd = 0x1007,
    keyPgUp = 0x1008,
    keyPgDn = 0x1009,
    keyLeft = 0x100A,
    keyRight = 0x100B,
    keyUp = 0x100C,
    keyDown = 0x100D,
    keyF1 = 0x1100,        // through keyF1 + 34 (F35)
    mousePress = 0x2000,   // + button 1..32
    mouseRelease = 0x2100  // + button 1..32
  };
  // Context bits; 0 is any context.
  enum {
    contextFullScreen = 0x1,
    contextWindow = 0x2,
    contextContinuous = 0x4,
    contextSinglePage = 0x8,
    contextOverLink = 0x10,
    contextOffLink = 0x20,
    contextOutline = 0x40,
    contextMainWin = 0x80,
    contextScrLockOn = 0x100,
    contextScrLockOff = 0x200
  };

  int code;
  int mods;
  int context;
  PtrList* cmds;  // ByteString*, owned

  // Takes the command list over.
  KeyBinding(int code, int mods, int context, PtrList* cmds);
  ~KeyBinding();
  KeyBinding(const KeyBinding&) = delete;
  KeyBinding& operator=(const KeyBinding&) = delete;

  // A key word such as "ctrl-shift-x", "f12", "mousePress3" or "pgdn".
  static bool parseKeyWord(const char* word, int* code, int* mods);
  // "any", or context words joined by commas ("fullScreen,continuous").
  static bool parseContextWord(const char* word, int* context);
};
