// The script compiler: a recursive-descent parser over the tokenizer's stream that turns a script text into
// one tree of call nodes, every statement and operator a call of a registry function. Variables are created
// on first mention, constants evaluated while compiling and constant sub-expressions folded. Used by the
// script component.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "script/ScriptDataItems.h"
#include "script/ScriptExpressions.h"
#include "script/ScriptNodeArena.h"
#include "script/ScriptRegistry.h"
#include "script/ScriptTokenizer.h"

namespace halvane {

class TScriptCompiler {
 public:
  // Nodes are bound to `funcs` and made in `nodes`, which must outlive the tree; names are looked up in
  // `items`, where new constants and variables go. All four are borrowed for the compile.
  TScriptCompiler(TDataItems& items, TTokenizer& tokenizer, TFuncs& funcs, TNodeArena& nodes)
      : items_(items), t_(tokenizer), funcs_(funcs), nodes_(nodes) {}

  // The SCRIPT node holding every top-level statement. Errors leave as ESyntaxError, or ERuntimeError from
  // evaluating while compiling; the partial tree is freed.
  std::unique_ptr<TFuncExpr> ParseScript();

  // How many levels of nesting a text may have: statements inside statements, parentheses, the argument
  // lists of calls and elements, unary operators. A chain of binary operators is no nesting, however long.
  static constexpr int kMaxDepth = 1000;

  struct TOperator;  // an operator of one precedence level and the function it calls

 private:
  class TDepthGuard;

  // One level of nesting, counted: each recurses natively, so the limit bounds the stack a text takes.
  template <class Parse>
  std::unique_ptr<TExpr> Nested(Parse parse);
  // A chain of the level's operators over operands that `parseOperand` reads.
  std::unique_ptr<TExpr> ParseChain(std::span<const TOperator> level,
                                    std::unique_ptr<TExpr> (TScriptCompiler::*parseOperand)());

  std::unique_ptr<TExpr> ParseStatement();
  std::unique_ptr<TExpr> NestedStatement();  // a statement inside another
  std::unique_ptr<TExpr> ParseSimpleStatement();
  std::unique_ptr<TExpr> ParseIf();
  std::unique_ptr<TExpr> ParseFor();
  std::unique_ptr<TExpr> ParseWhile();
  std::unique_ptr<TExpr> ParseRepeat();
  std::unique_ptr<TExpr> ParseAssignment();
  std::unique_ptr<TExpr> ParseCall();
  void ParseConst();
  std::unique_ptr<TExpr> ParseExpression();
  std::unique_ptr<TExpr> NestedExpression();  // in parentheses, or in a call's or an element's argument list
  std::unique_ptr<TExpr> ParseSimpleExpression();
  std::unique_ptr<TExpr> ParseTerm();
  std::unique_ptr<TExpr> ParseFactor();
  std::unique_ptr<TExpr> ParseLiteral();
  std::unique_ptr<TExpr> ParseVariable();

  std::unique_ptr<TFuncExpr> Node(std::string_view name, int position);
  std::unique_ptr<TExpr> Constant(Variant value, int position);
  // The node of a binary or unary operator, replaced by its value when every operand is a constant.
  std::unique_ptr<TExpr> Operator(std::string_view name, int position, std::unique_ptr<TExpr> left,
                                  std::unique_ptr<TExpr> right);

  TDataItems& items_;
  TTokenizer& t_;
  TFuncs& funcs_;
  TNodeArena& nodes_;
  int depth_ = 0;
};

}  // namespace halvane
