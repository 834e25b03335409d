// The replies the server writes: a number for every command but PING, whose reply is the pipe's
// own path. Each is written with its terminating NUL and fits the clients' 1024-byte read.
#pragma once

#include <string>
#include <string_view>

namespace kv::mediaserver {

constexpr size_t kMaxReplyBytes = 1024;  // the terminating NUL included

// Non-positive replies say what failed; the clients only tell them from positive ones.
constexpr int kReplyRefused = 0;    // no request of the protocol: unknown, malformed or out of range
constexpr int kReplyNoPlayer = -1;  // no playing player has that id (never had, stopped or given up)
constexpr int kReplyFailed = -2;    // the player could not do it: a clip that does not open or play

std::string numberReply(int value);

// PING's reply: the pipe path, cut on a character boundary so that it fits with its NUL.
std::string pingReply(std::string_view pipePathUtf8);

// The reply's bytes as they go on the pipe, NUL included.
std::string replyBytes(std::string_view reply);

}  // namespace kv::mediaserver
