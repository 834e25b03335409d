// The editor's appearances: rebuilt by kind after every edit and stored under /AP as writer
// objects, and the stored states shown by name.
#include <cstring>

#include "annotations/editor/CPDFAnnotEditor.h"
#include "annotations/editor/EditorObjects.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/annots/FormFieldAttr.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/appearance/AppearanceOps.h"
#include "writer/fullsave/XTavroWriter.h"
#include "writer/objects/XPDObj.h"

namespace {

// /Ff bit position 17, which the PDF standard gives to push buttons; a /Btn field without it is a
// check box or radio button and keeps one appearance per state.
const int pushButtonBit = 0x10000;

// Whether the widget's inherited field type is a button.
bool isButtonField(PdfDict* dict, PdfDict* acroForm, bool* pushButton) {
  ScopedObject ft, ff;
  // Both entries are looked up through the field attributes, since a widget may inherit them from
  // its parent field or the form. pushButton is filled in whatever the type is, so it only means
  // something when the result is true.
  lookupFieldAttr(dict, acroForm, "FT", &ft);
  lookupFieldAttr(dict, acroForm, "Ff", &ff);
  *pushButton = ff.isInt() && (ff.getInt() & pushButtonBit);
  return ft.isName("Btn");
}

// /AP of the dictionary as a dictionary of its own (a new one when it is none).
void appearanceDict(CrossRefTable* xref, PdfDict* dict, PdfObject* out) {
  // A dictionary made here is not yet attached to dict, so callers must put it back with
  // storeEntry once they have filled it.
  dict->lookup("AP", out);
  if (!out->isDict()) {
    out->release();
    out->makeDict(xref);
  }
}

void storeEntry(PdfDict* dict, const char* key, const PdfObject& value) {
  // The entry gets a copy, so the caller can go on using its own object after the call.
  PdfObject copy;
  value.copyTo(&copy);
  dict->set(key, &copy);
}

// Forgets the cached object of a reference (a held object: of its source).
void dropCachedLink(CrossRefTable* xref, const PdfObject& link) {
  PdfRef ref;
  // Generations below zero are skipped: they mark annotations held by writer objects, as
  // AddAnnotToPage sets them.
  if (isObjectLink(link) && link.getSourceRef(&ref) && ref.gen >= 0) xref->dropCachedObject(ref);
}

}  // namespace

// Resolves one of the annotation's three appearance slots: 1 is the on state, 0 the off state, any
// other value the current appearance. The result stays null for a missing annotation, an empty
// slot, or a writer object that has no value yet.
PdfObject* CPDFAnnotEditor::GetAnnotAppearanceObject(PdfAnnot* annot, PdfObject* out, int which) {
  out->makeNull();
  if (!annot) return out;
  const PdfObject& slot = which == 1   ? annot->onAppearance
                          : which == 0 ? annot->offAppearance
                                       : annot->appearance;
  if (slot.isRef()) {
    if (document) slot.fetch(document->getXRef(), out);
  } else if (slot.isXPDObj()) {
    XPDObj* held = slot.getXPDObj();
    if (held && held->value) held->value->copyTo(out);
  } else if (!slot.isNone()) {
    slot.copyTo(out);
  }
  return out;
}

// Stores the annotation's current appearance under one /AP key. A stream already named there is
// overwritten through its writer object, so the link in /AP stays as it is; otherwise a new object
// is made and linked. With /AP {N 5 0 R} and state "N0", nothing is found, so a new object is
// added beside N. Returns 1 when stored, 0 when there was nothing to store.
int CPDFAnnotEditor::StoreAppearanceStream(PdfAnnot* annot, PdfDict* dict, const char* state,
                                           bool replaceForm, bool stampModified) {
  // Nothing generated, nothing to store: an empty object would hide what /AP had.
  if (!annot || !dict || !state || !writer || annot->appearance.isNone()) return 0;
  ScopedObject ap, existing;
  dict->lookup("AP", &ap);
  // The raw lookup keeps the link itself, which is needed to find the object behind it.
  if (ap.isDict()) ap.getDict()->lookupRaw(state, &existing);
  XPDObj* target = nullptr;
  if (namesStream(document->getXRef(), existing)) {
    if (replaceForm) annot->replaceAppearanceForm(dict, state);
    // The cached copy still has the old stream; it is dropped so that later lookups do not return
    // it once the object gets its new value.
    dropCachedLink(document->getXRef(), existing);
    target = writer->getObjectForRef(&existing);
  }
  if (!target) {
    target = writer->newObject();
    // The dictionary may be the annotation's writable copy or the caller's: /M goes to the
    // writable one when asked.
    if (stampModified) GetAnnotDict(annot, true);
    ScopedObject apDict;
    // Starting from the present /AP keeps its other states when this one is added.
    appearanceDict(document->getXRef(), dict, &apDict);
    PdfObject link;
    apDict.getDict()->set(state, link.makeXPDObj(target));
    storeEntry(dict, "AP", apDict);
  }
  PdfObject value;
  GetAnnotAppearanceObject(annot, &value, -1);
  target->setValue(&value);
  return 1;
}

