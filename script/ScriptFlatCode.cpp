#include "script/ScriptFlatCode.h"

#include <array>
#include <type_traits>
#include <typeinfo>

#include "script/ScriptExpressions.h"
#include "script/ScriptFlatBlocks.h"
#include "script/ScriptFlatCompute.h"
#include "script/ScriptFunctionClass.h"
#include "script/ScriptFunctionsInternal.h"
#include "script/ScriptOperators.h"

namespace halvane {

namespace {

// What a built-in does, for the flat code; None for every other function.
enum class TFlatOp : uint8_t {
  None,
  Negate,
  Add,
  Subtract,
  Multiply,
  Divide,
  Div,
  Mod,
  Greater,
  Less,
  Equal,
  UnEqual,
  GreaterEqual,
  LessEqual,
  Not,
  And,
  Or,
  Xor,
  Set,
};

// The built-ins the flat code computes, by their class: a host's function of the same name is not one.
TFlatOp OperatorOf(const TFunction& function) {
  static const TClassKind<TFlatOp> known[] = {
      {typeid(TNegFunc), TFlatOp::Negate},
      {typeid(TAddFunc), TFlatOp::Add},
      {typeid(TSubFunc), TFlatOp::Subtract},
      {typeid(TMulFunc), TFlatOp::Multiply},
      {typeid(TDivideFunc), TFlatOp::Divide},
      {typeid(TDivFunc), TFlatOp::Div},
      {typeid(TModFunc), TFlatOp::Mod},
      {typeid(TGreaterFunc), TFlatOp::Greater},
      {typeid(TLessFunc), TFlatOp::Less},
      {typeid(TEqualFunc), TFlatOp::Equal},
      {typeid(TUnEqualFunc), TFlatOp::UnEqual},
      {typeid(TGreaterEqualFunc), TFlatOp::GreaterEqual},
      {typeid(TLessEqualFunc), TFlatOp::LessEqual},
      {typeid(TNotFunc), TFlatOp::Not},
      {typeid(TAndFunc), TFlatOp::And},
      {typeid(TOrFunc), TFlatOp::Or},
      {typeid(TXorFunc), TFlatOp::Xor},
      {typeid(TSetFunc), TFlatOp::Set},
  };
  return KindOfClass(function, known, TFlatOp::None);  // asked only when a call's sites have matched
}

// Where an operand comes from: a variable, a constant (kept as the kind its node works on) or another node.
// An index may also be a variable plus a constant (VarPlus), read without a node of its own.
enum class TSource : uint8_t { Var, Const, Node, VarPlus };

}  // namespace

struct TNode {
  struct TOperand {
    TSource Source = TSource::Const;
    TVarKind Kind = TVarKind::Empty;  // a variable's kind of value
    int Flag = 0;                     // the static flag of the operand's value: INTEGER, FLOAT or BOOLEAN
    int Flags = 0;                    // a variable's flags as the sites matched them
    std::int32_t Offset = 0;          // what VarPlus adds to the variable
    union {
      TDataItem* Item = nullptr;
      const TNode* Node;
      TSlot Value;
    };
  };

