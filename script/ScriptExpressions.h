// The expression nodes of a compiled script: constants, variables, array elements and function calls, with
// what each reports as its type, how it computes its value and how variables and elements are assigned.
// Built by the compiler, run by functions and hosts.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "script/ScriptDataItems.h"
#include "script/ScriptExceptions.h"
#include "script/ScriptFlatCode.h"
#include "script/ScriptVariant.h"

namespace halvane {

class TExpr;
class TFunction;
class TFuncs;
class TNodeArena;

// The arguments a function's Eval receives, in call order. The nodes are borrowed for the call.
using TExprList = std::span<TExpr* const>;

// A call's work bound once to its function and the kinds of its argument nodes (TFunction::Bind): computes
// the arguments and does the function's work in one step, with the errors, values and order of the general
// protocol, while the call site's match holds.
using TDirectCall = void (*)(TExprList args, Variant& result);

// While false, no call site keeps its match or binds a direct call, and FOR and insert take their general
// steps: every call runs the whole protocol. It applies to the matches made after it changes. For tests that
// compare the two paths; true by default.
void SetCallCaches(bool enabled);
namespace detail {
extern bool callCachesEnabled;
}  // namespace detail

// What class a node is: TConstExpr, TVarExpr itself, TArrayExpr or TFuncExpr. The call protocol and the
// built-ins read flags and values of the first, second and last kinds in place, by their kind, so no class
// but TArrayExpr overrides what those classes do.
enum class TExprKind : uint8_t { Const, Var, Array, Func };

class TExpr {
 public:
  virtual ~TExpr() = default;
  TExpr(const TExpr&) = delete;
  TExpr& operator=(const TExpr&) = delete;
  // A node of a compiled tree lives in the tree's arena, which keeps its memory; any other on the heap.
  static void operator delete(TExpr* node, std::destroying_delete_t);

  virtual int GetType() const = 0;
  virtual void Eval(Variant& value) = 0;

  // The node's value read in place when the node holds it (a constant, which is what a function receives for
  // every argument passed by value, or a whole variable, with Eval's test that it holds something), else
  // evaluated into `scratch`. A variable's value read in place is valid until the variable changes.
  const Variant& ValueOf(Variant& scratch);
  // Eval without a virtual call for the kinds of node a script mostly evaluates (variables and calls): the
  // interpreter's few call sites serve every node and would predict a virtual call's target badly. A call
  // runs its flat code when it can.
  void EvalNode(Variant& value);

  TExprKind NodeKind() const { return kind_; }
  // The upper-case name of the variable or function; empty for a constant. Read from the item or the
  // function, so that a node keeps no copy of it.
  std::string_view Name() const;

  int Position;  // 1-based text position of the node's token; -1 for nodes the compiler makes up

 protected:
  TExpr(TExprKind kind, int position);

 private:
  friend class TNodeArena;
  TExprKind kind_;
  bool inArena_ = false;
};

class TConstExpr final : public TExpr {
 public:
  TConstExpr(Variant value, int position);
  int GetType() const override { return TypeOfValue(Value); }
  void Eval(Variant& value) override { value = Value; }

  Variant Value;
};

class TVarExpr : public TExpr {
 public:
  TVarExpr(int position, TDataItem* item);
  int GetType() const final { return Item->TypeFlags; }
  void Eval(Variant& value) override { ReadValue(value); }
  // The first assignment fixes the variable's type until the next run; later ones must be compatible.
  virtual void Assign(const Variant& value) { AssignValue(value); }
  // Assign without a virtual call for a whole variable, the common target.
  void AssignNode(const Variant& value) {
    if (NodeKind() == TExprKind::Var) {
      AssignValue(value);
    } else {
      Assign(value);
    }
  }
  // Whether the node is a whole variable whose item is a plain TVariable, which AssignPlain may store into.
  bool IsPlainVariable() const;
  // What Assign does for such a variable, without the virtual SetValue.
  template <class V>
  void AssignPlain(V&& value) {
    const int flags = Item->TypeFlags;
    const int valueFlags = TypeOfValue(value);
    if (!(flags & VOID) && !AssignCompatible(flags, valueFlags)) RaiseExpectsType(value);
    Item->TypeFlags = valueFlags | VAR;
    Item->Value = std::forward<V>(value);
  }
  // What Eval reads for the whole variable, in place: raises ERuntimeError when it holds nothing.
  const Variant& HeldValue() const {
    if (Item->TypeFlags & VOID) RaiseNotDefined();
    return Item->Value;
  }
  // Gives the last dimension of the variable's array the bounds 0..high, keeping the elements that remain.
  void ResizeArray(int high);

