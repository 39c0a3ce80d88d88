// Components: owner-managed lifetime, loading and design states, and removal
// notifications between components that asked for them.
#pragma once

#include <functional>
#include <vector>

namespace halvane {

// A handler without arguments (window destroyed, timer due).
using TNotifyEvent = std::function<void()>;

enum class TOperation { Insert, Remove };

class TComponent {
 public:
  explicit TComponent(TComponent* owner);
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  const std::vector<TComponent*>& Components() const { return components_; }

  bool Loading() const { return loading_; }
  bool Designing() const { return designing_; }
  void SetLoading(bool value) { loading_ = value; }
  void SetDesigning(bool value) { designing_ = value; }

  // Called once after a form loader has set every property.
  virtual void Loaded() { loading_ = false; }

  // other gets Notification(this, Remove) when this component is destroyed.
  void FreeNotification(TComponent* other);
  void RemoveFreeNotification(TComponent* other);

 protected:
  virtual void Notification(TComponent* component, TOperation operation);

 private:
  void InsertComponent(TComponent* child);
  void RemoveComponent(TComponent* child);

  TComponent* owner_;
  std::vector<TComponent*> components_;  // owned: destroyed with this one
  std::vector<TComponent*> freeNotifies_;
  bool loading_ = false;
  bool designing_ = false;
};

}  // namespace halvane
