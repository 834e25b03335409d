// The page layer "ANNOTATION": it makes the viewer's own annotations (those the book's
// annotation manager keeps) interactive on the page. It paints those the manager draws itself,
// keeps the user's selection and draws it as XOR frames and handles, and turns presses, drags,
// double clicks, right clicks, tooltip requests and arrow keys into selecting, moving, resizing,
// line-end editing, deleting and notices to the host. Every change goes into the annotation
// object and, through the book's annotation editor, into the PDF annotation it mirrors.
//
// The selection holds plain pointers to annotations the manager owns; deletions made elsewhere
// can leave them dangling, so before each use an entry is kept only while the manager still
// holds that very annotation under its id.
#pragma once

#include <windows.h>

#include <utility>
#include <vector>

#include "layers/CLayerBase.h"
#include "platform/mfc/base/CMapPtrToPtr.h"

class CCmdUI;
class CPDFAnnotEditor;
class ByteString;
class CTalkClient;
class TB_Edit;
class CTavroAnnotManager;
class CTavroAnnotation;

// The resources and commands of the layer.
enum AnnotLayerIds {
  kAnnotLayerMenu = 470,
  kAnnotLayerDeleteCommand = 32938,
  kAnnotPropertiesCommand = 32941,
  kAnnotDeleteAllCommand = 33033,
  kAnnotShowAllCommand = 33168,
  kAnnotHideAllCommand = 33169,
  kAnnotAllReviewersCommand = 32949,
  kAnnotMyAnnotsOnlyCommand = 33194,
  kAnnotAllTypesCommand = 32999,
};

// The note, file and talk commands.
enum AnnotNoteCommands {
  kAnnotOpenNoteCommand = 32939,
  kAnnotCloseNoteCommand = 32940,
  kAnnotOpenAllNotesCommand = 32947,
  kAnnotCloseAllNotesCommand = 32948,
  kAnnotOpenTalkCommand = 33141,
  kAnnotCloseTalkCommand = 33142,
  kAnnotOpenAllTalksCommand = 33143,
  kAnnotCloseAllTalksCommand = 33144,
  kAnnotExportCommand = 33031,
  kAnnotImportCommand = 33032,
  kTalkSendCommand = 33035,
  kTalkReceiveCommand = 33036,
  kTalkFirstNewCommand = 33037,
  kTalkLastNewCommand = 33135,
  kTalkerSetupCommand = 33136,
  kTalkSyncCommand = 33148,
  kTalkConnectCommand = 33150,
  kTalkerSetupMenuCommand = 33154,
};

// The property values sent back by the host for the selected annotation.
enum AnnotPropertySetters {
  kSetFontName = 3601,
  kSetFontSize = 3602,
  kSetColor = 3603,
  kSetTextColor = 3604,
  kSetFillColor = 3605,
  kClearFillColor = 3606,
  kSetOpacity = 3607,
};

// The live window of a pop-up note: the program's note dialog, or a plain stand-in where the
// panels have none. It is made for one annotation, placed beside it and shown; at its end it
// writes the note's text, position and size back into the annotation.
class AnnotNoteWindow {
public:
  virtual ~AnnotNoteWindow() = default;
  virtual bool Create(CWnd* host) = 0;
  // Takes the saved position and size, or stores new ones beside the annotation.
  virtual void PlaceOnPage(CPDFBook* book) = 0;
  virtual void Show() = 0;
  virtual HWND Window() = 0;
  // A picture of the window (the caller owns it); null when none can be made.
  virtual HBITMAP CaptureSnapshot() = 0;
  virtual void SaveToAnnotation(CPDFBook* book) = 0;
  virtual void Destroy() = 0;
};
using AnnotNoteWindowMaker = AnnotNoteWindow* (*)(CTavroAnnotation* annot, CPDFBook* book,
                                                  const CString& talkId);
// Null puts the stand-in back.
void SetAnnotNoteWindowMaker(AnnotNoteWindowMaker maker);

// The delete-all question's strings.
enum AnnotLayerStrings { kStringDeleteAllCaption = 3484, kStringDeleteAllQuestion = 3485 };

