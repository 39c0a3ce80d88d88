// The start-up dialog: the user picks one of four video modes and confirms
// with OK or leaves with Close. The main window reads the chosen mode and the
// full-screen flag from its public fields after the dialog has closed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "render/Component.h"
#include "render/ImGuiDialog.h"

namespace halvane {

// A check box whose click handler runs on every change of its state, also
// when the state is set from code.
struct TCheckBox {
  std::string Caption;
  bool Enabled = true;
  std::function<void()> OnClick;
  bool Checked() const { return checked_; }
  void SetChecked(bool value) {
    if (value == checked_) return;
    checked_ = value;
    if (OnClick) OnClick();
  }

 private:
  bool checked_ = false;
};

// A drop-down list to choose from (no typing).
struct TComboBox {
  std::vector<std::string> Items;
  int ItemIndex = -1;
  std::function<void()> OnChange;
};

// A push button that ends the dialog with its modal result.
struct TButton {
  std::string Caption;
  int ModalResult = mrNone;
};

class TStartupForm : public TComponent {
 public:
  explicit TStartupForm(TComponent* owner);

  void FormCreate();
  void ModesComboBoxChange();
  void FullscreenCheckBoxClick();

  // Shows the dialog and returns its modal result: mrOk (OK or Enter),
  // mrClose (Close) or mrCancel (closed through the window frame).
  int ShowModal();
  int ModalResult() const { return modalResult_; }

  // Draws the dialog's contents for one frame and returns the button
  // pressed, if any; ShowModal calls it inside its ImGui frame.
  int DrawContents();

  std::string Caption = "Halvane startup";
  TComboBox ModesComboBox;
  TCheckBox FullscreenCheckBox;
  TButton OKBitBtn{"OK", mrOk};  // the default button: Enter presses it
  TButton CloseBitBtn{"&Close", mrClose};

  uint32_t ModeWidth = 0;
  uint32_t ModeHeight = 0;
  uint32_t ModeBits = 0;
  bool Fullscreen = false;

 private:
  int modalResult_ = mrNone;
};

}  // namespace halvane
