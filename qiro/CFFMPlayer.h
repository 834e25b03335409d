// The child window into which the media server renders one medium. It holds the player's id,
// state, volume, rate and aspect setting, composes every server command for it (the only place
// that does) and relays the server's notifications to its host window.
#pragma once

#include <string>

#include "platform/mfc/window/CFrameWnd.h"

class CFFMPlayer : public CFrameWnd {
public:
  enum State { kStopped = 0, kPlaying = 1, kPaused = 2 };

  explicit CFFMPlayer(int keepAspect);
  ~CFFMPlayer() override;

  BOOL DestroyWindow() override;
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;

  // Creates the window in the host, at (0, 0) with the rectangle's size, shown; then starts or
  // reuses the server. 0 when the window could not be made (the object is then gone: a frame frees
  // itself when its creation fails) or the server could not be reached (the window stays).
  BOOL Create(HWND hostWnd, const RECT& rect);

  // Each answers the server's reply, or 0 when nothing was sent (not connected, and for some a
  // state in which the command has no meaning).
  int Play(const CString& path, int startMs, int endMs);
  int Stop();
  int Pause();
  int Resume();
  int Seek(int positionMs);
  int GetPosition();
  int SetVolume(int volume);
  int SetRate(double rate);
  int SetKeepAspect(int keepAspect);
  int Resize(int width, int height);
  int Refresh();

  int m_nPlayerId = 0;
  int m_nState = kStopped;
  int m_nVolume = 100;
  double m_dRate = 1.0;
  int m_nDuration = 0;
  int m_bKeepAspect = 1;
  HWND m_hNotifyWnd = nullptr;
  // The holder's pointer to this player (the screen's), cleared when the player goes first.
  CFFMPlayer** m_ppOwnerSlot = nullptr;

  afx_msg LRESULT OnPlayerNotify(WPARAM wParam, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnDestroy();

private:
  int Send(const std::wstring& command);
  // Set while Stop dispatches a message, which may destroy this player: Stop then returns at once.
  bool* m_pGoneFlag = nullptr;

  DECLARE_MESSAGE_MAP()
};
