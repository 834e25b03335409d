/*
 * Lists and reads the files attached to a document by walking the catalog's name tree, and builds
 * the streams and Filespec dictionaries for new ones. Search counts the pairs in tree order until
 * it reaches the wanted position, and the getters start from that pair: value to Filespec,
 * Filespec to "EF", and from there to the stream and its "Params". Nothing is cached, so each
 * getter walks the tree again and positions can shift after an edit. Writing goes the other way: a
 * stream is made first, then a Filespec object that links to it.
 */
#include "writer/update/EmbeddedFiles.h"

#include <memory>
#include <set>

#include "engine/core/base/ByteString.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/Stream.h"
#include "engine/document/PdfDocument.h"
#include "writer/fullsave/XTavroWriter.h"
#include "writer/objects/XPDObj.h"
#include "writer/update/XPDUpdater.h"

namespace {

const int kEmbeddedReadBlock = 40960;
// Name trees of real files are a few levels deep; a deeper one is hostile.
const int kMaxTreeDepth = 32;

// Callers test the pointer alone, so a document that failed to open counts as having no
// attachments.
CrossRefTable* TableOf(PdfDocument* doc) { return doc && doc->isOk() ? doc->getXRef() : nullptr; }

// The object a value designates, for telling whether two pair values are the same file.
bool SameObject(const PdfObject& a, const PdfObject& b) {
  // Two held objects are compared by identity; a reference against a held object needs the file's
  // object number.
  if (a.isXPDObj() && b.isXPDObj()) return a.getXPDObj() == b.getXPDObj();
  auto number = [](const PdfObject& v) {
    if (v.isRef()) return v.getRefNum();
    if (v.isXPDObj() && v.getXPDObj()) return v.getXPDObj()->origNum;
    return 0;
  };
  // 0 stands for a value without a number, so two such values do not count as the same object. The
  // generation is not compared.
  const int na = number(a), nb = number(b);
  return na > 0 && na == nb;
}

// The search of one node; visited holds the nodes given by reference already searched.
bool Search(CrossRefTable* xref, int* counter, int i, PdfObject* value, PdfObject* node, int depth,
            std::set<long long>& visited) {
  // A node reached a second time by reference ends the branch, which stops loops in the tree. The
  // key packs both numbers: object 7, generation 0 gives 7 * 4294967296. Nodes without a reference
  // are bounded by the depth limit alone.
  PdfRef ref;
  if (node->getSourceRef(&ref) &&
      !visited.insert(static_cast<long long>(ref.num) << 32 | static_cast<unsigned>(ref.gen)).second)
    return false;
  PdfObject dict;
  node->fetch(xref, &dict);
  if (!dict.isDict()) {
    dict.release();
    return false;
  }
  PdfObject names;
  dict.getDict()->lookup("Names", &names);
  // A node with a "Names" array is taken as a leaf, and its "Kids" are not looked at.
  if (names.isArray()) {
    PdfArray* pairs = names.getArray();
    // A last key without a value is left out: an array of 5 items has pairs at 0 and 2.
    for (int k = 0; k + 1 < pairs->getLength(); k += 2) {
      PdfObject key;
      pairs->get(k, &key);
      const bool counted = key.isString();
      key.release();
      // A pair whose key is not a string takes no position, so the pairs after it move up by one.
      if (!counted) continue;
      // The counter runs on across leaves: with 3 pairs in the first leaf, entry 4 is the second
      // pair of the next one.
      if (*counter == i) {
        value->release();
        // Taken raw, because the callers must see whether the value is a reference or a held
        // object.
        pairs->getRaw(k + 1, value);
        // The leaf's dictionary moves into node, which is why dict is not released on this path.
        node->release();
        *node = dict;
        names.release();
        return true;
      }
      ++*counter;
    }
    names.release();
    dict.release();
    return false;
  }
  names.release();
  bool found = false;
  PdfObject kids;
  dict.getDict()->lookup("Kids", &kids);
  // The root has depth 0, so nodes at depth 32 are still read but their kids are not.
  if (kids.isArray() && depth < kMaxTreeDepth) {
    for (int k = 0; k < kids.getArray()->getLength() && !found; ++k) {
      PdfObject kid;
      kids.getArray()->getRaw(k, &kid);
      found = Search(xref, counter, i, value, &kid, depth + 1, visited);
      if (found) {
        // On the way back up each level passes the leaf to its parent through node, so the caller
        // ends with the leaf and not the root.
        node->release();
        *node = kid;
      } else {
        kid.release();
      }
    }
  }
  kids.release();
  dict.release();
  return found;
}

}  // namespace

