/*
 * Shows one media clip in a frame window and connects three parties: the window that hosts the
 * clip, the state machine that runs playback, and the back end that draws and plays. Codes arrive
 * in OnMediaNotify, which does placement and full screen itself, offers the rest to the machine
 * and passes on to the host what the machine does not take. The machine works back through this
 * class for the clip's record, timers, back-end calls and messages to the host. The frame stays
 * hidden until ShowFrameOnce sets shown, and both ShowMedia and PlaceFrame respect that flag.
 * Those callbacks read params without testing it, so the record must exist whenever the machine
 * runs.
 */
#include "media/CMediaFrame.h"

#include "engine/document/links/LinkAction.h"
#include "engine/document/links/LinkMedia.h"
#include "engine/document/links/MediaPlayParams.h"
#include "engine/document/links/MediaSubtitleInfo.h"
#include "media/MediaPlayRecord.h"
#include "media/MediaPlayerManager.h"
#include "media/MediaWMPlayer.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/AfxMsgMap.h"
#include "platform/mfc/window/CCmdUI.h"

using namespace kv::media;

namespace {

// OnTimer recognises and OnDestroy kills just the timers in this list, so a new frame timer must
// be added here or it never reaches the machine.
constexpr MediaTimer kFrameTimers[] = {MediaTimer::kSegment, MediaTimer::kRangeEnd, MediaTimer::kFadeIn,
                                       MediaTimer::kFadeOut};
// The only mediaType that StopExclusivePeers will stop.
constexpr int kRenditionKind = 6;

}  // namespace

BEGIN_MESSAGE_MAP(CMediaFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_MOVE()
ON_WM_TIMER()
ON_WM_SETCURSOR()
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_WM_CONTEXTMENU()
ON_MESSAGE(WM_MEDIA_NOTIFY, OnMediaNotify)
ON_COMMAND(kMediaCommandPlay, OnPlayCommand)
ON_COMMAND(kMediaCommandPause, OnPauseCommand)
ON_COMMAND(kMediaCommandStop, OnStopCommand)
ON_UPDATE_COMMAND_UI(kMediaCommandPlay, OnUpdatePlayCommand)
ON_UPDATE_COMMAND_UI(kMediaCommandPause, OnUpdatePauseCommand)
END_MESSAGE_MAP()

CMediaFrame::CMediaFrame(MediaPlayParams* params)
    : params(params), blackBrush(::CreateSolidBrush(RGB(0, 0, 0))), machine(*this) {}

CMediaFrame::~CMediaFrame() {
  // The member is cleared before the delete, so a call arriving during the back end's destruction
  // finds none. After OnDestroy it is already null and the delete does nothing.
  MediaObject* owned = backend;
  backend = nullptr;
  delete owned;
  if (blackBrush) ::DeleteObject(blackBrush);
}

BOOL CMediaFrame::CreateMediaWindow(CWnd* parent, DWORD style, LPCWSTR title) {
  // The class has no background brush, and the window starts with an empty rectangle; its size
  // comes later through PlaceFrame or EnterFullScreen.
  LPCWSTR windowClass = AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW), nullptr, nullptr);
  return Create(windowClass, title ? title : L"Tavro Media Player", style, CRect(0, 0, 0, 0), parent, nullptr,
                WS_EX_TOOLWINDOW, nullptr);
}

int CMediaFrame::CreateToolbar(RECT) { return 0; }

void CMediaFrame::SetNotifyWindow(CWnd* window) {
  notifyWindow = window;
  // Messages go to the bare handle, while StopExclusivePeers needs the CWnd to find the players
  // that belong to it.
  notifyHandle = window ? window->GetSafeHwnd() : nullptr;
}

BOOL CMediaFrame::PreCreateWindow(CREATESTRUCTW& cs) {
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  cs.style &= ~WS_BORDER;
  // Clipping keeps the frame's own painting off the back end's child windows and off neighbouring
  // windows.
  cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  return CFrameWnd::PreCreateWindow(cs);
}

