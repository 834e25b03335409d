// The document's name from a URL: the decoded "ccn" query parameter that textbook servers add
// to name the document they send.
#pragma once

#include <string>
#include <string_view>

namespace kv::app {

// Percent-decoding of a query value: "%" and two hexadecimal digits give that byte, "+" a space,
// anything else (a "%" without two digits after it included) stays; the bytes are then read as
// UTF-8 (invalid sequences give U+FFFD) and the result keeps at most 255 UTF-16 units.
std::wstring decodeUrlComponent(std::string_view bytes);

// The decoded value of the first "&"-separated segment whose name is "ccn" (ignoring case) and
// whose name and value are both non-empty; the first segment holds the address as well, so a
// "ccn" right after the "?" never matches. Empty when there is none.
std::wstring urlQueryDocumentName(std::wstring_view url);

// Whether a full path lies inside a folder (at any depth below it), both spelt as full paths:
// compared ignoring ASCII case, '/' taken as '\\', the folder's trailing separator optional. A
// path equal to the folder, a sibling whose name only begins like the folder ("Temp2" beside
// "Temp") and a path that climbs out with ".." do not lie inside.
bool pathLiesInFolder(std::wstring_view path, std::wstring_view folder);

}  // namespace kv::app
