#pragma once

// Optional-content membership of drawn content. Reference-counted under the engine's
// reference-count lock. Until the group states are read, content is always visible.
class OCMembership {
public:
  OCMembership();
  OCMembership(const OCMembership&) = delete;
  OCMembership& operator=(const OCMembership&) = delete;

  bool isVisible() const;
  void incRef();
  // The last reference deletes the membership.
  void decRef();

private:
  ~OCMembership();
  int refCount;
};
