#pragma once
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

class CTextFindTool;

// One book-wide search job: its worker walks the pages one at a time and stops at the next
// page once `cancel` is set. The worker owns the job and deletes it when it ends.
struct st_WordSearcherData {
  CTextFindTool* tool;
  std::vector<uint16_t> text;  // NUL-terminated
  int firstPage;
  int lastPage;
  std::atomic<int> cancel;
  std::thread::id thread;  // set by the worker
  // The tool's end call, taken at the start.
  void (*ended)(void* context);
  void* endedContext;
};

// The job of a single-word lookup. Nothing queues these yet; their cancel and wait return at once.
struct st_WordFinderData {
  std::atomic<int> cancel;
};

// Queues a search of pages 1..lastPage, cancelling every earlier job, and starts its worker at
// the lowest priority. The tool must outlive the worker: cancel and wait before deleting it.
// False when no thread could be started (nothing is queued then).
bool StartWordSearch(CTextFindTool* tool, const uint16_t* text, int lastPage);
// The worker's body; one search runs at a time.
int WordSearcherThreadProc(st_WordSearcherData* job);
void CancelWordSearcherJobs();
// Returns once the job list is empty, looking every 100 ms.
void WaitWordSearcherJobs();
void RemoveWordSearcherJob(st_WordSearcherData* job);
// How many search jobs are queued or running (the search panel's sign of a finished search).
int CountWordSearcherJobs();
void CancelWordFinderJobs();
void WaitWordFinderJobs();
