#pragma once

// The bytes that one parse may build: the objects parsed for one fetch, or every object of one
// object stream together with the stream's decoded data. A small compressed stream can
// describe gigabytes of numbers; its parse is charged as it goes and stops at the limit, so the
// object fails with a reported error instead of taking the time and memory it asks for.
class ParseBudget {
public:
  explicit ParseBudget(long long limitA) : limit(limitA) {}

  // False once the charges pass the limit; from then on every charge fails.
  bool charge(long long bytes) {
    if (exhausted) return false;
    used += bytes;
    if (used > limit) exhausted = true;
    return !exhausted;
  }
  bool isExhausted() const { return exhausted; }
  long long getUsed() const { return used; }
  long long getLimit() const { return limit; }
  // True the first time it is asked: an object stream's objects share one budget, and its
  // failure is reported once.
  bool firstReport() {
    bool first = !reported;
    reported = true;
    return first;
  }
  long long remaining() const { return exhausted || used >= limit ? 0 : limit - used; }

private:
  long long limit;
  long long used = 0;
  bool exhausted = false;
  bool reported = false;
};
