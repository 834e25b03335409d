/*
 * Builds a layer object from its resolved dictionary. parse refuses a dictionary without a Name
 * string before it allocates anything, then gives the constructor its own copy of the name and
 * fills the three usage states from the sub-dictionaries of Usage. A new group starts switched on,
 * and nothing here changes that.
 */
#include "engine/content/graphics/OptionalContentGroup.h"

#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfDict.h"

OptionalContentGroup::OptionalContentGroup(PdfRef ref, ByteString* nameA)
    : refNum(ref.num),
      refGen(ref.gen),
      name(nameA),
      viewState(usageNotGiven),
      printState(usageNotGiven),
      exportState(usageNotGiven),
      state(1) {}

OptionalContentGroup::~OptionalContentGroup() { delete name; }

// The state a usage sub-dictionary gives: ON is on, any other name off, anything else none.
static int usageState(PdfDict* usage, const char* key, const char* stateKey) {
  PdfObject sub, value;
  usage->lookup(key, &sub);
  int result = OptionalContentGroup::usageNotGiven;
  if (sub.isDict()) {
    sub.getDict()->lookup(stateKey, &value);
    if (value.isName())
      result = value.isName("ON") ? OptionalContentGroup::usageOn : OptionalContentGroup::usageOff;
    // value is fetched only inside this branch, while sub is released on both paths.
    value.release();
  }
  sub.release();
  return result;
}

OptionalContentGroup* OptionalContentGroup::parse(PdfRef ref, PdfObject* resolved) {
  if (!resolved->isDict()) return nullptr;
  PdfDict* dict = resolved->getDict();
  PdfObject name;
  dict->lookup("Name", &name);
  if (!name.isString()) {
    reportError(errSyntaxError, -1, "Missing or invalid Name in OCG");
    name.release();
    return nullptr;
  }
  // The copy outlives the name object released next; the group's destructor deletes it.
  OptionalContentGroup* group = new OptionalContentGroup(ref, name.getString()->copy());
  name.release();
  PdfObject usage;
  dict->lookup("Usage", &usage);
  // Without a Usage dictionary the constructor's usageNotGiven stays in all three states.
  if (usage.isDict()) {
    group->viewState = usageState(usage.getDict(), "View", "ViewState");
    group->printState = usageState(usage.getDict(), "Print", "PrintState");
    group->exportState = usageState(usage.getDict(), "Export", "ExportState");
  }
  usage.release();
  return group;
}
