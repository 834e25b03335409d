/*
 * Reads the text commands of links and works out the numbers a clip starts with: subtitle entry,
 * rate and lock time. Command text is first cut at delimiters, then its pieces are trimmed or read
 * as numbers into a command record; some named commands also get a rewritten command text to pass
 * on. The functions keep no state, and malformed text yields defaults or a flag instead of an
 * error.
 */
#include "layers/link/LinkScriptRules.h"

#include <climits>
#include <cmath>

#include "book/interaction/ActionRules.h"

namespace kv::link {

namespace {

bool StartsWith(const std::u16string& text, const char* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i)
    if (i >= text.size() || text[i] != (char16_t)(unsigned char)prefix[i]) return false;
  return true;
}

// Only the letters A to Z are folded; the final length check refuses text that goes on after the
// word.
bool EqualsNoCase(const std::u16string& text, const char* word) {
  size_t i = 0;
  for (; word[i]; ++i) {
    if (i >= text.size()) return false;
    char16_t a = text[i], b = (char16_t)(unsigned char)word[i];
    if (a >= u'A' && a <= u'Z') a = a - u'A' + u'a';
    if (b >= u'A' && b <= u'Z') b = b - u'A' + u'a';
    if (a != b) return false;
  }
  return i == text.size();
}

}  // namespace

// Empty pieces are dropped, so doubled delimiters do not hold a place: "a,,b" gives two pieces.
// Once maxPieces are taken, the rest of the text is discarded, not joined to the last piece.
std::vector<std::u16string> CutPieces(const std::u16string& text, const std::u16string& delimiters,
                                      size_t maxPieces) {
  std::vector<std::u16string> pieces;
  std::u16string piece;
  for (char16_t c : text) {
    if (delimiters.find(c) == std::u16string::npos) {
      piece += c;
      continue;
    }
    if (!piece.empty()) {
      if (pieces.size() >= maxPieces) return pieces;
      pieces.push_back(piece);
    }
    piece.clear();
  }
  if (!piece.empty() && pieces.size() < maxPieces) pieces.push_back(piece);
  return pieces;
}

std::u16string TrimPiece(const std::u16string& piece) {
  auto trimmed = [](char16_t c) { return c == u'"' || c == u'\'' || c == u' '; };
  size_t first = 0, last = piece.size();
  while (first < last && trimmed(piece[first])) ++first;
  while (last > first && trimmed(piece[last - 1])) --last;
  return piece.substr(first, last - first);
}

// Reading stops at the first character that is not a digit, so "-12x" gives -12 and text without a
// number gives 0. Values beyond int saturate.
int PieceNumber(const std::u16string& piece) {
  size_t i = 0;
  while (i < piece.size() && (piece[i] == u' ' || piece[i] == u'\t')) ++i;
  bool negative = false;
  if (i < piece.size() && (piece[i] == u'+' || piece[i] == u'-')) negative = piece[i++] == u'-';
  long long value = 0;
  for (; i < piece.size() && piece[i] >= u'0' && piece[i] <= u'9'; ++i) {
    value = value * 10 + (piece[i] - u'0');
    // Holding the value at one above INT_MAX keeps the next multiplication from overflowing and
    // still leaves room for INT_MIN.
    if (value > (long long)INT_MAX + 1) value = (long long)INT_MAX + 1;
  }
  if (negative) return value > (long long)INT_MAX ? INT_MIN : (int)-value;
  return value > INT_MAX ? INT_MAX : (int)value;
}

NamedCommand ReadNamedCommand(const std::u16string& name) {
  NamedCommand c;
  static const std::u16string kArgs = u"(,)";
  if (StartsWith(name, "tavro_check_answers")) {
    c.kind = NamedCommand::kCheckAnswers;
  } else if (StartsWith(name, "tavro_clear_answers")) {
    c.kind = NamedCommand::kClearAnswers;
  } else if (StartsWith(name, "tavro_control_audio(") || StartsWith(name, "tavro_play_annot(")) {
    c.kind =
        StartsWith(name, "tavro_control_audio(") ? NamedCommand::kControlAudio : NamedCommand::kPlayAnnot;
    const std::vector<std::u16string> p = CutPieces(name, kArgs);
    // The command's own name is piece 0, so three pieces mean a page and a name. With fewer, the
    // kind is set but the arguments keep their defaults.
    c.enoughPieces = p.size() >= 3;
    if (c.enoughPieces) {
      c.page = PieceNumber(p[1]);
      c.name = TrimPiece(p[2]);
      if (p.size() >= 4) c.text = TrimPiece(p[3]);
      // A negative page yields a command with page 0: tavro_play_annot(-1, "A1", "play") is passed
      // on as tavro_play_annot(0, "A1", "play"). Reading that text again gives no further forward.
      if (c.kind == NamedCommand::kPlayAnnot && c.page < 0)
        c.forward = u"tavro_play_annot(0, \"" + c.name + u"\", \"" + c.text + u"\")";
    }
  } else if (StartsWith(name, "tavro_play_parent(")) {
    c.kind = NamedCommand::kPlayParent;
    const std::vector<std::u16string> p = CutPieces(name, kArgs);
    c.enoughPieces = p.size() >= 2;
    if (c.enoughPieces) {
      // The pieces go on as they stand.
      c.forward = u"tavro_play_annot(0," + p[1];
      if (p.size() >= 3) c.forward += u"," + p[2];
      c.forward += u")";
    }
  } else if (StartsWith(name, "tavro_goto_page(")) {
    c.kind = NamedCommand::kGoToPage;
    const std::vector<std::u16string> p = CutPieces(name, kArgs);
    c.enoughPieces = p.size() >= 2;
    // Trimming first lets a quoted page number be read; PieceNumber alone would stop at the quote
    // and give 0.
    if (c.enoughPieces) c.page = PieceNumber(TrimPiece(p[1]));
  }
  return c;
}