// The counter is not reset here, so the caller sets it to 0. value and node may be filled or
// changed whatever the answer, and the callers release both either way.
bool EmbeddedFileList::findEntry(int* counter, int i, PdfObject* value, PdfObject* node) {
  CrossRefTable* xref = TableOf(doc);
  if (!xref || !counter || !value || !node) return false;
  if (node->isNone() || node->isNull()) {
    PdfObject catalog, names;
    xref->fetch(xref->rootNum, xref->rootGen, &catalog);
    if (catalog.isDict()) catalog.getDict()->lookup("Names", &names);
    // Released after the catalog is fetched and before node is filled with the root of the tree.
    node->release();
    if (names.isDict()) {
      names.getDict()->lookupRaw("EmbeddedFiles", node);
    } else {
      node->makeNull();
    }
    names.release();
    catalog.release();
    if (node->isNull() || node->isNone()) return false;
  }
  std::set<long long> visited;
  return Search(xref, counter, i, value, node, 0, visited);
}

int EmbeddedFileList::getCount() {
  int counter = 0;
  PdfObject value, node;
  // No position equals -1, so the search runs through the whole tree and leaves the total in
  // counter.
  findEntry(&counter, -1, &value, &node);
  value.release();
  node.release();
  return counter;
}

// The search gives back a value and its leaf but not the key, so the leaf is walked again for the
// pair with that value. A value that is a direct dictionary gives no name.
ByteString* EmbeddedFileList::getName(int i) {
  int counter = 0;
  PdfObject value, node;
  ByteString* name = nullptr;
  if (findEntry(&counter, i, &value, &node) && (value.isRef() || value.isXPDObj()) && node.isDict()) {
    PdfObject names;
    node.getDict()->lookup("Names", &names);
    PdfArray* pairs = names.isArray() ? names.getArray() : nullptr;
    for (int k = 0; pairs && k + 1 < pairs->getLength() && !name; k += 2) {
      PdfObject key, item;
      pairs->get(k, &key);
      pairs->getRaw(k + 1, &item);
      // A copy, because the key is released before the loop ends.
      if (key.isString() && SameObject(item, value)) name = key.getString()->copy();
      item.release();
      key.release();
    }
    names.release();
  }
  value.release();
  node.release();
  return name;
}

namespace {

// The Filespec dictionary of entry i when the pair's value is an indirect object.
bool FileSpec(EmbeddedFileList* list, int i, PdfObject* spec) {
  // spec can hold something even when the answer is false, for example an object that is no
  // dictionary, so callers release it in both cases.
  int counter = 0;
  PdfObject value, node;
  bool ok = list->findEntry(&counter, i, &value, &node) && (value.isRef() || value.isXPDObj());
  if (ok) {
    value.fetch(list->doc->getXRef(), spec);
    ok = spec->isDict();
  }
  value.release();
  node.release();
  return ok;
}

// The embedded-file stream of entry i.
bool EmbeddedStream(EmbeddedFileList* list, int i, PdfObject* stream) {
  // Answers false at the first missing step; stream may then hold a value of another type, which
  // the caller still releases.
  PdfObject spec;
  bool ok = FileSpec(list, i, &spec);
  if (ok) {
    PdfObject ef;
    spec.getDict()->lookup("EF", &ef);
    if (ef.isDict()) ef.getDict()->lookup("F", stream);
    ef.release();
    ok = stream->isStream();
  }
  spec.release();
  return ok;
}

// A copy of a string of the stream's "Params", or null.
ByteString* ParamString(EmbeddedFileList* list, int i, const char* key) {
  PdfObject stream, params, value;
  ByteString* out = nullptr;
  if (EmbeddedStream(list, i, &stream) && stream.getStream()->getDictionary()) {
    stream.getStream()->getDictionary()->lookup("Params", &params);
    if (params.isDict()) params.getDict()->lookup(key, &value);
    if (value.isString()) out = value.getString()->copy();
  }
  value.release();
  params.release();
  stream.release();
  return out;
}

}  // namespace

