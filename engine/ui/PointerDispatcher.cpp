#include "engine/ui/PointerDispatcher.h"

#include <algorithm>
#include <vector>

#include "engine/runtime/Runtime.h"

namespace eng::ui {

namespace {

bool Receives(const Component& c) {
  return c.IsAlive() && (c.IsBehaviour() ? c.IsActiveAndEnabled() : c.gameObject().activeInHierarchy());
}

template <class H>
bool HasHandler(const GameObject* obj) {
  if (!obj || !obj->IsAlive()) return false;
  for (auto& c : obj->components()) {
    if (Receives(*c) && dynamic_cast<H*>(c.get())) return true;
  }
  return false;
}

// The object itself or its nearest parent with a handler of kind H.
template <class H>
GameObject* HandlerUp(GameObject* obj) {
  for (GameObject* o = obj; o; o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr) {
    if (HasHandler<H>(o)) return o;
  }
  return nullptr;
}

// Calls `fn` on every receiving handler of kind H on the object. Handlers may destroy things, so
// the components are gathered first and each is checked again before its call.
template <class H, class F>
bool Execute(Runtime& rt, GameObject* obj, F&& fn) {
  if (!obj || !obj->IsAlive()) return false;
  std::vector<Ref<Component>> targets;
  for (auto& c : obj->components()) {
    if (dynamic_cast<H*>(c.get())) targets.emplace_back(c.get());
  }
  bool any = false;
  for (auto& ref : targets) {
    Component* c = ref.Get();
    if (!c || !Receives(*c)) continue;
    any = true;
    try {
      fn(*dynamic_cast<H*>(c));
    } catch (const std::exception& e) {
      rt.log().Error("interface event to " + c->TypeName() + " on \"" + c->gameObject().name + "\" failed: " + e.what());
    } catch (...) {
      rt.log().Error("interface event to " + c->TypeName() + " on \"" + c->gameObject().name + "\" failed");
    }
  }
  return any;
}

std::vector<Ref<GameObject>> ChainUp(GameObject* obj) {
  std::vector<Ref<GameObject>> chain;
  for (Transform* t = obj ? &obj->transform() : nullptr; t; t = t->parent()) chain.emplace_back(&t->gameObject());
  return chain;
}

}  // namespace

GameObject* PointerDispatcher::HitTest(glm::vec2 point) {
  view_.Build(rt_, screen_, RetainedView::Purpose::HitTest);
  return view_.HitTest(point);
}

void PointerDispatcher::UpdateHover(GameObject* hit) {
  GameObject* old = data_.pointerEnter.Get();
  if (old == hit) return;
  auto oldChain = ChainUp(old);
  auto newChain = ChainUp(hit);
  // The nearest object both chains share keeps the pointer; everything below it changes.
  GameObject* common = nullptr;
  for (auto& n : newChain) {
    if (std::find(oldChain.begin(), oldChain.end(), n) != oldChain.end()) {
      common = n.Get();
      break;
    }
  }
  data_.pointerEnter = Ref<GameObject>(hit);
  for (auto& o : oldChain) {
    if (o.Get() == common) break;
    Execute<PointerExitHandler>(rt_, o.Get(), [&](PointerExitHandler& h) { h.OnPointerExit(data_); });
  }
  for (auto& n : newChain) {
    if (n.Get() == common) break;
    Execute<PointerEnterHandler>(rt_, n.Get(), [&](PointerEnterHandler& h) { h.OnPointerEnter(data_); });
  }
}

void PointerDispatcher::Move(glm::vec2 point) {
  data_.delta = point - data_.position;
  data_.position = point;
  GameObject* hit = HitTest(point);
  data_.pointerCurrent = Ref<GameObject>(hit);
  UpdateHover(hit);
  GameObject* dragged = data_.pointerDrag.Get();
  // A press or release where the pointer already is moves nothing, so it drags nothing.
  if (!pressed_ || !dragged || data_.delta == glm::vec2(0.0f)) return;
  if (!data_.dragging && glm::length(point - data_.pressPosition) >= dragThreshold) {
    data_.dragging = true;
    eligibleForClick_ = false;
    Execute<BeginDragHandler>(rt_, dragged, [&](BeginDragHandler& h) { h.OnBeginDrag(data_); });
  }
  if (data_.dragging) {
    Execute<DragHandler>(rt_, data_.pointerDrag.Get(), [&](DragHandler& h) { h.OnDrag(data_); });
  }
}

void PointerDispatcher::Down(glm::vec2 point, int button) {
  if (pressed_) Up(data_.position, data_.button);  // a lost release: finish the old press first
  Move(point);
  GameObject* hit = data_.pointerCurrent.Get();
  pressed_ = true;
  eligibleForClick_ = true;
  data_.button = button;
  data_.pressPosition = point;
  data_.delta = glm::vec2(0.0f);
  data_.dragging = false;

  GameObject* selectable = HandlerUp<SelectHandler>(hit);
  if (selectable != selected_.Get()) Select(selectable);

  GameObject* press = HandlerUp<PointerDownHandler>(hit);
  if (!press) press = HandlerUp<PointerClickHandler>(hit);
  data_.pointerPress = Ref<GameObject>(press);
  GameObject* drag = HandlerUp<BeginDragHandler>(hit);
  if (!drag) drag = HandlerUp<DragHandler>(hit);
  if (!drag) drag = HandlerUp<EndDragHandler>(hit);
  data_.pointerDrag = Ref<GameObject>(drag);
  Execute<PointerDownHandler>(rt_, press, [&](PointerDownHandler& h) { h.OnPointerDown(data_); });
}

void PointerDispatcher::Up(glm::vec2 point, int button) {
  if (!pressed_) {
    Move(point);
    return;
  }
  Move(point);
  data_.button = button;
  GameObject* hit = data_.pointerCurrent.Get();
  GameObject* press = data_.pointerPress.Get();
  Execute<PointerUpHandler>(rt_, press, [&](PointerUpHandler& h) { h.OnPointerUp(data_); });
  GameObject* clickOn = HandlerUp<PointerClickHandler>(hit);
  if (eligibleForClick_ && press && clickOn == press) {
    Execute<PointerClickHandler>(rt_, press, [&](PointerClickHandler& h) { h.OnPointerClick(data_); });
  }
  if (data_.dragging) {
    Execute<DropHandler>(rt_, HandlerUp<DropHandler>(hit), [&](DropHandler& h) { h.OnDrop(data_); });
    Execute<EndDragHandler>(rt_, data_.pointerDrag.Get(), [&](EndDragHandler& h) { h.OnEndDrag(data_); });
  }
  pressed_ = false;
  eligibleForClick_ = false;
  data_.dragging = false;
  data_.pointerPress.Reset();
  data_.pointerDrag.Reset();
}

void PointerDispatcher::Select(GameObject* obj) {
  GameObject* old = selected_.Get();
  if (old == obj) return;
  selected_ = Ref<GameObject>(obj);
  Execute<SelectHandler>(rt_, old, [](SelectHandler& h) { h.OnDeselect(); });
  Execute<SelectHandler>(rt_, obj, [](SelectHandler& h) { h.OnSelect(); });
}

void PointerDispatcher::TextInput(const std::string& utf8) {
  Execute<KeyboardHandler>(rt_, selected_.Get(), [&](KeyboardHandler& h) { h.OnTextInput(utf8); });
}

void PointerDispatcher::KeyDown(const std::string& key) {
  Execute<KeyboardHandler>(rt_, selected_.Get(), [&](KeyboardHandler& h) { h.OnKeyDown(key); });
}

}  // namespace eng::ui
