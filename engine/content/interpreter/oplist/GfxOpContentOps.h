#pragma once
// Recorded XObjects, inline images and marked content: Do BI BDC BMC EMC.
#include "engine/content/interpreter/oplist/GfxOp.h"

class GfxImageXObject;
class MemStream;
class OCMembership;
class SharedObject;

class GfxOpXObject : public GfxOp {
public:
  // Takes over the caller's reference.
  explicit GfxOpXObject(SharedObject* xObject) : xObject(xObject) {}
  ~GfxOpXObject() override;
  void execute(GfxInterpreter* gi, GfxGraphicsState* state, OutputDev* device) override;
  long long cost() override { return 8; }
  SharedObject* xObject;
};

// An inline image with its data decoded once. Every replay reads the data through a private
// clone of the memory stream, so replays of one list on several threads never share a read
// position.
class GfxOpBeginImage : public GfxOp {
public:
  // Takes over image and data (memAlloc'ed, length bytes).
  GfxOpBeginImage(GfxImageXObject* image, char* data, int length);
  ~GfxOpBeginImage() override;
  void execute(GfxInterpreter* gi, GfxGraphicsState* state, OutputDev* device) override;
  long long cost() override { return (long long)length + 68; }
  GfxImageXObject* image;
  MemStream* stream;  // over data, not owning it
  char* data;
  int length;
};

class GfxOpBeginMarkedContent : public GfxOp {
public:
  // Takes over the membership's reference and text (memAlloc'ed).
  GfxOpBeginMarkedContent(int kind, OCMembership* membership, unsigned int* text, int length)
      : kind(kind), membership(membership), text(text), length(length) {}
  ~GfxOpBeginMarkedContent() override;
  void execute(GfxInterpreter* gi, GfxGraphicsState* state, OutputDev* device) override;
  long long cost() override { return 4LL * length + 20; }
  int kind;
  OCMembership* membership;
  unsigned int* text;
  int length;
};

class GfxOpEndMarkedContent : public GfxOp {
public:
  void execute(GfxInterpreter* gi, GfxGraphicsState* state, OutputDev* device) override;
};