// Stores a freshly generated appearance as /N for any kind of annotation, not just widgets. A slot
// that is a reference already points at a stored object, so there is nothing new to write.
int CPDFAnnotEditor::UpdateWidgetAppearance(PdfAnnot* annot, PdfDict* dict, bool stampModified) {
  if (!annot || (annot->flags & annotFlagPopupOrReply) || annot->appearance.isRef()) return 0;
  if (annot->appearance.isNone()) return 0;
  if (annot->isSubtype("Widget")) {
    ScopedObject acroFormHolder;
    bool push = false;
    // Check boxes and radio buttons keep a dictionary of states under /N, which a single stream
    // would replace; rebuildTwoStateButton handles them.
    if (isButtonField(dict, acroFormDict(&acroFormHolder), &push) && !push) return 0;
  }
  return StoreAppearanceStream(annot, dict, "N", true, stampModified);
}

// Draws both states of a check box or radio button and rebuilds /AP as {N {on, Off}}. Each drawing
// is copied out before the next one starts. The on state takes the name the annotation reports, or
// "Yes" when it has none.
int CPDFAnnotEditor::rebuildTwoStateButton(PdfAnnot* annot, PdfDict* dict, PdfDict* acroForm) {
  ScopedObject onForm, offForm;
  annot->generateFieldAppearance(dict, dict, acroForm, updater, 1);
  GetAnnotAppearanceObject(annot, &onForm, 1);
  annot->generateFieldAppearance(dict, dict, acroForm, updater, 0);
  GetAnnotAppearanceObject(annot, &offForm, 0);
  // Nothing drawn: the states stay as they are rather than becoming empty objects.
  if (!onForm.isStream() || !offForm.isStream()) return 0;
  ByteString* onName = annot->getStateName(false);
  const char* on = onName ? onName->data : "Yes";
  ScopedObject ap, normal, onRaw, offRaw;
  dict->lookup("AP", &ap);
  if (ap.isDict()) ap.getDict()->lookup("N", &normal);
  // /N may also be a plain stream; then there are no states to reuse and both get new objects.
  if (normal.isDict()) {
    normal.getDict()->lookupRaw(on, &onRaw);
    normal.getDict()->lookupRaw("Off", &offRaw);
  }
  CrossRefTable* xref = document->getXRef();
  XPDObj* onObj = namesStream(xref, onRaw) ? writer->getObjectForRef(&onRaw) : nullptr;
  XPDObj* offObj = namesStream(xref, offRaw) ? writer->getObjectForRef(&offRaw) : nullptr;
  // When both names lead to one object, Off gets its own; otherwise the second setValue would
  // overwrite the on drawing.
  if (offObj == onObj) offObj = nullptr;
  if (!onObj) onObj = writer->newObject();
  if (!offObj) offObj = writer->newObject();
  onObj->setValue(&onForm);
  offObj->setValue(&offForm);
  ScopedObject newAp, newNormal;
  // /AP is built from nothing, so only /N is left in it afterwards; earlier /R and /D entries are
  // not carried over.
  newAp.makeDict(xref);
  newNormal.makeDict(xref);
  PdfObject link;
  newNormal.getDict()->set(on, link.makeXPDObj(onObj));
  newNormal.getDict()->set("Off", link.makeXPDObj(offObj));
  storeEntry(newAp.getDict(), "N", newNormal);
  storeEntry(dict, "AP", newAp);
  ByteString* shown = annot->getStateName(true);
  // With on "Yes" and a current state "Off" the off object is shown, and also when there is no
  // current state. The pointer on may lie inside onName, so onName can only be deleted after this
  // comparison.
  bool showsOn = shown && !strcmp(shown->data, on);
  delete shown;
  delete onName;
  annot->dropCachedForm();
  annot->appearance.release();
  annot->appearance.makeXPDObj(showsOn ? onObj : offObj);
  return 1;
}

