// Owner-managed lifetime and removal notifications of TComponent.
#include "render/Component.h"

#include <algorithm>

namespace halvane {

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_ != nullptr) owner_->InsertComponent(this);
}

TComponent::~TComponent() {
  // Tell everyone who asked, then free the owned components, newest first.
  const std::vector<TComponent*> notify = freeNotifies_;
  // Emptied before the loop, which walks the copy, so a Notification that calls
  // RemoveFreeNotification on this component leaves the iteration intact.
  freeNotifies_.clear();
  for (TComponent* other : notify) {
    // Without this, other's destructor would later call into a component already freed.
    auto& back = other->freeNotifies_;
    back.erase(std::remove(back.begin(), back.end(), this), back.end());
    // Derived destructors have already run, so the receiver can compare the pointer but not use it
    // as its derived type.
    other->Notification(this, TOperation::Remove);
  }
  while (!components_.empty()) {
    TComponent* child = components_.back();
    components_.pop_back();
    // With no owner, the child's destructor skips RemoveComponent; children added as A, B, C go C,
    // B, A.
    child->owner_ = nullptr;
    delete child;
  }
  // Deleted directly, a component leaves its owner's list here, so the owner won't delete it
  // again.
  if (owner_ != nullptr) owner_->RemoveComponent(this);
}

void TComponent::FreeNotification(TComponent* other) {
  if (other == nullptr || other == this) return;
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), other) == freeNotifies_.end()) {
    freeNotifies_.push_back(other);
    other->freeNotifies_.push_back(this);  // both directions, as either may go first
  }
}

// Cuts both directions, whichever side asked; other must not be null.
void TComponent::RemoveFreeNotification(TComponent* other) {
  freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), other), freeNotifies_.end());
  auto& back = other->freeNotifies_;
  back.erase(std::remove(back.begin(), back.end(), this), back.end());
}

void TComponent::Notification(TComponent*, TOperation) {}

void TComponent::InsertComponent(TComponent* child) {
  components_.push_back(child);
}

void TComponent::RemoveComponent(TComponent* child) {
  components_.erase(std::remove(components_.begin(), components_.end(), child), components_.end());
}

}  // namespace halvane
