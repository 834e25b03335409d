/*
 * Shows the about box and fills its text control with the acknowledgements as the dialog opens.
 */
#include "qiro/CAboutDlg.h"

#include "qiro/QiroResource.h"

// The map is empty because OnInitDialog is a virtual function of the base class and needs no
// entry.
BEGIN_MESSAGE_MAP(CAboutDlg, CDialogEx)
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg() : CDialogEx(IDD_ABOUTBOX) {}
CAboutDlg::~CAboutDlg() = default;

const wchar_t* CAboutDlg::AcknowledgementText() {
  // The compiler joins the pieces into one literal that lives as long as the program, so callers
  // must not free the pointer.
  return L"This software may use the parts of the system named below.\r\n"
         L"\r\n"
         L"Media playback\r\n"
         L"==============\r\n"
         L"Qiro_S, the media server that Qiro starts beside itself, belongs to this project. It opens "
         L"MP4 and MP3 files and web addresses through the operating system's own DirectShow filter "
         L"graph and the decoders installed there; it ships no decoding library of its own.\r\n"
         L"\r\n"
         L"Picture and sound\r\n"
         L"=================\r\n"
         L"The server draws the picture into Qiro's player window with the system's window and "
         L"drawing functions and plays the sound through the system's audio renderer; the speed and "
         L"volume changes are its own code. No other multimedia library is used.\r\n";
}

BOOL CAboutDlg::OnInitDialog() {
  CDialogEx::OnInitDialog();
  SetDlgItemText(IDC_ABOUT_TEXT, AcknowledgementText());
  // TRUE leaves it to Windows to set the focus to the first control.
  return TRUE;
}
