// The catalog's entries besides the page tree: named destinations and their name tree, the
// base URI, the kept objects and the embedded files.
#include <filesystem>
#include <set>
#include <system_error>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/EnginePaths.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfTextIterator.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"

// Name trees are shallow; this bounds a hostile one that nests or loops.
static const int maxNameTreeDepth = 64;

// Objects here are released by hand, so the entry has to let go of fileSpec itself. Deleting a
// null description is harmless.
EmbeddedFileEntry::~EmbeddedFileEntry() {
  delete name;
  delete description;
  fileSpec.release();
}

// Runs through the root dictionary once and keeps the looked-up objects in the catalog's fields.
// An entry of an unexpected type is stored as found; users such as findDestObject test the type
// before using it.
void PdfCatalog::readEntries(PdfDict* root) {
  root->lookup("Dests", &dests);
  PdfObject names;
  root->lookup("Names", &names);
  if (names.isDict())
    names.getDict()->lookup("Dests", &nameTreeDests);
  else
    nameTreeDests.makeNull();
  readBaseURI(root);
  root->lookup("Metadata", &metadata);
  root->lookup("StructTreeRoot", &structTreeRoot);
  root->lookup("Outlines", &outlines);
  root->lookup("AcroForm", &acroForm);
  root->lookup("Threads", &threads);
  root->lookup("OCProperties", &ocProperties);
  if (names.isDict()) {
    PdfObject files;
    names.getDict()->lookup("EmbeddedFiles", &files);
    std::set<int> visited;
    if (files.isDict()) readEmbeddedFiles(&files, &visited, 0);
    files.release();
  }
  // Held until now because Names serves twice: for its Dests tree above and for its EmbeddedFiles
  // tree.
  names.release();
  PdfObject labels;
  root->lookup("PageLabels", &labels);
  if (labels.isDict()) {
    // Created before the walk, so a PageLabels dictionary that yields no range gives an empty list
    // rather than null.
    pageLabels.reset(new std::vector<PageLabelRange*>());
    std::set<int> visited;
    readPageLabelTree(labels.getDict(), &visited, 0);
  }
  labels.release();
}

void PdfCatalog::readBaseURI(PdfDict* root) {
  PdfObject uri;
  root->lookup("URI", &uri);
  if (uri.isDict()) {
    PdfObject base;
    uri.getDict()->lookup("Base", &base);
    if (base.isString()) baseURI = base.getString()->copy();
    base.release();
  }
  uri.release();
  ByteString* fileName = doc ? doc->getFileName() : nullptr;
  // An empty Base counts as absent when there is a file name to derive one from; without a file
  // name, whatever was read stays.
  if ((baseURI && baseURI->length > 0) || !fileName) return;
  delete baseURI;
  // Relative links of a local file resolve against its folder, as a file URI on this machine.
  ByteString* dir = getDirName(fileName->data);
  std::string path;
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(dir->data), error);
  if (!error) path = absolute.generic_string();
  delete dir;
  baseURI = new ByteString("file://localhost");
  if (path.empty() || path[0] != '/') baseURI->append('/');
  baseURI->append(path.c_str());
}

// The Dests dictionary is asked first and the name tree only if it has no value for the name. A
// value of the wrong type in Dests therefore ends the search with an error report, even if the
// tree holds a usable one; an unknown name fails silently.
bool PdfCatalog::findDestObject(const ByteString* name, PdfObject* out) {
  out->makeNull();
  PdfObject value;
  bool found = false;
  if (dests.isDict()) {
    dests.getDict()->lookup(name->data, &value);
    found = !value.isNull() && !value.isNone();
    if (!found) value.release();
  }
  if (!found && nameTreeDests.isDict()) found = lookupNameTree(&nameTreeDests, name, &value);
  if (!found) return false;
  if (value.isArray()) {
    value.copyTo(out);
  } else if (value.isDict()) {
    value.getDict()->lookup("D", out);
    if (!out->isArray()) {
      out->release();
      out->makeNull();
    }
  }
  // Released only after out has been filled, since the D lookup reads from the dictionary that
  // value holds.
  value.release();
  if (!out->isArray()) {
    reportError(errSyntaxWarning, -1, "Bad named destination value");
    return false;
  }
  return true;
}

// Whether a (PDF text) key lies inside a node's Limits.
static bool insideLimits(PdfDict* node, const ByteString* key) {
  // Both ends are inclusive: Limits of (b) and (f) cover b, d and f, but not a or g. Missing or
  // malformed Limits give false, so searchNameTree passes over that kid.
  PdfObject limits, low, high;
  node->lookup("Limits", &limits);
  bool inside = false;
  if (limits.isArray()) {
    limits.getArray()->get(0, &low);
    limits.getArray()->get(1, &high);
    if (low.isString() && high.isString()) {
      PdfTextIterator k(key), l(low.getString()), h(high.getString());
      inside = l.compare(&k) <= 0 && h.compare(&k) >= 0;
    }
    low.release();
    high.release();
  }
  limits.release();
  return inside;
}

