/*
 * Loads a document's optional-content groups and default configuration, and answers which
 * membership applies to a piece of content. The constructor registers the groups first, then reads
 * the initial off states, the layer tree and the usage applications, which refer to groups by
 * reference. Memberships are parsed on demand and cached by reference. Later state changes act on
 * the same group objects, so existing memberships see them. One recursive lock covers the lookups
 * and state changes, since these call each other.
 */
#include "engine/content/graphics/OptionalContent.h"

#include "engine/content/graphics/OCDisplayNode.h"
#include "engine/content/graphics/OCMembership.h"
#include "engine/content/graphics/OCUsageApplication.h"
#include "engine/content/graphics/OCVisibilityExpr.h"
#include "engine/content/graphics/OptionalContentGroup.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/CrossRefTable.h"

// Packs both numbers into one map key: object 3, generation 1 gives 3 * 4294967296 + 1 =
// 12884901889. The unsigned cast keeps a generation of -1 from spreading its sign over the object
// number.
static long long refKey(int num, int gen) { return ((long long)num << 32) | (unsigned int)gen; }

OptionalContent::OptionalContent(CrossRefTable* xrefA)
    : xref(xrefA), displayRoot(nullptr), nodeBudget(maxNodes) {
  PdfObject properties;
  if (lookupProperties(&properties)) {
    PdfDict* dict = properties.getDict();
    PdfObject ocgs;
    dict->lookup("OCGs", &ocgs);
    if (ocgs.isArray()) {
      PdfArray* array = ocgs.getArray();
      for (int i = 0; i < array->getLength(); ++i) {
        PdfObject raw, resolved;
        array->getRaw(i, &raw);
        // A reference listed twice is registered once, and direct entries are skipped because
        // nothing could refer to them.
        if (raw.isRef() && !findGroup(raw.getRefNum(), raw.getRefGen())) {
          raw.fetch(xref, &resolved);
          OptionalContentGroup* group = OptionalContentGroup::parse(raw.getRef(), &resolved);
          if (group) addGroup(group);
          resolved.release();
        }
        raw.release();
      }
      // The configuration is read only once the groups are in place, because OFF, Order and AS are
      // matched against them.
      PdfObject config;
      dict->lookup("D", &config);
      if (!config.isDict()) {
        reportError(errSyntaxError, -1, "Missing or invalid default viewing OCCD");
      } else {
        PdfObject entry;
        config.getDict()->lookup("OFF", &entry);
        switchOff(&entry, true);
        entry.release();
        config.getDict()->lookup("Order", &entry);
        if (entry.isArray()) displayRoot = parseDisplayNode(&entry, 0);
        entry.release();
        config.getDict()->lookup("AS", &entry);
        if (entry.isArray()) {
          for (int i = 0; i < entry.getArray()->getLength(); ++i) {
            PdfObject item;
            entry.getArray()->get(i, &item);
            if (item.isDict()) {
              OCUsageApplication* app = OCUsageApplication::parse(item.getDict(), groups);
              if (app) usageApplications.push_back(app);
            }
            item.release();
          }
        }
        entry.release();
      }
      config.release();
    }
    ocgs.release();
  }
  properties.release();
  // The root exists even without a usable Order, as an empty node without label or kids.
  if (!displayRoot) displayRoot = new OCDisplayNode();
}

OptionalContent::~OptionalContent() {
  // This gives up only the cache's own reference. A membership still held elsewhere survives, but
  // its group pointers do not, so it must not be evaluated after this object is gone.
  for (auto& entry : membershipCache) entry.second->decRef();
  for (OptionalContentGroup* group : groups) delete group;
  for (OCUsageApplication* app : usageApplications) delete app;
  delete displayRoot;
}

// Fetches the catalog's OCProperties into out, which is set to null first. The caller releases out
// whether the answer is true or false.
bool OptionalContent::lookupProperties(PdfObject* out) {
  out->makeNull();
  if (!xref) return false;
  PdfObject root;
  xref->fetch(xref->rootNum, xref->rootGen, &root);
  if (root.isDict()) root.getDict()->lookup("OCProperties", out);
  root.release();
  return out->isDict();
}

