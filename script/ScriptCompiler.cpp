/*
 * Parses by recursive descent: ParseScript loops over statements, statement methods call
 * ParseExpression, and that descends through ParseSimpleExpression and ParseTerm to ParseFactor,
 * which comes back up for parentheses and arguments. The methods share the tokenizer's position,
 * so each must consume exactly its own tokens before its caller looks at the next one. Call nodes
 * come from Node, and operators go through Operator, which may run them at once. Names resolve
 * against items_ as they are read, so a constant has to be declared before the text that uses it.
 */
#include "script/ScriptCompiler.h"

#include <utility>
#include <vector>

namespace halvane {

struct TScriptCompiler::TOperator {
  TTokenKind kind;
  std::string_view name;  // the registry name of its function
};

namespace {

using TOperator = TScriptCompiler::TOperator;

constexpr TOperator kRelational[] = {
    {ttEqual, "="},      {ttNotEqual, "<>"}, {ttLess, "<"},
    {ttLessEqual, "<="}, {ttGreater, ">"},   {ttGreaterEqual, ">="},
};
constexpr TOperator kAdding[] = {{ttPlus, "+"}, {ttMinus, "-"}, {ttOr, "OR"}, {ttXor, "XOR"}};
constexpr TOperator kMultiplying[] = {
    {ttStar, "*"}, {ttSlash, "/"}, {ttDiv, "DIV"}, {ttMod, "MOD"}, {ttAnd, "AND"},
};

// Consumes the operator it finds; null means that the current token belongs to no operator of this
// level and is still unread.
const TOperator* AcceptOperator(TTokenizer& t, std::span<const TOperator> level) {
  for (const TOperator& op : level) {
    if (t.Accept(op.kind)) return &op;
  }
  return nullptr;
}

}  // namespace

// Counts the levels of nesting; the text is refused beyond kMaxDepth.
class TScriptCompiler::TDepthGuard {
 public:
  explicit TDepthGuard(TScriptCompiler& compiler) : compiler_(compiler) {
    // Level 1000 is accepted and level 1001 refused. Error throws out of the constructor, so the
    // destructor does not run for the refused level; TScript::Compile makes a new compiler for
    // each compile, which starts again from 0.
    if (++compiler_.depth_ > kMaxDepth) compiler_.t_.Error("Text nested too deeply");
  }
  ~TDepthGuard() { --compiler_.depth_; }
  TDepthGuard(const TDepthGuard&) = delete;
  TDepthGuard& operator=(const TDepthGuard&) = delete;

