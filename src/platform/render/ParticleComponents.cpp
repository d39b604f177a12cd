/*
 * Fills particle systems and their renderers from document fields, writing each value straight
 * into the component. The emission and shape objects are read through DocumentFields of their own,
 * so success is the combined answer of the outer reader and both nested ones. A failure does not
 * stop the reading: the remaining fields are still applied, and sanitize() runs over the result.
 */
#include <array>
#include <cmath>

#include "platform/assets/DocumentFields.h"
#include "platform/assets/Sprite.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/render/ParticleSystemRenderer.h"

namespace render {
namespace {

using engine::DocumentFields;
using engine::ParticleSystem;

// Accepts exactly four finite numbers and assigns them together, so a malformed array never leaves
// a half-changed colour. When the key is not found the colour stays as it is and nothing is
// reported.
void readColor(DocumentFields& fields, const char* key, engine::Color& color) {
  const rapidjson::Value* v = fields.get(key);
  if (!v) return;
  std::array<float, 4> c{};
  bool good = v->IsArray() && v->Size() == 4;
  for (rapidjson::SizeType i = 0; good && i < 4; ++i) {
    good = (*v)[i].IsNumber() && std::isfinite((*v)[i].GetDouble());
    if (good) c[i] = (*v)[i].GetFloat();
  }
  if (!good) return fields.fail(key, "[r, g, b, a]");
  color = {c[0], c[1], c[2], c[3]};
}

// Gives the caller an object to read in every case: a missing key or a value of another type
// yields the shared empty object, and only the wrong type is reported. The empty object is static
// because a reference to it is returned.
const rapidjson::Value& objectOr(DocumentFields& fields, const char* key) {
  static const rapidjson::Value empty(rapidjson::kObjectType);
  const rapidjson::Value* v = fields.get(key);
  if (v && !v->IsObject()) fields.fail(key, "an object");
  return v && v->IsObject() ? *v : empty;
}

bool readParticleSystem(ParticleSystem& ps, DocumentFields& fields) {
  auto& m = ps.main();
  fields.read("duration", m.duration);
  fields.read("loop", m.loop);
  fields.read("startDelay", m.startDelay);
  fields.read("startLifetime", m.startLifetime);
  fields.read("startSpeed", m.startSpeed);
  fields.read("startSize", m.startSize);
  readColor(fields, "startColor", m.startColor);
  // Must stand between the two reads: a document that names only startColor then ends in that same
  // colour, while an endColor of its own replaces it.
  m.endColor = m.startColor;
  readColor(fields, "endColor", m.endColor);
  fields.read("gravityModifier", m.gravityModifier);
  fields.read("simulationSpeed", m.simulationSpeed);
  fields.read("useUnscaledTime", m.useUnscaledTime);
  fields.read("maxParticles", m.maxParticles);
  fields.read("playOnAwake", m.playOnAwake);
  // The cast wraps modulo 2^32, so a negative seed is usable: -1 becomes 4294967295.
  if (auto seed = fields.integer("randomSeed")) ps.randomSeed = static_cast<uint32_t>(*seed);

  DocumentFields emission(objectOr(fields, "emission"), fields.context(), "ParticleSystem.emission");
  emission.read("enabled", ps.emission().enabled);
  emission.read("rateOverTime", ps.emission().rateOverTime);
  if (const auto* bursts = emission.get("bursts")) {
    if (!bursts->IsArray()) {
      emission.fail("bursts", "an array of {\"time\", \"count\"}");
    } else {
      for (const auto& b : bursts->GetArray()) {
        DocumentFields burst(b, fields.context(), "ParticleSystem.emission.bursts");
        ParticleSystem::Burst out;
        burst.read("time", out.time);
        burst.read("count", out.count);
        // A bad burst is left out and the others still load. Its failure is repeated on `emission`
        // because `burst` is gone after this pass and the final return does not ask it.
        if (burst.ok()) ps.emission().bursts.push_back(out);
        else emission.fail("bursts", "an array of {\"time\", \"count\"}");
      }
    }
  }
  DocumentFields shape(objectOr(fields, "shape"), fields.context(), "ParticleSystem.shape");
  if (auto type = shape.choice("type", ParticleSystem::kShapeTypeNames)) ps.shape().type = *type;
  shape.read("angle", ps.shape().angle);
  shape.read("radius", ps.shape().radius);
  // Runs after the last write and before the result is decided, so the values are sanitized even
  // when some field failed.
  ps.sanitize();
  return fields.ok() && emission.ok() && shape.ok();
}

bool readRenderer(ParticleSystemRenderer& r, DocumentFields& fields) {
  if (auto name = fields.string("sortingLayerName")) r.setSortingLayerName(*name);
  if (auto order = fields.integer("sortingOrder")) r.setSortingOrder(*order);
  // Tested first so that a document without a sprite keeps the renderer's current one instead of
  // setting whatever asset() gives for a missing key.
  if (fields.get("sprite")) r.setSprite(fields.asset<engine::Sprite>("sprite"));
  if (auto overlay = fields.boolean("screenOverlay")) r.setScreenOverlay(*overlay);
  return fields.ok();
}

}  // namespace

// Each type is registered twice over: once under its name, and once with the function that reads
// its fields.
void registerParticleComponents() {
  engine::ComponentRegistry::registerType<ParticleSystem>("ParticleSystem");
  engine::ComponentRegistry::registerType<ParticleSystemRenderer>("ParticleSystemRenderer");
  DocumentFields::addReader<ParticleSystem>(&readParticleSystem);
  DocumentFields::addReader<ParticleSystemRenderer>(&readRenderer);
}

}  // namespace render