void OptionalContent::addGroup(OptionalContentGroup* group) {
  groups.push_back(group);
  // Groups without an object number are kept in the list and owned here, but findGroup cannot
  // reach them.
  if (group->refNum > 0) groupsByRef.emplace(refKey(group->refNum, group->refGen), group);
}

// Clears the state of each referenced group and leaves the others alone. The report flag lets the
// first load complain about unknown references while later resets stay silent.
void OptionalContent::switchOff(PdfObject* offArray, bool report) {
  if (!offArray->isArray()) return;
  for (int i = 0; i < offArray->getArray()->getLength(); ++i) {
    PdfObject raw;
    offArray->getArray()->getRaw(i, &raw);
    if (raw.isRef()) {
      OptionalContentGroup* group = findGroup(raw.getRefNum(), raw.getRefGen());
      if (group)
        group->state = 0;
      else if (report)
        reportError(errSyntaxError, -1, "Invalid OCG reference in OFF array in default viewing OCCD");
    }
    raw.release();
  }
}

int OptionalContent::getNumGroups() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  return (int)groups.size();
}

OptionalContentGroup* OptionalContent::getGroup(int i) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  return i >= 0 && i < (int)groups.size() ? groups[i] : nullptr;
}

OptionalContentGroup* OptionalContent::findGroup(int num, int gen) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  auto it = groupsByRef.find(refKey(num, gen));
  return it == groupsByRef.end() ? nullptr : it->second;
}

// Returns the cached pointer without adding a reference; a caller that hands it on must call
// incRef, as getMembership does.
OCMembership* OptionalContent::findCachedMembership(int num, int gen) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  auto it = membershipCache.find(refKey(num, gen));
  return it == membershipCache.end() ? nullptr : it->second;
}

OCMembership* OptionalContent::getMembership(PdfObject* object) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  int num = object->isRef() ? object->getRefNum() : -1;
  int gen = object->isRef() ? object->getRefGen() : -1;
  if (num > 0) {
    OCMembership* cached = findCachedMembership(num, gen);
    if (cached) {
      cached->incRef();
      return cached;
    }
  }
  OCMembership* membership = parseMembership(object);
  if (membership && membership->refNum > 0) {
    // A new membership starts with a count of 1, which goes to the caller. The cache takes a
    // second, making 2, so the caller's decRef leaves the cached one alive. Direct dictionaries
    // are not cached.
    membership->incRef();
    membershipCache.emplace(refKey(membership->refNum, membership->refGen), membership);
  }
  return membership;
}

