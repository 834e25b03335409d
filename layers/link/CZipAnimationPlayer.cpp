/*
 * Passes drawing and ticks on to a media player it does not own, and does nothing when that player
 * is null; drawing also needs the clip's page to be visible.
 */
#include "layers/link/CZipAnimationPlayer.h"

#include "book/CPDFBook.h"
#include "engine/document/links/MediaPlayParams.h"
#include "media/IMediaPlayer.h"

CZipAnimationPlayer::CZipAnimationPlayer(CWnd* host, CPDFBook* book, IMediaPlayer* player)
    : host(host), book(book), player(player), media(0), page(0) {
  if (MediaPlayParams* params = player ? player->GetParams() : nullptr) {
    // Kept from construction for Tick, whereas GetRect reads the parameters afresh on each call.
    media = params->annotNum;
    page = params->page;
  }
}

bool CZipAnimationPlayer::GetRect(RECT* out) {
  MediaPlayParams* params = player ? player->GetParams() : nullptr;
  if (!params || !book || !book->IsPageVisible(params->page)) return false;
  const double rect[4] = {params->mediaX1, params->mediaY1, params->mediaX2, params->mediaY2};
  *out = book->PageToViewRect(params->page, rect);
  return true;
}

void CZipAnimationPlayer::Draw(Gdiplus::Graphics* graphics) {
  RECT r;
  if (player && GetRect(&r)) player->DrawOnPage(graphics);
}

void CZipAnimationPlayer::Tick() {
  if (player) player->OnTimer(media);
}
