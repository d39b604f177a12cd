#include "shell/ui/SRDebugPanel.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/ui/GUI.h"

namespace shell {

namespace {

using Kind = SRGameOptions::SRGameOptionsEnum;

constexpr float kRow = 28, kPad = 6, kTitle = 24, kButton = 28;

engine::Ref<SRDebugPanel> installed;

}  // namespace

SRDebugPanel* SRDebugPanel::Install() {
  if (SRDebugPanel* panel = installed.get()) return panel;
  auto* go = engine::GameObject::Create("SRDebugger");
  engine::GameObject::DontDestroyOnLoad(go);
  auto* panel = go->AddComponent<SRDebugPanel>();
  installed = engine::refOf(panel);
  return panel;
}

void SRDebugPanel::_Refresh() {
  _editing = nullptr;
  _options = SRGameOptions::GetSRGameOptionList();  // a copy: Lua may rebuild the list from a callback
}

void SRDebugPanel::setShown(bool shown) {
  _shown = shown;
  _Refresh();
}

void SRDebugPanel::Clear() {
  _options.clear();
  _editing = nullptr;
  SRGameOptions::Clear();
}

void SRDebugPanel::Update() {
  if (engine::Input::GetKeyDown(kToggleKey)) setShown(!_shown);
  if (_editing) _TypeInto(_editText);
}

std::string SRDebugPanel::valueText(const SRGameOptionStruct& option) {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>) return "";
        else if constexpr (std::is_same_v<V, bool>) return v ? "On" : "Off";
        else if constexpr (std::is_same_v<V, std::string>) return v;
        else if constexpr (std::is_same_v<V, int32_t>) return std::to_string(v);
        else return fmt::format("{:g}", v);
      },
      option.value);
}

void SRDebugPanel::_Step(SRGameOptionStruct& option, int direction) {
  auto bounded = [&](double v) {
    const double lo = std::min(option.minValue, option.maxValue), hi = std::max(option.minValue, option.maxValue);
    return std::isfinite(v) ? std::clamp(v, lo, hi) : lo;
  };
  const double step = std::isfinite(option.increment) ? std::fabs(option.increment) : 0;
  if (auto* f = std::get_if<float>(&option.value)) return option.change(static_cast<float>(bounded(*f + direction * step)));
  if (auto* d = std::get_if<double>(&option.value)) return option.change(bounded(*d + direction * step));
  if (auto* i = std::get_if<int32_t>(&option.value)) {
    const double whole = std::max(1.0, std::round(step));
    return option.change(static_cast<int32_t>(bounded(*i + direction * whole)));
  }
}

void SRDebugPanel::_TypeInto(std::string& text) const {
  using engine::Input;
  using engine::KeyCode;
  for (int k = static_cast<int>(KeyCode::A); k <= static_cast<int>(KeyCode::Z); ++k)
    if (Input::GetKeyDown(static_cast<KeyCode>(k))) text += static_cast<char>(k);
  for (int k = static_cast<int>(KeyCode::Alpha0); k <= static_cast<int>(KeyCode::Alpha9); ++k)
    if (Input::GetKeyDown(static_cast<KeyCode>(k))) text += static_cast<char>(k);
  if (Input::GetKeyDown(KeyCode::Space)) text += ' ';
  if (Input::GetKeyDown(KeyCode::Backspace) && !text.empty()) text.pop_back();
}

bool SRDebugPanel::_Row(const SRGameOptions::Option& option, float y) {
  SRGameOptionStruct& o = *option;
  const float w = rect.width - 2 * kPad;
  ui::GUI::Label({kPad, y, w * 0.45f, kRow}, o.name);
  const float x = kPad + w * 0.45f, rest = w * 0.55f;
  switch (o.typeEnum) {
    case Kind::Float:
    case Kind::Double:
    case Kind::Int:
      if (ui::GUI::Button({x, y, kButton, kRow - 2}, "-")) _Step(o, -1);
      else if (ui::GUI::Button({x + rest - kButton, y, kButton, kRow - 2}, "+")) _Step(o, +1);
      ui::GUI::Label({x + kButton + 4, y, rest - 2 * kButton - 8, kRow}, valueText(o));
      break;
    case Kind::Bool:
      if (ui::GUI::Button({x, y, rest, kRow - 2}, valueText(o))) o.change(!std::get_if<bool>(&o.value) || !*std::get_if<bool>(&o.value));
      break;
    case Kind::String: {
      const bool editing = _editing == &o;
      if (ui::GUI::Button({x, y, rest, kRow - 2}, editing ? _editText + "_" : valueText(o))) {
        if (editing) {  // a second press commits
          _editing = nullptr;
          o.change(_editText);
        } else {
          _editing = &o;
          _editText = valueText(o);
        }
      } else if (editing && engine::Input::GetKeyDown(engine::KeyCode::Return)) {
        _editing = nullptr;
        o.change(_editText);
      }
      break;
    }
    default:
      if (ui::GUI::Button({x, y, rest, kRow - 2}, "Run")) o.change(std::monostate{});
      break;
  }
  return !destroyed();
}

void SRDebugPanel::OnGUI() {
  if (!_shown) return;
  // The categories in the order their first options came, each option under its own.
  std::vector<std::string> categories;
  for (const auto& o : _options)
    if (std::find(categories.begin(), categories.end(), o->category) == categories.end()) categories.push_back(o->category);
  rect.height = kTitle + kPad + kRow * static_cast<float>(categories.size() + _options.size());
  const auto page = _options;  // kept whole while a change may rebuild the list
  rect = ui::GUI::Window(kWindowId, rect, [&](int) {
    float y = kTitle;
    for (const auto& category : categories) {
      ui::GUI::Label({kPad, y, rect.width - 2 * kPad, kRow}, "<b>" + category + "</b>");
      y += kRow;
      for (const auto& option : page) {
        if (option->category != category) continue;
        if (!_Row(option, y)) return;
        y += kRow;
      }
    }
  }, "Options");
}

}  // namespace shell
