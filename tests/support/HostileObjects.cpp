/*
 * Writes small files whose compressed object stream unpacks into costly objects. objectBombText
 * makes the decoded text; hostileObjectFile lays out the ordinary objects, packs that text with
 * deflate and closes the file with a cross-reference stream. The fixture's recorded offsets feed
 * that table, so the ordinary objects and the object stream must be written before it.
 */
#include "tests/support/HostileObjects.h"

#include <zlib.h>

#include <vector>

#include "tests/support/PdfFixture.h"

const ObjectBombCase objectBombCases[5] = {{ObjectBomb::hugeArray, "hugeArray"},
                                           {ObjectBomb::hugeDict, "hugeDict"},
                                           {ObjectBomb::manySmall, "manySmall"},
                                           {ObjectBomb::deepNesting, "deepNesting"},
                                           {ObjectBomb::manyObjects, "manyObjects"}};

namespace {

std::string deflate(const std::string& data) {
  // compressBound gives the largest possible result, so compress2 has room; it then sets size to
  // the bytes written, and out is cut to that.
  uLongf size = compressBound((uLong)data.size());
  std::string out(size, '\0');
  compress2((Bytef*)&out[0], &size, (const Bytef*)data.data(), (uLong)data.size(), 9);
  out.resize(size);
  return out;
}

}  // namespace

std::string objectBombText(ObjectBomb kind, int n) {
  std::string s;
  switch (kind) {
    case ObjectBomb::hugeArray:
      s.reserve((size_t)n * 2 + 2);
      s += "[";
      for (int i = 0; i < n; ++i) s += "0 ";
      s += "]";
      break;
    case ObjectBomb::hugeDict:
      s += "<<";
      for (int i = 0; i < n; ++i) s += "/k" + std::to_string(i) + " 1 ";
      s += ">>";
      break;
    case ObjectBomb::manySmall:
      s += "[";
      for (int i = 0; i < n; ++i) s += "<</A 1>>";
      s += "]";
      break;
    case ObjectBomb::deepNesting:
      // Even levels open an array and odd ones a dictionary, closed in reverse: n = 3 gives [<</K
      // []>>].
      for (int i = 0; i < n; ++i) s += (i & 1) ? "<</K " : "[";
      for (int i = n - 1; i >= 0; --i) s += (i & 1) ? ">>" : "]";
      break;
    case ObjectBomb::manyObjects:
      s = "<</A 1>>";
      break;
  }
  return s;
}

std::string hostileObjectFile(ObjectBomb kind, int n) {
  PdfFixture pdf;
  std::string bomb = std::to_string(hostileBombNum) + " 0 R";
  pdf.object(1,
             "<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R /Names << /Dests 6 0 R >> "
             "/AcroForm << /Fields [7 0 R] >> >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.object(
      3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << >> /Contents 4 0 R /PieceInfo " +
             bomb + " >>");
  pdf.stream(4, "", "0 0 1 rg 50 50 100 100 re f");
  pdf.object(5, "<< /Type /Outlines /First 8 0 R /Last 8 0 R /Count 1 >>");
  pdf.object(6, "<< /Kids [9 0 R " + bomb + "] >>");
  pdf.object(7, "<< /FT /Tx /T (f) /V (v) /Kids " + bomb + " >>");
  pdf.object(8, "<< /Title (ok) /Parent 5 0 R /Dest [3 0 R /Fit] /Next " + bomb + " >>");
  pdf.object(9, "<< /Names [(a) [3 0 R /Fit]] /Limits [(a) (a)] >>");

  // The object stream: the bomb alone, or n small members.
  std::vector<int> members;
  std::string header, body;
  if (kind == ObjectBomb::manyObjects) {
    for (int i = 0; i < n; ++i) members.push_back(hostileFirstMember + i);
  } else {
    members.push_back(hostileBombNum);
  }
  std::string text = objectBombText(kind, n);
  for (int num : members) {
    // Offsets count from the end of the header, where /First points: two members of nine bytes
    // each give "100 0 101 9 " and /First 12.
    header += std::to_string(num) + " " + std::to_string(body.size()) + " ";
    body += text + "\n";
  }
  const int objStmNum = 21;
  pdf.stream(objStmNum,
             "/Type /ObjStm /Filter /FlateDecode /N " + std::to_string(members.size()) + " /First " +
                 std::to_string(header.size()),
             deflate(header + body));

  // The table's own number follows the highest one used: a lone bomb 20 lies below stream 21, so
  // the table is object 22 and /Size is 23. manyObjects needs n of at least 1, or back() has no
  // element.
  int last = members.back() > objStmNum ? members.back() : objStmNum;
  int xrefNum = last + 1;
  // Numbers left unset stay type 0, free; under manyObjects that includes object 20, which the
  // other objects still refer to.
  std::vector<PdfFixture::XEntry> entries((size_t)xrefNum + 1, PdfFixture::XEntry{0, 0, 0});
  for (auto& o : pdf.offsets) entries[(size_t)o.first] = {1, o.second, 0};
  for (size_t i = 0; i < members.size(); ++i) entries[(size_t)members[i]] = {2, objStmNum, (long long)i};
  // Taken before the stream is appended, so that the table's own entry and startxref both point at
  // its start.
  int at = pdf.size();
  entries[(size_t)xrefNum] = {1, at, 0};
  static const int w[3] = {1, 4, 4};
  pdf.stream(xrefNum,
             "/Type /XRef /W [1 4 4] /Filter /FlateDecode /Root 1 0 R /Size " + std::to_string(xrefNum + 1),
             deflate(PdfFixture::xrefStreamData(entries, w)));
  pdf.startxref(at);
  return pdf.data;
}
