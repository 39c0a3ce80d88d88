/*
 * Runs a modal ImGui window with its own GL context and event loop, and reads and draws captions
 * with keyboard accelerators. ShowImGuiModal blocks its caller, drains the event queue, then draws
 * a frame through drawContents until a result arrives. ParseCaption turns a marked caption into
 * plain text and a letter position, which AcceleratorPressed and UnderlineAccelerator use inside
 * that frame. Those two need a current ImGui context, so they work only while a frame is being
 * drawn.
 */
#include "render/ImGuiDialog.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <GL/gl.h>

#include "math/TextCase.h"

namespace halvane {

int ShowImGuiModal(const std::string& caption, int clientWidth, int clientHeight,
                   const std::function<int()>& drawContents) {
  // GL attributes are global in SDL; without the reset the dialog would inherit those set for
  // another window.
  SDL_GL_ResetAttributes();
  SDL_Window* window = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        clientWidth, clientHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  if (window == nullptr) return mrCancel;
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == nullptr) {
    SDL_DestroyWindow(window);
    return mrCancel;
  }
  SDL_GL_MakeCurrent(window, context);
  SDL_GL_SetSwapInterval(1);
  SDL_RaiseWindow(window);
  SDL_SetWindowInputFocus(window);

  IMGUI_CHECKVERSION();
  ImGuiContext* imgui = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the dialog keeps no settings file
  ImGui::StyleColorsClassic();
  ImGui_ImplSDL2_InitForOpenGL(window, context);
  ImGui_ImplOpenGL2_Init();

  int result = mrNone;
  const Uint32 windowId = SDL_GetWindowID(window);
  while (result == mrNone) {
    SDL_Event event;
    // Wait briefly so that an idle dialog does not spin the processor.
    if (SDL_WaitEventTimeout(&event, 50) != 0) {
      do {
        ImGui_ImplSDL2_ProcessEvent(&event);
        // The queue is shared by all windows, so a close request counts only when it carries this
        // window's id, while a quit request always cancels.
        if (event.type == SDL_QUIT ||
            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE &&
             event.window.windowID == windowId))
          result = mrCancel;
      } while (SDL_PollEvent(&event) != 0);
    }
    // Leaves before drawing, as drawContents would overwrite the cancel result.
    if (result != mrNone) break;
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("##dialog", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
    // A final result still lets this frame be finished and shown before the loop ends.
    result = drawContents();
    ImGui::End();
    ImGui::Render();
    glViewport(0, 0, static_cast<int>(io.DisplaySize.x), static_cast<int>(io.DisplaySize.y));
    glClearColor(0.83f, 0.82f, 0.78f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    SDL_GL_SwapWindow(window);
  }

  // The back ends go first, while the ImGui context and the GL context they use still exist.
  ImGui_ImplOpenGL2_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(imgui);
  SDL_GL_MakeCurrent(window, nullptr);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  // What the dialog's window left in the queue is not for the main window.
  SDL_PumpEvents();
  // The range takes in key presses, key releases and text events, such as the Enter that closed
  // the dialog. Other events stay queued.
  SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
  return result;
}

TCaption ParseCaption(std::string_view caption) {
  TCaption parsed;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    // "E&xit" gives the text "Exit", accelerator X and index 1. Only the first marked letter
    // counts; later single marks are just dropped. An ampersand at the very end has nothing to
    // mark and stays in the text.
    if (caption[i] == '&' && i + 1 < caption.size()) {
      ++i;
      if (caption[i] != '&' && parsed.Accelerator == 0) {
        parsed.Accelerator = UpperAscii(caption[i]);
        parsed.AcceleratorIndex = parsed.Text.size();
      }
    }
    parsed.Text += caption[i];
  }
  return parsed;
}

bool AcceleratorPressed(const TCaption& caption) {
  const char letter = caption.Accelerator;
  if (letter < 'A' || letter > 'Z' || !ImGui::GetIO().KeyAlt) return false;
  // The SDL back end files keys under their scan codes; the letter is looked
  // up on the keyboard layout in use.
  const SDL_Scancode key = SDL_GetScancodeFromKey(SDLK_a + (letter - 'A'));
  // The false turns off key repeat, so holding the key answers once.
  return key != SDL_SCANCODE_UNKNOWN && ImGui::IsKeyPressed(key, false);
}

void UnderlineAccelerator(const TCaption& caption, float x, float y) {
  // Without an accelerator the index is npos, which also ends here.
  if (caption.AcceleratorIndex >= caption.Text.size()) return;
  const char* text = caption.Text.c_str();
  // The line runs between the widths of the text before the letter and up to its end, so it fits
  // proportional fonts.
  const float left = x + ImGui::CalcTextSize(text, text + caption.AcceleratorIndex).x;
  const float right = x + ImGui::CalcTextSize(text, text + caption.AcceleratorIndex + 1).x;
  const float baseline = y + ImGui::GetFontSize();
  ImGui::GetWindowDrawList()->AddLine(ImVec2(left, baseline), ImVec2(right, baseline),
                                      ImGui::GetColorU32(ImGuiCol_Text));
}

}  // namespace halvane
