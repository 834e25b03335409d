#pragma once

// The frame loop of a page-turn animation and the pointer's cursor over a page, apart from the
// window that shows them: the book supplies the tool's steps, the repaint of a rectangle and
// the clock.

#include "book/pageturn/CPageTurnTool.h"

// What the loop asks of the turn.
class PageTurnSteps {
public:
  virtual ~PageTurnSteps() = default;
  // Whether the step changed something.
  virtual bool Step() = 0;
  virtual bool Finished() const = 0;
  // The area the turn covers now, in the turn's own coordinates; empty when none.
  virtual TurnRect UpdateRect() const = 0;
};

// What the loop asks of the window.
class PageTurnFrames {
public:
  virtual ~PageTurnFrames() = default;
  // Repaints rect (buffer coordinates) and shows it.
  virtual void Repaint(const TurnRect& rect) = 0;
  virtual long long NowMs() = 0;
  virtual void SleepMs(int ms) = 0;
};

// What one step of the turn may change: the tool's update rectangle, which covers the back of
// the turning page and the shadows, and the uncovered part of the page under it, whose edge
// moves with the fold (in a vertical turn the part uncovered between two steps can lie outside
// both update rectangles).
TurnRect TurnRepaintRect(const CPageTurnTool& tool);

// The tool over the loop's interface.
class PageTurnToolSteps : public PageTurnSteps {
public:
  explicit PageTurnToolSteps(CPageTurnTool& t) : tool(t) {}
  bool Step() override { return tool.Step() != 0; }
  bool Finished() const override { return tool.finished != 0; }
  TurnRect UpdateRect() const override { return TurnRepaintRect(tool); }

private:
  CPageTurnTool& tool;
};

struct PageTurnLoopResult {
  int steps = 0;
  bool lastStepChanged = false;
  bool timedOut = false;
  bool stepLimit = false;
};

// The most steps one animation takes: far more than a turn at any step count a person would
// watch, few enough that a turn whose tool never finishes (a step delay of 0 has no time limit)
// gives the window back at once.
const int maxPageTurnSteps = 1000;

// Steps the turn until it finishes, the time limit passes (delayMs above 0 only) or the step
// limit is reached; after each step that changed something, repaints the union of the previous
// and the new update rectangle moved by the offset (either alone when the other is empty).
PageTurnLoopResult RunPageTurnLoop(PageTurnSteps& steps, PageTurnFrames& frames, int delayMs, int timeoutMs,
                                   int offsetX, int offsetY);

// Cursors the book records for the pointer over a page.
enum PageCursor { pageCursorDefault = 0, pageCursorHand = 1, pageCursorAnnotation = 215 };
// What lies under the pointer, in the order it is asked.
struct PointerTarget {
  bool linkWithAction = false;
  bool userTag = false;
  bool annotation = false;
  // The annotation's layer-toggling settings: 0 none, 1 enabled, 2 disabled.
  int toggleLayer = 0;
};
PageCursor ChoosePageCursor(const PointerTarget& target);
