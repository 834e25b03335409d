/*
 * Supplies the serialization data, with schema 0, and constructor of CWordArray.
 */
#include "platform/mfc/base/CWordArray.h"

IMPLEMENT_SERIAL(CWordArray, CObject, 0)

CWordArray::CWordArray() = default;
