/*
 * Reads a usage application dictionary and applies it to optional-content groups. parse stores the
 * event name, the categories and pointers to those listed groups that are already known; apply
 * then computes a fresh state for each from its usage settings. The caller picks the applications
 * whose event matches, since apply does not check it.
 */
#include "engine/content/graphics/OCUsageApplication.h"

#include "engine/content/graphics/OptionalContentGroup.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"

OCUsageApplication::~OCUsageApplication() {
  delete event;
  for (ByteString* category : categories) delete category;
}

OCUsageApplication* OCUsageApplication::parse(PdfDict* dict,
                                              const std::vector<OptionalContentGroup*>& known) {
  PdfObject event;
  dict->lookup("Event", &event);
  if (!event.isName()) {
    reportError(errSyntaxError, -1, "Missing or invalid Event in OC Usage Application Dictionary");
    event.release();
    return nullptr;
  }
  OCUsageApplication* app = new OCUsageApplication();
  app->event = new ByteString(event.getName());
  event.release();
  PdfObject list;
  dict->lookup("Category", &list);
  if (list.isArray()) {
    for (int i = 0; i < list.getArray()->getLength(); ++i) {
      PdfObject item;
      list.getArray()->get(i, &item);
      if (item.isName()) app->categories.push_back(new ByteString(item.getName()));
      item.release();
    }
  } else if (list.isName()) {
    // A single name is accepted in place of an array and gives a list of one category.
    app->categories.push_back(new ByteString(list.getName()));
  }
  list.release();
  dict->lookup("OCGs", &list);
  if (list.isArray()) {
    for (int i = 0; i < list.getArray()->getLength(); ++i) {
      PdfObject item;
      // The raw element is needed because groups are matched by object and generation number;
      // direct objects and unknown references are skipped.
      list.getArray()->getRaw(i, &item);
      if (item.isRef()) {
        for (OptionalContentGroup* group : known) {
          if (group->matches(item.getRefNum(), item.getRefGen())) {
            app->appGroups.push_back(group);
            break;
          }
        }
      }
      item.release();
    }
  }
  list.release();
  return app;
}

void OCUsageApplication::apply() const {
  for (OptionalContentGroup* group : appGroups) {
    // Each group starts on whatever its former state, so an empty category list switches it on.
    // The loop stops at the first category that turns it off: with View on and Print off the state
    // becomes 0, and with View off Print is not looked at.
    bool on = true;
    for (size_t i = 0; on && i < categories.size(); ++i) {
      const ByteString* category = categories[i];
      int usage = -1;
      if (!category->compare("View")) {
        usage = group->viewState;
      } else if (!category->compare("Print")) {
        usage = group->printState;
      } else if (!category->compare("Export")) {
        usage = group->exportState;
      } else if (!category->compare("Zoom") || !category->compare("User") || !category->compare("Language")) {
        // These categories have no say here, so the result of the others stands.
        continue;
      } else {
        // A category this viewer cannot judge hides the group rather than guessing.
        on = false;
        continue;
      }
      // Any other usage value expresses no preference and leaves the result unchanged.
      if (usage == OptionalContentGroup::usageOn)
        on = true;
      else if (usage == OptionalContentGroup::usageOff)
        on = false;
    }
    group->state = on ? 1 : 0;
  }
}
