#pragma once
// Helpers of the content tests: the engine settings made from a configuration file. The
// captured reports, scratch folders and peer tools are the shared ones, named here as the
// content tests know them.
#include <string>

#include "tests/support/ErrorCapture.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"

class EngineSettings;

namespace testsupport {

using ::ErrorCapture;
using ::haveTool;
using ::runCommand;
using Report = ::CapturedError;
using ScratchDir = ::TestTempDir;

inline std::string readFile(const std::string& path) { return readWholeFile(path); }

// Makes the engine settings from a configuration file and installs them as gEngineSettings
// for the scope's lifetime.
class SettingsScope {
public:
  explicit SettingsScope(const std::string& configPath);
  ~SettingsScope();
  SettingsScope(const SettingsScope&) = delete;
  SettingsScope& operator=(const SettingsScope&) = delete;

  EngineSettings* operator->() const { return settings; }
  EngineSettings* get() const { return settings; }

private:
  EngineSettings* settings;
};

}  // namespace testsupport
