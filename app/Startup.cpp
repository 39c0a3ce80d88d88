/*
 * Draws the start-up dialog anew each ImGui frame and turns the state of its controls into the
 * public mode fields. The constructor wires the handlers and then runs them once, so the fields
 * match the controls before the first frame. After that, DrawContents changes the controls, and
 * their handlers copy the new state into the fields. The mode and the flag are therefore current
 * whichever way the dialog ends.
 */
#include "app/Startup.h"

#include <imgui.h>

namespace halvane {

namespace {

// One video mode; a row's position must match the combo box item that shows the same numbers.
struct TModeRow {
  uint32_t width, height, bits;
};
// The numbers come from this table, not from the item texts.
constexpr TModeRow kModes[] = {{320, 240, 16}, {640, 480, 16}, {800, 600, 16}, {1024, 768, 16}};

constexpr int kClientWidth = 187;
constexpr int kClientHeight = 168;

}  // namespace

// The handlers and items come first because FormCreate already reads the controls.
TStartupForm::TStartupForm(TComponent* owner) : TComponent(owner) {
  ModesComboBox.Items = {"320x240x16", "640x480x16", "800x600x16", "1024x768x16"};
  ModesComboBox.OnChange = [this] { ModesComboBoxChange(); };
  FullscreenCheckBox.Caption = "&Fullscreen";
  FullscreenCheckBox.OnClick = [this] { FullscreenCheckBoxClick(); };
  FormCreate();
}

// Starts at 640x480x16, item 1. Assigning ItemIndex runs no handler, and the check box reports
// only changes, so both handlers are called by hand.
void TStartupForm::FormCreate() {
  ModesComboBox.ItemIndex = 1;
  ModesComboBoxChange();
  FullscreenCheckBoxClick();
}

// An index outside the table, such as -1 for no selection, leaves the previous mode in place.
void TStartupForm::ModesComboBoxChange() {
  const int index = ModesComboBox.ItemIndex;
  if (index < 0 || index >= static_cast<int>(std::size(kModes))) return;
  ModeWidth = kModes[index].width;
  ModeHeight = kModes[index].height;
  ModeBits = kModes[index].bits;
}

void TStartupForm::FullscreenCheckBoxClick() {
  Fullscreen = FullscreenCheckBox.Checked();
}

int TStartupForm::ShowModal() {
  modalResult_ = ShowImGuiModal(Caption, kClientWidth, kClientHeight, [this] { return DrawContents(); });
  return modalResult_;
}

int TStartupForm::DrawContents() {
  int result = mrNone;
  // The group box "Video Modes" with its drop-down list.
  ImGui::SetCursorPos(ImVec2(8, 8));
  ImGui::BeginChild("ModesGroupBox", ImVec2(169, 89), true);
  ImGui::TextUnformatted("Video Modes");
  ImGui::SetCursorPos(ImVec2(8, 32));
  ImGui::SetNextItemWidth(153);
  // The index from before the list is drawn serves as preview and highlight, and comparing with it
  // afterwards runs OnChange once, only when another item was picked.
  const int before = ModesComboBox.ItemIndex;
  const char* preview = before >= 0 ? ModesComboBox.Items[before].c_str() : "";
  if (ImGui::BeginCombo("##ModesComboBox", preview)) {
    for (int i = 0; i < static_cast<int>(ModesComboBox.Items.size()); ++i) {
      if (ImGui::Selectable(ModesComboBox.Items[i].c_str(), i == before)) ModesComboBox.ItemIndex = i;
    }
    ImGui::EndCombo();
  }
  if (ModesComboBox.ItemIndex != before && ModesComboBox.OnChange) ModesComboBox.OnChange();
  ImGui::EndChild();

  ImGui::SetCursorPos(ImVec2(8, 104));
  const TCaption fullscreen = ParseCaption(FullscreenCheckBox.Caption);
  bool checked = FullscreenCheckBox.Checked();
  if (!FullscreenCheckBox.Enabled) ImGui::BeginDisabled();
  const bool clicked = ImGui::Checkbox((fullscreen.Text + "##FullscreenCheckBox").c_str(), &checked);
  // Checkbox has already flipped the local value on a click, so the accelerator counts only
  // without one; otherwise the two would cancel out.
  if (!clicked && FullscreenCheckBox.Enabled && AcceleratorPressed(fullscreen)) checked = !checked;
  FullscreenCheckBox.SetChecked(checked);  // the click handler runs only on a change
  const ImGuiStyle& style = ImGui::GetStyle();
  // The label starts to the right of the square box, which is one frame height wide, plus the
  // inner spacing.
  UnderlineAccelerator(fullscreen,
                       ImGui::GetItemRectMin().x + ImGui::GetFrameHeight() + style.ItemInnerSpacing.x,
                       ImGui::GetItemRectMin().y + style.FramePadding.y);
  if (!FullscreenCheckBox.Enabled) ImGui::EndDisabled();

  // Draws one button and stores its modal result when it is clicked or its accelerator is pressed.
  // ImGui centres the label, so the underline starts at half the spare width: a text 31 wide on
  // the 81 wide button begins 25 from its left edge.
  auto button = [&](const TButton& b, float x) {
    const TCaption caption = ParseCaption(b.Caption);
    ImGui::SetCursorPos(ImVec2(x, 128));
    if (ImGui::Button((caption.Text + "##" + b.Caption).c_str(), ImVec2(81, 33)) ||
        AcceleratorPressed(caption))
      result = b.ModalResult;
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 size = ImGui::GetItemRectSize();
    const ImVec2 text = ImGui::CalcTextSize(caption.Text.c_str());
    UnderlineAccelerator(caption, min.x + (size.x - text.x) / 2, min.y + (size.y - text.y) / 2);
  };
  // Later checks overwrite result: Close wins over OK in the same frame, and Enter below wins over
  // both.
  button(OKBitBtn, 8);
  button(CloseBitBtn, 96);
  // OK is the default button; no button answers Escape.
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
      ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false))
    result = OKBitBtn.ModalResult;
  return result;
}

}  // namespace halvane
