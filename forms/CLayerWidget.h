// The page layer "WIDGET": the book's interactive form in a page window. It tints the fields
// (blue, required ones orange) when asked, frames the focused widget, shows a text field's
// /Contents as a placeholder while the field is empty, presses buttons with a button tracker,
// switches check boxes and radio buttons, runs the widgets' D, main and U actions through the
// book, moves the focus with Tab, Shift+Tab, Enter and Space, and takes the book's form
// notifications (codes 2, 18, 23, 26, 37, 207, 210 to 213, 226, 227, 238, 248, 512, 1024, 1280).
//
// Field data goes through the book's form-field model, annotation data through its annotation
// editor, always with the widget's page locked there. Widgets are named by the object number of
// their annotation; a widget whose field is gone counts as none.
#pragma once

#include <windows.h>

#include <vector>

#include "forms/WidgetLayerRules.h"
#include "layers/CLayerBase.h"

class BookTestManager;
class CPDFAnnotEditor;
class CTestManager;
class TestObject;
class FormFieldModel;
class LinkAction;
class PdfAnnot;
class TB_Combo;
class TB_Edit;
class TB_List;
namespace Gdiplus {
class FontFamily;
class Graphics;
class Pen;
class PrivateFontCollection;
}  // namespace Gdiplus

// The layer's commands and notifications.
enum WidgetLayerCodes {
  kWidgetFocusLeaves = 2,
  kWidgetColoring = 22,
  kWidgetActivate = 18,
  kWidgetHostAction = 23,
  kWidgetPlayRecord = 26,
  kWidgetDownloadState = 37,
  kWidgetCloseEditor = 207,
  kWidgetFocusField = 210,
  kWidgetCommandText = 211,
  kWidgetFlush = 212,
  kWidgetEditEnded = 213,
  kWidgetFocusNext = 226,
  kWidgetReformat = 227,
  kWidgetFocusByName = 238,
  kWidgetHighlight = 248,
  kWidgetBind = 512,
  kWidgetOpenFailed = 1024,
  kWidgetClosing = 1280,
};

// The file dialogs of the form-data commands: the class library's open and save dialogs and
// the protected-mode save functions. Tests put a double in their place.
class WidgetFormDataDialogs {
public:
  virtual ~WidgetFormDataDialogs() = default;
  // An open (open) or save dialog with the flags; false when cancelled.
  virtual bool ChooseFile(CWnd* owner, bool open, const CString& title, const CString& filter,
                          LPCWSTR extension, DWORD flags, CString* path);
  virtual bool IsProtectedMode();
  // The protected-mode save dialog; its save state, null when cancelled. path holds MAX_PATH.
  virtual HANDLE ShowProtectedSaveDialog(HWND owner, const CString& filter, LPCWSTR extension, LPWSTR path);
  virtual int SaveProtectedFile(HANDLE state, LPCWSTR path);
  virtual int CancelProtectedSave(HANDLE state);
};
// Null puts the program's own back.
void SetWidgetFormDataDialogs(WidgetFormDataDialogs* dialogs);

// The commands the page view routes to the layer.
enum WidgetLayerCommands {
  kImportFormDataCommand = 33284,
  kExportFormDataCommand = 33285,
  kHighlightFieldsCommand = 33287,
  kCheckAnswersCommand = 33374,
  kClearAnswersCommand = 33375,
  kSaveFormDataCommand = 40016,
};

class CLayerWidget : public CLayerBase {
public:
  CLayerWidget(CPDFBook* book, CWnd* host);
  ~CLayerWidget() override;

  int Attach(CPDFBook* newBook, CWnd* newHost) override;
  void Deselect() override;
  int Enable(bool enable) override;
  void Paint(CDC* dc) override;
  BOOL OnLButtonDown(UINT flags, POINT point) override;
  BOOL OnMouseMove(UINT flags, POINT point) override;
  LRESULT OnViewNotify(WPARAM code, LPARAM value) override;
  BOOL OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  BOOL OnKeyUp(UINT key, UINT repeat, UINT flags) override;
  BOOL PreTranslateMessage(tagMSG* msg) override;
  // Forgets the focus, model and editor of the open document.
  virtual void Reset();

  // The in-place editors of text and choice fields: a text editor, a drop-down box or a list
  // laid over the widget, styled from its appearance; 1 when one is shown.
  int BuildInPlaceEditor(int objNum);
  // Writes the shown editor's value (or list selection) to the field when it differs.
  void CommitEditor();
  // Hides the shown editor (with release the layer lets it go first, so that the end of edit its
  // hiding causes writes nothing) and runs the widget's blur action.
  void EndEdit(bool release);
  void DestroyEditors();
  CWnd* GetActiveEditor() const { return activeEditor; }
  TB_Edit* GetTextEditor() const { return textEditor; }
  TB_List* GetListEditor() const { return listEditor; }
  TB_Combo* GetComboEditor() const { return comboEditor; }

  // The counting widget under a client point (hover: a mouse move rather than a click), or 0.
  int HitTestWidget(int hover, int x, int y);
  void FocusWidget(int objNum);
  // The next (previous) widget Tab reaches from objNum (0: from the current page's start), or
  // 0. Without wrap the start page is not searched a second time.
  int NextWidget(int objNum, bool wrap);
  int PrevWidget(int objNum);
  // Brings a rectangle (PDF units) of a page into the window when it is not wholly in it.
  void ShowPageRect(int page, const double* rect);
  int FocusByName(LPCWSTR text);
  void FocusByNameOrPath(LPCWSTR text);
  void InvalidateWidget(int objNum);
  void InvalidateFieldWidgets(int field);
  void FlashWidget(int objNum);