  TFn Fn = nullptr;  // computes the node from its operands; false when a guard fails
  TOperand A, B;
  TDataItem* Item = nullptr;  // the variable an assignment stores into, or the array of an element
  int Flags = 0;              // its flags as the sites matched them
};

namespace {

using TOperand = TNode::TOperand;

// A subtree with more nodes or levels than this is left to the calls.
constexpr size_t kMaxNodes = 32;

// The static flag of the kind a node works on. Floats are worked on in extended precision, as every
// built-in computes them, and rounded where a node's value is kept.
template <class T>
constexpr int FlagOf() {
  return std::is_same_v<T, std::int32_t> ? INTEGER : std::is_same_v<T, long double> ? FLOAT : BOOLEAN;
}

// A value worked on as T, as its kind keeps it.
template <class T>
[[gnu::always_inline]] inline auto Kept(T value) {
  if constexpr (FlagOf<T>() == FLOAT) {
    return static_cast<double>(value);
  } else {
    return value;
  }
}

template <class T>
[[gnu::always_inline]] inline T Field(const TSlot& slot) {
  if constexpr (FlagOf<T>() == INTEGER) return slot.Integer;
  if constexpr (FlagOf<T>() == FLOAT) return slot.Float;
  if constexpr (FlagOf<T>() == BOOLEAN) return slot.Boolean;
}

// An operand's value as a node working on T reads it, from a variable that still has the flags and the
// exact kind of value the code was made for. The one change of kind is an Integer read as a Float.
template <class T, TSource S>
[[gnu::always_inline]] inline bool Read(const TOperand& operand, T& value) {
  if constexpr (S == TSource::Const) {
    value = Field<T>(operand.Value);
    return true;
  } else if constexpr (S == TSource::VarPlus) {
    // An Integer index, computed as the + or - its node stands for computes it (wrapping around).
    const TDataItem& item = *operand.Item;
    if (item.TypeFlags != operand.Flags || item.Value.Kind() != TVarKind::Integer) return false;
    value = WrapToInteger(static_cast<std::int64_t>(item.Value.AsInteger()) + operand.Offset);
    return true;
  } else if constexpr (S == TSource::Var) {
    // An Integer or Boolean node's variables hold their own kind, a Float node's an Integer or a Float; the
    // kind is tested as a constant where it is one, so that the read itself tests nothing more.
    const TDataItem& item = *operand.Item;
    if (item.TypeFlags != operand.Flags) return false;
    const TVarKind kind = item.Value.Kind();
    if constexpr (FlagOf<T>() == INTEGER) {
      if (kind != TVarKind::Integer) return false;
      value = item.Value.AsInteger();
    }
    if constexpr (FlagOf<T>() == FLOAT) {
      if (kind != operand.Kind) return false;
      if (kind == TVarKind::Double) {
        value = item.Value.AsFloat();
      } else if (kind == TVarKind::Integer) {
        value = item.Value.AsInteger();
      } else {
        return false;
      }
    }
    if constexpr (FlagOf<T>() == BOOLEAN) {
      if (kind != TVarKind::Boolean) return false;
      value = item.Value.AsBoolean();
    }
    return true;
  } else {
    TSlot slot;
    if (!operand.Node->Fn(*operand.Node, slot)) return false;
    if constexpr (FlagOf<T>() == FLOAT) {
      if (operand.Flag == INTEGER) {
        value = slot.Integer;
      } else {
        value = slot.Float;
      }
    } else {
      value = Field<T>(slot);
    }
    return true;
  }
}

// The array of an element node when it still has the shape the code was made for and `index` lies within
// its bounds.
[[gnu::always_inline]] inline const TVariantArray* Selected(const TNode& node, std::int32_t index) {
  const TDataItem& item = *node.Item;
  if (item.TypeFlags != node.Flags || item.Value.Kind() != TVarKind::Array) return nullptr;
  const TVariantArray& array = item.Value.AsArray();
  if (array.DimCount() != 1 || array.ElementFlag() != (node.Flags & ValueMask)) return nullptr;
  if (index < 0 || index > array.HighBound(0)) return nullptr;
  return &array;
}

// The assignment to a plain variable that keeps its flags, as the assignment's direct call stores it.
template <class T>
[[gnu::always_inline]] inline bool StoreInto(const TNode& node, T value) {
  if (node.Item->TypeFlags != node.Flags) return false;
  if constexpr (FlagOf<T>() == FLOAT) {
    node.Item->Value.SetFloat(Kept(value));
  } else {
    node.Item->Value = Variant(value);
  }
  return true;
}

constexpr TArithmeticOp ArithmeticOf(TFlatOp op) {
  return op == TFlatOp::Add        ? TArithmeticOp::Add
         : op == TFlatOp::Subtract ? TArithmeticOp::Subtract
                                   : TArithmeticOp::Multiply;
}

constexpr bool IsComparison(TFlatOp op) {
  return op >= TFlatOp::Greater && op <= TFlatOp::LessEqual;
}

constexpr TCompareOp ComparisonOf(TFlatOp op) {
  return static_cast<TCompareOp>(static_cast<int>(op) - static_cast<int>(TFlatOp::Greater));
}
static_assert(ComparisonOf(TFlatOp::LessEqual) == TCompareOp::LessEqual);

// Whether the operator takes two operands of kind T: arithmetic on numbers (/ on Floats, div and mod on
// Integers), comparisons on all three kinds, logic on Booleans.
template <TFlatOp Op, class T>
constexpr bool Takes() {
  constexpr int flag = FlagOf<T>();
  if constexpr (IsComparison(Op)) return true;
  if constexpr (Op == TFlatOp::And || Op == TFlatOp::Or || Op == TFlatOp::Xor) return flag == BOOLEAN;
  if constexpr (Op == TFlatOp::Divide) return flag == FLOAT;
  if constexpr (Op == TFlatOp::Div || Op == TFlatOp::Mod) return flag == INTEGER;
  return flag != BOOLEAN;
}

// What the built-in operator computes for two values of kind T (Floats in extended precision, as every
// built-in computes them); false where it would raise an error.
template <TFlatOp Op, class T>
[[gnu::always_inline]] inline bool Compute(T a, T b, TSlot& out) {
  if constexpr (IsComparison(Op)) {
    out.Boolean = Ordered<ComparisonOf(Op)>(a, b);
  } else if constexpr (Op == TFlatOp::And) {
    out.Boolean = a && b;
  } else if constexpr (Op == TFlatOp::Or) {
    out.Boolean = a || b;
  } else if constexpr (Op == TFlatOp::Xor) {
    out.Boolean = a != b;
  } else if constexpr (Op == TFlatOp::Divide) {
    out.Float = static_cast<double>(a / b);
  } else if constexpr (Op == TFlatOp::Div || Op == TFlatOp::Mod) {
    if (!IntegerDivisionDefined(a, b)) return false;
    out.Integer = Op == TFlatOp::Div ? a / b : a % b;
  } else if constexpr (FlagOf<T>() == INTEGER) {
    out.Integer = WrapToInteger(ExactIntegerResult(ArithmeticOf(Op), a, b));
  } else {
    out.Float = ExtendedResult(ArithmeticOf(Op), a, b);
  }
  return true;
}

// Reads both operands. Reading runs no code and changes nothing, so a node is read first: the value read
// before it would have to be kept across its call, and an extended Float kept in memory is slow to load.
template <class T, TSource A, TSource B>
[[gnu::always_inline]] inline bool ReadBoth(const TNode& node, T& a, T& b) {
  if constexpr (B == TSource::Node && A != TSource::Node) {
    return Read<T, B>(node.B, b) && Read<T, A>(node.A, a);
  } else {
    return Read<T, A>(node.A, a) && Read<T, B>(node.B, b);
  }
}

template <TFlatOp Op, class T, TSource A, TSource B>
bool Binary(const TNode& node, TSlot& out) {
  T a, b;
  return ReadBoth<T, A, B>(node, a, b) && Compute<Op, T>(a, b, out);
}

// An arithmetic operator whose result is assigned to a variable: the assignment's node and the operator's
// in one.
template <TFlatOp Op, class T, TSource A, TSource B>
bool BinaryInto(const TNode& node, TSlot&) {
  T a, b;
  TSlot result;
  return ReadBoth<T, A, B>(node, a, b) && Compute<Op, T>(a, b, result) && StoreInto(node, Field<T>(result));
}

template <class T, TSource A>
bool Negate(const TNode& node, TSlot& out) {
  T a;
  if (!Read<T, A>(node.A, a)) return false;
  if constexpr (FlagOf<T>() == INTEGER) {
    out.Integer = WrapToInteger(-static_cast<std::int64_t>(a));
  } else {
    out.Float = Kept(-a);
  }
  return true;
}

template <TSource A>
bool Not(const TNode& node, TSlot& out) {
  bool a;
  if (!Read<bool, A>(node.A, a)) return false;
  out.Boolean = !a;
  return true;
}

template <class T, TSource A>
bool Element(const TNode& node, TSlot& out) {
  std::int32_t index;
  if (!Read<std::int32_t, A>(node.A, index)) return false;
  const TVariantArray* array = Selected(node, index);
  if (!array) return false;
  const size_t n = static_cast<size_t>(index);
  if constexpr (FlagOf<T>() == INTEGER) out.Integer = array->IntegerAt(n);
  if constexpr (FlagOf<T>() == FLOAT) out.Float = array->FloatAt(n);
  if constexpr (FlagOf<T>() == BOOLEAN) out.Boolean = array->BooleanAt(n);
  return true;
}

template <class T, TSource A>
bool Set(const TNode& node, TSlot&) {
  T value;
  return Read<T, A>(node.A, value) && StoreInto(node, value);
}

// The value first, then the index, as the assignment to an element computes them; an array another value
// shares is left to the calls, which copy it first.
template <class T, TSource A, TSource B>
bool SetElement(const TNode& node, TSlot&) {
  T value;
  std::int32_t index;
  if (!Read<T, A>(node.A, value) || !Read<std::int32_t, B>(node.B, index) || !Selected(node, index) ||
      node.Item->Value.SharesArray()) {
    return false;
  }
  TVariantArray& array = node.Item->Value.UnsharedArray();
  const size_t n = static_cast<size_t>(index);
  if constexpr (FlagOf<T>() == INTEGER) array.SetIntegerAt(n, value);
  if constexpr (FlagOf<T>() == FLOAT) array.SetFloatAt(n, Kept(value));
  if constexpr (FlagOf<T>() == BOOLEAN) array.SetBooleanAt(n, value);
  return true;
}

// The instance of a node function for the sources of its operands.
template <template <TSource> class F>
TFn ForSource(TSource a) {
  static constexpr TFn fns[] = {F<TSource::Var>::Fn, F<TSource::Const>::Fn, F<TSource::Node>::Fn};
  return fns[static_cast<int>(a)];
}

// The same for an Integer index, which may also be a variable plus a constant.
template <template <TSource> class F>
TFn ForIndex(TSource a) {
  return a == TSource::VarPlus ? F<TSource::VarPlus>::Fn : ForSource<F>(a);
}

template <template <TSource, TSource> class F>
TFn ForSources(TSource a, TSource b) {
  static constexpr TFn fns[3][3] = {
      {F<TSource::Var, TSource::Var>::Fn, F<TSource::Var, TSource::Const>::Fn,
       F<TSource::Var, TSource::Node>::Fn},
      {F<TSource::Const, TSource::Var>::Fn, F<TSource::Const, TSource::Const>::Fn,
       F<TSource::Const, TSource::Node>::Fn},
      {F<TSource::Node, TSource::Var>::Fn, F<TSource::Node, TSource::Const>::Fn,
       F<TSource::Node, TSource::Node>::Fn},
  };
  return fns[static_cast<int>(a)][static_cast<int>(b)];
}

template <class T>
struct TNegateOf {
  template <TSource A>
  struct Of {
    static constexpr TFn Fn = &Negate<T, A>;
  };
};

struct TNotOf {
  template <TSource A>
  struct Of {
    static constexpr TFn Fn = &Not<A>;
  };
};

template <class T>
struct TElementOf {
  template <TSource A>
  struct Of {
    static constexpr TFn Fn = &Element<T, A>;
  };
};

template <class T>
struct TSetOf {
  template <TSource A>
  struct Of {
    static constexpr TFn Fn = &Set<T, A>;
  };
};

template <TFlatOp Op, class T, bool Into>
struct TBinaryOf {
  template <TSource A, TSource B>
  struct Of {
    static constexpr TFn Fn = Into ? &BinaryInto<Op, T, A, B> : &Binary<Op, T, A, B>;
  };
};

template <class T>
struct TSetElementOf {
  template <TSource A, TSource B>
  struct Of {
    static constexpr TFn Fn = &SetElement<T, A, B>;
  };
};

// The function of F for a static flag's kind.
template <template <class> class F, class... Args>
TFn ForFlag(int flag, Args... args) {
  if (flag == INTEGER) return F<std::int32_t>::Pick(args...);
  if (flag == FLOAT) return F<long double>::Pick(args...);
  return F<bool>::Pick(args...);
}

template <class T>
struct TElementPick {
  static TFn Pick(TSource a) { return ForIndex<TElementOf<T>::template Of>(a); }
};
template <class T>
struct TSetPick {
  static TFn Pick(TSource a) { return ForSource<TSetOf<T>::template Of>(a); }
};
template <class T>
struct TSetElementPick {
  static TFn Pick(TSource a, TSource b) {
    using F = TSetElementOf<T>;
    if (b != TSource::VarPlus) return ForSources<F::template Of>(a, b);
    static constexpr TFn fns[] = {F::template Of<TSource::Var, TSource::VarPlus>::Fn,
                                  F::template Of<TSource::Const, TSource::VarPlus>::Fn,
                                  F::template Of<TSource::Node, TSource::VarPlus>::Fn};
    return fns[static_cast<int>(a)];
  }
};

// A binary operator's function on T for its operands' sources; `into` for the one that also assigns its
// result, which only the arithmetic operators have. Null for an operator that does not take T.
template <class T>
struct TBinaryPick {
  template <TFlatOp Op>
  static TFn For(TSource a, TSource b, bool into) {
    if constexpr (!Takes<Op, T>()) {
      return nullptr;
    } else if constexpr (IsComparison(Op) || FlagOf<T>() == BOOLEAN) {
      return into ? nullptr : ForSources<TBinaryOf<Op, T, false>::template Of>(a, b);
    } else {
      return into ? ForSources<TBinaryOf<Op, T, true>::template Of>(a, b)
                  : ForSources<TBinaryOf<Op, T, false>::template Of>(a, b);
    }
  }

