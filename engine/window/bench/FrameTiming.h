#pragma once
// What the window's frame benchmarks share: a small window on the software renderer (on a virtual
// display when there is none), and the loop that times a measured frame against an empty frame of
// the same front end, one of each per iteration.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/runtime/Runtime.h"
#include "engine/window/WindowModule.h"
#include "engine/window/tests/VirtualDisplay.h"

namespace eng::bench {

// One virtual display for the whole run (benchmark functions are called several times) when there
// is no display, and software GL; false with the state skipped when neither can be had.
inline bool UseSoftwareDisplay(benchmark::State& state) {
  static std::unique_ptr<VirtualDisplay> display =
      std::getenv("DISPLAY") ? nullptr : std::make_unique<VirtualDisplay>(1024, 768);
  if (display && !display->ok()) {
    state.SkipWithError(display->why().c_str());
    return false;
  }
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  return true;
}

// A 640 x 360 window without vsync showing `rt`.
inline WindowModule* SmallWindow(Runtime& rt, std::string* error) {
  FrontEndOptions options;
  options.window.width = 640;
  options.window.height = 360;
  options.window.vsync = false;
  return WindowModule::Attach(rt, options, error);
}

// Seconds `frame` takes.
template <class F>
double Timed(F&& frame) {
  const auto t0 = std::chrono::steady_clock::now();
  frame();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Each iteration times one empty frame, then one measured frame (each callable returns its own
// seconds). Sets "empty_ms", "<name>_ms" and "ratio" (measured / empty).
template <class Empty, class Measured>
void TimeAgainstEmptyFrame(benchmark::State& state, const std::string& name, Empty&& empty, Measured&& measured) {
  double emptyTime = 0, measuredTime = 0;
  for (auto _ : state) {
    emptyTime += empty();
    measuredTime += measured();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["empty_ms"] = 1e3 * emptyTime / n;
  state.counters[name + "_ms"] = 1e3 * measuredTime / n;
  state.counters["ratio"] = emptyTime > 0 ? measuredTime / emptyTime : 0;
}

}  // namespace eng::bench
