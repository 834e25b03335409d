/*
 * Compiles small calculator programs into type 4 functions and checks the values they leave, the
 * reports they cause and the programs they refuse. One shared table of programs serves two tests:
 * one compares every result with Ghostscript, the other makes sure that no operator is absent from
 * the table. The remaining tests state expected values by hand for cases where the engine has
 * rules of its own, such as wrapping integers, faulty operands and the limits on stack and
 * nesting. A function without inputs is evaluated while it is built, so tests that expect a report
 * from one open their error log before building it.
 */
#include "engine/content/function/PostScriptFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/GfxTestSupport.h"
#include "tests/support/TestTempDir.h"

using gfxtest::ErrorLog;

namespace {

class PostScriptFunctionTest : public ::testing::Test {
protected:
  void SetUp() override { gfxtest::ensureEngine(); }
};

// A count of 0 gives an empty array, which is what functions without inputs need as their domain.
// The fixed format writes plain decimals and never an exponent.
std::string pairs(int count, double lo, double hi) {
  std::string s = "[";
  char buf[64];
  for (int i = 0; i < count; ++i) {
    snprintf(buf, sizeof buf, " %.3f %.3f", lo, hi);
    s += buf;
  }
  return s + " ]";
}

// A calculator function of m inputs and n outputs with wide domain and range (as wide as
// numbers written without an exponent can be: integer parts wrap beyond 32 bits).
Function* makeFunction(const std::string& program, int m, int n, double rangeLimit = 2e9) {
  // Returns null when the program does not compile. The caller owns the function otherwise.
  // Outputs are clipped to the range given here, so an expected value beyond rangeLimit could not
  // be seen.
  PdfObject stream = gfxtest::makeStream("<< /FunctionType 4 /Domain " + pairs(m, -1e6, 1e6) + " /Range " +
                                             pairs(n, -rangeLimit, rangeLimit) + " >>",
                                         program);
  Function* f = Function::parse(&stream, nullptr, 0);
  stream.release();
  return f;
}

// The arrays have the engine's maximum sizes because transform takes no counts. For a function
// without inputs, in is empty and the zeros are passed.
std::vector<double> run(Function* f, const std::vector<double>& in) {
  double inputs[functionMaxInputs] = {0};
  double outputs[functionMaxOutputs] = {0};
  for (size_t i = 0; i < in.size(); ++i) inputs[i] = in[i];
  f->transform(inputs, outputs);
  return std::vector<double>(outputs, outputs + f->getOutputSize());
}

// outputs must equal the number of entries the program leaves, because the comparison with
// Ghostscript looks at the whole stack.
struct Program {
  std::string code;
  int inputs;
  int outputs;
  // A program without inputs lists one empty tuple, so it still runs once. An empty list would
  // skip it altogether.
  std::vector<std::vector<double>> samples;  // input tuples
};

// Every operator of the language, with inputs that Ghostscript and the engine agree are
// defined (no zero divisors, no integer overflow, no negative shifts, no halves of negative
// numbers for round: there the two differ by design, see RoundsHalvesAwayFromZero).
const std::vector<Program>& programs() {
  // Operators that give booleans are followed by { 1 } { 0 } ifelse, because function outputs are
  // numbers. Many programs appear with integer and real operands, which can take different paths
  // in the engine. In the last row the inputs 0.2 and 0.8 lead to 0.2 + 0.8 * 0.75 = 0.8, and a
  // comment and a carriage return stand between its tokens.
  static const std::vector<Program> list = {
      {"{ 2 mul }", 1, 1, {{0.3}, {-4.25}, {0}}},
      {"{ abs }", 1, 1, {{-2.5}, {3}}},
      {"{ -7 abs 7 abs }", 0, 2, {{}}},
      {"{ add }", 2, 1, {{1.25, 2.5}, {-3, 1}}},
      {"{ 3 4 add 2000000 3000000 add }", 0, 2, {{}}},
      {"{ 12 10 and true false and { 1 } { 0 } ifelse }", 0, 2, {{}}},
      {"{ atan }", 2, 1, {{1, -1}, {-1, 0}, {0, 1}, {-1, -1}, {3, 4}}},
      {"{ 7 3 bitshift 1024 -3 bitshift 5 0 bitshift }", 0, 3, {{}}},
      {"{ ceiling }", 1, 1, {{-2.5}, {2.1}, {4}}},
      {"{ 3 ceiling -3 floor 3 round 3 truncate }", 0, 4, {{}}},
      {"{ 1 2 3 2 copy }", 0, 5, {{}}},
      {"{ 0 copy }", 1, 1, {{4.5}}},
      {"{ cos }", 1, 1, {{60}, {180}, {-45}, {0}}},
      {"{ cvi }", 1, 1, {{-2.7}, {2.7}, {1e6}}},
      {"{ 5 cvr 2.5 cvr }", 0, 2, {{}}},
      {"{ div }", 2, 1, {{7, 2}, {-1, 3}}},
      {"{ 7 2 div 6 3 div }", 0, 2, {{}}},
      {"{ dup mul }", 1, 1, {{1.5}, {-3}}},
      {"{ eq { 1 } { 0 } ifelse }", 2, 1, {{3, 3}, {3, 4}}},
      {"{ 2 2.0 eq { 1 } { 0 } ifelse 2 2 eq { 1 } { 0 } ifelse true true eq { 1 } { 0 } ifelse }",
       0,
       3,
       {{}}},
      {"{ exch sub }", 2, 1, {{1, 5}, {-2, 0.5}}},
      {"{ exp }", 2, 1, {{2, 0.5}, {3, 3}, {10, -2}}},
      {"{ false { 1 } { 0 } ifelse }", 0, 1, {{}}},
      {"{ floor }", 1, 1, {{-2.5}, {2.9}}},
      {"{ ge { 1 } { 0 } ifelse }", 2, 1, {{1, 2}, {2, 2}, {3, 2}}},
      {"{ 3 2 ge { 1 } { 0 } ifelse 2 3 ge { 1 } { 0 } ifelse }", 0, 2, {{}}},
      {"{ gt { 1 } { 0 } ifelse }", 2, 1, {{1, 2}, {2, 2}, {3, 2}}},
      {"{ 7 2 idiv -7 2 idiv 7 -2 idiv }", 0, 3, {{}}},
      {"{ 1 2 3 2 index }", 0, 4, {{}}},
      {"{ 0 index add }", 1, 1, {{2.25}}},
      {"{ le { 1 } { 0 } ifelse }", 2, 1, {{1, 2}, {2, 2}, {3, 2}}},
      {"{ ln }", 1, 1, {{10}, {0.5}, {1}}},
      {"{ log }", 1, 1, {{1000}, {0.01}, {2}}},
      {"{ lt { 1 } { 0 } ifelse }", 2, 1, {{1, 2}, {2, 2}, {3, 2}}},
      {"{ -7 3 mod 7 -3 mod 7 3 mod }", 0, 3, {{}}},
      {"{ mul }", 2, 1, {{1.5, -4}, {0.1, 0.2}}},
      {"{ 6 7 mul -3 5 mul }", 0, 2, {{}}},
      {"{ ne { 1 } { 0 } ifelse }", 2, 1, {{3, 3}, {3, 4}}},
      {"{ neg }", 1, 1, {{2.5}, {-1}}},
      {"{ 5 neg -5 neg }", 0, 2, {{}}},
      {"{ 5 not true not { 1 } { 0 } ifelse }", 0, 2, {{}}},
      {"{ 12 10 or false false or { 1 } { 0 } ifelse }", 0, 2, {{}}},
      {"{ 1 2 pop }", 0, 1, {{}}},
      {"{ 1 2 3 3 1 roll }", 0, 3, {{}}},
      {"{ 1 2 3 3 -1 roll }", 0, 3, {{}}},
      {"{ 1 2 3 4 4 6 roll }", 0, 4, {{}}},
      {"{ round }", 1, 1, {{2.5}, {2.4}, {-2.4}, {-2.6}, {0.5}}},
      {"{ sin }", 1, 1, {{30}, {90}, {-270}, {0}}},
      {"{ sqrt }", 1, 1, {{2}, {0}, {16}}},
      {"{ sub }", 2, 1, {{1, 5}, {2.5, -1}}},
      {"{ 10 3 sub }", 0, 1, {{}}},
      {"{ true { 1 } { 0 } ifelse }", 0, 1, {{}}},
      {"{ truncate }", 1, 1, {{-2.7}, {2.7}}},
      {"{ 12 10 xor true false xor { 1 } { 0 } ifelse }", 0, 2, {{}}},
      {"{ dup 0.5 gt { pop 1 } if }", 1, 1, {{0.7}, {0.3}}},
      {"{ dup 0.5 gt { pop 1 } { pop 0 } ifelse }", 1, 1, {{0.7}, {0.3}}},
      {"{ dup 0 lt { neg } { dup 1 gt { 1 sub } { 2 mul } ifelse } ifelse }", 1, 1, {{-3}, {0.25}, {5}}},
      // A typical tint transform: one tint into four process colours.
      {"{ dup 0.84 mul exch 0.00 exch dup 0.44 mul exch 0.21 mul }", 1, 4, {{0.5}, {1}}},
      // A two-input blend with comments and odd spacing.
      {"{ % weight\n 2 copy\rexch pop 0.25 mul 3 1 roll 0.75 mul add exch pop }", 2, 1, {{0.2, 0.8}}},
  };
  return list;
}

std::string formatInput(double v) {
  char buf[64];
  snprintf(buf, sizeof buf, "%.10f", v);  // always written as a real, as the engine pushes them
  return buf;
}

// Writes all programs into one file, runs Ghostscript once, then reads the answers back while
// running the same programs in the engine. The two loops must visit programs and tuples in the
// same order, since the output carries no names.
TEST_F(PostScriptFunctionTest, ProgramsMatchGhostscript) {
  if (!gfxtest::haveTool("gs")) GTEST_SKIP() << "Ghostscript is not installed";
  // One Ghostscript run prints the stack left by every program and input tuple, in order.
  std::string ps;
  for (const Program& p : programs()) {
    for (const auto& in : p.samples) {
      ps += "mark ";
      for (double v : in) ps += formatInput(v) + " ";
      // For n entries above the mark the loop counts from n - 1 down to 0, and index copies the
      // entry at that depth, so the stack is printed from the bottom up, in the order of the
      // function's outputs. cleartomark then removes everything before the next program, and the
      // line with # ends this group.
      ps += p.code + " exec counttomark 1 sub -1 0 { index == } for cleartomark (#) =\n";
    }
  }
  // A folder of its own: test programs running side by side must not share the file.
  TestTempDir dir;
  std::string path = dir.write("programs.ps", ps);
  std::string output;
  ASSERT_TRUE(gfxtest::runCommand("gs -q -dNODISPLAY -dBATCH -dNOPAUSE " + path, &output)) << output;

  std::istringstream lines(output);
  std::string line;
  size_t checked = 0;
  for (const Program& p : programs()) {
    Function* f = makeFunction(p.code, p.inputs, p.outputs);
    ASSERT_NE(f, nullptr) << p.code;
    for (const auto& in : p.samples) {
      std::vector<double> peer;
      // Reading stops at the # line, so one group of numbers belongs to one input tuple.
      while (std::getline(lines, line) && line != "#") {
        // strtod would turn a boolean into 0 and could match by chance, so a program that leaves
        // one fails the test at once.
        if (line == "true" || line == "false") FAIL() << p.code << ": a boolean was left";
        peer.push_back(strtod(line.c_str(), nullptr));
      }
      ErrorLog log;
      std::vector<double> ours = run(f, in);
      EXPECT_TRUE(log.reports.empty()) << p.code << "\n" << log.joined();
      // A difference in stack depth stops the test here, before the loop indexes both vectors.
      ASSERT_EQ(peer.size(), ours.size()) << p.code;
      for (size_t i = 0; i < ours.size(); ++i) {
        // Ghostscript's reals are single precision.
        double tolerance = 1e-5 + 1e-6 * fabs(peer[i]);
        // The tolerance grows with the value: for an angle of 270 it is about 0.00028, while near
        // zero the fixed part of 0.00001 remains.
        EXPECT_NEAR(ours[i], peer[i], tolerance) << p.code << " output " << i;
      }
      ++checked;
    }
    ReleaseSharedObject(f);
  }
  // Guards against a pass in which the loops compared little or nothing.
  EXPECT_GT(checked, 100u);
}

// Searches the program texts only and runs nothing. A new operator needs its name in this list and
// a program in the table.
TEST_F(PostScriptFunctionTest, EveryOperatorIsCovered) {
  const char* names[] = {"abs", "add",  "and",      "atan", "bitshift", "ceiling", "copy",  "cos",   "cvi",
                         "cvr", "div",  "dup",      "eq",   "exch",     "exp",     "false", "floor", "ge",
                         "gt",  "idiv", "index",    "le",   "ln",       "log",     "lt",    "mod",   "mul",
                         "ne",  "neg",  "not",      "or",   "pop",      "roll",    "round", "sin",   "sqrt",
                         "sub", "true", "truncate", "xor",  "if",       "ifelse"};
  for (const char* name : names) {
    bool found = false;
    for (const Program& p : programs()) {
      // Spaces on both sides make this a whole-word search, so if is not found inside ifelse. An
      // operator counts only where plain spaces surround it, not where a line break does.
      if ((" " + p.code + " ").find(std::string(" ") + name + " ") != std::string::npos) found = true;
    }
    EXPECT_TRUE(found) << name;
  }
}

TEST_F(PostScriptFunctionTest, ExamplesFromTheLanguage) {
  struct Case {
    std::string code;
    int inputs, outputs;
    std::vector<double> in, want;
    std::string message;  // a report expected, or empty for none
  };
  // Outputs are taken from the top of the stack down, so three entries for four outputs leave the
  // first output 0 and report an underflow. Integers are 32 bits wide: 2147483647 + 1 wraps to
  // -2147483648, and -16 shifted right by 2 fills with zeros and gives 1073741820. Reals too large
  // for an integer are held at its limit, so 5000000000.5 counts as 2147483647 and 2 mod gives 1.
  // A roll of -4 over three entries equals a roll of -1.
  std::vector<Case> cases = {
      {"{ 2 mul }", 1, 1, {0.3}, {0.6}, ""},
      {"{ 90 sin }", 0, 1, {}, {1}, ""},
      {"{ -1 0 atan }", 0, 1, {}, {270}, ""},
      {"{ dup 0.5 gt { pop 1 } { pop 0 } ifelse }", 1, 1, {0.51}, {1}, ""},
      {"{ dup 0.5 gt { pop 1 } { pop 0 } ifelse }", 1, 1, {0.5}, {0}, ""},
      {"{ 0.5 { 1 } if }", 0, 1, {}, {0.5}, "Type mismatch in PostScript function"},
      {"{ 1 2 3 3 1 roll }", 0, 4, {}, {0, 3, 1, 2}, "Stack underflow in PostScript function"},
      {"{ 5 cvi 2.7 cvi }", 0, 2, {}, {5, 2}, ""},
      {"{ add }", 0, 1, {}, {0}, "Stack underflow in PostScript function"},
      {"{ true 1 add }", 0, 1, {}, {1}, "Type mismatch in PostScript function"},
      {"{ -16 -2 bitshift 1 32 bitshift 1 -40 bitshift }", 0, 3, {}, {1073741820, 0, 0}, ""},
      {"{ 2147483647 1 add -2147483648 eq -2147483648 1 sub 2147483647 eq 65536 65536 mul 0 eq and and { 1 } "
       "{ 0 } ifelse }",
       0,
       1,
       {},
       {1},
       ""},
      {"{ 1.5 2.5 3.5 3 0 roll 0 2 roll -1 1 roll }", 0, 3, {}, {1.5, 2.5, 3.5}, ""},
      {"{ 1 2 3 3 -4 roll }", 0, 3, {}, {2, 3, 1}, ""},
      {"{ 1 2 101 1 roll }", 0, 2, {}, {1, 2}, ""},
      {"{ 99999999999 cvi 2147483647 eq { 1 } { 0 } ifelse 0.000001 -5 div cvi }", 0, 2, {}, {1, 0}, ""},
      // Integer operators take a real's integer part instead of failing the function.
      {"{ 7.9 3 mod 7 2.5 idiv -7.5 2 mod }", 0, 3, {}, {1, 3, -1}, ""},
      {"{ 2 mul 3 mod }", 1, 1, {2.6}, {2}, ""},
      {"{ 1 2 3 1.0 index 5000000000.5 2 mod }", 0, 5, {}, {1, 2, 3, 2, 1}, ""},
      {"{ 6.5 3 and 4 1.9 or 7.2 2 xor 2.5 not }", 0, 4, {}, {2, 5, 5, -3}, ""},
  };
  for (const Case& c : cases) {
    // Functions without inputs evaluate once, while they are built; later calls answer from
    // the cache. Reports may come from either.
    ErrorLog log;
    Function* f = makeFunction(c.code, c.inputs, c.outputs);
    ASSERT_NE(f, nullptr) << c.code << "\n" << log.joined();
    std::vector<double> got = run(f, c.in);
    for (size_t i = 0; i < c.want.size(); ++i)
      EXPECT_DOUBLE_EQ(got[i], c.want[i]) << c.code << " output " << i;
    // An empty message means the program must run silently, so an unexpected report fails the case
    // even if the values are right.
    if (c.message.empty()) {
      EXPECT_TRUE(log.reports.empty()) << c.code << "\n" << log.joined();
    } else {
      EXPECT_TRUE(log.has(c.message)) << c.code << "\n" << log.joined();
    }
    ReleaseSharedObject(f);
  }
}

TEST_F(PostScriptFunctionTest, RoundsHalvesAwayFromZero) {
  // Unlike PostScript's round (halves go up), negative halves go down here.
  Function* f = makeFunction("{ round }", 1, 1);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(run(f, {-2.5})[0], -3);
  EXPECT_EQ(run(f, {2.5})[0], 3);
  ReleaseSharedObject(f);
}

TEST_F(PostScriptFunctionTest, IntegerDivisionFaultsReportAndPushZero) {
  struct Case {
    std::string code;
    std::string message;
  };
  // Dividing -2147483648 by -1 would give 2147483648, one more than a 32-bit integer can hold, so
  // it is reported apart from division by zero. The mod row needs the same check although its
  // mathematical result is 0.
  std::vector<Case> cases = {
      {"{ 7 0 idiv }", "Division by zero in PostScript function"},
      {"{ 7 0 mod }", "Division by zero in PostScript function"},
      {"{ -2147483648 -1 idiv }", "Integer overflow in PostScript function"},
      {"{ -2147483648 -1 mod }", "Integer overflow in PostScript function"},
  };
  for (const Case& c : cases) {
    // The input is dropped; each new input value makes a fresh evaluation.
    Function* f = makeFunction("{ pop " + c.code.substr(2), 1, 1);
    ASSERT_NE(f, nullptr) << c.code;
    ErrorLog log;
    EXPECT_EQ(run(f, {5})[0], 0) << c.code;
    // The count is exactly one: a single evaluation reports its fault once and then carries on
    // with the 0 it pushed.
    EXPECT_EQ(log.count(c.message), 1) << c.code << "\n" << log.joined();
    ReleaseSharedObject(f);
  }
}

TEST_F(PostScriptFunctionTest, IndexAndCopyStayWithinTheEntriesPresent) {
  struct Case {
    std::string code;
    std::vector<double> want;
    std::string message;
  };
  // A refused index or copy uses up its own operand and leaves 1 and 2 in place, which become the
  // two outputs. The extreme values check the comparisons themselves: -2147483648 cannot be
  // negated in 32 bits, and adding 2147483647 to the stack size would overflow.
  std::vector<Case> cases = {
      {"{ 1 2 -1 index }", {1, 2}, "Range check error in PostScript function"},
      {"{ 1 2 2 index }", {1, 2}, "Stack underflow in PostScript function"},
      {"{ 1 2 -2147483648 index }", {1, 2}, "Range check error in PostScript function"},
      {"{ 1 2 -1 copy }", {1, 2}, "Range check error in PostScript function"},
      {"{ 1 2 3 copy }", {1, 2}, "Stack underflow in PostScript function"},
      {"{ 1 2 2147483647 copy }", {1, 2}, "Stack underflow in PostScript function"},
  };
  for (const Case& c : cases) {
    // Cutting the first two characters removes the opening brace and its space, so { 1 2 -1 index
    // } becomes { pop 1 2 -1 index }. The pop discards the input and leaves the stack empty for
    // the case.
    Function* f = makeFunction("{ pop " + c.code.substr(2), 1, 2);
    ASSERT_NE(f, nullptr) << c.code;
    ErrorLog log;
    std::vector<double> got = run(f, {7});
    EXPECT_EQ(got, c.want) << c.code;
    EXPECT_TRUE(log.has(c.message)) << c.code << "\n" << log.joined();
    ReleaseSharedObject(f);
  }
}

TEST_F(PostScriptFunctionTest, StackOverflowDropsThePush) {
  std::string code = "{";
  // Pushes the numbers 0 to 100, one more than the stack holds. The last push is dropped, so 99
  // stays on top and becomes the output.
  for (int i = 0; i < 101; ++i) code += " " + std::to_string(i);
  code += " }";
  ErrorLog log;
  Function* f = makeFunction(code, 0, 1);
  ASSERT_NE(f, nullptr);
  // The only report comes from the evaluation during construction. The call below answers from the
  // cache and must still give the same value.
  EXPECT_EQ(log.count("Stack overflow in PostScript function"), 1);
  EXPECT_EQ(run(f, {})[0], 99);
  ReleaseSharedObject(f);
}

TEST_F(PostScriptFunctionTest, BlockNestingIsBounded) {
  // Depth 2 gives { pop true { true { 0.25 } if } if }. The outermost braces are not counted, so
  // 100 inner blocks are accepted and 101 are refused.
  auto nested = [](int depth) {
    std::string code = "{ pop ";
    for (int i = 0; i < depth; ++i) code += "true { ";
    code += "0.25 ";
    for (int i = 0; i < depth; ++i) code += "} if ";
    return code + "}";
  };
  ErrorLog log;
  Function* ok = makeFunction(nested(100), 1, 1);
  ASSERT_NE(ok, nullptr) << log.joined();
  EXPECT_EQ(run(ok, {3})[0], 0.25);
  ReleaseSharedObject(ok);
  EXPECT_EQ(makeFunction(nested(101), 1, 1), nullptr);
  EXPECT_TRUE(log.has("PostScript function blocks nested too deeply"));
  // Deep enough to exhaust a machine stack if nothing bounded it.
  EXPECT_EQ(makeFunction(nested(200000), 1, 1), nullptr);
}

TEST_F(PostScriptFunctionTest, CompilationErrors) {
  struct Case {
    std::string code;
    std::string message;
  };
  // Each program breaks one rule of the syntax. Numbers have no exponent form, so 1.5e3 is read as
  // 1.5 followed by the unknown operator e3. After a block only another block, if or ifelse may
  // follow, and the end of the program right after a block gives that same message.
  std::vector<Case> cases = {
      {"2 mul }", "Expected '{' at start of PostScript function"},
      {"", "Expected '{' at start of PostScript function"},
      {"{ 2 mul", "Unexpected end of PostScript function stream"},
      {"{ 1.5e3 }", "Unknown operator 'e3' in PostScript function"},
      {"{ 1 frobnicate }", "Unknown operator 'frobnicate' in PostScript function"},
      {"{ true { 1 } { 2 } if }", "Got 'if' operator with two blocks in PostScript function"},
      {"{ true { 1 } ifelse }", "Got 'ifelse' operator with one block in PostScript function"},
      {"{ true { 1 } add }", "Expected if/ifelse operator in PostScript function"},
      {"{ true { 1 }", "Expected if/ifelse operator in PostScript function"},
  };
  for (const Case& c : cases) {
    ErrorLog log;
    EXPECT_EQ(makeFunction(c.code, 1, 1), nullptr) << c.code;
    EXPECT_TRUE(log.has(c.message)) << c.code << "\n" << log.joined();
  }
}

TEST_F(PostScriptFunctionTest, NumbersAndComments) {
  struct Case {
    std::string code;
    double want;
  };
  // A lone minus sign reads as 0, and 1.2.3 stops counting at its second point and gives 1.2. A
  // brace inside a comment does not close the program: the comment ends at the line break and 2
  // mul still runs. Braces also end a token without a space, as in {pop 7}.
  std::vector<Case> cases = {
      {"{ pop - }", 0},
      {"{ pop -.5 }", -0.5},
      {"{ pop 1.2.3 }", 1.2},
      {"{ pop 0.1 0.2 add }", 0.1 + 0.2},
      {"{ pop 3000000000 2999999999 sub }", 1},  // too large for integers: reals
      {"{ pop 123456789012345678901234 100000000000000000000000 div }", 1.2345678901234568},
      {"{ pop 5 % a comment } with braces\n 2 mul }", 10},
      {"{pop 7}", 7},
  };
  for (const Case& c : cases) {
    Function* f = makeFunction(c.code, 1, 1);
    ASSERT_NE(f, nullptr) << c.code;
    EXPECT_DOUBLE_EQ(run(f, {1})[0], c.want) << c.code;
    ReleaseSharedObject(f);
  }
}

// The program returns x and -x, and each output has its own range. For x = 3 the pair 3, -3 is
// clipped to 1, -1; for -3 it becomes 0, 0. Every call uses a new input, so an answer kept from
// the call before would be noticed.
TEST_F(PostScriptFunctionTest, OutputsAreClippedToTheRangeAndCached) {
  PdfObject stream =
      gfxtest::makeStream("<< /FunctionType 4 /Domain [-10 10] /Range [0 1 -1 0] >>", "{ dup -1 mul }");
  Function* f = Function::parse(&stream, nullptr, 0);
  stream.release();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(run(f, {0.5}), (std::vector<double>{0.5, -0.5}));
  EXPECT_EQ(run(f, {3}), (std::vector<double>{1, -1}));
  EXPECT_EQ(run(f, {-3}), (std::vector<double>{0, 0}));
  // Not-a-number results stay inside the range too.
  Function* g = makeFunction("{ sqrt }", 1, 1, 5);
  // The square root of -1 is not a number, and comparisons with such a value are false. The
  // expected result is the lower end of the range, -5.
  EXPECT_EQ(run(g, {-1})[0], -5);
  // The copy is made after f has already answered for other inputs, and it must compute its own
  // result for 0.25.
  Function* copy = f->copy();
  EXPECT_EQ(run(copy, {0.25}), (std::vector<double>{0.25, -0.25}));
  ReleaseSharedObject(copy);
  ReleaseSharedObject(g);
  ReleaseSharedObject(f);
}

}  // namespace
