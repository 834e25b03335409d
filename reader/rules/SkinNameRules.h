// The skin's names and paths as plain text: which file name a picture's contents allow, how
// names join the skin folder, which names a downloaded skin may use, how a skin's web address
// splits and which sub-skins a download visits. Both builds; the windows code reads the files.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kv::reader {

// The part of a path after its last '/' or, when it has none, after its last '\', cut at its
// last '.'. Empty when the path has neither separator: a picture is always named inside the
// skin folder.
std::wstring SkinPictureBaseName(const std::wstring& path);
// A picture is taken only under the name of its own contents: the base name equals, character
// for character, the 32 upper-case hexadecimal digits of its digest. So a copy under another
// name, a picture edited after it was named and a lower-case name are all refused.
bool SkinDigestNameMatches(const std::wstring& path, const std::string& digestText);

// folder "\" name, with every '/' of the result made '\' (INI files and copies).
std::wstring JoinSkinPath(const std::wstring& folder, const std::wstring& name);
// The same join with every '\' made '/' (pictures).
std::wstring SkinPicturePath(const std::wstring& folder, const std::wstring& name);

// Whether a name read from a skin file may be joined to the skin folder: a relative name that
// stays inside it. Refused: an empty name, a root or drive ("\x", "/x", "C:x"), any ':' (also
// alternate data streams), a part of only dots and blanks other than "." (".." and what the
// system reads as "..") and the characters a file name cannot hold. Downloaded skins are
// untrusted, and their names decide which files are written and deleted.
bool IsSafeSkinName(const std::wstring& name);

// Whether the skin name is a web address ("http://" or "https://" in any case).
bool IsSkinWebAddress(const std::wstring& name);

// The address as the request layer takes it: the scheme, which may be written in any case, in
// lower case; the rest as it stands.
std::wstring SkinFetchAddress(const std::wstring& address);

struct SkinAddress {
  std::wstring base;  // up to and including the last '/'
  std::wstring file;  // the rest
};
// Split at the last '/', which must stand at index 2 or later with a file name after it.
std::optional<SkinAddress> SplitSkinAddress(const std::wstring& address);

// The [Skin] keys a download visits: the extra list, then the five standard sub-skins. Items are
// split at ',' with blanks around them dropped; empty items are skipped.
std::vector<std::wstring> SubSkinKeys(const std::wstring& extraList);

// Whether the [URLX] text is the home page's digest: exactly the 32 digits, any ASCII case.
bool HomePageDigestMatches(const std::string& digestText, const std::wstring& urlx);

// ASCII case-insensitive equality, as skin keys and values are compared.
bool SkinTextEquals(const std::wstring& a, const wchar_t* b);

}  // namespace kv::reader
