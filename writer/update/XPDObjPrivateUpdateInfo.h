#pragma once
#include "writer/objects/XPDObj.h"

class ByteString;
class XTavroIncrementalWriter;

// The update-history record: one array object written with fixed ten-character numbers, so
// that the figures known only after the update is written (its length, its cross-reference
// offset and Size) are patched in place. Successive saves chain their records: each points at
// its verified predecessor's file offset and counts the chain.
class XPDObjPrivateUpdateInfo : public XPDObj {
public:
  explicit XPDObjPrivateUpdateInfo(XTavroIncrementalWriter* writer);
  ~XPDObjPrivateUpdateInfo() override;

  void write(XBuffer* buffer) override;
  // Takes the figures of the update just written (updateLength bytes) and prints them into
  // text, which goes over the update's bytes at patchPosition.
  void patchText(XTavroIncrementalWriter* writer, int updateLengthA, XBuffer* text);
  void setDate(ByteString* dateA);

  int bookkeepingCount = 0;
  unsigned patchPosition = 0;
  int prevXRef = 0;
  int prevSize = 0;
  int updateStart = 0;
  int updateLength = 0;
  int newXRef = 0;
  int newSize = 0;
  int prevRecord = 0;
  int chainCount = 1;
  ByteString* date = nullptr;

  // A record's numbers as ten characters: zero-padded, a minus sign within the ten.
  static void formatNumber(char* out, int value);

private:
  // The file offset of the previous record named by the catalog's PieceInfo, or 0.
  int findUpdateRecord(XTavroIncrementalWriter* writer);
  // The chain count of the record at offset when it describes the file's last update, else 0.
  int checkUpdateRecord(XTavroIncrementalWriter* writer, int offset);
};
