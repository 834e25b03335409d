#pragma once
// Helpers of the font tests: installed font files, small font programs built in memory,
// and the peer programs (fontTools, t1utils, Ghostscript) that the native tests compare with.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/TestTempDir.h"
#include "tests/support/RunCommand.h"

typedef std::vector<unsigned char> Bytes;

// The path under which this build opens a host file ("Z:" in front under Wine).
inline std::string hostPath(const std::string& path) {
#ifdef _WIN32
  return "Z:" + path;
#else
  return path;
#endif
}

// An installed font file, or "" when it is not there (the test then skips).
inline std::string installedFont(const std::string& path) {
  std::error_code ec;
  std::string host = hostPath(path);
  return std::filesystem::exists(std::filesystem::u8path(host), ec) ? host : std::string();
}

#define REQUIRE_FONT(var, path)          \
  std::string var = installedFont(path); \
  if (var.empty()) GTEST_SKIP() << "font not installed: " << path

inline Bytes readBytes(const std::string& path) {
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(std::filesystem::u8path(path), std::ios::binary);
  out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

inline void put16(Bytes& b, unsigned v) {
  b.push_back((unsigned char)(v >> 8));
  b.push_back((unsigned char)v);
}
inline void put32(Bytes& b, uint32_t v) {
  put16(b, v >> 16);
  put16(b, v & 0xFFFF);
}
inline void set16(Bytes& b, size_t at, unsigned v) {
  b[at] = (unsigned char)(v >> 8);
  b[at + 1] = (unsigned char)v;
}
inline void set32(Bytes& b, size_t at, uint32_t v) {
  set16(b, at, v >> 16);
  set16(b, at + 2, v & 0xFFFF);
}
inline void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
inline void appendText(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

// An sfnt (TrueType or OpenType) file from tagged tables: directory, then the tables in
// order, each padded to 4 bytes.
struct SfntTable {
  std::string tag;
  Bytes data;
};

inline Bytes buildSfnt(const std::string& version, const std::vector<SfntTable>& tables) {
  Bytes b;
  appendText(b, version);
  put16(b, (unsigned)tables.size());
  put16(b, 0);
  put16(b, 0);
  put16(b, 0);
  size_t offset = 12 + 16 * tables.size();
  for (const SfntTable& t : tables) {
    appendText(b, t.tag);
    put32(b, 0);
    put32(b, (uint32_t)offset);
    put32(b, (uint32_t)t.data.size());
    offset += (t.data.size() + 3) & ~(size_t)3;
  }
  for (const SfntTable& t : tables) {
    append(b, t.data);
    while (b.size() % 4) b.push_back(0);
  }
  return b;
}

// A 'name' table (format 0) of the records, their strings stored in order.
struct SfntNameRecord {
  int platform, encoding, language, nameId;
  std::string bytes;
};

inline Bytes buildNameTable(const std::vector<SfntNameRecord>& records) {
  Bytes b;
  put16(b, 0);
  put16(b, (unsigned)records.size());
  put16(b, (unsigned)(6 + 12 * records.size()));
  unsigned offset = 0;
  for (const SfntNameRecord& r : records) {
    put16(b, (unsigned)r.platform);
    put16(b, (unsigned)r.encoding);
    put16(b, (unsigned)r.language);
    put16(b, (unsigned)r.nameId);
    put16(b, (unsigned)r.bytes.size());
    put16(b, offset);
    offset += (unsigned)r.bytes.size();
  }
  for (const SfntNameRecord& r : records) appendText(b, r.bytes);
  return b;
}

// ASCII text as UTF-16BE, as Windows and Unicode name records hold it.
inline std::string sfntUtf16(const std::string& ascii) {
  std::string out;
  for (char c : ascii) {
    out += '\0';
    out += c;
  }
  return out;
}

// A collection of the fonts, their table offsets moved to where each font starts.
inline Bytes buildCollection(const std::vector<Bytes>& fonts) {
  Bytes ttc;
  appendText(ttc, "ttcf");
  put32(ttc, 0x00010000);
  put32(ttc, (uint32_t)fonts.size());
  size_t directory = ttc.size();
  for (size_t i = 0; i < fonts.size(); ++i) put32(ttc, 0);
  for (size_t i = 0; i < fonts.size(); ++i) {
    Bytes font = fonts[i];
    size_t start = ttc.size();
    int n = (font[4] << 8) | font[5];
    for (int t = 0; t < n; ++t) {
      size_t e = 12 + 16 * t + 8;
      uint32_t off = ((uint32_t)font[e] << 24) | (font[e + 1] << 16) | (font[e + 2] << 8) | font[e + 3];
      set32(font, e, (uint32_t)(off + start));
    }
    set32(ttc, directory + 4 * i, (uint32_t)start);
    append(ttc, font);
  }
  return ttc;
}

// The tables every TrueType program needs, for glyphs glyphs (empty outlines).
inline std::vector<SfntTable> basicTrueTypeTables(int glyphs) {
  Bytes head(54, 0);
  set32(head, 0, 0x00010000);
  set16(head, 18, 1000);  // units per em
  set16(head, 36, (unsigned)-50);
  set16(head, 38, (unsigned)-200);
  set16(head, 40, 900);
  set16(head, 42, 800);
  set16(head, 50, 0);  // short loca
  Bytes hhea(36, 0);
  set32(hhea, 0, 0x00010000);
  Bytes maxp(6, 0);
  set32(maxp, 0, 0x00005000);
  set16(maxp, 4, (unsigned)glyphs);
  Bytes hmtx(4 * glyphs, 0);
  Bytes loca(2 * (glyphs + 1), 0);
  Bytes glyf(4, 0);
  return {{"head", head}, {"hhea", hhea}, {"maxp", maxp}, {"hmtx", hmtx}, {"loca", loca}, {"glyf", glyf}};
}

// A cmap table with one subtable per entry (platform, encoding, subtable bytes).
struct CmapSubtable {
  int platform;
  int encoding;
  Bytes data;
};

inline Bytes buildCmap(const std::vector<CmapSubtable>& subtables) {
  Bytes b;
  put16(b, 0);
  put16(b, (unsigned)subtables.size());
  size_t offset = 4 + 8 * subtables.size();
  for (const CmapSubtable& s : subtables) {
    put16(b, (unsigned)s.platform);
    put16(b, (unsigned)s.encoding);
    put32(b, (uint32_t)offset);
    offset += s.data.size();
  }
  for (const CmapSubtable& s : subtables) append(b, s.data);
  return b;
}

// A format 4 subtable from segments {start, end, delta, glyphs (for id-range offsets)}.
struct Format4Segment {
  unsigned start;
  unsigned end;
  unsigned delta;
  std::vector<unsigned> glyphs;  // non-empty: the segment reads its glyphs from the array
};

inline Bytes buildFormat4(std::vector<Format4Segment> segments) {
  segments.push_back({0xFFFF, 0xFFFF, 1, {}});
  unsigned n = (unsigned)segments.size();
  Bytes b;
  put16(b, 4);
  put16(b, 0);  // length, set below
  put16(b, 0);
  put16(b, 2 * n);
  put16(b, 0);
  put16(b, 0);
  put16(b, 0);
  for (auto& s : segments) put16(b, s.end);
  put16(b, 0);
  for (auto& s : segments) put16(b, s.start);
  for (auto& s : segments) put16(b, s.delta);
  size_t rangeStart = b.size();
  std::vector<unsigned> glyphArray;
  for (unsigned i = 0; i < n; ++i) {
    if (segments[i].glyphs.empty()) {
      put16(b, 0);
    } else {
      size_t own = rangeStart + 2 * i;
      size_t target = rangeStart + 2 * n + 2 * glyphArray.size();
      put16(b, (unsigned)(target - own));
      glyphArray.insert(glyphArray.end(), segments[i].glyphs.begin(), segments[i].glyphs.end());
    }
  }
  for (unsigned g : glyphArray) put16(b, g);
  set16(b, 2, (unsigned)b.size());
  return b;
}

// A GSUB single substitution: glyphs to substitutes (format 2), or, with no substitutes,
// glyphs moved by delta (format 1); covered by a list of glyphs or by ranges of consecutive
// ones (rangeCoverage).
struct GsubSingle {
  std::vector<unsigned> glyphs;
  std::vector<unsigned> substitutes;
  int delta = 0;
  bool rangeCoverage = false;
};
// A lookup of single substitutions, each reached through an extension subtable when asked.
struct GsubLookup {
  std::vector<GsubSingle> subtables;
  bool extension = false;
  unsigned type = 1;
};
struct GsubFeature {
  std::string tag;
  std::vector<unsigned> lookups;
};

inline Bytes buildCoverage(const std::vector<unsigned>& glyphs, bool ranges) {
  Bytes b;
  if (!ranges) {
    put16(b, 1);
    put16(b, (unsigned)glyphs.size());
    for (unsigned g : glyphs) put16(b, g);
    return b;
  }
  std::vector<std::vector<unsigned>> runs;  // start, end, first coverage index
  for (size_t i = 0; i < glyphs.size(); ++i) {
    if (!runs.empty() && runs.back()[1] + 1 == glyphs[i]) {
      runs.back()[1] = glyphs[i];
    } else {
      runs.push_back({glyphs[i], glyphs[i], (unsigned)i});
    }
  }
  put16(b, 2);
  put16(b, (unsigned)runs.size());
  for (auto& r : runs) {
    put16(b, r[0]);
    put16(b, r[1]);
    put16(b, r[2]);
  }
  return b;
}

inline Bytes buildSingleSubstitution(const GsubSingle& s) {
  Bytes b;
  Bytes coverage = buildCoverage(s.glyphs, s.rangeCoverage);
  if (s.substitutes.empty()) {
    put16(b, 1);
    put16(b, 6);
    put16(b, (unsigned)s.delta & 0xFFFF);
  } else {
    put16(b, 2);
    put16(b, (unsigned)(6 + 2 * s.substitutes.size()));
    put16(b, (unsigned)s.substitutes.size());
    for (unsigned g : s.substitutes) put16(b, g);
  }
  append(b, coverage);
  return b;
}

// A GSUB table (version 1.0, an empty script list) of the features and lookups.
inline Bytes buildGsub(const std::vector<GsubFeature>& features, const std::vector<GsubLookup>& lookups) {
  Bytes featureList;
  put16(featureList, (unsigned)features.size());
  Bytes featureTables;
  size_t featureStart = 2 + 6 * features.size();
  for (const GsubFeature& f : features) {
    appendText(featureList, f.tag);
    put16(featureList, (unsigned)(featureStart + featureTables.size()));
    put16(featureTables, 0);
    put16(featureTables, (unsigned)f.lookups.size());
    for (unsigned l : f.lookups) put16(featureTables, l);
  }
  append(featureList, featureTables);

  Bytes lookupList;
  put16(lookupList, (unsigned)lookups.size());
  Bytes lookupTables;
  size_t lookupStart = 2 + 2 * lookups.size();
  for (const GsubLookup& l : lookups) {
    put16(lookupList, (unsigned)(lookupStart + lookupTables.size()));
    Bytes table;
    put16(table, l.extension ? 7 : l.type);
    put16(table, 0);
    put16(table, (unsigned)l.subtables.size());
    Bytes subtables;
    size_t subStart = 6 + 2 * l.subtables.size();
    for (const GsubSingle& s : l.subtables) {
      put16(table, (unsigned)(subStart + subtables.size()));
      Bytes single = buildSingleSubstitution(s);
      if (l.extension) {
        put16(subtables, 1);
        put16(subtables, l.type);
        put32(subtables, 8);
      }
      append(subtables, single);
    }
    append(table, subtables);
    append(lookupTables, table);
  }
  append(lookupList, lookupTables);

  Bytes b;
  put16(b, 1);
  put16(b, 0);
  put16(b, 10);  // the script list: no scripts
  put16(b, 12);
  put16(b, (unsigned)(12 + featureList.size()));
  put16(b, 0);
  append(b, featureList);
  append(b, lookupList);
  return b;
}

// A CFF INDEX of the given objects (offset size 2, or 1 for an empty-count INDEX).
inline Bytes cffIndex(const std::vector<Bytes>& objects) {
  Bytes b;
  put16(b, (unsigned)objects.size());
  if (objects.empty()) return b;
  b.push_back(2);
  unsigned offset = 1;
  put16(b, offset);
  for (const Bytes& o : objects) {
    offset += (unsigned)o.size();
    put16(b, offset);
  }
  for (const Bytes& o : objects) append(b, o);
  return b;
}

// A DICT integer operand (always the 5-byte form, so that offsets can be patched).
inline void cffInt(Bytes& b, int v) {
  b.push_back(29);
  put32(b, (uint32_t)v);
}

// A small CFF program: a name, a charset of SIDs or CIDs (glyph 1 on), the number of
// glyphs, and an optional Top DICT prefix (ROS for a CID-keyed program). The charset is
// written in format 0; a name-keyed program gets a format 0 encoding of codes.
struct CffSpec {
  std::string name = "TestFont";
  bool cidKeyed = false;
  std::vector<unsigned> charset;  // glyph 1..n-1
  std::vector<unsigned> codes;    // name-keyed: code of glyph 1, 2, ...
  std::vector<std::string> strings;
  std::vector<unsigned char> fdSelect;  // CID-keyed: format 0 bytes (empty: none)
};

inline Bytes buildCff(const CffSpec& spec) {
  int glyphs = (int)spec.charset.size() + 1;
  Bytes header = {1, 0, 4, 2};
  Bytes nameIndex = cffIndex({Bytes(spec.name.begin(), spec.name.end())});
  std::vector<Bytes> strs;
  for (auto& s : spec.strings) strs.push_back(Bytes(s.begin(), s.end()));
  Bytes stringIndex = cffIndex(strs);
  Bytes gsubrs = cffIndex({});

  // The Top DICT has a fixed size (5-byte operands), so the offsets can be computed.
  auto topDict = [&](int charsetOff, int encodingOff, int charStringsOff, int privOff, int fdArrayOff,
                     int fdSelectOff) {
    Bytes d;
    if (spec.cidKeyed) {
      cffInt(d, 391);
      cffInt(d, 392);
      cffInt(d, 0);
      d.push_back(12);
      d.push_back(30);
    }
    cffInt(d, charsetOff);
    d.push_back(15);
    if (!spec.cidKeyed) {
      cffInt(d, encodingOff);
      d.push_back(16);
    }
    cffInt(d, charStringsOff);
    d.push_back(17);
    cffInt(d, 0);
    cffInt(d, privOff);
    d.push_back(18);
    if (spec.cidKeyed) {
      cffInt(d, fdArrayOff);
      d.push_back(12);
      d.push_back(36);
      if (!spec.fdSelect.empty()) {
        cffInt(d, fdSelectOff);
        d.push_back(12);
        d.push_back(37);
      }
    }
    return d;
  };
  Bytes probe = cffIndex({topDict(0, 0, 0, 0, 0, 0)});
  std::vector<Bytes> allStrings = strs;
  if (spec.cidKeyed && allStrings.size() < 2) {
    allStrings = {Bytes{'A', 'd', 'o', 'b', 'e'}, Bytes{'K', 'o', 'r', 'e', 'a', '1'}};
    stringIndex = cffIndex(allStrings);
  }
  int pos = (int)(header.size() + nameIndex.size() + probe.size() + stringIndex.size() + gsubrs.size());
  Bytes charsetData = {0};
  for (unsigned v : spec.charset) put16(charsetData, v);
  int charsetOff = pos;
  pos += (int)charsetData.size();
  Bytes encodingData;
  int encodingOff = 0;
  if (!spec.cidKeyed) {
    encodingData.push_back(0);
    encodingData.push_back((unsigned char)spec.codes.size());
    for (unsigned c : spec.codes) encodingData.push_back((unsigned char)c);
    encodingOff = pos;
    pos += (int)encodingData.size();
  }
  std::vector<Bytes> charStrings(glyphs, Bytes{14});  // endchar
  Bytes charStringsIndex = cffIndex(charStrings);
  int charStringsOff = pos;
  pos += (int)charStringsIndex.size();
  // Private DICTs are empty (size 0), so their offsets do not matter.
  int privOff = 0;
  Bytes fdArrayIndex;
  int fdArrayOff = 0;
  Bytes fdSelectData;
  int fdSelectOff = 0;
  if (spec.cidKeyed) {
    Bytes fd;
    cffInt(fd, 0);
    cffInt(fd, 0);
    fd.push_back(18);
    fdArrayIndex = cffIndex({fd});
    fdArrayOff = pos;
    pos += (int)fdArrayIndex.size();
    if (!spec.fdSelect.empty()) {
      fdSelectData.push_back(0);
      fdSelectData.insert(fdSelectData.end(), spec.fdSelect.begin(), spec.fdSelect.end());
      fdSelectOff = pos;
      pos += (int)fdSelectData.size();
    }
  }
  Bytes out = header;
  append(out, nameIndex);
  append(out, cffIndex({topDict(charsetOff, encodingOff, charStringsOff, privOff, fdArrayOff, fdSelectOff)}));
  append(out, stringIndex);
  append(out, gsubrs);
  append(out, charsetData);
  append(out, encodingData);
  append(out, charStringsIndex);
  append(out, fdArrayIndex);
  append(out, fdSelectData);
  return out;
}

#ifndef _WIN32
// Runs a shell command of a peer program and answers its standard output; ok is false
// when the command could not run or failed.
inline std::string runPeer(const std::string& command, bool* ok) {
  std::string out;
  *ok = runCommand(command + " 2>/dev/null", &out);
  return out;
}

// The python interpreter that has fontTools, or "".
inline std::string pythonWithFontTools() {
  static std::string found = [] {
    for (const char* candidate : {"python3", "/usr/bin/python3"}) {
      bool ok;
      runPeer(std::string(candidate) + " -c 'import fontTools'", &ok);
      if (ok) return std::string(candidate);
    }
    return std::string();
  }();
  return found;
}

inline std::string peerScript(const std::string& name) {
  return std::string(KAVIRO_SOURCE_DIR) + "/tests/support/peers/" + name;
}
#endif
