#pragma once
// Cameras: where the scene is seen from, and the projection between the world and the screen.
//
// A camera looks along its object's forward axis (+Z) with its up axis up. Screen points are in
// pixels from the bottom-left corner of the screen; viewport points run from (0, 0) bottom-left to
// (1, 1) top-right. The z of a projected point is its distance in front of the camera in world
// units, negative behind it, so callers can drop labels of things behind the player.
//
// The main camera is the first enabled camera on an active object tagged "MainCamera". Switching a
// camera off (SetEnabled) is how a scene hands the view from one camera to another.

#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/FieldCodec.h"
#include "engine/scene/Types.h"

namespace eng {

class Runtime;

enum class CameraClear { Sky, SolidColor, DepthOnly };

// A ray from a camera through a screen point: a start and a unit direction.
struct ViewRay {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};
  glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Behaviour {
 public:
  VK_COMPONENT(Camera)
  float FieldOfView = 60.0f;  // vertical, degrees
  float NearClipPlane = 0.3f;
  float FarClipPlane = 1000.0f;
  float Depth = 0.0f;         // cameras draw in increasing depth; a higher one draws over a lower one
  CameraClear ClearFlags = CameraClear::Sky;
  Color BackgroundColor{0.19f, 0.3f, 0.47f, 1.0f};  // the clear colour of SolidColor cameras

  static void Describe(auto& t) {
    t.Field("FieldOfView", &Camera::FieldOfView);
    t.Field("NearClipPlane", &Camera::NearClipPlane);
    t.Field("FarClipPlane", &Camera::FarClipPlane);
    t.Field("Depth", &Camera::Depth);
    t.Field("ClearFlags", &Camera::ClearFlags);
    t.Field("BackgroundColor", &Camera::BackgroundColor);
  }

  static Camera* Main(Runtime& rt);
  // Every enabled camera on an active object, lowest depth first (creation order breaks ties).
  static std::vector<Camera*> AllEnabled(Runtime& rt);

  // The screen this camera draws to (the device's screen size).
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  // The lens as it is used: a field of view outside (0, 180), a near plane at or below zero or a far
  // plane not beyond the near one cannot make a picture, so they are held to the nearest usable value.
  float EffectiveFieldOfView() const;
  float EffectiveNear() const;
  float EffectiveFar() const;

  glm::mat4 viewMatrix() const;        // world to camera space (x right, y up, z forward)
  glm::mat4 projectionMatrix() const;  // camera space to clip space, depth -1..1 (OpenGL)
  glm::mat4 viewProjection() const { return projectionMatrix() * viewMatrix(); }

  glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  // z is the distance in front of the camera at which the world point lies.
  glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
  ViewRay ViewportPointToRay(const glm::vec2& viewport) const;
  ViewRay ScreenPointToRay(const glm::vec2& screen) const;

  void Awake() override;
};

}  // namespace eng

VK_ENUM_NAMES(eng::CameraClear, "Sky", "SolidColor", "DepthOnly")
