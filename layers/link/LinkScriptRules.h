// The plain rules of the page scripts that the link layer runs and of the clips it conducts:
// how a named command is cut into its arguments and read, the "Media_SetRate" text, the launch
// target's path, where a clip's subtitles start, and the rate and lock arithmetic.
#pragma once

#include <string>
#include <vector>

namespace kv::link {

// The pieces of a text cut at every one of the delimiters; empty pieces are dropped. At most
// maxPieces are kept (a script of thousands of arguments reads its first ones).
std::vector<std::u16string> CutPieces(const std::u16string& text, const std::u16string& delimiters,
                                      size_t maxPieces = 4096);
// Double quotes, apostrophes and blanks removed at both ends.
std::u16string TrimPiece(const std::u16string& piece);
// The decimal integer at the start of a piece (blanks skipped, an optional sign); 0 without
// digits; saturated to the int range.
int PieceNumber(const std::u16string& piece);

// A named command of a page script, read.
struct NamedCommand {
  enum Kind { kNone, kCheckAnswers, kClearAnswers, kControlAudio, kPlayAnnot, kPlayParent, kGoToPage };
  Kind kind = kNone;
  bool enoughPieces = false;  // the command has the arguments it needs
  int page = 0;
  std::u16string name, text;
  // For tavro_play_annot( with a page below 0 and tavro_play_parent(: the named action sent
  // to the owner window.
  std::u16string forward;
};
NamedCommand ReadNamedCommand(const std::u16string& name);

// A "Media_SetRate" text: rate=, page= and idx= pieces after the command word.
struct SetRateCommand {
  bool isCommand = false;
  int rate = 100, page = 0, index = -1;
};
SetRateCommand ReadSetRate(const std::u16string& text);
// The rate code a rate asks for: 194 slow, 195 normal, 196 fast.
int RateCode(int rate);

// The file a launch checks: the book's folder (or its drive for a name from the root) and the
// file name, every "/" turned into "\".
std::u16string LaunchCandidatePath(const std::u16string& bookPath, const std::u16string& fileName);

// Where a clip's subtitles start when it is started: the current entry and the position in the
// subtitle sequence (two steps per entry).
struct SubtitleStartInput {
  int entryCount = 0;             // the rendition's subtitle entries
  int selected = -1, start = -1;  // the action's selected subtitle and start index
  bool autoPlayingThis = false;   // auto play is playing this clip
  bool spansPages = false;        // the entries lie on more than one page
  int firstOnClipPage = -1;       // the first entry on the clip's page
  bool playBeyondSubtitle = false;
};
struct SubtitleStart {
  int current = -1, position = -1;
};
SubtitleStart StartSubtitles(const SubtitleStartInput& in);

// The rate in percent a clip starts with: the stored rate (page * 1000 + rate, or -1 for none)
// scaled by the play speed in percent.
double StartRatePercent(int stored, int playSpeed);
// The rate in percent a rate command sets: the layer's rate scaled by the play speed.
double CommandRatePercent(int rate, int playSpeed);
// A player's rate as a divisor: zero, negative and non-finite rates count as 1.
double UsableRate(double rate);
// The lock timer of a clip: its id (the media with bit 26) and its period in milliseconds.
unsigned LockTimerId(int media);
int LockPeriodMs(double lockSeconds, double rate);

}  // namespace kv::link
