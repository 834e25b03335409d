// The widget layer's in-place editors: a text editor, a drop-down box or a list laid over the
// focused text or choice widget, styled from the widget's appearance, committed into the field.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "annotations/editor/CPDFAnnotEditor.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/appearance/AppearanceOps.h"
#include "engine/document/forms/AnnotValueFormat.h"
#include "engine/document/links/LinkAction.h"
#include "forms/CLayerWidget.h"
#include "forms/FormField.h"
#include "forms/FormFieldModel.h"
#include "layers/textbox/TB_Combo.h"
#include "layers/textbox/TB_Edit.h"
#include "layers/textbox/TB_List.h"

namespace {

// Bits of a PDF form field's flags word, where bit n has the value 1 << (n - 1): the combo bit is
// bit 18, so 0x20000.
const int kFieldReadOnly = 1;
const int kFieldMultiLine = 4096;
const int kFieldPassword = 8192;
const int kChoiceCombo = 0x20000;
const int kChoiceEdit = 0x40000;
const int kChoiceMultiSelect = 0x200000;

// Null gives an empty string. On Windows wchar_t is 16 bits wide, so the cast loses nothing and a
// surrogate pair passes through as two units.
std::u16string toU16(const wchar_t* s) {
  std::u16string out;
  if (s)
    for (; *s; ++s) out.push_back((char16_t)*s);
  return out;
}

// Takes ownership of pdfText: the string and its wide copy are both freed on return, so the caller
// must hand over a value it owns and not touch it again.
std::u16string textOf(ByteString* pdfText) {
  std::unique_ptr<ByteString> owned(pdfText);
  std::unique_ptr<wchar_t[]> wide(pdfTextToNewWide(owned.get()));
  return toU16(wide.get());
}

// A colour array of MK (gray, RGB or CMYK) as a COLORREF; false when absent or empty.
bool colourOf(PdfDict* mk, const char* key, COLORREF* out) {
  if (!mk) return false;
  ScopedObject array;
  mk->lookup(key, &array);
  if (!array.isArray()) return false;
  PdfArray* a = array.getArray();
  double c[4] = {0, 0, 0, 0};
  // Entries past the fourth are ignored, so an array of five is read as CMYK.
  int n = std::min(a->getLength(), 4);
  for (int i = 0; i < n; ++i) {
    ScopedObject v;
    a->get(i, &v);
    double d = v.isNum() ? v.getNum() : 0;
    // A non-numeric or non-finite entry counts as 0 and the rest are held to 0..1, which keeps
    // each RGB part below within 0..255.
    c[i] = std::isfinite(d) ? std::clamp(d, 0.0, 1.0) : 0;
  }
  double r, g, b;
  if (n == 1) {
    r = g = b = c[0];
  } else if (n == 3) {
    r = c[0], g = c[1], b = c[2];
  } else if (n == 4) {
    // Each ink darkens its own light and black darkens all three: 0, 1, 1, 0 gives r = 1, g = 0, b
    // = 0, so RGB(255, 0, 0). With black at 0.5 instead, r is 0.5 and rounds to 128.
    r = (1 - c[0]) * (1 - c[3]), g = (1 - c[1]) * (1 - c[3]), b = (1 - c[2]) * (1 - c[3]);
  } else {
    // An empty array or one of two entries is no colour, and out keeps its former value.
    return false;
  }
  *out = RGB((int)(r * 255 + 0.5), (int)(g * 255 + 0.5), (int)(b * 255 + 0.5));
  return true;
}

TB_FontDesc editorFont(int height) {
  TB_FontDesc f;
  f.face = u"KoPub돋움체 Medium";
  f.height = height;
  f.weight = 400;
  return f;
}

}  // namespace

