#pragma once
// A small driver that runs content through a ContentRewriter the way an interpreter would: the
// content tokenizer, the graphics state's path, save and matrix operations, and the rewriter's
// table; operators the table does not handle (or whose handler asks for it) are copied.
#include <string>

class ContentRewriter;

// The rewritten content of one page (box x0 y0 x1 y1) with the rewriter's modes as set.
std::string rewriteContent(ContentRewriter* rewriter, const std::string& content, const double pageBox[4]);
// Operands and operator as the rewriter copies them: "1 0 0 1 2.5 3 cm\n".
std::string copiedOperatorText(const char* op, class PdfObject* args, int nArgs);