OCMembership* OptionalContent::parseMembership(PdfObject* object) {
  int num = object->isRef() ? object->getRefNum() : -1;
  int gen = object->isRef() ? object->getRefGen() : -1;
  if (num > 0) {
    // A reference to a known group needs no fetch: it becomes a membership of that one group with
    // the default anyOn policy.
    OptionalContentGroup* group = findGroup(num, gen);
    if (group) {
      OCMembership* membership = new OCMembership(num, gen);
      membership->groups.push_back(group);
      membership->hasGroups = true;
      return membership;
    }
  }
  PdfObject resolved;
  object->fetch(xref, &resolved);
  OCMembership* membership = nullptr;
  if (resolved.isDictOfType("OCMD")) {
    PdfDict* dict = resolved.getDict();
    membership = new OCMembership(num > 0 ? num : -1, num > 0 ? gen : -1);
    PdfObject entry;
    // Both forms of VE are kept: the resolved one shows whether it is an array, while the raw one
    // goes to the parser. When it is an array, P and OCGs are ignored, even if the expression then
    // fails to parse, which leaves the content visible.
    dict->lookupRaw("VE", &entry);
    PdfObject ve;
    entry.fetch(xref, &ve);
    if (ve.isArray()) {
      // The counter is shared with the Order tree and earlier expressions, so each expression
      // starts again with a full budget.
      nodeBudget = maxNodes;
      membership->expr = parseVisibilityExpr(&entry, 0);
    } else {
      PdfObject policy;
      dict->lookup("P", &policy);
      if (policy.isName("AllOn"))
        membership->policy = OCMembership::allOn;
      else if (policy.isName("AnyOff"))
        membership->policy = OCMembership::anyOff;
      else if (policy.isName("AllOff"))
        membership->policy = OCMembership::allOff;
      policy.release();
      PdfObject ocgs;
      dict->lookupRaw("OCGs", &ocgs);
      // OCGs may be one group's reference, an array, or a reference to an array. The group lookup
      // comes first, and only when it fails is the entry resolved and searched as a list. Unknown
      // groups are dropped, and if none remains hasGroups stays false.
      OptionalContentGroup* group = ocgs.isRef() ? findGroup(ocgs.getRefNum(), ocgs.getRefGen()) : nullptr;
      if (group) {
        membership->groups.push_back(group);
        membership->hasGroups = true;
      } else {
        PdfObject list;
        ocgs.fetch(xref, &list);
        for (int i = 0; list.isArray() && i < list.getArray()->getLength(); ++i) {
          PdfObject item;
          list.getArray()->getRaw(i, &item);
          OptionalContentGroup* found =
              item.isRef() ? findGroup(item.getRefNum(), item.getRefGen()) : nullptr;
          if (found) {
            membership->groups.push_back(found);
            membership->hasGroups = true;
          }
          item.release();
        }
        list.release();
      }
      ocgs.release();
    }
    ve.release();
    entry.release();
  } else if (resolved.isDictOfType("OCG")) {
    // A group the catalog does not list takes part in the states from now on.
    PdfRef ref = {num > 0 ? num : -1, num > 0 ? gen : -1};
    OptionalContentGroup* group = OptionalContentGroup::parse(ref, &resolved);
    if (group) {
      addGroup(group);
      membership = new OCMembership(ref.num, ref.gen);
      membership->groups.push_back(group);
      membership->hasGroups = true;
    }
  }
  resolved.release();
  return membership;
}

// Builds the expression tree, or answers null for a part that cannot be used. And and Or drop such
// operands and keep the rest, while Not fails with its operand: an And over group A and a broken
// Not becomes an And over A alone.
OCVisibilityExpr* OptionalContent::parseVisibilityExpr(PdfObject* object, int depth) {
  if (depth > maxDepth) {
    reportError(errSyntaxError, -1, "Loop detected in optional content visibility expression");
    return nullptr;
  }
  // The depth limit stops cycles, but a wide or repeatedly shared structure could still grow
  // enormously, so the number of nodes is limited too. Only the step to -1 reports; further calls
  // in the same parse fail silently.
  if (--nodeBudget < 0) {
    if (nodeBudget == -1)
      reportError(errSyntaxError, -1, "Optional content visibility expression is too large");
    return nullptr;
  }
  if (object->isRef()) {
    // Groups are recognised by reference before resolving, since the resolved dictionary no longer
    // tells which object it came from.
    OptionalContentGroup* group = findGroup(object->getRefNum(), object->getRefGen());
    if (group) return new OCVisibilityExpr(group);
  }
  PdfObject resolved;
  object->fetch(xref, &resolved);
  PdfArray* array = resolved.isArray() ? resolved.getArray() : nullptr;
  PdfObject opName;
  // If there is no array or it is empty, opName matches no operator and the last branch reports
  // it, so the operator branches can use array without a null check.
  if (array && array->getLength() > 0) array->get(0, &opName);
  OCVisibilityExpr* expr = nullptr;
  if (opName.isName("Not")) {
    if (array->getLength() == 2) {
      PdfObject operand;
      array->getRaw(1, &operand);
      OCVisibilityExpr* inner = parseVisibilityExpr(&operand, depth + 1);
      operand.release();
      if (inner) {
        expr = new OCVisibilityExpr(OCVisibilityExpr::opNot);
        expr->operands.push_back(inner);
      }
    } else {
      reportError(errSyntaxError, -1, "Invalid optional content visibility expression");
    }
  } else if (opName.isName("And") || opName.isName("Or")) {
    expr = new OCVisibilityExpr(opName.isName("And") ? OCVisibilityExpr::opAnd : OCVisibilityExpr::opOr);
    for (int i = 1; i < array->getLength(); ++i) {
      PdfObject operand;
      array->getRaw(i, &operand);
      OCVisibilityExpr* inner = parseVisibilityExpr(&operand, depth + 1);
      operand.release();
      if (inner) expr->operands.push_back(inner);
    }
    // An operator left without operands becomes null rather than a constant, so that its parent
    // drops it too.
    if (expr->operands.empty()) {
      delete expr;
      expr = nullptr;
    }
  } else {
    reportError(errSyntaxError, -1, "Invalid optional content visibility expression");
  }
  opName.release();
  resolved.release();
  return expr;
}

