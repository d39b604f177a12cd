/*
 * Tests how a BackfaceTrilCutter drops the triangles that face a given direction and hands back
 * new meshes, and how mesh arrays are checked on their way in. `cube` builds raw arrays, `meshOf`
 * passes them through the check into a Mesh, `meshObject` hangs that mesh on an object, and the
 * fixture's `cut` runs a cutter over a list of objects. The direction is a set of Euler angles
 * that turn the forward axis: {0, 180, 0} means (0, 0, -1) and {0, 0, 0} means (0, 0, 1). Further
 * tests load meshes from a bundle, cut from Lua and compare a drawn frame with a stored picture.
 */
#include "shell/ui/BackfaceTrilCutter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/assets/AssetBundle.h"
#include "platform/assets/AssetTestSupport.h"
#include "platform/assets/Material.h"
#include "platform/assets/Mesh.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/engine/testing/World.h"
#include "platform/render/MeshComponents.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UiComponents.h"
#include "platform/engine_lua/EngineClasses.h"
#include "platform/luavm/Env.h"
#include "shell/ui/lua_ui.h"
#include "support/ImageCompare.h"
#include "support/LogCapture.h"

using engine::Mesh;
using engine::MeshData;
using shell::BackfaceTrilCutter;

namespace {

// A quad of two triangles per face of a unit cube (24 vertices, each face with its own normal).
MeshData cube() {
  // Faces follow the order of `normals`, four vertices apiece: 0-3 look along -z, 4-7 along +z,
  // 20-23 along +y. The renumbering check that reads vertex 23 depends on this order.
  MeshData d;
  const glm::vec3 normals[] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
  for (const glm::vec3& n : normals) {
    // u must not be parallel to n, or the cross product below would be zero and the face would
    // collapse to a line; the top and bottom faces therefore take the x axis instead of y.
    const glm::vec3 u = std::fabs(n.y) > 0 ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    const glm::vec3 v = glm::cross(n, u);
    const auto base = static_cast<int32_t>(d.vertices.size());
    // The corners run round the face with u x v = n, so the edges of triangle 0, 1, 2 have a cross
    // product along n. Halving n ± u ± v puts each corner at ±0.5 on all three axes.
    for (auto [a, b] : {std::pair{-1, -1}, std::pair{1, -1}, std::pair{1, 1}, std::pair{-1, 1}}) {
      d.vertices.push_back((n + u * static_cast<float>(a) + v * static_cast<float>(b)) * 0.5f);
      d.normals.push_back(n);
      d.uv[0].push_back({a > 0 ? 1 : 0, b > 0 ? 1 : 0});
      // The second uv set holds only zeros, but it has to be there: a mesh without it is refused
      // by the cutter, as the "NoUv2" object shows.
      d.uv[1].push_back({0, 0});
    }
    // The first face creates sub-mesh 0 and the others add to it, which gives 6 faces x 6 indices
    // = 36. `base` shifts the indices to the face's own four vertices.
    if (d.subMeshes.empty()) d.subMeshes.emplace_back();
    for (int32_t i : {0, 1, 2, 0, 2, 3}) d.subMeshes[0].push_back(base + i);
  }
  return d;
}

std::shared_ptr<Mesh> meshOf(MeshData d, const char* name = "cube") {
  auto mesh = std::make_shared<Mesh>(name);
  // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in a
  // function that returns a mesh.
  EXPECT_TRUE(mesh->setData(std::move(d)));
  return mesh;
}

// With a null mesh the object gets neither a filter nor a renderer, which gives the tests a bare
// parent node or a place to add just one of the two.
engine::GameObject* meshObject(const char* name, const std::shared_ptr<Mesh>& mesh, engine::GameObject* parent = nullptr) {
  auto* go = engine::GameObject::Create(name);
  if (parent) go->transform()->SetParent(parent->transform(), false);
  if (mesh) {
    go->AddComponent<render::MeshFilter>()->setSharedMesh(mesh);
    go->AddComponent<render::MeshRenderer>();
  }
  return go;
}

class BackfaceCutterTest : public ::testing::Test {
 protected:
  // Makes a new cutter for each call, so roots from an earlier cut in the same test do not come
  // back. `out` starts empty and therefore holds just this call's meshes, one for each object that
  // could be cut.
  std::vector<std::shared_ptr<Mesh>> cut(std::vector<engine::GameObject*> roots, glm::vec3 direction) {
    auto* go = engine::GameObject::Create("Cutter");
    auto* cutter = go->AddComponent<BackfaceTrilCutter>();
    for (auto* r : roots) cutter->parentList.push_back(engine::refOf(r));
    cutter->backfaceDirection = direction;
    std::vector<std::shared_ptr<Mesh>> out;
    cutter->CutAll(out);
    return out;
  }

