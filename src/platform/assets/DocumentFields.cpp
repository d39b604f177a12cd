/*
 * Looks up keys in one component's JSON object and converts the values to C++ types. The typed
 * getters share get(), where an absent key yields none silently, and fail(), which logs and clears
 * ok_. Nothing sets ok_ again, so a caller can read all its fields and check ok() once at the end.
 */
#include "platform/assets/DocumentFields.h"

#include <cmath>

namespace engine {

const rapidjson::Value* DocumentFields::get(const char* key) const {
  // FindMember requires an object; any other value counts as having no fields.
  if (!fields_.IsObject()) return nullptr;
  auto it = fields_.FindMember(key);
  return it == fields_.MemberEnd() ? nullptr : &it->value;
}

void DocumentFields::fail(const char* key, const std::string& wanted) {
  context_.error("{0}.{1} must be {2}", type_, key, wanted);
  ok_ = false;
}

std::optional<float> DocumentFields::number(const char* key) {
  const rapidjson::Value* v = get(key);
  if (!v) return std::nullopt;
  // The bound sits just under the largest float, so the narrowing cannot overflow: 1e39 is a
  // finite double but is refused.
  if (v->IsNumber() && std::isfinite(v->GetDouble()) && std::fabs(v->GetDouble()) <= 3.4e38) return v->GetFloat();
  fail(key, "a finite number");
  return std::nullopt;
}

std::optional<int> DocumentFields::integer(const char* key) {
  const rapidjson::Value* v = get(key);
  if (!v) return std::nullopt;
  // IsInt looks at how the number was parsed: 3.0 and 3000000000 are both refused.
  if (v->IsInt()) return v->GetInt();
  fail(key, "an integer");
  return std::nullopt;
}

std::optional<bool> DocumentFields::boolean(const char* key) {
  const rapidjson::Value* v = get(key);
  if (!v) return std::nullopt;
  if (v->IsBool()) return v->GetBool();
  fail(key, "true or false");
  return std::nullopt;
}

std::optional<std::string> DocumentFields::string(const char* key) {
  const rapidjson::Value* v = get(key);
  if (!v) return std::nullopt;
  if (v->IsString()) return std::string(v->GetString(), v->GetStringLength());
  fail(key, "a string");
  return std::nullopt;
}

}  // namespace engine
