#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/EnumNames.h"
#include "platform/luavm/Table.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/ObjectPath.h"
#include "platform/ui/Signal.h"
#include "shell/lua/LuaTableDelegate.h"

namespace engine {
class GameObject;
}
namespace ui {
class RectTransform;
class ScrollRect;
}  // namespace ui

namespace shell {

// A scroll view's list of any length that makes scene objects only for the items inside its window:
// item objects come from per-kind pools (last in, first out) as items scroll in and go back as they
// scroll out. Lua gives each item's kind, tag and size and fills an object when its item enters, through
// a table of optional functions (SetDelegate). One axis (vertical or horizontal), optionally several
// items a row (cellCount), with head and tail padding and spacing; an empty tip when it has no items.
//
// Coordinates along the axis start at 0 at the container's leading edge (top or left) and grow by d per
// unit, d = +1 horizontally and -1 vertically. Lua may refill, edit, clear or destroy the list from
// inside any of its callbacks: the list stops the work the call interrupted.
class VirtualList : public engine::Component, public ui::IBeginDragHandler, public ui::IDragHandler,
                    public ui::IEndDragHandler {
 public:
  enum class VirtualListLayoutType : int32_t { Horizontal = 0, Vertical = 1 };
  static constexpr auto kLayoutTypeNames = engine::enumNames<VirtualListLayoutType>(
      {{"Horizontal", VirtualListLayoutType::Horizontal}, {"Vertical", VirtualListLayoutType::Vertical}});
  // Far more than a screen scrolls through; a count past it (a bad number from Lua) is cut to it.
  static constexpr int32_t kMaxItems = 2'000'000;

  struct PrefabInfo {
    float defaultSize = 0;
    engine::Ref<engine::GameObject> model;
    ui::ObjectPath modelPath;  // as a document names the template, found at set-up
  };

  struct ListItem {
    engine::Ref<engine::GameObject> gameObject;
    std::string tag;
    std::string prefabName;
    int32_t index = 0;
    float startPos = 0;
    float endPos = 0;
    float size = 0;
    // The object's ObjectsExporter references put into `tb`; `tb` either way.
    luavm::Table Export(const luavm::Table& tb) const;
  };
  using Item = std::shared_ptr<ListItem>;

  VirtualList() = default;
  // Only the configuration is copied: a copy sets itself up afresh.
  VirtualList(const VirtualList& other);

  void Awake() override;
  void OnDestroy() override;

  void SetDelegate(const luavm::Table& table) { _delegate.Bind(table); }
  void Fill(int32_t listLength, bool keepPosition);
  void Remove(int32_t index);
  void Insert(int32_t index);
  void SetEmptyTipStr(const std::string& str, const std::string& path);
  void Clear(bool destroyPool);
  void ClearPool();
  void UpdateActiveItem();
  void UpdateItemContent(int32_t index, bool changePrefab);
  // Throws std::out_of_range for an index outside the list.
  Item GetItemByIndex(int32_t index) const;
  Item GetItemByTag(const std::string& tag) const;
  void MoveToPos(float dest) { _ShowContentAt(dest, false, ++_version); }
  float GetPos() const;
  void MoveToItem(int32_t index);
  bool IsInDragging() const { return _inDragging; }
  void OnBeginDrag(ui::PointerEventData& eventData) override;
  void OnDrag(ui::PointerEventData& eventData) override;
  void OnEndDrag(ui::PointerEventData& eventData) override;

  void remapReferences(const engine::CloneMap& map) override;

  int32_t count() const { return static_cast<int32_t>(_itemList.size()); }
  int32_t activeStart() const { return _activeItemStartIndex; }
  int32_t activeEnd() const { return _activeItemEndIndex; }
  float totalSize() const { return _totalSize; }
  size_t pooledCount(const std::string& kind) const;
  engine::GameObject* container() const;
  engine::GameObject* emptyTip() const { return emptyTipTextObject.get(); }

  std::vector<std::shared_ptr<PrefabInfo>> modelList;
  VirtualListLayoutType layoutType = VirtualListLayoutType::Horizontal;
  float padingHead = 0;
  float padingTail = 0;
  float spacing = 0;
  int32_t cellCount = 1;
  float cellSpacing = 0;
  bool useMask = true;
  std::string emptyStrKey;
  engine::Ref<engine::GameObject> emptyTipTextPrefeb;
  ui::ObjectPath emptyTipPath;  // as a document names the tip template (an object of the screen)
  engine::Ref<engine::GameObject> emptyTipTextObject;

 private:
  float _axis() const { return _isVertical ? -1.0f : 1.0f; }
  int32_t _cells() const { return cellCount < 1 ? 1 : cellCount; }
  float _ViewSize() const;
  void _SetUp();
  void _RecalPos(int32_t startIndex);
  void _ResetItemPos(ListItem& item) const;
  int32_t _GetItemIndexAtPosition(float position, int32_t lo, int32_t hi) const;
  // The steps below that call Lua stop, returning false, once the list is destroyed or a later call
  // (made by Lua from inside the callback) took over from the call that started at `version`.
  bool _ShowContentAt(float pos, bool force, uint64_t version);
  bool _OnItemEnter(const Item& item, uint64_t version);
  bool _OnItemLeave(const Item& item, uint64_t version);
  engine::GameObject* _CreatePrefab(const std::string& prefabName);
  // Returns the item's object to its pool without telling Lua.
  void _Recycle(ListItem& item);
  float _DefaultSize(const std::string& prefabName) const;
  // Asks Lua for the item's kind, tag and size; false when interrupted.
  bool _Describe(const Item& item, uint64_t version);
  void _OnValueChanged(glm::vec2 position);
  // Whether work started at `version` may go on: the list lives and no later call took over.
  bool _Still(uint64_t version) const { return !destroyed() && _version == version; }

  engine::Ref<ui::RectTransform> _listContainer;
  engine::Ref<ui::ScrollRect> _scrollRect;
  ui::Signal<glm::vec2>::Id _scrollListener = 0;
  bool _inDragging = false;
  std::string _emptyTipStr;
  bool _isVertical = false;
  bool _setUp = false;
  engine::Ref<engine::GameObject> _recycledItemViewContainer;
  std::map<std::string, std::shared_ptr<PrefabInfo>, std::less<>> _prefabMap;
  std::map<std::string, std::vector<engine::Ref<engine::GameObject>>, std::less<>> _recycledObjectPoolMap;
  std::string _defaultPrefabName;
  std::vector<Item> _itemList;
  float _totalSize = 0;
  LuaTableDelegate _delegate;
  int32_t _activeItemStartIndex = -1;
  int32_t _activeItemEndIndex = -1;
  uint64_t _version = 0;
};

}  // namespace shell
