/*
 * Pure string rules that decide how XML bytes enter the parser and how declarations and attribute
 * values are read or written. The functions share no state and call no parser, so they can be used
 * in any order. Declarations are found by plain text search rather than by parsing, which makes
 * the position checks around each match essential.
 */
#include "services/xml/XmlRules.h"

#include <cstdlib>
#include <cwchar>

namespace kv::xml {

BufferRoad chooseBufferRoad(const char* bytes, size_t length)
{
    if (!bytes)
        return BufferRoad::ParserFile;
    // UTF-16 text has a zero byte beside each ASCII character, so the scan stops before a whole
    // "<?" is seen and the parser gets the bytes unchanged.
    size_t end = 0;
    while (end < length && bytes[end] != '\0')
        ++end;
    const std::string_view text(bytes, end);
    const size_t start = text.find("<?");
    const size_t close = text.find("?>");
    const bool declared = start != std::string_view::npos && close != std::string_view::npos;
    auto inside = [&](size_t at) { return at != std::string_view::npos && at > start && at < close; };

    // Only the first match counts, and the capitals are tried only when the small letters are
    // absent; a mixed spelling such as "Utf-8" is not recognised.
    size_t utf8 = text.find("utf-8");
    if (utf8 == std::string_view::npos)
        utf8 = text.find("UTF-8");
    if (utf8 != std::string_view::npos)
        return declared && inside(utf8) ? BufferRoad::Utf8 : BufferRoad::ParserFile;
    size_t euc = text.find("euc-kr");
    if (euc == std::string_view::npos)
        euc = text.find("EUC-KR");
    return declared && inside(euc) ? BufferRoad::Ansi : BufferRoad::ParserFile;
}

std::string withUtf8Declaration(std::string_view utf8)
{
    const char* blanks = "\r\n\t ";
    const size_t first = utf8.find_first_not_of(blanks);
    std::string text;
    if (first != std::string_view::npos)
        text.assign(utf8.substr(first, utf8.find_last_not_of(blanks) - first + 1));
    const size_t start = text.find("<?xml ");
    // The first "?>" must follow the declaration's start, otherwise nothing is erased; min keeps
    // the extra character within the text when the declaration ends it.
    const size_t close = text.find("?>");
    if (start != std::string::npos && close != std::string::npos && close > start)
        text.erase(start, std::min(close + 3, text.size()) - start);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + text;
}

bool dropDeclaredEncoding(std::wstring_view text, std::wstring& out, std::wstring& name)
{
    size_t start = 0;
    if (!text.empty() && text[0] == 0xFEFF)
        start = 1;
    if (text.substr(start, 5) != L"<?xml")
        return false;
    const size_t close = text.find(L"?>", start);
    if (close == std::wstring_view::npos)
        return false;
    // Cutting before "?>" keeps the word "encoding" in the document's body from being taken for
    // the pseudo-attribute.
    const std::wstring_view declaration = text.substr(0, close);
    size_t at = declaration.find(L"encoding", start + 5);
    if (at == std::wstring_view::npos)
        return false;
    auto blank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; };
    // The blanks before it go too, so <?xml version="1.0" encoding="EUC-KR"?> becomes <?xml
    // version="1.0"?>.
    size_t from = at;
    while (from > start + 5 && blank(declaration[from - 1]))
        --from;
    size_t i = at + 8;
    while (i < declaration.size() && blank(declaration[i]))
        ++i;
    if (i >= declaration.size() || declaration[i] != L'=')
        return false;
    ++i;
    while (i < declaration.size() && blank(declaration[i]))
        ++i;
    if (i >= declaration.size() || (declaration[i] != L'"' && declaration[i] != L'\''))
        return false;
    const wchar_t quote = declaration[i];
    const size_t end = declaration.find(quote, i + 1);
    if (end == std::wstring_view::npos)
        return false;
    // Written only after every check has passed, so a false return changes neither string. The
    // text must not view out or name, as its tail is read after both are assigned.
    name.assign(declaration.substr(i + 1, end - i - 1));
    out.assign(text.substr(0, from));
    out.append(text.substr(end + 1));
    return true;
}

std::wstring declarationData(std::wstring_view encoding)
{
    return L"version=\"1.0\" encoding=\"" + std::wstring(encoding) + L"\"";
}

bool attributeBool(std::wstring_view value)
{
    std::wstring lowered(value);
    for (wchar_t& c : lowered)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return lowered == L"y" || lowered == L"true" || lowered == L"yes";
}

double attributeDouble(std::wstring_view value)
{
    // wcstod needs a terminating zero, which a view does not promise, hence the copy; "2.5x" gives
    // 2.5 in the C locale.
    const std::wstring text(value);
    return std::wcstod(text.c_str(), nullptr);
}

}  // namespace kv::xml
