// Scene objects: handles, finding, messages, copies of templates and the transform tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>
#include <utility>

#include "engine/runtime/MathUtil.h"
#include "engine/runtime/Runtime.h"

using namespace eng;

namespace {

// Builds small object trees in a fresh Runtime and checks what is left after a change: handles,
// finder results, messages received, copied fields, world poses and version counters. Health is
// the common probe: its Describe names the fields that template copies carry and the methods that
// messages reach, while the undescribed list of received messages shows what is not copied.
// Several tests run a table of labelled steps on one shared tree, where each step starts from the
// state the previous one left. Destroy takes effect at the end of a Step, DestroyImmediate at
// once.
class Health : public Behaviour {
 public:
  VK_COMPONENT(Health)
  int HP = 100;
  Ref<GameObject> Target;
  Ref<Health> Buddy;
  std::vector<Ref<GameObject>> Parts;
  std::vector<std::string> received;
  void OnHit(int damage) {
    HP -= damage;
    received.push_back("OnHit");
  }
  void Ping() { received.push_back("Ping"); }
  static void Describe(auto& t) {
    t.Field("HP", &Health::HP);
    t.Field("Target", &Health::Target);
    t.Field("Buddy", &Health::Buddy);
    t.Field("Parts", &Health::Parts);
    t.Method("OnHit", &Health::OnHit);
    t.Method("Ping", &Health::Ping);
  }
};

// Describes no methods, so a message sent to its object has to pass it by. It also serves as the
// component that a dying object tries to add.
class Marker : public Behaviour {
 public:
  VK_COMPONENT(Marker)
};

TEST(Objects, HandlesTurnEmptyWhenTheTargetIsDestroyed) {
  Runtime rt;
  GameObject* obj = rt.CreateObject("a");
  Ref<GameObject> ref(obj);
  Ref<Health> comp(obj->AddComponent<Health>());
  // A handle converted to the base type has to turn empty together with the one it was made from.
  Ref<Component> asBase = comp;
  rt.Destroy(obj);
  EXPECT_TRUE(ref) << "a plain destroy waits for the end of the frame";
  rt.Step(0.01f);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(comp);
  EXPECT_FALSE(asBase);
  EXPECT_EQ(ref.Get(), nullptr);

  GameObject* other = rt.CreateObject("b");
  Ref<Health> h(other->AddComponent<Health>());
  rt.DestroyImmediate(h.Get());
  EXPECT_FALSE(h);
  EXPECT_EQ(other->GetComponent<Health>(), nullptr);
  // Destroying a component leaves its object alive, so a new handle to the object still holds.
  EXPECT_TRUE(Ref<GameObject>(other));
}

TEST(Objects, DelayedDestruction) {
  Runtime rt;
  Ref<GameObject> ref(rt.CreateObject("a"));
  rt.Destroy(ref.Get(), 0.5f);
  // Three steps make 0.375 s, short of the 0.5 s delay; the fourth reaches it exactly, since
  // eighths carry no rounding error.
  rt.StepFrames(3, 0.125f);
  EXPECT_TRUE(ref);
  rt.Step(0.125f);
  EXPECT_FALSE(ref);
}

TEST(Objects, FindByNameTagAndTypeInCreationOrder) {
  Runtime rt;
  GameObject* a = rt.CreateObject("Zombie");
  a->tag = "Enemy";
  GameObject* b = rt.CreateObject("Zombie");
  b->tag = "Enemy";
  GameObject* c = rt.CreateObject("Player");
  GameObject* head = rt.CreateObject("Head", &c->transform());
  // b gets its component before a does, so a search in component order would return h1 first
  // instead of h2.
  auto* h1 = b->AddComponent<Health>();
  auto* h2 = a->AddComponent<Health>();
  auto* h3 = head->AddComponent<Health>();

  EXPECT_EQ(rt.Find("Zombie"), a);
  // The slash leads from a parent's name to a child's name.
  EXPECT_EQ(rt.Find("Player/Head"), head);
  EXPECT_EQ(rt.Find("Nobody"), nullptr);
  EXPECT_EQ(rt.FindWithTag("Enemy"), a);
  EXPECT_EQ(rt.FindGameObjectsWithTag("Enemy"), (std::vector<GameObject*>{a, b}));
  EXPECT_EQ(rt.FindObjectOfType<Health>(), h2) << "object creation order, not component order";
  EXPECT_EQ(rt.FindObjectsOfType<Health>(), (std::vector<Health*>{h2, h1, h3}));
  EXPECT_EQ(c->GetComponentInChildren<Health>(), h3);
  // The upward search begins with the object itself, so head finds its own component.
  EXPECT_EQ(head->GetComponentInParent<Health>(), h3);
  EXPECT_EQ(c->GetComponent<Health>(), nullptr);

  c->SetActive(false);
  EXPECT_EQ(rt.FindObjectsOfType<Health>(), (std::vector<Health*>{h2, h1}));
  EXPECT_EQ(rt.FindObjectsOfType<Health>(true).size(), 3u);
  // head is inactive through its parent c, so the search skips it unless inactive objects are
  // asked for, as on the next line.
  EXPECT_EQ(c->GetComponentInChildren<Health>(), nullptr);
  EXPECT_EQ(c->GetComponentInChildren<Health>(true), h3);
}

// The tag finders keep a list per tag: whatever happens to the objects after the lists were read
// (a tag set or changed, an object made, destroyed or switched off), they find what a walk over
// every object finds, in the same order.
TEST(Objects, TagFindersFollowTagsChangedAfterTheyWereRead) {
  Runtime rt;
  Runtime::Scope scope(rt);
  // The reference answer, worked out afresh on each call from the object list, which is in
  // creation order. It counts an object only if it is alive, active together with its parents and
  // carries the tag.
  auto walk = [&](const std::string& tag) {
    std::vector<GameObject*> out;
    for (const auto& obj : rt.objects()) {
      if (obj->IsAlive() && obj->activeInHierarchy() && obj->tag == tag) out.push_back(obj.get());
    }
    return out;
  };
  GameObject* a = rt.CreateObject("A");
  GameObject* b = rt.CreateObject("B");
  b->tag = "Enemy";
  GameObject* c = rt.CreateObject("C");
  GameObject* d = nullptr;
  struct Step {
    const char* what;
    std::function<void()> make;
  };
  // The order of the entries counts: d is null until the fifth one makes it, and a later one sets
  // its tag. The entry that destroys c includes a Step, because Destroy waits for the end of the
  // frame.
  const std::vector<Step> steps = {
      {"as made", [] {}},
      {"an object already read takes the tag", [&] { c->tag = "Enemy"; }},
      {"an older one takes it too", [&] { a->tag = "Enemy"; }},
      {"one changes to another tag", [&] { b->tag = "Player"; }},
      {"one made with the tag", [&] { (d = rt.CreateObject("D"))->tag = "Enemy"; }},
      {"one switched off", [&] { a->SetActive(false); }},
      {"one destroyed at the frame's end", [&] { rt.Destroy(c); rt.Step(0.02f); }},
      {"one switched on again", [&] { a->SetActive(true); }},
      {"one set to the tag it has", [&] { d->tag = "Enemy"; }},
      {"one back to no tag", [&] { b->tag = "Untagged"; }},
  };
  for (const Step& step : steps) {
    step.make();
    // All three tags are read after every step, so each list has been used before the next change
    // and one that fails to follow differs from the walk. A change of tag touches two lists, the
    // one left and the one joined.
    for (const std::string tag : {"Enemy", "Player", "Untagged"}) {
      const std::vector<GameObject*> expected = walk(tag);
      EXPECT_EQ(rt.FindGameObjectsWithTag(tag), expected) << step.what << ", tag " << tag;
      EXPECT_EQ(rt.FindWithTag(tag), expected.empty() ? nullptr : expected.front()) << step.what << ", tag " << tag;
    }
  }
  // Checks the end state without the walk: a is on again, b has lost its tag, c is destroyed and d
  // was made with the tag.
  EXPECT_EQ(rt.FindGameObjectsWithTag("Enemy"), (std::vector<GameObject*>{a, d}));
  EXPECT_EQ(b->tag, "Untagged");
}

TEST(Objects, MessagesReachEveryReceiverAndNoneIsNeeded) {
  RegisterType<Health>();
  Runtime rt;
  GameObject* root = rt.CreateObject("root");
  GameObject* mid = rt.CreateObject("mid", &root->transform());
  GameObject* leaf = rt.CreateObject("leaf", &mid->transform());
  auto* r = root->AddComponent<Health>();
  auto* m1 = mid->AddComponent<Health>();
  auto* m2 = mid->AddComponent<Health>();
  mid->AddComponent<Marker>();
  auto* l = leaf->AddComponent<Health>();

  // Both Health components on mid get the message, but neither the parent's nor the child's does.
  mid->SendMessage("OnHit", 10);
  EXPECT_EQ(m1->HP, 90);
  EXPECT_EQ(m2->HP, 90);
  EXPECT_EQ(r->HP, 100);
  EXPECT_EQ(l->HP, 100);

  // Going upwards starts with leaf itself and passes each ancestor: leaf 100 - 1 = 99, mid 90 - 1
  // = 89, root 100 - 1 = 99.
  leaf->SendMessageUpwards("OnHit", 1.0f);  // numeric arguments convert
  EXPECT_EQ(l->HP, 99);
  EXPECT_EQ(m1->HP, 89);
  EXPECT_EQ(r->HP, 99);

  root->BroadcastMessage("Ping");
  EXPECT_EQ(l->received.back(), "Ping");
  EXPECT_EQ(r->received.back(), "Ping");

  size_t errorsBefore = rt.log().Lines().size();
  leaf->SendMessage("NoSuchMessage", 3);
  EXPECT_EQ(rt.log().Lines().size(), errorsBefore) << "a missing receiver is no error";

  // A string cannot become the int that OnHit takes, so the method is not run: HP stays at 89 and
  // an error is logged.
  mid->SendMessage("OnHit", std::string("not a number"));
  EXPECT_EQ(m1->HP, 89);
  EXPECT_TRUE(rt.log().Contains("wrong type", LogLevel::Error));
}

TEST(Objects, TemplateCopiesAreIndependentAndPointAtThemselves) {
  RegisterType<Health>();
  Runtime rt;
  GameObject* proto = rt.CreateObject("Zombie");
  GameObject* head = rt.CreateObject("Head", &proto->transform());
  auto* ph = proto->AddComponent<Health>();
  auto* hh = head->AddComponent<Health>();
  // Stands outside proto's tree, so a copy has no counterpart for it and has to keep pointing at
  // this very object.
  GameObject* outside = rt.CreateObject("Outside");
  ph->HP = 40;
  ph->Target = Ref<GameObject>(head);
  ph->Buddy = Ref<Health>(hh);
  ph->Parts = {Ref<GameObject>(head), Ref<GameObject>(outside)};
  ph->received = {"runtime state is not copied"};
  // Taken after the fields are set, so the template holds HP 40 and the references. proto itself
  // stays in the scene as an ordinary object.
  GameObject* tmpl = rt.templates().Add("Zombie", *proto);

  GameObject* a = rt.Instantiate(*tmpl, {1, 0, 0}, math::Euler(0, 90, 0));
  GameObject* b = rt.Instantiate(*tmpl, {2, 0, 0}, glm::quat(1, 0, 0, 0));
  ASSERT_TRUE(a && b);
  auto* ah = a->GetComponent<Health>();
  auto* bh = b->GetComponent<Health>();
  EXPECT_EQ(ah->HP, 40);
  EXPECT_TRUE(ah->received.empty());
  // Looked up inside copy a, so the checks below can tell its own head from proto's, the
  // template's and b's.
  GameObject* aHead = &a->transform().Find("Head")->gameObject();
  EXPECT_EQ(ah->Target.Get(), aHead);
  EXPECT_EQ(ah->Buddy.Get(), aHead->GetComponent<Health>());
  EXPECT_EQ(ah->Parts[0].Get(), aHead);
  EXPECT_EQ(ah->Parts[1].Get(), outside) << "references outside the copied tree are kept";
  // A write to one copy must show neither in the other copy nor in the template.
  ah->HP = 1;
  EXPECT_EQ(bh->HP, 40);
  EXPECT_EQ(tmpl->GetComponent<Health>()->HP, 40);
  EXPECT_NEAR(glm::distance(a->transform().position(), glm::vec3(1, 0, 0)), 0.0f, 1e-6f);
  // A yaw of 90 degrees turns forward from +Z to +X.
  EXPECT_NEAR(glm::distance(a->transform().forward(), glm::vec3(1, 0, 0)), 0.0f, 1e-5f);
  // A copy takes its template's name with "(Clone)" added. In the count below, proto, a and b
  // bring two Health components each, 3 * 2 = 6; the template's own two would make it 8.
  EXPECT_NE(rt.Find("Zombie(Clone)"), nullptr);
  // Templates are outside every scene: finding never returns them.
  EXPECT_EQ(rt.FindObjectsOfType<Health>().size(), 6u);
}

TEST(Objects, TransformTreeKeepsWorldPoseWhenReparenting) {
  Runtime rt;
  GameObject* parent = rt.CreateObject("p");
  parent->transform().SetPosition({10, 0, 0});
  parent->transform().SetRotation(math::Euler(0, 90, 0));
  parent->transform().SetLocalScale({2, 2, 2});
  GameObject* child = rt.CreateObject("c");
  child->transform().SetPosition({10, 0, 4});
  // SetParent keeps the world pose unless told otherwise, so the local values are worked out anew.
  // The offset (0, 0, 4) turned back by the parent's 90 degrees is (-4, 0, 0), and divided by its
  // scale of 2 it is (-2, 0, 0).
  ASSERT_TRUE(child->transform().SetParent(&parent->transform()));
  EXPECT_NEAR(glm::distance(child->transform().position(), glm::vec3(10, 0, 4)), 0.0f, 1e-5f);
  // Forward of the parent is +X; the child sits 4 ahead on world Z, which is the parent's left (-X).
  EXPECT_NEAR(glm::distance(child->transform().localPosition(), glm::vec3(-2, 0, 0)), 0.0f, 1e-5f);
  EXPECT_FALSE(parent->transform().SetParent(&child->transform())) << "a cycle is refused";
  parent->transform().SetPosition({0, 0, 0});
  // The child kept its local position and followed: (-2, 0, 0) * 2 = (-4, 0, 0), which the
  // parent's yaw turns to (0, 0, 4).
  EXPECT_NEAR(glm::distance(child->transform().position(), glm::vec3(0, 0, 4)), 0.0f, 1e-5f);
  glm::vec3 p = parent->transform().InverseTransformPoint(parent->transform().TransformPoint({1, 2, 3}));
  EXPECT_NEAR(glm::distance(p, glm::vec3(1, 2, 3)), 0.0f, 1e-5f);
}

// The world pose worked out from the local values alone, walking up the tree.
struct WalkedPose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1, 0, 0, 0};
  glm::vec3 scale{1.0f};
};
// Starts from the transform's own local values and applies one ancestor at a time, from the
// nearest to the root. It reads no world value, so a stale world pose cannot slip into the
// expected result. Scales are multiplied axis by axis without regard to the rotations between
// them, and lossyScale is held to the same rule.
WalkedPose Walk(const Transform& t) {
  WalkedPose w;
  w.position = t.localPosition();
  w.rotation = t.localRotation();
  w.scale = t.localScale();
  for (const Transform* p = t.parent(); p; p = p->parent()) {
    // Scale comes first, then rotation, then offset. With a parent at (5, 0, 0), yaw 90 and scale
    // 2, the point (1, 0, 0) becomes (2, 0, 0), then (0, 0, -2), then (5, 0, -2).
    w.position = p->localRotation() * (p->localScale() * w.position) + p->localPosition();
    w.rotation = p->localRotation() * w.rotation;
    w.scale = p->localScale() * w.scale;
  }
  return w;
}

