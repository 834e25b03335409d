/*
 * Provides layers and tools that write what happens to them into a log, and a real window that
 * feeds messages through a layer stack. A recorder adds "tag:event" to the shared log and, for
 * events that can be taken, answers by whether the test listed that event in takes. The window
 * offers input to the stack first and counts or records what comes back untaken. Notifications
 * enter through the dispatcher, which calls back into the window's handler methods. The log must
 * outlive the recorders, since their destructors write to it.
 */
#include "layers/tests/LayersTestSupport.h"

#include <windows.h>

#include "book/CPDFBookView.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CPaintDC.h"

namespace {

// Keeps the low byte of each character, which is exact for the plain ASCII names used as tags.
std::string Narrow(const CString& text) {
  std::string out;
  for (int i = 0; i < text.GetLength(); ++i) out += static_cast<char>(text[i]);
  return out;
}

// Compares whole strings, so "notify" does not match "notify 2".
bool Holds(const std::vector<std::string>& events, const char* event) {
  for (const std::string& e : events)
    if (e == event) return true;
  return false;
}

}  // namespace

// --- CRecordingLayer

CRecordingLayer::CRecordingLayer(LPCWSTR name, EventLog* log) : CLayerBase(name, nullptr, nullptr), log(log) {
  tag = Narrow(GetName());
}

CRecordingLayer::~CRecordingLayer() { log->push_back(tag + ":~"); }

// Logs first and then looks the event up, so an event appears in the log whether or not it is
// taken.
bool CRecordingLayer::Note(const char* event) {
  log->push_back(tag + ":" + event);
  return Holds(takes, event);
}

int CRecordingLayer::Attach(CPDFBook* newBook, CWnd* newHost) {
  // The base constructor attaches before this class exists; later attaches are logged.
  if (log) Note("attach");
  return CLayerBase::Attach(newBook, newHost);
}
void CRecordingLayer::Shutdown(bool final) { Note(final ? "shutdown(final)" : "shutdown"); }
void CRecordingLayer::Delete() { Note("delete"); }
void CRecordingLayer::Deselect() { Note("deselect"); }
// Compares with a single operation, so a layer can announce one at a time. The question is not
// logged.
BOOL CRecordingLayer::CanEdit(int operation) { return operation == canEdit; }
void CRecordingLayer::Copy() { Note("copy"); }
int CRecordingLayer::Enable(bool enable) {
  Note(enable ? "enable" : "disable");
  // Stores the count the base class returns after the change, which lets a test check the whole
  // sequence and not just the final state.
  enableCounts.push_back(CLayerBase::Enable(enable));
  return enableCounts.back();
}
void CRecordingLayer::Paint(CDC*) { Note("paint"); }
int CRecordingLayer::OnScrollBy(int, int, BOOL) { return Note("scroll") ? 1 : 0; }
BOOL CRecordingLayer::OnLButtonDown(UINT, POINT) { return Note("down"); }
BOOL CRecordingLayer::OnLButtonUp(UINT, POINT) { return Note("up"); }
BOOL CRecordingLayer::OnMouseMove(UINT, POINT) { return Note("move"); }
BOOL CRecordingLayer::OnRButtonDown(UINT, POINT) { return Note("rdown"); }
LRESULT CRecordingLayer::OnViewNotify(WPARAM code, LPARAM) {
  // Note stands on the left so that it runs, and logs, in every case. The plain "notify" entry
  // then serves as a wildcard for all codes.
  const bool taken = Note(("notify " + std::to_string(code)).c_str()) || Holds(takes, "notify");
  // Runs after the entry is logged and the answer fixed, so messages sent from the callback are
  // logged later and changes it makes to takes do not alter this answer.
  if (onNotify) onNotify(this, code);
  return taken ? 1 : 0;
}
int CRecordingLayer::OnToolHitTest(POINT, tagTOOLINFOW*) {
  Note("hit");
  return hitAnswer;
}
BOOL CRecordingLayer::OnKeyUp(UINT, UINT, UINT) { return Note("keyup"); }
BOOL CRecordingLayer::OnTimer(UINT_PTR) { return Note("timer"); }

// Commands without an entry here go on to the map of CRecordingLayer.
BEGIN_MESSAGE_MAP(CCommandLayer, CRecordingLayer)
ON_COMMAND(kTestCommand, OnTestCommand)
ON_UPDATE_COMMAND_UI(kTestCommand, OnUpdateTestCommand)
END_MESSAGE_MAP()

void CCommandLayer::OnTestCommand() { Note("command"); }
void CCommandLayer::OnUpdateTestCommand(CCmdUI* ui) {
  Note("update");
  // Keeps the command enabled, so the class library goes on to run it after asking.
  ui->Enable(TRUE);
}

// --- CRecordingTool

CRecordingTool::CRecordingTool(int toolId, EventLog* log, const char* tag)
    : CToolBase(nullptr, nullptr, toolId), log(log), tag(tag) {}
CRecordingTool::~CRecordingTool() { log->push_back(tag + ":~"); }
bool CRecordingTool::Note(const char* event) {
  log->push_back(tag + ":" + event);
  return Holds(takes, event);
}
void CRecordingTool::Activate() { Note("activate"); }
void CRecordingTool::Deactivate() { Note("deactivate"); }
BOOL CRecordingTool::OnLButtonDown(UINT, POINT) { return Note("down"); }
BOOL CRecordingTool::OnMouseMove(UINT, POINT) { return Note("move"); }
BOOL CRecordingTool::OnKeyUp(UINT) { return Note("keyup"); }
LRESULT CRecordingTool::OnViewNotify(WPARAM code, LPARAM) {
  // Unlike a layer, a tool has no wildcard: takes must hold the numbered form, such as "notify 2".
  return Note(("notify " + std::to_string(code)).c_str()) ? 1 : 0;
}
void CRecordingTool::Paint(CDC*) { Note("paint"); }
int CRecordingTool::OnScrollBy(int, int, BOOL) { return Note("scroll") ? 1 : 0; }