  // Declared before the world and so destroyed after it: the capture outlives the objects whose
  // errors it collects.
  testsupport::LogCapture log;
  engine::testing::World world;
};

TEST_F(BackfaceCutterTest, MeshesWhoseArraysDisagreeAreRefused) {
  // Each `spoil` breaks one array of a fresh cube. The log is not emptied between cases, so the
  // expected texts must differ from one another, or an earlier case's error could satisfy a later
  // one.
  struct Case {
    const char* name;
    void (*spoil)(MeshData&);
    const char* error;
  } cases[] = {
      {"normals", [](MeshData& d) { d.normals.pop_back(); }, "normals has 23 entries for 24 vertices"},
      {"uv2", [](MeshData& d) { d.uv[1].push_back({}); }, "uv2 has 25 entries"},
      {"colours", [](MeshData& d) { d.colors32.resize(3); }, "colors32 has 3 entries"},
      {"partial triangle", [](MeshData& d) { d.subMeshes[0].push_back(0); }, "not whole triangles"},
      {"index past the vertices", [](MeshData& d) { d.subMeshes[0][4] = 24; }, "uses vertex 24 of 24"},
      {"negative index", [](MeshData& d) { d.subMeshes.push_back({0, -1, 2}); }, "sub-mesh 1 uses vertex -1"},
      {"not finite", [](MeshData& d) { d.vertices[3].y = NAN; }, "not finite"},
  };
  for (const auto& c : cases) {
    MeshData d = cube();
    c.spoil(d);
    Mesh mesh("bad");
    EXPECT_FALSE(mesh.setData(d)) << c.name;
    EXPECT_TRUE(log.containsError(c.error)) << c.name;
    // Refused data must not be stored in part: the count stays at the 0 of a new mesh, even where
    // the vertices themselves were good.
    EXPECT_EQ(mesh.vertexCount(), 0u) << c.name;
  }
}

TEST_F(BackfaceCutterTest, ADocumentGivesAMeshAndRefusesOneThatDoesNotAgree) {
  // The prefab below names its components by type, so the component types are registered before
  // the bundle is read.
  ui::registerUiComponents();
  render::registerMeshComponents();
  testsupport::TempDir dir;
  auto file = assettest::writeBundle(dir, "models", {
      {"assets/bundledres/models/tri.mesh", R"({"type": "Mesh", "vertices": [0,0,0, 1,0,0, 0,1,0],
         "normals": [0,0,-1, 0,0,-1, 0,0,-1], "uv": [0,0, 1,0, 0,1], "colors32": [255,0,0,255, 0,255,0,255, 0,0,255,255],
         "subMeshes": [[0, 1, 2]]})"},
      {"assets/bundledres/models/bad.mesh", R"({"type": "Mesh", "vertices": [0,0,0, 1,0,0], "subMeshes": [[0, 1, 2]]})"},
      {"assets/bundledres/models/odd.mesh", R"({"type": "Mesh", "vertices": [0,0,0, 1,0]})"},
      {"assets/bundledres/models/tri.prefab", R"({"type": "GameObject", "name": "Tri", "components": [
         {"type": "MeshFilter", "fields": {"mesh": {"$asset": "models/tri.mesh"}}},
         {"type": "MeshRenderer", "fields": {"sortingOrder": 3}}]})"}});
  // Entries are written under assets/bundledres/ but asked for without that prefix.
  auto bundle = engine::AssetBundle::LoadFromFile(file.path, file.offset);
  ASSERT_TRUE(bundle);
  auto mesh = bundle->LoadAsset<Mesh>("models/tri.mesh");
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->vertexCount(), 3u);
  // Colours are read four numbers to a vertex, so entry 1 is made of numbers 4 to 7, the green
  // one.
  EXPECT_EQ(mesh->data().colors32[1], glm::u8vec4(0, 255, 0, 255));
  // Two vertices allow the indices 0 and 1; the triangle's third index, 2, is one too many.
  EXPECT_FALSE(bundle->LoadAsset<Mesh>("models/bad.mesh"));
  EXPECT_TRUE(log.containsError("sub-mesh 0 uses vertex 2 of 2"));
  // Five numbers make one whole vertex and two left over, which is refused rather than rounded
  // down.
  EXPECT_FALSE(bundle->LoadAsset<Mesh>("models/odd.mesh"));
  EXPECT_TRUE(log.containsError("\"vertices\" must be a list of numbers in groups of 3"));
  auto prefab = bundle->LoadAsset<engine::GameObject>("models/tri.prefab");
  ASSERT_TRUE(prefab);
  // Compares pointers, not contents: the prefab's "$asset" reference must lead to the same mesh
  // object that the direct load returned.
  EXPECT_EQ(prefab->GetComponent<render::MeshFilter>()->sharedMesh(), mesh);
  EXPECT_EQ(prefab->GetComponent<render::MeshRenderer>()->sortingOrder, 3);
}

