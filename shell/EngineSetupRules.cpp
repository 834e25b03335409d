/*
 * Holds the decisions and text formats behind the engine set-up as functions of their arguments,
 * with no registry, window or file access. InitEngineGlobals uses the configuration text and file
 * name, the error callback uses the report functions, and the string helpers use the two decoders.
 * The remaining functions derive the command profile name and the interface language from values
 * the caller has already read.
 */
#include "shell/EngineSetupRules.h"

#include <cstdio>

#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Utf8.h"
#include "engine/core/objects/PdfDocEncoding.h"

namespace kv::app {

namespace {

// The search resumes after the inserted text, so a replacement that contains the search text is
// not expanded again. The search text must not be empty, or the loop would never end.
std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Only A to Z are folded, which keeps the result independent of the user's locale.
bool equalsIgnoringAsciiCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    wchar_t x = a[i], y = b[i];
    if (x >= L'A' && x <= L'Z') x = static_cast<wchar_t>(x - L'A' + L'a');
    if (y >= L'A' && y <= L'Z') y = static_cast<wchar_t>(y - L'A' + L'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::string engineConfigurationText(std::string_view baseFolderUtf8) {
  static const char kTemplate[] =
      "toUnicodeDir\t\"<RESOURCEDIR>/CMap\"\n"
      "cMapDir\tAdobe-Korea1\t\"<RESOURCEDIR>/CMap\"\n"
      "cMapDir\tAdobe-Japan1\t\"<RESOURCEDIR>/CMap\"\n"
      "cMapDir\tBrennix-HWP2002\t\"<RESOURCEDIR>/CMap\"\n"
      "cMapDir\tAdobe-CNS1\t\"<RESOURCEDIR>/CMap\"\n"
      "cMapDir\tAdobe-GB1\t\"<RESOURCEDIR>/CMap\"\n"
      "minLineWidth\t0.5\n"
      "displayCIDFontTT\tAdobe-Korea1\t\"<HOMEDIR>/KOPUBDOTUMMEDIUM.TTF\"\n";
  std::string resourceDir(baseFolderUtf8);
  resourceDir += "/Resource";
  for (char& c : resourceDir) {
    if (c == '\\') c = '/';
  }
  std::string text = replaceAll(kTemplate, "<RESOURCEDIR>", resourceDir);
  return replaceAll(text, "<HOMEDIR>", baseFolderUtf8);
}

std::wstring engineConfigurationFileName(std::wstring_view tempFolder, uint32_t processId) {
  char digits[16];
  // Process 255 gives "tavro-00ff.cfg" and 70000 gives "tavro-11170.cfg": four is a minimum width,
  // not a limit. The process id keeps viewers that start together from sharing a file.
  snprintf(digits, sizeof digits, "%04x", static_cast<unsigned>(processId));
  std::wstring name(tempFolder);
  name += L"\\tavro-";
  for (const char* p = digits; *p; ++p) name += static_cast<wchar_t>(*p);
  return name + L".cfg";
}

std::string engineReportText(int category, int position, std::string_view message) {
  std::string text = errorCategoryName(category);
  // A negative position means that none is known, so the parentheses are left out.
  if (position >= 0) text += " (" + std::to_string(position) + ")";
  text += ": ";
  text += message;
  text += '\n';
  return text;
}

bool engineReportIsShown(int category) { return category == errInternalError; }

std::wstring utf8ToUtf16(std::string_view bytes) { return utf16OfUtf8(bytes); }

// The leading bytes choose the decoding: EF BB BF means UTF-8, FE FF or FF FE means UTF-16, and
// anything else is read as PDFDocEncoding. The marker itself is not part of the result.
std::wstring byteStringToUtf16(const unsigned char* bytes, size_t length) {
  std::wstring out;
  if (!bytes) return out;
  if (length > 2 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
    return utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes) + 3, length - 3));
  if (length >= 2 && ((bytes[0] == 0xFE && bytes[1] == 0xFF) || (bytes[0] == 0xFF && bytes[1] == 0xFE))) {
    const bool bigEndian = bytes[0] == 0xFE;
    // FE FF 00 41 and FF FE 41 00 both give "A". An odd last byte is ignored.
    for (size_t i = 2; i + 1 < length; i += 2)
      out +=
          static_cast<wchar_t>(bigEndian ? (bytes[i] << 8) | bytes[i + 1] : (bytes[i + 1] << 8) | bytes[i]);
    return out;
  }
  for (size_t i = 0; i < length; ++i) {
    // A lone CR and a CR LF pair each become one line feed; the extra step skips the LF of a pair.
    if (bytes[i] == '\r') {
      out += L'\n';
      if (i + 1 < length && bytes[i + 1] == '\n') ++i;
    } else {
      out += static_cast<wchar_t>(pdfDocEncodingToUnicode(bytes[i]));
    }
  }
  return out;
}

std::wstring commandProfileName(std::wstring_view moduleVersion) {
  std::wstring name = L"TavroPlayer-";
  for (wchar_t c : moduleVersion) {
    if (c == L',')
      name += L'.';
    else if (c != L' ')
      name += c;
  }
  return name + L"-B-A";
}

// A non-empty override wins over the registry value, and the system language decides only when
// both are empty. localeName is filled only when the system language is not used.
LanguageChoice chooseLanguage(std::wstring_view registryLang, std::wstring_view override,
                              uint16_t systemLanguageId, bool useSystemLanguage) {
  LanguageChoice choice;
  choice.language = override.empty() ? std::wstring(registryLang) : std::wstring(override);
  // The low ten bits of a Windows language identifier are the primary language: 0x0412 gives 0x12,
  // whatever the country.
  const unsigned primary = systemLanguageId & 0x3FF;
  const wchar_t* systemName = primary == 0x12   ? L"kor"
                              : primary == 0x11 ? L"jpn"
                              : primary == 9    ? L"eng"
                                                : nullptr;
  if (choice.language.empty()) {
    choice.language = systemName ? systemName : L"eng";
    choice.useSystemLanguage = useSystemLanguage;
  } else {
    // A language chosen explicitly still counts as the system's when the two agree.
    choice.useSystemLanguage = systemName && equalsIgnoringAsciiCase(choice.language, systemName);
  }
  if (!choice.useSystemLanguage) {
    static const struct {
      const wchar_t* language;
      const wchar_t* locale;
    } kLocales[] = {{L"kor", L"ko-kr"}, {L"eng", L"en-us"}, {L"jpn", L"ja-jp"}, {L"chn", L"zh-cn"}};
    // A language outside the table keeps this locale.
    choice.localeName = L"en-us";
    for (const auto& l : kLocales) {
      if (equalsIgnoringAsciiCase(choice.language, l.language)) choice.localeName = l.locale;
    }
  }
  choice.loadKoreanLibrary = choice.language == L"kor";
  return choice;
}

}  // namespace kv::app