// Returns 1 when an editor was shown. The widget's look is read under the page lock, the lock is
// let go, and only then is the editor window placed and filled. A field that is neither text nor
// choice gets no editor but still runs its "Fo" action; the early returns skip that action as
// well.
int CLayerWidget::BuildInPlaceEditor(int objNum) {
  if (!book || !model || !annotEditor || !host || !host->m_hWnd) return 0;
  const int field = model->FindFieldByWidget(objNum);
  if (field < 0) return 0;
  WidgetSpot spot;
  if (!Locate(objNum, &spot)) return 0;
  FormField* record = model->GetField(field);
  const bool text = record && record->isType("Tx"), choice = record && record->isType("Ch");
  int shown = 0;
  if (text || choice) {
    const int ff = model->GetFieldFlags(field);
    std::u16string value = textOf(model->GetFieldValue(field));
    int maxLength = std::max(model->GetMaxLen(field), 0);
    // A negative result means the page was not locked. From here down to UnlockPage any new early
    // return would have to unlock first.
    if (annotEditor->LockPage(spot.page) < 0) return 0;
    const int index = annotEditor->FindAnnotByRef(objNum);
    InPlaceEditorInput in;
    COLORREF borderColour = 0, backColour = 0, textColour = 0;
    bool hasBackground = false;
    if (index >= 0) {
      in.fontSize = annotEditor->GetFontSize(index);
      in.alignment = annotEditor->GetAlignment(index);
      in.borderWidth = annotEditor->GetBorderWidth(index);
      double r = 0, g = 0, b = 0;
      if (annotEditor->GetTextColor(index, &r, &g, &b))
        textColour =
            RGB((int)(std::clamp(r, 0.0, 1.0) * 255 + 0.5), (int)(std::clamp(g, 0.0, 1.0) * 255 + 0.5),
                (int)(std::clamp(b, 0.0, 1.0) * 255 + 0.5));
      annotEditor->GetAnnotRect(index, &in.rect[0], &in.rect[1], &in.rect[2], &in.rect[3], true);
      PdfDocument* doc = book->GetPDFDoc();
      if (doc) doc->lock();
      ScopedObject dict, mk;
      annotEditor->FetchAnnotDict(index, &dict);
      if (dict.isDict()) dict.getDict()->lookup("MK", &mk);
      PdfDict* mkDict = mk.isDict() ? mk.getDict() : nullptr;
      in.hasBorderColor = colourOf(mkDict, "BC", &borderColour);
      hasBackground = colourOf(mkDict, "BG", &backColour);
      if (mkDict) {
        ScopedObject rotation;
        mkDict->lookup("R", &rotation);
        if (rotation.isNum() && std::isfinite(rotation.getNum())) {
          // Brings the angle into 0..359: 450 gives 90, while -90 is still -90 after fmod and
          // becomes 270 by adding 360.
          double d = std::fmod(std::trunc(rotation.getNum()), 360.0);
          in.widgetRotation = (int)(d < 0 ? d + 360 : d);
        }
      }
      if (doc && book->IsOpen() && spot.page >= 1 && spot.page <= doc->getNumPages()) {
        if (PdfPage* page = doc->getCatalog()->getPage(spot.page)) in.pageRotation = page->getRotate();
      }
      if (doc) doc->unlock();
    }
    in.fieldFlags = ff;
    in.dpi = book->GetViewDpi();
    const InPlaceEditorPlan plan = planInPlaceEditor(in);
    const bool combo = choice && (ff & kChoiceCombo);
    bool hidChanged = false;
    editorHidAppearance = false;
    if (index >= 0 && hidesAppearanceWhileEditing(text || combo, hasBackground, value.empty())) {
      // hidChanged only decides whether a repaint is needed at the end. editorHidAppearance is set
      // whatever the call returned, and tells EndEdit to show the annotation again.
      hidChanged = annotEditor->SetAnnotHidden(index, true) > 0;
      editorHidAppearance = true;
    }
    annotEditor->UnlockPage();

    RECT window = ClientRectOf(spot.page, plan.inset);
    window.right += 1;
    window.bottom += 1;
    const int rotation = book->GetViewRotation() + in.widgetRotation;
    TB_FontDesc font = editorFont(plan.fontHeight);

    // A choice field without the combo bit gets the list. The control is created at first use and
    // kept for later fields, so every property has to be set again here or the previous field's
    // would remain.
    if (choice && !combo) {
      if (!listEditor) {
        listEditor = new TB_List();
        listEditor->CreateList(host);
      }
      activeEditor = listEditor;
      listEditor->model.multiSelect = (ff & kChoiceMultiSelect) != 0;
      listEditor->model.dropDown = false;
      listEditor->model.borderWidth = plan.borderPixels;
      listEditor->borderColor = in.hasBorderColor ? borderColour : 0;
      listEditor->textColor = textColour;
      listEditor->backColor = hasBackground ? backColour : 0xFFFFFF;
      listEditor->logFont = font;
      listEditor->logFont.height = plan.fontPoints;
      listEditor->model.contentRect = {0, 0, plan.boxWidth, plan.boxHeight};
      listEditor->model.pageRect = {window.left, window.top, window.right, window.bottom};
      listEditor->model.rotation = rotation;
      listEditor->ResetContent();
      const int options = std::max(model->GetOptionCount(field), 0);
      // The extra slot keeps the buffer non-empty, and -1 matches no option. The count is held to
      // the number of options so the search below stays inside the vector: with 0 and 2 selected
      // out of three, items 0 and 2 are added as on.
      std::vector<int> selected((size_t)options + 1, -1);
      const int count =
          options ? std::min(model->GetSelectedIndices(field, selected.data(), options), options) : 0;
      for (int k = 0; k < options; ++k) {
        bool on = std::find(selected.begin(), selected.begin() + std::max(count, 0), k) !=
                  selected.begin() + std::max(count, 0);
        listEditor->AddItem(textOf(model->GetOptionText(field, k)), on);
      }
      listEditor->ShowAt(model->GetTopIndex(field));
      ::EnableWindow(listEditor->m_hWnd, TRUE);
      ::SetFocus(listEditor->m_hWnd);
      ::ShowWindow(listEditor->m_hWnd, SW_SHOW);
      shown = 1;
    } else {
      TB_Edit* editor;
      if (combo) {
        if (!comboEditor) {
          comboEditor = new TB_Combo(&font, plan.layoutFlags);
          comboEditor->CreateCombo(host, window);
        }
        // The drop-down is reused between fields, so its choices are rebuilt. texts and values run
        // in parallel: entry k of both belongs to option k.
        comboEditor->choice.texts.clear();
        comboEditor->choice.values.clear();
        comboEditor->choice.curSel = -1;
        const int options = std::max(model->GetOptionCount(field), 0);
        for (int k = 0; k < options; ++k) {
          comboEditor->choice.texts.push_back(textOf(model->GetOptionText(field, k)));
          comboEditor->choice.values.push_back(textOf(model->GetOptionExportValue(field, k)));
        }
        int chosen = model->GetSelectedIndex(field);
        // Without a usable selected index, the first option whose export value equals the field's
        // value is taken. If none does, chosen stays -1 and the raw value is shown.
        if (chosen < 0 || chosen >= options) {
          chosen = -1;
          for (int k = 0; k < options && chosen < 0; ++k)
            if (comboEditor->choice.values[k] == value) chosen = k;
        }
        if (chosen >= 0) {
          comboEditor->SetCurSel(chosen);
          // The editor shows the option's text, not its export value.
          value = comboEditor->choice.texts[chosen];
        }
        editor = comboEditor;
      } else {
        if (!textEditor) {
          textEditor = new TB_Edit(&font, plan.layoutFlags);
          textEditor->CreateEditor(host, window);
        }
        editor = textEditor;
      }
      activeEditor = editor;
      // The kept editor may still hold another field's text, so it is emptied before the font
      // changes. The new value goes in last, once the length limit, password mode, layout and
      // rotation are in place.
      editor->SetText(u"");
      editor->SetFontName(font);
      editor->SetAlignment(plan.layoutFlags);
      ::MoveWindow(editor->m_hWnd, window.left, window.top, window.right - window.left,
                   window.bottom - window.top, TRUE);
      editor->borderWidth = plan.borderPixels;
      editor->borderColor = in.hasBorderColor ? borderColour : 0;
      editor->fontSize = plan.fontPoints;
      // With no background the colour is -1, which RGB() cannot produce because it leaves the top
      // byte zero.
      editor->SetBackColor(hasBackground ? backColour : (COLORREF)-1);
      editor->SetTextColor(textColour);
      editor->core.maxLength = maxLength;
      editor->content->password = (ff & kFieldPassword) != 0;
      // A drop-down takes typing only with the edit bit: flags 0x20000 make it read-only, 0x60000
      // do not.
      editor->core.readOnly = (ff & kFieldReadOnly) || (combo && !(ff & kChoiceEdit));
      editor->Layout({0, 0, plan.boxWidth, plan.boxHeight});
      editor->SetPageRect(window);
      editor->SetRotation(rotation);
      editor->SetText(value);
      ::SetFocus(editor->m_hWnd);
      ::ShowWindow(editor->m_hWnd, SW_SHOW);
      shown = 1;
    }
    if (hidChanged) {
      book->FlushAnnotChanges();
      host->UpdateWindow();
    }
  }
  // Runs with the page unlocked, as RunAction takes the lock itself, and after the editor is up.
  RunAction(objNum, spot.page, "Fo", L"Fo");
  book->FlushAnnotChanges();
  return shown;
}

