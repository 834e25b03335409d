/*
 * Names the operators that get a handler of the rewriter's own and finds them by name. Each row
 * carries a name packed into an integer, first character in the highest byte and zeros after the
 * last, so comparing integers orders names as comparing bytes would. The lookup passes the rows to
 * the interpreter's search; operators without a row, such as cm, get null.
 */
#include "engine/content/interpreter/GfxInterpreter.h"
#include "writer/content/ContentRewriter.h"

// The operators the rewriter handles itself, sorted by packed name for the bisection.
#define A(x) GfxInterpreter::x
// Yields a pointer to a member function, so a row's func has to be called on a ContentRewriter
// object.
#define H(x) &ContentRewriter::x
// Rows must stay in ascending order of the packed value and fill numOperators exactly: a surplus
// row does not compile, and a lacking one leaves a zeroed row at the end that breaks the order.
// For instance B* is 0x422a0000 and BDC is 0x42444300, so B* comes first. Path-building operators
// map to opDrop, since the painting handlers write the path from the state.
const ContentRewriterOperator ContentRewriter::operatorTable[ContentRewriter::numOperators] = {
    {0x22000000u /* \" */, 3, {A(argNum), A(argNum), A(argString)}, H(opDrop)},
    {0x27000000u /* ' */, 1, {A(argString)}, H(opDrop)},
    {0x42000000u /* B */, 0, {A(argNone)}, H(opFillStroke)},
    {0x422a0000u /* B* */, 0, {A(argNone)}, H(opEOFillStroke)},
    {0x42444300u /* BDC */, 2, {A(argName), A(argProps)}, H(opBeginMarked)},
    {0x42490000u /* BI */, 0, {A(argNone)}, H(opInlineImage)},
    {0x424d4300u /* BMC */, 1, {A(argName)}, H(opBeginMarked)},
    {0x42540000u /* BT */, 0, {A(argNone)}, H(opBeginText)},
    {0x446f0000u /* Do */, 1, {A(argName)}, H(opXObject)},
    {0x454d4300u /* EMC */, 0, {A(argNone)}, H(opEndMarked)},
    {0x45540000u /* ET */, 0, {A(argNone)}, H(opEndText)},
    {0x46000000u /* F */, 0, {A(argNone)}, H(opFill)},
    {0x51000000u /* Q */, 0, {A(argNone)}, H(opRestore)},
    {0x53000000u /* S */, 0, {A(argNone)}, H(opStroke)},
    {0x542a0000u /* T* */, 0, {A(argNone)}, H(opDrop)},
    {0x54440000u /* TD */, 2, {A(argNum), A(argNum)}, H(opDrop)},
    {0x544a0000u /* TJ */, 1, {A(argArray)}, H(opDrop)},
    {0x544c0000u /* TL */, 1, {A(argNum)}, H(opSetLeading)},
    {0x54630000u /* Tc */, 1, {A(argNum)}, H(opSetCharSpacing)},
    {0x54640000u /* Td */, 2, {A(argNum), A(argNum)}, H(opDrop)},
    {0x54660000u /* Tf */, 2, {A(argName), A(argNum)}, H(opSetFont)},
    {0x546a0000u /* Tj */, 1, {A(argString)}, H(opDrop)},
    {0x546d0000u /* Tm */,
     6,
     {A(argNum), A(argNum), A(argNum), A(argNum), A(argNum), A(argNum)},
     H(opTextMatrix)},
    {0x54720000u /* Tr */, 1, {A(argInt)}, H(opSetRenderMode)},
    {0x54730000u /* Ts */, 1, {A(argNum)}, H(opSetRise)},
    {0x54770000u /* Tw */, 1, {A(argNum)}, H(opSetWordSpacing)},
    {0x547a0000u /* Tz */, 1, {A(argNum)}, H(opSetHorizScaling)},
    {0x57000000u /* W */, 0, {A(argNone)}, H(opClip)},
    {0x572a0000u /* W* */, 0, {A(argNone)}, H(opEOClip)},
    {0x62000000u /* b */, 0, {A(argNone)}, H(opCloseFillStroke)},
    {0x622a0000u /* b* */, 0, {A(argNone)}, H(opCloseEOFillStroke)},
    {0x63000000u /* c */, 6, {A(argNum), A(argNum), A(argNum), A(argNum), A(argNum), A(argNum)}, H(opDrop)},
    {0x66000000u /* f */, 0, {A(argNone)}, H(opFill)},
    {0x662a0000u /* f* */, 0, {A(argNone)}, H(opEOFill)},
    {0x68000000u /* h */, 0, {A(argNone)}, H(opDrop)},
    {0x6c000000u /* l */, 2, {A(argNum), A(argNum)}, H(opDrop)},
    {0x6d000000u /* m */, 2, {A(argNum), A(argNum)}, H(opDrop)},
    {0x6e000000u /* n */, 0, {A(argNone)}, H(opEndPath)},
    {0x71000000u /* q */, 0, {A(argNone)}, H(opSave)},
    {0x72650000u /* re */, 4, {A(argNum), A(argNum), A(argNum), A(argNum)}, H(opDrop)},
    {0x73000000u /* s */, 0, {A(argNone)}, H(opCloseStroke)},
    {0x73680000u /* sh */, 1, {A(argName)}, H(opShading)},
    {0x76000000u /* v */, 4, {A(argNum), A(argNum), A(argNum), A(argNum)}, H(opDrop)},
    {0x79000000u /* y */, 4, {A(argNum), A(argNum), A(argNum), A(argNum)}, H(opDrop)},
};
#undef A
#undef H

// A null name is answered here, before the shared search sees it.
const ContentRewriterOperator* ContentRewriter::findOperator(const char* name) {
  if (!name) return nullptr;
  return GfxInterpreter::findSortedOperator(operatorTable, numOperators, name);
}
