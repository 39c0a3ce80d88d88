/*
 * Queues hand-built SDL key and button events, lets ProcessMessages drain them in one go, and
 * checks the shift state passed to the mouse handlers of a stand-alone main form.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/Application.h"
#include "render/Window.h"

namespace halvane::test {
namespace {

SDL_Event KeyEvent(Uint32 type, SDL_Keycode sym, Uint16 mod) {
  SDL_Event event{};
  event.type = type;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.sym = sym;
  event.key.keysym.mod = mod;
  return event;
}

// SDL's button event has no modifier field, so a Shift state can only reach the handler from
// elsewhere.
SDL_Event ButtonEvent(Uint32 type, Uint8 button) {
  SDL_Event event{};
  event.type = type;
  event.button.button = button;
  event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  return event;
}

// A Shift held around a click reaches the click's handler even when the whole gesture, Shift's release
// included, is queued before the loop gets to it, as it is on a busy machine.
TEST(ApplicationEventsTest, MouseHandlersSeeTheModifiersOfTheirPlaceInTheQueue) {
  std::string error;
  ASSERT_TRUE(Application().Initialize(&error)) << error;
  TWindow window(nullptr);
  TWindow* previous = Application().MainForm();
  Application().SetMainForm(&window);
  std::vector<TShiftState> seen;
  window.OnMouseDown = [&](TMouseButton, TShiftState shift) { seen.push_back(shift); };
  window.OnMouseUp = [&](TMouseButton, TShiftState shift) { seen.push_back(shift); };

  // SDL_PushEvent only queues an event and leaves SDL's own keyboard state alone, so the two Shift
  // events in this list are the handlers' only source for Shift.
  SDL_Event events[] = {
      KeyEvent(SDL_KEYDOWN, SDLK_LSHIFT, KMOD_LSHIFT),   ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT),
      ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT),   KeyEvent(SDL_KEYUP, SDLK_LSHIFT, KMOD_NONE),
      ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT),
  };
  for (SDL_Event& event : events) ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  Application().ProcessMessages();
  Application().SetMainForm(previous);

  // An exact count is asserted first because the indexing below needs three entries: press and
  // release with Shift, then a press without it.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NE(seen[0] & ssShift, 0) << "the press, with Shift held";
  EXPECT_NE(seen[1] & ssShift, 0) << "the release, with Shift still held";
  EXPECT_EQ(seen[2] & ssShift, 0) << "the press after Shift was let go";
}

}  // namespace
}  // namespace halvane::test
