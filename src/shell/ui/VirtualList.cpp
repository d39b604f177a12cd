/*
 * Shows a long scrolling list while giving objects only to the items in view. Fill asks the Lua
 * delegate for each item's kind, tag and size, _RecalPos turns the sizes into positions, and
 * _ShowContentAt finds the visible range and moves objects between items and the pools kept per
 * kind. Scrolling, Insert, Remove and MoveToItem end in the same _ShowContentAt. Lua may call back
 * into the list during a pass, so a pass takes a number from ++_version and gives up when _Still
 * reports a newer one. Positions fall below zero going down a vertical list and rise going right
 * in a horizontal one.
 */
#include "shell/ui/VirtualList.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/engine/CloneMap.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "shell/lua/ObjectsExporter.h"
#include "shell/lua/PointerEventSnapshot.h"
#include "shell/ui/UILocalize.h"

namespace shell {

namespace {

ui::RectTransform* childRect(engine::GameObject& parent, const char* name) {
  auto* go = engine::GameObject::Create(name, parent.scene());
  go->transform()->SetParent(parent.transform(), false);
  return ui::RectTransform::ensure(go);
}

// The first text label on `root` or among its descendants, inactive ones included.
ui::Text* firstLabel(engine::GameObject& root) { return root.GetComponentInChildren<ui::Text>(true); }

}  // namespace

luavm::Table VirtualList::ListItem::Export(const luavm::Table& tb) const {
  if (engine::GameObject* go = gameObject.get())
    if (auto* exporter = go->GetComponent<ObjectsExporter>()) return exporter->ExportToLuaTable(tb);
  return tb;
}

// Copies settings only: items, pools, container and the _setUp mark are left out, so the copy
// builds its own objects in _SetUp. Each PrefabInfo is cloned, because remapReferences writes to
// it and a shared one would redirect the source list too.
VirtualList::VirtualList(const VirtualList& other)
    : engine::Component(other),
      layoutType(other.layoutType),
      padingHead(other.padingHead),
      padingTail(other.padingTail),
      spacing(other.spacing),
      cellCount(other.cellCount),
      cellSpacing(other.cellSpacing),
      useMask(other.useMask),
      emptyStrKey(other.emptyStrKey),
      emptyTipTextPrefeb(other.emptyTipTextPrefeb),
      emptyTipPath(other.emptyTipPath) {
  for (const auto& info : other.modelList)
    modelList.push_back(info ? std::make_shared<PrefabInfo>(*info) : nullptr);
}

void VirtualList::remapReferences(const engine::CloneMap& map) {
  for (auto& info : modelList)
    if (info) info->model = map.map(info->model);
  emptyTipTextPrefeb = map.map(emptyTipTextPrefeb);
}

void VirtualList::Awake() { _SetUp(); }

void VirtualList::_SetUp() {
  // Fill and Insert come through here too, so a list can be filled before Awake has run. The mark
  // is set before the work, so a nested call returns at once.
  if (_setUp) return;
  _setUp = true;
  engine::GameObject& self = *gameObject();
  if (!emptyStrKey.empty()) _emptyTipStr = UILocalize::GetText(emptyStrKey);
  if (!emptyTipTextPrefeb && emptyTipPath.set())
    emptyTipTextPrefeb = engine::refOf(emptyTipPath.resolve(self, "VirtualList.emptyTipTextPrefeb"));

  ui::RectTransform* pool = childRect(self, "Recycled Items");
  pool->gameObject()->SetActive(false);
  _recycledItemViewContainer = engine::refOf(pool->gameObject());
  _isVertical = layoutType == VirtualListLayoutType::Vertical;
  ui::RectTransform* container = childRect(self, "List Containner");
  _listContainer = engine::refOf(container);
  ui::RectTransform::ensure(&self);
  if (useMask && !self.GetComponent<ui::RectMask2D>()) self.AddComponent<ui::RectMask2D>();

  // The container stretches across the list and hangs from its top edge (vertical) or left edge
  // (horizontal). Its anchors meet on the scroll axis, so sizeDelta there is the content length
  // itself, which _RecalPos relies on.
  container->setAnchorMin(_isVertical ? glm::vec2(0, 1) : glm::vec2(0, 0));
  container->setAnchorMax(_isVertical ? glm::vec2(1, 1) : glm::vec2(0, 1));
  container->setPivot(_isVertical ? glm::vec2(0.5f, 1) : glm::vec2(0, 0.5f));
  container->setSizeDelta({0, 0});
  container->setAnchoredPosition({0, 0});
  container->transform()->setLocalPosition({0, 0, 0});
  container->transform()->setLocalRotation(glm::quat(1, 0, 0, 0));
  container->transform()->setLocalScale({1, 1, 1});

  auto* scroll = self.GetComponent<ui::ScrollRect>();
  if (!scroll) scroll = self.AddComponent<ui::ScrollRect>();
  _scrollRect = engine::refOf(scroll);
  scroll->setVertical(_isVertical);
  scroll->setHorizontal(!_isVertical);
  scroll->setContent(container);
  // The listener holds a Ref and looks it up on each event, so it does nothing once the list is
  // gone.
  engine::Ref<VirtualList> me = engine::refOf(this);
  _scrollListener = scroll->onValueChanged().AddListener([me](glm::vec2 position) {
    if (VirtualList* list = me.get()) list->_OnValueChanged(position);
  });

  for (const auto& info : modelList) {
    if (!info) continue;
    engine::GameObject* model = info->model.get();
    if (!model && info->modelPath.set()) model = info->modelPath.resolve(self, "VirtualList.modelList");
    if (!model) {
      engine::Debug::LogError("[VirtualList] {0}: a modelList entry has no template", self.name());
      continue;
    }
    // The template's object name is its kind, and OnGetItemName must answer with one of these
    // names. A repeated name ends the setup, so templates after it are not registered.
    const std::string name = model->name();
    if (_prefabMap.count(name)) {
      engine::Debug::LogError("[VirtualList] {0}: two templates are named \"{1}\"", self.name(), name);
      return;
    }
    ui::RectTransform* rt = ui::RectTransform::ensure(model);
    const glm::vec2 anchor = _isVertical ? glm::vec2(0.5f, 1) : glm::vec2(0, 0.5f);
    rt->setAnchorMin(anchor);
    rt->setAnchorMax(anchor);
    rt->setPivot({0.5f, 0.5f});
    const ui::Rect r = rt->rect();
    auto kind = std::make_shared<PrefabInfo>();
    kind->defaultSize = _isVertical ? r.height : r.width;
    kind->model = engine::refOf(model);
    _prefabMap[name] = kind;
    // The last template registered becomes the default kind, used when Lua has no OnGetItemName.
    _defaultPrefabName = name;
    model->transform()->SetParent(pool->transform(), false);
    // The template itself is the first idle object of its kind, so one item can show it and
    // further ones get clones.
    _recycledObjectPoolMap[name].push_back(engine::refOf(model));
  }
}

void VirtualList::OnDestroy() {
  ++_version;
  if (ui::ScrollRect* scroll = _scrollRect.get()) scroll->onValueChanged().RemoveListener(_scrollListener);
  ClearPool();
}

engine::GameObject* VirtualList::container() const {
  ui::RectTransform* c = _listContainer.get();
  return c ? c->gameObject() : nullptr;
}

size_t VirtualList::pooledCount(const std::string& kind) const {
  auto it = _recycledObjectPoolMap.find(kind);
  return it == _recycledObjectPoolMap.end() ? 0 : it->second.size();
}

float VirtualList::_ViewSize() const {
  ui::RectTransform* rt = ui::RectTransform::of(gameObject());
  if (!rt) return 0;
  const ui::Rect r = rt->rect();
  return _isVertical ? r.height : r.width;
}

float VirtualList::GetPos() const {
  ui::RectTransform* c = _listContainer.get();
  if (!c) return 0;
  const glm::vec2 p = c->anchoredPosition();
  return _isVertical ? p.y : p.x;
}

// Lays out the items from startIndex on and sizes the container. A vertical example with one cell
// per row, head and tail 10, spacing 5 and two items of 100: the first runs from -10 to -110, the
// second from -115 to -215, and _totalSize is 225. An empty list is as long as its two paddings.
void VirtualList::_RecalPos(int32_t startIndex) {
  const int32_t n = count(), cells = _cells();
  const float d = _axis();
  // A row moves as a whole, so the start goes back to its first cell: with 3 cells, index 4
  // becomes 3.
  if (cells > 1) startIndex = startIndex / cells * cells;
  startIndex = std::clamp(startIndex, 0, n);
  float p = startIndex < 1 ? d * padingHead : _itemList[static_cast<size_t>(startIndex - 1)]->endPos + d * spacing;
  for (int32_t k = startIndex; k < n; ++k) {
    ListItem& item = *_itemList[static_cast<size_t>(k)];
    item.index = k;
    item.startPos = p;
    item.endPos = p + d * item.size;
    if (item.gameObject) _ResetItemPos(item);
    // The cells of a row share p; the row's last cell, or the last item of the list, moves it on,
    // so that cell's size sets the row's length.
    if (cells == 1 || (k + 1) % cells == 0 || k == n - 1) p += d * (item.size + spacing);
  }
  if (n > 0) p -= d * spacing;
  _totalSize = std::fabs(p + d * padingTail);
  if (ui::RectTransform* c = _listContainer.get()) {
    glm::vec2 size = c->sizeDelta();
    (_isVertical ? size.y : size.x) = _totalSize;
    c->setSizeDelta(size);
  }
}

void VirtualList::_ResetItemPos(ListItem& item) const {
  engine::GameObject* go = item.gameObject.get();
  ui::RectTransform* rt = go ? ui::RectTransform::of(go) : nullptr;
  if (!rt) return;
  const int32_t cells = _cells();
  const ui::Rect r = rt->rect();
  const float across = _isVertical ? r.width : r.height;
  const int32_t j = item.index % cells;
  // Centres the cells across the list: 3 cells of 100 with cellSpacing 10 get the offsets 110, 0
  // and -110, which a vertical list places at x -110, 0 and 110.
  const float offset = (across + cellSpacing) * (static_cast<float>(cells - 1) / 2.0f - static_cast<float>(j));
  rt->setAnchoredPosition(_isVertical ? glm::vec2(-offset, item.startPos - item.size / 2)
                                      : glm::vec2(item.startPos + item.size / 2, offset));
  go->transform()->setLocalScale({1, 1, 1});
}

// Binary search for the first item that ends past `position`; it needs the end positions in list
// order. When no item does, the answer is the last one. With vertical ends at -110 and -215,
// position -110 gives item 1, because an end exactly on the edge does not count; in a horizontal
// list it does.
int32_t VirtualList::_GetItemIndexAtPosition(float position, int32_t lo, int32_t hi) const {
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const float end = _itemList[static_cast<size_t>(mid)]->endPos;
    const bool before = _isVertical ? end < position : end >= position;
    if (before) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

// Moves the content to `pos` and gives objects to the items in view. False means that a newer pass
// has taken over, and the caller must stop without touching the list.
bool VirtualList::_ShowContentAt(float pos, bool force, uint64_t version) {
  if (!std::isfinite(pos)) {
    engine::Debug::LogError("[VirtualList] {0}: position {1} is not finite", gameObject()->name(), pos);
    return true;
  }
  if (ui::RectTransform* c = _listContainer.get()) c->setAnchoredPosition(_isVertical ? glm::vec2(0, pos) : glm::vec2(pos, 0));
  const int32_t n = count(), cells = _cells();
  const float view = _ViewSize();
  // The view covers -pos to _axis() * view - pos: with pos 100 and a view of 300, a vertical list
  // shows -100 to -400. For an empty list the search returns 0, so the loops below check count()
  // before they index.
  int32_t first = _GetItemIndexAtPosition(-pos, 0, n - 1);
  int32_t last = _GetItemIndexAtPosition(_axis() * view - pos, 0, n - 1);
  if (cells >= 2) {
    first = first / cells * cells;
    last = std::min(n - 1, last / cells * cells + cells - 1);
  }
  const int32_t oldFirst = _activeItemStartIndex, oldLast = _activeItemEndIndex;
  _activeItemStartIndex = first;
  _activeItemEndIndex = last;
  if (first == oldFirst && last == oldLast && !force) return true;
  // Leaving items go first, so that their objects are back in the pools when the entering ones
  // need some.
  for (int32_t i = std::max(oldFirst, 0); i <= oldLast; ++i) {
    if (i >= count()) break;
    if (i >= first && i <= last) continue;
    if (!_OnItemLeave(_itemList[static_cast<size_t>(i)], version)) return false;
  }
  for (int32_t i = std::max(first, 0); i <= last && i < count(); ++i)
    if (!_OnItemEnter(_itemList[static_cast<size_t>(i)], version)) return false;
  return true;
}

bool VirtualList::_OnItemEnter(const Item& item, uint64_t version) {
  if (item->gameObject) return true;
  engine::GameObject* go = _CreatePrefab(item->prefabName);
  if (ui::RectTransform* c = _listContainer.get()) go->transform()->SetParent(c->transform(), false);
  item->gameObject = engine::refOf(go);
  _ResetItemPos(*item);
  Item keep = item;  // Lua may drop the item from the list while it runs
  _delegate.Action("OnItemEnter", keep);
  return _Still(version);
}

bool VirtualList::_OnItemLeave(const Item& item, uint64_t version) {
  if (!item->gameObject) return true;
  // The object is pooled before Lua hears of it, so the item has no gameObject during OnItemLeave.
  _Recycle(*item);
  Item keep = item;
  _delegate.Action("OnItemLeave", keep);
  return _Still(version);
}

// Pools by item.prefabName, so it must run before the item gets a new kind. An object destroyed
// meanwhile is just forgotten.
void VirtualList::_Recycle(ListItem& item) {
  engine::GameObject* go = item.gameObject.get();
  item.gameObject.reset();
  if (!go) return;
  if (engine::GameObject* pool = _recycledItemViewContainer.get()) go->transform()->SetParent(pool->transform(), false);
  _recycledObjectPoolMap[item.prefabName].push_back(engine::refOf(go));
}

// Takes an idle object of the kind, the last one pooled first, and clones the template when none
// is left. An unknown kind or a destroyed template throws.
engine::GameObject* VirtualList::_CreatePrefab(const std::string& prefabName) {
  auto kind = _prefabMap.find(prefabName);
  if (kind == _prefabMap.end())
    throw std::runtime_error(fmt::format("[VirtualList] {0}: there is no template of the kind \"{1}\"",
                                         gameObject()->name(), prefabName));
  auto pool = _recycledObjectPoolMap.find(prefabName);
  while (pool != _recycledObjectPoolMap.end() && !pool->second.empty()) {
    engine::Ref<engine::GameObject> idle = pool->second.back();
    pool->second.pop_back();
    if (engine::GameObject* go = idle.get()) {  // one Lua destroyed while idle is passed over
      go->SetActive(true);
      return go;
    }
  }
  engine::GameObject* model = kind->second->model.get();
  if (!model)
    throw std::runtime_error(fmt::format("[VirtualList] {0}: the template of the kind \"{1}\" was destroyed",
                                         gameObject()->name(), prefabName));
  engine::GameObject* holder = _recycledItemViewContainer.get();
  engine::GameObject* go = engine::GameObject::Instantiate(*model, holder ? holder->transform() : nullptr, false);
  go->SetActive(true);
  return go;
}

float VirtualList::_DefaultSize(const std::string& prefabName) const {
  auto kind = _prefabMap.find(prefabName);
  if (kind == _prefabMap.end())
    throw std::runtime_error(fmt::format("[VirtualList] {0}: there is no template of the kind \"{1}\"",
                                         gameObject()->name(), prefabName));
  return kind->second->defaultSize;
}

// Asks for the kind first, because the default size depends on it. Any of these Lua functions may
// start a newer pass, hence the check after each call.
bool VirtualList::_Describe(const Item& item, uint64_t version) {
  item->prefabName = _delegate.HasFunc("OnGetItemName") ? _delegate.CallLua<std::string>("OnGetItemName", item)
                                                        : _defaultPrefabName;
  if (!_Still(version)) return false;
  item->tag = _delegate.CallLua<std::string>("OnGetItemTag", item);
  if (!_Still(version)) return false;
  if (_delegate.HasFunc("OnGetItemSize")) {
    const float size = _delegate.CallLua<float>("OnGetItemSize", item);
    if (!_Still(version)) return false;
    if (!std::isfinite(size) || size < 0) {
      engine::Debug::LogError("[VirtualList] {0}: item {1} has the size {2}; 0 is used", gameObject()->name(),
                              item->index, size);
      // A negative or non-finite size would upset the order of positions that
      // _GetItemIndexAtPosition searches.
      item->size = 0;
    } else {
      item->size = size;
    }
  } else {
    item->size = _DefaultSize(item->prefabName);
  }
  return true;
}

void VirtualList::Fill(int32_t listLength, bool keepPosition) {
  _SetUp();
  if (listLength > kMaxItems) {
    engine::Debug::LogError("[VirtualList.Fill] {0}: {1} items are more than the {2} a list holds; {2} are shown",
                            gameObject()->name(), listLength, kMaxItems);
    listLength = kMaxItems;
  }
  const uint64_t version = ++_version;
  if (ui::ScrollRect* scroll = _scrollRect.get()) scroll->StopMovement();
  listLength = std::max(listLength, 0);
  _itemList.reserve(static_cast<size_t>(listLength));
  for (int32_t i = 0; i < listLength; ++i) {
    Item item;
    if (static_cast<size_t>(i) < _itemList.size()) {
      // The ListItem is reused, so a reference held from an earlier fill still names the item at
      // this index. Its object goes back under the old kind, before _Describe sets the new one.
      item = _itemList[static_cast<size_t>(i)];
      _Recycle(*item);
    } else {
      item = std::make_shared<ListItem>();
      _itemList.push_back(item);
    }
    item->index = i;
    if (!_Describe(item, version)) return;
  }
  while (_itemList.size() > static_cast<size_t>(listLength)) {
    _Recycle(*_itemList.back());
    _itemList.pop_back();
  }
  _RecalPos(0);
  float target = 0;
  if (keepPosition) {
    const float q = GetPos(), view = _ViewSize();
    // Uses the new _totalSize, so a shorter list pulls the position back: vertically, 900 in a
    // content of 1000 with a view of 300 becomes 700.
    target = _isVertical ? std::max(0.0f, std::min(q, _totalSize - view)) : std::max(view - _totalSize, std::min(q, 0.0f));
  }
  // The items gave up their objects above. Without this reset an unchanged range would end
  // _ShowContentAt early and leave the view empty.
  _activeItemStartIndex = _activeItemEndIndex = -1;
  if (!_ShowContentAt(target, false, version)) return;

  if (!emptyTipTextPrefeb) return;
  if (listLength == 0) {
    if (!emptyTipTextObject) {
      engine::GameObject* tip = engine::GameObject::Instantiate(*emptyTipTextPrefeb, gameObject()->transform(), false);
      emptyTipTextObject = engine::refOf(tip);
      if (ui::Text* label = firstLabel(*tip)) label->setText(_emptyTipStr);
    }
    emptyTipTextObject->SetActive(true);
  } else if (emptyTipTextObject) {
    emptyTipTextObject->SetActive(false);
  }
}

void VirtualList::Remove(int32_t index) {
  if (index < 0 || index >= count()) return;
  const uint64_t version = ++_version;
  _Recycle(*_itemList[static_cast<size_t>(index)]);
  _itemList.erase(_itemList.begin() + index);
  _RecalPos(index);
  // Forced, because the index range can be the same as before while the items in it have changed.
  _ShowContentAt(GetPos(), true, version);
}

void VirtualList::Insert(int32_t index) {
  if (index < 0 || index > count()) return;
  _SetUp();
  const uint64_t version = ++_version;
  auto item = std::make_shared<ListItem>();
  item->index = index;
  // Described before it joins the list, so giving up here or a throwing Lua function adds no
  // half-filled item.
  if (!_Describe(item, version)) return;
  _itemList.insert(_itemList.begin() + std::min(index, count()), item);
  _RecalPos(index);
  _ShowContentAt(GetPos(), true, version);
}

// Keeps the text for a tip not made yet and updates one that exists. With a path, the label must
// be on that very object; without one, the first label in the tip is used.
void VirtualList::SetEmptyTipStr(const std::string& str, const std::string& path) {
  _emptyTipStr = str;
  engine::GameObject* tip = emptyTipTextObject.get();
  if (!tip) return;
  ui::Text* label = nullptr;
  if (path.empty()) {
    label = firstLabel(*tip);
  } else if (engine::Transform* t = tip->transform()->Find(path)) {
    label = t->gameObject()->GetComponent<ui::Text>();
  }
  if (label) label->setText(str);
}

void VirtualList::Clear(bool destroyPool) {
  (void)destroyPool;  // the pools stay; ClearPool empties them
  ++_version;
  for (auto& item : _itemList) _Recycle(*item);
  _itemList.clear();
  _totalSize = 0;
  if (ui::RectTransform* c = _listContainer.get()) {
    glm::vec2 size = c->sizeDelta();
    (_isVertical ? size.y : size.x) = 0;
    c->setSizeDelta(size);
  }
}

void VirtualList::ClearPool() {
  ++_version;
  // Reaches only idle objects; those on show belong to their items and stay.
  for (auto& [kind, pool] : _recycledObjectPoolMap)
    for (auto& idle : pool) engine::Object::Destroy(idle.get());
  _recycledObjectPoolMap.clear();
}

void VirtualList::UpdateActiveItem() {
  if (!_delegate.HasFunc("OnItemEnter")) return;
  const uint64_t version = ++_version;
  for (int32_t i = std::max(_activeItemStartIndex, 0); i <= _activeItemEndIndex && i < count(); ++i) {
    Item item = _itemList[static_cast<size_t>(i)];
    _delegate.Action("OnItemEnter", item);
    if (!_Still(version)) return;
  }
}

void VirtualList::UpdateItemContent(int32_t index, bool changePrefab) {
  if (index < 0 || index >= count()) return;
  const uint64_t version = ++_version;
  Item item = _itemList[static_cast<size_t>(index)];
  if (!changePrefab) {
    if (item->gameObject) _delegate.Action("OnItemEnter", item);
    return;
  }
  // The leave comes before the new name, so that the object returns to the pool of its old kind.
  // Size and positions are not computed again.
  const bool shown = static_cast<bool>(item->gameObject);
  if (shown && !_OnItemLeave(item, version)) return;
  item->prefabName = _delegate.HasFunc("OnGetItemName") ? _delegate.CallLua<std::string>("OnGetItemName", item)
                                                        : _defaultPrefabName;
  if (shown && _Still(version)) _OnItemEnter(item, version);
}

VirtualList::Item VirtualList::GetItemByIndex(int32_t index) const {
  if (index < 0 || index >= count())
    throw std::out_of_range(fmt::format("[VirtualList.GetItemByIndex] index {0} is outside the list of {1}", index, count()));
  return _itemList[static_cast<size_t>(index)];
}

// With duplicate tags the lowest index wins; an unknown tag gives null, where GetItemByIndex
// throws for a bad index.
VirtualList::Item VirtualList::GetItemByTag(const std::string& tag) const {
  for (const auto& item : _itemList)
    if (item->tag == tag) return item;
  return nullptr;
}

void VirtualList::MoveToItem(int32_t index) {
  const uint64_t version = ++_version;
  if (count() == 0) {
    _ShowContentAt(0, false, version);
    return;
  }
  index = std::clamp(index, 0, count() - 1);
  const float start = _itemList[static_cast<size_t>(index)]->startPos, view = _ViewSize();
  float pos;
  // A start of -900 in a content of 1000 with a view of 300 stops at 700. Short content is handled
  // apart because std::clamp needs a lower bound that is not above the upper one.
  if (_isVertical) pos = _totalSize < view ? 0 : std::clamp(-start, 0.0f, _totalSize - view);
  else pos = std::clamp(-start, std::min(view - _totalSize, 0.0f), 0.0f);
  _ShowContentAt(pos, false, version);
}

void VirtualList::_OnValueChanged(glm::vec2 position) {
  // Runs inside the scroll view's event, so an exception, such as _CreatePrefab's for an unknown
  // kind, is logged here and does not pass into the ScrollRect. Lua gets OnValueChanged after the
  // items are up to date, and not at all if a newer pass took over.
  try {
    if (_ShowContentAt(GetPos(), false, ++_version)) _delegate.Action("OnValueChanged", position);
  } catch (const std::exception& e) {
    engine::Debug::LogError("[VirtualList._OnValueChanged] {0}: {1}", gameObject()->name(), e.what());
  }
}

void VirtualList::OnBeginDrag(ui::PointerEventData& eventData) {
  // Set before the Lua call, so the flag holds even if the handler throws.
  _inDragging = true;
  _delegate.Action("OnBeginDrag", snapshotOf(eventData));
}

void VirtualList::OnDrag(ui::PointerEventData& eventData) { _delegate.Action("OnDrag", snapshotOf(eventData)); }

void VirtualList::OnEndDrag(ui::PointerEventData& eventData) {
  _inDragging = false;
  _delegate.Action("OnEndDrag", snapshotOf(eventData));
}

}  // namespace shell
