// The content model of every in-place text box: the text with one advance per character
// measured at 1000 units per em, the font, a layout rectangle with its flags and the selection.
// It lays the text out into paragraphs and lines, fits the size to the box when asked, answers
// hit tests and caret geometry and performs the elementary edits, re-laying out only the
// paragraph an edit touched when it can. Units are the owner's (tenths of a point or pixels);
// windows and painting are the editor's.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "layers/textbox/TB_Block.h"
#include "layers/textbox/TB_Measurer.h"

// Change codes of the edits: what an owner repaints.
enum { TB_CHANGED_LINE = 1, TB_CHANGED_BLOCK = 2, TB_CHANGED_ALL = 3 };

class TB_Text {
public:
  // measurer may be null (a fixed-width one of the model's own is used); it must outlive the
  // model. font may be null.
  TB_Text(TB_Measurer* measurer, uint32_t flags, const TB_FontDesc* font, int left, int top, int right,
          int bottom);
  TB_Text(const TB_Text&) = delete;
  TB_Text& operator=(const TB_Text&) = delete;

  int SetText(const char16_t* text, int length);
  int SetText(const std::u16string& s) { return SetText(s.c_str(), (int)s.size()); }
  int SetFont(const TB_FontDesc* font);
  int GetLength() const { return text.empty() ? 0 : (int)text.size() - 1; }
  int MeasureChar(char16_t c);
  void BuildBlocks();
  void DeleteBlocks() { blocks.clear(); }
  int Layout();

  int InsertChar(int index, char16_t c);
  int DeleteChar(int index);
  int ReplaceRange(int a, int b, const std::u16string& with);
  int DeleteRange(int a, int b) { return ReplaceRange(a, b, std::u16string()); }

  int BlockIndexOf(int index) const;
  // The line holding index, or null.
  const TB_Line* LineOf(int index) const;
  int BlockAt(int x, int y) const;
  int LineAt(int x, int y, const TB_Block& block) const;
  int CharAt(int x, int y, const TB_Line* line = nullptr) const;
  TB_Rect CharRect(int index, const TB_Line* line = nullptr) const;
  int ClampToLine(int index) const;
  int MoveCaret(int chars, int lines, bool extend);
  TB_Rect GetUpdateRect(int code, int index) const;
  TB_Rect GetBounds(bool frame, bool fit) const;

  // The text without its closing line feed.
  std::u16string VisibleText() const { return text.substr(0, GetLength()); }
  int NominalSize() const;
  // The height of one line at the current size: the metrics' height scaled by size / ascent.
  int LineHeight() const;
  bool HasSelection() const { return anchor != caret; }
  int SelectionStart() const { return anchor < caret ? anchor : caret; }
  int SelectionEnd() const { return anchor < caret ? caret : anchor; }

  bool password = false;
  std::u16string text;
  std::vector<uint16_t> charWidths;
  int anchor = 0;
  int caret = 0;
  TB_Rect layoutRect;
  uint32_t flags = 0;
  int size = 0;
  int extent = 0;
  TB_FontDesc logFont;
  // Set when the size changed and the display font has to be made again at -size.
  bool displayFontStale = true;
  TB_Metrics metrics;
  std::vector<std::unique_ptr<TB_Block>> blocks;
  std::unordered_map<char16_t, uint16_t> widthCache;

private:
  int Measure(char16_t c);
  void ScaleWidths(int from, int to, int s);
  int64_t LayoutPass(int s, int voffset, bool commit);
  int FullLayout();
  int AfterEdit(int at, int delta, bool full, int oldBlock, int oldLineFirst, int oldLineLast);
  void EnsureClosingLineFeed();

  TB_Measurer* measurer;
  std::unique_ptr<TB_Measurer> ownMeasurer;
  std::vector<int> scaled;
};
