// Check boxes, radio buttons and push buttons of the field model: states, export values,
// check styles and icons; the check marks drawn again when ZapfDingbats is missing.
#include <climits>
#include <cstring>
#include <memory>

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/Stream.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/annots/FormFieldAttr.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/appearance/AppearanceOps.h"
#include "forms/FormFieldModel.h"
#include "forms/FormModelLock.h"
#include "forms/FormWidgetEditor.h"
#include "writer/update/XPDUpdater.h"

namespace {

// The bit of an annotation's flag word that marks widgets the editor must not record.
const int unrecordedWidget = 4096;

// Null on either side counts as different, so a widget without an on state does not match any
// value.
bool sameName(const ByteString* a, const char* b) { return a && b && a->compare(b) == 0; }

}  // namespace

// Brings the widgets into line with V, which must be stored before the call. Widgets whose on
// state bears the name in V are switched on, the others off. If V is 2 and the on states are 1, 2
// and 2, the widgets become Off, 2 and 2. A missing V, or one that is Off, switches them all off.
void FormFieldModel::SwitchButtonWidgets(FormField* field, PdfDict* fieldDict) {
  ScopedObject v;
  lookupFieldAttr(fieldDict, nullptr, "V", &v);
  // Points into v, so v has to live until the loop is done.
  const char* state = v.isName() && strcmp(v.getName(), "Off") != 0 ? v.getName() : nullptr;
  for (PdfAnnot* widget : field->widgets) {
    PdfDict* widgetDict = editor->GetWritableWidget(widget);
    if (widgetDict) {
      std::unique_ptr<ByteString> on(widget->getStateName(false));
      const char* wanted = state && sameName(on.get(), state) ? state : "Off";
      // A widget already in the wanted state is not set again.
      if (!sameName(widget->stateName, wanted)) widget->setState(widgetDict, wanted);
    }
    // Widgets with this flag bit are switched like the others but not recorded. The record is made
    // after the state was set.
    if (!(widget->flags & unrecordedWidget)) editor->RecordAnnotChange(widget);
  }
}

// Returns 0 only when the request cannot be carried out. A push button has no state, so the call
// succeeds without doing anything, as does switching off a radio button.
int FormFieldModel::SetButtonState(int i, int w, int on) {
  FormField* field = GetField(i);
  PdfAnnot* widget = field ? field->GetWidget(w) : nullptr;
  if (!widget || !field->isType("Btn") || !editor) return 0;
  if (field->IsPushButton()) return 1;
  // A radio button is switched off only by switching another one on.
  if (field->IsRadio() && on <= 0) return 1;
  FormModelLock lock(document);
  PdfDict* dict = WritableFieldDict(field);
  if (!dict) return 0;
  // When the widget has no name for its on state, V is removed further down, and the field ends up
  // switched off.
  std::unique_ptr<ByteString> name(on > 0 ? widget->getStateName(false) : new ByteString("Off"));
  if (name && name->length > 0) {
    ScopedObject v;
    lookupFieldAttr(dict, nullptr, "V", &v);
    // An unchanged V is not written again.
    if (!v.isName() || strcmp(v.getName(), name->data) != 0) {
      PdfObject value;
      dict->set("V", value.makeName(name->data));
    }
  } else {
    dict->remove("V");
  }
  // Also done when V stayed the same, because the widgets may still disagree with it.
  SwitchButtonWidgets(field, dict);
  return 1;
}

// With an Opt array, the name of the on state can be a number that points into the options. In a
// plain list the name 3 picks entry 3; with pairs it picks entry 6, since each pair takes two
// places. A name that is not a number, or one beyond the list, is returned itself. The caller owns
// the result.
ByteString* FormFieldModel::GetWidgetExportValue(int i, int w) {
  FormField* field = GetField(i);
  PdfAnnot* widget = field ? field->GetWidget(w) : nullptr;
  if (!widget || !field->isType("Btn")) return nullptr;
  FormModelLock lock(document);
  std::unique_ptr<ByteString> on(widget->getStateName(false));
  if (!on) return nullptr;
  if (field->optionKind != formOptionsNone && on->length > 0) {
    long long index = 0;
    bool digits = true;
    for (int k = 0; k < on->length && digits; ++k) {
      char c = on->data[k];
      // The limit is tested before the next multiplication. An index of at most 2147483647 grows
      // to 21474836479 at the most, which still fits a long long, and the digit after that ends
      // the loop.
      digits = c >= '0' && c <= '9' && index <= INT_MAX;
      index = index * 10 + (c - '0');
    }
    if (field->optionKind == formOptionsPairs) index *= 2;
    // A character that is no digit has also gone into index by now, so digits must be tested along
    // with the range.
    if (digits && index >= 0 && index < (long long)field->options.size())
      return field->options[(size_t)index]->copy();
  }
  // Hands the string over to the caller; a plain get would leave it to be freed on return.
  return on.release();
}

int FormFieldModel::IsWidgetOn(int i, int w) {
  FormField* field = GetField(i);
  PdfAnnot* widget = field ? field->GetWidget(w) : nullptr;
  if (!widget || !field->isType("Btn")) return 0;
  FormModelLock lock(document);
  ScopedObject dict, as;
  if (!FetchWidgetDict(widget, &dict)) return 0;
  // Reads the state from the widget's dictionary and not from the annotation's stateName. A
  // missing AS counts as off.
  dict.getDict()->lookup("AS", &as);
  return as.isName() && strcmp(as.getName(), "Off") != 0 ? 1 : 0;
}