int CMediaFrame::OnCreate(LPCREATESTRUCT create) {
  if (CFrameWnd::OnCreate(create) == -1) return -1;
  // Windows caches the border sizes, so SWP_FRAMECHANGED is needed for the removed edge to take
  // effect.
  ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
  return 0;
}

// Hiding works at any time, but showing waits for ShowFrameOnce. A frame that is already visible
// is repainted instead, and its back end redraws.
void CMediaFrame::ShowMedia(BOOL show) {
  if (!GetSafeHwnd()) return;
  if (!show) {
    if (IsWindowVisible()) ShowWindow(SW_HIDE);
    return;
  }
  if (!shown) return;
  if (!IsWindowVisible()) {
    // Shows the frame without activating it, so the focus stays where the user left it.
    ShowWindow(SW_SHOWNA);
  } else {
    Invalidate();
    if (backend) backend->RefreshAfterResize();
  }
}

// ---- the codes ----

LRESULT CMediaFrame::OnMediaNotify(WPARAM wParam, LPARAM value) {
  if (!GetSafeHwnd()) return 0;
  const int code = static_cast<int>(wParam);
  switch (code) {
    case kMediaShowToolbar:
    case kMediaHideToolbar:
      return 0;  // no tool bar
    case kMediaPlace:
      PlaceFrame(value);
      return 0;
    case kMediaLeaveFullScreen:
      LeaveFullScreen();
      return 0;
    case kMediaEnterFullScreen:
      EnterFullScreen();
      return 0;
    case kMediaRelayout:
      return 0;  // for the tool bar
    default:
      break;
  }
  long result = 0;
  // The machine's result counts only when Handle returns true. Otherwise the host gets the same
  // code, but with mediaId in place of value, and its reply becomes the result.
  if (params && machine.Handle(code, value, &result)) return result;
  return HostAlive() ? ::SendMessageW(notifyHandle, WM_MEDIA_NOTIFY, code, mediaId) : 0;
}

// ---- the machine's host ----

double CMediaFrame::StartOffset() { return params->clipBegin; }
double CMediaFrame::PlayLength() { return params->clipLength; }
double CMediaFrame::RepeatCount() { return params->repeatCount; }
double CMediaFrame::PlayCount() { return kv::media::PlayCount(*params); }
// The record holds a whole number, so a fraction is cut off: 2.7 is stored as 2. The qualified
// name is needed because the member PlayCount hides the free function, which returns a reference
// into the record.
void CMediaFrame::SetPlayCount(double count) { kv::media::PlayCount(*params) = static_cast<int>(count); }
double CMediaFrame::FadeDuration() { return FadingDuration(*params); }
int CMediaFrame::WindowType() { return params->windowType; }
bool CMediaFrame::AudioBar() { return params->windowType == 2 && params->showControls != 0; }
int CMediaFrame::ToolbarMode() { return ControllerType(*params); }
bool CMediaFrame::IsRendition() { return params->action && params->action->getKind() == actionRendition; }
int CMediaFrame::SegmentMode() { return params->subtitleCount; }

const std::vector<SegmentRange>& CMediaFrame::Segments() {
  // The list is rebuilt on each call, so a reference from an earlier call sees the new contents. A
  // subtitleCount of 0 or less gives an empty list; otherwise the action supplies the count, and
  // the first missing entry ends the list.
  segments.clear();
  if (!params->action || params->subtitleCount <= 0) return segments;
  const int count = GetMediaSubtitleCount(params->action);
  for (int i = 0; i < count; ++i) {
    const MediaSubtitleInfo* entry = LinkAction::GetSubtitle(params->action, i);
    if (!entry) break;
    segments.push_back(SegmentRange{entry->rangeStart, entry->rangeEnd});
  }
  return segments;
}