TEST(Objects, WorldPosesAndVersionsFollowEveryChangeAboveAndBelow) {
  Runtime rt;
  Transform& top = rt.CreateObject("top")->transform();
  Transform& mid = rt.CreateObject("mid")->transform();
  Transform& low = rt.CreateObject("low")->transform();
  Transform& other = rt.CreateObject("other")->transform();
  ASSERT_TRUE(mid.SetParent(&top));
  ASSERT_TRUE(low.SetParent(&mid));
  other.SetPosition({-4, 2, 7});
  top.SetPosition({1, 2, 3});
  mid.SetLocalPosition({0, 1, 2});
  low.SetLocalPosition({3, 0, 0});
  std::vector<Transform*> all{&top, &mid, &low, &other};
  // Collects t and everything under it. t has to be in the result, since it moves as well, so this
  // relies on IsChildOf holding for a transform and itself.
  auto below = [&](Transform& t) {
    std::vector<Transform*> out;
    for (Transform* x : all) {
      if (x->IsChildOf(t)) out.push_back(x);
    }
    return out;
  };

  // Each change is made after every pose was read, so a stale copy anywhere would show.
  const std::vector<std::pair<const char*, std::function<Transform&()>>> changes = {
      {"move the top", [&]() -> Transform& { top.SetPosition({5, 0, -2}); return top; }},
      {"turn the top", [&]() -> Transform& { top.SetRotation(math::Euler(0, 90, 0)); return top; }},
      {"scale the middle", [&]() -> Transform& { mid.SetLocalScale({2, 1, 3}); return mid; }},
      {"move the middle locally", [&]() -> Transform& { mid.SetLocalPosition({1, -1, 0}); return mid; }},
      {"turn the lowest locally", [&]() -> Transform& { low.SetLocalRotation(math::Euler(30, 0, 0)); return low; }},
      {"rotate the top in place", [&]() -> Transform& { top.Rotate({0, 0, 45}); return top; }},
      {"translate the middle", [&]() -> Transform& { mid.Translate({0, 0, 2}); return mid; }},
      {"the lowest moves to the top, keeping its local pose",
       [&]() -> Transform& { EXPECT_TRUE(low.SetParent(&top, false)); return low; }},
      {"the middle leaves the tree", [&]() -> Transform& { EXPECT_TRUE(mid.SetParent(nullptr)); return mid; }},
      {"the top joins under the middle", [&]() -> Transform& { EXPECT_TRUE(top.SetParent(&mid)); return top; }},
      {"turn the middle around a point",
       [&]() -> Transform& { mid.RotateAround({0, 0, 0}, {0, 1, 0}, 60); return mid; }},
      {"the middle looks somewhere", [&]() -> Transform& { mid.LookAt({10, 3, 10}); return mid; }},
  };
  for (const auto& [label, change] : changes) {
    std::vector<uint32_t> before;
    for (Transform* t : all) {
      (void)t->position();
      before.push_back(t->worldVersion());
    }
    Transform& changed = change();
    // Asked after the change, because some changes move a transform to another parent: when the
    // top joins under the middle, the top and the lowest count as moved, and the middle above them
    // does not.
    const std::vector<Transform*> moved = below(changed);
    for (size_t i = 0; i < all.size(); ++i) {
      Transform& t = *all[i];
      const bool shouldMove = std::find(moved.begin(), moved.end(), &t) != moved.end();
      // Checked both ways: the version has to change for what moved and stand for what did not.
      // Data kept against a version would otherwise go stale or be rebuilt for nothing. other is
      // never changed here, so its version stands throughout.
      EXPECT_EQ(t.worldVersion() != before[i], shouldMove) << label << ": " << t.gameObject().name;
      const WalkedPose w = Walk(t);
      EXPECT_NEAR(glm::distance(t.position(), w.position), 0.0f, 1e-4f) << label << ": " << t.gameObject().name;
      // q and -q are the same rotation, so the dot product may come out as 1 or as -1.
      EXPECT_NEAR(std::abs(glm::dot(t.rotation(), w.rotation)), 1.0f, 1e-5f) << label << ": " << t.gameObject().name;
      EXPECT_NEAR(glm::distance(t.lossyScale(), w.scale), 0.0f, 1e-5f) << label << ": " << t.gameObject().name;
    }
  }

  // Storing what is already there changes nothing, and reading never does.
  std::vector<uint32_t> versions;
  for (Transform* t : all) versions.push_back(t->worldVersion());
  mid.SetLocalPosition(mid.localPosition());
  mid.SetLocalScale(mid.localScale());
  // other has no parent, so its world position is its local one and comes back without rounding;
  // on a child, the way through the parent's pose could alter the last digits.
  other.SetPosition(other.position());
  (void)low.position();
  (void)low.lossyScale();
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i]->worldVersion(), versions[i]) << all[i]->gameObject().name;
}

