// The back end over the system's media control, hosted in an ActiveX host window inside the
// clip's frame: the fallback when neither the media server nor libvlc plays a clip, or when
// config.ini asks for it (UseWMP). The control plays by itself; its play states come back through
// the event sink (CWMPEventDispatch) as the frame's codes.
#pragma once

#include <string>

#include "media/MediaObject.h"
#include "platform/mfc/window/AtlAxWin.h"

class CWMPEventDispatch;
struct IConnectionPoint;
struct IWMPControls;
struct IWMPSettings;
struct IWMPCore;

class WMObject : public ATL::CAxWindowT<ATL::CWindow>, public MediaObject {
public:
  WMObject(HWND owner, bool keepAspect);
  ~WMObject() override;

  bool Create(HWND parent, const RECT* rect, int mediaId) override;
  void Close() override;
  bool SetFile(CString path) override;
  int Play() override;
  int Stop() override;
  int StopAtEnd() override;
  void Pause() override;
  CString GetFile() override;
  int GetState() override;
  void SetRepeatCount(int count) override;
  void SetPlayDuration(double seconds) override;
  int GetMaxVolume() override { return 100; }
  int GetVolume() override;
  void SetVolume(int volume) override;
  double GetRate() override;
  void SetRate(double rate) override;
  void SetStretch(bool flag) override { keepAspect = flag; }
  void SetRect(const RECT* rect, bool repaint) override;
  void GetRect(RECT* out) override;
  void Refresh(bool visible) override;
  bool IsVisible() override;
  void Seek(double seconds, bool refreshWhenPaused) override;
  double GetPosition() override;
  bool IsMuted() override;
  void SetMute(bool mute) override;
  void SetControlsMode(int mode) override;
  bool GetDuration(double* out) override;

  // The control's "versionInfo" ("" without a control).
  std::wstring VersionInfo();
  // Why the last SetFile did not take the clip ("" after one that did).
  const std::string& FileError() const { return fileError; }
  CWMPEventDispatch* Sink() const;

private:
  struct Player;
  // The picture's size while the control has the clip open; false when unknown.
  bool PictureSize(int* width, int* height);

  Player* player = nullptr;
  IWMPControls* controls = nullptr;
  IWMPSettings* settings = nullptr;
  IConnectionPoint* connection = nullptr;
  ATL::CComObject<CWMPEventDispatch>* sink = nullptr;  // one reference held
  DWORD cookie = 0;
  bool keepAspect;
  std::string fileError;
};

// The media control's version times ten, truncated ("12.0..." gives 120), asked once per process
// by making the control in a hidden host window on parent; 0 when it cannot be made.
int GetWmpVersion(HWND parent);
