// The text boxes' content model and editor rules driven by random bytes: a box of any flags,
// size and font height, then edits, layouts, hit tests, caret moves, pastes, compositions and
// undo steps. After every edit that did not lay everything out again, the partial layout must
// equal a full one of the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/FuzzByteReader.h"
#include "layers/textbox/TB_EditCore.h"

namespace {

// Bit i of the first input byte turns on entry i, and a later step picks one entry by a remainder
// of 8, so both uses rely on exactly eight entries.
const uint32_t flagBits[] = {TBF_CENTER,     TBF_RIGHT, TBF_VCENTER, TBF_BOTTOM,
                             TBF_SINGLELINE, TBF_FIT,   TBF_JUSTIFY, TBF_FIT_WIDTH_ONLY};

// Bytes below 200 pick one of the twelve common characters by remainder, so 14 gives entry 2, the
// newline; higher bytes build any 16-bit unit from two more. 0xD800 is half of a surrogate pair,
// so broken pairs turn up often.
char16_t charOf(FuzzByteReader& in) {
  static const char16_t common[] = {u'a', u' ',  u'\n', u',',  u'(',  u')',
                                    u'"', u'가', u'나', u'\t', u'\r', 0xD800};
  uint8_t b = in.byte();
  if (b < 200) return common[b % (sizeof common / sizeof common[0])];
  return (char16_t)(in.byte() | (in.byte() << 8));
}

std::u16string stringOf(FuzzByteReader& in) {
  int n = in.below(64);
  std::u16string s;
  for (int i = 0; i < n; ++i) s.push_back(charOf(in));
  return s;
}

// Flattens blocks and lines into rows of numbers, so that two layouts compare with one operator.
// The leading -1 marks a block's row, which shows a line that moved to another block.
std::vector<std::vector<int>> layoutOf(const TB_Text& t) {
  std::vector<std::vector<int>> out;
  for (const auto& b : t.blocks) {
    out.push_back({-1, b->first, b->last, b->x, b->y, b->width, b->height});
    for (const auto& l : b->lines) {
      std::vector<int> row{l->first, l->last, l->x, l->y};
      row.insert(row.end(), l->widths.begin(), l->widths.end());
      out.push_back(row);
    }
  }
  return out;
}

void checkAgainstFullLayout(TB_Text& t, TB_Measurer* m, int code) {
  if (code == TB_CHANGED_ALL || (t.flags & TBF_FIT)) return;
  TB_FontDesc desc = t.logFont;
  // Settings, text and widths are copied from t before Layout runs. A new TB_Text member that
  // affects layout has to be copied here too, or the results differ although the partial layout is
  // right.
  TB_Text fresh(m, t.flags, &desc, t.layoutRect.left, t.layoutRect.top, t.layoutRect.right,
                t.layoutRect.bottom);
  fresh.password = t.password;
  fresh.size = t.size;
  fresh.text = t.text;
  fresh.charWidths = t.charWidths;
  fresh.Layout();
  if (layoutOf(fresh) != layoutOf(t)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzByteReader in{data, size};
  uint32_t flags = 0;
  uint8_t f = in.byte();
  for (int i = 0; i < 8; ++i)
    if (f & (1 << i)) flags |= flagBits[i];
  TB_FixedMeasurer measurer(1 + in.below(2000), 1 + in.below(2000));
  measurer.metrics = {in.below(3000), in.below(3000), in.below(1000), in.below(70000)};
  TB_FontDesc desc;
  // The cast allows negative heights: 0xFFF0 becomes -16.
  desc.height = (int16_t)(in.byte() | (in.byte() << 8));
  TB_EditCore core(&measurer, &desc, flags);
  // t is the core's own content, so steps that call t directly and steps that go through core work
  // on the same text, in any mix.
  TB_Text& t = *core.content;
  // Right and bottom run from -100 to 3899, so boxes with negative sides are tried too.
  t.layoutRect = {0, 0, in.below(4000) - 100, in.below(4000) - 100};
  t.password = in.byte() & 1;
  core.maxLength = in.below(100);
  core.SetText(stringOf(in));
  for (int step = 0; step < 64 && in.more(); ++step) {
    // Edit positions are drawn from -1 to len: with three characters, -1 to 3, so one before the
    // first and one past the last are included.
    int len = (int)t.text.size();
    switch (in.byte() % 16) {
      case 0:
        checkAgainstFullLayout(t, &measurer, t.InsertChar(in.below(len + 2) - 1, charOf(in)));
        break;
      case 1:
        checkAgainstFullLayout(t, &measurer, t.DeleteChar(in.below(len + 2) - 1));
        break;
      case 2: {
        int a = in.below(len + 2) - 1, b = in.below(len + 2) - 1;
        checkAgainstFullLayout(t, &measurer, t.ReplaceRange(a, b, stringOf(in)));
        break;
      }
      case 3:
        core.Char(charOf(in));
        break;
      case 4:
        core.KeyDown(in.byte(), in.byte() & 1, in.byte() & 1);
        break;
      case 5:
        core.Paste(stringOf(in));
        break;
      case 6: {
        std::u16string r = stringOf(in), c = stringOf(in);
        uint8_t which = in.byte();
        // Each string is passed or left null on its own: a value of 2 gives a null first string
        // and a present second one.
        core.ImeComposition(which & 1 ? &r : nullptr, which & 2 ? &c : nullptr);
        break;
      }
      case 7:
        core.ImeEndComposition(in.byte() & 1);
        break;
      case 8:
        core.Undo();
        break;
      case 9:
        core.Redo();
        break;
      case 10:
        t.anchor = in.below(len + 2) - 1;
        t.caret = in.below(len + 2) - 1;
        break;
      case 11:
        t.MoveCaret(in.below(9) - 4, in.below(5) - 2, in.byte() & 1);
        break;
      case 12: {
        int x = in.below(5000) - 500, y = in.below(5000) - 500;
        // A negative answer means no character was hit, so CharRect is skipped, while
        // GetUpdateRect still gets that value.
        int c = t.CharAt(x, y);
        if (c >= 0) t.CharRect(c);
        t.GetBounds(in.byte() & 1, in.byte() & 1);
        t.GetUpdateRect(in.below(5), c);
        break;
      }
      case 13:
        t.flags ^= flagBits[in.byte() % 8];
        // Without a full layout here, the next partial one would build on lines placed under the
        // old flags.
        t.Layout();
        break;
      case 14:
        core.SelectAll();
        core.CutAfterCopy();
        break;
      case 15:
        desc.height = (int16_t)(in.byte() | (in.byte() << 8));
        t.SetFont(&desc);
        break;
    }
    // Each 16-bit unit of the text has its own width, after every kind of step, including those
    // with no layout comparison.
    if ((int)t.charWidths.size() != (int)t.text.size()) abort();
  }
  return 0;
}
