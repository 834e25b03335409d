// What the layer tests under Wine share: a page window that routes its traffic through a layer
// stack and its book's dispatch as the page windows do, and layers and tools that log what
// reaches them into one shared log and take what they are told to.
#pragma once

#include <string>
#include <vector>

#include "book/BookHostDispatch.h"
#include "layers/CLayerStack.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/mfc/window/CWnd.h"

using EventLog = std::vector<std::string>;

class CLayersTestApp : public CWinApp {
public:
  CLayersTestApp() : CWinApp(L"Kaviro Layer Tests") {}
};

// A layer that logs "NAME:event" and answers `takes` for the events whose names it holds.
class CRecordingLayer : public CLayerBase {
public:
  CRecordingLayer(LPCWSTR name, EventLog* log);
  ~CRecordingLayer() override;

  int Attach(CPDFBook* newBook, CWnd* newHost) override;
  void Shutdown(bool final) override;
  void Delete() override;
  void Deselect() override;
  BOOL CanEdit(int operation) override;
  void Copy() override;
  int Enable(bool enable) override;
  void Paint(CDC* dc) override;
  int OnScrollBy(int dx, int dy, BOOL doScroll) override;
  BOOL OnLButtonDown(UINT flags, POINT point) override;
  BOOL OnLButtonUp(UINT flags, POINT point) override;
  BOOL OnMouseMove(UINT flags, POINT point) override;
  BOOL OnRButtonDown(UINT flags, POINT point) override;
  LRESULT OnViewNotify(WPARAM code, LPARAM value) override;
  int OnToolHitTest(POINT point, tagTOOLINFOW* info) override;
  BOOL OnKeyUp(UINT key, UINT repeat, UINT flags) override;
  BOOL OnTimer(UINT_PTR id) override;

  // The events this layer takes ("down", "notify", "timer", ...).
  std::vector<std::string> takes;
  int canEdit = 0;                // the one operation it can do
  int hitAnswer = -1;             // its tooltip answer
  std::vector<int> enableCounts;  // the count after each Enable
  // Run while a notification is handled (a layer that sends codes of its own).
  void (*onNotify)(CRecordingLayer* self, WPARAM code) = nullptr;
  CWnd* sendTo = nullptr;

protected:
  bool Note(const char* event);
  EventLog* log;
  std::string tag;
};

// A layer with a command map: command kTestCommand is its handler's.
class CCommandLayer : public CRecordingLayer {
public:
  using CRecordingLayer::CRecordingLayer;
  afx_msg void OnTestCommand();
  afx_msg void OnUpdateTestCommand(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()
};
const UINT kTestCommand = 40123;

// A tool that logs "tool:event" (or its own tag) and takes what it is told to.
class CRecordingTool : public CToolBase {
public:
  CRecordingTool(int toolId, EventLog* log, const char* tag = "tool");
  ~CRecordingTool() override;
  void Activate() override;
  void Deactivate() override;
  BOOL OnLButtonDown(UINT flags, POINT point) override;
  BOOL OnMouseMove(UINT flags, POINT point) override;
  BOOL OnKeyUp(UINT key) override;
  LRESULT OnViewNotify(WPARAM code, LPARAM value) override;
  void Paint(CDC* dc) override;
  int OnScrollBy(int dx, int dy, BOOL doScroll) override;
  std::vector<std::string> takes;
  void SetCursorHandle(HCURSOR handle) { cursor = handle; }

private:
  bool Note(const char* event);
  EventLog* log;
  std::string tag;
};

// A page window as the hosts are: its input and notifications go through its stack and the
// book's dispatch (no book here), codes no handler took reach its own reaction (hostCodes).
class CLayerTestHost : public CWnd, public BookNotifyHost {
public:
  CLayerTestHost();
  bool Make(int width, int height);

  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnKeyUp(UINT key, UINT repeat, UINT flags);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  afx_msg LRESULT OnBookNotify(WPARAM code, LPARAM value);

  CPDFBook* GetBook() override { return nullptr; }
  POINT GetScrollPosition() override { return POINT{0, 0}; }
  LRESULT OnImmediateCode(WPARAM code, LPARAM value) override;
  void GetNotifyHandlers(std::vector<BookNotifyHandler*>* handlers) override;
  LRESULT OnHostNotify(WPARAM code, LPARAM value) override;

  CLayerStack stack;
  BookHostDispatch dispatch;
  std::vector<std::pair<WPARAM, LPARAM>> hostCodes;
  int ownCommands = 0;    // commands that reached the window itself
  int ownTimers = 0;      // timers no layer took
  int defaultKeyUps = 0;  // key releases passed to the default processing
  // Fills the client with a pattern that differs from pixel to pixel (for captures).
  bool paintPattern = false;
  DECLARE_MESSAGE_MAP()
};

// The colour of the test pattern at a client pixel.
COLORREF PatternAt(int x, int y);
// Pumps the messages waiting for this thread.
void PumpPending();
