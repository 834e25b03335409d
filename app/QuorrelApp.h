// The viewer's application object: the whole start-up (registry root, the command line's
// passes, single instance, language, engine, settings, resource pack, the document template,
// the association switches, the main window) and exit; About, File Open and the course table.
#pragma once

#include <vector>

#include "platform/mfc/window/CWinApp.h"

class CQuorrelApp : public CWinApp {
public:
  CQuorrelApp();
  ~CQuorrelApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;
  BOOL OnIdle(LONG lCount) override;
  int DoMessageBox(LPCWSTR lpszPrompt, UINT nType, UINT nIDPrompt) override;

  afx_msg void OnAppAbout();
  afx_msg void OnFileOpen();
  // The system's printer set-up over the application's printer (the one printing starts with).
  afx_msg void OnFilePrintSetup();

  // True when a document text of the course table contains the text.
  bool IsCourseDocument(LPCWSTR text) const;

  struct LessonPart {
    CString document;
  };
  struct Lesson {
    CString document;
    std::vector<LessonPart> parts;
  };
  struct Section {
    std::vector<Lesson> lessons;
  };
  struct Group {
    std::vector<Section> sections;
  };

  LANGID m_uiLanguageId;
  HANDLE m_hSingleInstanceMutex;
  CString m_strCourseTitle;
  CString m_strCourseInfo;
  std::vector<Group> m_courseTable;
  CString m_strCourseDocument;
  HMODULE m_hRichEditLibrary;
  // The help context of the message box on screen (0x30000 + its prompt's id), for windows that
  // keep no context of their own; 0 when none.
  DWORD m_dwPromptContext = 0;

protected:
  DECLARE_MESSAGE_MAP()

private:
  CString m_appTitle;
  bool m_richEditLoadDue = false;
};

// Creates the single-instance mutex; when this is the first viewer, empties the program's
// temporary folder. Always TRUE.
BOOL CheckFirstInstance(CQuorrelApp* app);
// The interface font: "Segoe UI" when installed, else the stock GUI font, at height -12 and
// weight 400.
LOGFONTW InterfaceLogFont();
void InitToolkitFonts();
