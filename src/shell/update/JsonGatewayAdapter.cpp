#include "shell/update/JsonGatewayAdapter.h"

#include <fmt/format.h>

#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/engine/JsonText.h"
#include "platform/http/Request.h"
#include "shell/core/Defines.h"
#include "shell/core/MyAppInfo.h"
#include "shell/kit/PhoneKit.h"
#include "shell/update/ContentTrust.h"
#include "shell/update/GatewayAddress.h"
#include "shell/update/StepTask.h"

namespace shell {

// The coroutine holds a shared pointer to the adapter, so a caller may drop its own while the
// request runs. The adapter must already be owned by a std::shared_ptr, or shared_from_this
// throws.
engine::Task JsonGatewayAdapter::MakeRequest(int32_t timeout) { return _DoRequest(shared_from_this(), timeout); }

engine::Task JsonGatewayAdapter::_DoRequest(std::shared_ptr<JsonGatewayAdapter> self, int32_t timeout) {
  const std::string url = GatewayAddress::Make(Defines::GatewayFileName);
  self->_has_error = false;
  auto request = GatewayAddress::Send(url, timeout);
  co_await engine::AsyncOperationPtr(request);

  engine::Debug::Log("JsonGatewayAdapter.MakeRequest: {0}", url);
  if (!request->succeeded()) {
    engine::Debug::Log("JsonGatewayAdapter.MakeRequest failed. {0}", request->error());
    request->release();
    self->_has_error = true;
    co_return;
  }
  engine::Debug::Log("JsonGatewayAdapter www.text = {0}", request->text());
  if (ContentTrust::Enabled()) {
    auto refusal = std::make_shared<std::string>();
    {
      StepTask check(ContentTrust::CheckDocument(url, std::string(Defines::GatewayFileName), request->text(), timeout,
                                                 true, refusal));
      if (!check.done()) co_await check.handle();
    }
    if (!refusal->empty()) {
      engine::Debug::LogError("JsonGatewayAdapter.MakeRequest refused the gateway file: {0}", *refusal);
      self->ClearParams();
      self->_has_error = true;
      co_return;
    }
  }
  std::string error;
  if (!self->Parse(request->text(), error)) {
    engine::Debug::LogError("JsonGatewayAdapter.MakeRequest Exception : {0}", error);
  }
}

bool JsonGatewayAdapter::Parse(const std::string& text, std::string& error) {
  ClearParams();
  // Set before any check, so each early return below leaves the adapter in error with no
  // parameters.
  _has_error = true;
  auto document = std::make_unique<rapidjson::Document>();
  // Iterative and depth-limited: no nesting in a served document can exhaust the stack.
  if (std::string reason; !engine::JsonText::Parse(text, *document, reason)) {
    error = "not valid JSON: " + reason;
    return false;
  }
  if (!document->IsObject()) {
    error = "the gateway document is not a JSON object";
    return false;
  }
  const rapidjson::Value* section = SelectSection(*document, error);
  if (!section) return false;
  // Moving the unique_ptr hands over the document without moving its nodes, so the section pointer
  // found above stays valid.
  _baseParams = std::move(document);
  _versionParams = section;
  _has_error = false;
  return true;
}

const rapidjson::Value* JsonGatewayAdapter::SelectSection(const rapidjson::Value& document, std::string& error) {
  // Candidates run from the most specific to the least: with channel "abc" and version code 12,
  // the device identifier is tried first, then "abc12", then "abc".
  std::vector<std::string> keys;
  if (auto udid = PhoneKit::DeviceUDID(); udid && !udid->empty()) keys.push_back(*udid);
  keys.push_back(fmt::format("{0}{1}", MyAppInfo::channelStr, MyAppInfo::appVersionCode()));
  keys.push_back(MyAppInfo::channelStr);

  const rapidjson::Value* section = nullptr;
  std::string chosen;
  for (const auto& key : keys) {
    // The first key present decides, whatever its value: if "abc12" holds a number, selection
    // fails below and does not fall back to "abc" or the platform.
    if (auto it = document.FindMember(key.c_str()); it != document.MemberEnd()) {
      section = &it->value;
      chosen = key;
      break;
    }
  }
  if (!section) {
    switch (engine::Application::platform()) {
      case engine::RuntimePlatform::Android: chosen = "Android"; break;
      case engine::RuntimePlatform::IPhonePlayer: chosen = "iOS"; break;
      // Other platforms have no fallback key, so they need a device or channel section.
      default:
        error = "no gateway section for this platform";
        return nullptr;
    }
    auto it = document.FindMember(chosen.c_str());
    if (it == document.MemberEnd()) {
      error = fmt::format("the gateway has no section \"{0}\"", chosen);
      return nullptr;
    }
    section = &it->value;
  }
  if (!section->IsObject()) {
    error = fmt::format("the gateway section \"{0}\" is not a JSON object", chosen);
    return nullptr;
  }
  return section;
}

void JsonGatewayAdapter::ClearParams() {
  // The pointer is dropped before the document that owns its target.
  _versionParams = nullptr;
  _baseParams.reset();
}

// With resVersion 7 in the section and 5 at the top level, this finds 7. A section member of the
// wrong type still hides the top-level one, so an integer read of a text there gives the default.
// Section names are top-level members too and can be found here.
const rapidjson::Value* JsonGatewayAdapter::Find(const std::string& key) const {
  if (_has_error || !_versionParams) return nullptr;
  // StringRef refers to the key's characters without copying them, which is enough for a name that
  // lives only during this call.
  rapidjson::Value name(rapidjson::StringRef(key.data(), key.size()));
  if (auto it = _versionParams->FindMember(name); it != _versionParams->MemberEnd()) return &it->value;
  if (auto it = _baseParams->FindMember(name); it != _baseParams->MemberEnd()) return &it->value;
  return nullptr;
}

std::optional<std::string> JsonGatewayAdapter::resDownloadRedirectUrl() const {
  switch (engine::Application::platform()) {
    case engine::RuntimePlatform::Android: return GetStringParam("resUrl_android", {});
    case engine::RuntimePlatform::IPhonePlayer: return GetStringParam("resUrl_ios", {});
    default: return std::nullopt;
  }
}

std::optional<std::vector<std::string>> JsonGatewayAdapter::GetStringListParam(const std::string& key) const {
  const rapidjson::Value* value = Find(key);
  if (!value || !value->IsArray()) return std::nullopt;
  // An empty array gives an empty list, while a missing or non-array value gives nothing. ["a", 5,
  // "b"] gives "a" and "b".
  std::vector<std::string> list;
  for (const auto& element : value->GetArray()) {
    if (element.IsString()) list.emplace_back(element.GetString(), element.GetStringLength());
  }
  return list;
}

int32_t JsonGatewayAdapter::GetIntParam(const std::string& key, int32_t defaultValue) const {
  const rapidjson::Value* value = Find(key);
  // IsInt rejects 2147483648, which is past 32 bits, and 3.0, which is parsed as a double; both
  // give defaultValue.
  return value && value->IsInt() ? value->GetInt() : defaultValue;
}

std::optional<std::string> JsonGatewayAdapter::GetStringParam(const std::string& key,
                                                              const std::optional<std::string>& defaultValue) const {
  const rapidjson::Value* value = Find(key);
  if (!value || !value->IsString()) return defaultValue;
  return std::string(value->GetString(), value->GetStringLength());
}

}  // namespace shell
