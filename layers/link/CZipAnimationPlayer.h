// The adaptor through which a media player that draws its frames on the page takes part in the
// view's sticker animation: its place is the clip's rectangle on the clip's page, its drawing
// the player's, its tick the player's timer.
#pragma once

#include "media/CStickerAnimationManager.h"

class CPDFBook;
class CWnd;
class IMediaPlayer;

class CZipAnimationPlayer : public CStickerAnimationPlayer {
public:
  // The player is not owned.
  CZipAnimationPlayer(CWnd* host, CPDFBook* book, IMediaPlayer* player);
  int GetAnimationType() const override { return 3; }
  int GetMediaId() const override { return media; }
  // The clip's rectangle in client pixels; false when its page is not shown.
  bool GetRect(RECT* out) override;
  void Draw(Gdiplus::Graphics* graphics) override;
  void Tick() override;
  IMediaPlayer* GetPlayer() const { return player; }
  int GetPage() const { return page; }

private:
  CWnd* host;
  CPDFBook* book;
  IMediaPlayer* player;
  int media, page;
};
