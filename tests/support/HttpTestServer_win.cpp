/*
 * Talks to the controller of the test servers, and to the servers themselves, with plain GETs
 * through WinINet. Controller commands go through controllerGet, which finds the address in the
 * environment and hands the request to plainGet; start, kill, freePort and the log reader
 * interpret its answers. mark sends its request straight to a server and then looks it up in that
 * server's log.
 */
#include "tests/support/HttpTestServer.h"

#include <windows.h>
#include <wininet.h>

#include <cstdlib>

namespace httptest {

namespace {

// A GET of the URL; the body, with ok true for status 200.
std::string plainGet(const std::string& address, bool* ok) {
  *ok = false;
  HINTERNET session = InternetOpenA("kv-test-controller", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  if (!session) return std::string();
  std::string body;
  // Reload and no cache write keep a repeated GET of the same log address from being answered out
  // of the cache.
  HINTERNET file =
      InternetOpenUrlA(session, address.c_str(), nullptr, 0,
                       INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_COOKIES, 0);
  if (file) {
    // status stays 0 when the query fails, so such an answer is not ok.
    DWORD status = 0, size = sizeof status;
    HttpQueryInfoA(file, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr);
    char buffer[4096];
    DWORD read = 0;
    while (InternetReadFile(file, buffer, sizeof buffer, &read) && read > 0) body.append(buffer, read);
    *ok = status == 200;
    InternetCloseHandle(file);
  }
  InternetCloseHandle(session);
  return body;
}

// A GET to the controller; the body, or empty with ok false.
std::string controllerGet(const std::string& pathAndQuery, bool* ok) {
  *ok = false;
  const char* where = std::getenv("KAVIRO_TEST_SERVER");
  if (!where || !*where) return std::string();
  // The variable holds the address without a scheme, and pathAndQuery must begin with a slash.
  return plainGet(std::string("http://") + where + pathAndQuery, ok);
}

}  // namespace

std::string fetch(const std::string& address) {
  bool ok = false;
  std::string body = plainGet(address, &ok);
  return ok ? body : std::string();
}

long long mark(int port, const std::string& name) {
  bool ok = false;
  plainGet(url(port, "/echo?mark=" + name), &ok);
  if (!ok) return -1;
  // The first match wins, so a name used twice on one server yields the earlier entry's time.
  for (const JsonValue& entry : requests(port)) {
    const JsonValue* path = entry.find("path");
    const JsonValue* start = entry.find("start_ms");
    if (path && start && path->text == "/echo?mark=" + name) return static_cast<long long>(start->number());
  }
  return -1;
}

bool available() {
  const char* where = std::getenv("KAVIRO_TEST_SERVER");
  return where && *where;
}

int start(const std::string& options) {
  bool ok = false;
  const std::string port = controllerGet("/start?" + options, &ok);
  return ok ? std::atoi(port.c_str()) : 0;
}

namespace {

std::vector<JsonValue> readLog(int port) {
  bool ok = false;
  const std::string text = controllerGet("/log?port=" + std::to_string(port), &ok);
  std::vector<JsonValue> entries;
  size_t start = 0;
  // One JSON value per line; blank lines and lines that do not parse are dropped, and a last line
  // without a line feed still counts.
  while (ok && start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    JsonValue value;
    std::string error;
    if (end > start && parseJson(text.substr(start, end - start), &value, &error)) entries.push_back(value);
    start = end + 1;
  }
  return entries;
}

}  // namespace

std::vector<JsonValue> requests(int port, size_t atLeast) {
  std::vector<JsonValue> entries = readLog(port);
  // 250 rounds of 20 ms make the 5 s; after that the entries found so far are returned. With
  // atLeast 0 the log is read once.
  for (int i = 0; i < 250 && entries.size() < atLeast; ++i) {
    Sleep(20);
    entries = readLog(port);
  }
  return entries;
}

bool kill(int port) {
  bool ok = false;
  controllerGet("/kill?port=" + std::to_string(port), &ok);
  return ok;
}

int freePort() {
  bool ok = false;
  const std::string port = controllerGet("/freeport", &ok);
  return ok ? std::atoi(port.c_str()) : 0;
}

std::string url(int port, const std::string& path) {
  return "http://127.0.0.1:" + std::to_string(port) + path;
}

std::string unixPath(const std::wstring& windowsPath) {
  typedef char*(CDECL * UnixFileName)(LPCWSTR);
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  // Wine's kernel32 exports this function and that of Windows does not, so there the lookup gives
  // null and the result is empty.
  const auto translate = kernel ? reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
                                      GetProcAddress(kernel, "wine_get_unix_file_name")))
                                : nullptr;
  if (!translate) return std::string();
  char* path = translate(windowsPath.c_str());
  if (!path) return std::string();
  std::string result(path);
  // The name was allocated on the process heap and is the caller's to free, hence the copy first.
  HeapFree(GetProcessHeap(), 0, path);
  return result;
}

}  // namespace httptest
