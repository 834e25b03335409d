/*
 * Builds a player of one family from a play record and answers it only once its Create has
 * succeeded. The four factories differ just in the class and the failure text they give
 * MakePlayer; a returned player belongs to the caller. The Flash and HTML classes refuse in Create
 * and so end in the message, while the animation player accepts every record.
 */
#include "media/MediaPlayers.h"

#include "engine/document/links/MediaPlayParams.h"
#include "media/MediaWMPlayer.h"
#include "platform/mfc/base/AfxApp.h"

namespace {

// Constructs, creates and answers the player; on failure deletes it and shows the message.
template <typename Player>
IMediaPlayer* MakePlayer(MediaPlayParams* params, CWnd* parent, const RECT* rect, const wchar_t* failure) {
  Player* player = new Player(params);
  // A missing rectangle becomes an empty one at 0, 0, so Create gets numbers in either case.
  const RECT r = rect ? *rect : RECT{0, 0, 0, 0};
  if (!player->Create(parent, r.left, r.top, r.right, r.bottom)) {
    // Deleted before the message box, whose modal loop dispatches messages while it is open.
    delete player;
    AfxMessageBox(failure, MB_OK);
    return nullptr;
  }
  return player;
}

}  // namespace

bool MediaAnimationPlayer::Create(CWnd*, int left, int top, int right, int bottom) {
  rect = RECT{left, top, right, bottom};
  // For window type 2 the given rectangle is dropped and stays empty until SetRect supplies one.
  if (params->windowType == 2) rect = RECT{0, 0, 0, 0};
  return true;
}

bool MediaAnimationPlayer::IsDrawnOnPage() { return params->windowType == 3; }

IMediaPlayer* NewMediaWMPlayer(MediaPlayParams* params, CWnd* parent, const RECT* rect) {
  return MakePlayer<MediaWMPlayer>(params, parent, rect, L"Failed to create Media Player Viewer");
}

IMediaPlayer* NewMediaSWFPlayer(MediaPlayParams* params, CWnd* parent, const RECT* rect) {
  return MakePlayer<MediaSWFPlayer>(params, parent, rect, L"Failed to create Media Player Viewer");
}

IMediaPlayer* NewMediaHTMLPlayer(MediaPlayParams* params, CWnd* parent, const RECT* rect) {
  return MakePlayer<MediaHTMLPlayer>(params, parent, rect, L"Failed to create HTML Player Viewer");
}

IMediaPlayer* NewMediaAnimationPlayer(MediaPlayParams* params, CWnd* parent, const RECT* rect) {
  return MakePlayer<MediaAnimationPlayer>(params, parent, rect, L"Failed to create Animation Player Viewer");
}
