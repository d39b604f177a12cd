#include "shell/ui/NumberGradualUpdate.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/ProcessState.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace shell {

NumberGradualUpdate::Formatter NumberGradualUpdate::abbrevationFunc;
NumberGradualUpdate::Formatter NumberGradualUpdate::commaFunc;

namespace {

constexpr float kPopTime = 0.5f, kPopShrinkTime = 0.2f, kPopScale = 1.1f, kPopSpeed = 2.0f;

}  // namespace

void NumberGradualUpdate::Awake() {
  if (!popResponeTranform && popPath.set())
    if (auto* go = popPath.resolve(*gameObject(), "NumberGradualUpdate.popResponeTranform"))
      popResponeTranform = engine::refOf(ui::RectTransform::ensure(go));
}

void NumberGradualUpdate::Start() {
  if (!text) text = engine::refOf(gameObject()->GetComponent<ui::Text>());
}

void NumberGradualUpdate::UpdateNumTo(int32_t aimNumber, int32_t capacity, bool isGradual) {
  _startNum = _currentNum;
  _aimNumber = aimNumber;
  _capacity = capacity;
  if (isGradual) {
    _beginUpdateTime = static_cast<float>(engine::Time::time());
    if (popResponeTranform && _currentNum < aimNumber) _popResponingTime = kPopTime;
  } else {
    _currentNum = aimNumber;
    if (popResponeTranform && _popResponingTime > 0) {
      popResponeTranform->transform()->setLocalScale({1, 1, 1});
      _popResponingTime = 0;
    }
  }
  _Refresh();
}

void NumberGradualUpdate::UpdateCapacityOnly(int32_t capacity) {
  _capacity = capacity;
  _Refresh();
}

void NumberGradualUpdate::Update() {
  if (_currentNum != _aimNumber) {
    const double now = engine::Time::time();
    if (!std::isfinite(maxUpdateTime) || now >= _beginUpdateTime + maxUpdateTime) {
      _currentNum = _aimNumber;
    } else {
      // In 64 bits: a roll across the whole 32-bit range must not overflow.
      const double t = (now - _beginUpdateTime) / maxUpdateTime;
      const double delta = static_cast<double>(_aimNumber) - _startNum;
      const double step = delta > 0 ? std::ceil(t * delta) : std::floor(t * delta);
      _currentNum = static_cast<int32_t>(std::clamp<double>(_startNum + step, INT32_MIN, INT32_MAX));
    }
    _Refresh();
  }
  if (engine::Transform* pop = popResponeTranform ? popResponeTranform->transform() : nullptr;
      pop && _popResponingTime > 0) {
    const float dt = static_cast<float>(engine::Time::deltaTime());
    _popResponingTime -= dt;
    const float x = pop->localScale().x;
    if (_popResponingTime > kPopShrinkTime && x < kPopScale) {
      const float s = std::min(kPopScale, x + kPopSpeed * dt);
      pop->setLocalScale({s, s, 1});
    } else if (_popResponingTime < kPopShrinkTime) {
      const float s = std::max(1.0f, x - kPopSpeed * dt);
      pop->setLocalScale({s, s, 1});
    }
  }
}

std::string NumberGradualUpdate::textFor(int32_t value) const {
  const Formatter* f = format == Format::Abbrevation ? &abbrevationFunc : format == Format::Comma ? &commaFunc : nullptr;
  std::string number;
  if (f && *f) {
    Formatter call = *f;  // the formatter may replace itself
    auto done = call.call(value);
    number = done ? std::move(done.value()) : std::to_string(value);
  } else {
    number = std::to_string(value);
  }
  return showCapacity ? number + "/" + std::to_string(_capacity) : number;
}

void NumberGradualUpdate::_Refresh() {
  if (ui::Text* label = text.get()) label->setText(textFor(_currentNum));
}

namespace {
// The formatters Lua installed.
[[maybe_unused]] const bool resetJoined = engine::ProcessState::join("ui.NumberGradualUpdate", engine::ProcessState::Stage::Shell, [] {
  NumberGradualUpdate::abbrevationFunc = {};
  NumberGradualUpdate::commaFunc = {};
});
}  // namespace

}  // namespace shell
