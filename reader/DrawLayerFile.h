// What the page window asks of its drawing layer about the layer's file: store its objects, load
// them, and take the first undo snapshot after a load. The drawing layer implements it when it
// lands (layers/drawing); until then the page window has none and leaves drawing files alone,
// and tests hand it a recording one.
#pragma once

#include <windows.h>

class DrawLayerFile {
public:
  virtual ~DrawLayerFile() = default;
  virtual BOOL SaveToFile(LPCWSTR path) = 0;
  virtual BOOL LoadFromFile(LPCWSTR path) = 0;
  virtual void SaveUndoSnapshot() = 0;
};
