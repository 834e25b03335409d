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
  // Code 11 (an annotation changed): applies the editor's changes, marks the document modified
  // while the manager is, and saves automatically (CLayerAnnotationNotify.cpp). Answers 1 for a
  // page value.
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
  // Ends the editing of a pop-up note (the pop-up notes hook in here).
  virtual void EndNoteEditing() {}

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
};
