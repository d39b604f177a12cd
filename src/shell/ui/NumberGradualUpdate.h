#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/EnumNames.h"
#include "platform/luavm/Function.h"
#include "platform/ui/ObjectPath.h"

namespace ui {
class RectTransform;
class Text;
}  // namespace ui

namespace shell {

// A number label that rolls to a new value over maxUpdateTime seconds of game time, moving at once by
// at least one step, and pops (grows to 1.1 and back) when the value rises.
class NumberGradualUpdate : public engine::Component {
 public:
  enum class Format : int32_t { None = 0, Abbrevation = 1, Comma = 2 };
  static constexpr auto kFormatNames =
      engine::enumNames<Format>({{"None", Format::None}, {"Abbrevation", Format::Abbrevation}, {"Comma", Format::Comma}});
  using Formatter = luavm::Function<std::string(int32_t)>;

  void Awake() override;
  void Start() override;
  void Update() override;

  void UpdateNumTo(int32_t aimNumber, int32_t capacity, bool isGradual);
  void UpdateCapacityOnly(int32_t capacity);
  // What the label shows for `value`.
  std::string textFor(int32_t value) const;

  static Formatter abbrevationFunc;
  static Formatter commaFunc;
  Format format = Format::None;
  engine::Ref<ui::Text> text;
  bool showCapacity = false;
  float maxUpdateTime = 1.0f;
  engine::Ref<ui::RectTransform> popResponeTranform;
  ui::ObjectPath popPath;  // as a document names the pop object, found at Awake
  int32_t _currentNum = 0;
  int32_t _aimNumber = 0;
  int32_t _capacity = 0;
  int32_t _startNum = 0;
  float _beginUpdateTime = 0;
  float _popResponingTime = 0;

 private:
  void _Refresh();
};

}  // namespace shell