  TDataItem* Item;  // borrowed from the script component

 protected:
  TVarExpr(TExprKind kind, int position, TDataItem* item);

 private:
  friend class TExpr;
  void ReadValue(Variant& value) const { value = HeldValue(); }
  // What Assign does for the whole variable.
  void AssignValue(const Variant& value) {
    const int flags = Item->TypeFlags;
    if (!(flags & VOID) && !AssignCompatible(flags, TypeOfValue(value))) RaiseExpectsType(value);
    Item->SetValue(value);
  }
  [[noreturn]] void RaiseNotDefined() const;
  [[noreturn]] void RaiseExpectsType(const Variant& value) const;
};

// One element of an array variable.
class TArrayExpr : public TVarExpr {
 public:
  TArrayExpr(int position, TDataItem* item);
  void Eval(Variant& value) override;
  void Assign(const Variant& value) override;  // stores one element, converted to the element kind

  void AddIndex(std::unique_ptr<TExpr> index);
  // Evaluates every index once, in order, and gives the element's number in the variable's array (first index
  // fastest); an index outside its dimension raises ERTE.
  size_t FlatIndex();
  // What Eval does before it reads the element: the stop test, then FlatIndex, its errors at this position.
  size_t SelectElement();
  // Appends to element n of the variable's String array, copying the array first should another value share
  // it; the caller has checked the length.
  void AppendToElement(size_t n, std::string_view tail) {
    Item->Value.MutableArray().AppendStringAt(n, tail);
  }

  std::vector<std::unique_ptr<TExpr>> Indices;

 private:
  void CheckDimensions() const;
  [[noreturn]] void RaiseDimensions() const;
};

// What the call protocol keeps per call node between calls, so that a call allocates nothing: the pattern
// the argument flags of the last call matched, the direct call that match binds and the flags it was made
// for. A site belongs to one argument list. What few sites need (the constants of arguments computed before
// a call, the nodes handed to the function then, more than two watched flags, the flags of a long list while
// it is matched) is allocated at the site's first need of it and kept for its later calls.
struct TCallSite {
  // An argument computed before each call, and the value of the constant that passes it on.
  struct TEager {
    TExpr* Node;
    Variant* Value;
  };
  // The arguments whose flags can change from call to call are variables and array elements: their item's
  // flags as they were at the match. A constant's and a call's flags stay what they were then.
  struct TWatched {
    const int* TypeFlags;
    int Matched;
  };

  TCallSite();
  ~TCallSite();
  TCallSite(const TCallSite&) = delete;
  TCallSite& operator=(const TCallSite&) = delete;

  // Takes this argument list and forgets the cached match.
  void Prepare(TExprList args);
  // Whether the site was prepared for this very list (what it watches belongs to that list's nodes).
  bool PreparedFor(TExprList args) const { return args.data() == args_ && args.size() == count_; }
  // The match depends on nothing but the argument flags, so the last one holds while they stay the same.
  bool MatchHolds() const { return Cached && FlagsHold(); }
  // For a site with a direct call, which it has only while the match is kept. Most calls watch one or two
  // arguments, which are compared without a loop.
  bool FlagsHold() const {
    if (FewWatched) return *near_[0] == matched_[0] && *near_[1] == matched_[1];
    return LongListHolds();
  }
  // Takes the watched arguments' flags as they are now as the ones matched.
  void RecordFlags();
  // A kept match of one or two watched arguments: its flags in `flags`. And whether the flags are those now.
  bool KeptNearMatch(int (&flags)[2]) const;
  bool NearFlagsAre(const int (&flags)[2]) const {
    return FewWatched && *near_[0] == flags[0] && *near_[1] == flags[1];
  }

  // For the cached match, once the general path has needed them (EagerReady): the arguments computed before
  // the call, in argument order, and the nodes Eval receives, where one of them is a constant computed
  // before the call (the call's own nodes where none is).
  std::span<const TEager> Eager() const;
  TExprList PassedFor(TExprList args) const;
  // Whether the function receives the call's own nodes: nothing is computed before the call, or the
  // function is a statement that reads its values itself (TFunction::ReadsValuesFirst).
  bool PassesOwnNodes() const { return OwnNodes; }
  // Makes Eager and PassedFor for a match whose effective flags these are: every argument passed by value
  // that is neither a constant nor a call's node is computed before the call.
  void TakeComputed(TExprList args, std::span<const int> effective);
  // Room for the flags of the arguments and their effective flags, for a match of a list too long for the
  // protocol's own room.
  std::span<int> LongFlags(size_t count);

