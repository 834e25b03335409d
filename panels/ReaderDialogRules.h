// The plain rules of the reader's small dialogs, built and tested in both builds: the about box's
// version text, the help window's picture and its scale, the activity launcher's place and tool
// paths, the link editor's names and addresses, and the rows of the
// personal board and link lists (with the blackboard program's command line).
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace kv::panels {

// ---- About box
// The module's file version "%d,%d,%d,%d" with every space removed and every comma made a dot.
std::wstring aboutVersionText(const std::wstring& fileVersion);
// String 1003 filled with that version.
std::wstring aboutVersionLine(const std::wstring& fileVersion);

// ---- Help window
// The help picture of a content kind, relative to the resources folder; empty for none.
std::wstring helpPictureForContentKind(int contentKind);
struct PictureRect {
  double x = 0, y = 0, width = 0, height = 0;
};
// The picture scaled by the smaller of the two ratios and centred in the client area; false (and
// nothing drawn) when either size is not positive.
bool helpPictureRect(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight,
                     PictureRect& out);

// ---- Activity launcher
struct PixelPoint {
  int x = 0, y = 0;
};
// Centred horizontally on the anchor with its bottom edge on it.
PixelPoint activityTopLeft(int anchorX, int anchorY, int width, int height);
// The relative path of tool command 101..105 (starting with a backslash); empty for others.
const wchar_t* activityToolRelativePath(int command);
// The tool's word in its picture names ("Activity\popup_helper_btn_<n>_<word>_nor.png").
const wchar_t* activityToolWord(int command);
// The package folder cut before its last backslash (empty without one) + the tool's path.
std::wstring activityToolPath(const std::wstring& packageFolder, int command);

// ---- Link editor
struct LinkEditorTexts {
  std::wstring filePrompt = L"Please select a file to link.";  // string 31
  std::wstring webPrompt = L"Please enter a URL to link.";     // string 32
  std::wstring namePrompt = L"Icon Name";                      // string 33
  std::wstring errorTitle = L"error";                          // string 34
};
// The name a file link takes when its name box is empty or shows the prompt: the path cut before
// its last "." (empty without one), then after its last backslash.
std::wstring linkNameFromFile(const std::wstring& path);
// "http://" in front unless "https://" or "http://" is anywhere in it.
std::wstring linkWebAddress(const std::wstring& address);
// A name box gaining the focus: empty when it shows its prompt, else unchanged.
std::wstring linkBoxOnFocus(const std::wstring& text, const std::wstring& prompt);
// A name box losing the focus: the prompt when empty, else unchanged.
std::wstring linkBoxOnBlur(const std::wstring& text, const std::wstring& prompt);

struct LinkEditorFields {
  int mode = 0;  // 0 file, 1 web site
  std::wstring filePath, fileName, address, webName;
};
struct LinkEditorResult {
  bool accepted = false;
  std::wstring errorText;  // the message shown when not accepted (title: errorTitle)
  std::wstring link, name;
};
// OK: the result, and the fields as the dialog shows them afterwards (a derived name or address
// is written back).
LinkEditorResult linkEditorAccept(LinkEditorFields& fields, const LinkEditorTexts& texts);

// ---- Board and link lists
constexpr int kIconRowHeight = 50;
// Column 2: client width - 141, less the scroll bar when count x 50 is not below the height.
int iconListNameColumnWidth(int clientWidth, int clientHeight, long long rowCount, int scrollBarWidth);
// The row's page: the page label (at most 9 characters are read) as a decimal number; 0 when it
// does not start with digits.
int iconListPageFromLabel(const std::wstring& label);
std::wstring iconListPageText(int page);  // "p.%d"

// One icon of the page window as the lists see it.
struct ListIcon {
  std::wstring name;
  int page = 0;
  int kind = 0;                  // 1 file link, 2 web link, 3 blackboard drawing
  const void* window = nullptr;  // the icon's window, not owned; null when it has none
};
// The records and rows of one list. Each row carries the number of its record, so that rows
// removed without their record (no icon window) never shift a later delete onto another icon.
class IconListModel {
public:
  struct Record {
    std::wstring name;
    int page = 0;
    const void* window = nullptr;
  };
  struct Row {
    size_t record = 0;
    std::wstring text;
    int pageData = 0;
    bool ticked = false;
  };
  // board: kind 3; otherwise kinds 1 and 2. `label` gives a page's label ("" without labels).
  void load(const std::vector<ListIcon>& icons, bool board);
  void fill(const std::function<std::wstring(int page)>& label);

  const std::vector<Record>& records() const { return m_records; }
  std::vector<Row>& rows() { return m_rows; }
  const std::vector<Row>& rows() const { return m_rows; }

  bool anyTicked() const;
  // Unticks all when any row is ticked, else ticks all.
  void checkAll();
  // The ticked rows from the last to the first: each row goes; a record with an icon window is
  // handed to `removeIcon` (which destroys the window and drops the page window's icon) and
  // dropped too. The windows removed, in that order.
  std::vector<const void*> deleteTicked(const std::function<void(const void* window)>& removeIcon);
  // The end of an in-place edit of `row`: when the text is not empty, the record has a window and
  // the text differs from the record's name, `renameIcon` renames the icon and the row's text
  // follows. True when it did.
  bool endRename(size_t row, const std::wstring& text,
                 const std::function<void(const void* window, const std::wstring& name)>& renameIcon);

private:
  std::vector<Record> m_records;
  std::vector<bool> m_recordAlive;
  std::vector<Row> m_rows;
};

// The blackboard program's new drawing: the configuration folder + "%Y%m%d%H%M%S.dat".
std::wstring boardNewDrawingFile(const std::wstring& configFolder, const std::tm& localTime);
// /new:"<file>" /parentTitle:"<title>", each quoted so that the program gets exactly these two
// arguments whatever they hold.
std::wstring boardAddParameters(const std::wstring& file, const std::wstring& parentTitle);
// One argument in double quotes, escaped for the command-line splitting of Windows programs.
std::wstring quoteCommandArgument(const std::wstring& text);
// The blackboard program inside the package folder.
std::wstring boardProgramPath(const std::wstring& packageFolder);
extern const wchar_t kBoardProgramFile[];

}  // namespace kv::panels
