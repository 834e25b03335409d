/*
 * Creates the engine settings and publishes them through gEngineSettings; scopes must not nest,
 * since leaving one sets null.
 */
#include "tests/support/ContentTestSupport.h"

#include "engine/content/settings/EngineSettings.h"

namespace testsupport {

SettingsScope::SettingsScope(const std::string& configPath) {
  settings = new EngineSettings(configPath.c_str());
  gEngineSettings = settings;
}

SettingsScope::~SettingsScope() {
  delete settings;
  gEngineSettings = nullptr;
}

}  // namespace testsupport
