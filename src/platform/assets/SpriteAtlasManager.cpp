/*
 * Matches sprites with atlases by tag, whichever of the two turns up first. A sprite without a
 * loaded atlas is parked under its tag and the handlers are asked; an atlas they give back goes
 * through registerAtlas, which binds the parked sprites. The maps hold both atlases and sprites
 * weakly, so being listed here keeps neither alive.
 */
#include "platform/assets/SpriteAtlasManager.h"

#include <set>

#include "platform/engine/Debug.h"
#include "platform/engine/ProcessState.h"

namespace engine {
namespace {

struct AtlasState {
  std::map<std::string, std::weak_ptr<SpriteAtlas>> atlases;
  std::map<std::string, std::vector<std::weak_ptr<Sprite>>> waiting;
  std::set<std::string> outstanding;
};

AtlasState& state() {
  static AtlasState s;
  return s;
}

}  // namespace

SpriteAtlasManager::AtlasRequestedEvent SpriteAtlasManager::atlasRequested;

int SpriteAtlasManager::AtlasRequestedEvent::add(RequestHandler handler) {
  int id = ++nextId_;
  handlers_.emplace_back(id, std::move(handler));
  return id;
}

void SpriteAtlasManager::AtlasRequestedEvent::remove(int id) {
  std::erase_if(handlers_, [id](const auto& entry) { return entry.first == id; });
}

void SpriteAtlasManager::AtlasRequestedEvent::clear() { handlers_.clear(); }

void SpriteAtlasManager::registerAtlas(const std::shared_ptr<SpriteAtlas>& atlas) {
  if (!atlas) return;
  auto& s = state();
  s.atlases[atlas->tag()] = atlas;
  s.outstanding.erase(atlas->tag());
  // The list leaves the map before the loop, so a sprite parked during binding goes into a fresh
  // list and not the one being walked.
  auto node = s.waiting.extract(atlas->tag());
  if (!node) return;
  for (auto& weak : node.mapped()) {
    if (auto sprite = weak.lock()) sprite->bindTo(*atlas);
  }
}

std::shared_ptr<SpriteAtlas> SpriteAtlasManager::find(const std::string& tag) {
  auto& atlases = state().atlases;
  auto it = atlases.find(tag);
  if (it == atlases.end()) return nullptr;
  auto atlas = it->second.lock();
  // An atlas that is gone or destroyed counts as not loaded, and its entry is removed so that the
  // tag can be requested again.
  if (!atlas || atlas->destroyed()) {
    atlases.erase(it);
    return nullptr;
  }
  return atlas;
}

void SpriteAtlasManager::bindLater(const std::shared_ptr<Sprite>& sprite) {
  if (!sprite || sprite->atlasTag().empty()) return;
  const std::string tag = sprite->atlasTag();
  if (auto atlas = find(tag)) {
    sprite->bindTo(*atlas);
    return;
  }
  // Parked before asking, because a handler may answer inside requestAtlas and registerAtlas binds
  // only the sprites already waiting.
  state().waiting[tag].push_back(sprite);
  if (!state().outstanding.contains(tag)) requestAtlas(tag);
}

void SpriteAtlasManager::requestAtlas(const std::string& tag, AtlasCallback done) {
  if (auto atlas = find(tag)) {
    if (done) done(atlas);
    return;
  }
  auto handlers = atlasRequested.handlers_;  // a handler may add or remove handlers
  if (handlers.empty()) {
    Debug::LogWarning("SpriteAtlasManager: atlas {0} is needed but nothing listens to atlasRequested", tag);
    if (done) done(nullptr);
    return;
  }
  // Marked before the handlers run: an answer given at once clears the mark through registerAtlas,
  // and marking afterwards would leave it set.
  state().outstanding.insert(tag);
  // Every handler answers; `done` hears the first atlas that arrives, or none once all answered none.
  auto answers = std::make_shared<size_t>(handlers.size());
  // Shared by every copy of the callback. With two handlers the count starts at 2: a first none
  // leaves 1 and `done` waits, a second none leaves 0 and `done` hears none.
  auto answered = std::make_shared<bool>(false);
  auto callback = [tag, done, answers, answered](std::shared_ptr<SpriteAtlas> atlas) {
    if (*answers > 0) --*answers;
    if (atlas && atlas->tag() != tag) {
      Debug::LogError("SpriteAtlasManager: atlas {0} was requested, {1} was given", tag, atlas->tag());
      atlas = nullptr;
    }
    // An atlas arriving after `done` was called is still registered, so it becomes findable and
    // binds waiting sprites.
    if (atlas) registerAtlas(atlas);
    if (*answered) return;
    if (atlas || *answers == 0) {
      *answered = true;
      if (!atlas) state().outstanding.erase(tag);  // the next sprite of this tag asks again
      if (done) done(atlas);
    }
  };
  for (auto& [id, handler] : handlers) handler(tag, callback);
}

bool SpriteAtlasManager::isRequested(const std::string& tag) { return state().outstanding.contains(tag); }

void SpriteAtlasManager::reset() {
  auto& s = state();
  s.atlases.clear();
  s.waiting.clear();
  s.outstanding.clear();
}
[[maybe_unused]] const bool resetJoined = engine::ProcessState::join("assets.SpriteAtlasManager", engine::ProcessState::Stage::Platform, &SpriteAtlasManager::reset);

}  // namespace engine
