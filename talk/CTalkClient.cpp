#include "talk/CTalkClient.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "annotations/AnnotTextUtils.h"
#include "platform/mfc/base/StringConversion.h"
#include "services/xml/CXMLDoc.h"
#include "services/xml/CXMLElement.h"
#include "talk/TalkXml.h"
#include "talk/rules/TalkTree.h"
#include "talk/rules/TalkValues.h"

namespace {

// The text of a CString, viewed while the CString lives.
std::wstring_view Key(const CString& text) {
  return std::wstring_view(text.GetString(), static_cast<size_t>(text.GetLength()));
}

// The ASCII letters of an id in lower case, for the comparisons that ignore case.
std::wstring Folded(const CString& text) {
  std::wstring folded(Key(text));
  for (wchar_t& c : folded)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return folded;
}

}  // namespace

CTalkClient::CTalkClient() {
  localTalker = new CTalker();
  InitLocalTalker();
}

CTalkClient::~CTalkClient() {
  delete localTalker;
  localTalker = nullptr;
  Reset();
}

void CTalkClient::Reset() {
  // Every talk once, whether the tree or only the map holds it; none deletes another.
  std::vector<CTalk*> all;
  std::unordered_set<CTalk*> seen;
  auto keep = [&](CTalk* talk) {
    if (talk && seen.insert(talk).second) all.push_back(talk);
  };
  for (TalkIdMap::Entry& entry : talkMap) keep(entry.talk);
  for (INT_PTR i = 0; i < talks.GetSize(); ++i) kv::talk::WalkSubtree(talks[i], TalkReplyAt, keep);
  for (CTalk* talk : all) talk->replies.RemoveAll();
  for (CTalk* talk : all) delete talk;
  talks.RemoveAll();
  talkMap.Clear();
  talkers.RemoveAll();
  deletions.RemoveAll();
  for (INT_PTR i = 0; i < classes.GetSize(); ++i) delete classes[i];
  classes.RemoveAll();
  lastErrorText.Empty();
  lastErrorCode = 0;
  modified = FALSE;
  ready = 0;
  options = 3;
}

void CTalkClient::LoadTalks(const char* talksXml, int length) {
  if (!talksXml || length <= 0) return;
  // The entry's bytes need not end in a NUL; a NUL inside ends the text.
  const std::string text(talksXml, static_cast<size_t>(length));
  LoadTalks(text.c_str());
}

BookTalk* CTalkClient::NewTalk(LPCWSTR id) { return NewTalk(nullptr, static_cast<CTalkClass*>(nullptr), id); }

BookTalk* CTalkClient::NewReply(BookTalk* parent, LPCWSTR id) {
  CTalk* held = dynamic_cast<CTalk*>(parent);
  if (parent && !held) return nullptr;
  return NewTalk(held, static_cast<CTalkClass*>(nullptr), id);
}

bool CTalkClient::ForgetTalk(BookTalk* talk) {
  CTalk* held = dynamic_cast<CTalk*>(talk);
  return held && ForgetTalk(held) == 1;
}

CTalk* CTalkClient::NewTalk(CTalk* parent, CTalkClass* talkClass, LPCWSTR talkId) {
  if (!talkClass) {
    if (classes.GetSize() == 0) return nullptr;
    talkClass = classes[0];
  }
  const CString id = talkId && *talkId ? CString(talkId) : NewAnnotId();
  // A talk of a held id takes the place of the held one, which goes with its subtree; but never
  // the parent the new talk is to reply to, nor a talk above it.
  CTalk* held = talkMap.Lookup(Key(id));
  if (held) {
    for (CTalk* above = parent; above; above = above->parent)
      if (above == held) return nullptr;
    DeleteTalk(held);
  }
  CTalk* talk = new CTalk(talkClass);
  talk->talkId = id;
  if (localTalker) talk->talker = localTalker->Clone();
  talkMap.SetAt(Key(talk->talkId), talk);
  if (parent) {
    parent->replies.Add(talk);
    talk->parent = parent;
    talk->upperTalkId = parent->talkId;
  } else {
    talks.Add(talk);
  }
  return talk;
}

CTalk* CTalkClient::NewTalk(CTalk* parent, int classIndex, LPCWSTR talkId) {
  if (classIndex < 0 || classIndex >= classes.GetSize()) return nullptr;
  return NewTalk(parent, classes[classIndex], talkId);
}

void CTalkClient::Enqueue(const CString& talkId) {
  for (INT_PTR i = 0; i < deletions.GetSize(); ++i)
    if (deletions[i] == talkId) return;
  deletions.Add(talkId);
}

