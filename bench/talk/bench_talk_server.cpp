// The talk client's exchanges with a server (windows build, under Wine, beside the talk server
// stand-in of tests/support/http on 127.0.0.1; run.sh starts it): Push of a store of 1,000
// talks beside a raw POST of the same bytes through CHttpForm, and Pull of the same talks
// beside httptest::fetch of the pull's answer followed by LoadTalks of its text, each pair in
// the same round. Prints the medians and the ratios (targets: Push at most 1.3x, Pull at most
// 1.2x).
//
//   bench/talk/run.sh [ROUNDS]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "engine/core/base/ByteString.h"
#include "services/http/CHttpForm.h"
#include "talk/CTalkClient.h"
#include "tests/support/HttpTestServer.h"

namespace {

const wchar_t kDeclaration[] =
    L"<TalkActivate><TalkClassDeclaration activationNm=\"BENCH\"><TalkClass sq=\"1\" nm=\"Note\"><details>"
    L"<detail sq=\"1\" nm=\"Note\" elementNm=\"note\" size=\"1999\" mandatory=\"N\"/></details></TalkClass>"
    L"</TalkClassDeclaration></TalkActivate>";

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int rounds = argc > 1 ? std::max(1, _wtoi(argv[1])) : 9;
  if (!httptest::available()) {
    std::printf("run under tests/support/http/test_server.py (bench/talk/run.sh)\n");
    return 2;
  }
  ::CoInitialize(nullptr);
  const int port = httptest::start("talk=1");
  if (!port) return 1;
  const CString server(httptest::url(port, "/talk").c_str());

  CTalkClient client;
  client.messageSink = [](void*, LPCWSTR text) { std::printf("message: %ls\n", text); };
  client.Activate(L"BENCH-DOC", kDeclaration);
  client.serverUrl = server;
  for (int i = 0; i < 1000; ++i) {
    CTalk* talk = client.NewTalk(nullptr, 0, (L"T" + std::to_wstring(i)).c_str());
    talk->SetAppearance(1 + i % 50, "<Annotation type=\"1\"/>");
    talk->SetFieldValue(L"note", (L"A note of a pupil about the page, number " + std::to_wstring(i)).c_str());
  }
  const CStringA body = client.GetTalksXml();
  // The first exchanges open the library's connections and fill the server's store.
  if (client.Push() != 1) return 1;
  const std::string pullUrl = httptest::url(port, "/talk?type=pull&pdfDocId=BENCH-DOC");

  std::vector<double> push, post, pull, fetchLoad, build;
  for (int round = 0; round < rounds; ++round) {
    auto start = std::chrono::steady_clock::now();
    if (client.GetTalksXml().GetLength() != body.GetLength()) return 1;
    build.push_back(Ms(start));
    start = std::chrono::steady_clock::now();
    const int pushed = client.Push();
    push.push_back(Ms(start));
    start = std::chrono::steady_clock::now();
    CHttpForm form(nullptr, 0, false);
    form.SetField("?POST_DATA?", new ByteString(body.GetString(), body.GetLength()));
    form.SetFieldText("?POST_TYPE?", "text/xml;charset=UTF-8");
    const int posted = form.Submit(server + L"?type=push", true);
    post.push_back(Ms(start));
    if (pushed != 1 || posted != 1) {
      std::printf("push %d, post %d\n", pushed, posted);
      return 1;
    }

    CTalkClient reader;
    reader.Activate(L"BENCH-DOC", kDeclaration);
    reader.serverUrl = server;
    start = std::chrono::steady_clock::now();
    const int pulled = reader.Pull();
    pull.push_back(Ms(start));
    CTalkClient plain;
    plain.Activate(L"BENCH-DOC", kDeclaration);
    start = std::chrono::steady_clock::now();
    const std::string answer = httptest::fetch(pullUrl);
    const int loaded = plain.LoadTalks(answer.c_str());
    fetchLoad.push_back(Ms(start));
    if (pulled != 1 || loaded != 1 || reader.GetTalkCount() != 1000 || plain.GetTalkCount() != 1000) {
      std::printf("pull %d (%d talks), fetch and load %d (%d talks)\n", pulled, reader.GetTalkCount(), loaded,
                  plain.GetTalkCount());
      return 1;
    }
  }
  const double pu = Median(push), po = Median(post), pl = Median(pull), fl = Median(fetchLoad);
  std::printf("store: 1,000 talks, %d bytes; %d rounds\n", body.GetLength(), rounds);
  std::printf("Push %.2f ms | CHttpForm POST of the same bytes %.2f ms | %.2fx (target 1.3x)\n", pu, po,
              pu / po);
  std::printf("of which GetTalksXml alone %.2f ms\n", Median(build));
  std::printf("Pull %.2f ms | httptest::fetch + LoadTalks %.2f ms | %.2fx (target 1.2x)\n", pl, fl, pl / fl);
  httptest::kill(port);
  ::CoUninitialize();
  return 0;
}
