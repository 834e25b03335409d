#include "qiro/CQiroApp.h"

#include <commctrl.h>

#include "qiro/CQiroDlg.h"

BEGIN_MESSAGE_MAP(CQiroApp, CWinApp)
END_MESSAGE_MAP()

CQiroApp::CQiroApp() : CWinApp(L"Qiro") {}
CQiroApp::~CQiroApp() = default;

BOOL CQiroApp::InitInstance() {
  INITCOMMONCONTROLSEX controls = {};
  controls.dwSize = sizeof controls;
  controls.dwICC = 0xFF;
  ::InitCommonControlsEx(&controls);
  CWinApp::InitInstance();
  // The program keeps nothing in the registry; the key only names it.
  SetRegistryKey(L"로컬 응용 프로그램 마법사에서 생성된 응용 프로그램");
  {
    CQiroDlg dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
  }
  // No message loop of its own: the program ends with its dialog.
  return FALSE;
}