TEST_F(BackfaceCutterTest, TrianglesFacingTheDirectionGoWithTheVerticesOnlyTheyUsed) {
  // Backward (0, 180, 0) from the forward axis: (0, 0, -1), the face turned to the camera.
  auto out = cut({meshObject("Box", meshOf(cube()))}, {0, 180, 0});
  ASSERT_EQ(out.size(), 1u);
  const Mesh& m = *out[0];
  EXPECT_EQ(m.name(), "_meshName");
  // The cube's 36 indices less the 6 of the one face turned to -z.
  EXPECT_EQ(m.triangles(0).size(), 30u);
  // The faces share no vertices, so the cut face takes its own four with it: 24 - 4 = 20.
  EXPECT_EQ(m.vertexCount(), 20u);
  EXPECT_EQ(m.subMeshCount(), 1u);
  // Renumbered from the highest old vertex down: new vertex 0 is old vertex 23 (the top face's last).
  EXPECT_EQ(m.data().vertices[0], cube().vertices[23]);
  for (const glm::vec3& n : m.data().normals) EXPECT_NE(n, glm::vec3(0, 0, -1));
  // A cut mesh carries two uv sets and no colours, which are the very inputs that
  // `UnsuitableMeshesAreSkipped...` shows being refused.
  EXPECT_TRUE(m.data().uv[2].empty() && m.data().colors32.empty());

  // The cut is by the normal sum's component: unit normals on a face all along D sum to 3 (cut),
  // a face at right angles to it to 0 (kept).
  auto all = cut({meshObject("Box2", meshOf(cube()))}, {0, 0, 0});
  // Now the +z face is the one to go, so again one face of six is missing.
  EXPECT_EQ(all[0]->triangles(0).size(), 30u);
}

