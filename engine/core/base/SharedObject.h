#pragma once

// Base of the engine's shared objects whose counts change under refCountLock: colour spaces,
// patterns, shadings, XObjects, extended graphics states, functions, renditions, actions.
// A new object holds one reference; the release that drops the last one deletes it through
// the virtual destructor, after the lock is left.
class SharedObject {
public:
  SharedObject() : refCount(1) {}
  virtual ~SharedObject() {}
  SharedObject(const SharedObject&) = delete;
  SharedObject& operator=(const SharedObject&) = delete;

  int refCount;  // changed only under refCountLock
};

// Colour spaces, patterns and the other graphics objects.
void sharedIncRef(SharedObject* object);
void sharedDecRef(SharedObject* object);
// The items of the object caches (renditions, shadings, functions, XObjects, ExtGStates).
void sharedIncRefThird(SharedObject* object);
void ReleaseSharedObject(SharedObject* object);

// For shared records that are not SharedObjects (the path data of the graphics state):
// raise a count, or drop it and answer true when the caller's drop took it to 0 (the caller
// then frees the record).
void sharedCountRaise(int* count);
bool sharedCountDrop(int* count);