  static TFn Pick(TFlatOp op, TSource a, TSource b, bool into) {
    switch (op) {
      case TFlatOp::Add:
        return For<TFlatOp::Add>(a, b, into);
      case TFlatOp::Subtract:
        return For<TFlatOp::Subtract>(a, b, into);
      case TFlatOp::Multiply:
        return For<TFlatOp::Multiply>(a, b, into);
      case TFlatOp::Divide:
        return For<TFlatOp::Divide>(a, b, into);
      case TFlatOp::Div:
        return For<TFlatOp::Div>(a, b, into);
      case TFlatOp::Mod:
        return For<TFlatOp::Mod>(a, b, into);
      case TFlatOp::Greater:
        return For<TFlatOp::Greater>(a, b, into);
      case TFlatOp::Less:
        return For<TFlatOp::Less>(a, b, into);
      case TFlatOp::Equal:
        return For<TFlatOp::Equal>(a, b, into);
      case TFlatOp::UnEqual:
        return For<TFlatOp::UnEqual>(a, b, into);
      case TFlatOp::GreaterEqual:
        return For<TFlatOp::GreaterEqual>(a, b, into);
      case TFlatOp::LessEqual:
        return For<TFlatOp::LessEqual>(a, b, into);
      case TFlatOp::And:
        return For<TFlatOp::And>(a, b, into);
      case TFlatOp::Or:
        return For<TFlatOp::Or>(a, b, into);
      case TFlatOp::Xor:
        return For<TFlatOp::Xor>(a, b, into);
      default:
        return nullptr;
    }
  }
};

bool IsValueFlag(int flag) {
  return flag == INTEGER || flag == FLOAT || flag == BOOLEAN;
}

bool IsNumber(int flag) {
  return flag == INTEGER || flag == FLOAT;
}

// Makes the nodes of a subtree, each after the nodes it reads, with each operand of the kind the node's
// operator takes as the built-in would (a Float with an Integer makes both Floats).
class TBuilder {
 public:
  // An operand for the node's value; one without a flag for a node the code cannot compute.
  TOperand Expression(TExpr& node) {
    if (++depth_ > kMaxNodes) return {};
    const TOperand operand = Operand(node);
    --depth_;
    return operand;
  }