TEST_F(BackfaceCutterTest, RemovedTrianglesAreReplacedByTheLastOne) {
  MeshData d;
  d.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0, 0}};
  // The normals along +z sum to 3 for triangle (0,1,2), but to 1 - 1 - 1 = -1 for both (1,3,4) and
  // (2,3,4), so only the first is cut although the others touch its vertices.
  d.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, -1}, {0, 0, -1}};
  d.uv[0] = d.uv[1] = std::vector<glm::vec2>(5, glm::vec2(0));
  d.subMeshes = {{0, 1, 2, 1, 3, 4, 2, 3, 4}, {0, 1, 2}};  // the first faces +z; the second sub-mesh is dropped
  auto out = cut({meshObject("Strip", meshOf(d))}, {0, 0, 0});
  ASSERT_EQ(out.size(), 1u);
  // Triangle 0 (0,1,2) is cut and the last (2,3,4) takes its place; (1,3,4) stays second.
  // Old vertices 4, 3, 2, 1 become 0, 1, 2, 3; old 0 is dropped.
  EXPECT_EQ(out[0]->triangles(0), (std::vector<int32_t>{2, 1, 0, 3, 1, 0}));
  EXPECT_EQ(out[0]->vertexCount(), 4u);
  EXPECT_EQ(out[0]->data().vertices[0], glm::vec3(2, 0, 0));
  EXPECT_EQ(out[0]->subMeshCount(), 1u);
}

TEST_F(BackfaceCutterTest, AMeshFacingTheDirectionEverywhereLeavesNothing) {
  MeshData d;
  d.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  d.normals = std::vector<glm::vec3>(3, glm::vec3(0, 0, 1));
  d.uv[0] = d.uv[1] = std::vector<glm::vec2>(3, glm::vec2(0));
  // The same three vertices wound both ways. Each triangle's normals sum to 3, so both go: the
  // choice rests on the normals and not on the winding.
  d.subMeshes = {{0, 1, 2, 2, 1, 0}};
  auto out = cut({meshObject("Flat", meshOf(d))}, {0, 0, 0});
  // A mesh with nothing left is still returned, with an empty sub-mesh 0, so callers must expect
  // meshes without vertices.
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]->vertexCount(), 0u);
  EXPECT_TRUE(out[0]->triangles(0).empty());
}

TEST_F(BackfaceCutterTest, UnsuitableMeshesAreSkippedWithTheFormatErrorAndChildrenStillCut) {
  auto withUv3 = cube();
  withUv3.uv[2] = withUv3.uv[0];
  auto withColours = cube();
  // One colour per vertex, so the mesh itself accepts the data and it is the cutter that turns it
  // down.
  withColours.colors32.assign(24, glm::u8vec4(255));
  auto noUv2 = cube();
  noUv2.uv[1].clear();
  auto* root = meshObject("Root", nullptr);  // no filter: skipped without a word
  meshObject("Uv3", meshOf(withUv3), root);
  auto* colours = meshObject("Colours", meshOf(withColours), root);
  // Placed under an object that is refused, to show that the walk goes on into the children of a
  // skipped object.
  meshObject("Good", meshOf(cube()), colours);
  meshObject("NoUv2", meshOf(noUv2), root);
  // A filter without a renderer is passed over silently, unlike the three meshes with a wrong
  // format.
  auto* filterOnly = meshObject("FilterOnly", nullptr, root);
  filterOnly->AddComponent<render::MeshFilter>()->setSharedMesh(meshOf(cube()));
  // Could be cut, but it is neither in the root list nor below a root, so it must not add a second
  // result.
  meshObject("Second", meshOf(cube()), nullptr);
  auto out = cut({root}, {0, 180, 0});
  EXPECT_EQ(out.size(), 1u);  // only "Good"
  for (const char* name : {"格式错误：Uv3", "格式错误：Colours", "格式错误：NoUv2"}) EXPECT_TRUE(log.containsError(name)) << name;
  EXPECT_FALSE(log.containsError("格式错误：Root"));
  EXPECT_FALSE(log.containsError("格式错误：FilterOnly"));
}

