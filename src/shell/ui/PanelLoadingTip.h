#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/ui/ObjectPath.h"

namespace engine {
class GameObject;
}

namespace shell {

// A panel's loading indicator: Begin shows it (made from tipPrefeb the first time) and hides the objects
// of hideWhenLoading; End undoes that.
class PanelLoadingTip : public engine::Component {
 public:
  void Awake() override;
  void Begin();
  void End();
  // Sets the text of the label on the indicator's child "Text".
  void SetTip(const std::string& str);

  engine::Ref<engine::GameObject> tipPrefeb;
  std::vector<engine::Ref<engine::GameObject>> hideWhenLoading;
  std::string loadingText = "Loading ...";
  // As a document names the template and the hidden objects, found at Awake.
  ui::ObjectPath tipPath;
  std::vector<ui::ObjectPath> hidePaths;
  engine::Ref<engine::GameObject> _loadingObj;
  bool _isLoading = false;
};

}  // namespace shell