 private:
  TScriptCompiler& compiler_;
};

// The guard lives until parse has returned or thrown, so depth_ counts only the levels open at the
// moment: siblings do not add up.
template <class Parse>
std::unique_ptr<TExpr> TScriptCompiler::Nested(Parse parse) {
  TDepthGuard depth(*this);
  return parse();
}

std::unique_ptr<TFuncExpr> TScriptCompiler::Node(std::string_view name, int position) {
  return nodes_.Make<TFuncExpr>(funcs_, position, name);
}

std::unique_ptr<TExpr> TScriptCompiler::Constant(Variant value, int position) {
  return nodes_.Make<TConstExpr>(std::move(value), position);
}

// A null right marks a unary operator. Whether the operands are constants must be settled before
// they are moved into the node, since both pointers are empty afterwards. For 2 * 3 the node is
// built, evaluated to 6 and dropped, and a constant 6 at the operator's position takes its place.
// An error raised by the evaluation ends the compile.
std::unique_ptr<TExpr> TScriptCompiler::Operator(std::string_view name, int position,
                                                 std::unique_ptr<TExpr> left, std::unique_ptr<TExpr> right) {
  auto node = Node(name, position);
  const bool constant =
      left->NodeKind() == TExprKind::Const && (!right || right->NodeKind() == TExprKind::Const);
  node->AddArg(std::move(left));
  node->AddArg(std::move(right));
  if (!constant) return node;
  // A real call, with its argument checks: 'a' * 2 fails here already.
  Variant value;
  node->Eval(value);
  return Constant(std::move(value), position);
}

// The semicolon separates statements, so the last one may go without. The root has no token of its
// own, hence position -1. ParseStatement returns null for an empty statement or a const
// declaration, and that null is handed to AddArg.
std::unique_ptr<TFuncExpr> TScriptCompiler::ParseScript() {
  auto root = Node("SCRIPT", -1);
  while (t_.HasToken()) {
    root->AddArg(ParseStatement());
    if (!t_.Accept(ttSemicolon) && t_.HasToken()) t_.Error("\";\" expected.");
  }
  return root;
}

std::unique_ptr<TExpr> TScriptCompiler::ParseStatement() {
  if (t_.Accept(ttBegin)) {
    auto block = Node("BEGIN", t_.LastPosition());
    // At the end of the text NestedStatement returns null and neither a semicolon nor END is
    // found, so an unclosed block stops with an error instead of looping.
    while (!t_.Accept(ttEnd)) {
      block->AddArg(NestedStatement());
      if (!t_.Accept(ttSemicolon) && !t_.Check(ttEnd)) t_.Error("\";\" expected.");
    }
    return block;
  }
  // The semicolon stays unread, because the caller's loop expects to consume it.
  if (t_.Check(ttSemicolon)) return nullptr;
  return ParseSimpleStatement();
}

std::unique_ptr<TExpr> TScriptCompiler::NestedStatement() {
  return Nested([this] { return ParseStatement(); });
}

std::unique_ptr<TExpr> TScriptCompiler::ParseSimpleStatement() {
  if (t_.Accept(ttIf)) return ParseIf();
  if (t_.Accept(ttWhile)) return ParseWhile();
  if (t_.Accept(ttRepeat)) return ParseRepeat();
  if (t_.Accept(ttFor)) return ParseFor();
  if (t_.Accept(ttConst)) {
    ParseConst();
    return nullptr;
  }
  // The token after the current one decides: a := 1 and a[1] := 2 are assignments, and whatever
  // else gets this far is parsed as a call.
  if (t_.PeekNext(ttAssign) || t_.PeekNext(ttLBracket)) return ParseAssignment();
  if (t_.HasToken()) return ParseCall();
  return nullptr;
}

std::unique_ptr<TExpr> TScriptCompiler::ParseIf() {
  auto condition = ParseExpression();
  if (!t_.Accept(ttThen)) t_.Error("THEN expected.");
  auto statement = NestedStatement();
  // An ELSE goes to the nearest IF, since the nested statement has already had its chance to take
  // it. With ELSE the node calls a different function, whose arguments are the condition, the
  // statement and the alternative.
  if (t_.Accept(ttElse)) {
    auto node = Node("ELSE", t_.LastPosition());
    node->AddArg(std::move(condition));
    node->AddArg(std::move(statement));
    node->AddArg(NestedStatement());
    return node;
  }
  auto node = Node("IF", t_.LastPosition());
  node->AddArg(std::move(condition));
  node->AddArg(std::move(statement));
  return node;
}

// The arguments are variable, start, limit, step and body: for i := 5 downto 1 do f gives i, 5, 1,
// -1, f. The step has no token in the text, so its position is -1.
std::unique_ptr<TExpr> TScriptCompiler::ParseFor() {
  auto node = Node("FOR", t_.LastPosition());
  node->AddArg(ParseVariable());
  if (!t_.Accept(ttAssign)) t_.Error("\":=\" expected.");
  node->AddArg(ParseExpression());
  if (t_.Accept(ttTo)) {
    node->AddArg(ParseExpression());
    node->AddArg(Constant(Variant(1), -1));
  } else if (!t_.Accept(ttDownTo)) {
    t_.Error("TO expected.");
  } else {
    node->AddArg(ParseExpression());
    node->AddArg(Constant(Variant(-1), -1));
  }
  if (!t_.Accept(ttDo)) t_.Error("DO expected.");
  node->AddArg(NestedStatement());
  return node;
}

std::unique_ptr<TExpr> TScriptCompiler::ParseWhile() {
  auto node = Node("WHILE", t_.LastPosition());
  node->AddArg(ParseExpression());
  if (!t_.Accept(ttDo)) t_.Error("DO expected.");
  node->AddArg(NestedStatement());
  return node;
}

std::unique_ptr<TExpr> TScriptCompiler::ParseRepeat() {
  auto node = Node("REPEAT", t_.LastPosition());
  // The statements wait here because the condition is read last but must be the first argument:
  // repeat a; b until c gives c, a, b.
  std::vector<std::unique_ptr<TExpr>> body;
  while (!t_.Accept(ttUntil)) {
    body.push_back(NestedStatement());
    if (!t_.Accept(ttSemicolon) && !t_.Check(ttUntil)) t_.Error("\";\" expected.");
  }
  node->AddArg(ParseExpression());  // the condition comes first
  for (auto& statement : body) node->AddArg(std::move(statement));
  return node;
}

std::unique_ptr<TExpr> TScriptCompiler::ParseAssignment() {
  if (!t_.Check(ttName)) t_.Error("Variable expected.");
  // The position is taken while the name is still the current token; ParseVariable consumes it.
  auto node = Node("SET", t_.Current()->Position);
  node->AddArg(ParseVariable());
  if (t_.Accept(ttAssign)) node->AddArg(ParseExpression());
  return node;
}

std::unique_ptr<TExpr> TScriptCompiler::ParseCall() {
  if (!t_.Check(ttName)) t_.Error("Name expected");
  auto node = Node(t_.Current()->Text, t_.Current()->Position);
  t_.Accept(ttName);
  // The second Accept swallows the closing parenthesis of an empty list, so f and f() both make a
  // call without arguments.
  if (t_.Accept(ttLParen) && !t_.Accept(ttRParen)) {
    do {
      node->AddArg(NestedExpression());
    } while (t_.Accept(ttComma));
    if (!t_.Accept(ttRParen)) t_.Error("\")\" expected.");
  }
  return node;
}

void TScriptCompiler::ParseConst() {
  if (!t_.Check(ttName)) return;  // nothing declared; the statement ends here
  const std::string name = t_.Current()->Text;
  t_.Accept(ttName);
  if (!t_.Accept(ttEqual)) t_.Error("\"=\" expected");
  if (!t_.HasToken()) t_.Error("Name expected");
  Variant value;
  // Evaluated on the spot, so any call in the expression runs during the compile: const n = 2 + 3
  // stores 5. The expression's nodes are freed at the end of this statement.
  ParseExpression()->Eval(value);
  items_.Add(std::make_unique<TConstant>(name, std::move(value)));
}

// Takes at most one relational operator, which binds loosest. AND sits with the multiplying
// operators, so a = 1 and b = 2 reads as a = (1 and b) and then stops at the second =; such
// comparisons need parentheses.
std::unique_ptr<TExpr> TScriptCompiler::ParseExpression() {
  auto left = ParseSimpleExpression();
  if (const TOperator* op = AcceptOperator(t_, kRelational)) {
    const int position = t_.LastPosition();
    auto right = ParseSimpleExpression();
    return Operator(op->name, position, std::move(left), std::move(right));
  }
  return left;
}

std::unique_ptr<TExpr> TScriptCompiler::NestedExpression() {
  return Nested([this] { return ParseExpression(); });
}

// t0 op0 t1 op1 ... tn groups to the right, t0 op0 (t1 op1 (... tn)): a - b - c is a - (b - c). The operands
// are read in a loop, left to right, and the nodes made from the right, each folded as soon as its operands
// are constants: what recursing along the chain would do, without a stack frame per operator. The nodes
// that remain join their chain, which is then evaluated without recursion too.
std::unique_ptr<TExpr> TScriptCompiler::ParseChain(
    std::span<const TOperator> level, std::unique_ptr<TExpr> (TScriptCompiler::*parseOperand)()) {
  auto operand = (this->*parseOperand)();
  const TOperator* op = AcceptOperator(t_, level);
  if (!op) return operand;
  struct TLink {
    const TOperator* op;
    int position;
    std::unique_ptr<TExpr> left;
  };
  std::vector<TLink> links;
  while (op) {
    links.push_back({op, t_.LastPosition(), std::move(operand)});
    operand = (this->*parseOperand)();
    op = AcceptOperator(t_, level);
  }
  std::unique_ptr<TExpr> right = std::move(operand);
  // For 10 - 4 - 3 the links hold 10 and 4, and right starts as 3. The last link folds 4 - 3 to 1,
  // then the first folds 10 - 1 to 9.
  while (!links.empty()) {
    TLink link = std::move(links.back());
    links.pop_back();
    right = Operator(link.op->name, link.position, std::move(link.left), std::move(right));
    // A folded result is a constant, not a TFuncExpr, so the kind must be checked before the cast.
    if (right->NodeKind() == TExprKind::Func) static_cast<TFuncExpr&>(*right).JoinChain();
  }
  return right;
}

std::unique_ptr<TExpr> TScriptCompiler::ParseSimpleExpression() {
  return ParseChain(kAdding, &TScriptCompiler::ParseTerm);
}

std::unique_ptr<TExpr> TScriptCompiler::ParseTerm() {
  return ParseChain(kMultiplying, &TScriptCompiler::ParseFactor);
}

std::unique_ptr<TExpr> TScriptCompiler::ParseFactor() {
  // A unary plus changes nothing.
  while (t_.Accept(ttPlus)) {
  }
  // The operand is a single factor, so -a * b is (-a) * b and not a = b is (not a) = b. Each sign
  // or NOT recurses and counts as a level, unlike the plus signs skipped above.
  for (const auto& [kind, name] : {std::pair{ttMinus, "~"}, std::pair{ttNot, "NOT"}}) {
    if (t_.Accept(kind)) {
      auto operand = Nested([this] { return ParseFactor(); });
      return Operator(name, t_.LastPosition(), std::move(operand), nullptr);
    }
  }
  if (t_.Accept(ttLParen)) {
    auto inner = NestedExpression();
    if (!t_.Accept(ttRParen)) t_.Error("\")\" expected.");
    return inner;
  }
  if (t_.Check(ttName)) {
    // A registered name is always a call, with or without parentheses, never a variable.
    if (funcs_.Find(t_.Current()->Text)) return ParseCall();
    // Without this check the name would become a new variable and the error would point at the
    // parenthesis instead.
    if (t_.PeekNext(ttLParen)) t_.Error(FillMessage("Function %s not found", {t_.Current()->Text}));
    return ParseVariable();
  }
  if (t_.Accept(ttTrue)) return Constant(Variant(true), t_.LastPosition());
  if (t_.Accept(ttFalse)) return Constant(Variant(false), t_.LastPosition());
  // The type words stand for their flags.
  for (const auto& [kind, flags] : {std::pair{ttString, STRING}, std::pair{ttInteger, INTEGER},
                                    std::pair{ttFloat, FLOAT}, std::pair{ttBoolean, BOOLEAN}}) {
    if (t_.Accept(kind)) return Constant(Variant(flags), t_.LastPosition());
  }
  if (auto literal = ParseLiteral()) return literal;
  t_.Error("Expression expected.");
}

std::unique_ptr<TExpr> TScriptCompiler::ParseLiteral() {
  Variant value;
  if (t_.Check(ttStringConst)) {
    value = t_.Current()->Text;
  } else if (t_.Check(ttIntConst)) {
    value = t_.Current()->IntValue;
  } else if (t_.Check(ttFloatConst)) {
    value = t_.Current()->FloatValue;
  } else {
    return nullptr;
  }
  // The value is copied out before this, because accepting the token moves Current on.
  // LastPosition then gives the literal's own position.
  t_.Accept(t_.Current()->Kind);
  return Constant(std::move(value), t_.LastPosition());
}

std::unique_ptr<TExpr> TScriptCompiler::ParseVariable() {
  if (!t_.Check(ttName)) t_.Error("Name expected");
  const int position = t_.Current()->Position;
  const std::string name = t_.Current()->Text;
  t_.Accept(ttName);
  TDataItem* item = items_.Find(name);
  // Reading a name creates its variable just as assigning does, and later mentions find the same
  // item. The nodes below receive the item's address, so the items must not go before the tree;
  // TScript::Compile frees the old tree before it clears them.
  if (!item) item = &items_.Add(std::make_unique<TVariable>(name));
  // Constants are inlined: they fold, and an assignment to one compiles but fails when run.
  if (dynamic_cast<TConstant*>(item)) return Constant(item->Value, position);
  if (t_.Accept(ttLBracket)) {
    // Each comma adds an index to the same element: a[1, 2] is one node with two.
    auto element = nodes_.Make<TArrayExpr>(position, item);
    do {
      element->AddIndex(NestedExpression());
    } while (t_.Accept(ttComma));
    if (!t_.Accept(ttRBracket)) t_.Error("Closing bracket \"]\" expected");
    return element;
  }
  return nodes_.Make<TVarExpr>(position, item);
}

}  // namespace halvane
