#pragma once
// Math helpers with the engine's meanings: angles in degrees, interpolation factors clamped to [0, 1]
// (callers pass factors such as 300 * deltaTime and expect to land on the target, not overshoot).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng::math {

constexpr float kEpsilon = 1e-6f;

float Clamp(float v, float lo, float hi);
int Clamp(int v, int lo, int hi);
float Clamp01(float v);
float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
float InverseLerp(float a, float b, float v);
float MoveTowards(float current, float target, float maxDelta);
float Repeat(float t, float length);
float DeltaAngle(float current, float target);
float LerpAngle(float a, float b, float t);
bool Approximately(float a, float b);

glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t);
glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDelta);
glm::vec3 ClampMagnitude(const glm::vec3& v, float maxLength);
// A unit vector, or zero for a vector too short to have a direction.
glm::vec3 Normalized(const glm::vec3& v);
float Angle(const glm::vec3& from, const glm::vec3& to);
glm::vec3 SafeDivide(const glm::vec3& a, const glm::vec3& b);
bool IsFinite(const glm::vec3& v);

glm::quat Euler(const glm::vec3& degrees);
glm::quat Euler(float x, float y, float z);
glm::vec3 ToEuler(const glm::quat& q);
glm::quat AngleAxis(float degrees, const glm::vec3& axis);
// A rotation whose forward (+Z) is `forward` and whose up is as close to `up` as it can be.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0, 1, 0));
glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to);
glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t);
glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees);
float Angle(const glm::quat& a, const glm::quat& b);

}  // namespace eng::math
