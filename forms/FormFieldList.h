// The terminal fields of a document's AcroForm in the order the field tree is walked. Each
// node is walked at most once and no deeper than the engine's field depth, so that a tree
// whose Parent or Kids entries loop, or one nested without end, still ends.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/objects/PdfObject.h"
#include "forms/FormField.h"

class ByteString;
class PdfAnnot;
class PdfDict;
class PdfDocument;
class XPDUpdater;

// What the walk of a field tree carries down from one level to the next, and the guard that
// every walk of the tree (building, pruning) shares: nodes seen and the depth reached.
class FieldTreeGuard {
public:
  // Levels of Kids followed below a Fields entry; deeper kids are left out.
  static const int maxDepth = 64;
  // True the first time a node (object number) is entered.
  bool enter(int num) { return num > 0 && seen.insert(num).second; }
  bool deepEnough(int depth) const { return depth >= maxDepth; }

private:
  std::unordered_set<int> seen;
};

class FormFieldList {
public:
  FormFieldList() = default;
  FormFieldList(const FormFieldList&) = delete;
  FormFieldList& operator=(const FormFieldList&) = delete;

  // Walks the document's AcroForm Fields; fields without a widget on a page are dropped.
  void Build(PdfDocument* doc);

  int GetCount() const { return (int)fields.size(); }
  FormField* Get(int i) const { return i >= 0 && i < GetCount() ? fields[(size_t)i].get() : nullptr; }
  // The field whose dictionary is ref (a generation below -1 matches any), or -1.
  int FindByRef(PdfRef ref) const;
  // The field with exactly this full name, or -1.
  int FindByName(const ByteString* name) const;
  int FindByName(const std::string& name) const;
  // The field that has a widget matching ref (a negative generation matches any), or -1.
  int FindByWidget(PdfRef ref) const;

  // After objects were deleted through the writer: their entries leave the AcroForm's Fields
  // and the Kids of the nodes below it (a node whose Kids empties is deleted too), and the
  // records whose field object is gone leave the list. The number of records removed.
  int PruneDeletedFields(PdfDocument* document, XPDUpdater* updater);
  // The step of the above for one node (dict, the object ref): its Kids pruned from the last
  // to the first, each kid's own Kids first.
  void PruneKids(PdfDict* dict, PdfRef ref, XPDUpdater* updater, FieldTreeGuard* guard, int depth);

  std::vector<std::unique_ptr<FormField>> fields;

private:
  struct Inherited {
    const ByteString* type = nullptr;
    int flags = 0;
    const PdfObject* opt = nullptr;  // the Opt array in force, or null
  };
  void Walk(const std::string& name, PdfDict* dict, PdfRef ref, PdfDict* parentDict, PdfRef parentRef,
            const Inherited& inherited, int depth);
  FormField* MakeField(const std::string& name, PdfDict* fieldDict, PdfDict* node, PdfRef fieldRef,
                       const Inherited& inherited);
  void AddWidget(FormField* field, PdfDict* node, PdfRef ref);
  // The page (1-based) whose Annots lists object num, 0 when none: every page's Annots read
  // once into a map, the first page listing a number keeping it.
  int PageListing(int num);
  // The page's annotation matching ref, through an index of the page's list made once.
  PdfAnnot* PageAnnot(int page, PdfRef ref);

  PdfDocument* doc = nullptr;
  FieldTreeGuard guard;
  std::unordered_map<int, int> byRefNum;  // field reference number -> index, while building
  std::unordered_map<int, int> annotPages;
  bool annotPagesRead = false;
  std::unordered_map<int, std::unordered_map<int, PdfAnnot*>> pageAnnots;
};
