/*
 * Keeps local pose values as the truth and derives the world pose from them on demand. World-space
 * setters convert their input through the parent into local values, and a real change marks this
 * transform and its subtree stale through Changed. The next world read runs Recompute, which
 * freshens the ancestors first. Code that writes a local field directly must make sure the
 * transform is marked stale, or readers keep the old world pose.
 */
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/runtime/MathUtil.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"

namespace eng {

namespace {
bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const glm::quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
}  // namespace

bool Transform::Accept(bool finite, const char* what) const {
  if (!finite) {
    gameObject().runtime().log().Warning(std::string("transform: refused a non-finite ") + what + " for \"" +
                                         gameObject().name + "\"");
  }
  return finite;
}

void Transform::Changed() {
  if (stale_) return;
  stale_ = true;
  // Several changes between two reads raise the number once. That is enough, because
  // worldVersion() refreshes first, so the next change after a read gets past the stale check and
  // counts again.
  ++worldVersion_;
  for (Transform* c : children_) c->Changed();
}

void Transform::Recompute() const {
  if (parent_) {
    // Needed before the parent's cached worldRotation_ and worldScale_ are read directly below;
    // TransformPoint works from local values and does not depend on the cache.
    parent_->Refresh();
    worldPosition_ = parent_->TransformPoint(localPosition_);
    worldRotation_ = parent_->worldRotation_ * localRotation_;
    worldScale_ = parent_->worldScale_ * localScale_;
  } else {
    worldPosition_ = localPosition_;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  stale_ = false;
}

namespace {
// Stores a new local value; true when it differs from the old one.
template <class T>
bool Store(T& field, const T& value) {
  // The comparison is exact. Setting an equal value leaves the subtree fresh and the version
  // unchanged, which spares those who copy the pose.
  if (field == value) return false;
  field = value;
  return true;
}
}  // namespace

void Transform::SetPosition(const glm::vec3& p) {
  if (Accept(Finite(p), "position") && Store(localPosition_, parent_ ? parent_->InverseTransformPoint(p) : p)) {
    Changed();
  }
}

void Transform::SetLocalPosition(const glm::vec3& p) {
  if (Accept(Finite(p), "local position") && Store(localPosition_, p)) Changed();
}

void Transform::SetLocalScale(const glm::vec3& s) {
  if (Accept(Finite(s), "scale") && Store(localScale_, s)) Changed();
}

void Transform::SetRotation(const glm::quat& q) {
  if (!Accept(Finite(q), "rotation")) return;
  glm::quat world = glm::normalize(q);
  // The parent's rotation is taken off on the left, since world = parent * local. Normalising
  // again keeps rounding from building up in the stored quaternion.
  if (Store(localRotation_, parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : world)) Changed();
}

glm::vec3 Transform::eulerAngles() const { return math::ToEuler(rotation()); }
void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(math::Euler(degrees)); }

void Transform::SetLocalRotation(const glm::quat& q) {
  if (Accept(Finite(q), "local rotation") && Store(localRotation_, glm::normalize(q))) Changed();
}
glm::vec3 Transform::localEulerAngles() const { return math::ToEuler(localRotation_); }
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
  // The angles are checked here because this path stores directly and does not pass through
  // SetRotation.
  if (Accept(Finite(degrees), "rotation") && Store(localRotation_, math::Euler(degrees))) Changed();
}

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
  // All or nothing: half a pose is as wrong as a NaN one.
  if (!Accept(Finite(p) && Finite(q), "pose")) return;
  // Either order gives the same result: both setters convert through the parent alone, not through
  // this transform's other values.
  SetPosition(p);
  SetRotation(q);
}

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }
void Transform::SetForward(const glm::vec3& dir) { SetRotation(math::LookRotation(dir)); }

glm::mat4 Transform::localToWorldMatrix() const {
  glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                    glm::scale(glm::mat4(1.0f), localScale_);
  return parent_ ? parent_->localToWorldMatrix() * local : local;
}

glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

// Scale, then rotate, then move, at each level up to the root. With scale 2, a yaw of 90 degrees
// and position (5, 0, 0), the point (0, 0, 1) becomes (0, 0, 2), then (2, 0, 0), then (7, 0, 0).
glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
  glm::vec3 local = localRotation_ * (localScale_ * p) + localPosition_;
  return parent_ ? parent_->TransformPoint(local) : local;
}

// Undoes TransformPoint in reverse order, so the outermost ancestor is undone first and this
// transform's own scale last.
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
  glm::vec3 inParent = parent_ ? parent_->InverseTransformPoint(p) : p;
  glm::vec3 unrotated = glm::inverse(localRotation_) * (inParent - localPosition_);
  return math::SafeDivide(unrotated, localScale_);
}

// Directions are only rotated; scale and position do not affect them, so their length is kept.
glm::vec3 Transform::TransformDirection(const glm::vec3& d) const { return rotation() * d; }
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& d) const {
  return glm::inverse(rotation()) * d;
}

void Transform::Translate(const glm::vec3& delta, bool worldSpace) {
  SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(const glm::vec3& eulerDegrees, bool worldSpace) {
  glm::quat q = math::Euler(eulerDegrees);
  // A world turn multiplies on the left of the world rotation, a local one on the right of the
  // local rotation, about the object's own axes.
  if (worldSpace) {
    SetRotation(q * rotation());
  } else if (Store(localRotation_, glm::normalize(localRotation_ * q))) {
    Changed();
  }
}

void Transform::RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees) {
  // An axis of almost no length cannot be normalised, so the pose is left as it is.
  if (glm::length(axis) < 1e-12f) return;
  glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
  // The offset from the point is turned, then the facing by the same amount: 90 degrees about Y
  // around the origin takes (0, 0, 1) to (1, 0, 0).
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
  glm::vec3 dir = target - position();
  if (glm::length(dir) < 1e-12f) return;
  SetRotation(math::LookRotation(dir, worldUp));
}

bool Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return true;
  // The walk begins at newParent itself, so parenting a transform to itself is refused as well as
  // to a descendant.
  for (Transform* t = newParent; t; t = t->parent_) {
    if (t == this) return false;
  }
  // Read before the links change; afterwards these getters would answer for the new parent.
  // Reading also makes this transform fresh, so Changed() below is sure to reach the subtree.
  glm::vec3 worldPos = position();
  glm::quat worldRot = rotation();
  glm::vec3 worldScale = lossyScale();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  // Under the new parent the old world pose means nothing, whatever the local values are.
  Changed();
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    // Written without Changed(): the transform is still stale from the call above, as the two
    // setters read only the parent's pose. A world scale of 2 under a parent of 4 is stored as
    // 0.5.
    localScale_ = parent_ ? math::SafeDivide(worldScale, parent_->lossyScale()) : worldScale;
  }
  gameObject().RefreshActiveInHierarchy();
  return true;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  // Removed first, so index counts places among the other siblings: moving A to 1 in A, B, C gives
  // B, A, C. An index beyond the end is clamped to last place.
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

// Empty parts are skipped, so "/Body//Head/" equals "Body/Head" and an empty path gives this
// transform. Each step takes the first child of that name and does not go back to try a later
// namesake.
Transform* Transform::Find(const std::string& path) const {
  const Transform* at = this;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!part.empty()) {
      const Transform* next = nullptr;
      for (Transform* c : at->children_) {
        if (c->gameObject().name == part) {
          next = c;
          break;
        }
      }
      if (!next) return nullptr;
      at = next;
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<Transform*>(at);
}

// A transform counts as a child of itself here.
bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_) {
    if (t == &other) return true;
  }
  return false;
}

void Transform::DetachChildren() {
  // SetParent removes each child from children_, so the loop must run over a copy.
  auto copy = children_;
  for (Transform* c : copy) c->SetParent(nullptr);
}

}  // namespace eng