int CTalkClient::ForgetTalk(CTalk* talk) {
  if (!talk) return 0;
  const std::vector<CTalk*> subtree = kv::talk::CollectSubtree(talk, TalkReplyAt);
  std::unordered_set<CTalker*> leaving;
  for (CTalk* node : subtree) {
    talkMap.Remove(Key(node->talkId), node);
    if (node->talker) leaving.insert(node->talker);
  }
  if (!talk->parent) {
    // Only a talk of the top-level list is queued: one merged from the text being read is not
    // linked yet, and may be a reply the server must keep.
    for (INT_PTR i = 0; i < talks.GetSize(); ++i) {
      if (talks[i] == talk) {
        talks.RemoveAt(i);
        Enqueue(talk->talkId);
        break;
      }
    }
  }
  // The talker list points into talks: none that leaves the store may stay reachable.
  for (INT_PTR i = 0; i < talkers.GetSize(); ++i) {
    if (leaving.count(talkers[i])) {
      CollectTalkers();
      break;
    }
  }
  return 1;
}

void CTalkClient::DeleteTalk(CTalk* talk) {
  if (!talk) return;
  ForgetTalk(talk);
  if (talk->parent) talk->parent->RemoveReply(talk);
  delete talk;
}

CTalk* CTalkClient::FindTalk(LPCWSTR talkId) {
  if (!talkId || !*talkId) return nullptr;
  return talkMap.Lookup(talkId);
}

CTalk* CTalkClient::FindTopLevelTalk(LPCWSTR talkId) {
  if (!talkId || !*talkId) return nullptr;
  for (INT_PTR i = 0; i < talks.GetSize(); ++i)
    if (talks[i]->talkId.CompareNoCase(talkId) == 0) return talks[i];
  return nullptr;
}

CTalk* CTalkClient::GetTalk(int index) {
  return index >= 0 && index < talks.GetSize() ? talks[index] : nullptr;
}

CTalker* CTalkClient::GetTalker(int index) {
  if (index < 0) return nullptr;
  return index < talkers.GetSize() ? talkers[index] : localTalker;
}

CTalker* CTalkClient::FindTalker(LPCWSTR volumeId) {
  const CString id = volumeId ? volumeId : L"";
  for (INT_PTR i = 0; i < talkers.GetSize(); ++i)
    if (talkers[i]->volumeId.CompareNoCase(id) == 0) return talkers[i];
  return nullptr;
}

CTalkClass* CTalkClient::FindClass(LPCWSTR sq) {
  const CString id = sq ? sq : L"";
  for (INT_PTR i = 0; i < classes.GetSize(); ++i)
    if (classes[i] && classes[i]->sq.CompareNoCase(id) == 0) return classes[i];
  return nullptr;
}

int CTalkClient::RebuildTalkTree() {
  const size_t count = talkMap.Count();
  std::vector<CTalk*> nodes;
  nodes.reserve(count);
  int slot = 0;
  for (TalkIdMap::Entry& entry : talkMap) {
    entry.slot = slot++;
    nodes.push_back(entry.talk);
  }
  // Each talk's parent by an exact lookup of its upperTalkId, as a position in the map.
  std::vector<int> target(count, -1);
  for (size_t i = 0; i < count; ++i) {
    const CString& upper = nodes[i]->upperTalkId;
    if (upper.IsEmpty()) continue;
    if (TalkIdMap::Entry* parent = talkMap.Find(Key(upper))) target[i] = parent->slot;
  }
  const kv::talk::TalkForest forest = kv::talk::BuildTalkForestFromTargets(target);
  // The lists are resized, not emptied and grown again: a rebuild that keeps most of the tree
  // (every merge) then allocates nothing for it.
  talks.SetSize(static_cast<INT_PTR>(forest.topLevel.size()));
  for (size_t k = 0; k < forest.topLevel.size(); ++k)
    talks[static_cast<INT_PTR>(k)] = nodes[forest.topLevel[k]];
  for (CTalk* talk : nodes) talk->parent = nullptr;
  for (size_t i = 0; i < count; ++i) {
    const kv::talk::IndexRange replies = forest.replies(static_cast<int>(i));
    CTalk* parent = nodes[i];
    parent->replies.SetSize(static_cast<INT_PTR>(replies.size()));
    for (size_t k = 0; k < replies.size(); ++k) {
      CTalk* reply = nodes[replies[k]];
      parent->replies[static_cast<INT_PTR>(k)] = reply;
      reply->parent = parent;
    }
  }
  return 1;
}

int CTalkClient::CollectTalkers() {
  talkers.RemoveAll();
  // A set of the volumeIds listed, so that many authors cost no more than few.
  std::unordered_set<std::wstring> listed;
  for (TalkIdMap::Entry& entry : talkMap) {
    CTalker* talker = entry.talk->talker;
    if (talker && listed.insert(Folded(talker->volumeId)).second) talkers.Add(talker);
  }
  return static_cast<int>(talkers.GetSize());
}

int CTalkClient::ValidateTalks() {
  for (TalkIdMap::Entry& entry : talkMap) {
    const int result = entry.talk->ValidateFields((options & kRepairValues) ? TRUE : FALSE);
    if (result < 1) return result;
  }
  return 1;
}
