#include "reader/rules/ConfigTocScan.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace kv::reader {

bool TocNodeCollector::Add(TocNode node) {
  if (done_) return false;
  if (node.name == L"toc") {
    if (!node.label)
      done_ = true;
    else if (node.page && !node.page->empty() && ++taken_ > limit_)
      done_ = true;
  }
  nodes_->push_back(std::move(node));
  return !done_;
}

namespace {

// Deeper files go to the parser, which has limits of its own.
constexpr size_t kMaxDepth = 200;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-'; }

bool IsXmlChar(uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

void Append(std::wstring& out, uint32_t c) {
  if (sizeof(wchar_t) == 2 && c >= 0x10000) {
    c -= 0x10000;
    out.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
  } else {
    out.push_back(static_cast<wchar_t>(c));
  }
}

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// One pass over the bytes. Every reader returns false where the scan gives the file to the parser.
class Scanner {
public:
  explicit Scanner(std::string_view s) : s_(s) {}

  bool AtEnd() const { return i_ >= s_.size(); }
  // The XML declaration's start (an instruction named "xml-..." is none).
  bool AtDeclaration() const { return At("<?xml") && s_.size() - i_ > 5 && IsSpace(s_[i_ + 5]); }
  bool At(std::string_view t) const { return s_.size() - i_ >= t.size() && s_.compare(i_, t.size(), t) == 0; }
  char Peek() const { return AtEnd() ? '\0' : s_[i_]; }
  void Skip(size_t n) { i_ += n; }
  bool SkipSpace() {
    const size_t from = i_;
    while (!AtEnd() && IsSpace(s_[i_])) ++i_;
    return i_ > from;
  }

  // One character of the file (UTF-8, an XML character); false for anything else.
  bool Char(uint32_t* out) {
    if (AtEnd()) return false;
    const auto b = [&](size_t k) { return static_cast<uint8_t>(s_[i_ + k]); };
    const uint8_t b0 = b(0);
    uint32_t c;
    size_t n;
    if (b0 < 0x80) {
      c = b0;
      n = 1;
    } else {
      uint8_t low = 0x80, high = 0xBF;
      if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
        c = b0 & 0x1F;
      } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        c = b0 & 0x0F;
        if (b0 == 0xE0) low = 0xA0;
        if (b0 == 0xED) high = 0x9F;
      } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        c = b0 & 0x07;
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) high = 0x8F;
      } else {
        return false;
      }
      if (s_.size() - i_ < n) return false;
      for (size_t k = 1; k < n; ++k) {
        const uint8_t x = b(k);
        if (x < (k == 1 ? low : 0x80) || x > (k == 1 ? high : 0xBF)) return false;
        c = (c << 6) | (x & 0x3F);
      }
    }
    if (!IsXmlChar(c)) return false;
    i_ += n;
    *out = c;
    return true;
  }

  // A name of ASCII letters, digits, '_', '.' and '-' (no prefix).
  bool Name(std::string_view* name) {
    const size_t from = i_;
    if (AtEnd() || !IsNameStart(s_[i_])) return false;
    while (!AtEnd() && IsNameChar(s_[i_])) ++i_;
    // A prefix or a letter beyond ASCII: the parser's.
    if (!AtEnd() && (s_[i_] == ':' || static_cast<uint8_t>(s_[i_]) >= 0x80)) return false;
    *name = s_.substr(from, i_ - from);
    return true;
  }

  // A reference after '&': the five predefined entities and character references.
  bool Reference(uint32_t* out) {
    static const struct {
      const char* name;
      char c;
    } kEntities[] = {{"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"apos;", '\''}, {"quot;", '"'}};
    ++i_;
    for (const auto& e : kEntities) {
      if (At(e.name)) {
        i_ += std::strlen(e.name);
        *out = static_cast<uint8_t>(e.c);
        return true;
      }
    }
    if (!At("#")) return false;
    ++i_;
    const bool hex = At("x");
    if (hex) ++i_;
    uint32_t c = 0;
    size_t digits = 0;
    for (; !AtEnd() && s_[i_] != ';'; ++i_, ++digits) {
      const char d = s_[i_];
      uint32_t v;
      if (d >= '0' && d <= '9')
        v = static_cast<uint32_t>(d - '0');
      else if (hex && d >= 'a' && d <= 'f')
        v = static_cast<uint32_t>(d - 'a' + 10);
      else if (hex && d >= 'A' && d <= 'F')
        v = static_cast<uint32_t>(d - 'A' + 10);
      else
        return false;
      c = c * (hex ? 16 : 10) + v;
      if (c > 0x10FFFF) return false;
    }
    if (AtEnd() || digits == 0 || !IsXmlChar(c)) return false;
    ++i_;
    *out = c;
    return true;
  }

  // A quoted attribute value, its references replaced and its white space normalised as the
  // parser does for an attribute of no declared type: each line end, tab or line feed one space.
  bool Value(std::wstring* value) {
    value->clear();
    const char quote = Peek();
    if (quote != '"' && quote != '\'') return false;
    ++i_;
    for (;;) {
      if (AtEnd()) return false;
      const char c = s_[i_];
      if (c == quote) {
        ++i_;
        return true;
      }
      if (c == '<') return false;
      uint32_t ch;
      if (c == '&') {
        if (!Reference(&ch)) return false;
        Append(*value, ch);
      } else if (c == '\r' || c == '\n' || c == '\t') {
        i_ += c == '\r' && At("\r\n") ? 2 : 1;
        value->push_back(L' ');
      } else {
        if (!Char(&ch)) return false;
        Append(*value, ch);
      }
    }
  }

  // Characters up to the end marker (not included in them), which is passed; false when a
  // character is no XML character or the marker never comes.
  bool CharsUntil(std::string_view end) {
    while (!At(end)) {
      uint32_t c;
      if (!Char(&c)) return false;
    }
    i_ += end.size();
    return true;
  }

  // After "<!--": the comment's text holds no "--".
  bool Comment() {
    for (;;) {
      if (At("--")) {
        if (!At("-->")) return false;
        i_ += 3;
        return true;
      }
      uint32_t c;
      if (!Char(&c)) return false;
    }
  }

  // After "<?": the target (never "xml" in any case) and the instruction's text.
  bool Instruction(std::string_view* target) {
    if (!Name(target) || SameNoCase(*target, "xml")) return false;
    if (At("?>")) {
      i_ += 2;
      return true;
    }
    if (!SkipSpace()) return false;
    return CharsUntil("?>");
  }

  // The declaration at the file's start: version 1.0, an encoding only when UTF-8, standalone.
  bool Declaration() {
    i_ += 5;  // "<?xml"
    std::wstring value;
    const auto pseudo = [&](std::string_view name) {
      const size_t from = i_;
      if (!SkipSpace() || !At(name)) {
        i_ = from;
        return false;
      }
      i_ += name.size();
      SkipSpace();
      if (Peek() != '=') return false;
      ++i_;
      SkipSpace();
      return Value(&value);
    };
    if (!pseudo("version") || value != L"1.0") return false;
    const size_t afterVersion = i_;
    if (pseudo("encoding")) {
      if (value.size() != 5) return false;
      const std::string narrow(value.begin(), value.end());
      if (!SameNoCase(narrow, "utf-8")) return false;
    } else if (i_ != afterVersion) {
      return false;
    }
    const size_t afterEncoding = i_;
    if (pseudo("standalone")) {
      if (value != L"yes" && value != L"no") return false;
    } else if (i_ != afterEncoding) {
      return false;
    }
    SkipSpace();
    if (!At("?>")) return false;
    i_ += 2;
    return true;
  }

  // Comments, instructions and white space outside the root.
  bool Misc() {
    for (;;) {
      SkipSpace();
      std::string_view target;
      if (At("<!--")) {
        i_ += 4;
        if (!Comment()) return false;
      } else if (At("<?")) {
        i_ += 2;
        if (!Instruction(&target)) return false;
      } else {
        return true;
      }
    }
  }

private:
  std::string_view s_;
  size_t i_ = 0;
};

struct Attribute {
  std::string_view name;
  std::wstring value;
};

// After '<' and the name: the attributes up to '>' or "/>"; empty says which.
bool Attributes(Scanner& in, std::vector<Attribute>* attributes, bool* empty) {
  attributes->clear();
  for (;;) {
    const bool space = in.SkipSpace();
    if (in.At("/>")) {
      in.Skip(2);
      *empty = true;
      return true;
    }
    if (in.At(">")) {
      in.Skip(1);
      *empty = false;
      return true;
    }
    Attribute attribute;
    if (!space || !in.Name(&attribute.name)) return false;
    // A namespace declaration changes what the parser's queries find: the parser's.
    if (attribute.name == "xmlns") return false;
    for (const Attribute& other : *attributes)
      if (other.name == attribute.name) return false;
    in.SkipSpace();
    if (in.Peek() != '=') return false;
    in.Skip(1);
    in.SkipSpace();
    if (!in.Value(&attribute.value)) return false;
    attributes->push_back(std::move(attribute));
  }
}

const std::wstring* Find(const std::vector<Attribute>& attributes, std::string_view name) {
  for (const Attribute& a : attributes)
    if (a.name == name) return &a.value;
  return nullptr;
}

std::wstring Wide(std::string_view ascii) { return std::wstring(ascii.begin(), ascii.end()); }

}  // namespace