// Writes the open editor's content into the field if it differs from what is stored. It neither
// hides nor releases the editor; that is EndEdit's part. Read-only fields are left alone.
void CLayerWidget::CommitEditor() {
  if (!focusedWidget || !activeEditor || !model || !annotEditor || !book) return;
  const int field = model->FindFieldByWidget(focusedWidget);
  if (field < 0 || (model->GetFieldFlags(field) & kFieldReadOnly)) return;
  const int page = model->GetWidgetPage(field, 0);
  bool written = false;
  if (activeEditor == listEditor) {
    std::vector<int> chosen = listEditor->model.GetSelItems();
    const int top = listEditor->GetTopIndex();
    const int options = std::max(model->GetOptionCount(field), 0);
    std::vector<int> stored((size_t)options + 1, -1);
    const int count =
        options ? std::min(model->GetSelectedIndices(field, stored.data(), options), options) : 0;
    // The scroll position is stored with the selection, so a changed top index alone causes a
    // write. Selections are compared in order, entry by entry.
    bool same = count == (int)chosen.size() && top == model->GetTopIndex(field);
    for (int i = 0; same && i < count; ++i) same = stored[i] == chosen[i];
    if (!same && annotEditor->LockPage(page) >= 0) {
      model->SetSelectedIndices(field, chosen.data(), (int)chosen.size(), top);
      annotEditor->UnlockPage();
      written = true;
    }
  } else {
    // The cast holds because activeEditor is set only to the list, the text editor or the
    // drop-down, and the last two are both TB_Edit.
    TB_Edit* editor = static_cast<TB_Edit*>(activeEditor);
    std::u16string now = editor->GetText();
    std::u16string stored = textOf(model->GetFieldValue(field));
    if (now != stored && annotEditor->LockPage(page) >= 0) {
      std::wstring wide(now.begin(), now.end());
      model->SetFieldValue(field, wide.c_str());
      annotEditor->UnlockPage();
      written = true;
      // Called after UnlockPage because Reformat locks the page itself.
      Reformat(field);
    }
  }
  if (written) {
    book->SetModified(true);
    book->FlushAnnotChanges();
  }
}

