/*
 * Works out what the reader's small dialogs show and do from plain values, leaving work on windows
 * to callbacks. Most functions stand alone and keep nothing; the activity tools share one constant
 * table, and linkEditorAccept draws on the link helpers. IconListModel is the part with state:
 * load takes in the records, fill makes rows from them, and ticking, deleting and renaming work on
 * the rows, reaching a record through the index its row holds. After load, fill must run before
 * the rows are used again.
 */
#include "panels/ReaderDialogRules.h"

#include <cwchar>

namespace kv::panels {

std::wstring aboutVersionText(const std::wstring& fileVersion) {
  std::wstring out;
  out.reserve(fileVersion.size());
  for (wchar_t c : fileVersion) {
    if (c == L' ') continue;
    out.push_back(c == L',' ? L'.' : c);
  }
  return out;
}

std::wstring aboutVersionLine(const std::wstring& fileVersion) {
  return L"Kaviro Version " + aboutVersionText(fileVersion);
}

std::wstring helpPictureForContentKind(int contentKind) {
  if (contentKind >= 0 && contentKind <= 7) return L"Help\\img_help_common2.png";
  if (contentKind >= 8 && contentKind <= 10) return L"Help\\img_help_common1.png";
  if (contentKind == 11) return L"Help\\img_help_english1.png";
  if (contentKind == 12) return L"Help\\img_help_english2.png";
  return std::wstring();
}

bool helpPictureRect(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight,
                     PictureRect& out) {
  // Reset first, so a refused call leaves an empty rectangle and not the values of an earlier one.
  out = PictureRect();
  if (pictureWidth <= 0 || pictureHeight <= 0 || clientWidth <= 0 || clientHeight <= 0) return false;
  const double sx = double(clientWidth) / pictureWidth, sy = double(clientHeight) / pictureHeight;
  // The smaller ratio keeps the whole picture visible. A 400 by 400 picture in an 800 by 600
  // client has ratios 2 and 1.5, so it is drawn 600 by 600 at (100, 0).
  const double s = sx < sy ? sx : sy;
  out.width = pictureWidth * s;
  out.height = pictureHeight * s;
  out.x = (clientWidth - out.width) / 2;
  out.y = (clientHeight - out.height) / 2;
  return true;
}

PixelPoint activityTopLeft(int anchorX, int anchorY, int width, int height) {
  // The half width is rounded down: a width of 101 on anchor 300 starts at 250.
  return PixelPoint{anchorX - width / 2, anchorY - height};
}

namespace {
struct ActivityTool {
  int command;
  const wchar_t* path;
  const wchar_t* word;
};
const ActivityTool kActivityTools[] = {
    {101, L"\\Activity\\ClassTimer.exe", L"timer"},   {102, L"\\Activity\\ClassDice.exe", L"dice"},
    {103, L"\\Activity\\ClassGroups.exe", L"groups"}, {104, L"\\Activity\\ClassPicker.exe", L"picker"},
    {105, L"\\Activity\\ClassVote.exe", L"vote"},
};
// The pointer leads into the constant table and stays valid; an unknown command gives null, which
// both callers turn into an empty string.
const ActivityTool* findTool(int command) {
  for (const ActivityTool& t : kActivityTools)
    if (t.command == command) return &t;
  return nullptr;
}
}  // namespace

const wchar_t* activityToolRelativePath(int command) {
  const ActivityTool* t = findTool(command);
  return t ? t->path : L"";
}

const wchar_t* activityToolWord(int command) {
  const ActivityTool* t = findTool(command);
  return t ? t->word : L"";
}

// The tools lie beside the package folder, not in it: "C:\Books\Unit1" with command 101 gives
// "C:\Books\Activity\ClassTimer.exe". An unknown command gives just the cut folder.
std::wstring activityToolPath(const std::wstring& packageFolder, int command) {
  const size_t cut = packageFolder.rfind(L'\\');
  std::wstring base = cut == std::wstring::npos ? std::wstring() : packageFolder.substr(0, cut);
  return base + activityToolRelativePath(command);
}

std::wstring linkNameFromFile(const std::wstring& path) {
  const size_t dot = path.rfind(L'.');
  if (dot == std::wstring::npos) return std::wstring();
  // Cutting at the last dot keeps earlier ones in the name: "C:\Docs\plan.v2.pdf" gives "plan.v2".
  std::wstring stem = path.substr(0, dot);
  const size_t slash = stem.rfind(L'\\');
  return slash == std::wstring::npos ? stem : stem.substr(slash + 1);
}

std::wstring linkWebAddress(const std::wstring& address) {
  if (address.find(L"https://") != std::wstring::npos || address.find(L"http://") != std::wstring::npos)
    return address;
  return L"http://" + address;
}

std::wstring linkBoxOnFocus(const std::wstring& text, const std::wstring& prompt) {
  return text == prompt ? std::wstring() : text;
}

std::wstring linkBoxOnBlur(const std::wstring& text, const std::wstring& prompt) {
  return text.empty() ? prompt : text;
}

// The boxes hold their prompts as ordinary text, so a field equal to its prompt counts as empty. A
// missing file or address returns early with accepted still false and the prompt as the message; a
// missing name is derived and is no error.
LinkEditorResult linkEditorAccept(LinkEditorFields& f, const LinkEditorTexts& texts) {
  LinkEditorResult r;
  if (f.mode == 0) {
    if (f.filePath.empty() || f.filePath == texts.filePrompt) {
      r.errorText = texts.filePrompt;
      return r;
    }
    if (f.fileName.empty() || f.fileName == texts.namePrompt) f.fileName = linkNameFromFile(f.filePath);
    r.link = f.filePath;
    r.name = f.fileName;
  } else {
    if (f.address.empty() || f.address == texts.webPrompt) {
      r.errorText = texts.webPrompt;
      return r;
    }
    // Completed before the name is looked at, because an empty name takes the finished address.
    f.address = linkWebAddress(f.address);
    if (f.webName.empty() || f.webName == texts.namePrompt) f.webName = f.address;
    r.link = f.address;
    r.name = f.webName;
  }
  r.accepted = true;
  return r;
}

int iconListNameColumnWidth(int clientWidth, int clientHeight, long long rowCount, int scrollBarWidth) {
  int width = clientWidth - 141;
  // A negative count is treated as an empty list.
  if (rowCount < 0) rowCount = 0;
  // Past the client height either way: saturate before multiplying.
  const long long rowsHeight = rowCount > (1LL << 40) ? (1LL << 46) : rowCount * kIconRowHeight;
  // Rows that fill the height exactly already count as needing the bar: 10 rows of 50 in a client
  // 500 high.
  if (rowsHeight >= clientHeight) width -= scrollBarWidth;
  return width;
}

int iconListPageFromLabel(const std::wstring& label) {
  // The label is read into a zeroed buffer of 10 characters: nine and the terminator.
  int value = 0;
  // Nine digits make at most 999999999, which fits an int, so no overflow check is needed. "12a"
  // gives 12.
  for (size_t i = 0; i < label.size() && i < 9; ++i) {
    const wchar_t c = label[i];
    if (c < L'0' || c > L'9') break;
    value = value * 10 + int(c - L'0');
  }
  return value;
}

std::wstring iconListPageText(int page) { return L"p." + std::to_wstring(page); }

// Replaces the records but leaves the rows alone; until fill runs, the rows still hold indexes
// into the former records. m_recordAlive grows in step with m_records, one flag for each record.
void IconListModel::load(const std::vector<ListIcon>& icons, bool board) {
  m_records.clear();
  m_recordAlive.clear();
  for (const ListIcon& icon : icons) {
    const bool wanted = board ? icon.kind == 3 : (icon.kind == 1 || icon.kind == 2);
    if (!wanted) continue;
    m_records.push_back(Record{icon.name, icon.page, icon.window});
    m_recordAlive.push_back(true);
  }
}

// Rows are built afresh, so ticks are lost. Dropped records are skipped, which makes a row's
// position differ from its record's index.
void IconListModel::fill(const std::function<std::wstring(int page)>& label) {
  m_rows.clear();
  for (size_t i = 0; i < m_records.size(); ++i) {
    if (!m_recordAlive[i]) continue;
    Row row;
    row.record = i;
    row.text = m_records[i].name;
    row.pageData = iconListPageFromLabel(label ? label(m_records[i].page) : std::wstring());
    m_rows.push_back(row);
  }
}

bool IconListModel::anyTicked() const {
  for (const Row& r : m_rows)
    if (r.ticked) return true;
  return false;
}

void IconListModel::checkAll() {
  // Decided once before the loop; asking again inside it would see the rows just ticked.
  const bool tick = !anyTicked();
  for (Row& r : m_rows) r.ticked = tick;
}

std::vector<const void*> IconListModel::deleteTicked(
    const std::function<void(const void* window)>& removeIcon) {
  std::vector<const void*> removed;
  // Going backwards means an erase shifts only rows already visited, and this form of the test
  // stops the unsigned index before it wraps.
  for (size_t i = m_rows.size(); i-- > 0;) {
    if (!m_rows[i].ticked) continue;
    const size_t rec = m_rows[i].record;
    if (rec < m_records.size() && m_recordAlive[rec] && m_records[rec].window) {
      // Copied out before the callback runs. As removeIcon destroys the window, the returned
      // pointers only identify what went and must not be used to reach it.
      const void* window = m_records[rec].window;
      if (removeIcon) removeIcon(window);
      removed.push_back(window);
      // The record is marked, not erased, so that the indexes held by other rows stay right. A row
      // without a window never gets here: its record stays alive, and the next fill shows it
      // again.
      m_recordAlive[rec] = false;
    }
    m_rows.erase(m_rows.begin() + long(i));
  }
  return removed;
}

bool IconListModel::endRename(
    size_t row, const std::wstring& text,
    const std::function<void(const void* window, const std::wstring& name)>& renameIcon) {
  // The row is checked before its record index is read. Each refusal here and below returns before
  // the callback, leaving the model unchanged.
  if (row >= m_rows.size() || text.empty()) return false;
  const size_t rec = m_rows[row].record;
  if (rec >= m_records.size() || !m_recordAlive[rec] || !m_records[rec].window) return false;
  if (text == m_records[rec].name) return false;
  if (renameIcon) renameIcon(m_records[rec].window, text);
  m_rows[row].text = text;
  return true;
}

std::wstring boardNewDrawingFile(const std::wstring& configFolder, const std::tm& t) {
  wchar_t stamp[32] = {};
  // A result of 0 means the stamp did not fit and the buffer's content is unspecified, so it is
  // made an empty string before it is joined.
  if (std::wcsftime(stamp, sizeof(stamp) / sizeof(stamp[0]), L"%Y%m%d%H%M%S", &t) == 0) stamp[0] = 0;
  return configFolder + stamp + L".dat";
}

std::wstring quoteCommandArgument(const std::wstring& text) {
  // Backslashes count only before a double quote: double them there (and before the closing
  // quote), and escape each quote.
  std::wstring out = L"\"";
  // Length of the run of backslashes not yet written; what follows the run decides how many come
  // out.
  size_t backslashes = 0;
  for (wchar_t c : text) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      // Twice the run, plus one to escape the quote itself: one backslash before a quote becomes
      // three.
      out.append(backslashes * 2 + 1, L'\\');
      out.push_back(L'"');
    } else {
      // Before any other character the backslashes are literal and come out in their own number.
      out.append(backslashes, L'\\');
      out.push_back(c);
    }
    backslashes = 0;
  }
  // A text ending in a backslash, such as "C:\Books\", would otherwise escape the closing quote
  // and run on into the next argument.
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

std::wstring boardAddParameters(const std::wstring& file, const std::wstring& parentTitle) {
  // Only the values are quoted; command-line splitting joins each switch and the quoted text right
  // after it into one argument.
  return L"/new:" + quoteCommandArgument(file) + L" /parentTitle:" + quoteCommandArgument(parentTitle);
}

// A const at namespace scope is local to its source file by default; the extern declaration in the
// header is what lets other sources link to it.
const wchar_t kBoardProgramFile[] = L"Whiteboard.exe";

std::wstring boardProgramPath(const std::wstring& packageFolder) {
  // An empty folder gives the bare file name; adding a backslash there would point to the root of
  // the current drive.
  if (packageFolder.empty() || packageFolder.back() == L'\\') return packageFolder + kBoardProgramFile;
  return packageFolder + L"\\" + kBoardProgramFile;
}

}  // namespace kv::panels