TocScan ScanConfigToc(std::string_view bytes, std::wstring_view documentName, size_t limit,
                      std::vector<TocNode>* nodes) {
  nodes->clear();
  const auto deferred = [nodes] {
    nodes->clear();
    return TocScan::kDeferred;
  };
  Scanner in(bytes);
  if (in.At("\xEF\xBB\xBF")) in.Skip(3);
  if (in.AtDeclaration() && !in.Declaration()) return deferred();
  if (!in.Misc() || !in.At("<")) return deferred();
  in.Skip(1);
  std::string_view rootName;
  std::vector<Attribute> attributes;
  bool empty = false;
  if (!in.Name(&rootName)) return deferred();  // a document type among others
  // The parser's document would give no "dorvan" whatever follows.
  if (rootName != "dorvan") return TocScan::kNone;
  if (!Attributes(in, &attributes, &empty)) return deferred();
  TocNodeCollector collect(nodes, limit);
  bool found = false;
  // The open elements, the root first; listLevel is their count while the list is the innermost
  // (0 when no list is being read).
  std::vector<std::string_view> open;
  size_t listLevel = 0;
  if (!empty) open.push_back(rootName);
  while (!open.empty()) {
    if (in.AtEnd()) return deferred();
    const bool inList = listLevel != 0 && open.size() == listLevel;
    std::string_view name;
    uint32_t c = 0;
    if (in.At("</")) {
      in.Skip(2);
      if (!in.Name(&name) || name != open.back()) return deferred();
      in.SkipSpace();
      if (!in.At(">")) return deferred();
      in.Skip(1);
      open.pop_back();
      if (open.size() < listLevel) listLevel = 0;
    } else if (in.At("<!--")) {
      in.Skip(4);
      if (!in.Comment()) return deferred();
    } else if (in.At("<![CDATA[")) {
      in.Skip(9);
      if (!in.CharsUntil("]]>")) return deferred();
    } else if (in.At("<?")) {
      in.Skip(2);
      if (!in.Instruction(&name)) return deferred();
      if (inList && !collect.Done()) collect.Add(TocNode{Wide(name), std::nullopt, std::nullopt});
    } else if (in.At("<")) {
      in.Skip(1);
      if (!in.Name(&name) || !Attributes(in, &attributes, &empty)) return deferred();
      if (open.size() == 1 && !found && name == "toc_list") {
        const std::wstring* file = Find(attributes, "filename");
        if (file && SameDocumentName(*file, documentName)) {
          found = true;
          if (!empty) listLevel = 2;
        }
      } else if (inList && !collect.Done()) {
        TocNode node;
        node.name = Wide(name);
        if (const std::wstring* label = Find(attributes, "label")) node.label = *label;
        if (const std::wstring* page = Find(attributes, "page")) node.page = *page;
        collect.Add(std::move(node));
      }
      if (!empty) {
        if (open.size() >= kMaxDepth) return deferred();
        open.push_back(name);
      }
    } else if (in.At("]]>")) {
      return deferred();
    } else if (in.Peek() == '&') {
      if (!in.Reference(&c)) return deferred();
    } else if (!in.Char(&c)) {
      return deferred();
    }
  }
  if (!in.Misc() || !in.AtEnd()) return deferred();
  return found ? TocScan::kFound : TocScan::kNone;
}

}  // namespace kv::reader
