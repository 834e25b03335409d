#include <cstdint>
#include <cstring>

#include "engine/content/cmap/PdfCMap.h"
#include "engine/core/base/ByteString.h"

// The compact form of a CMap: a byte for the identity flag, the writing mode and the
// supplement (4 bytes each, little-endian), then the root node. A node is a record count (2
// bytes) and its records in rising byte order: a run "0 first count isSet cid" of count
// leaves from byte first holding cid, cid + 1, ..., or a branch "1 byte" followed by the node
// below that byte. Leaves with no CID are left out.

namespace {

void putU32(std::string* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back((char)((v >> (8 * i)) & 0xFF));
}

bool getU32(const unsigned char** at, const unsigned char* end, uint32_t* v) {
  if (end - *at < 4) return false;
  const unsigned char* p = *at;
  *v = (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
  *at += 4;
  return true;
}

bool isEmptyLeaf(const CMapVectorEntry& e) { return !e.isVector && !e.isSet && e.cid == 0; }

void writeNode(const CMapVectorEntry* node, std::string* out) {
  size_t countAt = out->size();
  out->append(2, '\0');
  unsigned records = 0;
  for (int i = 0; i < 256;) {
    const CMapVectorEntry& e = node[i];
    if (isEmptyLeaf(e)) {
      ++i;
    } else if (e.isVector) {
      const char branch[2] = {1, (char)i};
      out->append(branch, 2);
      writeNode(e.vector, out);
      ++records;
      ++i;
    } else {
      int count = 1;
      while (i + count < 256 && !node[i + count].isVector && node[i + count].isSet == e.isSet &&
             node[i + count].cid == e.cid + (unsigned)count && !isEmptyLeaf(node[i + count])) {
        ++count;
      }
      const char run[8] = {0,
                           (char)i,
                           (char)(count - 1),
                           (char)(e.isSet ? 1 : 0),
                           (char)(e.cid & 0xFF),
                           (char)((e.cid >> 8) & 0xFF),
                           (char)((e.cid >> 16) & 0xFF),
                           (char)(e.cid >> 24)};
      out->append(run, 8);
      ++records;
      i += count;
    }
  }
  (*out)[countAt] = (char)(records & 0xFF);
  (*out)[countAt + 1] = (char)(records >> 8);
}

}  // namespace

std::string PdfCMap::compactForm() const {
  std::string out;
  // Some bytes a node besides its runs: a guess that spares most regrowth.
  out.reserve((size_t)vectorCount * 256 + 16);
  out.push_back(identity ? 1 : 0);
  putU32(&out, (uint32_t)wMode);
  putU32(&out, (uint32_t)supplement);
  if (vector) writeNode(vector, &out);
  return out;
}

bool PdfCMap::readCompactNode(CMapVectorEntry* node, int depth, const unsigned char** at,
                              const unsigned char* end) {
  if (end - *at < 2) return false;
  unsigned records = (unsigned)(*at)[0] | ((unsigned)(*at)[1] << 8);
  *at += 2;
  if (records > 256) return false;
  int next = 0;  // the lowest byte the next record may start at
  for (unsigned r = 0; r < records; ++r) {
    if (end - *at < 2) return false;
    int kind = (*at)[0];
    int first = (*at)[1];
    *at += 2;
    if (first < next) return false;
    if (kind == 1) {
      // Codes are at most maxCodeBytes long: the deepest node has leaves only.
      if (depth + 1 >= maxCodeBytes || vectorCount >= maxVectors) return false;
      node[first].vector = newVector();
      node[first].isVector = true;
      if (!readCompactNode(node[first].vector, depth + 1, at, end)) return false;
      next = first + 1;
    } else if (kind == 0) {
      if (end - *at < 2) return false;
      int count = (*at)[0] + 1;
      int isSet = (*at)[1];
      *at += 2;
      uint32_t cid;
      if (first + count > 256 || isSet > 1 || !getU32(at, end, &cid)) return false;
      for (int k = 0; k < count; ++k) {
        node[first + k].cid = cid + (unsigned)k;
        node[first + k].isSet = isSet == 1;
      }
      next = first + count;
    } else {
      return false;
    }
  }
  return true;
}

PdfCMap* PdfCMap::fromCompactForm(ByteString* collection, ByteString* cMapName, const std::string& bytes) {
  PdfCMap* cmap = new PdfCMap(collection, cMapName);
  const unsigned char* at = (const unsigned char*)bytes.data();
  const unsigned char* end = at + bytes.size();
  uint32_t mode, supplement;
  bool ok = end - at >= 1 && at[0] <= 1;
  if (ok) {
    cmap->identity = at[0] == 1;
    ++at;
    ok = getU32(&at, end, &mode) && getU32(&at, end, &supplement) &&
         cmap->readCompactNode(cmap->vector, 0, &at, end) && at == end;
  }
  if (!ok) {
    cmap->release();
    return nullptr;
  }
  cmap->wMode = (int)mode;
  cmap->supplement = (int)supplement;
  return cmap;
}
