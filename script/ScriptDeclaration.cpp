/*
 * Turns a one-line declaration into a name, parameter patterns and a result type, and registers
 * them as a function that calls the host's handler. SetDeclaration fills the parsed members;
 * SetFuncs copies them into a new TCompFunction, so a later declaration reaches the registry only
 * when SetFuncs is called again. Handlers, by contrast, are passed on to the registered function
 * at once. The registry's removal notice clears both pointers, so neither is used once the
 * registry is gone.
 */
#include "script/ScriptDeclaration.h"

#include "script/ScriptTokenizer.h"

namespace halvane {

TCompFunction::TCompFunction(std::string_view name, int resultType) : TFunction(name, resultType) {}

void TCompFunction::Eval(int pat, TExprList args, Variant& result) {
  TArgList list(args);
  if (OnEval) {
    OnEval(Component, list, result);
  } else if (OnExEval) {
    OnExEval(Component, pat, list, result);
  } else {
    throw ERTE(FillMessage("Can't evaluate function %s. Event OnEval/OnExEval not definied!", {Name()}));
  }
}

TFunc::TFunc() = default;

TFunc::~TFunc() {
  // The registered function points back at this object through Component, so it must go first.
  if (registered_ && funcs_) funcs_->Remove(registered_);
  if (funcs_) funcs_->RemoveFreeNotification(this);
}

void TFunc::SetDeclaration(const std::string& declaration) {
  // Raised before anything is overwritten: unlike a syntax error, an empty text leaves the earlier
  // declaration in force.
  if (declaration.empty()) throw std::runtime_error(FillMessage(SInvalidDeclaration, {declaration}));
  declaration_ = declaration;
  funcName_.clear();
  patterns_.clear();
  tokenizer_ = std::make_unique<TTokenizer>(declaration);
  try {
    ParseDeclaration();
  } catch (...) {
    tokenizer_.reset();
    throw;
  }
  tokenizer_.reset();
}

int TFunc::ParseTypeWord() {
  static constexpr std::pair<TTokenKind, int> kTypeWords[] = {
      {ttVoid, VOID},     {ttBoolean, BOOLEAN}, {ttInteger, INTEGER}, {ttFloat, FLOAT},
      {ttString, STRING}, {ttMult, MULT},       {ttAdd, ADD},         {ttAll, ALL},
  };
  for (const auto& [kind, flags] : kTypeWords) {
    if (tokenizer_->Accept(kind)) return flags;
  }
  tokenizer_->Error("Name of a type or \")\" expected");
}

void TFunc::ParseDeclaration() {
  TTokenizer& t = *tokenizer_;
  if (!t.Check(ttName)) t.Error("Name expected");
  funcName_ = t.Current()->Text;
  t.Accept(ttName);
  do {
    patterns_.push_back(std::make_unique<TTypes>());
    TTypes& pattern = *patterns_.back();
    if (!t.Accept(ttLParen)) {
      if (patterns_.size() == 1) break;  // no parameter list: one empty pattern
      t.Error("\"(\" expected.");
    }
    // Here continue goes to the loop's condition, so "Name(), (string)" yields an empty pattern
    // and then one with a string.
    if (t.Accept(ttRParen)) continue;
    for (;;) {
      int flags = 0;
      if (t.Accept(ttVar)) {
        flags |= VAR;
      } else if (t.Accept(ttFunc)) {
        flags |= FUNC;
      }
      if (t.Accept(ttArray)) flags |= ARRAY;
      // Type words written one after another combine into one parameter: ttInteger then ttString
      // gives INTEGER | STRING. OPEN ends the type.
      for (;;) {
        flags |= ParseTypeWord();
        if (t.Accept(ttOpen)) {
          flags |= OPEN;
          break;
        }
        if (t.Check(ttRParen) || t.Check(ttComma)) break;
      }
      pattern.Add(flags);
      if (t.Accept(ttRParen)) break;
      if (!t.Accept(ttComma)) t.Error("\")\" expected.");
    }
  } while (t.Accept(ttComma));
  if (t.Accept(ttColon)) {
    resultType_ = t.Accept(ttArray) ? ARRAY : 0;
    // The colon must be followed by at least one type word; the list ends at a semicolon or at the
    // end of the text.
    do {
      resultType_ |= ParseTypeWord();
    } while (!t.Accept(ttSemicolon) && t.HasToken());
  } else {
    resultType_ = VOID;
  }
}

void TFunc::SetFuncs(TFuncs* funcs) {
  if (registered_ && funcs_) {
    funcs_->Remove(registered_);  // frees it
    registered_ = nullptr;
  }
  if (funcs) {
    auto function = std::make_unique<TCompFunction>(funcName_, resultType_);
    for (const auto& pattern : patterns_) function->AddPattern(std::make_unique<TTypes>(*pattern));
    function->Component = this;
    function->OnEval = onEval_;
    function->OnExEval = onExEval_;
    TCompFunction* added = function.get();
    funcs->Add(std::move(function));
    // Set only after Add, so registered_ stays null if Add throws.
    registered_ = added;
    funcs->FreeNotification(this);
  }
  // Skipped when the registry is the same one, as it would undo the request made just above.
  if (funcs_ && funcs_ != funcs) funcs_->RemoveFreeNotification(this);
  funcs_ = funcs;
}

void TFunc::SetOnEval(TOnEvalEvent handler) {
  onEval_ = std::move(handler);
  onExEval_ = nullptr;
  if (registered_) {
    registered_->OnEval = onEval_;
    registered_->OnExEval = nullptr;
  }
}

void TFunc::SetOnExEval(TOnExEvalEvent handler) {
  onExEval_ = std::move(handler);
  onEval_ = nullptr;
  if (registered_) {
    registered_->OnExEval = onExEval_;
    registered_->OnEval = nullptr;
  }
}

void TFunc::FuncsRemoved(TFuncs& funcs) {
  if (&funcs != funcs_) return;
  funcs_ = nullptr;
  registered_ = nullptr;  // the registry has freed it
}

}  // namespace halvane