// Lists gathered from a tree are kept while the hierarchy version stands: it must move on for every
// change of what a tree holds, stamped on the tree that changed, and stand for what leaves the
// trees as they are.
TEST(Objects, TheHierarchyVersionMovesOnForEveryChangeOfATreeAndOnlyThen) {
  Runtime rt;
  Runtime::Scope scope(rt);
  GameObject* root = rt.CreateObject("Root");
  GameObject* child = rt.CreateObject("Child", &root->transform());
  GameObject* other = rt.CreateObject("Other");
  rt.Step(0.02f);
  // Filled in by the first case and destroyed by a later one, so those two have to keep their
  // order.
  Health* added = nullptr;
  struct Case {
    const char* change;
    std::function<void()> make;
    GameObject* changedTree;  // null: nothing changed
  };
  // Every case works on the trees the earlier ones left. child starts under root and moves under
  // other halfway, so destroying its component, and later child itself, counts as a change of
  // other.
  const std::vector<Case> cases = {
      {"a component added", [&] { added = child->AddComponent<Health>(); }, root},
      {"a frame", [&] { rt.Step(0.02f); }, nullptr},
      {"moved and turned", [&] { child->transform().SetPositionAndRotation({1, 2, 3}, math::Euler(0, 30, 0)); }, nullptr},
      {"deactivated and activated", [&] { root->SetActive(false); root->SetActive(true); }, nullptr},
      {"a new parent", [&] { child->transform().SetParent(&other->transform()); }, other},
      {"the same parent again", [&] { child->transform().SetParent(&other->transform()); }, nullptr},
      {"a component destroyed at the frame's end", [&] { rt.Destroy(added); rt.Step(0.02f); }, other},
      {"a component added to another tree", [&] { root->AddComponent<Health>(); }, root},
      {"an object destroyed at once", [&] { rt.DestroyImmediate(child); }, other},
      {"an object made under another", [&] { rt.CreateObject("Late", &root->transform()); }, root},
  };
  for (const Case& c : cases) {
    const uint64_t before = rt.HierarchyVersion();
    const uint64_t rootBefore = root->SubtreeVersion(), otherBefore = other->SubtreeVersion();
    c.make();
    EXPECT_EQ(rt.HierarchyVersion() != before, c.changedTree != nullptr) << c.change;
    if (c.changedTree) {
      // The changed tree carries the newest number itself, so a reader can compare a single tree's
      // number without minding changes elsewhere.
      EXPECT_EQ(c.changedTree->SubtreeVersion(), rt.HierarchyVersion()) << c.change;
      GameObject* untouched = c.changedTree == root ? other : root;
      EXPECT_EQ(untouched->SubtreeVersion(), untouched == root ? rootBefore : otherBefore) << c.change;
    } else {
      EXPECT_EQ(root->SubtreeVersion(), rootBefore) << c.change;
      EXPECT_EQ(other->SubtreeVersion(), otherBefore) << c.change;
    }
  }
}

