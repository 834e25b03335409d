/*
 * Decides where article reading goes next and what bookmark events lead to, working on positions,
 * counts and flags passed in. A command id becomes a BeadCommand, which is checked against the
 * position and the bead counts before a target is worked out; the slide show steps through the
 * same counts by its own rule. The bookmark half packs and sorts event values, builds file names
 * and picks the kind of save. Nothing is stored here, so the caller keeps the position and
 * performs the moves and saves.
 */
#include "layers/rules/ReadingRules.h"

#include <cmath>

namespace kv::layers {

BeadCommand BeadCommandOf(int id) {
  switch (id) {
    case 32771:
    case 313:
      return BeadCommand::Previous;
    case 32772:
    case 314:
      return BeadCommand::Next;
    case 32796:
    case 312:
      return BeadCommand::FirstOfPrevious;
    case 32797:
    case 315:
      return BeadCommand::FirstOfNext;
    default:
      return BeadCommand::None;
  }
}

namespace {

// Answers 0 for an article outside the list and for a negative count, so callers can compare a
// bead with the result without checking the article first.
int BeadCount(const BeadCounts& counts, int article) {
  if (article < 0 || article >= static_cast<int>(counts.size())) return 0;
  return counts[static_cast<size_t>(article)] > 0 ? counts[static_cast<size_t>(article)] : 0;
}

}  // namespace

bool BeadExists(const BeadPosition& at, const BeadCounts& counts) {
  return at.bead >= 0 && at.bead < BeadCount(counts, at.article);
}

bool BeadCommandEnabled(BeadCommand command, const BeadPosition& at, const BeadCounts& counts) {
  const int articles = static_cast<int>(counts.size());
  switch (command) {
    case BeadCommand::Previous:
      return at.bead > 0 && at.article >= 0 && at.article < articles;
    case BeadCommand::Next:
      return at.bead >= 0 && at.bead + 1 < BeadCount(counts, at.article);
    case BeadCommand::FirstOfPrevious:
      // An article index one past the end is accepted: with 3 articles, index 3 leads to article
      // 2.
      return at.article > 0 && at.article <= articles && at.bead >= 0;
    case BeadCommand::FirstOfNext:
      return at.article >= 0 && at.article + 1 < articles && at.bead >= 0;
    default:
      return false;
  }
}

BeadPosition BeadCommandTarget(BeadCommand command, const BeadPosition& at, const BeadCounts& counts) {
  // This check keeps the arithmetic below from producing a negative index. With counts {3, 2} at
  // {0, 2}, Next is refused and the position comes back unchanged, while FirstOfNext gives {1, 0}.
  if (!BeadCommandEnabled(command, at, counts)) return at;
  switch (command) {
    case BeadCommand::Previous:
      return BeadPosition{at.article, at.bead - 1};
    case BeadCommand::Next:
      return BeadPosition{at.article, at.bead + 1};
    case BeadCommand::FirstOfPrevious:
      return BeadPosition{at.article - 1, 0};
    case BeadCommand::FirstOfNext:
      return BeadPosition{at.article + 1, 0};
    default:
      return at;
  }
}

bool IsReading(int viewMode, const BeadPosition& at) {
  return viewMode == 0 && at.article >= 0 && at.bead >= 0;
}

bool SlideShowAvailable(int viewMode, const BeadPosition& at, const BeadCounts& counts) {
  return IsReading(viewMode, at) && BeadCount(counts, at.article) > 1;
}

// With 3 beads, bead 2 is followed by bead 0 when repeating; otherwise the answer is false and
// next is left untouched. A bead index beyond the count is treated like the last one.
bool SlideShowStep(const BeadPosition& at, const BeadCounts& counts, bool repeat, BeadPosition* next) {
  const int count = BeadCount(counts, at.article);
  if (at.bead < 0 || count == 0) return false;
  BeadPosition step{at.article, at.bead + 1};
  if (step.bead >= count) {
    if (!repeat) return false;
    step.bead = 0;
  }
  if (next) *next = step;
  return true;
}

// Raises each index separately: {2, -1} becomes {2, 0}. The counts are not consulted, so
// BeadExists has to tell whether that bead is there.
BeadPosition ReadingStart(const BeadPosition& at) {
  return BeadPosition{at.article > 0 ? at.article : 0, at.bead > 0 ? at.bead : 0};
}

int ViewCommandOfMode(int viewMode) {
  switch (viewMode) {
    case 2:
      return 32804;
    case 3:
      return 32859;
    case 4:
      return 32860;
    default:
      return 32803;
  }
}

// Mode 0 is the one IsReading accepts, so it is never handed back as the mode to return to.
int ModeAfterReading(int remembered) { return remembered == 0 ? 1 : remembered; }

bool BeadFitsZoom(const double* rect) {
  if (!rect) return false;
  // The absolute differences accept the two corners in either order.
  const double w = std::fabs(rect[2] - rect[0]), h = std::fabs(rect[3] - rect[1]);
  return std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0;
}

bool TagEventRewritesSideFile(unsigned int value) {
  // The index is masked off first, so 0x200003 counts as an addition whatever tag it names.
  const unsigned int kind = TagEventKind(value);
  return kind == kTagsAdded || kind == kTagsRemoved || kind == kTagsChanged;
}

unsigned int TagClickValue(int index) {
  // The index must stay below 0xFFFF, both to keep it distinct from kNoTagIndex and to keep the
  // sum from carrying into the kind. Index 3 gives 0x500003, and -1 gives 0x50FFFF.
  return kTagClicked + (index >= 0 && index < static_cast<int>(kNoTagIndex) ? static_cast<unsigned int>(index)
                                                                            : kNoTagIndex);
}

std::wstring SideFileName(const std::wstring& documentPath) {
  const size_t slash = documentPath.find_last_of(L"\\/:");
  std::wstring name = slash == std::wstring::npos ? documentPath : documentPath.substr(slash + 1);
  // Searched only after the folder is cut off, so a dot in a folder name does not count. Only the
  // last extension goes: "report.v2.pdf" becomes "report.v2", while ".pdf" leaves nothing and
  // gives an empty result.
  const size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos) name.erase(dot);
  if (name.empty()) return std::wstring();
  return name + L".bookmark.bmk";
}

// The separator is added unconditionally, so the folder is expected without a trailing one.
std::wstring UrlBookmarkPath(const std::wstring& annotationFolder, const std::wstring& documentKey) {
  return annotationFolder + L"\\" + documentKey + L".bmk";
}

TagAutoSave TagAutoSaveOf(bool enabled, bool tagsModified, bool hasSourceUrl, bool protectedMode,
                          bool fileReadOnly) {
  if (!enabled || !tagsModified) return TagAutoSave::None;
  // Must precede the next test: protected mode and a read-only file do not stop a document with a
  // source address from being saved to its own file.
  if (hasSourceUrl) return TagAutoSave::SaveUrlFile;
  if (protectedMode || fileReadOnly) return TagAutoSave::None;
  return TagAutoSave::SaveDocument;
}

TipRect TagTipRect(int x, int y) { return TipRect{x - 50, y - 50, x + 50, y + 50}; }

}  // namespace kv::layers