SegmentPlace CMediaFrame::Place() {
  // Gives out addresses rather than values, so what the machine writes there lands where the two
  // accessors read.
  return SegmentPlace{&CurrentSegment(*params), &NextSegmentPosition(*params)};
}
// Without a back end the machine sees state 0, position 0 and normal speed 1, and Duration returns
// false without touching *seconds.
int CMediaFrame::BackendState() { return backend ? backend->GetState() : 0; }
double CMediaFrame::Position() { return backend ? backend->GetPosition() : 0.0; }
double CMediaFrame::Rate() { return backend ? backend->GetRate() : 1.0; }
bool CMediaFrame::Duration(double* seconds) { return backend && backend->GetDuration(seconds); }

void CMediaFrame::SetVolume(int volume) {
  if (backend) backend->SetVolume(volume);
}
void CMediaFrame::Seek(double seconds) {
  if (backend) backend->Seek(seconds, false);
}
void CMediaFrame::StopAtEnd() {
  if (backend) backend->StopAtEnd();
}
void CMediaFrame::PlayBackend() {
  if (backend) backend->Play();
}

void CMediaFrame::ArmTimer(MediaTimer timer, int elapseMs) {
  // A negative delay becomes 0; cast straight to UINT, -20 would turn into 4294967276 ms. Arming a
  // timer that is already running restarts it, since the id is the same.
  if (GetSafeHwnd()) SetTimer(MediaTimerId(timer, mediaId), static_cast<UINT>(elapseMs < 0 ? 0 : elapseMs));
}

void CMediaFrame::KillTimer(MediaTimer timer) {
  // The qualified call reaches the window's own KillTimer by id, which this overload hides.
  if (GetSafeHwnd()) CWnd::KillTimer(MediaTimerId(timer, mediaId));
}

LPARAM CMediaFrame::HostParameter(HostValue value) const {
  switch (value) {
    case HostValue::kRecord:
      // The record travels as a raw address, so when it is posted it must still exist by the time
      // the host reads the message.
      return reinterpret_cast<LPARAM>(params);
    case HostValue::kMediaId:
      return mediaId;
    default:
      return 0;
  }
}

// Waits for the host's answer, and a host that is gone gives 0. PostToHost is for codes whose
// answer is not needed and which the host may handle later.
long CMediaFrame::SendToHost(int code, HostValue value) {
  if (!HostAlive()) return 0;
  return static_cast<long>(::SendMessageW(notifyHandle, WM_MEDIA_NOTIFY, code, HostParameter(value)));
}

void CMediaFrame::PostToHost(int code, HostValue value) {
  if (HostAlive()) ::PostMessageW(notifyHandle, WM_MEDIA_NOTIFY, code, HostParameter(value));
}

void CMediaFrame::ShowFrameOnce() {
  if (shown) return;
  // Set before the test below, so a frame of window type 2 also counts as shown although its
  // window is not brought up here.
  shown = 1;
  if (params->windowType == 2 || !GetSafeHwnd()) return;
  ShowWindow(SW_SHOWNA);
  // The back end shows its picture anew now that it can be seen (the media server draws into a
  // window of its own that follows the back end's).
  if (backend) backend->Refresh(true);
}

void CMediaFrame::FitBackendToClient() {
  if (!backend || !GetSafeHwnd()) return;
  RECT client, now;
  GetClientRect(&client);
  backend->GetRect(&now);
  // Only a change is passed on: the media server, given its own size again right after it
  // opened the clip, drew the picture below the window under Wine.
  if (!::EqualRect(&client, &now)) backend->SetRect(&client, false);
}

void CMediaFrame::PostToSelf(int code) {
  // Posting lets the current handler finish before the code comes back through OnMediaNotify.
  if (GetSafeHwnd()) PostMessage(WM_MEDIA_NOTIFY, code, mediaId);
}

