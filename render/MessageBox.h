// Modal message boxes with one OK button, or standard error where nothing may
// wait (batch mode, no display), and a sink that tests route them to.
#pragma once

#include <functional>
#include <string>

namespace halvane {

// Shows a modal box with one OK button. In batch mode, or where no display can
// show one, the text goes to standard error instead and nothing waits.
void ShowMessageBox(const std::string& text, const std::string& caption = "");

// Routes message boxes to a sink instead (tests use it to see the texts);
// pass an empty function to restore the normal behaviour.
using TMessageBoxSink = std::function<void(const std::string& text, const std::string& caption)>;
void SetMessageBoxSink(TMessageBoxSink sink);

// No modal UI at all: message boxes print to standard error.
void SetBatchMode(bool batch);
bool BatchMode();

}  // namespace halvane
