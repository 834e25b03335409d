#include "text/WordSearcher.h"

#include <chrono>
#include <mutex>

#include "platform/os/ThreadPriority.h"
#include "text/CTextFindTool.h"

namespace {

struct JobLists {
  std::mutex searcherLock;
  std::vector<st_WordSearcherData*> searchers;
  std::mutex finderLock;
  std::vector<st_WordFinderData*> finders;
  // Held by a worker for its whole search: one search at a time.
  std::mutex searchLock;
};

// Made on first use and never destroyed, so that a worker still finishing at process exit never
// meets a destroyed lock.
JobLists& jobs() {
  static JobLists* lists = new JobLists();
  return *lists;
}

}  // namespace

bool StartWordSearch(CTextFindTool* tool, const uint16_t* text, int lastPage) {
  st_WordSearcherData* job = new st_WordSearcherData();
  job->tool = tool;
  const uint16_t* end = text;
  while (end && *end) ++end;
  job->text.assign(text, end);
  job->text.push_back(0);
  job->firstPage = 1;
  job->lastPage = lastPage;
  job->cancel = 0;
  job->ended = tool->searchEnded;
  job->endedContext = tool->searchEndedContext;
  CancelWordSearcherJobs();
  {
    std::lock_guard<std::mutex> guard(jobs().searcherLock);
    jobs().searchers.push_back(job);
  }
  try {
    std::thread(WordSearcherThreadProc, job).detach();
  } catch (...) {
    RemoveWordSearcherJob(job);
    delete job;
    return false;
  }
  return true;
}

int WordSearcherThreadProc(st_WordSearcherData* job) {
  job->thread = std::this_thread::get_id();
  osLowerThreadPriority();
  {
    std::lock_guard<std::mutex> searching(jobs().searchLock);
    int step = job->firstPage <= job->lastPage ? 1 : -1;
    for (int page = job->firstPage; !job->cancel; page += step) {
      job->tool->SearchPage(page, job->text.data());
      job->tool->currentPage = page;
      if (page == job->lastPage) break;
      std::this_thread::yield();
    }
  }
  // The job leaves the list last: once the list is empty no worker touches a tool or a lock.
  void (*ended)(void*) = job->ended;
  void* context = job->endedContext;
  RemoveWordSearcherJob(job);
  delete job;
  if (ended) ended(context);
  return 0;
}

void CancelWordSearcherJobs() {
  std::lock_guard<std::mutex> guard(jobs().searcherLock);
  for (st_WordSearcherData* job : jobs().searchers) job->cancel = 1;
}

int CountWordSearcherJobs() {
  std::lock_guard<std::mutex> guard(jobs().searcherLock);
  return (int)jobs().searchers.size();
}

void WaitWordSearcherJobs() {
  while (CountWordSearcherJobs() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

void RemoveWordSearcherJob(st_WordSearcherData* job) {
  std::lock_guard<std::mutex> guard(jobs().searcherLock);
  for (size_t i = 0; i < jobs().searchers.size(); ++i) {
    if (jobs().searchers[i] == job) {
      jobs().searchers.erase(jobs().searchers.begin() + (long)i);
      break;
    }
  }
}

void CancelWordFinderJobs() {
  std::lock_guard<std::mutex> guard(jobs().finderLock);
  for (st_WordFinderData* job : jobs().finders) job->cancel = 1;
}

void WaitWordFinderJobs() {
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(jobs().finderLock);
      if (jobs().finders.empty()) return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}
