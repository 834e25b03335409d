#pragma once
// Helpers shared by the tests of this folder: captured error reports, a scratch folder,
// small files, and running the PDF tools natively.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/base/ErrorReport.h"

class EngineSettings;

namespace testsupport {

struct Report {
  int category;
  std::string text;
};

// Collects every engine report while it lives.
class ErrorCapture {
public:
  ErrorCapture() {
    savedCallback = errorCallback;
    savedContext = errorCallbackContext;
    errorCallback = &ErrorCapture::receive;
    errorCallbackContext = this;
  }
  ~ErrorCapture() {
    errorCallback = savedCallback;
    errorCallbackContext = savedContext;
  }
  ErrorCapture(const ErrorCapture&) = delete;
  ErrorCapture& operator=(const ErrorCapture&) = delete;

  std::vector<Report> reports;

  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const Report& r : reports) {
      out.push_back(r.text);
    }
    return out;
  }
  void clear() { reports.clear(); }

private:
  ErrorCallbackFunc savedCallback;
  void* savedContext;

  static void receive(void* context, int category, int, const char* text) {
    ((ErrorCapture*)context)->reports.push_back({category, text});
  }
};

// A fresh folder under the system's temporary folder, removed with its contents at the end.
class ScratchDir {
public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // The folder joined with a name, as a UTF-8 path with '/' separators.
  std::string path(const std::string& name = "") const;
  // Writes bytes to a file in the folder and answers its path.
  std::string write(const std::string& name, const std::string& bytes) const;

private:
  std::filesystem::path dir;
};

std::string readFile(const std::string& path);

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

// Runs a shell command natively and answers its standard output; false when it fails.
bool runCommand(const std::string& command, std::string* output);
// Whether a program can be found on PATH (always false in the Windows build).
bool haveTool(const char* name);

}  // namespace testsupport