  // An assignment: its value, and for an element its index. An arithmetic operator's value is stored by
  // the operator's own node.
  bool Assignment(TFuncExpr& set) {
    TExprList args = set.Args();
    if (args.size() != 2 || !Matched(set)) return false;
    ++calls_;
    TVarExpr& target = *static_cast<TVarExpr*>(args[0]);
    const TOperand value = Expression(*args[1]);
    if (!value.Flag) return false;
    if (target.IsPlainVariable()) {
      if (target.Item->TypeFlags != (VAR | value.Flag)) return false;
      if (value.Source == TSource::Node && value.Node == &nodes_[count_ - 1] && intoFn_) {
        TNode& last = nodes_[count_ - 1];
        last.Fn = intoFn_;
        last.Item = target.Item;
        last.Flags = target.Item->TypeFlags;
        return true;
      }
      return Add(ForFlag<TSetPick>(value.Flag, value.Source), value, {}, target.Item);
    }
    if (target.NodeKind() != TExprKind::Array) return false;
    TArrayExpr& element = static_cast<TArrayExpr&>(target);
    const int flag = ElementFlag(element);
    if (!flag || value.Flag != flag) return false;
    const TOperand index = Index(*element.Indices[0]);
    return index.Flag == INTEGER &&
           Add(ForFlag<TSetElementPick>(flag, value.Source, index.Source), value, index, element.Item);
  }