// --- CLayerTestHost

BEGIN_MESSAGE_MAP(CLayerTestHost, CWnd)
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_KEYUP()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_RBUTTONDOWN()
ON_MESSAGE(kBookNotifyMessage, OnBookNotify)
END_MESSAGE_MAP()

CLayerTestHost::CLayerTestHost() : dispatch(this) {}

// The size is that of the client area, so it is first widened by whatever frame the style needs.
// The window is visible from the start because a hidden one would get no paint messages.
bool CLayerTestHost::Make(int width, int height) {
  RECT window = {0, 0, width, height};
  ::AdjustWindowRectEx(&window, WS_POPUP | WS_VISIBLE, FALSE, 0);
  return CreateEx(0, nullptr, L"layer host", WS_POPUP | WS_VISIBLE, 40, 40, window.right - window.left,
                  window.bottom - window.top, nullptr, nullptr) != FALSE;
}

// The stack goes first, so the window counts a command only when no layer handled it. A non-null
// info asks who would handle the command without running it, so that case is passed to the base
// class and not counted.
BOOL CLayerTestHost::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  if (stack.OnCmdMsg(id, code, extra, info)) return TRUE;
  if (code == CN_COMMAND && !info && id == kTestCommand) {
    ++ownCommands;
    return TRUE;
  }
  return CWnd::OnCmdMsg(id, code, extra, info);
}

void CLayerTestHost::OnDestroy() {
  // Runs while the window handle still exists, before the base class finishes the destruction.
  stack.Shutdown(true);
  CWnd::OnDestroy();
}

void CLayerTestHost::OnPaint() {
  // Needed even without a pattern: it validates the update region, and without that Windows would
  // keep sending paint messages.
  CPaintDC dc(this);
  if (paintPattern) {
    RECT client;
    GetClientRect(&client);
    const int width = client.right, height = client.bottom;
    std::vector<DWORD> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // COLORREF keeps red in the low byte while a 32-bit bitmap keeps blue there, so the
        // channels are reordered. PatternAt(1, 2) is RGB(7, 10, 9) and becomes 0x00070A09.
        const COLORREF c = PatternAt(x, y);
        pixels[static_cast<size_t>(y) * width + x] =
            (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
      }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down, matching the order in which the rows were
    // filled.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    ::SetDIBitsToDevice(dc.m_hDC, 0, 0, width, height, 0, 0, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
  }
  // Comes after the pattern so that layers and tool draw over it.
  stack.Paint(&dc);
}

void CLayerTestHost::OnTimer(UINT_PTR id) {
  if (stack.OnTimer(id)) return;
  ++ownTimers;
}

void CLayerTestHost::OnKeyUp(UINT key, UINT repeat, UINT flags) {
  if (stack.OnKeyUpLayers(key, repeat, flags)) return;
  // The default handling is counted if there is no tool or the tool answers true; a tool's false
  // suppresses it. This is the reverse of the layers, where true ends the journey.
  if (!stack.tool || stack.tool->OnKeyUp(key)) ++defaultKeyUps;
}

void CLayerTestHost::OnLButtonDown(UINT flags, CPoint point) {
  // As the main view: a press nobody took ends every layer's selection.
  if (!stack.OnLButtonDown(flags, point)) stack.Deselect();
}

void CLayerTestHost::OnLButtonUp(UINT flags, CPoint point) { stack.OnLButtonUp(flags, point); }
void CLayerTestHost::OnMouseMove(UINT flags, CPoint point) { stack.OnMouseMove(flags, point); }
void CLayerTestHost::OnRButtonDown(UINT flags, CPoint point) { stack.OnRButtonDown(flags, point); }

LRESULT CLayerTestHost::OnBookNotify(WPARAM code, LPARAM value) { return dispatch.Dispatch(code, value); }

LRESULT CLayerTestHost::OnImmediateCode(WPARAM code, LPARAM value) {
  // A nonzero answer from the stack ends the matter and goes back to the sender. Otherwise the
  // code is recorded as having reached the window.
  if (LRESULT answer = stack.OnViewNotify(code, value)) return answer;
  hostCodes.emplace_back(code, value);
  return 1;
}

void CLayerTestHost::GetNotifyHandlers(std::vector<BookNotifyHandler*>* handlers) {
  stack.GetNotifyHandlers(handlers);
}

LRESULT CLayerTestHost::OnHostNotify(WPARAM code, LPARAM value) {
  hostCodes.emplace_back(code, value);
  // The value carries the tool's pointer and ownership passes to the stack. The null view means
  // that no notice is posted about the switch.
  if (code == kBookInstallTool) stack.OfferTool(reinterpret_cast<CToolBase*>(value), nullptr);
  return 1;
}

// The masks wrap each channel at 256: at x = 37 red is 259 & 0xFF = 3. Neighbouring pixels differ,
// so shifted or stale content can be told apart.
COLORREF PatternAt(int x, int y) { return RGB((x * 7) & 0xFF, (y * 5) & 0xFF, ((x + y) * 3) & 0xFF); }

void PumpPending() {
  MSG msg;
  // The null window covers all windows of this thread. The loop ends when the queue is empty and
  // does not wait for later messages; those posted during a dispatch are handled too.
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}
