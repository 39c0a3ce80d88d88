// TScript, the component a host uses to run scripts: it holds the text and a link to a function registry,
// compiles the text on demand, owns the compiled tree and the script's data items, runs the tree and decides
// whether script errors go to the caller or into a message box. The console runs every line through one.
// A host needs this, the registry (ScriptFuncs.h) and its commands (ScriptDeclaration.h); the compiled tree
// and the compiler stay behind it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "script/ScriptDataItems.h"
#include "script/ScriptExceptions.h"
#include "script/ScriptFuncs.h"

namespace halvane {

class TFuncExpr;
class TNodeArena;
class TTokenizer;

class TScript : private IFuncsObserver {
 public:
  TScript();
  ~TScript();
  TScript(const TScript&) = delete;
  TScript& operator=(const TScript&) = delete;

  // True: script errors reach the caller of Compile and Run. False: they are shown through the script host's
  // message box and the operation returns false.
  bool Exceptions() const { return exceptions_; }
  void SetExceptions(bool exceptions) { exceptions_ = exceptions; }
  // Writing the text, even the same text, makes the next Run compile again.
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);
  // The registry whose functions the script calls (borrowed). A compiled tree belongs to the registry it was
  // compiled against: writing another registry, or that registry going away, drops the tree.
  TFuncs* Functions() const { return functions_; }
  void SetFunctions(TFuncs* functions);
  // False: every completed call lets the application process its pending messages.
  bool Blocking() const { return blocking_; }
  void SetBlocking(bool blocking) { blocking_ = blocking; }

  // Compiles Text into a new tree; false while running, or after a script error that was shown.
  bool Compile();
  // Compiles if needed and runs the script once, every variable starting empty. False while running (no
  // nested run) or after a script error that was shown; the script's exit ends it normally.
  bool Run();

  // Items a host supplies: marked Predefined, entered before the script's own items at every compile, never
  // reset by a run. Refused (false) while running; otherwise the next Run compiles again.
  bool AddPredefined(std::unique_ptr<TDataItem> item);
  void ClearPredefined();

  // The items the text can name, in lookup order: the predefined ones first, then the script's own.
  const std::vector<TDataItem*>& DataItems() const { return dataItems_.Items(); }

  bool Compiled() const { return compiled_; }
  bool Running() const { return running_; }
  TFuncExpr* Root() const { return root_.get(); }
  TTokenizer* Tokenizer() const { return tokenizer_.get(); }  // only while compiling

 private:
  class TRunningGuard;

  void FuncsRemoved(TFuncs& funcs) override;
  // Frees the compiled tree and the memory of its nodes.
  void FreeTree();
  bool Handle(const EScriptError& error) const;

  TFuncs* functions_ = nullptr;
  TDataItems dataItems_;  // owns the compiled script's own items; borrows the predefined ones
  std::vector<std::unique_ptr<TDataItem>> predefinedItems_;  // supplied by the host
  std::unique_ptr<TTokenizer> tokenizer_;
  std::string text_;
  std::unique_ptr<TNodeArena> nodes_;  // the memory of root_'s nodes
  std::unique_ptr<TFuncExpr> root_;
  bool compiled_ = false;
  bool exceptions_ = true;
  bool running_ = false;
  bool blocking_ = false;
};

}  // namespace halvane
