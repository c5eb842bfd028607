/*
 * Scalar, vector and rotation helpers that keep no state between calls. Angles enter and leave in
 * degrees and turn into radians only around the glm and standard trigonometry calls. The functions
 * that build a rotation from directions run them through Normalized first and answer with the
 * identity rotation when nothing is left, so a zero vector does not become NaN.
 */
#include "engine/runtime/MathUtil.h"

#include <algorithm>
#include <cmath>

namespace eng::math {

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

float InverseLerp(float a, float b, float v) {
  if (a == b) return 0.0f;
  return Clamp01((v - a) / (b - a));
}

float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

float Repeat(float t, float length) {
  if (length == 0.0f) return 0.0f;
  // Floor, unlike a plain remainder, wraps negative input upwards: Repeat(-30, 360) takes
  // floor(-0.083) = -1 and returns 330.
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float DeltaAngle(float current, float target) {
  // The wrap lands in [0, 360], and anything past a half turn is taken the short way back: from 10
  // to 350 gives 340, then -20.
  float d = Repeat(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

bool Approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-7f);
}

glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * Clamp01(t); }

glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDelta) {
  glm::vec3 d = target - current;
  float len = glm::length(d);
  if (len <= maxDelta || len < kEpsilon) return target;
  return current + d / len * maxDelta;
}

glm::vec3 ClampMagnitude(const glm::vec3& v, float maxLength) {
  float len = glm::length(v);
  return len > maxLength && len > 0.0f ? v / len * maxLength : v;
}

glm::vec3 Normalized(const glm::vec3& v) {
  float len = glm::length(v);
  return len > 1e-5f ? v / len : glm::vec3(0.0f);
}

float Angle(const glm::vec3& from, const glm::vec3& to) {
  float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
  if (denom < 1e-15f) return 0.0f;
  float c = Clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
  return glm::degrees(std::acos(c));
}

glm::vec3 SafeDivide(const glm::vec3& a, const glm::vec3& b) {
  auto div = [](float x, float y) { return std::fabs(y) < 1e-12f ? 0.0f : x / y; };
  return {div(a.x, b.x), div(a.y, b.y), div(a.z, b.z)};
}

bool IsFinite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

glm::quat Euler(const glm::vec3& d) {
  glm::quat qy = glm::angleAxis(glm::radians(d.y), glm::vec3(0, 1, 0));
  glm::quat qx = glm::angleAxis(glm::radians(d.x), glm::vec3(1, 0, 0));
  glm::quat qz = glm::angleAxis(glm::radians(d.z), glm::vec3(0, 0, 1));
  // Acting on a vector, the turn about z comes first, then x, then y; ToEuler takes rotations
  // apart in the same order.
  return glm::normalize(qy * qx * qz);
}

glm::quat Euler(float x, float y, float z) { return Euler(glm::vec3(x, y, z)); }

static float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0.0f) r += 360.0f;
  // A tiny negative angle plus 360 can round to 360 itself, so values within 0.0001 of a full turn
  // are reported as 0.
  if (r >= 360.0f - 1e-4f) r = 0.0f;
  return r;
}

glm::vec3 ToEuler(const glm::quat& q) {
  glm::vec3 f = q * glm::vec3(0, 0, 1);
  glm::vec3 r = q * glm::vec3(1, 0, 0);
  glm::vec3 u = q * glm::vec3(0, 1, 0);
  float x = std::asin(Clamp(-f.y, -1.0f, 1.0f));
  float y, z;
  // Near a pitch of 90 degrees up or down, turning about y and about z have the same effect, so
  // the whole turn is given to y and z is set to 0.
  if (std::cos(x) > 1e-4f) {
    y = std::atan2(f.x, f.z);
    z = std::atan2(r.y, u.y);
  } else {
    y = std::atan2(-r.z, r.x);
    z = 0.0f;
  }
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

glm::quat AngleAxis(float degrees, const glm::vec3& axis) {
  glm::vec3 a = Normalized(axis);
  if (a == glm::vec3(0.0f)) return glm::quat(1, 0, 0, 0);
  return glm::angleAxis(glm::radians(degrees), a);
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
  glm::vec3 f = Normalized(forward);
  if (f == glm::vec3(0.0f)) return glm::quat(1, 0, 0, 0);
  glm::vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-5f) {
    // Looking straight along `up`: any right vector perpendicular to forward will do.
    r = glm::cross(std::fabs(f.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1), f);
    r = glm::cross(f, r);
  }
  r = glm::normalize(r);
  glm::vec3 u = glm::cross(f, r);
  return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to) {
  glm::vec3 a = Normalized(from), b = Normalized(to);
  if (a == glm::vec3(0.0f) || b == glm::vec3(0.0f)) return glm::quat(1, 0, 0, 0);
  float d = glm::dot(a, b);
  if (d > 0.999999f) return glm::quat(1, 0, 0, 0);
  // For opposite vectors the cross product vanishes and gives no axis, so a half turn about some
  // axis perpendicular to `a` is used.
  if (d < -0.999999f) {
    glm::vec3 axis = glm::cross(glm::vec3(1, 0, 0), a);
    if (glm::length(axis) < 1e-5f) axis = glm::cross(glm::vec3(0, 1, 0), a);
    return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
  }
  // This is the half-angle quaternion before scaling: at 90 degrees w is 1 and the vector part has
  // length 1, which normalize turns into w = 0.707, the cosine of 45 degrees.
  return glm::normalize(glm::quat(1.0f + d, glm::cross(a, b)));
}

glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t) {
  return glm::normalize(glm::slerp(a, b, Clamp01(t)));
}

float Angle(const glm::quat& a, const glm::quat& b) {
  // A quaternion and its negative are the same rotation, so the sign of the dot product is
  // dropped.
  float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
  return glm::degrees(2.0f * std::acos(std::min(d, 1.0f)));
}

glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle < 1e-4f) return to;
  return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

}  // namespace eng::math
