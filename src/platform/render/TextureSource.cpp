/*
 * Keeps one drawing copy per Texture2D, keyed by instance id, and hands out pointers to it. `of`
 * returns the stored copy while the version matches; otherwise it converts the texture again into
 * the same entry and gives it a new stamp. Stamps live in a second map keyed by the copy's
 * address, so whatever removes an entry must remove its stamp too.
 */
#include "platform/render/TextureSource.h"

#include <unordered_map>

#include "platform/assets/Texture2D.h"
#include "platform/render/RenderTexture.h"

namespace render {
namespace {

struct Entry {
  std::weak_ptr<const engine::Object> texture;
  bool owned = false;  // held by a shared_ptr, so expiry tells when it is gone
  uint64_t version = 0;
  Framebuffer pixels;
};

std::unordered_map<int32_t, Entry>& cache() {
  static std::unordered_map<int32_t, Entry> c;
  return c;
}

// Per drawing copy: a number that changes whenever its pixels are made again.
std::unordered_map<const Framebuffer*, uint64_t>& stamps() {
  static std::unordered_map<const Framebuffer*, uint64_t> s;
  return s;
}

void dropDead() {
  std::erase_if(cache(), [](const auto& item) {
    bool dead = item.second.owned && item.second.texture.expired();
    // Left behind, the stamp would make stampOf answer for the address of a freed copy.
    if (dead) stamps().erase(&item.second.pixels);
    return dead;
  });
}

}  // namespace

const Framebuffer* TextureSource::of(const engine::Texture2D& texture) {
  auto& c = cache();
  auto it = c.find(texture.instanceId());
  if (it != c.end() && it->second.version == texture.version() &&
      !(it->second.owned && it->second.texture.expired()))
    return it->second.pixels.empty() ? nullptr : &it->second.pixels;
  if (it == c.end()) {
    // Sweeps only when a new id arrives with 63, 127, 191 and so on entries held, so hits cost no
    // scan.
    if (c.size() % 64 == 63) dropDead();
    it = c.emplace(texture.instanceId(), Entry{}).first;
  }
  Entry& e = it->second;
  e.texture = texture.weak_from_this();
  e.owned = !e.texture.expired();
  e.version = texture.version();
  e.pixels = Framebuffer::fromTexture(texture);
  static uint64_t lastStamp = 0;
  // The stamps run 2, 4, 6 and so on, which leaves 0 free for stampOf to mean no copy.
  stamps()[&e.pixels] = ++lastStamp << 1;  // even: apart from the other stamps drawing compares
  return e.pixels.empty() ? nullptr : &e.pixels;
}

const Framebuffer* TextureSource::of(const engine::Object* texture) {
  if (auto* t2d = dynamic_cast<const engine::Texture2D*>(texture)) return of(*t2d);
  if (auto* rt = dynamic_cast<const RenderTexture*>(texture)) return &rt->pixels();
  return nullptr;
}

uint64_t TextureSource::stampOf(const Framebuffer* pixels) {
  auto it = stamps().find(pixels);
  return it == stamps().end() ? 0 : it->second;
}

void TextureSource::clear() {
  cache().clear();
  stamps().clear();
}

}  // namespace render
