#include "book/pageturn/CPageTurnTool.h"

// Without the viewer's settings the turn reads a record of its own, with the compiled-in
// defaults until someone sets it.
kv::settings::ViewerPreferenceRecord& PageTurnPreferences() {
  static kv::settings::ViewerPreferenceRecord preferences;
  return preferences;
}
