#include "script/Script.h"

#include <algorithm>
#include <new>

#include "script/ScriptCompiler.h"
#include "script/ScriptExpressions.h"
#include "script/ScriptHost.h"
#include "script/ScriptNodeArena.h"
#include "script/ScriptTokenizer.h"

namespace halvane {

namespace {

constexpr const char* SNoMemoryToCompile = "Not enough memory to compile the text";

}  // namespace

// Marks the component running for the length of a compile or a run, however it ends. A compile counts as
// running too: the constants and folded operators it evaluates are calls, which process window messages, and
// a Run or Compile started from one of those must not free the tree and items being built.
class TScript::TRunningGuard {
 public:
  explicit TRunningGuard(TScript& script) : script_(script) { script_.running_ = true; }
  ~TRunningGuard() {
    script_.running_ = false;
    if (!script_.functions_) script_.FreeTree();  // its registry went away while it ran
  }
  TRunningGuard(const TRunningGuard&) = delete;
  TRunningGuard& operator=(const TRunningGuard&) = delete;

 private:
  TScript& script_;
};

TScript::TScript() : nodes_(std::make_unique<TNodeArena>()) {}

TScript::~TScript() {
  ClearPredefined();
  if (functions_) functions_->RemoveFreeNotification(this);
}

void TScript::SetText(const std::string& text) {
  text_ = text;
  compiled_ = false;
}

void TScript::SetFunctions(TFuncs* functions) {
  if (functions == functions_) return;
  if (functions_) functions_->RemoveFreeNotification(this);
  functions_ = functions;
  if (functions_) functions_->FreeNotification(this);
  // The tree is bound to the old registry's functions.
  compiled_ = false;
  if (!running_) FreeTree();
}

void TScript::FuncsRemoved(TFuncs& funcs) {
  if (&funcs != functions_) return;
  functions_ = nullptr;
  compiled_ = false;
  if (!running_) FreeTree();
}

void TScript::FreeTree() {
  root_.reset();
  nodes_->Release();
}

bool TScript::Handle(const EScriptError& error) const {
  if (exceptions_) throw;
  ScriptHost().ShowMessage(error.Message());
  return false;
}

bool TScript::Compile() {
  if (running_) return false;
  if (!functions_) throw std::runtime_error("Property \"Functions\" is not defined");
  functions_->SetStopRequested(false);
  functions_->SetBlocking(blocking_);
  TRunningGuard running(*this);
  try {
    FreeTree();
    dataItems_.Clear();
    for (const auto& item : predefinedItems_) dataItems_.AddBorrowed(item.get());
    tokenizer_ = std::make_unique<TTokenizer>(text_);
    std::unique_ptr<TFuncExpr> root;
    try {
      root = TScriptCompiler(dataItems_, *tokenizer_, *functions_, *nodes_).ParseScript();
    } catch (const std::bad_alloc&) {
      // The part of the tree built so far is freed by now, and its nodes' memory with it, so the error's
      // text fits again; it names the token the compiler had reached.
      const int position = std::max(tokenizer_->LastPosition(), 1);
      tokenizer_.reset();
      nodes_->Release();
      throw ESyntaxError(SNoMemoryToCompile, position);
    } catch (...) {
      tokenizer_.reset();
      nodes_->Release();
      throw;
    }
    tokenizer_.reset();
    root_ = std::move(root);
    compiled_ = true;
    return true;
  } catch (const EScriptError& error) {
    return Handle(error);
  }
}

bool TScript::Run() {
  if (!compiled_) Compile();
  if (running_) return false;
  if (functions_) {
    functions_->SetStopRequested(false);
    functions_->SetBlocking(blocking_);
  }
  TRunningGuard running(*this);
  try {
    // Every run starts with the script's variables holding nothing; constants keep their values.
    for (TDataItem* item : dataItems_.Items()) {
      if (!item->Predefined) item->Clear();
    }
    if (!root_) throw std::runtime_error("Script isn't compiled!");
    // A break or continue outside any loop leaves the run as its exception; an exit ends it normally.
    const TCompletion ended = root_->Execute();
    if (ended == TCompletion::Break || ended == TCompletion::Continue) RaiseCompletion(ended);
    return true;
  } catch (const EExit&) {  // raised by a host command
    return true;
  } catch (const EScriptError& error) {
    return Handle(error);
  } catch (const std::bad_alloc&) {
    // Memory ran out so far that not even the error's message could be made: the run's values are given up,
    // which frees what they held, so that the caller can report the failure and run the next text.
    for (TDataItem* item : dataItems_.Items()) {
      if (!item->Predefined) item->Clear();
    }
    throw;
  }
}

bool TScript::AddPredefined(std::unique_ptr<TDataItem> item) {
  if (running_) return false;
  item->Predefined = true;
  predefinedItems_.push_back(std::move(item));
  compiled_ = false;
  return true;
}

void TScript::ClearPredefined() {
  if (running_) return;
  dataItems_.RemoveBorrowed();
  predefinedItems_.clear();
  compiled_ = false;
}

}  // namespace halvane
