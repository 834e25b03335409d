#pragma once
#include <map>
#include <mutex>
#include <vector>

#include "engine/core/objects/PdfObject.h"

class CrossRefTable;
class OCDisplayNode;
class OCMembership;
class OCUsageApplication;
class OCVisibilityExpr;
class OptionalContentGroup;

// The document's optional content: the groups with their on/off states, the usage
// applications and display order of the default configuration, and the memberships already
// resolved. Content and annotations ask for a membership once (when their resources or
// XObjects are parsed) and ask it at each drawing whether they are visible, so visibility is a
// read of the group states, never a walk of the configuration.
class OptionalContent {
public:
  // Reads the catalog's OCProperties through the table (the catalog of its Root entry).
  explicit OptionalContent(CrossRefTable* xref);
  ~OptionalContent();
  OptionalContent(const OptionalContent&) = delete;
  OptionalContent& operator=(const OptionalContent&) = delete;

  int getNumGroups();
  OptionalContentGroup* getGroup(int i);
  OptionalContentGroup* findGroup(int num, int gen);
  OCMembership* findCachedMembership(int num, int gen);
  // The membership of an OC object (a reference to a group or membership dictionary, or a
  // direct dictionary), one reference for the caller (OCMembership::decRef); null when the
  // object is no usable membership. Memberships reached through a reference are shared.
  OCMembership* getMembership(PdfObject* object);
  // Applies every usage application of the event, in order.
  void applyUsageEvent(const char* event);
  // Every group on, then the default configuration's OFF groups off.
  void resetStates();
  OCDisplayNode* getDisplayRoot() const { return displayRoot; }
  int getNumUsageApplications() const { return (int)usageApplications.size(); }

  // Visibility expressions and Order arrays deeper than this are cut with a report.
  static const int maxDepth = 50;
  // Shared sub-arrays can make a small file describe a huge tree: an expression or a display
  // order stops growing at this many nodes.
  static const int maxNodes = 100000;

private:
  CrossRefTable* xref;
  std::recursive_mutex lock;
  std::vector<OptionalContentGroup*> groups;
  std::map<long long, OptionalContentGroup*> groupsByRef;
  std::vector<OCUsageApplication*> usageApplications;
  OCDisplayNode* displayRoot;
  std::map<long long, OCMembership*> membershipCache;  // one reference held each
  int nodeBudget;

  // The catalog's OCProperties into out; false when it is not a dictionary.
  bool lookupProperties(PdfObject* out);
  void addGroup(OptionalContentGroup* group);
  void switchOff(PdfObject* offArray, bool report);
  OCMembership* parseMembership(PdfObject* object);
  OCVisibilityExpr* parseVisibilityExpr(PdfObject* object, int depth);
  OCDisplayNode* parseDisplayNode(PdfObject* object, int depth);
};
