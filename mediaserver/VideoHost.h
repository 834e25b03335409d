// The server's window that a clip's picture is drawn in, placed over the client's window. The
// client's window belongs to another process, and a picture drawn by one process straight into
// another's window does not show under Wine, so the picture goes into a window of the server's
// own: a borderless window owned by the client's window and kept over its client area (a child of
// the client's window made with SetParent across processes showed nothing under Wine; it stays
// as a choice for measuring again).
// Mouse and key input on the picture is passed on to the client's window, whose double click and
// Esc belong to the client. Lives on the thread of its clip's graph.
#pragma once

#include <windows.h>

namespace kv::mediaserver {

class VideoHost {
public:
  enum class Mode { Child, OwnedPopup };

  // The mode this server places its windows in (QIRO_S_VIDEO_WINDOW=child|popup chooses one for
  // measuring; otherwise the measured choice).
  static Mode defaultMode();

  VideoHost() = default;
  ~VideoHost();
  VideoHost(const VideoHost&) = delete;
  VideoHost& operator=(const VideoHost&) = delete;

  bool create(HWND client, Mode mode);
  HWND window() const { return window_; }
  HWND client() const { return client_; }
  // The size the picture's area has now (the client's client area, or what RESIZE gave).
  SIZE size() const { return size_; }
  // RESIZE: the client's window has this size now.
  void resize(int width, int height);
  // Follows the client window's place, size and visibility (owned popup); false once it is gone.
  // *resized says whether the size changed.
  bool track(bool* resized);
  void repaint();
  // Before a graph is stopped: the window is hidden and no longer owned by the client's window, so
  // that whatever the graph's thread does next (a Stop that hangs), the client's window can go
  // without waiting on that thread. On the window's own thread.
  void detach();
  // The same owner dropped from any thread of the server, for a graph given up while its thread
  // hangs: the client's window then no longer waits on that thread when it is destroyed.
  static void dropOwner(HWND window);

private:
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void place();
  void keepAboveClient();

  HWND window_ = nullptr;
  HWND client_ = nullptr;
  Mode mode_ = Mode::Child;
  SIZE size_{0, 0};
  RECT placed_{0, 0, 0, 0};
  bool shown_ = false;
};

}  // namespace kv::mediaserver