// A node with a Names array is treated as a leaf and its Kids are ignored. The leaf is scanned
// linearly, so its keys need not be sorted, and the first of several equal keys wins.
static bool searchNameTree(PdfObject* nodeObj, const ByteString* key, PdfObject* out, int depth) {
  if (depth > maxNameTreeDepth || !nodeObj->isDict()) return false;
  PdfDict* node = nodeObj->getDict();
  PdfObject names;
  node->lookup("Names", &names);
  if (names.isArray()) {
    PdfArray* array = names.getArray();
    PdfTextIterator wanted(key);
    // Keys sit at even positions with their values after them. The bound drops a trailing key
    // without a value: with 5 items only i = 0 and i = 2 are tried.
    for (int i = 0; i + 1 < array->getLength(); i += 2) {
      PdfObject k;
      array->get(i, &k);
      bool equal = false;
      if (k.isString()) {
        PdfTextIterator have(k.getString());
        equal = have.compare(&wanted) == 0;
      }
      k.release();
      if (equal) {
        array->get(i + 1, out);
        names.release();
        return true;
      }
    }
    names.release();
    return false;
  }
  names.release();
  PdfObject kids;
  node->lookup("Kids", &kids);
  bool found = false;
  for (int i = 0; kids.isArray() && i < kids.getArray()->getLength(); ++i) {
    PdfObject kid;
    kids.getArray()->get(i, &kid);
    if (kid.isDict() && insideLimits(kid.getDict(), key)) {
      // Limits do not overlap in a sound tree: the first kid that covers the key decides.
      found = searchNameTree(&kid, key, out, depth + 1);
      kid.release();
      break;
    }
    kid.release();
  }
  kids.release();
  return found;
}

// Clearing out first leaves it null when the search finds nothing. The search starts at the root
// without consulting the root's own Limits, which are tested only for kids.
bool PdfCatalog::lookupNameTree(PdfObject* tree, const ByteString* key, PdfObject* out) {
  out->makeNull();
  return searchNameTree(tree, key, out, 0);
}

void PdfCatalog::addEmbeddedFile(PdfObject* key, PdfObject* value) {
  if (!value->isDict()) return;
  PdfObject ef, ref;
  value->getDict()->lookup("EF", &ef);
  // Read raw to keep the reference itself, which is what fileSpec stores; an F that is not a
  // reference adds no entry.
  if (ef.isDict()) ef.getDict()->lookupRaw("F", &ref);
  if (ref.isRef()) {
    EmbeddedFileEntry* entry = new EmbeddedFileEntry();
    PdfObject text;
    value->getDict()->lookup("UF", &text);
    // The name comes from the first string among UF, F and the tree key, with "?" as the last
    // resort, so name is never null.
    if (!text.isString()) {
      text.release();
      value->getDict()->lookup("F", &text);
    }
    if (text.isString())
      entry->name = text.getString()->copy();
    else if (key->isString())
      entry->name = key->getString()->copy();
    else
      entry->name = new ByteString("?");
    text.release();
    value->getDict()->lookup("Desc", &text);
    entry->description = text.isString() ? text.getString()->copy() : nullptr;
    text.release();
    ref.copyTo(&entry->fileSpec);
    // Created with the first entry, so getEmbeddedFiles returns null when the document yields
    // none.
    if (!embeddedFiles) embeddedFiles.reset(new std::vector<EmbeddedFileEntry*>());
    embeddedFiles->push_back(entry);
  }
  ref.release();
  ef.release();
}

// Collects the whole tree instead of searching for one key, so Limits play no part. Here Kids take
// precedence: a node with a Kids array has its Names ignored, the reverse of searchNameTree.
void PdfCatalog::readEmbeddedFiles(PdfObject* node, std::set<int>* visited, int depth) {
  if (depth > maxNameTreeDepth || !node->isDict()) return;
  PdfObject kids;
  node->getDict()->lookup("Kids", &kids);
  if (kids.isArray()) {
    for (int i = 0; i < kids.getArray()->getLength(); ++i) {
      PdfObject raw, kid;
      // The raw item is needed for its object number, which a resolved kid no longer shows. Direct
      // kids have no number to record and are bounded by the depth limit alone.
      kids.getArray()->getRaw(i, &raw);
      // A kid reached twice (a loop, or one node shared by many parents) is read once: a few
      // nodes that name each other twice over would otherwise take an exponential walk.
      if (!raw.isRef() || visited->insert(raw.getRefNum()).second) {
        raw.fetch(xref, &kid);
        if (kid.isDict()) readEmbeddedFiles(&kid, visited, depth + 1);
        kid.release();
      }
      raw.release();
    }
    kids.release();
    return;
  }
  kids.release();
  PdfObject names;
  node->getDict()->lookup("Names", &names);
  // Walked one step at a time: a well-formed array gives each pair once, and the pairs in
  // between are dropped because their value is no dictionary.
  for (int i = 1; names.isArray() && i < names.getArray()->getLength(); ++i) {
    // For [(a) specA (b) specB], i = 1 adds a, i = 2 pairs specA with the string (b) and is
    // dropped, and i = 3 adds b. A stray item in front, as in [(x) (a) specA], shifts the pairs
    // without losing a.
    PdfObject key, value;
    names.getArray()->get(i - 1, &key);
    names.getArray()->get(i, &value);
    addEmbeddedFile(&key, &value);
    key.release();
    value.release();
  }
  names.release();
}