class CLayerAnnotation : public CLayerBase {
public:
  CLayerAnnotation(CPDFBook* book, CWnd* host);
  ~CLayerAnnotation() override;

  int Attach(CPDFBook* newBook, CWnd* newHost) override;
  void Delete() override;
  void Deselect() override;
  BOOL CanEdit(int operation) override;
  void SetVisible(int flag) override;
  int Enable(bool enable) override;
  void Paint(CDC* dc) override;
  int OnScrollBy(int dx, int dy, BOOL doScroll) override;
  BOOL OnLButtonDown(UINT flags, POINT point) override;
  BOOL OnMouseMove(UINT flags, POINT point) override;
  BOOL OnLButtonDblClk(UINT flags, POINT point) override;
  BOOL OnRButtonDown(UINT flags, POINT point) override;
  int OnToolHitTest(POINT point, tagTOOLINFOW* info) override;
  BOOL OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  // Book notifications (CLayerAnnotationNotify.cpp): code 11 by kind, the side files at the
  // document's arrival, note and text-box endings, the highlight file, the talk appearances and
  // the property setters 3601 to 3607. Answers 1 only for a page value, kind 0x02 and 0x70 on a
  // free text.
  LRESULT OnViewNotify(WPARAM code, LPARAM value) override;

  // Clears the selection and what the layer knows of the open document.
  virtual void Reset();

  // What the layer's other parts use.
  CTavroAnnotation* GetFirstSelected();
  // Ctrl toggles; without, a new annotation replaces the selection. Posts 0x50000000 + id for
  // an annotation added.
  void SelectAnnot(CTavroAnnotation* annot);
  // Drops from the selection what is not shown (its page hidden or filtered out).
  void DropHiddenFromSelection();
  // The selection's XOR drawing, moved by (dx, dy) (the move ghost) or, with rect, in that
  // client rectangle (the scale ghost). Drawing it twice restores the screen.
  void DrawSelection(HDC dc, int dx, int dy, const RECT* rect);
  // The selected annotation whose handle (0 to 7) or line end (0x10001, 0x10002) lies under the
  // client point, with the hit in *hit; null when none.
  CTavroAnnotation* HitTestSelectionHandles(int* hit, int x, int y);
  bool CanMoveSelection();
  // Moves every movable selected annotation by a client offset, cut at its page's edges; how
  // many moved.
  int MoveSelectionBy(int dx, int dy);
  void DeleteSelectedAnnots();
  // Sends the property notices of one annotation (0xE01 to 0xE08, those that apply).
  void AnnounceProperties(CTavroAnnotation* annot);

  // --- the layer's commands (CLayerAnnotationCommands.cpp) ---
  // The display filter into the PDF: every page's annotations hidden or shown by the manager's
  // filter; how many changed (the changes are applied when any did).
  int ApplyAuthorFilter();
  // Ends the editing of a pop-up note.
  virtual void EndNoteEditing() { EndPopupNoteEdit(); }

  // --- pop-up notes (CLayerAnnotationNotes.cpp) ---
  int EditPopupNote(CTavroAnnotation* annot);
  int EndPopupNoteEdit();
  int OpenPopupNote(CTavroAnnotation* annot);
  int ClosePopupNote(CTavroAnnotation* annot);
  int RefreshPopupNote(CTavroAnnotation* annot);
  RECT GetPopupSnapshotRect(CTavroAnnotation* annot);
  // The open notes after a page turn: a snapshot taken for each open note of a shown page that
  // has none, dropped for those whose page is no longer shown or that the filter hides.
  void PrepareOpenNotes();
  AnnotNoteWindow* GetLiveNote() const { return popupNoteWnd; }

