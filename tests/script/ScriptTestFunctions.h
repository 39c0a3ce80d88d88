// Helpers for hand-built call trees: a function whose body is a lambda, constant and variable nodes, and a
// check that a piece of code raises a given exception with a given message.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "script/ScriptRegistry.h"

namespace halvane::test {

class TLambdaFunction : public TFunction {
 public:
  using Body = std::function<void(int pat, TExprList args, Variant& result)>;
  TLambdaFunction(std::string_view name, int resultType, Body body = {})
      : TFunction(name, resultType), body_(std::move(body)) {}
  void Eval(int pat, TExprList args, Variant& result) override {
    if (body_) body_(pat, args, result);
  }

 private:
  Body body_;
};

// Registers a function with these patterns and body.
inline TFunction& AddFunction(TFuncs& funcs, std::string_view name, int resultType,
                              std::initializer_list<std::initializer_list<int>> patterns,
                              TLambdaFunction::Body body = {}) {
  auto function = std::make_unique<TLambdaFunction>(name, resultType, std::move(body));
  for (auto pattern : patterns) function->AddPattern(pattern);
  return funcs.Add(std::move(function));
}

inline std::unique_ptr<TExpr> Const(Variant value, int position = 1) {
  return std::make_unique<TConstExpr>(std::move(value), position);
}

inline std::unique_ptr<TFuncExpr> Call(TFuncs& funcs, std::string_view name, int position,
                                       std::vector<std::unique_ptr<TExpr>> args = {}) {
  auto node = std::make_unique<TFuncExpr>(funcs, position, name);
  for (auto& arg : args) node->AddArg(std::move(arg));
  return node;
}

inline std::vector<std::unique_ptr<TExpr>> Args() {
  return {};
}
template <class... A>
std::vector<std::unique_ptr<TExpr>> Args(A... args) {
  std::vector<std::unique_ptr<TExpr>> list;
  (list.push_back(std::move(args)), ...);
  return list;
}

// Print(ALL OPEN) for scripts under test: each argument's text as `append` writes it, followed by
// `separator`, then a line end.
class TPrintFunc final : public TFunction {
 public:
  using Append = std::function<void(std::string& output, const Variant& value)>;
  TPrintFunc(std::string& output, Append append, std::string_view separator = "")
      : TFunction("PRINT", {ALL | OPEN}, VOID),
        output_(output),
        append_(std::move(append)),
        separator_(separator) {}
  void Eval(int, TExprList args, Variant&) override {
    Variant scratch;
    for (TExpr* arg : args) {
      append_(output_, arg->ValueOf(scratch));
      output_ += separator_;
    }
    output_ += '\n';
  }

 private:
  std::string& output_;
  Append append_;
  std::string separator_;
};

// Runs `code` and checks that it raises E with exactly `message`.
template <class E>
void ExpectError(const std::function<void()>& code, const std::string& message) {
  try {
    code();
    ADD_FAILURE() << "no error, expected: " << message;
  } catch (const E& e) {
    EXPECT_EQ(std::string(e.what()), message);
  }
}

}  // namespace halvane::test
