#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/GLTimer.h"
#include "render/Application.h"
#include "render/Component.h"

namespace halvane::test {
namespace {

// A component that records what happens to it in a shared log. A component
// being freed has already left its derived part when the others hear of it,
// so the names are kept outside the objects.
std::map<const TComponent*, std::string> names;

class Recorder : public TComponent {
 public:
  Recorder(TComponent* owner, std::string name, std::vector<std::string>& log)
      : TComponent(owner), log_(log) {
    names[this] = std::move(name);
  }
  ~Recorder() override { log_.push_back("free " + names[this]); }

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    if (operation == TOperation::Remove) log_.push_back(names[this] + " told of " + names[component]);
  }

 private:
  std::vector<std::string>& log_;
};

TEST(ComponentTest, OwnerFreesItsComponentsNewestFirstAndRemovalNotificationsReachWhoAsked) {
  std::vector<std::string> log;
  auto* form = new Recorder(nullptr, "form", log);
  auto* a = new Recorder(form, "a", log);
  auto* b = new Recorder(form, "b", log);
  auto* watcher = new Recorder(nullptr, "watcher", log);
  a->FreeNotification(watcher);
  EXPECT_EQ(form->Components().size(), 2u);
  delete b;  // a component freed early leaves its owner's list
  EXPECT_EQ(form->Components().size(), 1u);
  delete form;
  // The form's own part goes first, then its components, newest first, each
  // telling whoever asked.
  EXPECT_EQ(log, (std::vector<std::string>{"free b", "free form", "free a", "watcher told of a"}));
  // The watcher asked about a only; a is gone, so freeing the watcher tells nobody.
  delete watcher;
  EXPECT_EQ(log.back(), "free watcher");
}

TEST(ComponentTest, EitherSideOfARemovalNotificationMayGoFirst) {
  std::vector<std::string> log;
  auto* a = new Recorder(nullptr, "a", log);
  auto* b = new Recorder(nullptr, "b", log);
  a->FreeNotification(b);
  delete b;  // b goes first: a is told, and nothing dangles
  delete a;
  EXPECT_EQ(log, (std::vector<std::string>{"free b", "a told of b", "free a"}));
}

TEST(ComponentTest, ATimerBeingLoadedStartsOnlyWhenLoaded) {
  Application().SetActive(true);
  TGLTimer timer(nullptr);
  timer.SetLoading(true);
  timer.SetEnabled(false);
  timer.SetEnabled(true);  // while loading, Loaded takes over
  EXPECT_FALSE(timer.Running());
  timer.Loaded();
  EXPECT_FALSE(timer.Loading());
  EXPECT_TRUE(timer.Running());
  timer.SetEnabled(false);
}

TEST(ComponentTest, ADesignTimeTimerNeverStarts) {
  TGLTimer timer(nullptr);
  timer.SetDesigning(true);
  timer.Loaded();
  EXPECT_FALSE(timer.Running());
}

}  // namespace
}  // namespace halvane::test
