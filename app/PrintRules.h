// The print loop's plain choices: the range of pages it walks, the progress text of a page, the
// value the notify window gets at the end, the spooler's document name, whether the default
// printer must turn to the first page's orientation, and whether a DEVMODE read from a file can
// be used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "panels/PrintDialogRules.h"

namespace kv::app {

// From- and to-page clamped into [minPage, maxPage]; the step is -1 when the to-page lies below
// the from-page; the loop runs from `from` until the page equals `end` (the to-page plus the
// step; 65535 stays 65535).
struct PrintRange {
  int from = 1, to = 1, step = 1, end = 2;
};
PrintRange printRange(int fromPage, int toPage, int minPage, int maxPage);

// The progress dialog's page text: "%d/%d" (the page and the number of pages, end - from) when
// printing directly, else "%d/%d (%d)" (the sequence number, the dialog's page count and the
// page that sequence number names).
std::wstring printPageText(bool direct, const PrintRange& range, int current, int dialogPageCount,
                           int pageAt);

// The second parameter of the notify window's last message: -1 when the print stopped early
// (the current page is not beyond the clamped to-page), else 0.
int printEndNotifyValue(const PrintRange& range, int currentPage);

// The spooler's document name: at most 259 characters.
std::wstring truncateDocName(const std::wstring& name);

// The orientation rule is the print dialog's too (its printer changes turn the sheet as well).
using kv::panels::mustFlipOrientation;
using kv::panels::printerIsLandscape;
using kv::panels::PrinterPaper;

// A DEVMODE file of that many bytes whose dmSize and dmDriverExtra are these: usable only when
// it holds the whole structure and the structure reaches the orientation and paper fields.
bool usableDevMode(size_t fileBytes, uint16_t dmSize, uint16_t dmDriverExtra);
// Where dmSize and dmDriverExtra lie in a DEVMODEW (after the 32-character device name and the
// two version words), and the end of the paper fields (orientation, size, length, width).
constexpr size_t kDevModeSizeOffset = 68;
constexpr size_t kDevModeExtraOffset = 70;
constexpr size_t kDevModePaperFieldsEnd = 84;

}  // namespace kv::app
