// The viewer's annotation objects of one open book: indexed by page (in drawing order, bottom
// to top) and by id (the PDF object number), filtered by author and type for display, hit
// tested and drawn over the page view, with the authors met and one default-properties
// annotation per type kept in the per-user defaults file. It loads a page's PDF annotations
// into viewer objects once per page (CTavroAnnotManagerLoad.cpp). The book owns it and sees it
// through BookAnnotManager.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "annotations/CTavroAnnotation.h"
#include "book/BookManagers.h"
#include "platform/mfc/base/CString.h"
#include "platform/os/Lock.h"

class CPDFAnnotEditor;

class CTavroAnnotManager : public BookAnnotManager {
public:
  // Reads the defaults file.
  CTavroAnnotManager();
  ~CTavroAnnotManager() override;
  CTavroAnnotManager(const CTavroAnnotManager&) = delete;
  CTavroAnnotManager& operator=(const CTavroAnnotManager&) = delete;

  // --- what the book sets and asks ---
  void SetBook(CPDFBook* value) override { book = value; }
  void SetTalkClient(BookTalkClient* value) override { talkClient = value; }
  void SetAuthorName(LPCWSTR name) override { SetUserName(name); }
  bool GetModified() override { return modified != 0; }
  void SetModified(bool value) override { modified = value ? 1 : 0; }
  // Forgets every annotation (deleted) and every loaded page, so that pages load again.
  void RemoveAll() override;
  void SetUserName(LPCWSTR name) { userName = name ? name : L""; }

  // --- authors and filters ---
  int AddAuthor(LPCWSTR name);
  CString GetAuthor(int index);
  void SetShowAllAuthors(int showAll);
  void ShowAuthor(LPCWSTR name);
  // Page -1 skips the page test.
  bool IsAnnotShown(CTavroAnnotation* annot, int page);
  int CountShownAnnots();

  // --- registration and lookup ---
  // The id; an id already registered keeps the first annotation (the one passed stays the
  // caller's).
  int AddAnnot(CTavroAnnotation* annot);
  int AddAnnot(BookAnnotation* annot) override;
  // id >= 0: unregisters it (not deleted), -1. id < 0: deletes all but, with keepSpecial,
  // redactions, toggle layers and drag-and-drop items; modified := whether any went; 0.
  int RemoveAnnot(int id, int keepSpecial);
  int GetAnnotCount(int page) override;
  CTavroAnnotation* GetAnnot(int index, int page) override;
  CTavroAnnotation* FindAnnot(int id) override;
  int GetAnnotId(CTavroAnnotation* annot);
  int GetAnnotIdOf(int id);
  CTavroAnnotation* FindAnnotByTalk(BookTalk* talk);
  CTavroAnnotation* AddFromTalk(BookTalk* talk) override { return FindAnnotByTalk(talk); }
  CTavroAnnotation* ParseAnnotXml(const char* xml) override;

  // --- hit testing and drawing (client pixels of the book's host window) ---
  CTavroAnnotation* HitTest(CPDFBook* book, int page, int x, int y) override;
  CTavroAnnotation* HitTestPopup(CPDFBook* book, int page, int x, int y) override;
  void DrawPage(CPDFBook* book, int page, HDC dc) override;

  // --- defaults (CTavroAnnotManagerDefaults.cpp) ---
  void ClearDefaults();
  void LoadDefaults();
  int SaveDefaults();
  int SetDefaultProperties(CTavroAnnotation* annot);
  CTavroAnnotation* GetDefaultProperties(int key);
  bool ApplyDefaultProperties(CTavroAnnotation* annot);
  void ApplyDefaultProperties(BookAnnotation* annot) override;

  // --- the document (CTavroAnnotManagerLoad.cpp) ---
  // Loads the page's PDF annotations once (any page outside the document: all pages); how many
  // viewer annotations were added.
  int LoadPageAnnots(BookAnnotEditor* editor, int page) override;
  // Writing the viewer's annotations into the document (CTavroAnnotManagerWrite.cpp).
  int CreatePdfAnnot(BookAnnotEditor* editor, BookAnnotation* annot, int encoderId, int formObjNum) override;
  void WriteAnnotToPdf(BookAnnotEditor* editor, BookAnnotation* annot, bool writeProperties,
                       bool writeContents) override;
  int WriteTalkReplies(BookAnnotEditor* editor, BookAnnotation* annot, int parentObjNum,
                       BookTalk* talk) override;
  int ApplyAuthorFilterToPdf(CPDFAnnotEditor* editor, int page);
  // The replies of the locked page's annotation at index as talks under parent.
  static void LoadTalkReplies(CPDFAnnotEditor* editor, int index, BookTalkClient* client, BookTalk* parent);

  // The fields.
  int annotationsShown = 1;
  int modified = 0;
  int showAllAuthors = 1;
  int showAllTypes = 1;
  std::vector<CString> authors;
  std::map<std::wstring, int> authorIndex;
  std::map<std::wstring, int> shownAuthors;
  std::map<int, int> shownTypes;
  std::map<int, CTavroAnnotation*> defaults;
  CString userName;
  std::unordered_map<int, std::vector<CTavroAnnotation*>> pageTable;
  std::unordered_map<int, CTavroAnnotation*> idTable;
  CPDFBook* book = nullptr;
  BookTalkClient* talkClient = nullptr;
  OsLock loadLock;
  std::unordered_map<int, int> LoadedPageSet;

private:
  // The tables as the caller holding tablesLock sees them.
  std::vector<CTavroAnnotation*>* PageList(int page);
  // A copy of the page's list, for walks that call out of the manager.
  std::vector<CTavroAnnotation*> Snapshot(int page);
  // Guards pageTable and idTable: a render worker's load adds to them while the painting thread
  // reads them. Held only inside the manager's own table operations, never around a call out.
  OsLock tablesLock;
  void Unlist(CTavroAnnotation* annot);
  // The reader's name for talk ids: the local talker's "nm", else the Windows user name.
  CString CurrentUserName();
};

// A new annotation of the type code (code % 1000; 1010 a typewriter), null for no class.
CTavroAnnotation* CreateAnnotOfType(int code);
// A new annotation from one "Annotation" element's text (an old type-4 element is ink), or
// null.
CTavroAnnotation* ParseAnnotXml(const char* text);
// The defaults file's lock: the handle of the named mutex this process created, waited for at
// most timeoutMs (retrying every 200 ms); null when another holder kept it that long. The
// caller closes the handle.
HANDLE CreateDefaultsMutex(DWORD timeoutMs = 10000);
extern const wchar_t kDefaultsMutexName[];
