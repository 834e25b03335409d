// The form-field section of an XFDF file. Inside the viewer field values are a flat list of
// fully qualified names (partial names joined by ".") and texts; the file holds them as a tree
// of "field" elements, one partial name a level, with the value in a "value" child of the
// leaf. XfdfFieldList converts between the two.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "writer/exchange/XfdfElement.h"

namespace kv::xfdf {

// What the export needs of the form model: its fields in order with their full names and
// current values as wide text. The form model answers these calls.
class XfdfFormModel {
public:
  virtual ~XfdfFormModel() = default;
  virtual int GetFieldCount() = 0;
  virtual std::wstring GetFieldName(int index) = 0;
  virtual std::wstring GetFieldValue(int index) = 0;
};

struct XfdfField {
  XfdfField() = default;
  XfdfField(std::wstring nameA, std::wstring valueA) : name(std::move(nameA)), value(std::move(valueA)) {}

  int valid = 1;
  // In the flat list the full name, in the tree one partial name.
  std::wstring name;
  // Empty for inner tree nodes.
  std::wstring value;
  // Tree children in insertion order; empty for leaves and flat records.
  std::vector<std::unique_ptr<XfdfField>> children;
};

class XfdfFieldList {
public:
  XfdfFieldList() = default;
  // The flat list read from the child elements of "fields".
  explicit XfdfFieldList(const XfdfElement& fieldsElement);

  // Every field of the model, in the model's order.
  static std::unique_ptr<XfdfFieldList> collect(XfdfFormModel& formModel);

  // Reads the elements of one level below prefix (other nodes are not elements and never
  // reach here); answers the records added.
  int read(const std::wstring& prefix, const std::vector<std::unique_ptr<XfdfElement>>& nodes, int depth);
  // Writes the list as the tree of "field" elements under fieldsElement.
  void write(XfdfElement& fieldsElement) const;

  std::vector<std::unique_ptr<XfdfField>> fields;

  // No form nests its fields deeper: deeper levels of a file are not read, and longer names
  // are not written.
  static const int maxDepth = 64;
};

}  // namespace kv::xfdf
