// The server's command line and its pipe's name. A client starts the server as
// "\"PATH\" -pipe NAME" with NAME "_tavroplayer_%x_" made from its own process id; the pipe is
// "\\.\pipe\" followed by NAME, cut to 254 characters as the clients cut it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv::mediaserver {

constexpr size_t kMaxPipePathUnits = 254;

// The short pipe name after "-pipe" among the program's arguments (the program's own path not
// among them); nullopt without the switch or with an empty name.
std::optional<std::u16string> pipeNameFromArguments(const std::vector<std::u16string>& arguments);

std::u16string fullPipePath(const std::u16string& shortName);

// The client's process id that a name of the clients' form carries, so that the server can
// watch the client before it connects; nullopt for any other name.
std::optional<uint32_t> clientProcessIdFromPipeName(const std::u16string& shortName);

std::string utf16ToUtf8(const std::u16string& text);

}  // namespace kv::mediaserver
