/*
 * Builds request texts, identity texts and font choices from arguments alone: no state is kept
 * between calls, and the code neither sends a request nor asks the system anything. The query
 * functions that take a value pass it through EscapeQueryValue, so their results are ready for
 * RequestUrl and must not be escaped again. The adapter and volume functions format facts that the
 * caller has gathered beforehand.
 */
#include "talk/rules/TalkProtocol.h"

#include <cstdio>
#include <cstring>

#include "engine/core/base/Utf8.h"

namespace kv::talk {

namespace {

// Bytes from 0x80 up fail every range, so each byte of a multi-byte character gets escaped. "~" is
// not in the list and becomes "%7E".
bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.';
}

// The loop stops where the shorter text ends, and the final test then rejects a mere prefix: "idp"
// against "idpw" stops with "w" left over and gives false.
bool EqualsAsciiNoCase(const wchar_t* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    wchar_t x = *a;
    char y = *b;
    if (x >= L'A' && x <= L'Z') x = static_cast<wchar_t>(x - L'A' + L'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != static_cast<wchar_t>(y)) return false;
  }
  return *a == 0 && *b == 0;
}

std::string Hex8(std::uint32_t value) {
  // Eight digits and the terminating zero fill this exactly.
  char text[9];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
  return text;
}

}  // namespace

std::wstring RequestUrl(std::wstring_view serverUrl, std::wstring_view query) {
  std::wstring url(serverUrl);
  // Only the presence of "?" counts: "a?b=1" with "type=login" gives "a?b=1type=login", so a
  // server URL with parameters of its own has to end in "&".
  if (url.find(L'?') == std::wstring::npos) url += L'?';
  url += query;
  return url;
}

std::wstring EscapeQueryValue(std::wstring_view value) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::wstring out;
  // Escaping goes by UTF-8 byte, not by wide unit: U+00E9 is the bytes C3 A9 and becomes "%C3%A9".
  for (char byte : utf8OfWide(value)) {
    const unsigned char c = static_cast<unsigned char>(byte);
    if (IsUnreserved(c)) {
      out += static_cast<wchar_t>(c);
    } else {
      out += L'%';
      out += static_cast<wchar_t>(kDigits[c >> 4]);
      out += static_cast<wchar_t>(kDigits[c & 15]);
    }
  }
  return out;
}

std::wstring LoginQuery() { return L"type=login"; }

std::wstring LoginWithPasswordQuery(std::wstring_view id, std::wstring_view password) {
  return L"type=login&id=" + EscapeQueryValue(id) + L"&pw=" + EscapeQueryValue(password);
}

std::wstring ActivateQuery(std::wstring_view activationName) {
  return L"type=activate&activateNm=" + EscapeQueryValue(activationName);
}

std::wstring SchemeQuery(std::wstring_view classSq) {
  return L"type=talkScheme&classSq=" + EscapeQueryValue(classSq);
}

std::wstring PullQuery(std::wstring_view documentId) {
  return L"type=pull&pdfDocId=" + EscapeQueryValue(documentId);
}

std::wstring PushQuery() { return L"type=push"; }

std::wstring DeleteQuery() { return L"type=del"; }

int NextLoginType(int current, bool needLogin, const wchar_t* loginType) {
  // Feeding each result back in as current makes the first element that asks for a login decide;
  // later ones cannot change the type.
  if (current != 0 || !needLogin) return current;
  return loginType && EqualsAsciiNoCase(loginType, "idpw") ? 2 : 1;
}

std::string JoinDeletionIds(const std::vector<std::string>& ids) {
  std::string joined;
  for (size_t i = 0; i < ids.size(); ++i) {
    // Testing the index, not whether joined is empty, keeps the separator after an empty first id:
    // "" and "a" give "^a".
    if (i) joined += '^';
    joined += ids[i];
  }
  return joined;
}

std::string JoinMacAddresses(const std::vector<AdapterAddress>& adapters) {
  std::string text;
  for (const AdapterAddress& adapter : adapters) {
    // The format below reads six bytes unconditionally, so other lengths and null have to be
    // dropped first.
    if (adapter.length != 6 || !adapter.bytes) continue;
    char entry[13];
    std::snprintf(entry, sizeof entry, "%02X%02X%02X%02X%02X%02X", adapter.bytes[0], adapter.bytes[1],
                  adapter.bytes[2], adapter.bytes[3], adapter.bytes[4], adapter.bytes[5]);
    // Entries are 12 digits with "|" between them, so a match cannot straddle two entries: finding
    // the text means finding a whole address.
    if (text.find(entry) != std::string::npos) continue;
    if (!text.empty()) text += '|';
    text += entry;
  }
  return text;
}

std::string VolumeIdentityText(const VolumeFacts& facts) {
  std::string text;
  if (facts.guidPath) {
    const std::string& path = *facts.guidPath;
    const size_t open = path.find('{');
    const size_t close = path.rfind('}');
    // Gives up altogether here; the free-space numbers are not used as a fallback once a GUID path
    // is present.
    if (open == std::string::npos || close == std::string::npos || close < open) return std::string();
    text = Hex8(facts.serial);
    for (size_t i = open + 1; i < close; ++i)
      if (path[i] != '-') text += path[i];
  } else if (facts.hasFreeSpace) {
    text = Hex8(facts.serial) + Hex8(facts.totalClusters) + Hex8(facts.bytesPerSector) +
           Hex8(facts.sectorsPerCluster);
  }
  // Hex8 already writes upper case, so this matters for the letters taken from the GUID path.
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // The normal forms have 40 or 32 characters; only an unusually long text between the braces
  // reaches this limit.
  if (text.size() > 259) text.resize(259);
  return text;
}

std::string SystemVolumeRoot(std::string_view systemFolder) {
  const size_t at = systemFolder.find(":\\");
  if (at == std::string_view::npos) return "C:\\";
  // The 2 covers the colon and the backslash: in "D:\Windows" the match is at 1, so three
  // characters are kept.
  return std::string(systemFolder.substr(0, at + 2));
}

const char* MapStandardFontName(const char* pdfName, int* bold, int* italic) {
  struct Row {
    const char* pdf;
    const char* face;
    int bold;
    int italic;
  };
  // The row with a null face ends the search loop, so new rows belong before it.
  static const Row kRows[] = {
      {"Courier", "Courier New", 0, 0},
      {"Courier-Bold", "Courier New", 1, 0},
      {"Courier-BoldOblique", "Courier New", 1, 1},
      {"Courier-Oblique", "Courier New", 0, 1},
      {"Helvetica", "Arial", 0, 0},
      {"Helvetica-Bold", "Arial", 1, 0},
      {"Helvetica-BoldOblique", "Arial", 1, 1},
      {"Helvetica-Oblique", "Arial", 0, 1},
      {"Times-Bold", "Times New Roman", 1, 0},
      {"Times-BoldItalic", "Times New Roman", 1, 1},
      {"Times-Italic", "Times New Roman", 0, 1},
      {"Times-Roman", "Times New Roman", 0, 0},
      {"", nullptr, 0, 0},
  };
  if (!pdfName) return nullptr;
  for (const Row* row = kRows; row->face; ++row) {
    if (std::strcmp(row->pdf, pdfName) == 0) {
      // Either pointer may be null when the caller does not need that flag.
      if (bold) *bold = row->bold;
      if (italic) *italic = row->italic;
      return row->face;
    }
  }
  return nullptr;
}

}  // namespace kv::talk