  // --- annotation files (CLayerAnnotationFiles.cpp) ---
  virtual void DoImportAnnots() { ImportAnnots(); }
  virtual void DoExportAnnots() { ExportAnnots(); }
  void ExportHighlightsFdf(const CString& path);
  void ImportFdfIfPresent(const CString& path);
  int ExportAnnotsToFile(const CString& path, bool xfdf);
  bool ImportAnnotsFromFile(const CString& path, bool xfdf);
  int ImportXmlAnnots(LPCWSTR path);
  CString GetHighlightFdfPath();
  static CString GetRemoteAnnotXmlPath(CPDFBook* book);
  // Writes the talk list as the annotation file of a document from an address; the modified
  // flags are cleared only when the file was written.
  static bool SaveRemoteAnnotXml(CPDFBook* book);

  // --- talk (CLayerAnnotationTalk.cpp) ---
  void UpdateTalkAppearances(CTavroAnnotation* annot);
  int ConnectTalkServer();
  // Enabled, with its logged-in (ready) flag set by the activation or a login.
  static bool TalkLoggedIn(CTalkClient* talks);

  // --- the in-place text box (CLayerAnnotationTextBox.cpp) ---
  bool BeginTextBoxEdit(CTavroAnnotation* annot);
  void CommitTextBoxEdit();
  void CloseTextBoxEditor();
  TB_Edit* GetActiveEditor() const { return activeEditor; }

  // The selection as (annotation, id) pairs in the map's order, each still held by the
  // manager; entries that are not are dropped first.
  std::vector<std::pair<CTavroAnnotation*, int>> Selection();
  int GetSelectedCount() { return static_cast<int>(Selection().size()); }
  bool IsSelected(CTavroAnnotation* annot);
  CTavroAnnotation* GetHovered() const { return hoveredAnnot; }

  // The hatched XOR pen of the selection frames and line ghosts, with its background colour.
  static HPEN CreateFramePen();
  static const COLORREF kFrameBackground = 0x164E98;
  // A cursor of the program's resources, else the system's of the same kind (shared).
  static HCURSOR LoadLayerCursor(int id);

protected:
  static bool KeyHeld(int key);
  static RECT NormalizedRect(RECT r);
  CTavroAnnotManager* Manager();
  CPDFAnnotEditor* Editor();
  bool HasDocument();
  // The annotation's rectangle as a normalised client rectangle (its exact PDF rectangle when
  // the PDF annotation is found, else its inner rectangle).
  RECT ClientRectOf(CTavroAnnotation* annot, bool* foundInPdf);
  // Whether the manager still holds this very annotation (null: never).
  bool StillHeld(CTavroAnnotation* annot, int id);
  void ResizeWithHandle(CTavroAnnotation* annot, int id, int hit, POINT press);
  void EditLineEnd(CTavroAnnotation* annot, int id, int hit, POINT press);
  void DrawSelectionNow();
  void Notify(WPARAM code, LPARAM value, bool post);
  // With the "AutoSaveAnnotation" setting and unsaved annotation changes: a local document whose
  // file is writable, outside protected mode, is saved in place; otherwise it stays modified.
  void AutoSave();
  void SetCursorId(int id);
  // Code 11 by kind; and the side files of a document that arrived (37 with 0x7FFFFFFE, 512).
  void OnAnnotChange(LPARAM value);
  void LoadSideFiles();
  // The selection emptied without drawing.
  void ClearSelection();
  // The setters' common part: the one selected annotation (hand tool, document, manager) and its
  // PDF annotation's index on its locked page; false (nothing locked) when they are not met.
  bool LockSelectedForSetter(CTavroAnnotation** annot, int* index);
  void FinishSetter(CTavroAnnotation* annot, bool changed);
  // A colour setter's PDF side: the PDF colour read by get (absent: absentValue) and, when it
  // differs from value, written by set; whether it was written.
  bool WriteColourIfDiffers(int index, int32_t value, int32_t absentValue,
                            int (CPDFAnnotEditor::*get)(int, double*, double*, double*),
                            int (CPDFAnnotEditor::*set)(int, double, double, double));
  // The open flag into the PDF, the talk's appearance, the modified flag and 11 with 0x00FFFFFF
  // after a note opened or closed; 1.
  int NoteOpenChanged(CTavroAnnotation* annot, int open);
  // The note's snapshot from a window made for it and destroyed at once (the host's there).
  void TakeSnapshot(CTavroAnnotation* annot);
  void SetSelFontName(const ByteString* name);
  void SetSelFontSize(int size);
  void SetSelColor(COLORREF colour);
  void SetSelTextColor(COLORREF colour);
  void SetSelFillColor(COLORREF colour);
  void ClearSelFillColor();
  void SetSelOpacity(int opacity);
  void Repaint(BOOL erase);
  CTalkClient* TalkClient();
  void ExportAnnots();
  void ImportAnnots();
  void DrawTextBoxFrame(HDC dc);

