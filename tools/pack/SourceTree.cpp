/*
 * Lists a folder by walking it depth first, resolving folders and files to their canonical paths
 * to decide whether they still lie in the project. List resolves the root once and hands it to a
 * Walker, which gathers entries, errors and visited folders across its recursion; the entries are
 * then sorted as a whole. A problem with one child is recorded and its siblings are still visited.
 */
#include "pack/SourceTree.h"

#include <algorithm>
#include <set>

namespace pack {
namespace fs = std::filesystem;
namespace {

// Compares the paths as text, so both must be canonical already. Against /p, /p/lua/a gives
// "lua/a" and is inside; /q gives "../q" and is not.
bool isInside(const fs::path& canonicalPath, const fs::path& canonicalRoot) {
  auto relative = canonicalPath.lexically_relative(canonicalRoot);
  return !relative.empty() && *relative.begin() != "..";
}

class Walker {
 public:
  Walker(fs::path root, std::vector<PackError>& errors) : root_(std::move(root)), errors_(errors) {}

  void Walk(const fs::path& folder, const std::string& prefix) {
    std::error_code ec;
    fs::path real = fs::canonical(folder, ec);
    if (ec) return Fail(folder, "cannot be resolved: " + ec.message());
    if (real != root_ && !isInside(real, root_))
      return Fail(folder, "links to a place outside the content project");
    // Also ends link cycles. A folder reachable by two paths is listed only under the one walked
    // first, which the sorting of children makes predictable.
    if (!visited_.insert(real).second) return;  // a link back to a folder already listed

    std::vector<fs::path> children;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      children.push_back(it->path());
    }
    // Children are collected before any is handled, so a folder whose listing breaks off halfway
    // adds no entries.
    if (ec) return Fail(folder, "cannot be listed: " + ec.message());
    std::sort(children.begin(), children.end());

    for (const auto& child : children) {
      std::string name = child.filename().string();
      if (name.starts_with('.')) continue;
      if (name.find('\\') != std::string::npos) {
        Fail(child, "has a backslash in its name, which content paths cannot hold");
        continue;
      }
      std::string relative = prefix.empty() ? name : prefix + "/" + name;
      fs::file_status status = fs::status(child, ec);  // follows links
      if (ec) {
        Fail(child, "cannot be read: " + ec.message());
      } else if (fs::is_directory(status)) {
        Walk(child, relative);
      } else if (!fs::is_regular_file(status)) {
        Fail(child, "is not a regular file");
      } else if (fs::path target = fs::canonical(child, ec); ec || !isInside(target, root_)) {
        Fail(child, "links to a place outside the content project");
      } else {
        entries_.push_back({relative, child});
      }
    }
  }

  std::vector<SourceTree::Entry> Take() { return std::move(entries_); }

 private:
  void Fail(const fs::path& path, std::string message) {
    errors_.push_back({path.generic_string(), std::move(message)});
  }

  fs::path root_;
  std::vector<PackError>& errors_;
  std::set<fs::path> visited_;
  std::vector<SourceTree::Entry> entries_;
};

}  // namespace

std::vector<SourceTree::Entry> SourceTree::List(const fs::path& root, const fs::path& folder,
                                                std::vector<PackError>& errors) {
  std::error_code ec;
  // symlink_status does not follow links, so a folder that is a broken link does not pass for a
  // missing one; Walk then reports it.
  if (!fs::exists(fs::symlink_status(folder, ec))) return {};
  fs::path realRoot = fs::canonical(root, ec);
  if (ec) {
    errors.push_back({root.generic_string(), "cannot be resolved: " + ec.message()});
    return {};
  }
  Walker walker(realRoot, errors);
  walker.Walk(folder, "");
  auto entries = walker.Take();
  // The walk's order is not string order: it yields "a/b" before "a.txt", but "." sorts before
  // "/", so "a.txt" must come first.
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.relative < b.relative; });
  return entries;
}

}  // namespace pack
