// XML text written directly, for the Talks document a push sends: elements, attributes, text
// and CDATA sections in UTF-8, each escaped so that any value gives well-formed XML (characters
// that XML cannot carry become U+FFFD). Names that are no XML names are the caller's to skip
// (IsXmlName).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kv::talk {

// Whether the text is an XML name (letters, digits, "_", "-", ".", ":" and any character from
// U+0080 on; not starting with a digit, "-" or ".").
bool IsXmlName(std::wstring_view name);

class XmlTextWriter {
public:
  // "<name"; the start tag stays open for attributes.
  void Start(std::wstring_view name);
  // ' name="value"' on the open start tag ("&", "<", ">", '"', tab and line ends escaped).
  void Attribute(std::wstring_view name, std::wstring_view value);
  // Escaped text inside the current element.
  void Text(std::wstring_view text);
  // A CDATA section; a "]]>" in the text is split over two sections.
  void CData(std::wstring_view text);
  // Ends the current element: "/>" when it holds nothing, else its end tag.
  void End();
  // "<?xml version="1.0" encoding="UTF-8"?>" at the start of the text.
  void Declaration();
  const std::string& Result() const { return out_; }

private:
  void CloseStartTag();
  void AppendUtf8(wchar_t c, std::wstring_view rest, size_t* at);
  void AppendEscaped(std::wstring_view text, bool attribute);

  std::string out_;
  std::vector<std::wstring> open_;
  bool startOpen_ = false;
};

}  // namespace kv::talk