// Works in two passes: the first draws the "R" appearance and shares it among /RO, /AP /R and /AP
// /D, the second draws the normal one for /N. The normal pass must come last, because
// UpdateWidgetAppearance stores whatever the annotation holds at that moment.
int CPDFAnnotEditor::rebuildRedact(PdfAnnot* annot, PdfDict* dict, PdfDict* acroForm, bool refit,
                                   int rotation) {
  ScopedObject ro, ap, rollover;
  dict->lookupRaw("RO", &ro);
  dict->lookup("AP", &ap);
  // Looks for an object to reuse in /RO first, then in /AP /R, then in /AP /D.
  if (!isObjectLink(ro) && ap.isDict()) {
    ap.getDict()->lookupRaw("R", &rollover);
    if (!isObjectLink(rollover)) {
      rollover.release();
      ap.getDict()->lookupRaw("D", &rollover);
    }
  }
  const PdfObject& found = isObjectLink(ro) ? ro : rollover;
  XPDObj* target = namesStream(document->getXRef(), found) ? writer->getObjectForRef(&found) : nullptr;
  if (!target) target = writer->newObject();
  annot->generateAppearance(dict, acroForm, refit, updater, rotation, "R");
  PdfObject value;
  // Taken out now, since the second generateAppearance below replaces the annotation's appearance.
  GetAnnotAppearanceObject(annot, &value, -1);
  target->setValue(&value);
  ScopedObject apDict;
  appearanceDict(document->getXRef(), dict, &apDict);
  PdfObject link;
  // All three entries link to the same writer object, so a later change to it shows in each of
  // them.
  apDict.getDict()->set("R", link.makeXPDObj(target));
  apDict.getDict()->set("D", link.makeXPDObj(target));
  storeEntry(dict, "AP", apDict);
  dict->set("RO", link.makeXPDObj(target));
  annot->generateAppearance(dict, acroForm, refit, updater, rotation, nullptr);
  return UpdateWidgetAppearance(annot, dict, true);
}

// Keeps two drawings, N0 for the hidden state and N1 for the visible one, and links /N to the one
// that applies. The choice follows /CA: zero or less is hidden, and a missing /CA counts as 1.
int CPDFAnnotEditor::rebuildToggleLayer(PdfAnnot* annot, PdfDict* dict, PdfDict* acroForm, bool refit,
                                        int rotation) {
  ScopedObject ca;
  dict->lookup("CA", &ca);
  double opacity = ca.isNum() ? ca.getNum() : 1;
  bool hidden = opacity <= 0;
  PdfObject v;
  // The state not shown first, drawn as it looks when shown; then the shown one.
  dict->set("CA", v.makeReal(hidden ? 1.0 : 0.0));
  annot->generateAppearance(dict, acroForm, refit, updater, rotation, nullptr);
  StoreAppearanceStream(annot, dict, hidden ? "N1" : "N0", false, true);
  const char* finalState = hidden ? "N0" : "N1";
  dict->set("CA", v.makeReal(hidden ? 0.0 : opacity));
  annot->generateAppearance(dict, acroForm, refit, updater, rotation, nullptr);
  int result = StoreAppearanceStream(annot, dict, finalState, false, true);
  ScopedObject ap, shown;
  // Read again, because storing the two states may have put a new dictionary under /AP.
  dict->lookup("AP", &ap);
  if (ap.isDict()) ap.getDict()->lookupRaw(finalState, &shown);
  if (namesStream(document->getXRef(), shown)) {
    annot->dropCachedForm();
    annot->appearance.release();
    shown.copyTo(&annot->appearance);
    // /N gets the very link of the final state; SetAppearanceStateByName recognises the pair by
    // this equality.
    storeEntry(ap.getDict(), "N", shown);
    storeEntry(dict, "AP", ap);
    return 1;
  }
  if (result < 1) result = StoreAppearanceStream(annot, dict, "N", false, true);
  return result;
}

int CPDFAnnotEditor::rebuildScreen(PdfAnnot* annot, PdfDict* dict, PdfDict* acroForm, bool refit,
                                   int rotation) {
  ScopedObject poster;
  dict->lookup("TAVRO_SCREEN_TOGGLE_POSTER", &poster);
  if (!(poster.isBool() && poster.getBool())) {
    annot->generateAppearance(dict, acroForm, refit, updater, rotation, nullptr);
    return UpdateWidgetAppearance(annot, dict, true);
  }
  ScopedObject mk, icon, second;
  dict->lookup("MK", &mk);
  if (!mk.isDict()) return 0;
  mk.getDict()->lookupRaw("I", &icon);
  mk.getDict()->lookupRaw("I1", &second);
  // The drawing is made from /MK /I, so the wanted icon is put there first; one that is not a link
  // takes the entry out.
  auto showIcon = [&](const PdfObject& which) {
    if (isObjectLink(which))
      storeEntry(mk.getDict(), "I", which);
    else
      mk.getDict()->remove("I");
    storeEntry(dict, "MK", mk);
  };
  showIcon(second);
  annot->generateAppearance(dict, acroForm, refit, updater, rotation, nullptr);
  StoreAppearanceStream(annot, dict, "N1", false, true);
  // The main icon goes last, so that /MK /I ends up with its own link again after the swap.
  showIcon(icon);
  annot->generateAppearance(dict, acroForm, refit, updater, rotation, nullptr);
  int result = StoreAppearanceStream(annot, dict, "N", false, true);
  // If another state, such as N1, was chosen by name, the annotation goes back to showing it; /AP
  // itself is not changed.
  if (annot->appearanceName && strcmp(annot->appearanceName->data, "N") != 0) {
    ScopedObject ap, state;
    dict->lookup("AP", &ap);
    if (ap.isDict()) ap.getDict()->lookupRaw(annot->appearanceName->data, &state);
    if (isObjectLink(state)) {
      annot->dropCachedForm();
      annot->appearance.release();
      state.copyTo(&annot->appearance);
    }
  }
  return result;
}

