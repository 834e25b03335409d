#pragma once
#include <string>

// GDI+ started once for the painting tests, the engine's shared state made, and the folders
// they read and write.
struct PaintTestEnvironment {
  static std::string FixtureFolder();
  static std::string ScreenshotFolder();
  static std::string TempFolder();
};
