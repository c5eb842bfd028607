#pragma once
// Runtime modules: physics, network, input, audio, interface. Each is owned by one Runtime and is
// called at its points of the frame. Components reach a module through Runtime::GetModule<T>().

namespace eng {

class Runtime;
class GameObject;

class Module {
 public:
  virtual ~Module() = default;
  // Start of a frame, before any component runs (input polling, network receive).
  virtual void BeginFrame() {}
  // After the components' FixedUpdate of each fixed step (physics simulation and contact notices).
  virtual void FixedStep(float /*dt*/) {}
  // After LateUpdate (network send, audio mixing).
  virtual void LateFrame() {}
  // The interface passes of this frame; a module that drives them runs Runtime::RunGuiPass.
  virtual bool DrivesGuiPasses() const { return false; }
  virtual void RunGuiPasses() {}
  // Last thing in a frame, after destruction and scene changes (store commit).
  virtual void EndFrame() {}
  // A scene finished loading and its objects are awake.
  virtual void SceneLoaded() {}
  // The device is quitting; modules shut down in reverse order of addition.
  virtual void Shutdown() {}
};

}  // namespace eng
