// COM, loaded with the first clip and not with the server: a server that only answers PING starts
// sooner without it (measured under Wine: loading it at start took a good part of the start).
#pragma once

#include <windows.h>

#include <objbase.h>

namespace kv::mediaserver {

struct ComLibrary {
  decltype(&::CoInitializeEx) initialize = nullptr;
  decltype(&::CoUninitialize) uninitialize = nullptr;
  decltype(&::CoCreateInstance) createInstance = nullptr;
  decltype(&::CoTaskMemAlloc) taskAlloc = nullptr;
  decltype(&::CoTaskMemFree) taskFree = nullptr;

  static const ComLibrary& get() {
    static const ComLibrary library = [] {
      ComLibrary loaded;
      if (HMODULE ole = ::LoadLibraryW(L"ole32.dll")) {
        loaded.initialize = entry<decltype(&::CoInitializeEx)>(ole, "CoInitializeEx");
        loaded.uninitialize = entry<decltype(&::CoUninitialize)>(ole, "CoUninitialize");
        loaded.createInstance = entry<decltype(&::CoCreateInstance)>(ole, "CoCreateInstance");
        loaded.taskAlloc = entry<decltype(&::CoTaskMemAlloc)>(ole, "CoTaskMemAlloc");
        loaded.taskFree = entry<decltype(&::CoTaskMemFree)>(ole, "CoTaskMemFree");
      }
      return loaded;
    }();
    return library;
  }
  bool usable() const { return initialize && uninitialize && createInstance && taskAlloc && taskFree; }

private:
  template <class F>
  static F entry(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
  }
};

}  // namespace kv::mediaserver
