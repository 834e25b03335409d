// The platform-free rules of the XML document wrapper: which road a byte buffer takes
// into the parser, the UTF-8 output's declaration, the declaration data and the
// attribute value readings. CXMLDoc and CXMLElement call these.
#pragma once

#include <string>
#include <string_view>

namespace kv::xml {

enum class BufferRoad {
    Utf8,       // convert from UTF-8 and parse the text
    Ansi,       // convert from the ANSI code page (EUC-KR) and parse the text
    ParserFile  // hand the bytes unchanged to the parser through a temporary file
};

// Chooses from the declaration: the bytes are read as text up to the first zero byte
// or `length`. A UTF-8 name between "<?" and "?>" gives Utf8; otherwise, only when no
// UTF-8 name occurs anywhere, an EUC-KR name there gives Ansi; anything else ParserFile.
BufferRoad chooseBufferRoad(const char* bytes, size_t length);

// The UTF-8 serialisation with exactly one UTF-8 declaration in front: outer blanks are
// trimmed, an "<?xml " ... "?>" declaration is removed with the one character after it.
std::string withUtf8Declaration(std::string_view utf8);

// The text with the encoding pseudo-attribute taken out of its leading XML declaration
// (for parsers that refuse a declared encoding in text that is UTF-16 already). False, with
// nothing changed, when the declaration has none; name receives the encoding's name.
bool dropDeclaredEncoding(std::wstring_view text, std::wstring& out, std::wstring& name);

// "version=\"1.0\" encoding=\"<name>\"", for any length of name.
std::wstring declarationData(std::wstring_view encoding);

// "y", "true" or "yes" in any case.
bool attributeBool(std::wstring_view value);
// The longest leading part that forms a real number; 0 when there is none.
double attributeDouble(std::wstring_view value);

}  // namespace kv::xml