TEST(Objects, NonFiniteTransformValuesAreRefusedWithALogLine) {
  Runtime rt;
  GameObject* parent = rt.CreateObject("parent");
  GameObject* child = rt.CreateObject("child");
  ASSERT_TRUE(child->transform().SetParent(&parent->transform()));
  // The pose that has to survive every case. The parent stays at the origin, unturned and
  // unscaled, so world and local values agree and one set of checks serves both kinds of setter.
  child->transform().SetPosition({1, 2, 3});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<std::pair<const char*, std::function<void(Transform&)>>> cases = {
      {"world position", [&](Transform& t) { t.SetPosition({nan, 0, 0}); }},
      {"local position", [&](Transform& t) { t.SetLocalPosition({0, inf, 0}); }},
      {"rotation", [&](Transform& t) { t.SetRotation(glm::quat(nan, 0, 0, 0)); }},
      {"local rotation", [&](Transform& t) { t.SetLocalRotation(glm::quat(1, inf, 0, 0)); }},
      {"euler angles", [&](Transform& t) { t.SetLocalEulerAngles({0, nan, 0}); }},
      {"scale", [&](Transform& t) { t.SetLocalScale({1, 1, nan}); }},
      {"half a pose", [&](Transform& t) { t.SetPositionAndRotation({5, 5, 5}, glm::quat(nan, 0, 0, 0)); }},
  };
  // The last case pairs a good position with a bad rotation: the call has to be refused as a
  // whole, as taking over (5, 5, 5) alone would fail the position check.
  for (const auto& [label, apply] : cases) {
    // A warning left from the previous case would otherwise satisfy the check below.
    rt.log().Clear();
    apply(child->transform());
    EXPECT_TRUE(rt.log().Contains("transform: refused a non-finite", LogLevel::Warning)) << label;
    // A NaN that got into the pose would fail here too, because a comparison with NaN is false.
    EXPECT_NEAR(glm::distance(child->transform().position(), glm::vec3(1, 2, 3)), 0.0f, 1e-5f) << label;
    EXPECT_EQ(child->transform().localScale(), glm::vec3(1.0f)) << label;
    EXPECT_NEAR(glm::dot(child->transform().rotation(), glm::quat(1, 0, 0, 0)), 1.0f, 1e-6f) << label;
  }
}

