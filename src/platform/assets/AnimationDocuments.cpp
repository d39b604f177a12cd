#include "platform/assets/AnimationDocuments.h"

#include <cmath>

#include "platform/assets/DocumentFields.h"
#include "platform/engine/Animation.h"
#include "platform/engine/AnimationClip.h"
#include "platform/engine/ComponentRegistry.h"

namespace engine {
namespace {

// More events than this on one clip is not a real clip.
constexpr rapidjson::SizeType kMaxEvents = 4096;

std::optional<AnimationEvent> readEvent(const rapidjson::Value& json, AssetLoadContext& context) {
  DocumentFields fields(json, context, "AnimationClip.events");
  AnimationEvent e;
  if (!json.IsObject()) {
    context.error("AnimationClip.events: every event must be an object");
    return std::nullopt;
  }
  fields.read("time", e.time);
  auto function = fields.string("function");
  if (!function || function->empty()) {
    context.error("AnimationClip.events: an event needs the \"function\" it calls");
    return std::nullopt;
  }
  e.functionName = *function;
  fields.read("stringParameter", e.stringParameter);
  fields.read("floatParameter", e.floatParameter);
  fields.read("intParameter", e.intParameter);
  if (fields.get("objectReferenceParameter")) e.objectReferenceParameter = fields.asset<Object>("objectReferenceParameter");
  if (const auto* list = fields.get("objectReferences")) {
    if (!list->IsArray()) return fields.fail("objectReferences", "an array of asset references"), std::nullopt;
    for (const auto& ref : list->GetArray())
      if (auto asset = context.resolve(ref)) e.objectReferences.push_back(std::move(asset));
  }
  if (!fields.ok()) return std::nullopt;
  return e;
}

bool readAnimation(Animation& animation, DocumentFields& fields) {
  if (fields.get("clip")) animation.setClip(fields.asset<AnimationClip>("clip"));
  fields.read("playAutomatically", animation.playAutomatically);
  fields.read("speed", animation.speed);
  return fields.ok();
}

}  // namespace

std::shared_ptr<Object> AnimationDocuments::readClip(const rapidjson::Value& document, AssetLoadContext& context) {
  auto clip = std::make_shared<AnimationClip>(context.defaultName());
  DocumentFields fields(document, context, "AnimationClip");
  if (auto name = fields.string("name")) clip->setName(*name);
  fields.read("length", clip->length);
  fields.read("loop", clip->loop);
  if (!(clip->length >= 0)) fields.fail("length", "a length of 0 or more seconds");
  std::vector<AnimationEvent> events;
  if (const auto* list = fields.get("events")) {
    if (!list->IsArray() || list->Size() > kMaxEvents) {
      fields.fail("events", "an array of at most 4096 events");
    } else {
      for (const auto& json : list->GetArray())
        if (auto e = readEvent(json, context)) events.push_back(std::move(*e));  // a bad event is left out
    }
  }
  if (!fields.ok()) return nullptr;
  clip->setEvents(std::move(events));
  return clip;
}

void AnimationDocuments::registerAnimationComponent() {
  ComponentRegistry::registerType<Animation>("Animation");
  DocumentFields::addReader<Animation>(&readAnimation);
}

}  // namespace engine
