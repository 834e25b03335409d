// The editor's way to the input method: the composition and result strings of a composition
// message, and completing a pending composition. IMM32 behind it in the program; tests feed
// strings of their own.
#pragma once

#include <windows.h>

#include <string>

class TB_ImeSource {
public:
  virtual ~TB_ImeSource() = default;
  // The string of the kind (GCS_COMPSTR or GCS_RESULTSTR); false when there is none.
  virtual bool Read(HWND editor, DWORD kind, std::u16string* out) = 0;
  virtual void Complete(HWND editor) = 0;
};

// IMM32. A size the input method reports is checked before a buffer is sized from it.
class TB_Imm32Source : public TB_ImeSource {
public:
  bool Read(HWND editor, DWORD kind, std::u16string* out) override;
  void Complete(HWND editor) override;
  static TB_Imm32Source* Instance();
};