  // The commands: tools, properties, delete all and the display filters.
  afx_msg void OnToolCommand(UINT id);
  afx_msg void OnUpdateToolCommand(CCmdUI* ui);
  afx_msg void OnAnnotProperties();
  afx_msg void OnUpdateAnnotProperties(CCmdUI* ui);
  afx_msg void DeleteAllAnnots();
  afx_msg void OnUpdateDeleteAllAnnots(CCmdUI* ui);
  afx_msg void OnShowAll();
  afx_msg void OnUpdateShowAll(CCmdUI* ui);
  afx_msg void OnHideAll();
  afx_msg void OnUpdateHideAll(CCmdUI* ui);
  afx_msg void OnAllReviewers();
  afx_msg void OnUpdateAllReviewers(CCmdUI* ui);
  afx_msg void OnMyAnnotsOnly();
  afx_msg void OnUpdateMyAnnotsOnly(CCmdUI* ui);
  afx_msg void OnAllTypes();
  afx_msg void OnUpdateAllTypes(CCmdUI* ui);
  afx_msg void OnTypeToggle(UINT id);
  afx_msg void OnUpdateTypeToggle(CCmdUI* ui);
  afx_msg void OnReviewerToggle(UINT id);
  afx_msg void OnUpdateReviewerToggle(CCmdUI* ui);
  afx_msg void OnOpenNotes();
  afx_msg void OnCloseNotes();
  afx_msg void OnUpdateSelectionNotes(CCmdUI* ui);
  afx_msg void OnOpenAllNotes();
  afx_msg void OnCloseAllNotes();
  afx_msg void OnUpdateDocumentOpen(CCmdUI* ui);
  afx_msg void OnExportAnnots() { DoExportAnnots(); }
  afx_msg void OnImportAnnots() { DoImportAnnots(); }
  afx_msg void OnSendTalks();
  afx_msg void OnUpdateSendTalks(CCmdUI* ui);
  afx_msg void OnReceiveTalks();
  afx_msg void OnUpdateReceiveTalks(CCmdUI* ui);
  afx_msg void OnSyncTalks();
  afx_msg void OnConnectTalkServer();
  afx_msg void OnUpdateConnectTalkServer(CCmdUI* ui);
  afx_msg void OnNewTalk(UINT id);
  afx_msg void OnUpdateNewTalk(CCmdUI* ui);
  afx_msg void OnTalkerSetup();
  afx_msg void OnInertCommand(UINT id);
  afx_msg void OnUpdateInertCommand(CCmdUI* ui);
  // Ends note editing, drops hidden annotations from the selection, applies the filter and
  // repaints.
  void FilterTail();
  // The name a reviewer command (0 = 32950) stands for.
  CString ReviewerName(int index);
  // Brings the PDF annotation of an annotation whose properties changed in line with it.
  void WritePropertiesToPdf(CTavroAnnotation* annot);
  DECLARE_MESSAGE_MAP()

  CTavroAnnotation* hoveredAnnot = nullptr;
  int hoveredId = -1;
  CMapPtrToPtr selection;
  int annotsLoaded = 0;
  AnnotNoteWindow* popupNoteWnd = nullptr;
  CTavroAnnotation* popupNoteAnnot = nullptr;
  int popupNoteId = -1;
  TB_Edit* textBoxEditor = nullptr;
  TB_Edit* activeEditor = nullptr;
  // The typewriter made by the tool whose first edit runs now (deleted when deselected empty).
  bool editingNewTypewriter = false;
};
