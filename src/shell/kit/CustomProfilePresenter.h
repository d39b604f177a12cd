#pragma once

#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/EnumNames.h"

namespace engine {
class Sprite;
}

namespace shell {

// Shows a player's profile picture in the UI image on its object: the best picture at hand at once,
// then it asks the loader again, first after 0.1 s and 0.3 s later at every check up to every 10 s,
// until the wanted version is shown.
class CustomProfilePresenter : public engine::Component {
 public:
  enum class SetState { Seted = 0, None = 1, UseLocal = 2 };
  static constexpr auto kSetStateNames = engine::enumNames<SetState>({{"Seted", SetState::Seted}, {"None", SetState::None}, {"UseLocal", SetState::UseLocal}});

  // An empty version shows the default sprite for good.
  void SetCustomProfile(std::shared_ptr<engine::Sprite> defauLtSprite, const std::string& id,
                        const std::string& version);

  SetState state() const { return _setState; }
  float recheckTime() const { return _recheckTime; }

  void Update() override;

 private:
  void show(const std::shared_ptr<engine::Sprite>& sprite);

  SetState _setState = SetState::None;
  float _timetick = 0;
  std::string _id;
  std::string _version;
  float _recheckTime = 0.1f;
};

}  // namespace shell
