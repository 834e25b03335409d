#pragma once
#include <string>
#include <vector>

// The parsed form of installed text files (CMaps, CID-to-Unicode tables) kept in the engine's
// cache folder, so that a later process reads a compact copy instead of parsing the text
// again. An entry holds the size and time of every file it was made from and counts only
// while all of them are unchanged; a damaged, truncated or foreign entry counts as missing
// (its payload's own reader then validates what it finds as well).
namespace ParsedFileCache {

struct Source {
  std::string path;
  long long size = 0;
  long long time = 0;
};

// Bounds on what an entry may hold.
constexpr int maxSources = 32;
constexpr int maxPathBytes = 4096;
constexpr long long maxPayloadBytes = 16 << 20;
// Sources smaller than this together are parsed again each time: their text costs less than
// an entry, and the entries of small passing files would only pile up in the folder.
constexpr long long minSourceBytes = 16 << 10;

// The source as it is now (osFileStamp: its size and modification time, in one query to the
// system); false when it cannot be read.
bool sourceOf(const std::string& path, Source* source);

// The engine's cache folder (the configured temporary folder, else the system's), ending in
// a separator; empty when there is none.
std::string folder();
// The entry file for a kind of parsed file ("cmap", "cid2u") and its main source path;
// empty when there is no cache folder.
std::string entryFile(const char* kind, const std::string& path);

// The payload of an entry whose sources are all unchanged (their list in *sources); false
// for a missing, damaged or stale entry.
bool read(const std::string& entry, std::vector<Source>* sources, std::string* payload);
// Writes an entry beside its final name and then puts it in place, so that another process
// reads the old entry or the new one, never half of one; nothing for sources of fewer than
// minSourceBytes. Best effort: failures are silent.
void write(const std::string& entry, const std::vector<Source>& sources, const std::string& payload);

// The bytes of an entry as write stores them (for tests of damaged entries).
std::string encode(const std::vector<Source>& sources, const std::string& payload);
// The inverse of encode without the check against the files; false for damaged bytes.
bool decode(const std::string& bytes, std::vector<Source>* sources, std::string* payload);

}  // namespace ParsedFileCache
