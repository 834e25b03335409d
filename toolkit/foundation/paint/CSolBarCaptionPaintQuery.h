// What the caption painters ask of a toolkit control bar: whether the bar floats in a mini
// frame and wants its caption text cut to the caption's width (characters dropped from the
// end) instead of ended with an ellipsis. The bars implement it; the painters find it on the
// object they are given, and a bar without it keeps the ellipsis.
#pragma once

class CSolBarCaptionPaintQuery {
public:
  virtual ~CSolBarCaptionPaintQuery() = default;
  virtual bool IsCaptionTextCutInMiniFrame() const = 0;
};
