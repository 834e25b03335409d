// The text tool: a drag selects text (CTextRangeSelectTracker) and a popup then offers to
// search the selection on the web, copy it or mark it with a highlight; any of them ends the
// tool (the hand tool comes back), Cancel keeps it. The arrow keys (and the digits 4, 6, 8, 2)
// move a caret through the text, over page ends too, and extend the selection with Shift. The
// caret state lives in the host's text layer, which outlives the tool.
#pragma once

#include "layers/tools/CToolAnnotCreator.h"

class CLayerText;

// String resources of the text tool's messages.
enum TextToolStrings { kStringHighlighted = 37, kStringClipboard = 6011 };
// The author of the highlights the text tool makes (the annotation layer edits only those).
extern const wchar_t kTextToolHighlightAuthor[];

class CToolTextSelect : public CToolAnnotCreator {
public:
  // textLayer: the host's layer "TEXT", or null.
  CToolTextSelect(CPDFBook* book, CWnd* host, CLayerText* textLayer);

  void Activate() override;
  void Deactivate() override;
  BOOL OnLButtonDown(UINT flags, POINT point) override;
  BOOL OnKeyDown(UINT key) override;

private:
  // The popup after a press; true when the tool was ended (it is deleted then).
  bool RunActionPopup();
  void MakeHighlight();
  void DrawCaret();
  CLayerText* textLayer;
  // Whether the caret frame is on the screen now (drawn by the tool or by its tracker).
  bool caretOnScreen = false;
};
