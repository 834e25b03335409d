// The page layer "BOOKMARK": the pupil's bookmarks are the book's user tags (CUserTagManager),
// painted by the book as coloured tabs at the page edges. A click on a tab turns to the tag's
// page and selects it in the bookmark panel, a tab shows its title as a tooltip, and the layer
// has the Show All, Hide All, Export Bookmarks and Import Bookmarks commands. It keeps the tags
// saved: every tag change rewrites the document's side file in the configuration folder, and with
// the "AutoSaveBookmark" preference the document itself is saved (a local writable file) or, for
// a document opened from an address, a file in the annotation folder. The ".bmk" reader and
// writer are the tag manager's.
#pragma once

#include <vector>

#include "layers/CLayerBase.h"

class CCmdUI;
class CUserTagManager;

// The file dialogs of the export and import and the protected-mode save, replaceable by tests.
class BookmarkFileDialogs {
public:
  virtual ~BookmarkFileDialogs() = default;
  // The class library's save dialog (overwrite prompt, read-only box hidden); false when cancelled.
  virtual bool ChooseSaveFile(CWnd* owner, const CString& title, const CString& filter,
                              const CString& extension, CString* path);
  // The open dialog with several files and existing files only; false when cancelled.
  virtual bool ChooseOpenFiles(CWnd* owner, const CString& title, const CString& filter,
                               const CString& extension, std::vector<CString>* paths);
  // Internet Explorer's protected mode and its broker's save (shell/WindowHelpers.h).
  virtual bool IsProtectedMode();
  virtual HANDLE ShowProtectedSaveDialog(HWND owner, const CString& filter, const CString& extension,
                                         LPWSTR path);
  virtual int SaveProtectedFile(HANDLE state, LPCWSTR path);
  virtual int CancelProtectedSave(HANDLE state);
};
// Null restores the program's own dialogs.
void SetBookmarkFileDialogs(BookmarkFileDialogs* dialogs);
// The set in use (the annotation layer's files go through the same dialogs).
BookmarkFileDialogs* GetBookmarkFileDialogs();

// The file of a document opened from an address: the annotation folder + "\" + the document's
// percent-encoded address + ".bmk".
CString GetUrlBookmarkPath(CPDFBook* book);
// With the tags changed: writes them to that file and clears their modified flag; 1, else 0.
int SaveUrlBookmarks(CPDFBook* book);
// Imports that file when it exists; whether it did.
bool LoadUrlBookmarks(CPDFBook* book);

class CLayerBookmark : public CLayerBase {
public:
  static const UINT kShowAll = 33213;
  static const UINT kHideAll = 33214;
  static const UINT kExport = 33215;
  static const UINT kImport = 33216;

  // The name is always "BOOKMARK", whatever is given.
  CLayerBookmark(LPCWSTR name, CPDFBook* book, CWnd* host);

  BOOL OnLButtonDown(UINT flags, POINT point) override;
  LRESULT OnViewNotify(WPARAM code, LPARAM value) override;
  // The tag under the point as the tool, its title (a copy the tooltip frees with free()) in a
  // 100 x 100 rectangle around the point; -1 over no tab.
  int OnToolHitTest(POINT point, tagTOOLINFOW* info) override;

  // The configuration folder + the document file's name without extension + ".bookmark.bmk";
  // empty without a document file.
  CString GetSideFilePath();
  void SaveSideFile(const CString& path);
  // Imports the file (only synchronises with an empty path) and mirrors the tags into the
  // document's bookmark list; when that changed anything the tags are reloaded (code 7 with
  // 0x600000) and the host repaints.
  void LoadBookmarkFile(const CString& path);

protected:
  afx_msg void OnShowAll();
  afx_msg void OnUpdateShowAll(CCmdUI* ui);
  afx_msg void OnHideAll();
  afx_msg void OnUpdateHideAll(CCmdUI* ui);
  afx_msg void OnExport();
  afx_msg void OnUpdateExport(CCmdUI* ui);
  afx_msg void OnImport();
  afx_msg void OnUpdateImport(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

private:
  CUserTagManager* Tags() const;
  bool BookOpen() const;
  void PostTagEvent(unsigned int value);
  void Repaint();
  void AutoSave();
};
