// The plain rules of the property dialogs (document properties, preferences), built and tested
// in both builds: the texts the document properties show, the security rows from the
// document's permissions, and the preferences' mappings between registry values and list
// entries. Texts are UTF-16 units held in wchar_t.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kv::panels {

// The display form of a PDF date: "D:" and at least 14 digits (a text longer than 15
// characters whose third character is a digit) become "%4d/%02d/%02d %s %02d:%02d:%02d" of
// year, month, day, the morning or afternoon marker, the hour modulo 12, minute and second;
// anything after the seconds (the time zone) is ignored. Other texts come back unchanged.
std::wstring formatPdfDisplayDate(const std::wstring& text, const std::wstring& am = L"AM",
                                  const std::wstring& pm = L"PM");

// "%.1f x %.1f mm (%.2f x %.2f in)" of a box x0, y0, x1, y1 in points (width and height each
// rounded to a float first).
std::wstring pdfPageSizeText(double x0, double y0, double x1, double y1);
// "%.2f KB" of length / 1024 below 1024 KB, else "%.2f MB", then " (" the length with a comma
// before every third digit from the right, " ", bytesWord and ")". A negative length is 0.
std::wstring pdfFileSizeText(long long length, const std::wstring& bytesWord = L"bytes");
// "%.1f" of the version number (0.0 without a document).
std::wstring pdfVersionText(double version);

// What the document's security handler says, as the document properties show it.
struct DocSecurity {
  bool encrypted = false;
  int algorithm = 0;  // 0 RC4, 1 AES-128, 2 AES-256 (the engine's CryptAlgorithm)
  int keyLength = 0;  // bytes of the RC4 file key (5 to 16)
  bool print = true;  // the book's answers: the owner password allows everything
  bool copy = true;
  bool annotate = true;
  bool assemble = true;
  bool modify = true;  // changes allowed and the document no longer streaming
};
// String ids of the security method and its category's description.
enum SecurityTextId {
  kIdsNoSecurity = 3042,
  kIdsNotEncrypted = 3011,
  kIdsSecurityRc4 = 3074,     // "Password Security (RC4 %d-bit)"
  kIdsSecurityAes128 = 3075,  // "Password Security (AES 128-bit)"
  kIdsSecurityAes256 = 3076,  // "Password Security (AES 256-bit)"
  kIdsEncrypted = 3077,       // "This document is encrypted."
};
int securityMethodStringId(const DocSecurity& security);
int securityDescriptionStringId(const DocSecurity& security);
// The key length in bits that the RC4 method text shows (40 to 128); 0 for the others.
int securityKeyBits(const DocSecurity& security);
// Whether document assembly is allowed by the permission bits p of a standard handler of
// revision: bit 11 from revision 3 on, the modify bit before it; the owner password allows it.
bool assemblyAllowed(int p, int revision, bool owner);
// The nine rows of the restrictions summary, in order: printing, copying, commenting,
// assembly, accessibility extraction, form filling, signing, template pages, form submission.
// Accessibility extraction, form filling, template pages and form submission are never
// allowed; the others follow the document's permissions.
std::array<bool, 9> restrictionRows(const DocSecurity& security);

// The preferences' lists. A registry value is passed with whether it is present.
// Non-empty parts of text split at separator.
std::vector<std::wstring> splitListText(const std::wstring& text, wchar_t separator = L'|');
// "ReadingOrder": 0 when absent, the value when 0 to 2, else 2.
int readingOrderIndex(bool present, long long value);
// "DefaultViewMode": the value when 1 to 4, else 0 ("From Document").
int defaultViewModeIndex(bool present, long long value);
// "StartAtLeft" (entries "From Document", "Show", "Don't Show"): 1 when absent or 0, 2 for 1,
// else 0; and back: 2 for index 0, 0 for index 1, 1 for any other.
int startAtLeftIndex(bool present, long long value);
int startAtLeftValue(int index);
// The language entries of "Same as the OS|English;eng|Korean;kor|...": the first three
// non-empty entries as name and code.
std::vector<std::pair<std::wstring, std::wstring>> languageEntries(const std::wstring& text);
// The entry whose non-empty code equals lang exactly; 0 when none (and for a value of 10
// characters or more, which the bounded read never returns whole).
int languageIndex(const std::vector<std::pair<std::wstring, std::wstring>>& entries,
                  const std::wstring& lang);
// The code written for index: the entry's code above 0, else empty text.
std::wstring languageCode(const std::vector<std::pair<std::wstring, std::wstring>>& entries, int index);
// "SlideShowInterval" milliseconds shown as whole seconds, and seconds written as milliseconds
// (clamped to 0 to 2,147,483 seconds so that the product stays an int).
int slideShowSeconds(long long milliseconds);
int slideShowMilliseconds(long long seconds);
// "DeviceResolutionType" and "DeviceResolution" written for the resolution choice: with the
// system resolution 0 and the screen's dots per inch (72 when that is 36 or less), otherwise 1
// and the custom value.
std::pair<int, int> deviceResolutionValues(bool useSystem, int systemDpi, int custom);
// The index selected when index lies within count entries, else -1 (nothing selected).
int listSelection(int index, int count);

// A value's path: the category name, and "\" with the sub-category name when there is one.
std::wstring buildPropertyPath(const std::wstring& category, const std::wstring& subCategory);
// The path's parts split at each "\" (empty parts kept, so that they match no category).
std::vector<std::wstring> splitPropertyPath(const std::wstring& path);

}  // namespace kv::panels