ByteString* EmbeddedFileList::getDescription(int i) {
  PdfObject spec, desc;
  ByteString* out = nullptr;
  if (FileSpec(this, i, &spec)) spec.getDict()->lookup("Desc", &desc);
  // desc stays none when there is no Filespec, so this test covers that case too.
  if (desc.isString()) out = desc.getString()->copy();
  desc.release();
  spec.release();
  return out;
}

ByteString* EmbeddedFileList::getCreationDate(int i) { return ParamString(this, i, "CreationDate"); }

ByteString* EmbeddedFileList::getModDate(int i) { return ParamString(this, i, "ModDate"); }

int EmbeddedFileList::getSize(int i) {
  PdfObject stream;
  if (!EmbeddedStream(this, i, &stream)) {
    stream.release();
    return 0;
  }
  Stream* s = stream.getStream();
  PdfObject params, size;
  if (s->getDictionary()) s->getDictionary()->lookup("Params", &params);
  if (params.isDict()) params.getDict()->lookup("Size", &size);
  int result = 0;
  // A "Size" of 0 or below is not believed, and the stream is decoded to its end instead, which is
  // slow for a large file.
  if (size.isInt() && size.getInt() >= 1) {
    result = size.getInt();
  } else {
    // The decoded length, counted in pieces; nothing of it is kept.
    std::unique_ptr<char[]> block(new char[kEmbeddedReadBlock]);
    s->reset();
    // The sum is wider than an int: the loop ends once 2147483647 is reached, but the last block
    // can carry it past, and the result is then cut back to that value.
    long long total = 0;
    int got;
    while ((got = s->readBlock(block.get(), kEmbeddedReadBlock)) > 0 && total < 0x7FFFFFFF) total += got;
    s->close();
    result = total > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(total);
  }
  size.release();
  params.release();
  stream.release();
  return result;
}

int EmbeddedFileList::getFileStream(int i, PdfObject* out) {
  if (!out || !updater) return 0;
  PdfObject stream;
  if (!EmbeddedStream(this, i, &stream)) {
    stream.release();
    return 0;
  }
  // What out held goes first; then the stream moves into it, so stream is not released here and
  // the caller releases out.
  out->release();
  *out = stream;
  return 1;
}

// size is recorded as given and not compared with the bytes that follow. With 1 or more, getSize
// later answers this number without decoding.
CEncoder* EmbeddedFileWriter::writeEmbeddedFile(int size, const char* creationDate, const char* modDate) {
  CrossRefTable* xref = TableOf(doc);
  if (!xref || !updater) return nullptr;
  PdfObject dict, value, params;
  dict.makeDict(xref);
  dict.getDict()->set("Type", value.makeName("EmbeddedFile"));
  dict.getDict()->set("Subtype", value.makeName("EmbeddedFile"));
  params.makeDict(xref);
  params.getDict()->set("Size", value.makeInt(size));
  if (creationDate && *creationDate)
    params.getDict()->set("CreationDate", value.makeString(new ByteString(creationDate)));
  if (modDate && *modDate) params.getDict()->set("ModDate", value.makeString(new ByteString(modDate)));
  dict.getDict()->set("Params", &params);
  CachedBlockStream* stream = updater->createTempStream(&dict, 1);
  // The encoder adds "Filter" to the stream's own dictionary, so it is not set above.
  return updater->makeStreamEncoder(stream, 1);
}

XPDObj* addFileSpec(XTavroWriter* writer, const char* fileName, const wchar_t* unicodeName,
                    const wchar_t* description, XPDObj* embeddedFile) {
  if (!writer) return nullptr;
  CrossRefTable* xref = writer->doc ? writer->doc->getXRef() : nullptr;
  PdfObject ef, spec, value;
  ef.makeDict(xref);
  // The link is to the writer's object itself, not to a number.
  ef.getDict()->set("F", value.makeXPDObj(embeddedFile));
  spec.makeDict(xref);
  spec.getDict()->set("Type", value.makeName("Filespec"));
  spec.getDict()->set("EF", &ef);
  if (fileName) spec.getDict()->set("F", value.makeString(new ByteString(fileName)));
  if (unicodeName) spec.getDict()->set("UF", value.makeString(makePdfTextString(unicodeName, "UCS-2")));
  if (description && *description)
    spec.getDict()->set("Desc", value.makeString(makePdfTextString(description, nullptr)));
  XPDObj* object = writer->newObject();
  object->setValue(&spec);
  return object;
}
