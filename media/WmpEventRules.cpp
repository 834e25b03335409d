/*
 * Turns the media control's play-state number into at most one post, with the caller's sink state
 * as the memory between events.
 */
#include "media/WmpEventRules.h"

#include <climits>

namespace kv::media {

WmpPost WmpPlayStateChange(WmpSinkState& sink, int state) {
  WmpPost post;
  switch (state) {
    case 1:  // stopped
      if (sink.lastState != 1) {
        sink.lastState = 1;
        // With a limit of 2, a stop after one counted end posts nothing, and a stop after the
        // second posts 251.
        if (sink.repeatLimit > 0 && sink.endedCount >= sink.repeatLimit) post = {251, false};
      }
      break;
    case 2:  // paused
      if (sink.lastState != 2) {
        sink.lastState = 2;
        post = {202, true};
      }
      break;
    case 3:  // playing
      post = {sink.lastState == 2 ? 201 : 205, true};
      sink.lastState = 3;
      break;
    case 8:  // media ended
      if (sink.endedCount < INT_MAX) ++sink.endedCount;
      post = {206, true};
      break;
    case 10:  // ready
      sink.lastState = 10;
      break;
    default:
      break;
  }
  return post;
}

}  // namespace kv::media
