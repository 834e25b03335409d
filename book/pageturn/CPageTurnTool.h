#pragma once

// The page curl of the book mode: the fold geometry of one page turn, while the reader drags a
// page corner or while the book turns the page by itself.
//
// All geometry runs in an internal frame in which every turn looks like a normal horizontal
// turn of the right page: the spine is x = rightPage.left and the turning corner rests at
// (rightPage.right, rightPage.bottom). The polygons are mapped back to view coordinates of the
// turn area (mirrored for mirrored turns, axes exchanged for vertical ones); the fold points
// and the corner stay in the internal frame. The book passes the area moved to the origin.

#include "engine/document/geometry/LineGeometry.h"
#include "services/settings/ViewerPreferenceRules.h"

#ifdef _WIN32
namespace Gdiplus {
class Graphics;
class Brush;
}  // namespace Gdiplus
class PageTurnBook;
struct TurnSurface;
#endif

struct TurnRect {
  int left, top, right, bottom;
};

struct TurnPoint {
  int x, y;
};

struct TurnPointF {
  float x, y;
};

// The preferences the turn reads (step count, back side, shadow, mouse thresholds): the viewer's
// own record in the Windows build, a record of this process elsewhere (tests set it).
kv::settings::ViewerPreferenceRecord& PageTurnPreferences();

// The integer box of count (at least 1) points, truncated toward zero.
TurnRect PointsBounds(const TurnPointF* points, int count);

class CPageTurnTool {
public:
  // Directions: 0x10 turns the right page over to the left (from the bottom up when vertical),
  // 0x20 the mirrored turn. The low four bits of flags hold the state.
  static const int directionNormal = 0x10;
  static const int directionMirrored = 0x20;
  static const int stateMask = 0xF;
  enum State { stateAutomatic = 0, stateDragging = 1, stateComplete = 1, stateReturn = 2 };
  enum Kind { kindSlide = 1, kindCurl = 2, kindRigid = 3 };

  int rotation = 0;
  int viewMode;  // 1: single page, else a two-page spread
  int turnKind;
  bool vertical;
  TurnPointF backPolygon[10] = {};
  int backCount = 0;
  TurnPointF revealedPolygon[10] = {};
  int revealedCount = 0;
  TPoint outerCorner = {0, 0};
  TPoint foldBottom = {0, 0};
  TPoint foldTop = {0, 0};
  TPoint corner = {0, 0};
  TurnRect area;
  TurnRect leftPage, rightPage;
  int stepCount = 0;
  int startAngle = 0, endAngle = 180;
  TurnPoint releasePoint = {0, 0};
  float remaining = 0;
  int flags;
  int finished = 0;
  int finishing = 0;
  TurnPoint startPoint;
  int moveCount = 0;
  int tagPage = 0;

  CPageTurnTool(TurnRect area, int flags, int startX, int startY, int viewMode, int turnKind, bool vertical);
  virtual ~CPageTurnTool() = default;
  CPageTurnTool(const CPageTurnTool&) = delete;
  CPageTurnTool& operator=(const CPageTurnTool&) = delete;

  int DragTo(int x, int y);
  int TrackTo(int x, int y);
  // Keeps the corner where a real page corner can be; 0 refuses the point.
  int ConstrainCorner(double spine, double top, double outer, double bottom, int x, int y,
                      TurnPoint& out) const;
  void ComputeFold();
  void StartFinish(int state);
  int Step();
  TurnRect GetUpdateRect() const;
#ifdef _WIN32
  // Paints the uncovered part of the page under the turn (nextPage), the back of the turning
  // page (backPage) and the shadows, in the area's coordinates. Without an image of nextPage the
  // uncovered part is blank paper when fillBlank is set, else the brush (no page lies there).
  // With a surface (the pixels graphics draws on, in the same coordinates) the images, fills,
  // outline and shadows are written into it directly and only what else travels with the pages
  // goes through graphics.
  void Draw(PageTurnBook* book, Gdiplus::Graphics* graphics, int backPage, int nextPage, int fillBlank,
            Gdiplus::Brush* brush, const TurnSurface* surface = nullptr);
#endif
  TurnRect TransposeRect(TurnRect rect) const;

  // Internal frame to view coordinates of the area.
  void MirrorPoints(TurnPointF* points, int count) const;
  void TransposePoints(TurnPointF* points, int count) const;
  TPoint ToView(TPoint p) const;

  int State() const { return flags & stateMask; }
  bool Mirrored() const { return (flags & directionMirrored) != 0; }

private:
  void mapToView(TurnPointF* points, int count) const;
  void makeRigid();
  int automaticStep(int k, int steps, TurnPoint& to);
};
