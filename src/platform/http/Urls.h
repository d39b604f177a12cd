#pragma once

#include <optional>
#include <string>
#include <string_view>

// What a request address names: a web resource (http, https) or a local file (a file URL or a plain path,
// which is how the application package is read).
namespace http::urls {

bool isWeb(std::string_view url);
bool isLocal(std::string_view url);

// The file that a file URL or plain path names (a file URL is percent-decoded); none for anything else,
// including file URLs of another host.
std::optional<std::string> localPath(std::string_view url);

// The file URL of a path, percent-encoded; a relative path is taken from the working folder.
std::optional<std::string> fileUrl(std::string_view path);

}  // namespace http::urls
