/*
 * Shows a sprite on the object's image and keeps polling the loader until the wanted version is
 * up. SetCustomProfile makes the first request and Update repeats it on a growing interval. Each
 * request may itself start a download, so polling also retries failed ones.
 */
#include "shell/kit/CustomProfilePresenter.h"

#include <algorithm>

#include "platform/assets/Sprite.h"
#include "platform/engine/Time.h"
#include "platform/ui/Image.h"
#include "shell/kit/CustomProfileLoader.h"

namespace shell {

void CustomProfilePresenter::show(const std::shared_ptr<engine::Sprite>& sprite) {
  if (auto* image = GetComponent<ui::Image>()) image->setOverrideSprite(sprite);
}

void CustomProfilePresenter::SetCustomProfile(std::shared_ptr<engine::Sprite> defauLtSprite, const std::string& id,
                                              const std::string& version) {
  _id = id;
  _version = version;
  _setState = SetState::None;
  if (version.empty()) {
    show(defauLtSprite);
    _setState = SetState::Seted;
  } else {
    auto avatar = CustomProfileLoader::GetUserAvatar(id, version);
    if (avatar.sprite) {
      show(avatar.sprite);
      _setState = avatar.marchVersion ? SetState::Seted : SetState::UseLocal;
    } else {
      show(defauLtSprite);
    }
  }
  // Only the elapsed time restarts; _recheckTime keeps the length it has grown to.
  _timetick = 0;
}

void CustomProfilePresenter::Update() {
  if (_setState == SetState::Seted) return;
  _timetick += static_cast<float>(engine::Time::deltaTime());
  if (_timetick < _recheckTime) return;
  auto avatar = CustomProfileLoader::GetUserAvatar(_id, _version);
  if (avatar.sprite) {
    show(avatar.sprite);
    // An older picture stays on show as UseLocal while the polling goes on.
    if (avatar.marchVersion) _setState = SetState::Seted;
    else if (_setState == SetState::None) _setState = SetState::UseLocal;
  }
  _timetick = 0;
  _recheckTime = std::min(_recheckTime + 0.3f, 10.0f);
}

}  // namespace shell