  // The form-data commands (CLayerWidgetCommands.cpp).
  afx_msg void OnImportFormData();
  afx_msg void OnExportFormData();
  afx_msg void OnHighlightFields();
  afx_msg void OnCheckAnswers();
  afx_msg void OnClearAnswers();
  afx_msg void OnSaveFormDataToDocument();
  afx_msg void OnUpdateOpenDocument(CCmdUI* ui);
  afx_msg void OnUpdateHighlightFields(CCmdUI* ui);
  afx_msg void OnUpdateSaveFormDataToDocument(CCmdUI* ui);
  // 1 when the form was stored and flattened, 0 otherwise (also when a required field is empty).
  int SaveFormDataToDocument();
  // The object number of the first shown widget of a required field whose value is empty, in
  // page and annotation order; -1 when there is none.
  int FindEmptyRequiredField();

  // A colouring region pressed: the region's widget and its palettes' first widgets announced
  // to the host (code 22), or a palette button under the point switched on and announced; 1
  // when something was announced, 0 otherwise (and without a book view).
  int ClickColoring(TestObject* object, POINT press);

  int GetFocusedWidget() const { return focusedWidget; }
  bool IsHighlighting() const { return highlightFields; }
  bool ShowsFocusFrame() const { return showFocusFrame; }
  bool IsBound() const { return model != nullptr && annotEditor != nullptr; }
  // The family placeholders are drawn in (the private collection's), empty when none.
  CString GetFontFamilyName() const;

  // Where a widget is: its field, its position in the field, its page and rectangle (PDF units).
  struct WidgetSpot {
    int field = -1;
    int widget = -1;
    int page = 0;
    double rect[4] = {0, 0, 0, 0};
  };
  // A widget of a field on a page (not whether it counts: see IsCounting).
  bool Locate(int objNum, WidgetSpot* spot);
  // Whether the widget counts now: of a field, on its page, shown.
  bool IsCounting(int objNum, int page);

protected:
  // Takes model, annotation editor and test manager from the book (null when it has none).
  void BindFromBook();
  void ClearFocus(bool invalidate);
  // With the page locked: whether the annotation at index counts as a widget, and its field.
  bool CountsAt(int index, int* field);
  // A widget's rectangle in client pixels, normalised.
  RECT ClientRectOf(int page, const double* rect);
  // The book view's origin (hosts that draw away from the screen).
  POINT Origin();
  // The focusable widgets of every page in order (read-only buttons left out).
  std::vector<FocusSlot> FocusSlots();
  // Pumps the host's waiting messages after it was asked to scroll: a quit message is posted
  // again and ends the pump.
  void PumpPending();
  // Scrolls to a rectangle of a page unless it is wholly inside the client area already.
  bool BringIntoView(int page, const double* rect, bool force);
  // Switches a check box or radio button as a click does; whether anything changed.
  bool SwitchButton(const WidgetSpot& spot);
  // The widget's D, main and U actions through the book; the page is not locked meanwhile.
  void RunAction(int objNum, int page, const char* trigger, LPCWSTR triggerName);
  // Presses, switches and runs the actions of a button widget (click, Enter, Space, code 18).
  bool ActivateButton(const WidgetSpot& spot, int objNum, bool track, POINT press);
  int ActivateWidget(int objNum);
  int OnSetScore(LinkAction* action);
  // The classroom-test object of a widget, null without the book's test manager or an object.
  TestObject* TestWidgetOf(int objNum);
  // A click on a test widget (click step 3): TRUE when it took the click. press (client
  // coordinates) is the click's point; without one (an activation) no answer is tracked.
  bool ClickTestWidget(TestObject* object, const POINT* press = nullptr);
  // A line answer's line drawn from its box (CLayerWidgetTests.cpp): 2 when a line was drawn and
  // its destination (or none) stored, 1 when the mouse did not move, 0 without a book.
  int TrackLineAnswer(TestObject* object, POINT press);
  // A spot-difference answer pressed: 2 when released over the spot, which is then found with
  // its question, 1 otherwise (a question, or a spot found before, at once).
  int TrackSpotAnswer(TestObject* object, POINT press);
  int OnCommandText(LPCWSTR text);
  void Reformat(int field);
  // Draws a placeholder text into the rectangle (client pixels) on the graphics.
  void DrawPlaceholder(Gdiplus::Graphics* graphics, int index, int field, const RECT& r);
  void MakePaintTools();
  void FreePaintTools();

  FormFieldModel* model = nullptr;
  CPDFAnnotEditor* annotEditor = nullptr;
  CTestManager* testManager = nullptr;
  // The test manager's checking, when the book's manager is the program's.
  BookTestManager* tests = nullptr;
  bool modelBound = false;
  int focusedWidget = 0;
  // The editor shown now (one of the three below, made on first use), or null.
  CWnd* activeEditor = nullptr;
  TB_Edit* textEditor = nullptr;
  TB_List* listEditor = nullptr;
  TB_Combo* comboEditor = nullptr;
  // Whether the shown editor hid its widget's stored appearance.
  bool editorHidAppearance = false;
  bool highlightFields = false;
  bool showFocusFrame = false;
  bool painting = false;
  HBITMAP normalTint = nullptr;
  HBITMAP requiredTint = nullptr;
  Gdiplus::Pen* normalFocusPen = nullptr;
  Gdiplus::Pen* requiredFocusPen = nullptr;
  Gdiplus::PrivateFontCollection* fontCollection = nullptr;
  Gdiplus::FontFamily* fontFamily = nullptr;

  DECLARE_MESSAGE_MAP()
};