  const TNode* Nodes() const { return nodes_.data(); }
  size_t Count() const { return count_; }
  int32_t Calls() const { return calls_; }  // the calls among the nodes taken
  int32_t ElementReads() const { return elementReads_; }

 private:
  TOperand Operand(TExpr& node) {
    TOperand operand;
    switch (node.NodeKind()) {
      case TExprKind::Const: {
        const Variant& constant = static_cast<TConstExpr&>(node).Value;
        if (constant.Kind() == TVarKind::Integer) {
          operand.Value.Integer = constant.AsInteger();
          operand.Flag = INTEGER;
        } else if (constant.Kind() == TVarKind::Double) {
          operand.Value.Float = constant.AsFloat();
          operand.Flag = FLOAT;
        } else if (constant.Kind() == TVarKind::Boolean) {
          operand.Value.Boolean = constant.AsBoolean();
          operand.Flag = BOOLEAN;
        }
        return operand;
      }
      case TExprKind::Var: {
        TDataItem* item = static_cast<TVarExpr&>(node).Item;
        const int flag = item->TypeFlags & ~VAR;
        if (!IsValueFlag(flag) || item->TypeFlags != (VAR | flag)) return operand;
        operand.Source = TSource::Var;
        operand.Flag = flag;
        operand.Kind = flag == INTEGER ? TVarKind::Integer
                       : flag == FLOAT ? TVarKind::Double
                                       : TVarKind::Boolean;
        operand.Flags = item->TypeFlags;
        operand.Item = item;
        return operand;
      }
      case TExprKind::Array: {
        TArrayExpr& element = static_cast<TArrayExpr&>(node);
        const int flag = ElementFlag(element);
        if (!flag) return operand;
        ++elementReads_;
        const TOperand index = Index(*element.Indices[0]);
        if (index.Flag != INTEGER ||
            !Add(ForFlag<TElementPick>(flag, index.Source), index, {}, element.Item)) {
          return operand;
        }
        return Result(flag);
      }
      case TExprKind::Func:
        break;
    }
    return Call(static_cast<TFuncExpr&>(node));
  }

