#pragma once
#include <vector>

class ByteString;
class CrossRefTable;
class OptionalContentGroup;
class PdfDict;

// One usage application of the default configuration (AS): for an event ("View", "Print",
// "Export"), the usage categories that decide the listed groups' states.
class OCUsageApplication {
public:
  // Null (reported) when Event is not a name; groups are matched against known.
  static OCUsageApplication* parse(PdfDict* dict, const std::vector<OptionalContentGroup*>& known);
  ~OCUsageApplication();
  OCUsageApplication(const OCUsageApplication&) = delete;
  OCUsageApplication& operator=(const OCUsageApplication&) = delete;

  // Sets each listed group from its usage states for the categories, in order.
  void apply() const;

  ByteString* event;                             // owned
  std::vector<ByteString*> categories;           // owned
  std::vector<OptionalContentGroup*> appGroups;  // not owned

private:
  OCUsageApplication() : event(nullptr) {}
};
