/*
 * Stores placement relative to the parent and derives world placement by walking up the parent
 * chain. World setters convert their argument into the parent's space and pass it to the local
 * setters, which log an error and keep the old value when given a non-finite one. An accepted
 * placement change stamps the transform from one shared counter. The cached matrices and rotation
 * are recomputed on the next read after the highest stamp on the chain has changed, so moving a
 * parent does no work on its children.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {

namespace {
unsigned long long gTransformClock = 0;

bool Finite(Vector3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(Quaternion q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
}  // namespace

void Transform::Touch() {
  version_ = ++gTransformClock;
}

// The maximum works because stamps come from one counter: with the parent at 4 and the child at 7
// this gives 7, and moving the parent stamps it 8, so the child now reads 8. Counters per object
// could hide the parent's change behind the child's 7.
unsigned long long Transform::version() const {
  unsigned long long v = version_;
  for (const Transform* p = parent_; p; p = p->parent_) v = std::max(v, p->version_);
  return v;
}

void Transform::SetLocalPosition(Vector3 p) {
  if (!Finite(p)) {
    Log::Error("Transform position must be finite on " + owner_->name);
    return;
  }
  localPosition_ = p;
  Touch();
}

void Transform::SetLocalRotation(Quaternion q) {
  if (!Finite(q)) {
    Log::Error("Transform rotation must be finite on " + owner_->name);
    return;
  }
  localRotation_ = q.Normalized();
  Touch();
}

void Transform::SetLocalScale(Vector3 s) {
  if (!Finite(s)) {
    Log::Error("Transform scale must be finite on " + owner_->name);
    return;
  }
  localScale_ = s;
  Touch();
}

Vector3 Transform::position() const {
  return parent_ ? parent_->localToWorldMatrix().MultiplyPoint(localPosition_) : localPosition_;
}

Quaternion Transform::rotation() const {
  if (!parent_) return localRotation_;
  const unsigned long long v = version();
  if (v != rotationVersion_) {
    rotation_ = (parent_->rotation() * localRotation_).Normalized();
    rotationVersion_ = v;
  }
  return rotation_;
}

// Multiplies scales axis by axis and ignores rotation, so under a rotated, unevenly scaled parent
// it only approximates what the matrix does.
Vector3 Transform::lossyScale() const {
  return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::SetPosition(Vector3 p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quaternion q) {
  SetLocalRotation(parent_ ? parent_->rotation().Inverse() * q : q);
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
  SetPosition(p);
  SetRotation(q);
}

Matrix4x4 Transform::localToWorldMatrix() const {
  const unsigned long long v = version();
  if (v != matrixVersion_) {
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    matrix_ = parent_ ? parent_->localToWorldMatrix() * local : local;
    matrixVersion_ = v;
  }
  return matrix_;
}

Matrix4x4 Transform::worldToLocalMatrix() const {
  const unsigned long long v = version();
  if (v != inverseVersion_) {
    inverse_ = localToWorldMatrix().Inverse();
    inverseVersion_ = v;
  }
  return inverse_;
}

void Transform::Translate(Vector3 delta, Space relativeTo) {
  SetPosition(position() + (relativeTo == Space::Self ? rotation() * delta : delta));
}

void Transform::Rotate(Vector3 eulerDegrees, Space relativeTo) {
  Quaternion r = Quaternion::Euler(eulerDegrees);
  if (relativeTo == Space::Self) {
    SetLocalRotation(localRotation_ * r);
  } else {
    SetRotation(r * rotation());
  }
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
  Quaternion r = Quaternion::AngleAxis(degrees, axis);
  SetPosition(point + r * (position() - point));
  SetRotation(r * rotation());
}

void Transform::LookAt(Vector3 worldTarget, Vector3 worldUp) {
  Vector3 dir = worldTarget - position();
  if (dir.SqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(dir, worldUp));
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// The walk starts at the object itself, so it counts as its own child; SetParent relies on this to
// refuse parenting an object to itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

Transform* Transform::Find(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (Transform* c : children_) {
    // A name match does not end the search: with two children named "a", the path "a/b" is tried
    // in the second when the first has no "b".
    if (c->owner_->name != head) continue;
    if (slash == std::string_view::npos) return c;
    if (Transform* deeper = c->Find(path.substr(slash + 1))) return deeper;
  }
  return nullptr;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) {
    Scene* s = owner_->scene();
    if (!s) return 0;
    const auto& roots = s->GetRootGameObjects();
    auto it = std::find(roots.begin(), roots.end(), owner_);
    return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
  }
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;  // root order follows creation
  auto& siblings = parent_->children_;
  siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  // Clamped after the erase, so index is the final place: moving A to 1 in A, B, C leaves B, C and
  // gives B, A, C. An index equal to the remaining size appends.
  index = std::clamp(index, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + index, this);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  if (newParent && newParent->IsChildOf(*this)) {
    Log::Error("SetParent refused: " + newParent->owner_->name + " is inside " + owner_->name);
    return;
  }
  // Read before Reparent, because these getters walk the current parent chain.
  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  Vector3 worldScale = lossyScale();
  owner_->Reparent(newParent);
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    if (parent_) {
      Vector3 ps = parent_->lossyScale();
      // World scale 2 under a parent scale of 4 becomes local 0.5; an axis where the parent is
      // nearly 0 keeps the world figure instead of dividing.
      auto safe = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : a; };
      localScale_ = {safe(worldScale.x, ps.x), safe(worldScale.y, ps.y), safe(worldScale.z, ps.z)};
    } else {
      localScale_ = worldScale;
    }
  }
  // Covers the direct writes to localScale_ and the change of chain itself: if this object's own
  // stamp were the highest under both parents, version() would stay the same and the caches would
  // keep the old placement.
  Touch();
}

}  // namespace engine