TEST(Objects, SceneLoadKeepsSurvivorsAndDropsTheRest) {
  Runtime rt;
  nlohmann::json scene = {{"objects", {{{"name", "Level"}}}}};
  ASSERT_TRUE(rt.scenes().LoadSceneFromJson("one", scene));
  GameObject* keeper = rt.CreateObject("Manager");
  GameObject* keeperChild = rt.CreateObject("Child", &keeper->transform());
  // Called on the parent alone; the child is expected to survive along with it.
  keeper->DontDestroyOnLoad();
  // Handles rather than plain pointers, because the load destroys both objects and a pointer could
  // not be asked whether its target still lives. Temp was made in code, not by the scene, and goes
  // all the same.
  Ref<GameObject> level(rt.Find("Level"));
  Ref<GameObject> temp(rt.CreateObject("Temp"));
  ASSERT_TRUE(level);

  nlohmann::json next = {{"objects", {{{"name", "Other"}}}}};
  ASSERT_TRUE(rt.scenes().LoadSceneFromJson("two", next));
  EXPECT_FALSE(level);
  EXPECT_FALSE(temp);
  // Compares addresses: the same object has to survive, not a new one with its name.
  EXPECT_EQ(rt.Find("Manager"), keeper);
  EXPECT_EQ(rt.Find("Manager/Child"), keeperChild);
  EXPECT_NE(rt.Find("Other"), nullptr);
  EXPECT_EQ(rt.scenes().ActiveScene().name, "two");
}

