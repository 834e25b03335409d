// The window one audio or video clip of a page plays in: it owns the clip's back end and is the
// hub of its playback. The back end, the frame's own timers and the host window talk to it with
// WM_USER+100 and the media codes; the playback rules (start offset, play length, repeats, fades,
// segments, closing) are MediaFrameMachine's, the window's own work (placement on 191, full
// screen on 200 and 199, keys and mouse, closing and destruction) is here. What it does not
// handle goes on to the host and the host's answer is the result.
//
// The frame reads and writes the play record under the names of media/MediaPlayRecord.h. This
// build has no mini tool bar: CreateToolbar makes none, and the frame sends nothing to one.
#pragma once

#include <vector>

#include "media/MediaFrameMachine.h"
#include "media/MediaObject.h"
#include "platform/mfc/window/CFrameWnd.h"

class MediaPlayParams;
class MediaWMPlayer;

// The popup menu's commands.
constexpr UINT kMediaCommandPlay = 33358;
constexpr UINT kMediaCommandPause = 33359;
constexpr UINT kMediaCommandStop = 33360;

class CMediaFrame : public CFrameWnd, private kv::media::MediaFrameHost {
public:
  explicit CMediaFrame(MediaPlayParams* params);
  ~CMediaFrame() override;

  // Creates the hidden frame over an empty rectangle, with the given style (the player passes
  // WS_POPUP for full screen, WS_CHILD for hidden and in-page clips, WS_POPUP with a caption or a
  // border for a floating window); the title "Tavro Media Player" when none is given.
  BOOL CreateMediaWindow(CWnd* parent, DWORD style, LPCWSTR title);
  // The mini tool bar over the rectangle: none in this build (0).
  int CreateToolbar(RECT rect);
  // Shows (only once the clip has opened) or hides the clip's window for the player.
  void ShowMedia(BOOL show);
  // The host that gets every notification; also the view whose players an exclusive clip stops.
  void SetNotifyWindow(CWnd* window);
  bool InFullScreen() override { return fullScreen != 0; }

  afx_msg LRESULT OnMediaNotify(WPARAM code, LPARAM value);

  MediaObject* backend = nullptr;  // owned
  int mediaId = 0;
  MediaWMPlayer* player = nullptr;  // told when the window goes before the player does

protected:
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;

public:
  BOOL PreTranslateMessage(MSG* msg) override;
  void RecalcLayout(BOOL notify = TRUE) override;

protected:
  afx_msg int OnCreate(LPCREATESTRUCT create);
  afx_msg void OnClose();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnMove(int x, int y);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
  afx_msg void OnDestroy();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnContextMenu(CWnd* window, CPoint point);
  afx_msg void OnPlayCommand();
  afx_msg void OnPauseCommand();
  afx_msg void OnStopCommand();
  afx_msg void OnUpdatePlayCommand(CCmdUI* ui);
  afx_msg void OnUpdatePauseCommand(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

private:
  // MediaFrameHost: the record, the back end and the frame for the machine.
  double StartOffset() override;
  double PlayLength() override;
  double RepeatCount() override;
  double PlayCount() override;
  void SetPlayCount(double count) override;
  double FadeDuration() override;
  int WindowType() override;
  bool AudioBar() override;
  int ToolbarMode() override;
  bool IsRendition() override;
  int SegmentMode() override;
  const std::vector<kv::media::SegmentRange>& Segments() override;
  kv::media::SegmentPlace Place() override;
  int MediaId() override { return mediaId; }
  bool HasBackend() override { return backend != nullptr; }
  int BackendState() override;
  double Position() override;
  double Rate() override;
  bool Duration(double* seconds) override;
  void SetVolume(int volume) override;
  void Seek(double seconds) override;
  void StopAtEnd() override;
  void PlayBackend() override;
  void ArmTimer(kv::media::MediaTimer timer, int elapseMs) override;
  void KillTimer(kv::media::MediaTimer timer) override;
  long SendToHost(int code, kv::media::HostValue value) override;
  void PostToHost(int code, kv::media::HostValue value) override;
  void SendToToolbar(int code, long value) override {}
  bool HasToolbar() override { return false; }
  void ToolbarRelayout() override {}
  void ShowFrameOnce() override;
  void FitBackendToClient() override;
  void PostToSelf(int code) override;
  void LeaveFullScreen() override;
  void StopExclusivePeers() override;

  void EnterFullScreen();
  void PlaceFrame(LPARAM show);
  // The back end over the client area, shown.
  void Layout();
  LPARAM HostParameter(kv::media::HostValue value) const;
  bool HostAlive() const { return MediaWindowAlive(notifyHandle); }
  // The frame's window rectangle in its parent's client coordinates (screen ones without one).
  RECT PlacedRect();

  CWnd* notifyWindow = nullptr;  // not owned; a key of the player manager's registry
  HWND notifyHandle = nullptr;
  int fullScreen = 0;
  MediaPlayParams* params;  // not owned
  HWND savedParent = nullptr;
  RECT savedRect = {0, 0, 0, 0};
  DWORD savedStyle = 0;
  DWORD savedExStyle = 0;
  HBRUSH blackBrush;
  int shown = 0;
  kv::media::MediaFrameMachine machine;
  std::vector<kv::media::SegmentRange> segments;
};