int FormFieldModel::GetWidgetCheckStyle(int i, int w) {
  FormField* field = GetField(i);
  PdfAnnot* widget = field ? field->GetWidget(w) : nullptr;
  if (!widget || !field->isType("Btn")) return 0;
  FormModelLock lock(document);
  int style = widget->getCheckStyle();
  // Without a caption a radio button shows its dot and a check box its check.
  if (style < 0) return field->IsRadio() ? 2 : 1;
  return style;
}

// Accepts push buttons only. An object number of 0 or less takes the icon away, which is how
// ClearButtonIcon uses it.
int FormFieldModel::SetButtonIcon(int i, int w, int imageObjNum) {
  FormField* field = GetField(i);
  PdfAnnot* widget = field ? field->GetWidget(w) : nullptr;
  if (!widget || !document || !document->isOk() || !updater || !editor) return 0;
  if (!field->isType("Btn") || !field->IsPushButton()) return 0;
  FormModelLock lock(document);
  if (widget->getCaptionPosition() == 0) {
    // A button that showed only its caption shows only its icon from now on.
    if (PdfDict* widgetDict = editor->GetWritableWidget(widget)) {
      ScopedObject mk;
      widgetDict->lookup("MK", &mk);
      if (!mk.isDict()) {
        // What the lookup found is let go before the same holder receives a new dictionary.
        mk.release();
        mk.makeDict(document->getXRef());
      }
      PdfObject tp;
      // In MK, a TP of 0 shows the caption only and 1 the icon only.
      mk.getDict()->set("TP", tp.makeInt(1));
      PdfObject entry;
      mk.copyTo(&entry);
      // Set again even if MK was there before, so that a dictionary just made here gets into the
      // widget too.
      widgetDict->set("MK", &entry);
    }
  }
  if (imageObjNum <= 0) return editor->SetWidgetImage(widget, nullptr);
  // The table names the object: one of the file, or one the writer made since (an image chosen
  // for the button has no entry in the file's table).
  ScopedObject image;
  document->getXRef()->makeRef(imageObjNum, -1, &image);
  return editor->SetWidgetImage(widget, &image);
}

int FormFieldModel::ClearButtonIcon(int i, int w) { return SetButtonIcon(i, w, 0); }

// Takes the Off and on appearances of check boxes and radio buttons from the file, but draws the
// on mark anew when it uses a font. Load calls this only after a list was built, so fields is not
// tested here.
void FormFieldModel::RedrawButtonMarks() {
  ScopedObject acroFormHolder;
  PdfDict* acroForm = AcroForm(&acroFormHolder);
  for (int i = 0; i < fields->GetCount(); ++i) {
    FormField* field = fields->Get(i);
    if (!field->IsStateButton()) continue;
    for (PdfAnnot* widget : field->widgets) {
      ScopedObject dict, ap, normal;
      if (!FetchWidgetDict(widget, &dict)) continue;
      PdfDict* widgetDict = dict.getDict();
      widgetDict->lookup("AP", &ap);
      if (ap.isDict()) ap.getDict()->lookup("N", &normal);
      // A widget whose normal appearance is missing or a single stream has no states to choose
      // from and is left alone.
      if (!normal.isDict()) continue;
      bool offDone = false, onDone = false;
      PdfDict* states = normal.getDict();
      // Ends once Off and one other state were handled. The first key other than Off is taken as
      // the on state, and further ones are skipped.
      for (int k = 0; k < states->getLength() && !(offDone && onDone); ++k) {
        bool isOff = strcmp(states->getKey(k), "Off") == 0;
        if (isOff ? offDone : onDone) continue;
        ScopedObject raw, value;
        states->getValueRaw(k, &raw);
        if (isOff) {
          // The cached form was made from the old appearance, so it is dropped whenever an
          // appearance is replaced.
          widget->dropCachedForm();
          widget->offAppearance.release();
          // The raw entry is taken, so a reference stays a reference.
          raw.copyTo(&widget->offAppearance);
          offDone = true;
          continue;
        }
        states->getValue(k, &value);
        bool namesFont = false;
        if (value.isStream() && value.getStream()->getDictionary()) {
          ScopedObject resources, fonts;
          value.getStream()->getDictionary()->lookup("Resources", &resources);
          if (resources.isDict()) resources.getDict()->lookup("Font", &fonts);
          // Any entry under Font is enough: the fonts are not looked at one by one.
          namesFont = fonts.isDict() && fonts.getDict()->getLength() > 0;
        }
        widget->dropCachedForm();
        if (namesFont) {
          // Its mark is a glyph of a font this machine lacks: drawn again as paths.
          widget->generateFieldAppearance(widgetDict, widgetDict, acroForm, updater, 1);
        } else {
          // A mark that names no font can be shown as it is, so the file's own appearance is used.
          widget->onAppearance.release();
          raw.copyTo(&widget->onAppearance);
        }
        onDone = true;
      }
      // The appearance now shown must be chosen again, since the ones it could come from may have
      // been replaced. If AS names the on state, the on appearance is used, otherwise Off. Where
      // the chosen one was not found above, the current appearance stays.
      std::unique_ptr<ByteString> on(widget->getStateName(false));
      ScopedObject as;
      widgetDict->lookup("AS", &as);
      widget->dropCachedForm();
      if (on && as.isName() && on->compare(as.getName()) == 0) {
        if (onDone) {
          widget->appearance.release();
          widget->onAppearance.copyTo(&widget->appearance);
        }
      } else if (offDone) {
        widget->appearance.release();
        widget->offAppearance.copyTo(&widget->appearance);
      }
    }
  }
}