// A behaviour that runs a hook-time action once, to destroy things from inside the engine's own loops.
class Destroyer : public Behaviour {
 public:
  VK_COMPONENT(Destroyer)
  std::function<void(Destroyer&)> onDisable, onDestroy;
  int destroyCalls = 0;
  void OnDisable() override {
    // The slot is emptied before the action runs, so an action that sets off this hook again finds
    // nothing and cannot recurse. The action is held in a local, so it does not depend on the
    // component's slot while it runs.
    if (auto f = std::exchange(onDisable, nullptr)) f(*this);
  }
  void OnDestroy() override {
    // Counted before the action, so an action reading destroyCalls already sees the current call.
    ++destroyCalls;
    if (auto f = std::exchange(onDestroy, nullptr)) f(*this);
  }
};

TEST(Objects, DestructionFromInsideHooksNeverDangles) {
  struct Case {
    const char* name;
    // Plain function pointers that capture nothing: each case gets a new Runtime and new
    // components, which reach the functions as arguments.
    void (*arm)(Destroyer& first, Destroyer& second);
    void (*trigger)(Runtime& rt, GameObject& obj);
  };
  const Case cases[] = {
      {"OnDestroy destroys its own object now",
       [](Destroyer& a, Destroyer&) { a.onDestroy = [](Destroyer& d) { d.runtime().DestroyImmediate(&d.gameObject()); }; },
       [](Runtime& rt, GameObject& o) { rt.DestroyImmediate(&o); }},
      {"OnDestroy destroys a sibling component now",
       [](Destroyer& a, Destroyer& b) { a.onDestroy = [&b](Destroyer& d) { d.runtime().DestroyImmediate(&b); }; },
       [](Runtime& rt, GameObject& o) { rt.DestroyImmediate(&o); }},
      {"OnDestroy adds a component to its dying object",
       [](Destroyer& a, Destroyer&) { a.onDestroy = [](Destroyer& d) { d.gameObject().AddComponent<Marker>(); }; },
       [](Runtime& rt, GameObject& o) { rt.DestroyImmediate(&o); }},
      {"OnDisable destroys a sibling component on deactivation",
       [](Destroyer& a, Destroyer& b) { a.onDisable = [&b](Destroyer& d) { d.runtime().DestroyImmediate(&b); }; },
       [](Runtime&, GameObject& o) { o.SetActive(false); }},
      {"OnDisable destroys a sibling component during destruction",
       [](Destroyer& a, Destroyer& b) { a.onDisable = [&b](Destroyer& d) { d.runtime().DestroyImmediate(&b); }; },
       [](Runtime& rt, GameObject& o) { rt.Destroy(&o); }},
      {"OnDestroy spawns objects while a scene load clears the old scene",
       [](Destroyer& a, Destroyer&) {
         // Makes the object list grow while the load is clearing it, which would upset a loop that
         // holds on to a place in the list across a hook.
         a.onDestroy = [](Destroyer& d) {
           for (int i = 0; i < 64; ++i) d.runtime().CreateObject("debris");
         };
       },
       [](Runtime& rt, GameObject&) { rt.scenes().LoadSceneFromJson("next", {{"objects", nlohmann::json::array()}}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime rt;
    GameObject* obj = rt.CreateObject("victim");
    auto* a = obj->AddComponent<Destroyer>();
    auto* b = obj->AddComponent<Destroyer>();
    // The trigger may destroy both components, so what follows goes through handles and leaves a
    // and b alone.
    Ref<Destroyer> refA(a), refB(b);
    c.arm(*a, *b);
    c.trigger(rt, *obj);
    // Runs the destructions that wait for a frame's end, as in the case using Destroy, then one
    // more frame over whatever is left.
    rt.StepFrames(2, 0.02f);
    EXPECT_FALSE(refB) << "the sibling is gone";
    // Deactivation is the one case that destroys only the sibling. The first component then lives
    // on and must not have had an OnDestroy call.
    if (refA) {
      EXPECT_EQ(refA->destroyCalls, 0);
    }
  }
  // Every OnDestroy runs exactly once, even when one of them destroys the object again.
  Runtime rt;
  GameObject* obj = rt.CreateObject("victim");
  auto* a = obj->AddComponent<Destroyer>();
  auto* b = obj->AddComponent<Destroyer>();
  int calls = 0;
  a->onDestroy = [&calls](Destroyer& d) {
    calls += d.destroyCalls;
    // Arrives while the outer DestroyImmediate is still at work on the same object, so the inner
    // call has to cope with a destruction already begun.
    d.runtime().DestroyImmediate(&d.gameObject());
  };
  b->onDestroy = [&calls](Destroyer& d) { calls += d.destroyCalls; };
  rt.DestroyImmediate(obj);
  EXPECT_EQ(calls, 2);
  // One more frame runs after the object is gone, so a leftover entry for it in the frame's loops
  // would be visited here.
  rt.Step(0.02f);
}

}  // namespace
