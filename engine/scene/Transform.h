#pragma once
// Position, rotation and scale of a scene object, and its place in the object tree.
//
// Axis convention, used by every module: Y is up, +Z is forward, +X is right (a left-handed frame).
// Rotations are unit quaternions; Euler angles are in degrees and applied Z, then X, then Y, so a
// positive yaw turns forward towards right and a positive pitch turns forward downwards.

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
  glm::vec3 position() const;
  void SetPosition(const glm::vec3& p);
  glm::quat rotation() const;
  void SetRotation(const glm::quat& q);
  glm::vec3 eulerAngles() const;
  void SetEulerAngles(const glm::vec3& degrees);
  glm::vec3 lossyScale() const;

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

 private:
  // Logs and answers false when a value to be stored is not finite.
  bool Accept(bool finite, const char* what) const;
  friend class GameObject;
  friend class Runtime;
  friend class SceneBuilder;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace eng
