/*
 * Public data-edge queries just forward to the virtual On handlers, where concrete providers give
 * their answers.
 */
#include "toolkit/grid/data/CSolGridDataProvider.h"

IMPLEMENT_DYNAMIC(CSolGridDataProvider, CObject)

CSolGridDataProvider::~CSolGridDataProvider() = default;

BOOL CSolGridDataProvider::AtDataStart(BOOL bColumns) { return OnAtDataStart(bColumns); }

BOOL CSolGridDataProvider::AtDataEnd(BOOL bColumns) { return OnAtDataEnd(bColumns); }
