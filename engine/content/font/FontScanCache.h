#pragma once
#include <map>
#include <string>
#include <vector>

// One face that a font file's scan lists: its name as the scan read it (before
// normalisation), its style and its kind, and the family and PostScript names that the list's
// entry takes from the face's name table (each may be absent).
struct ScannedFace {
  int faceIndex = 0;
  std::string name;
  bool bold = false;
  bool italic = false;
  int kind = 0;
  bool hasFamilyName = false;
  std::string familyName;
  bool hasPostScriptName = false;
  std::string postScriptName;
};

// What the scans of the installed font files found, kept between runs in one file of the
// engine's cache folder: a later run lists the fonts without opening every face. A file's
// record counts only while the file keeps its size and modification time; a damaged cache
// file counts as empty.
class FontScanCache {
public:
  explicit FontScanCache(std::string cacheFile) : cacheFile(std::move(cacheFile)) {}

  void load();
  // The faces recorded for the file with this size and time; null when there is no such
  // record. A record found is kept by the next save.
  const std::vector<ScannedFace>* find(const std::string& path, long long size, long long time);
  void store(const std::string& path, long long size, long long time, std::vector<ScannedFace> faces);
  // Whether face faceIndex of the file has glyphs for every character of the sample, as
  // recorded: 1 or 0, -1 when not recorded for this size and time.
  int coverage(const std::string& path, long long size, long long time, int faceIndex, const unsigned* sample,
               int count);
  void storeCoverage(const std::string& path, long long size, long long time, int faceIndex,
                     const unsigned* sample, int count, bool covers);
  // Writes the records found or stored since load, when they differ from the file's; the
  // records no lookup used since load are dropped.
  void save();

  // The size and modification time of a file; false when it cannot be read.
  static bool fileStamp(const char* path, long long* size, long long* time);

  // The cache file of the fonts in the engine's cache folder (the configured temporary
  // folder, else the system's); empty when there is none.
  static std::string defaultFile();

  // Bounds on what a cache file may hold.
  static const long long maxFileBytes = 16 << 20;
  static const int maxFacesPerFile = 4096;

private:
  struct Record {
    long long size = 0;
    long long time = 0;
    bool scanned = false;  // faces holds the file's scan
    std::vector<ScannedFace> faces;
    std::map<std::string, bool> covers;  // face index and sample -> answer
    bool used = false;
  };
  // The record for the file as it is now: a record of another size or time is emptied.
  Record& current(const std::string& path, long long size, long long time);
  std::string cacheFile;
  std::map<std::string, Record> records;
  bool changed = false;
};