void CMediaFrame::StopExclusivePeers() {
  // Works between exclusive clips only: this one must ask for it, and a peer is stopped only if it
  // asks too and has the rendition type.
  if (!PlayExclusively(*params)) return;
  MediaPlayerManager::LockGuard guard;
  MediaPlayerManager::Lock(guard);
  // NextPlayer takes no argument, so the manager keeps the place in the walk; a nested walk would
  // disturb the one already under way, so only the outermost lock may start one.
  if (!guard.outermost || !notifyWindow) return;
  for (IMediaPlayer* peer = MediaPlayerManager::FirstPlayer(notifyWindow); peer;
       peer = MediaPlayerManager::NextPlayer()) {
    auto* clip = dynamic_cast<MediaWMPlayer*>(peer);
    MediaPlayParams* record = clip ? clip->GetParams() : nullptr;
    if (record && PlayExclusively(*record) && record->mediaType == kRenditionKind) clip->Stop();
  }
}

// ---- full screen ----

void CMediaFrame::EnterFullScreen() {
  // A second call would overwrite the saved styles and rectangle with the full-screen ones, and
  // the way back would be lost.
  if (fullScreen) return;
  MONITORINFO monitor = {sizeof monitor};
  // The result is null when the window touches no monitor; the primary screen's size is used then.
  HMONITOR m = ::MonitorFromWindow(GetSafeHwnd(), MONITOR_DEFAULTTONULL);
  if (!m || !::GetMonitorInfoW(m, &monitor))
    monitor.rcMonitor = RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  const RECT& r = monitor.rcMonitor;
  // Set before the window changes below, because the messages they cause reach PlaceFrame and
  // OnEraseBkgnd, which test it.
  fullScreen = 1;
  if (backend) backend->SetStretch(false);
  savedStyle = GetStyle();
  savedExStyle = GetExStyle();
  // Saved in screen coordinates while the window still has its parent; LeaveFullScreen converts
  // them back.
  GetWindowRect(&savedRect);
  ShowWindow(SW_HIDE);
  if (savedStyle & WS_CHILD) {
    // Only a child window has a parent to return to, so a non-null savedParent also tells
    // LeaveFullScreen that it must re-parent. The page's frame is hidden meanwhile.
    savedParent = ::GetParent(GetSafeHwnd());
    ::SetParent(GetSafeHwnd(), nullptr);  // the desktop's
    if (CFrameWnd* page = savedParent ? CWnd::FromHandle(savedParent)->GetParentFrame() : nullptr)
      page->ShowWindow(SW_HIDE);
  }
  ::SetWindowLongW(GetSafeHwnd(), GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
  ::SetWindowLongW(GetSafeHwnd(), GWL_EXSTYLE, static_cast<LONG>(WS_EX_TOOLWINDOW));
  // Sizes are differences, not the right and bottom edges: on a second monitor from 1920 to 3840
  // the width is 1920. SWP_FRAMECHANGED applies the new styles.
  SetWindowPos(&wndTopMost, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_SHOWWINDOW | SWP_FRAMECHANGED);
  SetActiveWindow();
  BringWindowToTop();
}

void CMediaFrame::LeaveFullScreen() {
  if (!fullScreen) return;
  // Stretching comes back only for window type 3; without a record it stays off.
  if (backend) backend->SetStretch(params && params->windowType == 3);
  RECT r = savedRect;
  if (savedParent) {
    if (::IsWindow(savedParent)) {
      // The page's frame is shown again first, so the clip returns to a visible parent. The saved
      // rectangle is then turned into the parent's client coordinates for the final placement:
      // with the client origin at (100, 50), a corner at (140, 90) becomes (40, 40).
      if (CFrameWnd* page = CWnd::FromHandle(savedParent)->GetParentFrame()) page->ShowWindow(SW_SHOW);
      SetWindowPos(&wndNoTopMost, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_SHOWWINDOW);
      ::SetParent(GetSafeHwnd(), savedParent);
      ::MapWindowPoints(nullptr, savedParent, reinterpret_cast<POINT*>(&r), 2);
    }
    // EnterFullScreen fills this for child windows only, so a leftover value would re-parent a
    // window that had none the next time.
    savedParent = nullptr;
  }
  ::SetWindowLongW(GetSafeHwnd(), GWL_STYLE, static_cast<LONG>(savedStyle & ~WS_VISIBLE));
  ::SetWindowLongW(GetSafeHwnd(), GWL_EXSTYLE, static_cast<LONG>(savedExStyle));
  // A child, or a window that was topmost before, gets SWP_NOZORDER; others are taken out of the
  // topmost group that full screen put them in. The saved style went back without WS_VISIBLE, so
  // SWP_SHOWWINDOW does the showing.
  const CWnd* order = (savedExStyle & WS_EX_TOPMOST) || (savedStyle & WS_CHILD) ? nullptr : &wndNoTopMost;
  SetWindowPos(order, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_SHOWWINDOW | SWP_FRAMECHANGED | (order ? 0 : SWP_NOZORDER));
  // Cleared last, so a placement request that arrives during the restoring is still ignored by
  // PlaceFrame.
  fullScreen = 0;
}

// ---- placement ----

RECT CMediaFrame::PlacedRect() {
  // GetWindowRect gives screen coordinates, but SetWindowPos places a child in its parent's, so a
  // child's rectangle is converted before PlaceFrame compares it.
  RECT now;
  GetWindowRect(&now);
  if ((GetStyle() & WS_CHILD) != 0)
    if (HWND parent = ::GetParent(GetSafeHwnd()))
      ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&now), 2);
  return now;
}