  // An element's index: a variable plus or minus a constant, both Integers, as one operand; else the
  // index's expression.
  TOperand Index(TExpr& node) {
    if (node.NodeKind() != TExprKind::Func) return Expression(node);
    TFuncExpr& call = static_cast<TFuncExpr&>(node);
    const TFlatOp op = OperatorOf(*call.Func);
    TExprList args = call.Args();
    if ((op != TFlatOp::Add && op != TFlatOp::Subtract) || args.size() != 2 || !Matched(call)) {
      return Expression(node);
    }
    const bool varFirst = args[0]->NodeKind() == TExprKind::Var;
    TExpr& var = *args[varFirst ? 0 : 1];
    TExpr& constant = *args[varFirst ? 1 : 0];
    if (var.NodeKind() != TExprKind::Var || constant.NodeKind() != TExprKind::Const ||
        (op == TFlatOp::Subtract && !varFirst)) {
      return Expression(node);
    }
    TOperand operand = Operand(var);
    const Variant& value = static_cast<TConstExpr&>(constant).Value;
    if (operand.Flag != INTEGER || value.Kind() != TVarKind::Integer ||
        (op == TFlatOp::Subtract && value.AsInteger() == INT32_MIN)) {
      return Expression(node);
    }
    ++calls_;  // the operator's call, which the operand stands for
    operand.Source = TSource::VarPlus;
    operand.Offset = op == TFlatOp::Add ? value.AsInteger() : -value.AsInteger();
    return operand;
  }

  // The element kind of a one-dimensional array variable of Integers, Floats or Booleans; 0 otherwise.
  static int ElementFlag(const TArrayExpr& element) {
    const int flag = element.Item->TypeFlags & ~(VAR | ARRAY);
    if (element.Indices.size() != 1 || !IsValueFlag(flag) ||
        element.Item->TypeFlags != (VAR | ARRAY | flag)) {
      return 0;
    }
    return flag;
  }

  // A call whose site keeps its match and has a direct call: its pattern fitted the flags the code is made
  // for, and its work is the built-in's on the values.
  static bool Matched(TFuncExpr& call) {
    const TCallSite* site = call.Site();
    return site && site->PreparedFor(call.Args()) && site->Direct && site->MatchHolds();
  }

