/*
 * Describes the visual widgets and the mesh types they work with for Lua. Where a C++ signature
 * does not suit a script, a small free function adapts it: counts become 32-bit integers, a vector
 * of results becomes entries in a Lua table, and shared pointers become raw ones and back. Raw
 * pointers do not keep a mesh alive, so a mesh handed out needs an owner on the C++ side.
 */
#include "shell/ui/lua_widgets.h"

#include "platform/assets/Material.h"
#include "platform/engine_lua/ComponentClass.h"
#include "platform/luavm/Class.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "shell/ui/AnimButton.h"
#include "shell/ui/BGBestfit.h"
#include "shell/ui/BackfaceTrilCutter.h"
#include "platform/assets/AssetCache.h"
#include "platform/assets/Mesh.h"
#include "platform/luavm/Table.h"
#include "platform/luavm/Vectors.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "shell/ui/ButtonBatchColor.h"
#include "shell/ui/DoRotate.h"
#include "shell/ui/NumberGradualUpdate.h"
#include "shell/ui/PanelLoadingTip.h"
#include "shell/ui/TestFontAsset.h"
#include "shell/ui/UIClipMask.h"

namespace shell {

namespace {

// Appends the cut meshes to Lua's list; the asset cache keeps them, as it keeps what Lua loads.
luavm::Table cutAll(const BackfaceTrilCutter& cutter, const luavm::Table& output) {
  std::vector<std::shared_ptr<engine::Mesh>> meshes;
  cutter.CutAll(meshes);
  for (auto& mesh : meshes) {
    // `meshes` releases its references on return and Lua receives only a raw pointer, so without
    // this the cut mesh could be destroyed while the script still holds it.
    engine::AssetCache::add(mesh);
    // The length is read again on each pass, so entries already in the table are kept: with two
    // present, three new meshes land at 3, 4 and 5, and an empty table starts at 1. The table
    // should have no holes, since Lua's length is then not well defined.
    output.set(static_cast<lua_Integer>(output.length() + 1), mesh.get());
  }
  return output;
}

int32_t vertexCount(const engine::Mesh& m) { return static_cast<int32_t>(m.vertexCount()); }
int32_t subMeshCount(const engine::Mesh& m) { return static_cast<int32_t>(m.subMeshCount()); }
std::vector<int32_t> triangles(const engine::Mesh& m, int32_t subMesh) {
  // Negative indices are caught before the cast, because -1 as a size_t would become a huge index.
  // They give an empty list.
  return subMesh < 0 ? std::vector<int32_t>{} : m.triangles(static_cast<size_t>(subMesh));
}
// The filter keeps ownership; the result is null when it has no mesh.
engine::Mesh* sharedMesh(const render::MeshFilter& f) { return f.sharedMesh().get(); }
void setSharedMesh(render::MeshFilter& f, engine::Mesh* m) {
  // shared_from_this joins the mesh's existing ownership. Building a new shared_ptr from the raw
  // pointer would create a second owner and free the mesh twice. The mesh must therefore already
  // be held by a shared_ptr. A null argument clears the filter's mesh.
  f.setSharedMesh(m ? std::static_pointer_cast<engine::Mesh>(m->shared_from_this()) : nullptr);
}

void describeMeshClasses() {
  // The counts have a getter and no setter, so they are read-only in Lua, unlike sharedMesh below,
  // which is bound with both.
  luavm::Class<engine::Mesh>("Mesh")
      .base<engine::Object>()
      .property<&vertexCount>("vertexCount")
      .property<&subMeshCount>("subMeshCount")
      .method<&triangles>("GetTriangles");
  enginelua::component<render::MeshFilter>()
      .property<&sharedMesh, &setSharedMesh>("sharedMesh");
  enginelua::component<render::MeshRenderer>()
      .property<&render::MeshRenderer::sortingOrder>("sortingOrder");
  // CutAll is bound through cutAll because the member fills a C++ vector; a script passes a table
  // and gets the same table back.
  enginelua::component<BackfaceTrilCutter>()
      .method<&cutAll>("CutAll")
      .property<&BackfaceTrilCutter::parentList>("parentList")
      .property<&BackfaceTrilCutter::backfaceDirection>("backfaceDirection");
}

}  // namespace

void describeWidgetClasses() {
  describeMeshClasses();
  using N = NumberGradualUpdate;
  // The format names come from the same table that the document reader uses, so both accept the
  // same spellings. The two formatting functions are static: setting one changes it for the whole
  // class, not for one label.
  enginelua::component<N>()
      .enumeration("Format", N::kFormatNames)
      .method<&N::UpdateNumTo>("UpdateNumTo")
      .method<&N::UpdateCapacityOnly>("UpdateCapacityOnly")
      .staticProperty<&N::abbrevationFunc>("abbrevationFunc")
      .staticProperty<&N::commaFunc>("commaFunc")
      .property<&N::format>("format")
      .property<&N::text>("text")
      .property<&N::showCapacity>("showCapacity")
      .property<&N::maxUpdateTime>("maxUpdateTime")
      .property<&N::popResponeTranform>("popResponeTranform");

  enginelua::component<ButtonBatchColor>()
      .method<&ButtonBatchColor::Gray>("Gray")
      .method<&ButtonBatchColor::Normal>("Normal")
      .property<&ButtonBatchColor::BindButton>("BindButton")
      .property<&ButtonBatchColor::BatchColors>("BatchColors")
      .property<&ButtonBatchColor::IsInteractable>("IsInteractable")
      .property<&ButtonBatchColor::gray_material>("gray_material");

  // The extra template arguments name the base classes, so that a script can treat an AnimButton
  // as a Button or Selectable too.
  enginelua::component<AnimButton, ui::Button, ui::Selectable>()
      .enumeration("ButtonAnimationtype", AnimButton::kButtonAnimationtypeNames)
      .property<&AnimButton::isDown>("isDown")
      .property<&AnimButton::target>("target")
      .property<&AnimButton::buttonAnimType>("buttonAnimType");

  enginelua::component<UIClipMask>();
  enginelua::component<BGBestfit>()
      .staticProperty<&BGBestfit::canvasResolutionX>("canvasResolutionX")
      .staticProperty<&BGBestfit::canvasResolutionY>("canvasResolutionY");
  enginelua::component<DoRotate>()
      .property<&DoRotate::speed>("speed")
      .property<&DoRotate::ease>("ease");
  // tipPrefeb and hideWhenLoading are the object references themselves; documents fill separate
  // path fields instead.
  enginelua::component<PanelLoadingTip>()
      .method<&PanelLoadingTip::Begin>("Begin")
      .method<&PanelLoadingTip::End>("End")
      .method<&PanelLoadingTip::SetTip>("SetTip")
      .property<&PanelLoadingTip::tipPrefeb>("tipPrefeb")
      .property<&PanelLoadingTip::hideWhenLoading>("hideWhenLoading")
      .property<&PanelLoadingTip::loadingText>("loadingText");
  enginelua::component<TestFontAsset>();
}

}  // namespace shell
