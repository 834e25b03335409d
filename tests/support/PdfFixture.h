#pragma once
// The one builder of PDF fixtures: a file is written as text, objects appended one by one,
// their offsets remembered, stream lengths and cross-reference sections computed, so that a
// test states only what matters to it. Header-only so that fuzz seed makers can use it too.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/MemStream.h"

class PdfFixture {
public:
  std::string data;
  std::map<int, int> offsets;  // object number -> offset of its latest header

  explicit PdfFixture(const std::string& header = "%PDF-1.7\n") : data(header) {}

  int size() const { return (int)data.size(); }

  // Appends raw text; answers where it starts.
  int add(const std::string& text) {
    int at = size();
    data += text;
    return at;
  }

  int object(int num, const std::string& body, int gen = 0) {
    int at = add(std::to_string(num) + " " + std::to_string(gen) + " obj\n" + body + "\nendobj\n");
    offsets[num] = at;
    return at;
  }

  // A stream object; dictEntries are written inside << >> after the Length (given or the
  // data's length).
  int stream(int num, const std::string& dictEntries, const std::string& bytes, int gen = 0,
             const std::string& length = "") {
    std::string len = length.empty() ? std::to_string(bytes.size()) : length;
    int at = add(std::to_string(num) + " " + std::to_string(gen) + " obj\n<< /Length " + len + " " +
                 dictEntries + " >>\nstream\n" + bytes + "\nendstream\nendobj\n");
    offsets[num] = at;
    return at;
  }

  static std::string entry(long long offset, int gen, char type) {
    char buf[32];
    snprintf(buf, sizeof buf, "%010lld %05d %c\r\n", offset, gen, type);
    return buf;
  }

  // A classic section of one subsection covering objects first..first+count-1 from the
  // remembered offsets (missing ones free); answers its offset.
  int xref(int first, int count) {
    int at = add("xref\n" + std::to_string(first) + " " + std::to_string(count) + "\n");
    for (int num = first; num < first + count; ++num) {
      auto it = offsets.find(num);
      if (num == 0)
        add(entry(0, 65535, 'f'));
      else if (it == offsets.end())
        add(entry(0, 0, 'f'));
      else
        add(entry(it->second, 0, 'n'));
    }
    return at;
  }

  void trailer(const std::string& entries) { add("trailer\n<< " + entries + " >>\n"); }
  void startxref(int offset) { add("startxref\n" + std::to_string(offset) + "\n%%EOF\n"); }

  // A whole classic file: the objects so far, one section from 0, trailer and startxref.
  std::string finishClassic(const std::string& trailerEntries) {
    int count = offsets.empty() ? 1 : offsets.rbegin()->first + 1;
    int at = xref(0, count);
    trailer("/Size " + std::to_string(count) + " " + trailerEntries);
    startxref(at);
    return data;
  }

  struct XEntry {
    int type;
    long long f2;
    long long f3;
  };
  // Binary entry data of an uncompressed cross-reference stream with field widths w.
  static std::string xrefStreamData(const std::vector<XEntry>& list, const int w[3]) {
    std::string out;
    for (const XEntry& e : list) {
      long long fields[3] = {e.type, e.f2, e.f3};
      for (int f = 0; f < 3; ++f) {
        for (int i = w[f] - 1; i >= 0; --i) out += (char)((fields[f] >> (8 * i)) & 0xFF);
      }
    }
    return out;
  }
};

// A stream object's text: its dictionary entries (if any), then the data's Length.
inline std::string streamObject(const std::string& dictEntries, const std::string& data) {
  return "<< " + (dictEntries.empty() ? std::string() : dictEntries + " ") + "/Length " +
         std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}
inline std::string streamObject(const std::string& data) { return streamObject("", data); }

// A whole classic file from object bodies (object i+1 = bodies[i], the catalog is object 1).
// prefix goes before the header (offsets count from the header, as readers count them).
inline std::string makePdf(const std::vector<std::string>& bodies, const std::string& prefix = "",
                           const std::string& header = "%PDF-1.4\n") {
  PdfFixture pdf(header);
  for (size_t i = 0; i < bodies.size(); ++i) pdf.object((int)i + 1, bodies[i]);
  return prefix + pdf.finishClassic("/Root 1 0 R");
}

// A table over the fixture's bytes (the fixture must outlive both).
class FixtureTable {
public:
  FixtureTable(const std::string& bytes, bool reconstruct = false)
      : stream(new MemStream((char*)bytes.data(), 0, (int)bytes.size(), nullptr)),
        xref(new CrossRefTable(stream, reconstruct, nullptr)) {}
  ~FixtureTable() {
    delete xref;
    delete stream;
  }
  CrossRefTable* operator->() { return xref; }
  CrossRefTable* get() { return xref; }

  MemStream* stream;
  CrossRefTable* xref;
};
