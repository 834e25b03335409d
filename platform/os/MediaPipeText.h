#pragma once

// What both programs that start the media server Qiro_S say the same way: the pipe's name made
// from the client's process id, the server's command line, and the reading of a reply (its bytes
// to their NUL, its text as a number). Each program composes its own commands; nothing here
// touches a pipe.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv::os {

// The longest full pipe name a client uses; a longer one is cut.
constexpr size_t kMaxPipeNameUnits = 254;
// One reply as a client keeps it: 1023 bytes of text and its NUL.
constexpr size_t kReplyBufferBytes = 1024;
// A reply is read on to its NUL beyond the kept part so that its rest cannot shift the replies
// after it; a peer that sends more than this without a NUL is not a server, and the connection
// is given up.
constexpr size_t kMaxReplyDrainBytes = 64 * 1024;

// "_tavroplayer_%x_" with the process id in lower-case hexadecimal.
std::wstring ServerShortPipeName(uint32_t processId);
// "\\.\pipe\" followed by the short name, cut to kMaxPipeNameUnits.
std::wstring ServerFullPipeName(const std::wstring& shortName);
// The server's path in double quotes, " -pipe " and the short name.
std::wstring ServerCommandLine(const std::wstring& serverPath, const std::wstring& shortName);

// A reply as a number, read as the system's wcstol in base 10 reads it: blanks, a sign, digits;
// no digits is 0 (a failure), and a value beyond the 32-bit range is that range's end.
long ReplyNumber(std::string_view reply);

// Gathers one reply from the pipe's bytes, which may come in pieces: the text up to its NUL is
// kept up to kReplyBufferBytes - 1 bytes, the rest up to the NUL is read and dropped.
class ReplyReader {
public:
  // Takes the next bytes read; answers how many of them belong to this reply (up to and with its
  // NUL), so that a caller reading more than one reply at a time knows where the next begins.
  size_t Feed(const char* bytes, size_t count);
  bool Complete() const { return complete_; }
  // More than kMaxReplyDrainBytes without a NUL: no reply will come.
  bool Overrun() const { return overrun_; }
  bool Cut() const { return cut_; }
  const std::string& Text() const { return text_; }

private:
  std::string text_;
  size_t seen_ = 0;
  bool complete_ = false;
  bool overrun_ = false;
  bool cut_ = false;
};

}  // namespace kv::os
