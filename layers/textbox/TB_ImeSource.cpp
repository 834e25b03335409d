/*
 * Reads composition strings through IMM32 in two calls, one for the size and one for the data, and
 * releases the context on each path that obtained one.
 */
#include "layers/textbox/TB_ImeSource.h"

#include <imm.h>

#include <vector>

#include "layers/textbox/TB_EditCore.h"

bool TB_Imm32Source::Read(HWND editor, DWORD kind, std::u16string* out) {
  out->clear();
  HIMC context = ::ImmGetContext(editor);
  if (!context) return false;
  LONG bytes = ::ImmGetCompositionStringW(context, kind, nullptr, 0);
  bool ok = false;
  if (bytes >= 1 && TB_EditCore::IsSaneCompositionSize(bytes)) {
    std::vector<char> buffer((size_t)bytes + 2, 0);
    LONG got = ::ImmGetCompositionStringW(context, kind, buffer.data(), (DWORD)bytes);
    // The second call's size is checked again, since only the bytes asked for fit the buffer. On
    // failure the output stays empty.
    if (got > 0 && got <= bytes) {
      out->assign((const char16_t*)buffer.data(), (size_t)got / 2);
      ok = true;
    }
  }
  ::ImmReleaseContext(editor, context);
  return ok;
}

void TB_Imm32Source::Complete(HWND editor) {
  HIMC context = ::ImmGetContext(editor);
  if (!context) return;
  ::ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
  ::ImmReleaseContext(editor, context);
}

TB_Imm32Source* TB_Imm32Source::Instance() {
  static TB_Imm32Source source;
  return &source;
}
