// The choices the book makes after an open, as plain code: the initial view mode, spread start
// and reading order from the document and the last book's values, the page face of
// autoPageFace, the display name, the font embedder's preferred CID collection and the
// numbering of optional-content states.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace kv::book {

// The three layout values; a value outside its range (viewMode 1..4, the others 0..1) is
// still unset.
struct InitialLayout {
  int viewMode = 5;
  int startAtLeft = 2;
  int readingOrderR2L = 2;
};

bool ViewModeIsSet(int viewMode);
bool FlagIsSet(int flag);

// The catalog's /PageLayout name (null when absent or not a name) fills what is unset.
void ApplyPageLayout(InitialLayout* layout, const char* pageLayout);
// The /ViewerPreferences /Direction and /PageDirection names (null when absent), only while
// the reading order is unset; PageDirection wins.
void ApplyReadingDirection(InitialLayout* layout, const char* direction, const char* pageDirection);

// A registry value: present or not, and its DWORD.
struct StoredValue {
  bool present = false;
  unsigned long value = 0;
};
struct LastLayoutValues {
  StoredValue viewMode, startAtLeft, readingOrderR2L;
};
// Still unset values from the last book's values, then the defaults (single pages, spread
// starting on the right, left to right).
void ApplyLastLayoutValues(InitialLayout* layout, const LastLayoutValues& last);

// autoPageFace: single pages for fewer than two pages or a landscape first page (its display
// box turned by its own rotation plus the view's, in pixels at dpi), else two pages.
int AutoPageFaceViewMode(int pageCount, double boxWidth, double boxHeight, int rotation, float dpi);

// The source text when given, else the file name of the path, else "Tavro Reader".
std::wstring BookDisplayName(const std::wstring& source, const std::wstring& filePath);

// The CID collection the font embedder prefers for the system's language (a LANGID), or null.
const char* PreferredCidCollection(unsigned short langId);

// Optional-content states numbered 1, 2, 3 ... in the order they first occur. A state is one
// bit per group in the document's order, most significant bit first, 1 for a group that is on.
class LayerRevisions {
public:
  // The state's revision, handing out the next one for a state not seen before; 0 for no
  // groups.
  int Revision(const std::vector<bool>& groupsOn);
  int Count() const { return static_cast<int>(revisions.size()); }
  void Clear() { revisions.clear(); }
  // The state's bytes as text: every byte kept (hex), since a state of groups that are off
  // is all zero bytes.
  static std::string Key(const std::vector<bool>& groupsOn);

private:
  std::map<std::string, int> revisions;
};

}  // namespace kv::book
