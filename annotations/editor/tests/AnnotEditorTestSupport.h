#pragma once
// Documents with annotations opened for editing the way the book does it (an incremental
// writer as the table's overlay, an update layer, a document lock) with an editor bound to
// them; the incremental save and what qpdf says of it.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "annotations/editor/CPDFAnnotEditor.h"
#include "platform/os/Lock.h"
#include "tests/support/JsonValue.h"
#include "writer/update/tests/UpdateTestSupport.h"

// A document of `pages` pages of 300 x 300: catalog 1, page tree 2, page i object 2 + i.
// Page 1 lists the annotations, objects 10, 11, ... in order, unless annotsEntry replaces its
// /Annots entry; extra objects keep their numbers.
struct AnnotDocSpec {
  std::vector<std::string> annots;   // entries after /Type /Annot
  std::map<int, std::string> extra;  // more objects by number (30 on)
  std::string page1Entries;          // more entries of page 1
  std::string catalogEntries;        // more entries of the catalog
  std::string annotsEntry;           // replaces "/Annots [10 0 R ...]" when not empty
  int pages = 1;
};
std::string annotDocument(const AnnotDocSpec& spec);

// Each kind of annotation the engine draws, with the edits it takes through the editor (colour,
// width, opacity, a move; icons, line ends, contents where the kind has them): its entries after
// /Type /Annot as the only annotation of page 1, the objects it refers to (30 on, as
// AnnotDocSpec::extra), and the edit on index 0 of the locked page.
struct EditedKind {
  const char* name;
  const char* entries;
  std::function<void(CPDFAnnotEditor&)> edit;
  std::map<int, std::string> extra;
  // The document as the kind needs it: the annotation alone on page 1, its objects, and a form
  // for a widget.
  std::string document() const;
};
const std::vector<EditedKind>& editedKinds();

// An editor bound to an edit session of the file, with the document lock installed.
struct EditorSession : EditSession {
  OsLock docLock;
  CPDFAnnotEditor editor;

  explicit EditorSession(const std::string& path);
  ~EditorSession();
  // The incremental update into a new file; true when the save succeeded.
  bool save(const std::string& out);
};

// qpdf --json of a file as object key ("10 0 R", "trailer") to its value (a stream's
// dictionary, marked by streams); false when qpdf is missing or failed.
struct QpdfObjects {
  std::map<std::string, JsonValue> objects;
  std::set<std::string> streams;
  const JsonValue* get(const std::string& key) const;
  // The page's /Annots items as object keys ("12 0 R"), the array followed where it is a reference.
  std::vector<std::string> annotKeys(const std::string& page = "3 0 R") const;
};
bool loadQpdfObjects(const std::string& path, QpdfObjects* out);
// The value written back as compact JSON (keys in document order).
std::string jsonText(const JsonValue& v);
// A string value as its text (qpdf's "u:" of Unicode strings dropped), any other value as JSON,
// a missing one as "(absent)".
std::string textOf(const JsonValue* v);
// The keys of two dictionaries whose values differ (added and removed keys included).
std::set<std::string> changedKeys(const JsonValue& before, const JsonValue& after);

// What an incremental save must keep: qpdf --check is clean, the source is a byte prefix of
// the saved file, every source object but those in `changed` is as it was, each changed
// object differs only in the keys given for it ("?/Key": a key that may change), and every new
// object but newNonStreams of them is a stream (the fonts of generated text and the form
// dictionary that holds them aside).
void expectIncrementalEdit(const std::string& source, const std::string& saved,
                           const std::map<std::string, std::set<std::string>>& changed,
                           int newNonStreams = 0);