TEST_F(BackfaceCutterTest, TurningTheObjectChangesWhatIsCut) {
  auto* box = meshObject("Box", meshOf(cube()));
  box->transform()->setLocalEulerAngles({0, 90, 0});  // a side face now looks along -z
  auto out = cut({box}, {0, 180, 0});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]->triangles(0).size(), 30u);
  // The cut meshes keep their normals in the object's own space, so they are turned by the
  // object's rotation before they are compared with the world direction.
  const glm::quat r = box->transform()->rotation();
  // After a quarter turn the dot product is about 1 for a facing side and about 0 or -1 for the
  // others; 0.5 separates them with room for rounding.
  for (const glm::vec3& n : out[0]->data().normals) EXPECT_LT(glm::dot(r * n, glm::vec3(0, 0, -1)), 0.5f);
  // The object's own -z face now looks sideways in the world and must survive. Had the cut ignored
  // the rotation, this face would be the missing one.
  bool keptFront = false;
  for (const glm::vec3& n : out[0]->data().normals) keptFront = keptFront || n == glm::vec3(0, 0, -1);
  EXPECT_TRUE(keptFront);
}

TEST_F(BackfaceCutterTest, LuaGetsTheCutMeshesAppendedToItsListAndKeepsThem) {
  // The classes are described before the environment is created, the same order the other Lua
  // fixtures use.
  enginelua::describeEngineClasses();
  shell::registerUiClasses();
  auto env = luavm::Env::create();
  auto* go = engine::GameObject::Create("Cutter");
  auto* cutter = go->AddComponent<BackfaceTrilCutter>();
  cutter->parentList = {engine::refOf(meshObject("Box", meshOf(cube())))};
  ASSERT_TRUE(env->setGlobal("cutter", cutter).ok());
  // The list passed in already has one entry; it must stay first, with the mesh added behind it.
  auto done = env->doString(R"(
    cutter.backfaceDirection = CS.Vector3(0, 180, 0)
    local out = cutter:CutAll({"kept"})
    assert(#out == 2 and out[1] == "kept" and out[2].vertexCount == 20 and #out[2]:GetTriangles(0) == 30)
    cut = out[2]
  )", "test");
  ASSERT_TRUE(done.ok()) << done.error();
  // The test holds no C++ pointer to the mesh, so after these frames the Lua global `cut` must
  // still give a live object.
  world.step(3);
  done = env->doString("assert(not cut:IsNull() and cut.name == '_meshName')", "test");
  EXPECT_TRUE(done.ok()) << done.error();
}

TEST_F(BackfaceCutterTest, ACutMeshDrawsWithTheCameraLookingIntoIt) {
  engine::Screen::setResolution(160, 120);
  render::Renderer::install();
  auto* cameraObject = engine::GameObject::Create("Camera");
  cameraObject->transform()->setPosition({0, 0, -10});
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  camera->setOrthographicSize(1.5f);
  camera->setBackgroundColor({0.1f, 0.1f, 0.15f, 1});
  auto colour = std::make_shared<engine::Material>("Clay", "Standard");
  colour->SetColor("_Color", {0.9f, 0.6f, 0.3f, 1});

  // The whole cube, turned, beside its cut copy: the copy shows its inside where the front was.
  auto* whole = meshObject("Whole", meshOf(cube()));
  whole->transform()->setPosition({-1, 0, 0});
  whole->transform()->setLocalEulerAngles({30, 40, 0});
  whole->GetComponent<render::MeshRenderer>()->setSharedMaterial(colour);
  // Cut while the cube is already turned, since the rotation decides which faces go; the copy then
  // gets the same rotation to match.
  auto out = cut({whole}, {0, 180, 0});
  ASSERT_EQ(out.size(), 1u);
  auto* cutObject = meshObject("Cut", out[0]);
  cutObject->transform()->setPosition({1, 0, 0});
  cutObject->transform()->setLocalEulerAngles({30, 40, 0});
  cutObject->GetComponent<render::MeshRenderer>()->setSharedMaterial(colour);
  // The frame has to be drawn before the screen can be compared.
  world.step();
  // EXPECT lets a mismatch carry on to the uninstall and reset below, which put the shared
  // renderer back for later tests.
  EXPECT_TRUE(testsupport::matchesGolden(render::Renderer::screen(),
                                         std::string(GS_SOURCE_DIR) + "/tests/shell/ui/golden/cut_mesh.png"));
  render::Renderer::uninstall();
  render::Renderer::reset();
}

}  // namespace