// Builds one node of the layer tree: a leaf for a known group, or a node with kids for an array.
// Other objects give null and are skipped by the parent.
OCDisplayNode* OptionalContent::parseDisplayNode(PdfObject* object, int depth) {
  if (depth > maxDepth) {
    reportError(errSyntaxError, -1, "Loop detected in optional content order");
    return nullptr;
  }
  if (--nodeBudget < 0) {
    if (nodeBudget == -1) reportError(errSyntaxError, -1, "Optional content order is too large");
    return nullptr;
  }
  if (object->isRef()) {
    OptionalContentGroup* group = findGroup(object->getRefNum(), object->getRefGen());
    if (group) {
      OCDisplayNode* node = new OCDisplayNode();
      node->label = group->name->copy();
      node->group = group;
      return node;
    }
  }
  PdfObject resolved;
  object->fetch(xref, &resolved);
  if (!resolved.isArray()) {
    resolved.release();
    return nullptr;
  }
  PdfArray* array = resolved.getArray();
  OCDisplayNode* node = new OCDisplayNode();
  int start = 0;
  if (array->getLength() > 0) {
    PdfObject first;
    array->get(0, &first);
    if (first.isString()) {
      node->label = first.getString()->copy();
      // A leading string is the array's label, so the kids start at the next element.
      start = 1;
    }
    first.release();
  }
  for (int i = start; i < array->getLength(); ++i) {
    PdfObject item;
    // Read raw so that the recursive call can still match the reference to a group.
    array->getRaw(i, &item);
    OCDisplayNode* kid = parseDisplayNode(&item, depth + 1);
    item.release();
    if (!kid) continue;
    // Labelled arrays and groups become kids of their own, as does an unlabelled array with no
    // entry before it. For A, [B C], D the node gets the kids A and D, and B and C move under A.
    if (kid->group || kid->label || node->kids.empty()) {
      node->kids.push_back(kid);
    } else {
      // An unlabelled array after an entry lists that entry's sub-layers.
      OCDisplayNode* previous = node->kids.back();
      previous->kids.insert(previous->kids.end(), kid->kids.begin(), kid->kids.end());
      // The moved kids now belong to the previous entry; without clearing the list, deleting this
      // node would delete them as well.
      kid->kids.clear();
      delete kid;
    }
  }
  resolved.release();
  return node;
}

// Runs the matching applications in their listed order, so a later one overrides an earlier one
// for a shared group. Groups that none of them lists keep their state.
void OptionalContent::applyUsageEvent(const char* event) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  for (OCUsageApplication* app : usageApplications)
    if (!app->event->compare(event)) app->apply();
}

void OptionalContent::resetStates() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  PdfObject properties;
  // Without groups or a readable properties dictionary the states stay as they are.
  if (!groups.empty() && lookupProperties(&properties)) {
    // Switching everything on first also undoes earlier usage events and covers groups added after
    // loading; then OFF is applied again from the document.
    for (OptionalContentGroup* group : groups) group->state = 1;
    PdfObject config, off;
    properties.getDict()->lookup("D", &config);
    if (config.isDict()) config.getDict()->lookup("OFF", &off);
    // If the configuration is not a dictionary, off is still empty and switchOff returns at once,
    // leaving the groups on.
    switchOff(&off, false);
    off.release();
    config.release();
  }
  properties.release();
}
