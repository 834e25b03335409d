// The talk store's speed and memory (windows build, under Wine): a Talks text of 5,000 talks
// (1,000 top-level talks, each with a chain of replies four deep) merged into an empty store
// with LoadTalks, and the store written again with GetTalksXml, each beside the parser's
// CXMLDoc::LoadText of the same text in the same round; RebuildTalkTree of stores of 10,000 and
// 100,000 talks. Prints the medians and the ratios (targets: LoadTalks and GetTalksXml at most
// 2x the parse; the larger rebuild at most 12x the smaller), and the heap blocks in use before
// the merge and after Reset (target: within 64 KB).
//
//   wine bench_talk.exe [ROUNDS]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "services/xml/CXMLDoc.h"
#include "talk/CTalkClient.h"
#include "tests/support/ProcessMemoryParts.h"

namespace {

const wchar_t kDeclaration[] =
    L"<TalkActivate><TalkClassDeclaration activationNm=\"LOCAL\"><TalkClass sq=\"1\" nm=\"Note\"><details>"
    L"<detail sq=\"1\" nm=\"Note\" elementNm=\"note\" size=\"1999\" mandatory=\"N\"/></details></TalkClass>"
    L"</TalkClassDeclaration></TalkActivate>";

std::string TalkElement(const std::string& id, const std::string& upper, int n) {
  std::string text = "<Talk talkId=\"" + id + "\" upperTalkId=\"" + upper +
                     "\" classSq=\"1\" tstamp=\"20261216" + std::to_string(100000 + n % 900000).substr(0, 6) +
                     "123\"><talker volumeId=\"V" + std::to_string(n % 40) +
                     "\" macAddr=\"00-11-22\"><userinfo nm=\"Pupil " + std::to_string(n % 40) +
                     "\"/></talker>";
  if (upper.empty())
    text += "<appearance page=\"" + std::to_string(1 + n % 200) +
            "\">PEFubm90YXRpb24gdHlwZT0iMSIvPg==</appearance>";
  return text + "<contents><note><![CDATA[A note of a pupil about the page, number " + std::to_string(n) +
         ".]]></note></contents></Talk>";
}

// 1,000 top-level talks, each followed by a chain of four replies.
std::string TalksText() {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Talks><Identity><docId>DOC</docId><uci>U</uci></Identity>";
  int n = 0;
  for (int top = 0; top < 1000; ++top) {
    std::string upper;
    for (int level = 0; level < 5; ++level) {
      const std::string id = "T" + std::to_string(top) + "-" + std::to_string(level);
      text += TalkElement(id, upper, n++);
      upper = id;
    }
  }
  return text + "</Talks>";
}

// A store of count talks made directly: a tenth top-level, the rest in chains below them.
void FillStore(CTalkClient& client, int count) {
  client.Activate(L"DOC", kDeclaration);
  std::vector<CTalk*> tops;
  for (int i = 0; i < count / 10; ++i)
    tops.push_back(client.NewTalk(nullptr, 0, (L"T" + std::to_wstring(i)).c_str()));
  CTalk* at = nullptr;
  for (int i = count / 10; i < count; ++i) {
    if (i % 9 == 0 || !at) at = tops[i % tops.size()];
    at = client.NewTalk(at, 0, (L"R" + std::to_wstring(i)).c_str());
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int rounds = argc > 1 ? std::max(1, _wtoi(argv[1])) : 7;
  ::CoInitialize(nullptr);
  const std::string text = TalksText();

  std::vector<double> parse, load, write;
  long long heapBefore = 0, heapAfter = 0, crtBefore = 0, crtAfter = 0, firstBefore = -1;
  for (int round = 0; round < rounds; ++round) {
    {
      CXMLDoc xml;
      auto start = std::chrono::steady_clock::now();
      IXMLDOMDocument* doc = xml.LoadText(text.c_str());
      parse.push_back(Ms(start));
      if (!doc) {
        std::printf("the text does not parse\n");
        return 1;
      }
      doc->Release();
    }
    CTalkClient client;
    client.Activate(L"DOC", kDeclaration);
    const ProcessMemoryParts before = MeasureProcessMemory();
    auto start = std::chrono::steady_clock::now();
    const int result = client.LoadTalks(text.c_str());
    load.push_back(Ms(start));
    if (result != 1 || client.GetTalkCount() != 1000 || client.talkMap.Count() != 5000) {
      std::printf("LoadTalks answered %d with %d top-level talks\n", result, client.GetTalkCount());
      return 1;
    }
    {
      start = std::chrono::steady_clock::now();
      const CStringA written = client.GetTalksXml();
      write.push_back(Ms(start));
      if (written.GetLength() < static_cast<int>(text.size()) / 2) return 1;
    }
    client.Reset();
    const ProcessMemoryParts after = MeasureProcessMemory();
    heapBefore = static_cast<long long>(before.heapBusy);
    heapAfter = static_cast<long long>(after.heapBusy);
    crtBefore = static_cast<long long>(before.crtHeapBusy);
    crtAfter = static_cast<long long>(after.crtHeapBusy);
    if (firstBefore < 0) firstBefore = heapBefore;
  }
  const double p = Median(parse), l = Median(load), w = Median(write);
  std::printf("text: %zu bytes, 5,000 talks (1,000 top-level, replies four deep), %d rounds\n", text.size(),
              rounds);
  std::printf("CXMLDoc::LoadText %.2f ms | LoadTalks %.2f ms (%.2fx) | GetTalksXml %.2f ms (%.2fx)\n", p, l,
              l / p, w, w / p);
  std::printf(
      "heap in use before the merge %lld B, after Reset %lld B (%+lld B; the first round's before %lld B)\n",
      heapBefore, heapAfter, heapAfter - heapBefore, firstBefore);
  std::printf(
      "of which the C run-time's heap (the store's own blocks): before %lld B, after %lld B (%+lld B)\n",
      crtBefore, crtAfter, crtAfter - crtBefore);

  double rebuild[2] = {0, 0};
  const int sizes[2] = {10000, 100000};
  for (int k = 0; k < 2; ++k) {
    CTalkClient client;
    FillStore(client, sizes[k]);
    std::vector<double> times;
    // Short runs: more of them, so that the median stands against the machine's other work.
    for (int round = 0; round < rounds * 3; ++round) {
      auto start = std::chrono::steady_clock::now();
      client.RebuildTalkTree();
      times.push_back(Ms(start));
    }
    rebuild[k] = Median(times);
    if (client.GetTalkCount() != sizes[k] / 10) return 1;
  }
  std::printf("RebuildTalkTree 10,000 talks %.2f ms | 100,000 talks %.2f ms (%.2fx)\n", rebuild[0],
              rebuild[1], rebuild[1] / rebuild[0]);
  ::CoUninitialize();
  return 0;
}
