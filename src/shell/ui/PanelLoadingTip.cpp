#include "shell/ui/PanelLoadingTip.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Text.h"

namespace shell {

void PanelLoadingTip::Awake() {
  if (!tipPrefeb && tipPath.set()) tipPrefeb = engine::refOf(tipPath.resolve(*gameObject(), "PanelLoadingTip.tipPrefeb"));
  for (const auto& path : hidePaths)
    if (auto* go = path.resolve(*gameObject(), "PanelLoadingTip.hideWhenLoading")) hideWhenLoading.push_back(engine::refOf(go));
}

void PanelLoadingTip::Begin() {
  if (_isLoading) return;
  _isLoading = true;
  if (!_loadingObj && tipPrefeb) {
    _loadingObj = engine::refOf(engine::GameObject::Instantiate(*tipPrefeb, transform(), false));
    _loadingObj->SetActive(true);
    if (!loadingText.empty()) SetTip(loadingText);
  }
  if (_loadingObj) _loadingObj->SetActive(true);
  for (const auto& go : hideWhenLoading)
    if (go) go->SetActive(false);
}

void PanelLoadingTip::End() {
  if (!_isLoading) return;
  _isLoading = false;
  if (_loadingObj) _loadingObj->SetActive(false);
  for (const auto& go : hideWhenLoading)
    if (go) go->SetActive(true);
}

void PanelLoadingTip::SetTip(const std::string& str) {
  if (str.empty() || !_loadingObj) return;
  if (engine::Transform* child = _loadingObj->transform()->Find("Text"))
    if (auto* label = child->gameObject()->GetComponent<ui::Text>()) label->setText(str);
}

}  // namespace shell
