// The registry that holds a script's functions by name (TFuncs), with its stop request and whether its calls
// let the application process messages, and the observers told when it goes away. What a host needs to make
// a registry and hand it to a script component; the functions themselves and their call protocol are in
// ScriptRegistry.h.
#pragma once

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace halvane {

class TFunction;
class TFuncs;

// Told when a registry it refers to is being destroyed, after the registry has freed its functions.
class IFuncsObserver {
 public:
  virtual void FuncsRemoved(TFuncs& funcs) = 0;

 protected:
  ~IFuncsObserver() = default;
};

// The registry: owns its functions, in the order of adding, and finds them by upper-case name.
class TFuncs {
 public:
  TFuncs();  // registers the built-in functions (defined by the built-ins' library, ScriptFunctions.cpp)
  ~TFuncs();
  TFuncs(const TFuncs&) = delete;
  TFuncs& operator=(const TFuncs&) = delete;

  // Takes the function; a name already registered raises "A function with this name (\"%s\") is already
  // existing" (a plain exception) and the function is freed.
  TFunction& Add(std::unique_ptr<TFunction> function);
  // Takes the function out of the list and hands it back; null when it is not in the list.
  std::unique_ptr<TFunction> Remove(TFunction* function);
  // The first function with exactly this name (callers pass upper case), or null.
  TFunction* Find(std::string_view name) const;
  const std::vector<std::unique_ptr<TFunction>>& FunctionList() const { return functionList_; }

  // While set, every call raises the stop signal. The script component clears it at each compile and run.
  bool StopRequested() const { return stopRequested_; }
  void SetStopRequested(bool stop);
  // When false, every completed call lets the application process its pending messages.
  bool Blocking() const { return blocking_; }
  void SetBlocking(bool blocking) { blocking_ = blocking; }

  void FreeNotification(IFuncsObserver* observer);
  void RemoveFreeNotification(IFuncsObserver* observer);

 private:
  std::vector<std::unique_ptr<TFunction>> functionList_;
  // The functions by name, so that the compiler's lookup of every name it reads costs the same however many
  // functions there are. The views are the functions' own names.
  std::unordered_map<std::string_view, TFunction*> byName_;
  std::vector<IFuncsObserver*> observers_;
  bool stopRequested_ = false;
  bool blocking_ = false;
};

// Whether a built-in's name is one only the compiler writes for a script's syntax: the root of every script
// ("SCRIPT") and the assignment ("SET", which a user writes as ":="). Lists of the names a user types, such
// as the console's completion, leave these out.
bool IsCompilerOnlyName(std::string_view name);

}  // namespace halvane