void CMediaFrame::PlaceFrame(LPARAM show) {
  if (fullScreen || !params || params->windowType != 3) return;  // the audio bar is the tool bar's
  if (show == 0) {
    if (IsWindowVisible()) ShowWindow(SW_HIDE);
    return;
  }
  // Sent rather than posted: the host receives the record and can update its rectangle before the
  // next line reads it.
  SendToHost(kMediaPlace, HostValue::kRecord);
  const RECT wanted = {params->winX1, params->winY1, params->winX2, params->winY2};
  const RECT now = PlacedRect();
  // An unchanged rectangle is not set again, so repeated placement requests cause no needless size
  // messages and no new layout of the back end.
  if (!::EqualRect(&now, &wanted))
    SetWindowPos(nullptr, wanted.left, wanted.top, wanted.right - wanted.left, wanted.bottom - wanted.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  // Never before the clip has opened.
  if (shown && !IsWindowVisible()) ShowWindow(SW_SHOWNA);
}

// ---- layout, keys and mouse ----

void CMediaFrame::Layout() {
  if (!backend || !GetSafeHwnd()) return;
  RECT client;
  GetClientRect(&client);
  // Passed on without the comparison FitBackendToClient makes, because a layout should also renew
  // a picture whose size did not change.
  backend->SetRect(&client, false);
  backend->Refresh(true);
}

void CMediaFrame::RecalcLayout(BOOL notify) {
  CFrameWnd::RecalcLayout(notify);
  Layout();
}

void CMediaFrame::OnSize(UINT type, int cx, int cy) {
  CFrameWnd::OnSize(type, cx, cy);
  Layout();
}

void CMediaFrame::OnMove(int x, int y) {
  CFrameWnd::OnMove(x, y);
  // Both coordinates share one value, 16 bits each: (10, 20) becomes 20 * 65536 + 10 = 1310730.
  // The position reaches the machine only; if the code goes on to the host, OnMediaNotify puts
  // mediaId in its place.
  PostMessage(WM_MEDIA_NOTIFY, kMediaMoved, MAKELPARAM(x, y));
}

BOOL CMediaFrame::OnEraseBkgnd(CDC* dc) {
  // Full screen turns stretching off, so the picture may leave margins, and these are painted
  // black.
  if (fullScreen && dc) {
    RECT client;
    GetClientRect(&client);
    ::FillRect(dc->GetSafeHdc(), &client, blackBrush);
  }
  if (backend) backend->RefreshAfterResize();
  return CFrameWnd::OnEraseBkgnd(dc);
}

BOOL CMediaFrame::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
  if (hitTest == HTCLIENT) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    // Returning TRUE ends the search for a cursor, so no later handler replaces the arrow.
    return TRUE;
  }
  return CFrameWnd::OnSetCursor(window, hitTest, message);
}

