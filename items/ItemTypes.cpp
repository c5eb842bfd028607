/*
 * Lists the item, building, crafting and inventory screen components in one function that hands
 * each to the engine's type registry. The includes are needed because each type is named here as a
 * template argument, and several headers supply more than one type. A new component of this kind
 * needs both its header above and a line in the function.
 */
#include "items/ItemTypes.h"

#include "characters/FPSItemEquipment.h"
#include "engine/scene/Terrain.h"
#include "items/CharacterInventory.h"
#include "items/DoorFrame.h"
#include "items/FPSItemPlacing.h"
#include "items/ObjectPlacing.h"
#include "items/ObjectTrigger.h"
#include "items/PlacingArea.h"
#include "items/TreesManager.h"
#include "items/DetectarObjetos_Tesk.h"
#include "characters/ValueBar.h"
#include "items/GUICraft.h"
#include "items/GUICraftListLoader.h"
#include "items/GUICrafting.h"
#include "items/FundoInventario.h"
#include "items/GUIItemLoader.h"
#include "items/InventoryDragDrop.h"
#include "items/InventoryScreen.h"
#include "items/InventoryTooltips.h"
#include "items/GUIItemData.h"
#include "items/Workbench.h"
#include "items/ItemCooker.h"
#include "items/ItemCrafterManager.h"
#include "items/ItemData.h"
#include "items/ItemEquipment.h"
#include "items/ItemEquipmentKinds.h"
#include "items/ItemManager.h"
#include "items/ItemSticker.h"
#include "items/PlayerHUDCanvas.h"
#include "items/CharacterItemDroper.h"
#include "items/ItemBackpack.h"
#include "items/ItemDropAfterDead.h"
#include "items/ItemSpawner.h"
#include "items/ItemStocker.h"
#include "items/ItensAround.h"
#include "items/MinerioDrop.h"
#include "items/TreasureBox.h"

namespace game {

// Has to run before a scene that uses these components is loaded, since the loader learns of them
// here. The calls take no values and create no component.
void RegisterItemTypes() {
  eng::RegisterType<ItemData>();
  eng::RegisterType<ItemManager>();
  eng::RegisterType<CharacterInventory>();
  // Its Describe leaves out Index and ItemIndex, which belong to the running game and not to scene
  // data.
  eng::RegisterType<ItemSticker>();
  eng::RegisterType<ItemEquipment>();
  eng::RegisterType<ItemWeaponEquipment>();
  eng::RegisterType<ItemToggleEquipment>();
  eng::RegisterType<StickerEffect>();
  eng::RegisterType<WeaponEffect>();
  eng::RegisterType<FPSItemEquipment>();
  eng::RegisterType<DetectarObjetos_Tesk>();
  eng::RegisterType<PlayerHUDCanvas>();
  eng::RegisterType<ItemCrafterManager>();
  eng::RegisterType<ItemCooker>();
  eng::RegisterType<GUICraft>();
  eng::RegisterType<GUICrafting>();
  eng::RegisterType<GUICraftListLoader>();
  eng::RegisterType<GUIItemData>();
  eng::RegisterType<GUIItemDataNeed>();
  eng::RegisterType<Workbench>();
  eng::RegisterType<ValueBar>();
  eng::RegisterType<PlacingArea>();
  eng::RegisterType<ObjectPlacing>();
  // Declared in ObjectPlacing.h beside ObjectPlacing, but a plain Behaviour without synced
  // variables.
  eng::RegisterType<ObjectSpawn>();
  eng::RegisterType<FPSItemPlacing>();
  eng::RegisterType<ObjectTrigger>();
  eng::RegisterType<DoorOpener>();
  eng::RegisterType<DoorFrame>();
  // An engine type among the game's own, hence the namespace and the include from engine/scene.
  eng::RegisterType<eng::Terrain>();
  eng::RegisterType<TreesManager>();
  eng::RegisterType<TreeHitRelay>();
  // Items and containers in the world.
  eng::RegisterType<ItemBackpack>();
  eng::RegisterType<CharacterItemDroper>();
  eng::RegisterType<ItemStocker>();
  eng::RegisterType<ItemSpawner>();
  // Comes from ItemSpawner.h. It is a separate type with its own fields, not derived from
  // ItemSpawner, so it needs its own line.
  eng::RegisterType<ObjectsSpawner>();
  eng::RegisterType<ItemDropAfterDead>();
  eng::RegisterType<TreasureBox>();
  eng::RegisterType<ItensAround>();
  // The row component from ItensAround.h; its Describe exposes the two text references and the
  // GetItem method.
  eng::RegisterType<GUIItemOnground>();
  eng::RegisterType<MinerioDrop>();
  // Declared in MinerioDrop.h, though it has nothing to do with ore.
  eng::RegisterType<ItemPickup>();
  // The inventory screens.
  eng::RegisterType<GUIItemCollector>();
  eng::RegisterType<GUIItemLoader>();
  eng::RegisterType<GUIPlayerItemLoader>();
  eng::RegisterType<GUIIStockItemLoader>();
  eng::RegisterType<DragItem>();
  eng::RegisterType<DragShortcut>();
  eng::RegisterType<DragIconHanddle>();
  eng::RegisterType<DropSwapItem>();
  eng::RegisterType<DropStockArea>();
  eng::RegisterType<DropShortcut>();
  eng::RegisterType<DropSwapShortcut>();
  eng::RegisterType<TooltipInstance>();
  eng::RegisterType<TooltipDetails>();
  eng::RegisterType<TooltipUsing>();
  eng::RegisterType<TooltipTrade>();
  eng::RegisterType<TooltipTrigger>();
  eng::RegisterType<TooltipsManager>();
  eng::RegisterType<InventoryScreen>();
  eng::RegisterType<FundoInventario>();
}

}  // namespace game