  TDirectCall Direct = nullptr;  // for the kept match: the function's direct call, if it has one
  int16_t Pattern = -1;          // the pattern the flags matched; -1 before the first match
  bool Cached : 1 = false;       // whether that match is kept for the next call
  bool Busy : 1 = false;         // in use by a call that has not returned
  bool FewWatched : 1 = true;    // the two near entries stand for the whole watched list
  bool EagerReady : 1 = false;   // Eager and PassedFor are made for the kept match
  bool OwnNodes : 1 = false;     // PassesOwnNodes

 private:
  struct TStorage;

  TStorage& Storage();
  bool LongListHolds() const;

  static constexpr int kNoFlags = 0;
  uint32_t count_ = 0;  // of the list prepared for
  // Most calls watch one or two arguments: they are kept here, with an entry that always holds for a shorter
  // list; the storage holds the list only when it is longer.
  const int* near_[2] = {&kNoFlags, &kNoFlags};
  int matched_[2] = {0, 0};
  TExpr* const* args_ = nullptr;
  std::unique_ptr<TStorage> more_;
};

struct TCallSite::TStorage {
  std::vector<TExpr*> Passed;  // empty where Eval receives the call's own nodes
  std::vector<TEager> Eager;
  // Per argument once one is computed before a call (empty until then); null until that argument is. Kept
  // from match to match, so that a site matched anew allocates nothing.
  std::vector<std::unique_ptr<TConstExpr>> Wrapped;
  std::vector<TWatched> Watched;  // the whole list, when it is longer than two
  std::vector<int> Flags;         // a long list's flags and effective flags while it is matched
};

inline std::span<const TCallSite::TEager> TCallSite::Eager() const {
  if (!more_) return {};
  return more_->Eager;
}

inline TExprList TCallSite::PassedFor(TExprList args) const {
  return more_ && !more_->Passed.empty() ? TExprList(more_->Passed) : args;
}

class TFuncExpr final : public TExpr {
 public:
  // Binds the node to the registry's function of that name; raises ESyntaxError "Function %s is not defined".
  TFuncExpr(TFuncs& funcs, int position, std::string_view name);
  ~TFuncExpr() override;
  int GetType() const override;
  // Runs the call; turns a function's errors into ERuntimeError at this node's position.
  void Eval(Variant& value) override;
  // Eval's steps inlined into the direct call that computes this node as an argument.
  void EvalInPlace(Variant& value);
  // Eval for a condition: true with the fast path's Boolean in `value`, read without making a value of it;
  // false with the value in `scratch`.
  bool EvalCondition(bool& value, Variant& scratch);
  // Eval without the fast path, for a caller whose fast path has not run.
  void EvalCalls(Variant& value);
  // Runs a call of a statement, block or loop (TFunction::IsStatement) as a statement of a block or loop:
  // Eval's steps, with the loop signal the statement ended with handed back rather than raised, and the
  // message pass made only when it ended normally, as a raised signal would skip it. Once the site has
  // matched, the statement runs on the call's nodes without the protocol's storage.
  TCompletion Execute();
  // Execute's steps after its stack test, with `onNodes(pattern, args)` doing what the function's Execute
  // does once the site has matched: for a runner of the statement's own that does the same.
  template <class OnNodes>
  TCompletion ExecuteWith(OnNodes&& onNodes);
  // Whether Execute runs the statement's Execute on the call's own nodes: once the site has matched, for a
  // statement that reads its values as the protocol would compute them or whose site computes none before.
  bool RunsOnItsNodes();

  void AddArg(std::unique_ptr<TExpr> arg);  // a null argument (an empty statement) is ignored
  // Called by the compiler on each operator node of a chain of binary operators, once its operands are in
  // place, from the right: a built-in operator whose right operand is such a node continues that node's
  // chain. A chain groups to the right, so its tree is as deep as the chain is long; from kLongChain
  // operators on, Eval walks it with a work list instead of recursing along it.
  void JoinChain();
  static constexpr uint8_t kLongChain = 4;
  TExprList Args() const { return {argCount_ <= kArgsInPlace ? inPlaceArgs_ : spreadArgs_, argCount_}; }
  // The node's call site, made and prepared for its arguments at the node's second call; null before.
  const TCallSite* Site() const { return site_; }
  // The node's fast path, for the blocks and loops that run it as a statement or condition.
  const TFastPath& Fast() const { return fast_; }
  TFastPath& Fast() { return fast_; }
  // Run inside a catch block: rethrows the exception being handled as this call's error (the loop and exit
  // signals and run-time errors unchanged, a stop as "Script stopped.", anything else at this position).
  [[noreturn]] void RethrowAsCall() const;

