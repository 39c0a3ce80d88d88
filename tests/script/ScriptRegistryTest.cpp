/*
 * Checks what a call does from the moment its node is evaluated: whether it may run at all, which
 * parameter pattern the arguments fit, how they are handed over, and what becomes of the result or
 * the error. Tests register small lambdas in a registry, build call nodes by hand with made-up
 * positions, and compare the message, the result or the recorded order of events. Several evaluate
 * one node repeatedly, because what it keeps from one call must not leak into the next. The last
 * two tests cover the registry alone: names, ownership and the notice given at its destruction.
 */
#include "script/ScriptRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeScriptHost.h"
#include "ScriptTestFunctions.h"

namespace halvane::test {
namespace {

// A registry with a few test functions beside the built-ins; every test runs with a fake host.
class CallFixture : public ::testing::Test {
 protected:
  // Evaluates the node and gives the text of its runtime error, or "no error". The result is
  // dropped, and an exception of another type passes through to the test, which is why the tests
  // for EBreak and a thrown int call Eval directly.
  std::string RunError(TFuncExpr& node) {
    try {
      Variant result;
      node.Eval(result);
    } catch (const ERuntimeError& e) {
      return e.what();
    }
    return "no error";
  }

  // Declared before the registry, so it is destroyed after it: members go in reverse order.
  FakeScriptHost host;
  TFuncs funcs;
};

TEST_F(CallFixture, ArgumentCountAndTypeMessages) {
  AddFunction(funcs, "ConDump", VOID, {{STRING}});
  struct Case {
    std::vector<Variant> args;
    std::string message;
  };
  const Case cases[] = {
      {{}, "Runtimeerror: Not enough arguments for function CONDUMP (0 instead of 1). [Position 3]"},
      {{Variant(1)},
       "Runtimeerror: Function CONDUMP expects type STRING instead of type INTEGER at argument 1 [Position "
       "3]"},
      {{Variant("a"), Variant("b")}, "Runtimeerror: Too many arguments for function CONDUMP! [Position 3]"},
  };
  for (const Case& c : cases) {
    // A new node for each case. The function is registered as "ConDump" and called as "condump",
    // yet the messages name it CONDUMP.
    auto node = Call(funcs, "condump", 3);
    for (const Variant& arg : c.args) node->AddArg(Const(arg));
    EXPECT_EQ(RunError(*node), c.message);
  }
}

TEST_F(CallFixture, OpenParametersTakeAnyNumberOfArguments) {
  // The number of arguments each run received, which shows how many the open parameter took.
  std::vector<int> seen;
  AddFunction(funcs, "F", VOID, {{INTEGER | OPEN, STRING}},
              [&](int, TExprList args, Variant&) { seen.push_back(static_cast<int>(args.size())); });
  // The open INTEGER takes 1 and 2 and leaves "x" to the STRING parameter, so three arguments
  // arrive.
  auto fits = Call(funcs, "F", 1, Args(Const(Variant(1)), Const(Variant(2)), Const(Variant("x"))));
  Variant result;
  fits->Eval(result);
  // The open parameter takes nothing here, so an open parameter may also stay empty.
  auto onlyString = Call(funcs, "F", 1, Args(Const(Variant("x"))));
  onlyString->Eval(result);
  EXPECT_EQ(seen, (std::vector<int>{3, 1}));
  // The open parameter takes the 1 and nothing is left for the STRING. The message counts both
  // parameters of the pattern, hence "1 instead of 2".
  auto missing = Call(funcs, "F", 1, Args(Const(Variant(1))));
  EXPECT_EQ(RunError(*missing),
            "Runtimeerror: Not enough arguments for function F (1 instead of 2). [Position 1]");

  // A run of OPEN parameters may be skipped to reach the one that takes the argument.
  const TTypes pattern{INTEGER | OPEN, FLOAT | OPEN, STRING};
  // One entry for the one argument in the lists below.
  std::vector<int> effective(1);
  EXPECT_NO_THROW(pattern.CheckArgs("G", std::vector{STRING}, effective));
  EXPECT_FALSE(pattern.Fits(std::vector{STRING}, effective));  // Fits skips exactly one
  // BOOLEAN fits none of the three parameters; the message names the last one, STRING, which is
  // where skipping the open ones ends. It carries no position, since no call node is involved to
  // add one.
  ExpectError<ERTE>([&] { pattern.CheckArgs("G", std::vector{BOOLEAN}, effective); },
                    "Function G expects type STRING instead of type BOOLEAN at argument 1");
  // With no parameter after the open one, the message names the open one itself, with OPEN as part
  // of its type.
  ExpectError<ERTE>([&] { TTypes{INTEGER | OPEN}.CheckArgs("G", std::vector{BOOLEAN}, effective); },
                    "Function G expects type INTEGER OPEN instead of type BOOLEAN at argument 1");
}

TEST_F(CallFixture, VoidInAParameterAcceptsAnEmptyVariable) {
  AddFunction(funcs, "NEEDSINT", VOID, {{VAR | INTEGER}});
  AddFunction(funcs, "TAKESVOID", VOID, {{VAR | VOID | INTEGER}});
  // Never given a value, so its type is VOID in the message below.
  TVariable x("x");
  auto strict = Call(funcs, "NEEDSINT", 2, Args(std::make_unique<TVarExpr>(5, &x)));
  // The position is that of the call, 2, and not that of the variable's node, 5.
  EXPECT_EQ(RunError(*strict),
            "Runtimeerror: Function NEEDSINT expects type VAR INTEGER instead of type VAR VOID at argument 1 "
            "[Position 2]");
  auto loose = Call(funcs, "TAKESVOID", 2, Args(std::make_unique<TVarExpr>(5, &x)));
  EXPECT_EQ(RunError(*loose), "no error");
}

// A function with several patterns cannot blame one argument, so its message lists the types given
// and each pattern. Here BOOLEAN does not fit the first pattern, and the second takes a single
// argument.
TEST_F(CallFixture, ArgumentsThatFitNoPatternListEveryPattern) {
  AddFunction(funcs, "TWO", INTEGER, {{MULT, MULT}, {STRING}},
              [](int pat, TExprList, Variant& r) { r = pat; });
  auto node = Call(funcs, "TWO", 9, Args(Const(Variant(true)), Const(Variant("x"))));
  EXPECT_EQ(RunError(*node),
            "Runtimeerror: The arguments don't fit to a parameter pattern:\n\r"
            "Arguments: (BOOLEAN, STRING)\n\r"
            "Parameter patterns:\n\r"
            "(INTEGER/FLOAT, INTEGER/FLOAT)\n\r"
            "(STRING)\n\r"
            "Function: TWO [Position 9]");
  Variant result;
  Call(funcs, "TWO", 1, Args(Const(Variant("s"))))->Eval(result);
  EXPECT_EQ(result, Variant(1));  // the index of the pattern that fitted

  // No pattern is added, which differs from the {{}} used elsewhere: that is one pattern without
  // parameters, which an empty argument list fits. Without any pattern even a call with no
  // arguments fails, and the list in the message is empty.
  auto none = std::make_unique<TLambdaFunction>("NOPATTERN", VOID);
  funcs.Add(std::move(none));
  EXPECT_EQ(RunError(*Call(funcs, "NOPATTERN", 1)),
            "Runtimeerror: The arguments don't fit to a parameter pattern:\n\rArguments: ()\n\rParameter "
            "patterns:\n\r\n\rFunction: NOPATTERN [Position 1]");
}

TEST_F(CallFixture, ResultMustHaveTheDeclaredType) {
  // Registered without a body, so nothing sets the result and it stays VOID, which a function
  // declared INTEGER may not return.
  AddFunction(funcs, "EMPTY", INTEGER, {{}});
  AddFunction(funcs, "NOISY", VOID, {{}}, [](int, TExprList, Variant& r) { r = 1; });
  AddFunction(funcs, "ANY", ALL, {{}}, [](int, TExprList, Variant& r) { r = "s"; });
  EXPECT_EQ(RunError(*Call(funcs, "EMPTY", 4)),
            "Runtimeerror: Function EMPTY returns type VOID instead of INTEGER [Position 4]");
  EXPECT_EQ(RunError(*Call(funcs, "NOISY", 4)),
            "Runtimeerror: Function NOISY returns type INTEGER instead of VOID [Position 4]");
  EXPECT_EQ(RunError(*Call(funcs, "ANY", 4)), "no error");
}

TEST_F(CallFixture, ArgumentsAreEagerOrLazyByTheirParameter) {
  // Filled by LOG and TAKE alike, so it shows which arguments ran before the function's body and
  // which ran from inside it.
  std::vector<std::string> order;
  AddFunction(funcs, "LOG", INTEGER, {{INTEGER}}, [&](int, TExprList args, Variant& r) {
    Variant v;
    r = args[0]->ValueOf(v);
    order.push_back("log" + std::to_string(r.AsInteger()));
  });
  std::vector<TExprKind> kinds;
  std::vector<int> positions;
  AddFunction(funcs, "TAKE", VOID, {{FUNC | INTEGER, VAR | INTEGER, INTEGER, INTEGER, INTEGER}},
              [&](int, TExprList args, Variant&) {
                order.push_back("take");
                for (TExpr* arg : args) {
                  // Records the nodes the function really receives, which need not be the ones the
                  // call was built with.
                  kinds.push_back(arg->NodeKind());
                  positions.push_back(arg->Position);
                }
                Variant v;
                args[0]->Eval(v);  // a FUNC argument runs only when the function asks, as often as it asks
                args[0]->Eval(v);
              });
  TVariable x("x");
  x.SetValue(Variant(5));
  auto node = Call(funcs, "TAKE", 1,
                   Args(Call(funcs, "LOG", 10, Args(Const(Variant(1)))), std::make_unique<TVarExpr>(20, &x),
                        Call(funcs, "LOG", 30, Args(Const(Variant(2)))), std::make_unique<TVarExpr>(40, &x),
                        Const(Variant(7), 50)));
  Variant result;
  node->Eval(result);
  // Argument 2 belongs to a plain INTEGER parameter and is computed before the body, giving
  // "log2". Argument 1 belongs to a FUNC parameter and runs at each of the two Eval calls, giving
  // "log1" twice.
  EXPECT_EQ(order, (std::vector<std::string>{"log2", "take", "log1", "log1"}));
  // The FUNC and VAR parameters get the original nodes. The call at 30 and the variable at 40
  // stand before plain INTEGER parameters, so they arrive as constants holding their values.
  EXPECT_EQ(kinds, (std::vector{TExprKind::Func, TExprKind::Var, TExprKind::Const, TExprKind::Const,
                                TExprKind::Const}));
  EXPECT_EQ(positions, (std::vector{10, 20, 30, 40, 50}));  // computed values keep their node's position
}

TEST_F(CallFixture, TheMatchFollowsTheArgumentTypesFromCallToCall) {
  AddFunction(funcs, "KIND", INTEGER, {{INTEGER}, {STRING}}, [](int pat, TExprList, Variant& r) { r = pat; });
  TVariable x("x");
  auto node = Call(funcs, "KIND", 1, Args(std::make_unique<TVarExpr>(2, &x)));
  Variant result;
  x.SetValue(Variant(1));
  node->Eval(result);
  EXPECT_EQ(result, Variant(0));
  x.SetValue(Variant("s"));
  node->Eval(result);
  EXPECT_EQ(result, Variant(1));
  // BOOLEAN fits neither pattern. The failed match must not spoil the node: the integer set next
  // has to find pattern 0 again.
  x.SetValue(Variant(true));
  EXPECT_NE(RunError(*node).find("don't fit"), std::string::npos);
  x.SetValue(Variant(2));
  node->Eval(result);
  EXPECT_EQ(result, Variant(0));

  // A site kept for one list is not taken for another one of the same length.
  TVariable y("y");
  y.SetValue(Variant("s"));
  TVarExpr other(3, &y);
  TExpr* const list[] = {&other};
  TCallSite site;
  // Prepared for the node's own list, where x holds 2 and pattern 0 fits. The second call below
  // passes the same site with another list of one argument, holding a String, so reusing the
  // earlier match would give 0 instead of 1.
  site.Prepare(node->Args());
  TFunction& kind = *funcs.Find("KIND");
  kind.Call(node->Args(), result, &site);
  EXPECT_EQ(result, Variant(0));
  kind.Call(list, result, &site);
  EXPECT_EQ(result, Variant(1));
}

// Lists of every length a call keeps in place or in a block it grows, with more variables than a site
// watches in place and more arguments than a match's own room for their flags: each call hands every
// argument in order, its first call as every later one, and a variable given another kind makes the site
// match again.
TEST_F(CallFixture, ArgumentListsOfAnyLengthReachTheFunctionInOrder) {
  // Pattern 0 fits when all arguments are integers; a single String moves the call to pattern 1.
  // The text starts with the pattern's index, so for three integers it reads "0: 0 1 2 ".
  AddFunction(
      funcs, "LIST", STRING, {{INTEGER | OPEN}, {ALL | OPEN}}, [](int pat, TExprList args, Variant& r) {
        std::string text = std::to_string(pat) + ": ";
        Variant scratch;
        for (TExpr* arg : args) {
          const Variant& value = arg->ValueOf(scratch);
          text += value.Kind() == TVarKind::String ? value.AsString() : std::to_string(value.AsInteger());
          text += ' ';
        }
        r = text;
      });
  for (const int count : {1, 2, 3, 4, 5, 8, 9, 17, 33}) {
    // Constants at the even places, variables at the odd ones, each holding its place's number.
    std::vector<std::unique_ptr<TVariable>> variables;
    // The variable nodes hold plain pointers into `variables`, so the variables are allocated one
    // by one, staying put as the vector grows, and are declared first, to outlive the nodes.
    std::vector<std::unique_ptr<TExpr>> args;
    for (int i = 0; i < count; ++i) {
      if (i % 2 == 0) {
        args.push_back(Const(Variant(i)));
        continue;
      }
      variables.push_back(std::make_unique<TVariable>("v" + std::to_string(i)));
      variables.back()->SetValue(Variant(i));
      args.push_back(std::make_unique<TVarExpr>(i, variables.back().get()));
    }
    // For 4 arguments this is place 3, for 5 also 3. For a single argument it is -1, which matches
    // no place, and there is no variable then.
    const int last = count % 2 == 0 ? count - 1 : count - 2;  // the last variable's place
    const auto expected = [&](int pattern, bool lastIsString) {
      std::string text = std::to_string(pattern) + ": ";
      for (int i = 0; i < count; ++i) text += (lastIsString && i == last ? "s" : std::to_string(i)) + ' ';
      return Variant(text);
    };
    auto node = Call(funcs, "LIST", 1, std::move(args));
    // The first call makes the match and the later ones may reuse it; all three must give the same
    // text.
    for (int call = 0; call < 3; ++call) {
      Variant result;
      node->Eval(result);
      EXPECT_EQ(result, expected(0, false)) << count << " arguments, call " << call;
    }
    // A list of one holds just a constant, so nothing in it can change its type.
    if (variables.empty()) continue;
    // The other variables keep their integers, so the change of one late in the list must be
    // noticed. With three arguments the text becomes "1: 0 s 2 ".
    variables.back()->SetValue(Variant("s"));
    Variant result;
    node->Eval(result);
    EXPECT_EQ(result, expected(1, true)) << count << " arguments";
  }
}

TEST_F(CallFixture, ComputedArgumentsHoldThisCallsValue) {
  // A computed argument's storage is reused from call to call, also when the value changes its kind or a
  // String gets shorter than the buffer kept from before.
  AddFunction(funcs, "SHOW", STRING, {{ADD}}, [](int, TExprList args, Variant& r) {
    Variant v;
    const Variant& value = args[0]->ValueOf(v);
    r = value.Kind() == TVarKind::String ? value.AsString() : "#" + std::to_string(value.AsInteger());
  });
  TVariable x("x");
  auto node = Call(funcs, "SHOW", 1, Args(std::make_unique<TVarExpr>(2, &x)));
  const std::string text(40, 't');
  // The order matters: a long String, a shorter one that must not show the rest of the long one,
  // an integer in the String's place, then a String again.
  const std::pair<Variant, std::string> cases[] = {
      {Variant(text), text}, {Variant("ab"), "ab"}, {Variant(5), "#5"}, {Variant("cd"), "cd"}};
  for (const auto& [value, shown] : cases) {
    x.SetValue(value);
    Variant result;
    node->Eval(result);
    EXPECT_EQ(result, Variant(shown));
  }
}

TEST_F(CallFixture, CallNodesGiveErrorsTheirPosition) {
  AddFunction(funcs, "RTE", VOID, {{}}, [](int, TExprList, Variant&) { throw ERTE("bad thing"); });
  AddFunction(funcs, "LIB", VOID, {{}},
              [](int, TExprList, Variant&) { throw std::runtime_error("Division by zero"); });
  // EBreak and the int are not turned into runtime errors: they leave the node with their own
  // types, as the EXPECT_THROW lines below check.
  AddFunction(funcs, "BRK", VOID, {{}}, [](int, TExprList, Variant&) { throw EBreak(); });
  AddFunction(funcs, "ODD", VOID, {{}}, [](int, TExprList, Variant&) { throw 42; });
  AddFunction(funcs, "OUTER", VOID, {{INTEGER | OPEN}});
  EXPECT_EQ(RunError(*Call(funcs, "RTE", 6)), "Runtimeerror: bad thing [Position 6]");
  EXPECT_EQ(RunError(*Call(funcs, "LIB", 6)), "Runtimeerror: Division by zero [Position 6]");
  // The innermost node that gives an error its position keeps it.
  AddFunction(funcs, "VOIDINT", INTEGER, {{}}, [](int, TExprList, Variant&) { throw ERTE("inner"); });
  // The error passes through two call nodes, at 8 and then at 1, and keeps the 8.
  EXPECT_EQ(RunError(*Call(funcs, "OUTER", 1, Args(Call(funcs, "VOIDINT", 8)))),
            "Runtimeerror: inner [Position 8]");
  Variant result;
  EXPECT_THROW(Call(funcs, "BRK", 1)->Eval(result), EBreak);
  EXPECT_THROW(Call(funcs, "ODD", 1)->Eval(result), int);
  // An unknown name fails while the node is made, before anything is evaluated, and so as a syntax
  // error.
  ExpectError<ESyntaxError>([&] { Call(funcs, "nothere", 12); },
                            "Syntaxerror: Function NOTHERE is not defined [Position 12]");
}

TEST_F(CallFixture, StopsWhenTerminatingOrAskedTo) {
  int runs = 0;
  AddFunction(funcs, "WORK", VOID, {{}}, [&](int, TExprList, Variant&) { ++runs; });
  auto node = Call(funcs, "WORK", 3);
  host.terminated = true;
  EXPECT_EQ(RunError(*node), "Runtimeerror: Script stopped. [Position 3]");
  host.terminated = false;
  funcs.SetStopRequested(true);
  EXPECT_EQ(RunError(*node), "Runtimeerror: Script stopped. [Position 3]");
  // Both stops were raised before the body ran. The same node then runs normally once the request
  // is withdrawn.
  EXPECT_EQ(runs, 0);
  funcs.SetStopRequested(false);
  EXPECT_EQ(RunError(*node), "no error");
  EXPECT_EQ(runs, 1);
}

TEST_F(CallFixture, MessagesAreProcessedOncePerCompletedCallUnlessBlocking) {
  AddFunction(funcs, "ONE", INTEGER, {{}}, [](int, TExprList, Variant& r) { r = 1; });
  AddFunction(funcs, "SUM", INTEGER, {{INTEGER, INTEGER}}, [](int, TExprList, Variant& r) { r = 2; });
  AddFunction(funcs, "FAIL", VOID, {{}}, [](int, TExprList, Variant&) { throw ERTE("x"); });
  auto node = Call(funcs, "SUM", 1, Args(Call(funcs, "ONE", 2), Call(funcs, "ONE", 3)));
  Variant result;
  node->Eval(result);
  // Two calls of ONE and the one of SUM around them.
  EXPECT_EQ(host.processed, 3);
  RunError(*Call(funcs, "FAIL", 1));
  EXPECT_EQ(host.processed, 3);  // a call that fails does not complete
  // Blocking is set on the registry, so it holds for the nested calls too and the count stays at
  // 3.
  funcs.SetBlocking(true);
  node->Eval(result);
  EXPECT_EQ(host.processed, 3);
  // A function outside any registry has no one to ask.
  TLambdaFunction loose("LOOSE", VOID);
  loose.AddPattern({});
  funcs.SetBlocking(false);
  // Called directly, without a node or a call site. Blocking is off again, so the unchanged count
  // comes from the missing owner and not from the flag.
  loose.Call({}, result);
  EXPECT_EQ(host.processed, 3);
}

TEST_F(CallFixture, ACallReenteredWhileRunningWorksOnItsOwnStorage) {
  // A host command that evaluates its own call node again (as a window message handled mid-call might).
  TFuncExpr* self = nullptr;
  int depth = 0;
  AddFunction(funcs, "AGAIN", INTEGER, {{INTEGER}}, [&](int, TExprList args, Variant& r) {
    Variant v;
    const int n = args[0]->ValueOf(v).AsInteger();
    // True at depths 0 and 1, so the node is entered three times: the outer call and two nested
    // ones. Without the limit it would recurse endlessly.
    if (depth++ < 2) {
      Variant inner;
      self->Eval(inner);
    }
    r = n;
  });
  AddFunction(funcs, "SEVEN", INTEGER, {{}}, [](int, TExprList, Variant& r) { r = 7; });
  auto node = Call(funcs, "AGAIN", 1, Args(Call(funcs, "SEVEN", 2)));
  // The lambda captured `self` by reference, so it sees the node set here; this must happen before
  // Eval.
  self = node.get();
  Variant result;
  node->Eval(result);
  EXPECT_EQ(result, Variant(7));
  EXPECT_EQ(depth, 3);
}

TEST(ScriptRegistry, AddFindRemoveAndDuplicates) {
  TFuncs funcs;
  TFunction& f = AddFunction(funcs, "Mine", VOID, {{}});
  EXPECT_EQ(f.Name(), "MINE");
  EXPECT_EQ(f.Owner(), &funcs);
  EXPECT_EQ(funcs.Find("MINE"), &f);
  // Find compares the name as given, while registering turned "Mine" into "MINE".
  EXPECT_EQ(funcs.Find("Mine"), nullptr);  // callers pass upper case
  ExpectError<std::runtime_error>([&] { AddFunction(funcs, "MINE", VOID, {{}}); },
                                  "A function with this name (\"MINE\") is already existing");
  // Remove hands the ownership back, so the function lives on in `removed` and `f` stays valid for
  // the checks below, including the second Remove, which finds nothing and gives null.
  std::unique_ptr<TFunction> removed = funcs.Remove(&f);
  EXPECT_EQ(removed.get(), &f);
  EXPECT_EQ(removed->Owner(), nullptr);
  EXPECT_EQ(funcs.Find("MINE"), nullptr);
  EXPECT_EQ(funcs.Remove(&f), nullptr);
}

TEST(ScriptRegistry, DestructionFreesFunctionsThenNotifies) {
  struct Observer : IFuncsObserver {
    void FuncsRemoved(TFuncs& funcs) override {
      ++calls;
      // Read during the notice, to prove that the functions are gone by then while the registry
      // can still be asked.
      functionsLeft = funcs.FunctionList().size();
    }
    int calls = 0;
    // A start value that cannot pass for the expected 0 if the notice never comes.
    size_t functionsLeft = 99;
  } kept, dropped;
  {
    TFuncs funcs;
    AddFunction(funcs, "MINE", VOID, {{}});
    funcs.FreeNotification(&kept);
    // Registered twice on purpose: the observer must still be told once.
    funcs.FreeNotification(&kept);
    funcs.FreeNotification(&dropped);
    funcs.RemoveFreeNotification(&dropped);
  }
  EXPECT_EQ(kept.calls, 1);
  EXPECT_EQ(kept.functionsLeft, 0u);
  EXPECT_EQ(dropped.calls, 0);
}

}  // namespace
}  // namespace halvane::test
