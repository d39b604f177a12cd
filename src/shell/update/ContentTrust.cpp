/*
 * Checks a downloaded document against a signature file fetched from beside it and, for a gateway,
 * against the signing time kept on disk. CheckDocument is the coroutine that joins the steps: it
 * derives the signature's address, waits for that size-capped file, verifies the bytes with the
 * shared key list, then compares and stores the time. The list is filled from a build setting at
 * static initialization, grows through AddKey and is rebuilt by ResetKeys. The outcome travels in
 * the shared refusal string, which is written only on failure, so the caller has to hand it in
 * empty.
 */
#include "shell/update/ContentTrust.h"

#include <rapidjson/document.h>

#include <fmt/format.h>

#include "platform/engine/ProcessState.h"
#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Files.h"
#include "platform/http/Request.h"
#include "shell/assets/ContentSignature.h"
#include "shell/core/Defines.h"

namespace shell {
namespace {

// The signature file's address: the document's with ".sig" before the query.
std::string signatureUrl(const std::string& documentUrl) {
  const size_t query = documentUrl.find('?');
  if (query == std::string::npos) return documentUrl + std::string(ContentSignature::kSuffix);
  // "list.json?v=3" becomes "list.json.sig?v=3": the second substr starts at the question mark and
  // so keeps it.
  return documentUrl.substr(0, query) + std::string(ContentSignature::kSuffix) + documentUrl.substr(query);
}

}  // namespace

std::vector<std::string> ContentTrust::_BuildKeys() {
  std::vector<std::string> keys;
  std::string_view setting = GS_CONTENT_TRUST_KEYS;
  while (!setting.empty()) {
    const size_t end = setting.find(';');
    std::string_view one = setting.substr(0, end);
    // The last entry has no semicolon after it. Adding 1 to npos would wrap to 0 and hand back the
    // whole setting, so the loop would never end.
    setting = end == std::string_view::npos ? std::string_view{} : setting.substr(end + 1);
    if (one.empty()) continue;
    std::string error;
    if (auto raw = ContentSignature::ParsePublicKey(one, error)) keys.push_back(std::move(*raw));
    else engine::Debug::LogError("[ContentTrust] the trusted key setting \"{0}\" is not a key: {1}", one, error);
  }
  return keys;
}

bool ContentTrust::AddKey(std::string_view text, std::string& error) {
  auto raw = ContentSignature::ParsePublicKey(text, error);
  if (!raw) return false;
  _keys.push_back(std::move(*raw));
  return true;
}

void ContentTrust::ResetKeys() { _keys = _BuildKeys(); }

std::string ContentTrust::_StatePath() {
  return engine::files::join(Defines::PersistentDataPath(), kStateFileName);
}

int64_t ContentTrust::LastGatewaySignedAt() {
  auto text = engine::files::read(_StatePath());
  if (!text) return 0;
  rapidjson::Document document;
  // The iterative parser keeps its stack on the heap, so deep nesting in the file cannot exhaust
  // the call stack.
  document.Parse<rapidjson::kParseIterativeFlag>(text->data(), text->size());
  if (document.HasParseError() || !document.IsObject()) return 0;
  auto stamp = document.FindMember("gatewaySignedAt");
  return stamp != document.MemberEnd() && stamp->value.IsInt64() ? stamp->value.GetInt64() : 0;
}

bool ContentTrust::_RecordGatewaySignedAt(int64_t signedAt, std::string& error) {
  // Doubled braces are fmt's escape for single ones: 1700 is stored as {"gatewaySignedAt":1700}, a
  // bare number as the IsInt64 test in LastGatewaySignedAt requires.
  return engine::files::writeAtomic(_StatePath(), fmt::format("{{\"gatewaySignedAt\":{0}}}\n", signedAt), &error);
}

// The strings are taken by value because the coroutine goes on after its caller's statement has
// ended; references could dangle across the co_await.
engine::Task ContentTrust::CheckDocument(std::string documentUrl, std::string fileName, std::string bytes,
                                         int32_t timeout, bool gateway, std::shared_ptr<std::string> refusal) {
  const std::string url = signatureUrl(documentUrl);
  auto request = http::Request::get(url);
  request->setTimeout(timeout);
  request->setByteLimit(ContentSignature::kMaxFileBytes);
  request->send();
  co_await engine::AsyncOperationPtr(request);
  if (!request->succeeded()) {
    *refusal = fmt::format("no signature file {0}: {1}", fileName + std::string(ContentSignature::kSuffix),
                           request->error());
    request->release();
    co_return;
  }
  std::string error;
  const std::optional<int64_t> signedAt = ContentSignature::Verify(_keys, fileName, bytes, request->text(), error);
  request->release();
  if (!signedAt) {
    *refusal = fmt::format("{0}: {1}", fileName, error);
    co_return;
  }
  if (!gateway) co_return;
  // An equal stamp passes, so the same gateway can be fetched again: with 500 stored, 500 is
  // accepted and 499 refused.
  if (const int64_t last = LastGatewaySignedAt(); *signedAt < last) {
    *refusal = fmt::format("{0} was signed at {1}, before the gateway accepted last ({2})", fileName, *signedAt, last);
    co_return;
  }
  // A stamp that cannot be stored refuses the gateway too, since the next check would compare with
  // an outdated time.
  if (!_RecordGatewaySignedAt(*signedAt, error)) *refusal = fmt::format("cannot keep the gateway's time stamp: {0}", error);
}

namespace {
// Only the build's keys, as a new process has them (a run adds --trust-key ones).
[[maybe_unused]] const bool resetJoined = engine::ProcessState::join("update.ContentTrust", engine::ProcessState::Stage::Shell, [] {
  ContentTrust::ResetKeys();
});
}  // namespace

}  // namespace shell