  TOperand Call(TFuncExpr& call) {
    const TFlatOp op = OperatorOf(*call.Func);
    TExprList args = call.Args();
    const size_t arity = op == TFlatOp::Negate || op == TFlatOp::Not ? 1 : 2;
    if (op == TFlatOp::None || op == TFlatOp::Set || args.size() != arity || !Matched(call)) return {};
    ++calls_;
    TOperand a = Expression(*args[0]);
    if (!a.Flag) return {};
    if (arity == 1) {
      const bool fits = op == TFlatOp::Not ? a.Flag == BOOLEAN : IsNumber(a.Flag);
      if (!fits) return {};
      TFn fn = op == TFlatOp::Not  ? ForSource<TNotOf::Of>(a.Source)
               : a.Flag == INTEGER ? ForSource<TNegateOf<std::int32_t>::Of>(a.Source)
                                   : ForSource<TNegateOf<long double>::Of>(a.Source);
      return Add(fn, a) ? Result(a.Flag) : TOperand{};
    }
    TOperand b = Expression(*args[1]);
    if (!b.Flag) return {};
    // The kind both operands are taken as.
    int flag = a.Flag == b.Flag ? a.Flag : IsNumber(a.Flag) && IsNumber(b.Flag) ? FLOAT : 0;
    if (op == TFlatOp::Divide && flag == INTEGER) flag = FLOAT;
    if (!flag) return {};
    AsKind(a, flag);
    AsKind(b, flag);
    TFn into = ForFlag<TBinaryPick>(flag, op, a.Source, b.Source, true);
    if (!Add(ForFlag<TBinaryPick>(flag, op, a.Source, b.Source, false), a, b)) return {};
    intoFn_ = into;
    return Result(IsComparison(op) ? BOOLEAN : flag);
  }

  // A constant Integer read by a node working on Floats is kept as the Float it is taken as.
  static void AsKind(TOperand& operand, int flag) {
    if (operand.Source == TSource::Const && operand.Flag == INTEGER && flag == FLOAT) {
      operand.Value.Float = operand.Value.Integer;
      operand.Flag = FLOAT;
    }
  }

  // Appends a node; the function that would also assign its result is forgotten until Call sets it anew.
  bool Add(TFn fn, const TOperand& a, const TOperand& b = {}, TDataItem* item = nullptr) {
    intoFn_ = nullptr;
    if (!fn || count_ == kMaxNodes) return false;
    TNode& node = nodes_[count_++];
    node.Fn = fn;
    node.A = a;
    node.B = b;
    node.Item = item;
    node.Flags = item ? item->TypeFlags : 0;
    return true;
  }

  // The last node's value as an operand.
  TOperand Result(int flag) {
    TOperand operand;
    operand.Source = TSource::Node;
    operand.Flag = flag;
    operand.Node = &nodes_[count_ - 1];
    return operand;
  }

