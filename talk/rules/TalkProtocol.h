// The plain steps of the talk-server exchange and of the local talker: request URLs and their
// query texts with escaped values, the login-type rule of declarations, the deletion list of a
// del request, the adapter-address list, the system volume's identity text, and the table that
// maps the standard PDF fonts to Windows faces. Wide texts are wchar_t (UTF-16 in the windows
// build); narrow ones are bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::talk {

// The URL of one request: the server URL, then "?" when it holds none, then the query. A URL
// that already holds "?" gets the query glued to its last character.
std::wstring RequestUrl(std::wstring_view serverUrl, std::wstring_view query);

// A query value percent-encoded from its UTF-8 bytes: ASCII letters, digits, "-", "_" and "."
// stay, every other byte is "%XX" (upper-case digits), so that "&", "=", "#" or "+" in a value
// cannot add or change parameters.
std::wstring EscapeQueryValue(std::wstring_view value);

// The query texts of the seven requests, values escaped.
std::wstring LoginQuery();
std::wstring LoginWithPasswordQuery(std::wstring_view id, std::wstring_view password);
std::wstring ActivateQuery(std::wstring_view activationName);
std::wstring SchemeQuery(std::wstring_view classSq);
std::wstring PullQuery(std::wstring_view documentId);
std::wstring PushQuery();
std::wstring DeleteQuery();

// The login type after an element that may ask for a login: unchanged once set (not 0) or when
// the element does not ask; else 2 for a login type "idpw" (ASCII case ignored), 1 for
// "cookie", any other text or none.
int NextLoginType(int current, bool needLogin, const wchar_t* loginType);

// The queued ids of a del request joined by "^" (none before the first or after the last).
std::string JoinDeletionIds(const std::vector<std::string>& ids);

// The hardware address of one adapter as the system lists it.
struct AdapterAddress {
  const std::uint8_t* bytes = nullptr;
  std::size_t length = 0;
};
// The macAddr text: each 6-byte address as 12 upper-case hexadecimal digits, in the order
// given, an address the text already holds left out, entries joined by "|"; addresses of
// another length are skipped.
std::string JoinMacAddresses(const std::vector<AdapterAddress>& adapters);

// What the system tells of the volume holding its folder.
struct VolumeFacts {
  std::uint32_t serial = 0;             // 0 when the volume's information cannot be had
  std::optional<std::string> guidPath;  // the volume GUID path, when the system gives one
  bool hasFreeSpace = false;            // the free-space numbers below are known
  std::uint32_t totalClusters = 0;
  std::uint32_t bytesPerSector = 0;
  std::uint32_t sectorsPerCluster = 0;
};
// The volume's identity text in upper case: the serial ("%08X") and the hexadecimal digits
// between the GUID path's first "{" and last "}" without "-" (40 characters for a GUID); a GUID
// path without braces gives "". Without a GUID path, the serial, the total clusters, the bytes
// per sector and the sectors per cluster, each "%08X" (32 characters); without either, "".
std::string VolumeIdentityText(const VolumeFacts& facts);

// The root of the system folder: its text up to and including the first ":\", else "C:\".
std::string SystemVolumeRoot(std::string_view systemFolder);

// A standard PDF font's Windows face with its bold and italic flags (exact, case-sensitive
// names); null, the flags untouched, for any other name.
const char* MapStandardFontName(const char* pdfName, int* bold, int* italic);

}  // namespace kv::talk
