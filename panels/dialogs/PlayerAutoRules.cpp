/*
 * Turns button presses and outside state changes into commands for send and an Effect that tells
 * the caller what to repaint, with m_state carried from call to call.
 */
#include "panels/dialogs/PlayerAutoRules.h"

namespace kv::panels {

AutoPlayPromptState::Effect AutoPlayPromptState::playPause(const Send& send, const Started& started) {
  Effect e;
  if (m_state == 1) {
    m_state = 2;
    send(kAutoPauseCommand);
    e.picture = kPlayPicture;
    return e;
  }
  // Playing is assumed during the send and taken back to 0 when started() then denies it, leaving
  // the picture alone.
  m_state = 1;
  send(kAutoPlayCommand);
  if (!started()) {
    m_state = 0;
    return e;
  }
  e.picture = kPausePicture;
  return e;
}

AutoPlayPromptState::Effect AutoPlayPromptState::stop(const Send& send) {
  Effect e;
  if (m_state == 0) return e;
  send(kAutoStopCommand);
  m_state = 0;
  e.picture = kPlayPicture;
  e.redraw = true;
  return e;
}

AutoPlayPromptState::Effect AutoPlayPromptState::setState(int state) {
  m_state = state;
  Effect e;
  e.picture = state == 1 ? kPausePicture : kPlayPicture;
  e.redraw = true;
  return e;
}

}  // namespace kv::panels
