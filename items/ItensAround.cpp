/*
 * Maintains the list of items inside a trigger volume and mirrors it as rows on screen. Each enter
 * or exit first drops vanished items, then edits _Itens, then rebuilds the rows from scratch. A
 * row holds a reference to its item, fills its texts from it, removes itself when the item goes,
 * and passes a take request to the local player's character.
 */
#include "items/ItensAround.h"

#include <algorithm>

#include "characters/CharacterSystem.h"
#include "core/Quarnel.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkSystem.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "items/CharacterInventory.h"
#include "items/ItemData.h"
#include "items/ItemManager.h"

namespace game {

namespace {

// The scene node `index` children below `root` along the first child each time.
eng::GameObject* FirstDescendant(eng::GameObject* root, int depth) {
  // Depth 0 gives the root itself and 2 its first grandchild; a null root or a chain that ends
  // early gives null.
  for (int i = 0; i < depth && root; ++i) {
    root = root->transform().childCount() > 0 ? &root->transform().GetChild(0)->gameObject() : nullptr;
  }
  return root;
}

}  // namespace

void ItensAround::Start() {
  GoldText = runtime().Find("GoldTexto");
  if (eng::GameObject* manager = runtime().Find("GameManager")) Manager = manager->GetComponent<ItemManager>();
  if (!Manager) Manager = FindAndKeep<ItemManager>(runtime(), Quarnel(runtime()).itemManager);
  // Null when the panel is absent. Content is the same node, so the check of Content in Rebuild
  // also covers its use of Canvas.
  Canvas = FirstDescendant(runtime().Find("ItensScroll"), 2);
  Content = Canvas;
}

// Without a character above it the answer is yes. A spawned identity decides by isLocalPlayer; an
// unspawned one counts as local only while no network is active.
bool ItensAround::OnPlayersDevice() const {
  auto* body = gameObject().GetComponentInParent<CharacterSystem>();
  if (!body) return true;
  auto* id = body->gameObject().GetComponent<eng::net::NetworkIdentity>();
  if (id && id->spawned()) return id->isLocalPlayer();
  auto* net = runtime().GetModule<eng::net::NetworkSystem>();
  return !net || !net->active();
}

ItemData* ItensAround::ItemOf(eng::Collider& other) {
  if (!other.gameObject().CompareTag("Item")) return nullptr;
  return other.gameObject().GetComponent<ItemData>();
}

void ItensAround::DropGone() {
  // Items that vanish inside the volume are pruned here at the next contact, whichever collider
  // causes it.
  std::erase_if(_Itens, [](const eng::Ref<ItemData>& r) { return !r || !r->gameObject().IsAlive(); });
}

void ItensAround::OnTriggerEnter(eng::Collider& other) {
  if (!OnPlayersDevice()) return;
  DropGone();
  runtime().log().Debug(other.gameObject().tag.str());
  if (ItemData* item = ItemOf(other)) {
    // Keeps an item from being listed twice when it enters again, for instance through a second
    // collider.
    if (std::none_of(_Itens.begin(), _Itens.end(), [&](const eng::Ref<ItemData>& r) { return r.Get() == item; })) {
      _Itens.emplace_back(item);
    }
  }
  // Runs even when the collider is no item, because DropGone may have shortened the list.
  Rebuild();
}

void ItensAround::OnTriggerExit(eng::Collider& other) {
  if (!OnPlayersDevice()) return;
  DropGone();
  if (ItemData* item = ItemOf(other)) {
    std::erase_if(_Itens, [&](const eng::Ref<ItemData>& r) { return r.Get() == item; });
  }
  Rebuild();
}

void ItensAround::Rebuild() {
  eng::GameObject* content = Content.Get();
  if (!content || !GUIItemPrefab) return;
  // Counts down so that the remaining indices stay valid even if a destroyed child leaves its
  // parent at once.
  for (int i = content->transform().childCount() - 1; i >= 0; --i) {
    runtime().Destroy(&content->transform().GetChild(i)->gameObject());
  }
  int row = 0;
  for (const eng::Ref<ItemData>& item : _Itens) {
    eng::GameObject* made = runtime().Instantiate(GUIItemPrefab, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
    if (!made) continue;
    made->transform().SetParent(&Canvas->transform(), false);
    // One under the other, from the top of the list.
    if (auto* rect = made->GetComponent<eng::ui::RectTransform>()) {
      // With a row height of 30 the rows sit at 0, -34 and -68. A failed Instantiate does not
      // advance row, so it leaves no gap.
      rect->anchoredPosition = glm::vec2(0.0f, -static_cast<float>(row) * (rect->sizeDelta.y + 4.0f));
    }
    if (auto* entry = made->GetComponent<GUIItemOnground>()) {
      // Set before Fill, which returns without writing anything when there is no item.
      entry->ItemDataInfo = item;
      entry->Fill();
    }
    made->name = "Row " + std::to_string(row++);
  }
}

// ---- a row

void GUIItemOnground::Start() {
  ManagerItem = FindAndKeep<ItemManager>(runtime(), Quarnel(runtime()).itemManager);
  if (CharacterSystem* own = LocalPlayer()) Inventario = own->inventory;
  Fill();
}

void GUIItemOnground::Fill() {
  ItemData* item = ItemDataInfo.Get();
  if (!item) return;
  if (Nome) Nome->text = item->ItemName;
  if (Quantidade) Quantidade->text = std::to_string(item->Quantity.Get());
}

void GUIItemOnground::Update() {
  // An item that was merely deactivated loses its row too.
  if (!ItemDataInfo || !ItemDataInfo->gameObject().IsAlive() || !ItemDataInfo->gameObject().activeSelf()) {
    runtime().Destroy(&gameObject());
  }
}

CharacterSystem* GUIItemOnground::LocalPlayer() const {
  for (eng::GameObject* body : runtime().FindGameObjectsWithTag("Player")) {
    auto* character = body->GetComponent<CharacterSystem>();
    if (character && character->IsMine) return character;
  }
  return nullptr;
}

void GUIItemOnground::GetItem() {
  ItemData* item = ItemDataInfo.Get();
  CharacterSystem* own = LocalPlayer();
  if (!item || !own || Pegou) return;
  // The host hands the item to this player's inventory once, or leaves it lying when it does not fit.
  own->Interactive(item->gameObject());
  // Limits this row to one request; rows made by a later Rebuild start with Pegou false.
  Pegou = true;
}

}  // namespace game
