// The widget layer's plain arithmetic, in both builds: the tints over fields, the highlight and
// focus-frame switches of the view's code 248, the set-score script's number, the command texts
// and the order in which Tab moves between widgets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A colour at alpha 100 laid over white paper: each channel 255 - (255 - c) * 100 / 255.
struct WidgetTint {
  int r, g, b;
};
WidgetTint widgetTintOverWhite(int r, int g, int b);
// The tints of ordinary and of required fields.
WidgetTint normalFieldTint();
WidgetTint requiredFieldTint();

// Code 248: below 100 the highlight (2 toggles, 0 off, else on), from 100 the focus frame
// (102 toggles, 100 off, else on).
void applyHighlightCode(int value, bool* highlightFields, bool* showFocusFrame);

// The set-score script "tavro_qa_set_score(target, score)": true when the text starts with it
// (the code is then taken); *hasScore tells whether a second part was there, *score is it read
// as a decimal integer, saturated to the int range.
bool parseSetScore(const char* text, bool* hasScore, int* score);

// A command text of code 211: the parts between ";" (empty parts kept), and the field a
// "focus=" part names (empty when none).
std::vector<std::string> splitCommandText(const std::string& text);
std::string focusTargetOf(const std::vector<std::string>& parts);

// One widget that can take the focus: its page and its position in the page's annotations.
struct FocusSlot {
  int page;
  int position;
  int objNum;
};
// The widget Tab (forward) or Shift+Tab moves to from (page, position); position -1 starts
// before the first (after the last when going back) annotation of the page. The pages after
// (before) follow, wrapping between the last page and page 1, and the start page is searched
// again from its other end only with wrap set. slots are in page order, then position order;
// 0 when none.
int nextFocusSlot(const std::vector<FocusSlot>& slots, int pageCount, int page, int position, bool forward,
                  bool wrap);

// What the in-place editor of a text or choice widget is given: the widget's box shrunk by its
// border (twice the border width with a border colour, else a point), the layout box in tenths
// of a point (width and height exchanged when the widget turns by an odd number of quarter turns
// against its page), the frame width in pixels, the font height in tenths of a point and the
// text box's layout flags.
struct InPlaceEditorInput {
  double rect[4] = {0, 0, 0, 0};  // x0, y0, x1, y1 in PDF units
  bool hasBorderColor = false;
  double borderWidth = 0;
  double fontSize = 0;  // DA; 0: automatic
  int alignment = 0;    // Q
  int fieldFlags = 0;
  int pageRotation = 0;
  int widgetRotation = 0;  // MK R
  double dpi = 96;
};
struct InPlaceEditorPlan {
  double inset[4] = {0, 0, 0, 0};  // the shrunk box, normalised
  int borderPixels = 1;
  int boxWidth = 0, boxHeight = 0;
  int fontHeight = 0;
  uint32_t layoutFlags = 0;
  int fontPoints = 0;  // the DA size rounded to whole points
};
InPlaceEditorPlan planInPlaceEditor(const InPlaceEditorInput& in);
// A text field or combo box without a background and with a value hides its stored appearance
// while its transparent editor is shown.
bool hidesAppearanceWhileEditing(bool textOrCombo, bool hasBackground, bool valueEmpty);
// The text of notification 3846: the field index and the committed text, "%d|%s".
std::wstring editedFieldText(int field, const std::wstring& text);

// The form-data XML as it is stored inside the document: a declaration of its own at the start
// (up to its "?>", then the white space after it) gives way to the UTF-8 declaration and one line
// feed. A start "<?xml" never closed by "?>" is left as it is, the declaration put in front.
std::wstring formXmlForDocument(const std::wstring& xml);
// The extension of a chosen file, "fdf", "xfdf" or "xml" in small letters by the text after its
// last dot (compared without regard to case), empty for any other; withDot takes the path from
// its last dot on, dot included, and answers ".fdf" and so on, provided the dot is not the
// path's first character.
std::wstring formDataExtension(const std::wstring& path, bool withDot);