SetRateCommand ReadSetRate(const std::u16string& text) {
  SetRateCommand c;
  const std::vector<std::u16string> p = CutPieces(text, u";");
  // The command word matches in either case, but the keys below must match exactly and start their
  // piece. Unknown keys are skipped and a repeated key takes its last value.
  if (p.empty() || !EqualsNoCase(p[0], "Media_SetRate")) return c;
  c.isCommand = true;
  for (size_t i = 1; i < p.size(); ++i) {
    if (StartsWith(p[i], "rate=")) {
      c.rate = PieceNumber(p[i].substr(5));
    } else if (StartsWith(p[i], "page=")) {
      c.page = PieceNumber(p[i].substr(5));
    } else if (StartsWith(p[i], "idx=")) {
      c.index = PieceNumber(p[i].substr(4));
    }
  }
  return c;
}

int RateCode(int rate) { return rate < 100 ? 194 : rate == 100 ? 195 : 196; }

std::u16string LaunchCandidatePath(const std::u16string& bookPath, const std::u16string& fileName) {
  return LaunchTargetPath(bookPath, fileName);
}

// A position counts two per entry, so entry 3 starts at 6 and an odd start is rounded down to its
// entry: 5 gives entry 2, position 4. Without entries the defaults are returned.
SubtitleStart StartSubtitles(const SubtitleStartInput& in) {
  SubtitleStart s;
  if (in.entryCount <= 0) return s;
  if (in.autoPlayingThis) {
    s.current = in.selected >= 0 ? in.selected : (in.start < 0 ? -1 : in.start / 2);
    s.position = s.current < 0 ? 0 : 2 * s.current;
  } else if (in.selected < 0) {
    // A start within the entries sets the position but leaves no entry current.
    if (in.start >= 0 && in.start / 2 < in.entryCount) {
      s.current = -1;
      s.position = 2 * (in.start / 2);
    } else if (in.spansPages && in.firstOnClipPage >= 0) {
      // When the first entry on the clip's page is entry 0, only the position is set and current
      // keeps its default.
      if (in.firstOnClipPage > 0) s.current = in.firstOnClipPage;
      s.position = 2 * in.firstOnClipPage;
    } else {
      s.position = 0;
    }
  } else {
    s.current = in.selected;
    // A selected entry becomes current in either case, but moves the position only with
    // playBeyondSubtitle.
    if (in.playBeyondSubtitle) s.position = 2 * in.selected;
  }
  return s;
}

double StartRatePercent(int stored, int playSpeed) {
  // The stored value is page * 1000 + rate, and a negative one means no rate was set. 12080 at
  // play speed 150 gives 80, then 120 percent.
  double rate = stored >= 0 ? stored % 1000 : 100;
  if (playSpeed != 100) rate = rate * playSpeed / 100.0;
  return rate;
}

double CommandRatePercent(int rate, int playSpeed) {
  // The conversion to double comes before the multiplication, so a large rate cannot overflow int.
  return playSpeed != 100 ? rate * (double)playSpeed / 100.0 : rate;
}

// The result is used as a divisor, so zero, negative and non-finite rates become 1.
double UsableRate(double rate) { return std::isfinite(rate) && rate > 0 ? rate : 1.0; }

// Setting a high bit leaves the media number readable below it: media 7 gives 0x4000007. Numbers
// from 0 up to 0x3FFFFFF keep distinct ids.
unsigned LockTimerId(int media) { return (unsigned)media | 0x4000000u; }

int LockPeriodMs(double lockSeconds, double rate) {
  // A faster clip shortens the lock: 3 seconds at rate 1.5 gives 2000 ms.
  const double ms = lockSeconds * 1000.0 / UsableRate(rate);
  if (!std::isfinite(ms) || ms <= 0) return 0;
  // The limit is tested before the cast, because converting a double too large for int is
  // undefined.
  return ms >= (double)INT_MAX ? INT_MAX : (int)ms;
}

}  // namespace kv::link
