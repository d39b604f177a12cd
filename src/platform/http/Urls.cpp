/*
 * Sorts request addresses into web and local ones and converts between paths and file URLs. A
 * plain path goes through localPath unchanged, while file URLs are taken apart and built by curl's
 * URL parser. Both conversions return nothing for an empty address or one with an embedded NUL,
 * because the C strings handed to curl would end at that byte.
 */
#include "platform/http/Urls.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>

namespace http::urls {
namespace {

// The prefix must be given in lower case, since only the text is folded. The cast keeps tolower
// defined for bytes above 127.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char t) {
           return p == std::tolower(static_cast<unsigned char>(t));
         });
}

bool hasScheme(std::string_view url) { return url.find("://") != std::string_view::npos; }

using UrlHandle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

std::optional<std::string> part(CURLU* url, CURLUPart which, unsigned flags) {
  char* text = nullptr;
  if (curl_url_get(url, which, &text, flags) != CURLUE_OK) return std::nullopt;
  std::string result(text);
  curl_free(text);
  return result;
}

}  // namespace

bool isWeb(std::string_view url) { return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://"); }

bool isLocal(std::string_view url) { return startsWithNoCase(url, "file://") || (!url.empty() && !hasScheme(url)); }

std::optional<std::string> localPath(std::string_view url) {
  if (url.empty() || url.find('\0') != std::string_view::npos) return std::nullopt;
  if (!hasScheme(url)) return std::string(url);
  if (!startsWithNoCase(url, "file://")) return std::nullopt;
  UrlHandle handle(curl_url(), &curl_url_cleanup);
  std::string text(url);
  // curl refuses file URLs that name another host, which is what we want.
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return std::nullopt;
  return part(handle.get(), CURLUPART_PATH, CURLU_URLDECODE);
}

std::optional<std::string> fileUrl(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return std::nullopt;
  std::error_code ec;
  auto absolute = std::filesystem::absolute(std::filesystem::path(path), ec);
  if (ec) return std::nullopt;
  UrlHandle handle(curl_url(), &curl_url_cleanup);
  // Encoding turns a space in the path into %20, which localPath decodes again.
  if (!handle || curl_url_set(handle.get(), CURLUPART_SCHEME, "file", 0) != CURLUE_OK ||
      curl_url_set(handle.get(), CURLUPART_PATH, absolute.string().c_str(), CURLU_URLENCODE) != CURLUE_OK) {
    return std::nullopt;
  }
  return part(handle.get(), CURLUPART_URL, 0);
}

}  // namespace http::urls
