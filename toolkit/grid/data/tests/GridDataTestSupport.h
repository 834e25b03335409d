// What the grid data tests share: objects stored into bytes and loaded back from bytes through
// the class library's archive over a memory file.
#pragma once

#include <vector>

#include "platform/mfc/base/CArchive.h"
#include "platform/mfc/base/CException.h"
#include "platform/mfc/base/CMemFile.h"

template <typename T>
std::vector<BYTE> StoreToBytes(T& object) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    object.Serialize(ar);
  }
  std::vector<BYTE> bytes(size_t(file.GetLength()));
  file.SeekToBegin();
  if (!bytes.empty()) file.Read(bytes.data(), UINT(bytes.size()));
  return bytes;
}

// False when loading threw the class library's archive exception.
template <typename T>
bool LoadFromBytes(T& object, std::vector<BYTE> bytes) {
  CMemFile file;
  if (!bytes.empty()) file.Write(bytes.data(), UINT(bytes.size()));
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  try {
    object.Serialize(ar);
  } catch (CArchiveException* e) {
    e->Delete();
    return false;
  }
  return true;
}
