/*
 * Supplies the hand-written wording of the Lua API reference: one table of class summaries with
 * optional member notes, and one map of notes on globals. describeLuaApiNotes copies the table
 * into entries that the class registry already holds. It looks each class up by name and creates
 * none, so the classes have to be described before it runs. globalNotes works without the
 * registry: on its first call it joins the fixed notes with one generated note for each of Game's
 * feature switches, and afterwards it hands out the same map. All the texts are constants, so a
 * changed API needs its wording changed here by hand.
 */
#include "shell/boot/LuaApiNotes.h"

#include <initializer_list>
#include <utility>

#include "platform/engine/Debug.h"
#include "platform/luavm/ClassRegistry.h"
#include "shell/boot/Game.h"

namespace shell {

namespace {

// One row of the table below. The row owns nothing: it holds pointers to literals and a list that
// only refers to its backing array. That works because the rows are built in place in a
// namespace-scope array, which gives the backing arrays static lifetime too. A row assembled
// inside a function and returned or stored elsewhere would be left with a list that refers to a
// dead array.
struct ClassNotes {
  // The lookup key, which must match the registered name exactly, including the outer class and
  // the dot of a nested one, as in "Button.ClickEvent". With any other spelling the lookup finds
  // nothing and the entry's summary and member notes are both left out. Class-name order here
  // means byte order, capitals before small letters, so "ATTAuth" comes before "AdsDebug" and
  // "GKit" before "GameObject".
  const char* name;
  // One line for the whole class. It replaces the summary the class had before, so a summary set
  // during registration does not survive for a class listed here.
  const char* summary;
  // Pairs of member name and note, for the members that need a warning or an explanation. The
  // empty default lets a row stop after its summary, as "Animation" does, while "GamePrefs"
  // carries five pairs. Unlike the class name, a member name is not compared with the members the
  // class has, so renaming a member means renaming it here as well.
  std::initializer_list<std::pair<const char*, const char*>> members = {};
};

// In class-name order. A class Lua can reach and that has no line here shows up in the reference test.
const ClassNotes notes[] = {
    {"ATTAuth", "The iOS app-tracking permission: its status and the request for it."},
    {"AdsDebug", "The simulated rewarded-video player (scripted by the SDK scenario)."},
    {"AdsIronSource", "The rewarded-video player of the IronSource mediation."},
    {"AdsPlayEventCode", "What a rewarded-video play reports: shown, finished, closed, failed, skipped."},
    {"AdsTencentUnion", "The rewarded-video player of the Tencent union network."},
    {"AdsTradplus", "The rewarded-video player of the TradPlus mediation."},
    {"AdsType", "The rewarded-video players the SDK facade can create."},
    {"AmbientSound", "Plays a scene's ambient loop, or random sounds from a list at random intervals."},
    {"AnimButton", "A button that scales down while pressed and back when released."},
    {"Animation", "Plays animation clips on its object; their keyed events call named methods of its components."},
    {"AnimationClip", "An animation clip's length and its keyed events."},
    {"AnimationsEvents", "Relays an animation's start and stop events to a Lua callback."},
    {"AppleSignAPI", "Sign in with Apple, with the cached identity token and user id."},
    {"Application", "The running application: platform, version, target frame rate, quit."},
    {"AppsFlyerAPI", "Install attribution and in-app events through AppsFlyer."},
    {"Asset", "Base of every loaded asset."},
    {"AsyncOperation", "A load or unload that completes on a later frame; wait on it with Yield."},
    {"AudioClip", "A sound asset: its length, channels and sample rate."},
    {"AudioConfig", "A sound's settings from an asset document: clip, volume, loop, cache."},
    {"AudioListener", "The listener: pause for every sound that is not exempt, and the master volume."},
    {"AudioMgr", "Plays sounds by name, caches their entities, mutes and sets the volume levels.", {{"QuickPlay", "registers the path on first use (as its own name) and plays it"}, {"Clear", "stops and forgets every sound (the restart calls it)"}}},
    {"AudioSource", "Plays a clip: loop, volume (0 to 1), spatial blend, one-shots that overlap."},
    {"BGBestfit", "Scales a background image to cover its parent whatever the screen's shape."},
    {"BackfaceTrilCutter", "Copies a mesh without the triangles that face away from a direction."},
    {"BaseEventData", "Base of the data that pointer and UI events carry."},
    {"BaseRaycaster", "Base of the components that find what a pointer is over."},
    {"BootRecovery", "Tells the shell that the installed content has started, so a failing update can be rolled back.", {{"ReportStarted", "call once the content is up: until then a boot that fails twice makes the next start run the previous content"}}},
    {"BulletConfig", "A projectile's settings from an asset document."},
    {"Button", "A clickable control; onClick calls its listeners."},
    {"Button.ClickEvent", "The listeners of a button's click."},
    {"ButtonBatchColor", "Tints every graphic of a button together as its state changes."},
    {"BytedanceAppLogSDK", "Analytics events through the Bytedance app-log SDK."},
    {"CNOfficialCustomPayAPI", "The official Chinese channel's custom payment."},
    {"Camera", "Draws its culling layers into the screen or a render texture."},
    {"CameraClearFlags", "What a camera clears before it draws."},
    {"Canvas", "The root of a UI tree: render mode, sorting layer and order."},
    {"CanvasGroup", "Alpha and interactivity for a whole UI subtree."},
    {"CanvasScaler", "Scales a canvas to the screen from a reference resolution."},
    {"Color", "An RGBA colour with components from 0 to 1."},
    {"ColorBlock", "The tint colours of a control's states (normal, highlighted, pressed, disabled)."},
    {"ComfirmCallback", "The answer callback the update hands to Lua with a question."},
    {"Component", "Base of everything attached to a game object."},
    {"Coroutine", "A running frame task; wait on it with Yield or stop it through CoroutineHelper."},
    {"CoroutineHelper", "The shared runner of frame tasks (Lua routines and host tasks)."},
    {"CustomProfileLoader", "Downloads and caches players' profile pictures by id and version.", {{"Clear", "stops the downloads and forgets the callbacks (the restart calls it)"}}},
    {"CustomProfilePresenter", "Shows a player's profile picture on an image: the cached one at once, a newer one when it arrives."},
    {"DateTime", "A date and time (100-nanosecond ticks, years 1 to 9999), as the kit's time operations take and give it."},
    {"Debug", "The log: Log, LogWarning and LogError (the boot shows errors only unless --log-level says otherwise)."},
    {"Defines", "The shell's fixed names: file and folder names of the content, the entry module."},
    {"DesktopWindow", "The desktop window of a --window run."},
    {"DoRotate", "Spins its object endlessly (a loading spinner)."},
    {"DragEventHander", "Relays the drags of a UI object to Lua functions."},
    {"Effect", "A pooled effect instance: how long it plays, its sound, and the event when it ends."},
    {"EffectConfig", "An effect's settings from an asset document: its template, cap, play time and sound."},
    {"EffectMgr", "Generates effects by path from per-path pools, capped, and recycles them.", {{"ClearCache", "destroys every pooled and playing effect (the restart calls it)"}}},
    {"EntityAnimationKeySound", "Plays sounds at the keyed events of an object's animation."},
    {"EventSystem", "Routes pointer input to UI objects; one is current."},
    {"EventTrigger", "Calls listeners for chosen pointer events on its object."},
    {"EventTrigger.TriggerEvent", "The listeners of one event trigger entry."},
    {"EventTriggerHander", "Relays an object's pointer events, by type, to Lua functions."},
    {"EventTriggerType", "The pointer events an event trigger can listen for."},
    {"FPSDisplayer", "Shows the frame rate in a label."},
    {"FaceBookAPI", "Facebook sign-in, sharing and events."},
    {"FireBaseAPI", "Firebase analytics events and user properties."},
    {"Font", "A font asset with its fallback chain."},
    {"FontStyle", "Normal, bold, italic or bold italic text."},
    {"GKit", "The utility kit: time, versions, texts counted in UTF-16 units, encryption, files, textures and screenshots.", {{"GetStringLength", "counts UTF-16 code units, as the game's texts are measured (an emoji counts 2)"}, {"serverTimeOffset", "seconds added to the device clock to give ServerTime"}}},
    {"GameObject", "An object of the scene: name, layer, active state, components, children."},
    {"GamePrefs",
     "The preferences store: integers and texts kept in the data folder's \"preferences\" file.",
     {{"SetInt", "stores in memory only: nothing is written until Save (a restart loses it); SaveInt writes"},
      {"SetString", "stores in memory only: nothing is written until Save; SaveString writes"},
      {"SaveInt", "SetInt, then Save: the value survives a restart"},
      {"SaveString", "SetString, then Save"},
      {"Load", "replaces what is in memory by the file (the boot calls it)"}}},
    {"GameReloader", "Restarts the game in place after an update.",
     {{"RestartGame", "tears the shell's state down, disposes this Lua environment and boots again"}}},
    {"GameSDK", "The SDK facade: initialisation, the channel, ads, stores, sign-in and analytics."},
    {"GameSound", "A sound component of a scene object: played on start, on click or from Lua."},
    {"GoogleSignAPI", "Google sign-in."},
    {"Graphic", "Base of the UI elements that draw: colour, material, raycast target."},
    {"GraphicRaycaster", "Finds the graphics of a canvas under a pointer."},
    {"GuideHitzoneLayerCast", "A tutorial mask that passes taps through to the object it highlights."},
    {"HorizontalWrapMode", "Whether a label wraps or overflows horizontally."},
    {"HttpDownloadHelper", "Resumable HTTP downloads into the data folder."},
    {"IAPDebug", "The simulated store (scripted by the SDK scenario)."},
    {"IAPEngineStore", "The engine's own in-app purchase store."},
    {"IAPGooglePlay", "In-app purchases through Google Play."},
    {"IAPOneStore", "In-app purchases through ONE store."},
    {"IAPPurchaseEventCode", "What a store purchase reports."},
    {"IAPXsolla", "In-app purchases through Xsolla."},
    {"IGatewayAdapter", "What the update reads from the gateway: versions, resource root, sections."},
    {"Image", "A UI sprite: simple, sliced, tiled or filled."},
    {"JsonGatewayAdapter", "The gateway read from the JSON gateway file."},
    {"LayerMask", "Layer names and the bit masks cameras and raycasts use."},
    {"LoginType", "How the player signs in."},
    {"LuaBridgeApplication", "Relays the application's focus, pause and quit to Lua."},
    {"LuaBridgeBase", "Relays an object's lifecycle (awake, enable, update, destroy, ...) to Lua functions."},
    {"LuaBridgeDragable3D", "A Lua bridge that also relays drags of a 3D object."},
    {"LuaBridgeDragableUI", "A Lua bridge that also relays drags of a UI object."},
    {"LuaGatewayAdapter", "The gateway computed by a Lua chunk that the server sends."},
    {"LuaTableDelegate", "Holds a Lua table and calls its functions by name."},
    {"Material", "A shader and its parameters for a graphic."},
    {"Mesh", "Vertex positions, normals, up to four UV sets, colours and sub-meshes of triangles."},
    {"MeshFilter", "Holds the mesh its object draws."},
    {"MeshRenderer", "Draws its object's mesh with a material."},
    {"MyAppInfo", "The application's identity and settings: version, gateway root, store ids."},
    {"Network", "The native network library: connections to the game server and their messages."},
    {"NumberGradualUpdate", "A label whose number rolls to a new value and pops."},
    {"Object", "Base of every engine object: name, instance id, Destroy.",
     {{"IsNull", "true once the object is destroyed (the global IsNull(o) says the same)"}}},
    {"ObjectsExporter", "Named references to a prefab's objects, components and assets, for Lua to look up."},
    {"PanelLoadingTip", "A loading tip shown over a panel while it loads."},
    {"ParticleSystem", "A deterministic particle system: emission, bursts, play, stop, pause, simulate, children.", {{"useUnscaledTime", "true: it runs on unscaled time, through pauses of the time scale"}}},
    {"ParticleSystemRenderer", "Draws a particle system's particles as sprites, in its sorting layer and order."},
    {"PhoneKit", "Device services: vibration, clipboard, the back key, permissions."},
    {"PointerEventData", "Where and how a pointer event happened."},
    {"PointerEventHander", "Relays an object's pointer events (down, up, click, enter, exit) to Lua functions."},
    {"QKGameIOSAPI", "The QuickSDK channel on iOS."},
    {"QuickSDKAPI", "The QuickSDK channel: login, payment, role reports."},
    {"RawImage", "A UI texture with a uv rectangle."},
    {"RaycastResult", "What a raycast hit: the object, its depth and position."},
    {"Rect", "A rectangle: position and size."},
    {"RectMask2D", "Clips a UI subtree to its rectangle."},
    {"RectTransform", "A UI rectangle: anchors, pivot, anchored position and size."},
    {"RenderMode", "How a canvas is drawn: over the screen or through a camera."},
    {"RenderTexture", "A texture that cameras draw into."},
    {"SRGameOptionStruct", "One option of the debugger panel: its name, category, kind, value and limits."},
    {"SRGameOptions", "The options the in-game debugger panel shows, filled from a Lua function."},
    {"Screen", "The screen's size in pixels."},
    {"ScriptableAsset", "A configuration asset read from an asset document."},
    {"ScrollRect", "A scroll view with inertia and elastic bounds."},
    {"ScrollRect.ValueChangedEvent", "The listeners of a scroll view's position."},
    {"Selectable", "Base of the controls: interactable state and colour transitions."},
    {"Sequence", "Tweens one after the other or together."},
    {"Sprite", "A rectangle of a texture with its border and pivot."},
    {"SpriteAtlas", "Sprites packed into one texture, found by name."},
    {"TencentGDTSDK", "Tencent GDT ad attribution."},
    {"Terminal", "Whether standard input and output are a terminal (to ask questions there)."},
    {"TestFontAsset", "Logs which font asset a label draws with (a diagnostic)."},
    {"Text", "A label: font, size, colour, alignment, wrapping, rich text."},
    {"TextAnchor", "The nine alignments of a label."},
    {"TextAsset", "A text or binary file from a bundle."},
    {"Texture2D", "An image: size, pixels (readable textures), Apply."},
    {"Time", "Game time, unscaled time, deltas, frame count and time scale."},
    {"Toggle", "An on/off control, optionally in a group."},
    {"Toggle.ValueChangedEvent", "The listeners of a toggle's state."},
    {"ToggleGroup", "Keeps at most one of its toggles on."},
    {"Transform", "Position, rotation and scale of an object, and its place in the hierarchy."},
    {"Tween", "A scale or rotation tween of one object."},
    {"Tweener", "A running tween: its easing, loops and callbacks."},
    {"Tweens", "Starts tweens on objects."},
    {"UGUISpriteAnimation", "Plays shared groups of sprite frames on an image, on unscaled time."},
    {"UIClipMask", "Passes a clip rectangle to the materials of its children."},
    {"UILocalize", "Localises labels and images through the functions Lua installs.", {{"GetText", "the key itself when no function is installed or the key is unknown"}}},
    {"UpdaterHander",
     "What the update reports to Lua: the stage, progress, sizes, speed, and the questions it asks.",
     {{"onUpdateStageChanged", "called with each stage the update reports (see XUpdater.UpdateStage)"},
      {"onHandleComfirm", "called with a question; answer through the callback it passes"}}},
    {"Vector2", "Two numbers: a point or size on the screen."},
    {"Vector3", "Three numbers: a position, scale or angles."},
    {"VerticalWrapMode", "Whether a label's lines are cut or overflow vertically."},
    {"VirtualList", "A scroll view over lists of any length, showing only the visible items through pooled objects."},
    {"VirtualList.ListItem", "One item of a virtual list: its kind, tag and size."},
    {"VirtualList.PrefabInfo", "A kind of item of a virtual list and the template it is made from."},
    {"WaitForEndOfFrame", "A wait until the frame has been drawn."},
    {"WaitForSeconds", "A wait of game-time seconds."},
    {"XChecklist", "The checklist: every content file with its checksum, size and rules."},
    {"XChecklist.Bundle", "A bundle record of the checklist."},
    {"XChecklist.BundlePackRule", "How the pack tool grouped a folder into bundles."},
    {"XChecklist.File", "Base of the checklist's file records."},
    {"XChecklist.Record", "A record of the checklist: name, checksum, size."},
    {"XChecklist.SceneRecord", "A scene record of the checklist."},
    {"XChecklist.Script", "A Lua script record of the checklist."},
    {"XChecklist.SpritePack", "A sprite pack record of the checklist."},
    {"XLoader", "Loads assets, scenes and bundles through the checklist, at once or asynchronously.",
     {{"Initialize", "Initialize(true) after an update's Finish makes the downloaded checklist current"}}},
    {"XUpdater",
     "Brings the installed content up to the server's version, and fetches optional module bundles.",
     {{"BeginUpdate",
       "BeginUpdate(hander, httpTimeout, verifyLocalChecklist): stops any run, then reports through hander "
       "until one final stage; httpTimeout is in seconds; verifyLocalChecklist checks the installed files first"},
      {"BeginDownloadMods", "BeginDownloadMods(hander, httpTimeout, bundles): fetches the named Mod bundles"},
      {"UpdateStage",
       "reported: LocalVersion (local checklist chosen), FetchChecklist (while the server checklist is "
       "fetched, progress 0.5 to 1), DownloadRes (totals, progress, end of the downloads), then one final "
       "stage: Finish (success), DownloadApk (application too old), ServerMaintantence (maintenance) or "
       "LagNet (every failure); DiskFull when the data folder lacks the space to fetch (before any download); "
       "the other values are never reported"}}},
};

// The globals whose names are known in advance; the feature switches are added by globalNotes,
// because their names come from Game. A std::map iterates in key order, whatever the order of
// these lines: CS, IsNull, Yield, _APP_VERSION_CODE, x_coroutine. The map is filled during static
// initialisation, so code that runs before main in another source file cannot count on finding it
// ready.
const std::map<std::string, std::string> fixedGlobals = {
    {"CS", "every host class, as CS.<Name>"},
    {"IsNull", "IsNull(o): true for nil and for a destroyed engine object"},
    {"Yield", "Yield(x) inside a coroutine: waits for x (nil: one frame; a wait, request, task or coroutine)"},
    {"x_coroutine", "x_coroutine.create(f) starts a coroutine that may Yield; x_coroutine.yield is Yield"},
    {"_APP_VERSION_CODE", "the application version as one integer (1.2.3 is 1002003)"},
};

}  // namespace

// Walks the table once and writes each row into the registry entry of the same name. The check
// goes one way only: a row without a class is logged here, while a class without a row passes
// through silently and keeps the summary it had. Calling it again writes the same texts to the
// same places, so a repeat adds no duplicates.
void describeLuaApiNotes() {
  // Held by reference, because the notes must end up in the shared registry itself; written into a
  // copy, they would be lost when the function returns.
  luavm::ClassRegistry& registry = luavm::ClassRegistry::instance();
  // Each row is handled on its own, so the order of the table has no effect on the result. If a
  // class were listed twice, the later summary would win and the member notes of both rows would
  // be merged.
  for (const ClassNotes& entry : notes) {
    // The pointer leads to the registry's own record, so the writes below change what later
    // readers of the registry see. It is used within this pass and not kept.
    luavm::ClassInfo* info = registry.find(entry.name);
    // A null result means that no class of that name is registered, either because the name
    // differs or because the registration has not run yet. In the second case every row ends up
    // here and the log gets one line for each.
    if (!info) {
      // Logged as an error and not as a warning, since by the Debug entry above the boot shows
      // only errors by default. The row's name takes the place of {0}.
      engine::Debug::LogError("[LuaApiNotes] no class {0} is described", entry.name);
      // Goes on with the next row, so one missing class costs only its own texts. It also keeps
      // the null pointer away from the two writes below.
      continue;
    }
    // A plain overwrite, with no test for a summary that is already there: the table has the last
    // word.
    info->summary = entry.summary;
    // Adds a note or replaces the one under the same member name, and leaves notes on other
    // members alone. For "AudioMgr" the body runs twice, for QuickPlay and for Clear; for
    // "Animation" the list is empty and it does not run.
    for (const auto& [member, note] : entry.members) info->notes[member] = note;
  }
}

// Returns a reference to one map that lives until the process ends, so callers may keep it but
// cannot change it. The first call reads fixedGlobals and Game::FeatureSwitches, which are both
// set up during static initialisation, so that call belongs after main has begun. Both sources are
// const, so the stored result cannot fall behind them.
const std::map<std::string, std::string>& globalNotes() {
  // The lambda is called on the spot, which lets the map be filled step by step and still be const
  // afterwards. The language runs this initialiser once, even if several threads arrive together;
  // if it throws, the next call tries again.
  static const std::map<std::string, std::string> globals = [] {
    // Starts from a copy, because fixedGlobals is const and the switches have to be added to
    // something.
    std::map<std::string, std::string> all = fixedGlobals;
    // Every switch gets the same text, which holds as long as the boot sets all of them to true; a
    // switch with another value would need its own wording. Assignment by key means that a switch
    // named like a fixed global would replace that global's note. With three switches of new
    // names, the five fixed notes grow to eight.
    for (const char* name : Game::FeatureSwitches) all[name] = "a feature switch of this build: true";
    return all;
  }();
  return globals;
}

}  // namespace shell
