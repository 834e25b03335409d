/*
 * Supplies the runtime class for the tree's root; construction and destruction come from the
 * category base.
 */
#include "toolkit/grid/property/CSolPropertyStore.h"

IMPLEMENT_DYNCREATE(CSolPropertyStore, CSolPropertyCategory)

CSolPropertyStore::CSolPropertyStore(LPCWSTR lpszName) : CSolPropertyCategory(lpszName) {}

CSolPropertyStore::~CSolPropertyStore() = default;
