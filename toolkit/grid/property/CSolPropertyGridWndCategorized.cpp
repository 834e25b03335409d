/*
 * Adds only run-time class support and construction to the base view, whose row filling and input
 * handling apply unchanged.
 */
#include "toolkit/grid/property/CSolPropertyGridWndCategorized.h"

IMPLEMENT_DYNCREATE(CSolPropertyGridWndCategorized, CSolPropertyGridWnd)

CSolPropertyGridWndCategorized::CSolPropertyGridWndCategorized(CSolPropertyGridCtrl* pCtrl)
    : CSolPropertyGridWnd(pCtrl) {}

CSolPropertyGridWndCategorized::~CSolPropertyGridWndCategorized() = default;
