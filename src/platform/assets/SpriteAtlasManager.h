#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/Sprite.h"
#include "platform/assets/SpriteAtlas.h"

namespace engine {

// Late binding of packed sprites: a sprite whose atlas is not loaded asks for it by tag, and whoever
// listens to atlasRequested loads the atlas and hands it back through the callback. Loaded atlases are
// known by tag (weakly), so later sprites of the same tag bind at once. Main thread only.
class SpriteAtlasManager {
 public:
  using AtlasCallback = std::function<void(std::shared_ptr<SpriteAtlas>)>;
  using RequestHandler = std::function<void(const std::string& tag, AtlasCallback callback)>;

  // The handlers raised for a missing atlas, in the order they were added. Adding the same function
  // twice adds it twice: each is raised.
  class AtlasRequestedEvent {
   public:
    int add(RequestHandler handler);
    void remove(int id);
    void clear();
    size_t count() const { return handlers_.size(); }

   private:
    friend class SpriteAtlasManager;
    std::vector<std::pair<int, RequestHandler>> handlers_;
    int nextId_ = 0;
  };

  static AtlasRequestedEvent atlasRequested;

  // Makes the atlas known by its tag and binds the sprites waiting for it.
  static void registerAtlas(const std::shared_ptr<SpriteAtlas>& atlas);
  // The loaded atlas of a tag, or none.
  static std::shared_ptr<SpriteAtlas> find(const std::string& tag);
  // Binds `sprite` to its atlas now if that is loaded; else keeps it waiting and raises atlasRequested
  // for the tag (once while a request for it is outstanding).
  static void bindLater(const std::shared_ptr<Sprite>& sprite);
  // Asks the handlers for the atlas of `tag`. `done` is called once: with the atlas (at once if it is
  // loaded already), or with none when every handler answered none or nobody listens.
  static void requestAtlas(const std::string& tag, AtlasCallback done = nullptr);
  // Whether a request for the atlas of `tag` is waiting for its answer.
  static bool isRequested(const std::string& tag);
  // Forgets atlases, waiting sprites and outstanding requests (handlers stay).
  static void reset();
};

}  // namespace engine
