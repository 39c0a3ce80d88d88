// The console's line runner and the five commands the main window declares
// to its script component: Quit, About, ConDump, GLExtensions, GLRenderer.
#include "app/Main.h"
#include "render/GLInfo.h"
#include "script/ScriptDateTime.h"
#include "script/ScriptFormat.h"
#include "script/ScriptLine.h"
#include "script/ScriptValueText.h"

namespace halvane {

// What a form loader does: each command's declaration first, then its
// handler and its registry; the script runs with the registry, raising its
// errors, and lets the window process messages between calls.
void TMainForm::LoadComponents() {
  SetScriptHost(&scriptHost_);
  Script.SetExceptions(true);
  Script.SetFunctions(&Funcs);
  Script.SetBlocking(false);
  struct Command {
    TFunc& func;
    const char* declaration;
    void (TMainForm::*handler)(TFunc*, TArgList&, Variant&);
  };
  const Command commands[] = {
      {QuitFunc, "Quit;", &TMainForm::QuitFuncEval},
      {AboutFunc, "About;", &TMainForm::AboutFuncEval},
      {ConDumpFunc, "ConDump(string);", &TMainForm::ConDumpFuncEval},
      {GetExtensionsFunc, "GLExtensions;", &TMainForm::GetExtensionsFuncEval},
      {GetRendererFunc, "GLRenderer;", &TMainForm::GetRendererFuncEval},
  };
  for (const Command& c : commands) {
    c.func.SetDeclaration(c.declaration);
    c.func.SetOnEval([this, handler = c.handler](TFunc* sender, TArgList& args, Variant& result) {
      (this->*handler)(sender, args, result);
    });
    c.func.SetFuncs(&Funcs);
  }
  EngineCommands.Load();
}

void TMainForm::RunConsoleLine(const std::string& line) {
  RunScriptLine(Script, line, [this](const std::string& message) { Console->Write(message); });
}

void TMainForm::QuitFuncEval(TFunc*, TArgList&, Variant&) {
  Close();
}

void TMainForm::AboutFuncEval(TFunc*, TArgList&, Variant&) {
  for (const std::string& line : TConsole::BannerHead()) Console->Write(line);
}

void TMainForm::ConDumpFuncEval(TFunc*, TArgList& args, Variant&) {
  try {
    Console->Lines.Add("Console dump at " + DateTimeToStr(Now()));
    Variant fileName;
    args.Items(0)->Eval(fileName);
    std::string message;
    if (!Console->Lines.SaveToFile(VariantToString(fileName), &message)) Console->Write(message);
  } catch (const std::exception& e) {
    Console->Write(e.what());
  }
}

void TMainForm::GetExtensionsFuncEval(TFunc*, TArgList&, Variant&) {
  const int32_t count = GetExtensionCount();
  for (int32_t i = 0; i < count; ++i) Console->AddLine(IntToStr(i + 1) + ". " + GetExtension(i));
}

void TMainForm::GetRendererFuncEval(TFunc*, TArgList&, Variant&) {
  Console->AddLine(GetRendererString());
}

}  // namespace halvane