// Chooses the rebuild by kind. The order of the tests matters: a widget or redaction is handled as
// such even with the toggle flag, while a Screen with that flag is treated as a toggle layer.
int CPDFAnnotEditor::RebuildAppearance(PdfAnnot* annot, PdfDict* dict, bool refit) {
  if (!annot || !dict) return 0;
  // Recorded before the writer check, so the change is noted even when nothing can be rebuilt, and
  // again at the end once the new appearance is in place.
  RecordAnnotChange(annot, false);
  if (!writer || !document) return 0;
  ScopedObject acroFormHolder;
  PdfDict* acroForm = acroFormDict(&acroFormHolder);
  int rotation = pageRotation(annot->pageNum);
  int result = 0;
  if (annot->isSubtype("Widget")) {
    bool push = false;
    if (isButtonField(dict, acroForm, &push) && !push) {
      result = rebuildTwoStateButton(annot, dict, acroForm);
    } else {
      annot->generateFieldAppearance(dict, dict, acroForm, updater, -1);
      result = UpdateWidgetAppearance(annot, dict, true);
    }
  } else if (annot->isSubtype("Redact")) {
    result = rebuildRedact(annot, dict, acroForm, refit, rotation);
  } else if (annot->flags & annotFlagToggleLayer) {
    result = rebuildToggleLayer(annot, dict, acroForm, refit, rotation);
  } else if (annot->isSubtype("Screen")) {
    result = rebuildScreen(annot, dict, acroForm, refit, rotation);
  } else {
    annot->generateAppearance(dict, acroForm, refit, updater, rotation, nullptr);
    result = UpdateWidgetAppearance(annot, dict, true);
  }
  RecordAnnotChange(annot, false);
  return result;
}

// Shows a stored state, looked up in /AP by its name. With build set, a missing state is first
// generated by a full rebuild and then looked up again. Returns 1 only if the name leads to a
// stream; otherwise the shown state's name stays as it was.
int CPDFAnnotEditor::SetAppearanceStateByName(int index, const char* state, bool build) {
  PdfAnnot* a = annotAt(index);
  if (!a || !state || !*state) return 0;
  document->lock();
  ScopedObject dict, ap, chosen;
  fetchAnnotDict(a, &dict);
  if (dict.isDict()) dict.getDict()->lookup("AP", &ap);
  bool toggle = build && (a->flags & annotFlagToggleLayer);
  if (ap.isDict()) {
    ScopedObject n, n0, n1;
    ap.getDict()->lookupRaw("N", &n);
    ap.getDict()->lookupRaw("N0", &n0);
    ap.getDict()->lookupRaw("N1", &n1);
    // The shape rebuildToggleLayer leaves behind: three links, with N equal to N0 or N1. In that
    // case only the names N0 and N1 are accepted from the existing /AP.
    bool pairs = isObjectLink(n) && isObjectLink(n0) && isObjectLink(n1) &&
                 (sameLinkedObject(n, n0) || sameLinkedObject(n, n1));
    if (toggle && pairs) {
      if (!strcmp(state, "N0")) n0.copyTo(&chosen);
      if (!strcmp(state, "N1")) n1.copyTo(&chosen);
    } else {
      ap.getDict()->lookupRaw(state, &chosen);
    }
  }
  if (build && !chosen.isRef() && !chosen.isXPDObj()) {
    if (PdfDict* writable = writableDict(a, true)) {
      RebuildAppearance(a, writable, false);
      ScopedObject rebuilt;
      chosen.release();
      writable->lookup("AP", &rebuilt);
      if (rebuilt.isDict()) rebuilt.getDict()->lookupRaw(state, &chosen);
    }
  }
  int result = 0;
  if (namesStream(document->getXRef(), chosen)) {
    a->dropCachedForm();
    a->appearance.release();
    chosen.copyTo(&a->appearance);
    // The name is kept because rebuildScreen uses it to return to this state after a later
    // rebuild.
    a->setAppearanceName(state);
    RecordAnnotChange(a, false);
    result = 1;
  }
  document->unlock();
  return result;
}
