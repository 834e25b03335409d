// The command line that hands an address to a browser whose registered open command is
// known, shared by the application's windows and the toolkit's link button.
#pragma once

#include <string>
#include <string_view>

namespace kv::services {

// The command up to its "%1" (quoted or not) and the address as one quoted argument. The
// address comes from page text, links and captions, so a '"' in it is percent-encoded, never
// a word break, and backslashes before the closing quote are doubled.
std::wstring browserCommandLine(std::wstring_view openCommand, std::wstring_view address);

}  // namespace kv::services
