/*
 * Defines the run-time class record of the extent cell and registers it twice through static
 * objects, once with the class list and once with its placement function.
 */
#include "toolkit/grid/data/CSolGCE.h"

// The extent cell over the base cell, creatable by its name and placeable into allocators.
template <>
CRuntimeClass CSolGCE<CSolGridCell>::classCSolGCE = {"CSolGCE<CSolGridCell>",
                                                     int(sizeof(CSolGCE<CSolGridCell>)),
                                                     1,
                                                     &CSolGCE<CSolGridCell>::CreateObject,
                                                     RUNTIME_CLASS(CSolGridCell),
                                                     nullptr};

namespace {

using CSolGCECell = CSolGCE<CSolGridCell>;

AFX_CLASSINIT g_initGceCell(&CSolGCECell::classCSolGCE);

CSolGridCell* PlaceGceCell(void* pMemory, CSolGridDataProvider* pDataProvider) {
  // Constructs in the caller's memory, which must hold at least the object size given in the class
  // record.
  return new (pMemory) CSolGCECell(pDataProvider);
}

CSolGridCell::PLACEMENT_INIT g_placeGceCell(&CSolGCECell::classCSolGCE, PlaceGceCell);

}  // namespace