  TFunction* Func;  // borrowed from the registry
  // The function's result type, read from it (a function's never changes), so that a node keeps no copy.
  int ResultType() const;

 private:
  // Eval's steps for a node that begins no long chain: the fast path, else RunCalls.
  void RunCall(Variant& value);
  // The stop test, RunCallItself and the message pass.
  void RunCalls(Variant& value);
  // Eval's steps for the whole chain that begins at this node, each operator's as RunCall's (the first one's
  // as RunCalls' unless `headFast`), without recursing along the chain.
  void EvalChain(Variant& value, bool headFast);
  // Whether the right operand is the next operator of the chain.
  bool ContinuesChain() const;
  // The direct call while the site's match holds, else the general path.
  void RunCallItself(Variant& value);
  // The function's whole protocol on the site, prepared first if need be.
  [[gnu::noinline]] void CallGeneral(Variant& value);
  // The same as a statement, Execute in place of Eval.
  [[gnu::noinline]] TCompletion ExecuteGeneral();
  // Whether the node has a site prepared for its arguments; the calls before that run through these. The
  // first call matches on a site of its own and keeps only the flags its match was made for; the next one
  // makes the node's site, and learns its fast path when the first match would still hold, as a site kept
  // from the first call would have.
  bool HasSite() const { return site_ && site_->PreparedFor(Args()); }
  void CallWithoutSite(Variant& value);
  TCompletion ExecuteWithoutSite();
  template <class Run>
  void RunFirstCall(Run run);
  // Makes the site, prepared for the arguments; true when the first call's match would hold on it.
  bool MakeSite();
  void KeepFirstMatch(const TCallSite& first);

  // Frees the arguments that are not calls and hands those that are to `pending`; the node has none after.
  void TakeArgs(TFuncExpr*& pending);

  // Most calls of a long text run once, so only a call that runs again keeps a site (owned). While a tree
  // is freed, a call waiting to be freed has no site left, and the place links it to the next such call.
  union {
    TCallSite* site_ = nullptr;
    TFuncExpr* nextToFree_;
  };
  // Its padding holds what the first call left, the chain's length and the argument count.
  [[no_unique_address]] TFastPath fast_;
  enum class TFirstCall : uint8_t { None, Made, Matched };  // Matched: with firstFlags_ as the near flags
  TFirstCall firstCall_ = TFirstCall::None;
  // For a built-in binary operator of a chain: how many operators the chain has from this one on, counted up
  // to kLongChain; 0 for every other call.
  uint8_t chainLength_ = 0;
  int firstFlags_[2] = {0, 0};
  // The arguments, owned: freed with the node. Most calls have one or two, kept in place; a longer list is
  // kept in one block whose size is a power of two.
  static constexpr uint32_t kArgsInPlace = 2;
  uint32_t argCount_ = 0;
  union {
    TExpr* inPlaceArgs_[kArgsInPlace] = {};
    TExpr** spreadArgs_;
  };
};

// Every built-in reads its arguments through these, so they are inline.
inline const Variant& TExpr::ValueOf(Variant& scratch) {
  if (kind_ == TExprKind::Const) return static_cast<TConstExpr*>(this)->Value;
  if (kind_ == TExprKind::Var) return static_cast<TVarExpr*>(this)->HeldValue();
  EvalNode(scratch);
  return scratch;
}

inline void TExpr::EvalNode(Variant& value) {
  switch (kind_) {
    case TExprKind::Const:
      static_cast<TConstExpr*>(this)->Eval(value);
      return;
    case TExprKind::Var:
      static_cast<TVarExpr*>(this)->ReadValue(value);
      return;
    case TExprKind::Func:
      static_cast<TFuncExpr*>(this)->Eval(value);
      return;
    case TExprKind::Array:
      break;
  }
  Eval(value);
}

// The arguments of one call as a host command's handler sees them; valid only during the handler.
class TArgList {
 public:
  explicit TArgList(TExprList list) : List(list) {}
  TExpr* Items(int index) const {
    return index >= 0 && static_cast<size_t>(index) < List.size() ? List[index] : nullptr;
  }
  int Count() const { return static_cast<int>(List.size()); }

  TExprList List;
};

}  // namespace halvane