  std::array<TNode, kMaxNodes> nodes_;
  size_t count_ = 0;
  size_t depth_ = 0;
  int32_t calls_ = 0;
  int32_t elementReads_ = 0;
  TFn intoFn_ = nullptr;  // for the last node, an arithmetic operator: its function that assigns the result
};

// How many times a call node makes its code.
constexpr uint8_t kTries = 4;

// The value of a flat block, which computes none.
bool ComputesNothing(const TNode&, TSlot&) {
  return false;
}

}  // namespace

TFlatCode::TFlatCode(std::unique_ptr<TFlatBlock> block)
    : rootFn_(&ComputesNothing), block_(std::move(block)) {}

TFlatCode::~TFlatCode() = default;

std::unique_ptr<TFlatCode> TFlatCode::Build(TFuncExpr& root) {
  TBuilder builder;
  int resultFlag = VOID;
  if (OperatorOf(*root.Func) == TFlatOp::Set) {
    if (!builder.Assignment(root)) return nullptr;
  } else {
    resultFlag = builder.Expression(root).Flag;
    if (!resultFlag) return nullptr;
  }
  return FromNodes(builder.Nodes(), builder.Count(), resultFlag, builder.Calls() + builder.ElementReads(),
                   builder.Calls());
}

std::unique_ptr<TFlatCode> TFlatCode::Clone() const {
  return FromNodes(nodes_.get(), static_cast<size_t>(root_ - nodes_.get()) + 1, resultFlag_, stopTests_,
                   calls_);
}

std::unique_ptr<TFlatCode> TFlatCode::FromNodes(const TNode* nodes, size_t count, int resultFlag,
                                                int32_t stopTests, int32_t calls) {
  std::unique_ptr<TFlatCode> code(new TFlatCode);
  code->nodes_ = std::make_unique<TNode[]>(count);
  // The operands point into the given nodes; they are moved over to the same places in the code's own.
  for (size_t i = 0; i < count; ++i) {
    TNode& node = code->nodes_[i] = nodes[i];
    for (TOperand* operand : {&node.A, &node.B}) {
      if (operand->Source == TSource::Node) operand->Node = &code->nodes_[operand->Node - nodes];
    }
  }
  code->root_ = &code->nodes_[count - 1];
  code->rootFn_ = code->root_->Fn;
  code->resultFlag_ = resultFlag;
  code->calls_ = calls;
  code->stopTests_ = stopTests;
  return code;
}

TFastPath::TFastPath() = default;

TFastPath::~TFastPath() = default;

namespace {

// Of `past` calls after the one that looked, how many count towards the next look, which is `toGo` calls
// away now: those after the last look they would have made themselves.
int32_t CallsPastTheLook(int32_t past, int32_t toGo) {
  if (past <= toGo) return past;  // the usual: no second look was due among them
  return static_cast<int32_t>(static_cast<uint32_t>(past) % (static_cast<uint32_t>(toGo) + 1));
}

}  // namespace

// The stop test comes first, as the first call's would; when it looks and finds nothing, and then the code
// hands back to the calls, that look was the first call's own test. The message pass comes once the code has
// run. Either look stands for the call that made it due, and the calls after that one count towards the next
// look (several looks due within one run are made once).
bool TFlatCode::RunLooking(const TFuncExpr& call, TSlot& out) const {
  detail::TScriptHostLooks& looks = detail::scriptHostLooks;
  const int32_t stopTests = stopTests_, calls = calls_;
  const int32_t testsToGo = looks.stopTestsToGo;
  const bool testLooks = testsToGo < stopTests;
  try {
    if (testLooks && call.Func->StopFound()) detail::RaiseStop();
    if (!Compute(out)) {
      if (testLooks) ++looks.stopTestsToGo;
      return false;
    }
    if (testLooks) {
      looks.stopTestsToGo -= CallsPastTheLook(stopTests - testsToGo - 1, looks.stopTestsToGo);
    } else {
      looks.stopTestsToGo -= stopTests;
    }
    const int32_t passesToGo = looks.passesToGo;
    if (passesToGo >= calls) {
      looks.passesToGo -= calls;
    } else {
      looks.passesToGo = 0;
      call.Func->ProcessMessages();
      looks.passesToGo -= CallsPastTheLook(calls - passesToGo - 1, looks.passesToGo);
    }
  } catch (...) {
    call.RethrowAsCall();
  }
  return true;
}

bool TFastPath::RunBlock(TCompletion& completion) const {
  return code_->Block()->Run(completion);
}

void TFastPath::Classify(const TFuncExpr& call) {
  if (OperatorOf(*call.Func) != TFlatOp::None) {
    tries_ = kTries;
  } else {
    const TStepKind kind = StepKindOf(*call.Func);
    tries_ = kind != TStepKind::Statement && kind != TStepKind::Signal ? kBlockPending : 0;
  }
}

// A block is made once, the first time it runs after its site has matched: its steps hold every guard.
bool TFastPath::ConsiderBlock(TFuncExpr& call, TCompletion& completion) {
  if (tries_ == kUnasked) Classify(call);
  if (tries_ != kBlockPending || !detail::callCachesEnabled || !call.RunsOnItsNodes()) return false;
  tries_ = 0;
  std::unique_ptr<TFlatBlock> block = TFlatBlock::Build(call);
  if (!block) return false;
  code_.reset(new TFlatCode(std::move(block)));
  return RunCodeAsStatement(call, completion);
}

void TFastPath::Remake(TFuncExpr& call) {
  code_.reset();  // code present here failed its guards
  if (tries_ == kUnasked) Classify(call);
  if (tries_ == 0 || tries_ == kBlockPending) return;
  --tries_;
  code_ = TFlatCode::Build(call);
}

}  // namespace halvane
