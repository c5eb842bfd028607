// Contact notices: after each step the touching pairs are compared with the last step's, and the
// differences become OnTriggerEnter/Stay/Exit and OnCollisionEnter/Exit, pair by pair in the order
// the colliders joined the world, to every component of both objects (the collider's object first,
// then its body's object when that is another one).
#include <algorithm>
#include <any>
#include <array>
#include <climits>
#include <cstddef>
#include <typeinfo>
#include <string>

#include "engine/physics/BulletBridge.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Runtime.h"

namespace eng {

using namespace physics_detail;

namespace {

enum class Notice { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionExit };

// As strings, so looking a method up by its name makes no string each time.
const std::string& NoticeName(Notice n) {
  static const std::string names[] = {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit", "OnCollisionEnter",
                                      "OnCollisionExit"};
  return names[static_cast<int>(n)];
}

// Whether a component hears a notice depends only on its type, so each object remembers its
// listeners per notice (until its components change) and objects without one cost nothing.
template <Notice N>
bool Hears(const Component& comp) {
  if (dynamic_cast<const ContactReceiver*>(&comp)) return true;
  return comp.Type() && comp.Type()->FindMethod(NoticeName(N));
}

const std::vector<Component*>& ListenersOf(const GameObject& obj, Notice n) {
  static const char keys[5] = {};
  switch (n) {
    case Notice::TriggerEnter: return obj.HandlersFor(&keys[0], &Hears<Notice::TriggerEnter>);
    case Notice::TriggerStay: return obj.HandlersFor(&keys[1], &Hears<Notice::TriggerStay>);
    case Notice::TriggerExit: return obj.HandlersFor(&keys[2], &Hears<Notice::TriggerExit>);
    case Notice::CollisionEnter: return obj.HandlersFor(&keys[3], &Hears<Notice::CollisionEnter>);
    case Notice::CollisionExit: break;
  }
  return obj.HandlersFor(&keys[4], &Hears<Notice::CollisionExit>);
}

// The receiver side of a component, by its dynamic type: within one complete type the offset from
// the component to its receiver never changes, so each type pays for one cross-cast only.
ContactReceiver* AsReceiver(WorldImpl& im, Component& comp) {
  constexpr std::ptrdiff_t kNone = PTRDIFF_MIN;
  const std::type_info* type = &typeid(comp);
  char* base = reinterpret_cast<char*>(&comp);
  for (const auto& [known, offset] : im.receiverOffsets) {
    if (known == type) return offset == kNone ? nullptr : reinterpret_cast<ContactReceiver*>(base + offset);
  }
  auto* r = dynamic_cast<ContactReceiver*>(&comp);
  im.receiverOffsets.emplace_back(type, r ? reinterpret_cast<char*>(r) - base : kNone);
  return r;
}

void Call(Runtime& rt, WorldImpl& im, Component& comp, Notice n, Collider& other, const Collision* collision) {
  if (auto* r = AsReceiver(im, comp)) {
    switch (n) {
      case Notice::TriggerEnter: r->OnTriggerEnter(other); break;
      case Notice::TriggerStay: r->OnTriggerStay(other); break;
      case Notice::TriggerExit: r->OnTriggerExit(other); break;
      case Notice::CollisionEnter: r->OnCollisionEnter(*collision); break;
      case Notice::CollisionExit: r->OnCollisionExit(*collision); break;
    }
    return;
  }
  if (!comp.Type()) return;
  const MethodInfo* m = comp.Type()->FindMethod(NoticeName(n));
  if (!m) return;
  std::any arg = collision ? std::any(*collision) : std::any(Ref<Collider>(&other));
  if (!m->invoke(comp, arg)) {
    rt.log().Error(std::string(NoticeName(n)) + " of " + comp.TypeName() + " on \"" + comp.gameObject().name +
                   "\": the method takes the wrong argument type");
  }
}

void NotifyObject(Runtime& rt, WorldImpl& im, GameObject& obj, Notice n, const Ref<Collider>& other, const Collision* collision) {
  const std::vector<Component*>& listeners = ListenersOf(obj, n);
  if (listeners.empty()) return;
  // Receivers may add, remove or destroy anything: walk a snapshot and re-check every handle.
  // Objects seldom have more than a few listeners, so the snapshot usually needs no allocation.
  constexpr size_t kInline = 4;
  std::array<Ref<Component>, kInline> few;
  std::vector<Ref<Component>> many;
  const size_t count = listeners.size();
  if (count > kInline) many.resize(count);
  Ref<Component>* targets = count > kInline ? many.data() : few.data();
  for (size_t i = 0; i < count; ++i) targets[i] = Ref<Component>(listeners[i]);
  for (size_t i = 0; i < count; ++i) {
    Component* c = targets[i].Get();
    if (!c || !other) continue;
    try {
      Call(rt, im, *c, n, *other.Get(), collision);
    } catch (const std::exception& e) {
      rt.log().Error(std::string(NoticeName(n)) + " of " + c->TypeName() + " on \"" + obj.name + "\" failed: " + e.what());
    } catch (...) {
      rt.log().Error(std::string(NoticeName(n)) + " of " + c->TypeName() + " on \"" + obj.name + "\" failed");
    }
  }
}

constexpr int kNotices = 5;

GameObject* OtherBodyObject(const Collider& c) {
  Rigidbody* body = c.attachedRigidbody();
  return body && &body->gameObject() != &c.gameObject() ? &body->gameObject() : nullptr;
}

// Most notices of a step are stays that nobody on either object listens to: a slot remembers
// who hears it, so those cost a bit test instead of a walk up the tree and two list look-ups.
const ColliderSlot::Receivers& ReceiversOf(Runtime& rt, const WorldImpl& im, ColliderSlot& s) {
  ColliderSlot::Receivers& r = s.receivers;
  if (r.hierarchyVersion == rt.HierarchyVersion() && r.bodyVersion == im.bodyVersion && r.body == s.body) return r;
  r.hierarchyVersion = rt.HierarchyVersion();
  r.bodyVersion = im.bodyVersion;
  r.body = s.body;
  const GameObject& own = s.collider->gameObject();
  r.bodyObject = OtherBodyObject(*s.collider);
  r.hears = 0;
  for (int n = 0; n < kNotices; ++n) {
    const auto notice = static_cast<Notice>(n);
    if (!ListenersOf(own, notice).empty() || (r.bodyObject && !ListenersOf(*r.bodyObject, notice).empty())) {
      r.hears |= static_cast<uint8_t>(1u << n);
    }
  }
  return r;
}

// The receiver's side: its own object, then its body's object when that is another one.
// `slot` is the receiver's slot in the world now, or null when it has none.
void Notify(Runtime& rt, WorldImpl& im, ColliderSlot* slot, const Ref<Collider>& self, const Ref<Collider>& other,
            Notice n, const Collision* collision) {
  Collider* me = self.Get();
  if (!me || !other) return;
  GameObject* body = nullptr;
  if (slot && slot->collider == me) {
    const ColliderSlot::Receivers& r = ReceiversOf(rt, im, *slot);
    if (!(r.hears & (1u << static_cast<int>(n)))) return;
    body = r.bodyObject;
  } else {
    body = OtherBodyObject(*me);
  }
  Ref<GameObject> own(&me->gameObject());
  Ref<GameObject> bodyObject(body);
  if (own) NotifyObject(rt, im, *own, n, other, collision);
  if (bodyObject) NotifyObject(rt, im, *bodyObject, n, other, collision);
}

glm::vec3 VelocityOf(const ColliderSlot& s) {
  if (s.body) return s.body->preStepVelocity;
  return glm::vec3(0.0f);
}

Collision MakeCollision(const ColliderSlot& other, const ColliderSlot& self, const std::vector<ContactPoint>& contacts,
                        bool selfIsA) {
  Collision c;
  c.collider = Ref<Collider>(other.collider);
  Rigidbody* rb = WorldImpl::BodyOf(other);
  c.rigidbody = Ref<Rigidbody>(rb);
  c.gameObject = Ref<GameObject>(rb ? &rb->gameObject() : &other.collider->gameObject());
  c.relativeVelocity = VelocityOf(other) - VelocityOf(self);
  c.contacts = contacts;
  if (!selfIsA) {
    for (auto& p : c.contacts) p.normal = -p.normal;
  }
  return c;
}

bool HasDynamicBody(const ColliderSlot& s) { return s.body && !s.body->body->IsKinematic; }

}  // namespace

void PhysicsWorld::SendContactNotices() {
  auto& im = *impl_;
  std::vector<TouchPoint>& points = im.touchPoints;
  points.clear();
  btDispatcher& d = im.dispatcher;
  for (int i = 0; i < d.getNumManifolds(); ++i) {
    const btPersistentManifold* m = d.getManifoldByIndexInternal(i);
    for (int k = 0; k < m->getNumContacts(); ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      ColliderSlot* s0 = WorldImpl::Resolve(m->getBody0(), p.m_index0);
      ColliderSlot* s1 = WorldImpl::Resolve(m->getBody1(), p.m_index1);
      if (!s0 || !s1 || s0 == s1) continue;
      const bool trigger = s0->trigger || s1->trigger;
      // Triggers report true overlap; solid contacts also count while resting a hair apart.
      if (p.getDistance() > (trigger ? 0.0f : 0.005f)) continue;
      if (!trigger && !HasDynamicBody(*s0) && !HasDynamicBody(*s1)) continue;
      const bool swap = s1->order < s0->order;
      TouchPoint& t = points.emplace_back();
      t.a = swap ? s1 : s0;
      t.b = swap ? s0 : s1;
      t.key = {t.a->order, t.b->order};
      t.found = static_cast<uint32_t>(points.size());
      t.trigger = trigger;
      glm::vec3 normal = ToGlm(p.m_normalWorldOnB);  // from body1 towards body0
      if (swap) normal = -normal;
      t.contact = {ToGlm((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f), normal, p.getDistance()};
    }
  }
  // Pairs in key order, each pair's points in the order Bullet gave them.
  // (A sort in place: a stable sort would ask for a buffer every step.)
  std::sort(points.begin(), points.end(), [](const TouchPoint& x, const TouchPoint& y) {
    return x.key != y.key ? x.key < y.key : x.found < y.found;
  });

  struct Pending {
    Ref<Collider> a, b;
    Notice n = Notice::TriggerStay;
    bool hasCollision = false;
    Collision forA, forB;
  };
  std::vector<Pending> out;
  out.reserve(points.size() + im.pairs.size());
  std::vector<PairState> next;
  next.reserve(im.pairs.size() + 4);
  std::vector<ContactPoint> contacts;
  std::vector<char> goesOn(im.pairs.size(), 0);
  // Last step's pairs and this step's are both in key order: one walk finds what began, what
  // goes on and what ended.
  size_t prev = 0;
  for (size_t i = 0; i < points.size();) {
    size_t end = i + 1;
    while (end < points.size() && points[end].key == points[i].key) ++end;
    const TouchPoint& t = points[i];
    while (prev < im.pairs.size() && im.pairs[prev].key < t.key) ++prev;
    PairState* before = prev < im.pairs.size() && im.pairs[prev].key == t.key ? &im.pairs[prev] : nullptr;
    const bool isNew = !before || before->trigger != t.trigger;
    if (t.trigger || isNew) {
      Pending& p = out.emplace_back();
      p.a = Ref<Collider>(t.a->collider);
      p.b = Ref<Collider>(t.b->collider);
      if (t.trigger) {
        p.n = isNew ? Notice::TriggerEnter : Notice::TriggerStay;
      } else {
        p.n = Notice::CollisionEnter;
        p.hasCollision = true;
        contacts.clear();
        for (size_t k = i; k < end; ++k) contacts.push_back(points[k].contact);
        p.forA = MakeCollision(*t.b, *t.a, contacts, true);
        p.forB = MakeCollision(*t.a, *t.b, contacts, false);
      }
    }
    if (isNew) {
      next.push_back(PairState{t.key, Ref<Collider>(t.a->collider), Ref<Collider>(t.b->collider), t.trigger});
    } else {
      goesOn[prev] = 1;
      next.push_back(std::move(*before));
    }
    i = end;
  }
  for (size_t k = 0; k < im.pairs.size(); ++k) {
    if (goesOn[k]) continue;
    const PairState& state = im.pairs[k];
    Pending& p = out.emplace_back();
    p.a = state.a;
    p.b = state.b;
    p.n = state.trigger ? Notice::TriggerExit : Notice::CollisionExit;
    if (!state.trigger) {
      p.hasCollision = true;
      p.forA.collider = state.b;
      p.forB.collider = state.a;
      Collider* cb = state.b.Get();
      Collider* ca = state.a.Get();
      if (cb) p.forA.gameObject = Ref<GameObject>(&cb->gameObject());
      if (ca) p.forB.gameObject = Ref<GameObject>(&ca->gameObject());
    }
  }
  im.pairs = std::move(next);

  // Each side's slot is looked up just before it hears: the other side's notice may have taken
  // it out of the world.
  auto slotOf = [](const Ref<Collider>& c) { return c ? c.Get()->slot_ : nullptr; };
  for (auto& p : out) {
    Notify(rt_, im, slotOf(p.a), p.a, p.b, p.n, p.hasCollision ? &p.forA : nullptr);
    Notify(rt_, im, slotOf(p.b), p.b, p.a, p.n, p.hasCollision ? &p.forB : nullptr);
  }
}

void PhysicsWorld::EndPairsOf(uint64_t order, bool notify) {
  auto& im = *impl_;
  std::vector<std::pair<Ref<Collider>, PairState>> ended;
  std::erase_if(im.pairs, [&](const PairState& state) {
    if (state.key.first != order && state.key.second != order) return false;
    const bool leaverIsA = state.key.first == order;
    ended.emplace_back(leaverIsA ? state.b : state.a, state);
    return true;
  });
  if (!notify) return;
  for (auto& [survivor, state] : ended) {
    Ref<Collider> leaver = survivor == state.a ? state.b : state.a;
    if (!leaver) continue;
    ColliderSlot* slot = survivor ? survivor.Get()->slot_ : nullptr;
    if (state.trigger) {
      Notify(rt_, im, slot, survivor, leaver, Notice::TriggerExit, nullptr);
    } else {
      Collision c;
      c.collider = leaver;
      c.gameObject = Ref<GameObject>(&leaver->gameObject());
      c.rigidbody = Ref<Rigidbody>(leaver->attachedRigidbody());
      Notify(rt_, im, slot, survivor, leaver, Notice::CollisionExit, &c);
    }
  }
}

}  // namespace eng
