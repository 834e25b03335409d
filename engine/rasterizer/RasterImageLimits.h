#pragma once
// Limits of the reduced copies that the cached image roads keep: process-wide values that
// the application sets once at start-up, before any rendering, and that drawing only reads.

// A copy wider or higher than these is shrunk further while it exceeds the memory budget.
extern int gImageMaxWidth;   // 2048 until the application sets it
extern int gImageMaxHeight;  // 2048 until the application sets it
// The memory budget of one reduced copy in MiB, also the largest packed image the lookup and
// mask roads keep.
extern int gImageMemoryMB;  // 12 until the application sets it

// The application's values: a 200 MiB budget, and as largest sides the side of a square RGB
// copy that fills it (8360).
void setApplicationImageLimits();

// The reduced size of a copy of comps bytes per pixel starting from tw x th: both sides lose
// a fortieth while a side exceeds its limit and the copy exceeds the budget.
void limitReducedImageSize(int& tw, int& th, int comps);
