#pragma once
// The HTTP servers that tests/support/http/test_server.py starts on 127.0.0.1 for the tests of
// the HTTP client. A test program runs under its `run` command (kaviro_add_test ... HTTP_SERVER),
// which names the controller in KAVIRO_TEST_SERVER; the test asks the controller for servers
// with the options it needs, reads their request logs and kills them. The controller is reached
// through the system's internet library directly, not through the classes under test.
#include <string>
#include <vector>

#include "tests/support/JsonValue.h"

namespace httptest {

// Whether the controller is there (the program runs under test_server.py).
bool available();
// Starts a server with options such as "book=20&rate=400000"; its port, 0 on failure.
int start(const std::string& options);
// The server's logged requests in order: objects with method, path, headers (lower-case
// names), status, sent, complete, start_ms, end_ms, connection and, for some paths, range,
// declared_length and body_length (for /echo also body_hex, the first 64 KB of the body in hexadecimal).
// A server logs a request once its answer is sent, so a client can be done before the entry is
// written: with `atLeast`, waits up to 5 s for that many entries.
std::vector<JsonValue> requests(int port, size_t atLeast = 0);
// Kills the server's process at once.
bool kill(int port);
// A port on 127.0.0.1 on which nothing listens.
int freePort();
// The whole body of a GET of the URL, read directly through the system's library; empty
// when it failed.
std::string fetch(const std::string& url);
// A request that only marks a moment in the server's log (a GET of /echo?mark=NAME); the
// start_ms the server logged for it, -1 when it was not logged.
long long mark(int port, const std::string& name);
// "http://127.0.0.1:PORT" + path.
std::string url(int port, const std::string& path);
// The Unix path of a Windows path, as a server's "dir=" option takes it (through Wine's own
// translation); empty where there is none.
std::string unixPath(const std::wstring& windowsPath);

}  // namespace httptest
