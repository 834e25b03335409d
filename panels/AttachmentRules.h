// The attachments panel's plain rules, built and tested in both builds: the size and page
// texts of its list, the filter of its save dialog, the test for a PDF that opens in a new
// viewer, and the file names that an attachment is written under. A name comes from the
// document and is not trusted: it is reduced to one safe component of the folder it goes to,
// and every item gets a file of its own.
#pragma once

#include <functional>
#include <string>

#include "panels/dialogs/PropertyDialogRules.h"  // formatPdfDisplayDate

namespace kv::panels {

// "%d Byte" below 1024, "%0.1f KB" of size / 1024 below 1048576, else "%0.2f MB" of
// size / 1048576 (a negative size shows in bytes).
std::wstring attachmentSizeText(int size);
// "%d Page" with the 1-based page of an annotation's file; empty for 0 (a document attachment).
std::wstring attachmentPageText(int page);
// The save dialog's filter of a path: its extension (of the final component, without the dot)
// upper-cased, then lower-cased twice, in "%s File(*.%s)|*.%s||". The lower-cased extension
// (the default extension) goes to lowerExtension when given.
std::wstring attachmentSaveFilter(const std::wstring& path, std::wstring* lowerExtension = nullptr);
// Whether the path's last four characters are ".pdf" in any case.
bool isPdfPath(const std::wstring& path);

// The longest file name an attachment is written under, in UTF-16 units (the extension kept).
constexpr size_t kMaxAttachmentName = 120;
// A name that lies inside any folder and names an ordinary file: the name's final component
// (after the last "\", "/" or ":"), control characters, unpaired surrogates and the reserved
// characters <>:"/\|?* turned into "_", trailing dots and blanks dropped, a reserved device
// name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$, CONOUT$, with any extension) prefixed
// with "_", cut to kMaxAttachmentName units keeping a short extension; "attachment" when
// nothing is left.
std::wstring safeAttachmentName(const std::wstring& name);
// Whether path is folder, one separator and one plain component (no separator, no ":", not
// "." or ".."), compared without regard to case; a folder's trailing separator is allowed.
bool pathInsideFolder(const std::wstring& folder, const std::wstring& path);
// The n-th candidate name of a file: the name itself for n 1, else "stem (n).ext".
std::wstring numberedAttachmentName(const std::wstring& name, int n);
// The first candidate of name (1 up to maxTries) that taken refuses; empty when all are taken.
std::wstring uniqueAttachmentName(const std::wstring& name,
                                  const std::function<bool(const std::wstring&)>& taken, int maxTries = 1000);

}  // namespace kv::panels
