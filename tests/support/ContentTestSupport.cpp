#include "tests/support/ContentTestSupport.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>

#include "engine/content/settings/EngineSettings.h"

namespace testsupport {

ScratchDir::ScratchDir() {
  static std::atomic<int> counter{0};
  auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  dir = std::filesystem::temp_directory_path() /
        ("kv_content_" + std::to_string(stamp) + "_" + std::to_string(counter++));
  std::filesystem::create_directories(dir);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

std::string ScratchDir::path(const std::string& name) const {
  std::string p = dir.generic_string();
  if (!name.empty()) {
    p += "/" + name;
  }
  return p;
}

std::string ScratchDir::write(const std::string& name, const std::string& bytes) const {
  std::string p = path(name);
  std::ofstream out(std::filesystem::path(p), std::ios::binary);
  out << bytes;
  return p;
}

std::string readFile(const std::string& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

SettingsScope::SettingsScope(const std::string& configPath) {
  settings = new EngineSettings(configPath.c_str());
  gEngineSettings = settings;
}

SettingsScope::~SettingsScope() {
  delete settings;
  gEngineSettings = nullptr;
}

#ifdef _WIN32

bool runCommand(const std::string&, std::string*) {
  return false;
}

bool haveTool(const char*) {
  return false;
}

#else

bool runCommand(const std::string& command, std::string* output) {
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    return false;
  }
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), p)) > 0) {
    out.append(buffer, n);
  }
  int status = pclose(p);
  if (output) {
    *output = out;
  }
  return status == 0;
}

bool haveTool(const char* name) {
  return runCommand(std::string("command -v ") + name + " >/dev/null 2>&1", nullptr);
}

#endif

}  // namespace testsupport
