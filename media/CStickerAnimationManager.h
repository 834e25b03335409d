// The sticker and frame-animation players of one view. The stickers themselves do not play yet;
// the manager keeps the players that draw a page's clip in place (the link layer's adaptors of
// players drawn on the page), composes their frames into the view and draws them over the page.
#pragma once

#include <windows.h>

#include <vector>

class CDC;
class CPDFBook;
class CWnd;
namespace Gdiplus {
class Graphics;
}

// One animation the manager drives: its type (3: a media clip's player drawn on the page), the
// clip's media id, its place in the view's client area, its drawing and its tick.
class CStickerAnimationPlayer {
public:
  virtual ~CStickerAnimationPlayer() = default;
  virtual int GetAnimationType() const = 0;
  virtual int GetMediaId() const = 0;
  virtual bool GetRect(RECT* out) = 0;
  virtual void Draw(Gdiplus::Graphics* graphics) = 0;
  virtual void Tick() = 0;
};

class CStickerAnimationManager {
public:
  CStickerAnimationManager(CWnd* view, CPDFBook* book) : view(view), book(book) {}
  ~CStickerAnimationManager() { Clear(); }
  CStickerAnimationManager(const CStickerAnimationManager&) = delete;
  CStickerAnimationManager& operator=(const CStickerAnimationManager&) = delete;
  void Attach(CWnd* newView, CPDFBook* newBook) {
    if (newView != view || newBook != book) Clear();
    view = newView;
    book = newBook;
  }
  // Deletes every player.
  void Clear();
  void PreparePage(int) {}
  // Draws the players over the page.
  void Draw(CDC* dc);

  // Takes a clip's player over.
  void AddZipPlayer(CStickerAnimationPlayer* player);
  CStickerAnimationPlayer* FindPlayer(int media) const;
  // Gives the clip's player back to the caller (null when it has none).
  CStickerAnimationPlayer* TakePlayer(int media);
  // The view repaints the rectangle (client pixels) with the players' frames, without erasing.
  void ComposeFrame(const RECT& rect);
  int GetPlayerCount() const { return (int)players.size(); }

private:
  CWnd* view;
  CPDFBook* book;
  std::vector<CStickerAnimationPlayer*> players;
};
