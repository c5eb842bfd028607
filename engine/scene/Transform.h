#pragma once
// Position, rotation and scale of a scene object, and its place in the object tree.
//
// Axis convention, used by every module: Y is up, +Z is forward, +X is right (a left-handed frame).
// Rotations are unit quaternions; Euler angles are in degrees and applied Z, then X, then Y, so a
// positive yaw turns forward towards right and a positive pitch turns forward downwards.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/scene/Component.h"

namespace eng {

// Setters refuse values that are not finite (NaN or infinite) with a log line and keep the old
// value: one bad vector would otherwise spread into physics, rendering and every synchronised copy.
class Transform final : public Component {
 public:
  // World space.
  glm::vec3 position() const {
    Refresh();
    return worldPosition_;
  }
  void SetPosition(const glm::vec3& p);
  glm::quat rotation() const {
    Refresh();
    return worldRotation_;
  }
  void SetRotation(const glm::quat& q);
  glm::vec3 eulerAngles() const;
  void SetEulerAngles(const glm::vec3& degrees);
  glm::vec3 lossyScale() const {
    Refresh();
    return worldScale_;
  }

  // Parent space.
  const glm::vec3& localPosition() const { return localPosition_; }
  void SetLocalPosition(const glm::vec3& p);
  const glm::quat& localRotation() const { return localRotation_; }
  void SetLocalRotation(const glm::quat& q);
  glm::vec3 localEulerAngles() const;
  void SetLocalEulerAngles(const glm::vec3& degrees);
  const glm::vec3& localScale() const { return localScale_; }
  void SetLocalScale(const glm::vec3& s);
  void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);

  glm::vec3 forward() const;
  glm::vec3 right() const;
  glm::vec3 up() const;
  void SetForward(const glm::vec3& dir);

  glm::mat4 localToWorldMatrix() const;
  glm::mat4 worldToLocalMatrix() const;
  glm::vec3 TransformPoint(const glm::vec3& p) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
  glm::vec3 TransformDirection(const glm::vec3& d) const;
  glm::vec3 InverseTransformDirection(const glm::vec3& d) const;

  void Translate(const glm::vec3& delta, bool worldSpace = false);
  void Rotate(const glm::vec3& eulerDegrees, bool worldSpace = false);
  void RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);
  void LookAt(const glm::vec3& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0));

  // Tree. Re-parenting keeps the world pose unless asked otherwise; a cycle is refused.
  Transform* parent() const { return parent_; }
  bool SetParent(Transform* newParent, bool worldPositionStays = true);
  Transform& root();
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  // A descendant by a "/"-separated path of names, e.g. "Body/Head".
  Transform* Find(const std::string& path) const;
  bool IsChildOf(const Transform& other) const;
  void DetachChildren();

  // Changes whenever the world pose (position, rotation or scale) may have changed: a local change
  // here or above, or a new parent. Whoever copies the pose elsewhere (physics) keeps the number it
  // saw and reads the pose again only when it differs. Setting a value equal to the one held is no change.
  uint32_t worldVersion() const {
    Refresh();
    return worldVersion_;
  }

 private:
  // Logs and answers false when a value to be stored is not finite.
  bool Accept(bool finite, const char* what) const;
  // The local pose or the parent changed: the world pose of this transform and of everything under
  // it must be worked out again. A stale transform's subtree is stale already, so this stops there.
  void Changed();
  // Works out the world pose if it is stale (the parent's first: a fresh transform never sits
  // under a stale one).
  void Refresh() const {
    if (stale_) Recompute();
  }
  void Recompute() const;
  friend class GameObject;
  friend class Runtime;
  friend class SceneBuilder;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  // The world pose, worked out on demand with the same arithmetic as walking up the tree each time.
  mutable glm::vec3 worldPosition_{0.0f};
  mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable glm::vec3 worldScale_{1.0f};
  mutable bool stale_ = true;
  uint32_t worldVersion_ = 0;
};

}  // namespace eng
