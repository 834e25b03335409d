/*
 * Drives a page turn step by step, repainting what each step changed and pacing the frames by the
 * window's clock. Each pass checks the limits, steps the turn, repaints the old and new areas
 * together and sleeps off the rest of the delay. The cursor choice at the end is separate and
 * keeps no state.
 */
#include "book/layout/PageTurnLoop.h"

#include <algorithm>

namespace {

bool emptyRect(const TurnRect& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

TurnRect TurnRepaintRect(const CPageTurnTool& tool) {
  TurnRect update = tool.GetUpdateRect();
  if (tool.revealedCount < 1) return update;
  TurnRect revealed = PointsBounds(tool.revealedPolygon, tool.revealedCount);
  // Polygon corners are truncated and edges are drawn a pixel wide.
  revealed = {revealed.left - 2, revealed.top - 2, revealed.right + 2, revealed.bottom + 2};
  if (emptyRect(update)) return revealed;
  return {std::min(update.left, revealed.left), std::min(update.top, revealed.top),
          std::max(update.right, revealed.right), std::max(update.bottom, revealed.bottom)};
}

PageTurnLoopResult RunPageTurnLoop(PageTurnSteps& steps, PageTurnFrames& frames, int delayMs, int timeoutMs,
                                   int offsetX, int offsetY) {
  PageTurnLoopResult result;
  long long start = frames.NowMs();
  TurnRect previous = {0, 0, 0, 0};
  for (;;) {
    if (result.steps >= maxPageTurnSteps) {
      result.stepLimit = true;
      break;
    }
    long long noted = 0;
    if (delayMs > 0) {
      noted = frames.NowMs();
      // Checked before the step, so a turn past its limit takes no further step. The same reading
      // starts the frame's pacing below.
      if (noted - start > timeoutMs) {
        result.timedOut = true;
        break;
      }
    }
    const bool changed = steps.Step();
    ++result.steps;
    result.lastStepChanged = changed;
    // The finishing step is not repainted here even when it changed something; lastStepChanged
    // tells the caller.
    if (steps.Finished()) break;
    if (changed) {
      TurnRect next = steps.UpdateRect();
      if (!emptyRect(next))
        next = {next.left + offsetX, next.top + offsetY, next.right + offsetX, next.bottom + offsetY};
      TurnRect area =
          emptyRect(previous) ? next
          : emptyRect(next)
              ? previous
              : TurnRect{std::min(previous.left, next.left), std::min(previous.top, next.top),
                         std::max(previous.right, next.right), std::max(previous.bottom, next.bottom)};
      if (!emptyRect(area)) frames.Repaint(area);
      // Kept already offset, so the next union erases what this frame drew.
      previous = next;
    }
    if (delayMs > 0) {
      // Work counts towards the delay: with 40 ms wanted and 15 spent, it sleeps 25.
      long long spent = frames.NowMs() - noted;
      if (spent < delayMs) frames.SleepMs((int)(delayMs - spent));
    }
  }
  return result;
}

PageCursor ChoosePageCursor(const PointerTarget& target) {
  // A link or user tag wins over an annotation, whatever layers that toggles.
  if (target.linkWithAction || target.userTag) return pageCursorHand;
  if (target.annotation) {
    if (target.toggleLayer == 0) return pageCursorAnnotation;
    return target.toggleLayer == 2 ? pageCursorDefault : pageCursorHand;
  }
  return pageCursorDefault;
}
