/*
 * Builds the package and server trees from a content project in stages: project file, then
 * scripts, bundle plan and gateway, then bundles and checklists, then staged writing and the
 * commit. The stages share one error list inside the result, and packContent tests it between
 * groups of stages, so one run can report many problems while nothing is written after a failed
 * check. Helpers therefore append an error and mostly carry on instead of stopping the run.
 */
#include "pack/PackContent.h"

#include <fmt/format.h>

#include <filesystem>
#include <limits>

#include "pack/BundlePlan.h"
#include "pack/ChecklistBuilder.h"
#include "pack/ContentProject.h"
#include "pack/GatewayFile.h"
#include "pack/OutputTree.h"
#include "pack/ScriptPacker.h"
#include "pack/SourceTree.h"
#include "platform/assets/BundleWriter.h"
#include "shell/assets/ContentSignature.h"
#include "shell/assets/XChecklist.h"
#include "shell/core/AppIdentity.h"
#include "shell/fx/FxAssetTypes.h"
#include "shell/core/Defines.h"

namespace pack {
namespace fs = std::filesystem;
namespace {

using shell::Defines;
using shell::XChecklist;

// The server's folder for this platform's content, below the gateway root.
constexpr std::string_view kPlatformFolder = shell::Defines::AndroidResFolder;

// Compares whole path components, after weakly_canonical has resolved links and accepted parts
// that do not exist yet. Against /p/lua, the path /p/lua/x gives "x" and /p/lua itself gives ".",
// both inside; /p/lua2 gives "../lua2" and is outside although the text shares a prefix. An empty
// relative path means that the two cannot be related, and counts as outside.
bool isInsideOrSame(const fs::path& path, const fs::path& folder) {
  std::error_code ec;
  fs::path a = fs::weakly_canonical(path, ec);
  fs::path b = fs::weakly_canonical(folder, ec);
  auto relative = a.lexically_relative(b);
  return !relative.empty() && *relative.begin() != "..";
}

// Output written into lua/ or assets/ would be packed as content by the next build.
void checkOutputFolder(const fs::path& src, const fs::path& out, std::vector<PackError>& errors) {
  // The project folder itself is allowed as output: seen from lua/ it is "..", which is not
  // inside.
  for (const char* folder : {"lua", "assets"}) {
    if (isInsideOrSame(out, src / folder)) {
      errors.push_back(
          {out.generic_string(), fmt::format("lies inside the content project's {0}/ folder, whose "
                                             "files are packed as content",
                                             folder)});
    }
  }
}

bool fitsChecklist(const PackedFile& file, const std::string& what, std::vector<PackError>& errors) {
  // The limit is inclusive: 4294967295 bytes pass, one more is an error.
  if (file.bytes.size() <= std::numeric_limits<std::uint32_t>::max()) return true;
  errors.push_back({what, "is larger than the 4 GiB a checklist record can describe"});
  return false;
}

// Bundles that fail are reported and left out, so the list can be shorter than the plan; the
// caller must test the errors before relying on it. Each planned bundle needs at least one asset,
// because a bundle has no source file of its own and its errors are filed under the first asset's.
std::vector<PackedBundle> buildBundles(const BundlePlan& plan, std::vector<PackError>& errors) {
  std::vector<PackedBundle> bundles;
  for (const auto& [name, planned] : plan.bundles) {
    engine::BundleWriter writer(name);
    for (const auto& asset : planned.assets) {
      // A refused asset does not end the loop, so the others in the bundle are still tried and
      // reported.
      if (!writer.add(asset.entry, asset.bytes)) {
        errors.push_back({asset.sourceFile, "cannot be put into a bundle"});
      }
    }
    std::string error;
    auto bytes = writer.build(&error);
    if (!bytes) {
      errors.push_back(
          {planned.assets.front().sourceFile, fmt::format("bundle {0} cannot be built: {1}", name, error)});
      continue;
    }
    PackedBundle bundle{PackedFile(name, std::move(*bytes)), planned.dependencies};
    if (fitsChecklist(bundle.file, planned.assets.front().sourceFile, errors)) {
      bundles.push_back(std::move(bundle));
    }
  }
  return bundles;
}

// The shell must be able to load what it is given; the plan has ruled out what it refuses.
void checkLoadable(const XChecklist::XChecklistConfig& config, const std::string& file,
                   std::vector<PackError>& errors) {
  // The config is parsed into a throwaway checklist with the shell's own parser; only the verdict
  // and its message are kept.
  std::string error;
  if (!XChecklist::CreateEmpty()->_ParseContent(config, &error)) {
    errors.push_back({file, "would not load in the shell: " + error});
  }
}

// The boot requires the entry module first: content without it never starts.
void checkEntryModule(const fs::path& src, const std::vector<PackedScript>& scripts, std::vector<PackError>& errors) {
  // The match is exact and on the full module name, so an entry file in a subfolder of lua/, named
  // "ui." plus the entry, does not count.
  const std::string entry(Defines::LuaEntryFileName);
  for (const auto& script : scripts) {
    if (script.moduleName == entry) return;
  }
  errors.push_back({(src / "lua" / (entry + ".lua")).generic_string(),
                    "is missing: it is the entry module, which the shell requires first at boot"});
}

// Writes a served file, and with a key its signature file beside it.
void writeServed(OutputTree& tree, const std::string& folder, const std::string& name, const std::string& bytes,
                 const SigningKey* signing, std::vector<PackError>& errors) {
  // The path decides where the file goes, but the signature is made over the bare name, without
  // the folder.
  const std::string path = fmt::format("{0}/{1}", folder, name);
  // The result of Write can be ignored because a failure also lands in the errors, which
  // packContent tests before it commits.
  tree.Write(path, bytes, errors);
  if (!signing) return;
  std::string error;
  auto signature = shell::ContentSignature::Sign(signing->privatePem, name, bytes, signing->signedAt, error);
  if (!signature) {
    errors.push_back({path, error});
    return;
  }
  tree.Write(path + std::string(shell::ContentSignature::kSuffix), *signature, errors);
}

// Stages every file of both trees. Scripts go into both with the same bytes, as do bundles, except
// that Mod bundles go to the server alone. Only the server checklist and the gateway are written
// through writeServed and so can get signature files.
void writeTrees(OutputTree& tree, const ContentProject& project, const std::vector<PackedScript>& scripts,
                const std::vector<PackedBundle>& bundles, const ChecklistBuilder& checklists,
                const std::string& gateway, const SigningKey* signing, std::vector<PackError>& errors) {
  const std::string package(OutputTree::PackageFolder);
  const std::string server = fmt::format("{0}/{1}", OutputTree::ServerFolder, kPlatformFolder);
  tree.Write(fmt::format("{0}/{1}", package, Defines::ChecklistFileName),
             checklists.Make(ChecklistBuilder::Tree::Package).ToJson(false), errors);
  // The version becomes the file's suffix, so version 12 ends in ".12". The gateway's "resVersion"
  // is set from the same project version, and the two must stay equal. The flag passed to Make
  // follows the presence of a key.
  writeServed(tree, server, fmt::format("{0}.{1}", Defines::ChecklistFileName, project.version),
              checklists.Make(ChecklistBuilder::Tree::Server, signing != nullptr).ToJson(false), signing, errors);
  writeServed(tree, std::string(OutputTree::ServerFolder), std::string(GatewayFile::FileName), gateway, signing,
              errors);
  if (!project.identifier.empty()) {
    tree.Write(fmt::format("{0}/{1}", package, shell::AppIdentity::FileName), project.identifier + "\n", errors);
  }
  for (const auto& script : scripts) {
    for (const auto& root : {package, server}) {
      tree.Write(fmt::format("{0}/{1}/{2}", root, Defines::LuaScriptFolderName, script.file.FullName()),
                 script.file.bytes, errors);
    }
  }
  for (const auto& bundle : bundles) {
    // A bundle that the project does not list counts as Base and therefore ships in the package
    // too.
    bool shipped = project.BundleTypeOf(bundle.file.name) != XChecklist::BundleType::Mod;
    for (const auto& root : {package, server}) {
      if (root == package && !shipped) continue;
      tree.Write(fmt::format("{0}/{1}/{2}", root, Defines::BundleFolderName, bundle.file.FullName()),
                 bundle.file.bytes, errors);
    }
  }
}

}  // namespace

PackResult packContent(const std::string& srcFolder, const std::string& outFolder, const SigningKey* signing) {
  // The document types the shell's subsystems add, so that the pack knows every type the shell loads.
  shell::registerFxTypes();
  PackResult result;
  // This refers into the result, so each early return below hands the collected errors to the
  // caller.
  auto& errors = result.errors;
  fs::path src(srcFolder);
  fs::path out(outFolder);
  std::error_code ec;
  if (!fs::is_directory(src, ec)) {
    errors.push_back({src.generic_string(), "is not a content project folder"});
    return result;
  }
  const std::string projectFile = (src / ContentProject::FileName).generic_string();
  auto project = ContentProject::Read(src, errors);
  // The later stages need the parsed project, so this failure ends the run at once.
  if (!project) return result;
  checkOutputFolder(src, out, errors);

  auto scripts = ScriptPacker::Pack(SourceTree::List(src, src / "lua", errors), Defines::ScriptKey, errors);
  for (const auto& script : scripts) fitsChecklist(script.file, script.sourceFile, errors);
  checkEntryModule(src, scripts, errors);
  auto plan = BundlePlan::Make(*project, SourceTree::List(src, src / "assets", errors), projectFile, errors);
  auto gateway = GatewayFile::Make(src, project->version, errors);
  // Scripts, plan and gateway are all attempted before this test, so that their problems show up
  // in one run. Past it, the plan and the gateway may be dereferenced.
  if (!plan || !gateway || !errors.empty()) return result;

  auto bundles = buildBundles(*plan, errors);
  ChecklistBuilder checklists(*project, scripts, bundles, plan->scenes);
  checkLoadable(checklists.Make(ChecklistBuilder::Tree::Package), projectFile, errors);
  if (!errors.empty()) return result;

  // The tree is created only after the checks have passed. Its destructor removes the staging
  // folder, so the return below needs no cleanup of its own.
  OutputTree tree(out);
  writeTrees(tree, *project, scripts, bundles, checklists, *gateway, signing, errors);
  // The order matters: Commit replaces the previous output, so it must not be reached when a write
  // or a signature has failed.
  if (!errors.empty() || !tree.Commit(errors)) return result;

  // The version and the counts are filled in only after the commit; a failed run leaves them at
  // zero.
  result.version = project->version;
  result.bundleCount = bundles.size();
  result.scriptCount = scripts.size();
  result.sceneCount = plan->scenes.size();
  return result;
}

}  // namespace pack
