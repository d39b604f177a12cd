#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/KeyCode.h"
#include "platform/ui/Rect.h"
#include "shell/lua/SRGameOptions.h"

namespace shell {

// The in-game debugger panel: an options page drawn with the immediate-mode GUI, shown and hidden with a
// key, listing the options Lua adds through SRGameOptions under their categories with an editor per kind
// (numbers stepped by their increment within their bounds, a text field, a switch, an action button).
// A change stores the new value in the option and calls its Lua function.
class SRDebugPanel : public engine::Component {
 public:
  static constexpr engine::KeyCode kToggleKey = engine::KeyCode::F12;
  static constexpr int kWindowId = 0x5244;

  // The panel on its own object kept across scene loads; made on the first call.
  static SRDebugPanel* Install();

  void Awake() override { _Refresh(); }
  void Update() override;
  void OnGUI() override;
  void OnDestroy() override { Clear(); }

  bool shown() const { return _shown; }
  void setShown(bool shown);
  // Forgets the page and the Lua options with it (SRGameOptions.Clear).
  void Clear();
  const std::vector<SRGameOptions::Option>& options() const { return _options; }
  // What the page shows as an option's value.
  static std::string valueText(const SRGameOptionStruct& option);

  ui::Rect rect{10, 10, 380, 0};

 private:
  void _Refresh();
  // Draws one option's row at `y`; false when a change made the page stop (the panel went away).
  bool _Row(const SRGameOptions::Option& option, float y);
  void _Step(SRGameOptionStruct& option, int direction);
  void _TypeInto(std::string& text) const;

  bool _shown = false;
  std::vector<SRGameOptions::Option> _options;
  SRGameOptionStruct* _editing = nullptr;  // the text field that has the keyboard
  std::string _editText;
};

}  // namespace shell
