// Laying out 2 000 interface elements and finding the one under the pointer, against a plain loop
// over the same 2 000 rectangles already on screen, and against a flat array that runs the same
// layout arithmetic without the object tree. The ratio counters are the figures to watch.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/runtime/Runtime.h"
#include "engine/ui/Ui.h"

using namespace eng;
using namespace eng::ui;

namespace {

constexpr int kPanels = 40;
constexpr int kCellsPerPanel = 49;  // 40 panels + 40 x 49 cells = 2 000 elements

// One scene in three forms: the object tree in rt, the finished screen rectangles in rects and the
// bare layout inputs in flat. rt is declared first because gui is created from it, and members are
// initialised in order of declaration.
struct Screen {
  Runtime rt{[] {
    RuntimeOptions o;
    o.echoLevel = LogLevel::Off;
    return o;
  }()};
  Gui& gui = rt.AddModule<Gui>(rt, 1920, 1080);
  RetainedView view;
  std::vector<Rect> rects;  // the same elements' screen rectangles, back to front

  // A flat copy of the layout inputs: parent index (-1 for the canvas), the rectangle, the scale.
  struct Flat {
    int parent;
    // Points into the scene's component, so the object must outlive this entry.
    const RectTransform* rect;
    glm::vec2 scale;
  };
  std::vector<Flat> flat;
  std::vector<glm::vec2> points;

  Screen() {
    RegisterUiTypes();
    GameObject* canvasObj = rt.CreateObject("Canvas");
    canvasObj->AddComponent<Canvas>();
    for (int p = 0; p < kPanels; ++p) {
      GameObject* panel = rt.CreateObject("Panel", &canvasObj->transform());
      auto* pr = panel->AddComponent<RectTransform>();
      pr->anchorMin = pr->anchorMax = pr->pivot = {0, 1};
      // Panels stand in rows of 8. Panel 9 is in column 1 of row 1, at (240, -216); y is negative
      // because layout y grows upwards and the anchor is the top left corner.
      pr->anchoredPosition = {static_cast<float>((p % 8) * 240), -static_cast<float>((p / 8) * 216)};
      pr->sizeDelta = {236, 212};
      panel->AddComponent<Image>();
      // A panel is added before its cells, so a parent's index is lower than its children's.
      // FlatLayoutAndHit needs that order.
      flat.push_back({-1, pr, {1, 1}});
      int panelIndex = static_cast<int>(flat.size()) - 1;
      for (int c = 0; c < kCellsPerPanel; ++c) {
        GameObject* cell = rt.CreateObject("Cell", &panel->transform());
        auto* cr = cell->AddComponent<RectTransform>();
        cr->anchorMin = cr->anchorMax = cr->pivot = {0, 1};
        // Cells stand in rows of 7. The last one, 48, starts at (201, -183) and ends 231 across
        // and 210 down, inside the panel's 236 by 212.
        cr->anchoredPosition = {3.0f + (c % 7) * 33.0f, -3.0f - (c / 7) * 30.0f};
        cr->sizeDelta = {30, 27};
        cell->AddComponent<Image>();
        flat.push_back({panelIndex, cr, {1, 1}});
      }
    }
    rt.Step(0.0f);
    view.Build(rt, {1920, 1080}, RetainedView::Purpose::HitTest);
    for (auto& item : gui.RetainedDrawList()) rects.push_back(item.rect);
    // Sixteen points on a slanting line from (37, 11) to (1792, 956), so the queries do not all
    // land on one element.
    for (int i = 0; i < 16; ++i) points.push_back({37.0f + i * 117.0f, 11.0f + i * 63.0f});
  }

  // Rebuilds the whole view for each query, so the time covers layout as well as the search.
  GameObject* LayoutAndHit(glm::vec2 p) {
    view.Build(rt, {1920, 1080}, RetainedView::Purpose::HitTest);
    return view.HitTest(p);
  }

  // Searches from the end because rects runs back to front: the first match is the front-most one.
  // Returns -1 when nothing is hit.
  int PlainHit(glm::vec2 p) const {
    for (int i = static_cast<int>(rects.size()) - 1; i >= 0; --i) {
      if (rects[i].Contains(p)) return i;
    }
    return -1;
  }

  // The caller owns the two buffers, so repeated calls reuse their memory and only the first has
  // to allocate.
  int FlatLayoutAndHit(glm::vec2 p, std::vector<LayoutFrame>& frames, std::vector<Rect>& out) const {
    LayoutFrame root;
    root.size = {1920, 1080};
    // The pivot of the root frame is the middle of the 1920 by 1080 screen.
    root.pivotOnScreen = {960, 540};
    frames.resize(flat.size());
    out.resize(flat.size());
    for (size_t i = 0; i < flat.size(); ++i) {
      // The parent's frame was computed earlier in this loop. Resizing frames beforehand keeps
      // this reference valid while frames[i] is written.
      const LayoutFrame& parent = flat[i].parent < 0 ? root : frames[flat[i].parent];
      frames[i] = ChildFrame(parent, flat[i].rect, flat[i].scale);
      out[i] = frames[i].ToScreenRect(1080);
    }
    for (int i = static_cast<int>(out.size()) - 1; i >= 0; --i) {
      if (out[i].Contains(p)) return i;
    }
    return -1;
  }
};

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// The scene is built before the timed loop, so its cost stays out of the result.
void BM_PlainHitLoop(benchmark::State& state) {
  Screen s;
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(s.PlainHit(s.points[i++ % s.points.size()]));
}

void BM_LayoutAndHit(benchmark::State& state) {
  Screen s;
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(s.LayoutAndHit(s.points[i++ % s.points.size()]));
  state.counters["elements"] = static_cast<double>(s.rects.size());
}

// The three measured side by side, so the ratios come from one run on one machine.
void BM_LayoutHitRatio(benchmark::State& state) {
  Screen s;
  std::vector<LayoutFrame> frames;
  std::vector<Rect> out;
  double plain = 0, flatLayout = 0, tree = 0;
  size_t i = 0;
  for (auto _ : state) {
    glm::vec2 p = s.points[i++ % s.points.size()];
    auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(s.PlainHit(p));
    auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(s.FlatLayoutAndHit(p, frames, out));
    auto t2 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(s.LayoutAndHit(p));
    auto t3 = std::chrono::steady_clock::now();
    plain += Seconds(t0, t1);
    flatLayout += Seconds(t1, t2);
    tree += Seconds(t2, t3);
  }
  // The ratios are meant for 40 panels plus 1 960 cells. Another count means the draw list does
  // not match the scene built above.
  if (s.rects.size() != 2000) state.SkipWithError("the scene does not hold 2 000 elements");
  // Divides the summed times, not single samples. A total of zero gives a ratio of 0 instead of a
  // division by zero.
  state.counters["ratio"] = plain > 0 ? tree / plain : 0;
  state.counters["ratio_vs_flat_layout"] = flatLayout > 0 ? tree / flatLayout : 0;
  state.counters["elements"] = static_cast<double>(s.rects.size());
}

}  // namespace

BENCHMARK(BM_PlainHitLoop);
BENCHMARK(BM_LayoutAndHit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayoutHitRatio)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