// Hides the editor and runs the widget's "Bl" action, without committing anything itself. With
// release set, activeEditor is cleared before the window hides, so a kWidgetEditEnded arriving
// meanwhile finds no editor and writes nothing; without it, that notification can still commit.
// focusedWidget stays set, and clearing it is left to the caller.
void CLayerWidget::EndEdit(bool release) {
  if (activeEditor && focusedWidget) {
    // Kept in a local because activeEditor may be null by the time the window is hidden.
    CWnd* editor = activeEditor;
    if ((editor == textEditor || editor == comboEditor) && editorHidAppearance) {
      WidgetSpot spot;
      if (Locate(focusedWidget, &spot) && annotEditor && annotEditor->LockPage(spot.page) >= 0) {
        const int index = annotEditor->FindAnnotByRef(focusedWidget);
        const bool changed = index >= 0 && annotEditor->SetAnnotHidden(index, false) > 0;
        annotEditor->UnlockPage();
        if (changed) book->FlushAnnotChanges();
      }
      editorHidAppearance = false;
    }
    if (release) activeEditor = nullptr;
    if (editor->m_hWnd) ::ShowWindow(editor->m_hWnd, SW_HIDE);
    activeEditor = nullptr;
    InvalidateWidget(focusedWidget);
  }
  // Runs whether or not an editor was open, so a focused button gets its "Bl" action too.
  if (focusedWidget) {
    WidgetSpot spot;
    if (Locate(focusedWidget, &spot)) {
      RunAction(focusedWidget, spot.page, "Bl", L"Bl");
      if (book) book->FlushAnnotChanges();
    }
  }
}

// EndEdit comes first, as it needs the live windows and the focused widget. The pointers are
// nulled after deletion so that BuildInPlaceEditor creates new controls if it is called again.
void CLayerWidget::DestroyEditors() {
  EndEdit(false);
  ClearFocus(false);
  delete textEditor;
  delete comboEditor;
  delete listEditor;
  textEditor = nullptr;
  comboEditor = nullptr;
  listEditor = nullptr;
  activeEditor = nullptr;
}
