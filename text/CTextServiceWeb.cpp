// Web and mail addresses written in a page's text: find locates the words that hold a marker,
// then each such word is scanned for what may belong to an address.
#include <cstring>
#include <string>
#include <vector>

#include "text/CTextSelection.h"
#include "text/CTextService.h"
#include "text/PageWord.h"

namespace {

const char* const defaultMarkers = "http:// https:// ftp:// mailto: @ www.";
const char* const schemes[] = {"http://", "https://", "ftp://", "ftps://"};

typedef std::vector<uint16_t> Units;

bool isAlnum(uint32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool isAddressPart(uint32_t c) { return isAlnum(c) || c == '.'; }

bool startsWith(const Units& s, int at, const char* marker) {
  int n = (int)strlen(marker);
  if (at < 0 || at + n > (int)s.size()) return false;
  for (int i = 0; i < n; ++i) {
    if (s[at + i] != (unsigned char)marker[i]) return false;
  }
  return true;
}

// The characters from `at` that can belong to an address body.
int bodyLength(const Units& s, int markerAt, int at) {
  uint16_t closing = 0;
  if (markerAt > 0) {
    switch (s[markerAt - 1]) {
      case '(':
        closing = ')';
        break;
      case '<':
        closing = '>';
        break;
      case '[':
        closing = ']';
        break;
      case '{':
        closing = '}';
        break;
      default:
        break;
    }
  }
  int i = at;
  for (; i < (int)s.size(); ++i) {
    uint16_t c = s[i];
    if (isAlnum(c)) continue;
    if (c >= 0x80 || c == ' ' || c == ',' || c == '<' || c == '>' || c == '\\' || c == '|') break;
    if (closing && c == closing) break;
  }
  return i - at;
}

// The user name before an '@' at `at`, scanning back to `limit`; 0 when it starts or ends in '.'.
int userLength(const Units& s, int at, int limit) {
  int i = at - 1;
  while (i >= limit && isAddressPart(s[i])) --i;
  int n = at - 1 - i;
  if (n == 0 || s[at - 1] == '.' || s[i + 1] == '.') return 0;
  return n;
}

// The domain after an '@' at `at`: it must hold a dot, not at either end.
int domainLength(const Units& s, int at) {
  int i = at + 1;
  bool dot = false;
  for (; i < (int)s.size() && isAddressPart(s[i]); ++i) {
    if (s[i] == '.') dot = true;
  }
  int n = i - at - 1;
  if (n == 0 || !dot || s[at + 1] == '.' || s[i - 1] == '.') return 0;
  return n;
}

struct Address {
  int start, end;
  std::string prefix;
};

// The address starting at j, if any; `scanStart` is where this scan of the word began.
bool addressAt(const Units& s, int j, int scanStart, const std::vector<std::string>& markers, Address* out) {
  auto listed = [&](const char* m) {
    for (const std::string& t : markers) {
      if (t == m) return true;
    }
    return false;
  };
  for (const char* scheme : schemes) {
    if (!listed(scheme) || !startsWith(s, j, scheme)) continue;
    int n = (int)strlen(scheme), body = bodyLength(s, j, j + n);
    if (body > 0) {
      *out = {j, j + n + body, ""};
      return true;
    }
  }
  if (listed("mailto:") && startsWith(s, j, "mailto:")) {
    int at = j + 8;
    while (at < (int)s.size() && s[at] != '@') ++at;
    if (at < (int)s.size()) {
      int user = userLength(s, at, j + 7), domain = domainLength(s, at);
      if (user > 0 && domain > 0) {
        // The address runs to the end of the domain, whatever stood between the marker and
        // the user name.
        *out = {j, at + 1 + domain, ""};
        return true;
      }
    }
  }
  if (listed("www.") && startsWith(s, j, "www.")) {
    int body = bodyLength(s, j, j);
    if (body > 4) {
      *out = {j, j + body, "http://"};
      return true;
    }
  }
  if (listed("@") && j >= 1 && s[j] == '@') {
    int user = userLength(s, j, scanStart), domain = domainLength(s, j);
    if (user > 0 && domain > 0) {
      *out = {j - user, j + domain + 1, "mailto:"};
      return true;
    }
  }
  return false;
}

std::vector<std::string> splitMarkers(const uint16_t* patterns) {
  std::vector<std::string> out;
  std::string token;
  for (const uint16_t* p = patterns; *p; ++p) {
    if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') {
      if (!token.empty()) out.push_back(token);
      token.clear();
    } else {
      token += *p < 0x80 ? (char)*p : '\x7F';
    }
  }
  if (!token.empty()) out.push_back(token);
  return out;
}

}  // namespace

PtrList* CTextService::FindWebAddresses(int page, const uint16_t* patterns) {
  if (page < 1 || page > pageCount) return nullptr;
  Units defaults;
  if (!patterns || !*patterns) {
    for (const char* p = defaultMarkers; *p; ++p) defaults.push_back((uint16_t)*p);
    defaults.push_back(0);
    patterns = defaults.data();
  }
  if (!HasMatch(page, patterns, false, false, 1, false)) return nullptr;
  CTextSelection* hits = FindText(page, patterns, false, false, 1, false);
  if (!hits) return nullptr;
  std::vector<std::string> markers = splitMarkers(patterns);
  PtrList* result = nullptr;
  CTextPageCacheEntry* entry = LockPageText(page, false, true, true);
  PtrList* words = entry && entry->words ? entry->words->words : nullptr;
  for (int h = 0; words && words->length > 0 && h < hits->GetRangeCount(); ++h) {
    const TextRange* hit = hits->GetRange(h);
    if (hit->startWord < 0 || hit->startWord >= words->length) continue;
    PageWord* w = (PageWord*)words->items[hit->startWord];
    Units s(w->chars, w->chars + w->length);
    for (int j = 0, scanStart = 0; j < (int)s.size();) {
      Address a;
      if (!addressAt(s, j, scanStart, markers, &a)) {
        ++j;
        continue;
      }
      // The address lies in the hit's first word; its quads come from that word alone.
      CTextSelection* found = new CTextSelection(page, hit->startWord, a.start, hit->startWord, a.end);
      BuildSelection(page, words, found, false, false, true, false, found->anchor);
      int length = (int)a.prefix.size() + (a.end - a.start);
      found->ReserveText(length + 1);
      if (found->text && found->textCapacity > length) {
        for (char c : a.prefix) found->text[found->textLength++] = (uint16_t)c;
        for (int k = a.start; k < a.end; ++k) found->text[found->textLength++] = s[k];
        found->text[found->textLength] = 0;
      }
      if (!result) result = new PtrList();
      result->append(found);
      j = scanStart = a.end + 1;
    }
  }
  UnlockPageText();
  delete hits;
  return result;
}
