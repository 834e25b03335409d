// The command manager's window-free rules, plain code in both builds: the toolkit's version
// text, command-id ranges and the free-id search, usage percentages, the splits of string
// resources and menu texts, the command-profile archive's bytes and the registry archiver's
// checksum, value names and key paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kv::toolkit {

// The toolkit's version word and its short form.
constexpr uint32_t kToolkitVersion = 0x02030300;
constexpr uint32_t kToolkitShortVersion = 0x0203;

// The four bytes of the version word, most significant first, in decimal, joined by sep.
std::wstring FormatToolkitVersion(uint32_t version, wchar_t sep);

// Command ids the system owns: system commands, and the ranges whose items are always shown
// and never counted (recent files, the second file list, system commands, window list).
bool IsSystemCommandId(uint32_t id);
bool IsWindowListCommandId(uint32_t id);
bool IsReservedCommandId(uint32_t id);
// Non-zero and below 0x80000000.
bool IsValidCommandId(uint32_t id);

// The id AllocCommand hands out when asked to choose: 0xFFFE for an empty profile, else the
// first id not in use counting down from 0xFFFE to 1; 0 when every one is in use.
uint32_t ChooseFreeCommandId(bool profileEmpty, const std::function<bool(uint32_t)>& inUse);

// count x 100 / total, 0 for a total of 0. Computed in 64 bits so that a count above
// 42949672 still gives its true share.
uint32_t UsagePercent(uint32_t count, uint32_t total);
// The total at which a profile halves its total and every count.
constexpr uint32_t kUsageHalvingTotal = 0xFFFFFFFE;

// A command's string resource: tabs become blanks, carriage returns go, the text is trimmed
// and split at its last line feed into the status prompt (before) and the tip (after), each
// trimmed; without a line feed all of it is the prompt.
struct PromptAndTip {
  std::wstring status;
  std::wstring tip;
};
PromptAndTip SplitStringResource(const std::wstring& text);

// A menu item's text: line feeds and carriage returns go, the text is trimmed and split at
// its last tab into the menu text and the accelerator text, each trimmed.
struct MenuAndAccel {
  std::wstring menu;
  std::wstring accel;
};
MenuAndAccel SplitMenuText(const std::wstring& text);

// Leading and trailing blanks, tabs, line feeds, carriage returns, vertical tabs and form
// feeds removed.
std::wstring TrimBlanks(const std::wstring& text);

// The command-profile archive: a header string in the class library's Unicode string form,
// the version word, the short version, three zeros, the total usage, (id, count) pairs and
// a 0 id; all integers 32-bit little-endian.
std::wstring ProfileArchiveHeader();
std::vector<uint8_t> WriteProfileArchive(uint32_t totalUsage,
                                         const std::vector<std::pair<uint32_t, uint32_t>>& counts);

enum class ProfileArchiveResult {
  Complete,      // the terminator was reached
  Truncated,     // the bytes ended early; what was handed on before stays applied
  WrongVersion,  // the short version differs; nothing was handed on
};
// Reads an archive from bytes. setTotal is called once the version is accepted, setCount for
// each pair in order; a caller drops ids it does not hold. Never reads past size.
ProfileArchiveResult ReadProfileArchive(const uint8_t* data, size_t size,
                                        const std::function<void(uint32_t)>& setTotal,
                                        const std::function<void(uint32_t, uint32_t)>& setCount);

// The registry archiver's checksum: four lanes of the ELF hash, lane p taking every fourth
// byte from offset p.
class RegistryChecksum {
public:
  void Reset();
  void Update(const uint8_t* bytes, size_t count);
  // "%02X %02X %02X %02X" for each lane, most significant byte first, lanes joined by a
  // blank: always 47 characters.
  std::wstring Text() const;

private:
  uint32_t m_lanes[4] = {0, 0, 0, 0};
  unsigned m_pos = 0;
};

// Images are stored in 16-byte chunks; 128 chunks share a sub-key.
constexpr size_t kRegistryChunkSize = 16;
constexpr size_t kRegistryChunksPerBlock = 128;
size_t RegistryChunkCount(size_t imageSize);
// The bytes chunk n holds in an image of imageSize bytes (0 beyond the image).
size_t RegistryChunkLength(size_t imageSize, size_t chunk);
std::wstring RegistryBlockKeyName(size_t chunk);    // "block_0x%08lX" of chunk / 128
std::wstring RegistryChunkValueName(size_t chunk);  // "data_0x%08lX" of chunk
std::wstring RegistryGeneratorText();               // "Sol-vane v. 2.3.3.0 registry archiver"

// Carriage returns, tabs, line feeds, '?' and '*' become '_'.
std::wstring MangleRegistryPath(const std::wstring& path);
// Software\company\product\Solvane242\Profiles\profile\section, mangled.
std::wstring MakeProfileRegistryPath(const std::wstring& company, const std::wstring& product,
                                     const std::wstring& profile, const std::wstring& section);
std::wstring MakeCommandManagerRegistryPath(const std::wstring& company, const std::wstring& product,
                                            const std::wstring& profile);

}  // namespace kv::toolkit

namespace kv::toolkit {

// The window messages the toolkit's classes register at start-up, each under the name of the
// static member that keeps its number, in the order of registration.
constexpr size_t kToolkitMessageCount = 38;
extern const wchar_t* const kToolkitMessageNames[kToolkitMessageCount];

}  // namespace kv::toolkit