// Handling the message and doing nothing keeps it from the default procedure, which would pass it
// on to the parent window.
void CMediaFrame::OnContextMenu(CWnd*, CPoint) {}

// The framework offers messages for child windows here too, so Escape and double clicks work while
// the back end's window is the target. The mode change is posted, so windows are not re-parented
// in the middle of handling the input.
BOOL CMediaFrame::PreTranslateMessage(MSG* msg) {
  switch (msg->message) {
    case WM_KEYDOWN:
      if (msg->wParam == VK_ESCAPE && fullScreen) {
        PostMessage(WM_MEDIA_NOTIFY, kMediaLeaveFullScreen, mediaId);
        return TRUE;
      }
      break;
    case WM_LBUTTONDBLCLK:
      PostMessage(WM_MEDIA_NOTIFY, fullScreen ? kMediaLeaveFullScreen : kMediaEnterFullScreen, mediaId);
      return TRUE;
    case WM_MOUSEWHEEL:
      // Wheel coordinates are in screen units, so the message can go to the host unchanged. In
      // full screen there is no page to scroll and the frame keeps the wheel.
      if (!fullScreen && params && params->windowType == 3 && HostAlive()) {
        ::PostMessageW(notifyHandle, WM_MOUSEWHEEL, msg->wParam, msg->lParam);  // the page scrolls
        return TRUE;
      }
      break;
    default:
      break;
  }
  return CFrameWnd::PreTranslateMessage(msg);
}

void CMediaFrame::OnTimer(UINT_PTR id) {
  for (MediaTimer timer : kFrameTimers) {
    if (IsMediaTimer(id, timer, mediaId)) {
      // Windows timers repeat, so this makes each one fire once. It has to come before the
      // machine's turn: the machine may arm the same timer again, and killing it afterwards would
      // cancel that.
      CWnd::KillTimer(id);
      machine.OnTimer(timer);
      return;
    }
  }
  CFrameWnd::OnTimer(id);
}

// ---- commands, closing ----

void CMediaFrame::OnPlayCommand() {
  // Without a live host the three commands do nothing.
  if (HostAlive()) machine.OnCommand(kMediaCommandPlay);
}
void CMediaFrame::OnPauseCommand() {
  if (HostAlive()) machine.OnCommand(kMediaCommandPause);
}
void CMediaFrame::OnStopCommand() {
  if (HostAlive()) machine.OnCommand(kMediaCommandStop);
}
void CMediaFrame::OnUpdatePlayCommand(CCmdUI* ui) { ui->Enable(machine.PlayEnabled()); }
void CMediaFrame::OnUpdatePauseCommand(CCmdUI* ui) { ui->Enable(machine.PauseEnabled()); }

void CMediaFrame::OnClose() {
  // With a valid id and a live host the frame does not close itself; it asks the host and stays
  // open until the host acts. Otherwise the default close destroys the window.
  if (mediaId > 0 && HostAlive()) {
    ::PostMessageW(notifyHandle, WM_MEDIA_NOTIFY, kMediaClose, mediaId);
    return;
  }
  CFrameWnd::OnClose();
}

void CMediaFrame::OnDestroy() {
  // Sent while the player and the back end still exist, so whoever handles the code can still use
  // them.
  if (params && params->windowType == 0) SendMessage(WM_MEDIA_NOTIFY, kMediaFloatingClosed, mediaId);
  // The player is told first so that it gives up its link to this frame, and the back end is
  // deleted while the window it draws in still exists.
  if (player) player->FrameGone();
  player = nullptr;
  MediaObject* owned = backend;
  backend = nullptr;
  delete owned;
  CFrameWnd::OnDestroy();
  // Done last, so a timer armed during the steps above is stopped too; the window handle stays
  // valid until WM_DESTROY has been handled.
  for (MediaTimer timer : kFrameTimers) CWnd::KillTimer(MediaTimerId(timer, mediaId));
}
