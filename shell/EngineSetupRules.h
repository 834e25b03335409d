// The text work of the engine set-up, as plain functions: the configuration text that points
// the engine at the resource folder's CMaps and display font and its temporary file name,
// the text of an engine report, the conversion of engine byte strings to UTF-16, the toolkit's
// command profile name made from the program's version, and the choice of the user-interface
// language.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv::app {

// The configuration text for a base folder given in UTF-8 (LF line ends): the CMap folders of
// the collections and the Korean display font below it.
std::string engineConfigurationText(std::string_view baseFolderUtf8);
// temp folder + "\tavro-" + the process id in at least four lower-case hexadecimal digits + ".cfg".
std::wstring engineConfigurationFileName(std::wstring_view tempFolder, uint32_t processId);

// "Name (position): message\n", or "Name: message\n" when position is negative.
std::string engineReportText(int category, int position, std::string_view message);
// Only internal errors reach the user.
bool engineReportIsShown(int category);

// An engine byte string as UTF-16 units: UTF-8 after EF BB BF (when more than the mark),
// UTF-16BE after FE FF, UTF-16LE after FF FE, else PDFDocEncoding with CR and CR LF made LF.
std::wstring byteStringToUtf16(const unsigned char* bytes, size_t length);
// UTF-8 bytes up to the first zero as UTF-16 units (invalid sequences give U+FFFD).
std::wstring utf8ToUtf16(std::string_view bytes);

// "TavroPlayer-" + the version ("1,2,3,4": commas made dots, spaces dropped) + "-B-A".
std::wstring commandProfileName(std::wstring_view moduleVersion);

// The interface language: the registry's "Lang" value, replaced by a non-empty "/lang:".
struct LanguageChoice {
  std::wstring language;  // "kor", "jpn", "eng", or what was given
  bool useSystemLanguage = true;
  std::wstring localeName;  // the preferred UI language when not the system's, else empty
  bool loadKoreanLibrary = false;
};
// systemLanguageId is GetSystemDefaultLangID(); useSystemLanguage is the value before the
// choice (kept when no language is set).
LanguageChoice chooseLanguage(std::wstring_view registryLang, std::wstring_view override,
                              uint16_t systemLanguageId, bool useSystemLanguage);

}  // namespace kv::app
