/*
 * Describes the small records that Lua holds by value, namely colours, rectangles, raycast results
 * and colour blocks, after the vectors they are used with. Plain functions supply what the structs
 * lack: construction with defaults, arithmetic, comparison and text. They take their operands by
 * const reference and return new values, so an operator never changes its inputs.
 */
#include <fmt/format.h>

#include <optional>
#include <string>

#include "platform/luavm/Class.h"
#include "platform/luavm/Value.h"
#include "platform/ui_lua/UiClasses.h"
#include "platform/ui_lua/ValueTypes.h"

namespace uilua {
namespace {

using engine::Color;
using render::Rect;

// Alpha is 1, fully opaque, when a script gives three numbers.
Color makeColor(float r, float g, float b, std::optional<float> a) { return {r, g, b, a.value_or(1.0f)}; }
// Works channel by channel, alpha included: two colours with alpha 0.5 give 0.25.
Color multiply(const Color& x, const Color& y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
// Scales alpha as well and does not clamp, so 0.6 times 2 gives 1.2. The number is the right
// operand.
Color scale(const Color& c, float s) { return {c.r * s, c.g * s, c.b * s, c.a * s}; }
Color add(const Color& x, const Color& y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
bool colorEqual(const Color& x, const Color& y) { return x == y; }
// The fallback for __eq, taking two values of whatever type. It answers false because operands
// that are not both of the described type cannot be equal.
bool unequal(const luavm::Value&, const luavm::Value&) { return false; }
// Three decimals are for reading, not comparing: colours that differ by 0.0001 can print alike.
std::string colorText(const Color& c) { return fmt::format("RGBA({:.3f}, {:.3f}, {:.3f}, {:.3f})", c.r, c.g, c.b, c.a); }
// These build a new Color on each call, so there is no shared constant that a script could alter.
Color red() { return {1, 0, 0, 1}; }
Color green() { return {0, 1, 0, 1}; }
Color blue() { return {0, 0, 1, 1}; }
Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }

Rect makeRect(float x, float y, float width, float height) { return {x, y, width, height}; }
glm::vec2 rectPosition(const Rect& r) { return {r.x, r.y}; }
glm::vec2 rectSize(const Rect& r) { return {r.width, r.height}; }
// For x 10, y 20, width 100 and height 50 the centre is (60, 45).
glm::vec2 rectCenter(const Rect& r) { return {r.x + r.width * 0.5f, r.y + r.height * 0.5f}; }
bool rectEqual(const Rect& a, const Rect& b) { return a == b; }
std::string rectText(const Rect& r) {
  return fmt::format("(x:{:.2f}, y:{:.2f}, width:{:.2f}, height:{:.2f})", r.x, r.y, r.width, r.height);
}

using ui::RaycastResult;
engine::GameObject* hitObject(const RaycastResult& r) { return r.gameObject.get(); }

}  // namespace

void describeValueClasses() {
  luavm::describeVectors();

  // __mul has two forms, colour by colour and colour by number. The typed __eq is listed before
  // the general one, and that order should be kept so the fallback does not come first.
  luavm::Class<Color>("Color")
      .factory<&makeColor>()
      .property<&Color::r>("r")
      .property<&Color::g>("g")
      .property<&Color::b>("b")
      .property<&Color::a>("a")
      .metamethod<&multiply>("__mul")
      .metamethod<&scale>("__mul")
      .metamethod<&add>("__add")
      .metamethod<&colorEqual>("__eq")
      .metamethod<&unequal>("__eq")
      .metamethod<&colorText>("__tostring")
      .staticProperty<&Color::white>("white")
      .staticProperty<&Color::black>("black")
      .staticProperty<&Color::clear>("clear")
      .staticProperty<&red>("red")
      .staticProperty<&green>("green")
      .staticProperty<&blue>("blue")
      .staticProperty<&gray>("gray");

  // xMin and yMin are second names for the members x and y. position, size and center are worked
  // out on each read and handed over as separate vectors, so changing one leaves the rectangle as
  // it was.
  luavm::Class<Rect>("Rect")
      .factory<&makeRect>()
      .property<&Rect::x>("x")
      .property<&Rect::y>("y")
      .property<&Rect::width>("width")
      .property<&Rect::height>("height")
      .property<&Rect::x>("xMin")
      .property<&Rect::y>("yMin")
      .property<&Rect::xMax>("xMax")
      .property<&Rect::yMax>("yMax")
      .property<&rectPosition>("position")
      .property<&rectSize>("size")
      .property<&rectCenter>("center")
      .method<&Rect::contains>("Contains")
      .metamethod<&rectEqual>("__eq")
      .metamethod<&unequal>("__eq")
      .metamethod<&rectText>("__tostring");

  // There is no factory or constructor here: scripts receive results, they do not build them.
  // gameObject goes through hitObject, which unwraps the stored reference.
  luavm::Class<RaycastResult>("RaycastResult")
      .property<&hitObject>("gameObject")
      .property<&RaycastResult::isValid>("isValid")
      .property<&RaycastResult::distance>("distance")
      .property<&RaycastResult::depth>("depth")
      .property<&RaycastResult::sortingLayer>("sortingLayer")
      .property<&RaycastResult::sortingOrder>("sortingOrder")
      .property<&RaycastResult::worldPosition>("worldPosition")
      .property<&RaycastResult::screenPosition>("screenPosition");

  using ui::ColorBlock;
  // A script creates a block with default values and then sets fields. Lua holds it by value, so a
  // changed field changes Lua's own copy.
  luavm::Class<ColorBlock>("ColorBlock")
      .constructor<>()
      .property<&ColorBlock::normalColor>("normalColor")
      .property<&ColorBlock::highlightedColor>("highlightedColor")
      .property<&ColorBlock::pressedColor>("pressedColor")
      .property<&ColorBlock::selectedColor>("selectedColor")
      .property<&ColorBlock::disabledColor>("disabledColor")
      .property<&ColorBlock::colorMultiplier>("colorMultiplier")
      .property<&ColorBlock::fadeDuration>("fadeDuration");
}

}  // namespace uilua
