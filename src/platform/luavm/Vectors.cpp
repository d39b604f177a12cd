/*
 * Describes the two GLM vector types to Lua, with operators, text, factories and component
 * properties. The small functions give each operation a plain signature that Class can bind as a
 * template argument. describeVectors registers what differs by size, then passes each class to
 * describeArithmetic for the part both share.
 */
#include "platform/luavm/Vectors.h"

#include <fmt/format.h>

#include <glm/geometric.hpp>
#include <optional>
#include <string>

#include "platform/luavm/Class.h"
#include "platform/luavm/Value.h"

namespace luavm {
namespace {

template <class V>
V add(const V& a, const V& b) {
  return a + b;
}
template <class V>
V subtract(const V& a, const V& b) {
  return a - b;
}
template <class V>
V scale(const V& a, float s) {
  return a * s;
}
// Lua calls __mul for 2 * v as well as v * 2, so the number-first order needs its own signature.
template <class V>
V scaleLeft(float s, const V& a) {
  return a * s;
}
template <class V>
V divide(const V& a, float s) {
  return a / s;
}
template <class V>
V negate(const V& a) {
  return -a;
}
template <class V>
bool equal(const V& a, const V& b) {
  return a == b;
}
// Compared with a userdata of another class: never equal.
bool unequal(const Value&, const Value&) { return false; }
// Euclidean length, so (3, 4) gives 5.
template <class V>
float magnitude(const V& v) {
  return glm::length(v);
}

glm::vec2 makeVector2(std::optional<float> x, std::optional<float> y) {
  return glm::vec2(x.value_or(0.0f), y.value_or(0.0f));
}
glm::vec3 makeVector3(std::optional<float> x, std::optional<float> y, std::optional<float> z) {
  return glm::vec3(x.value_or(0.0f), y.value_or(0.0f), z.value_or(0.0f));
}
// Rounded to two decimals, so different vectors can print the same text; compare the vectors, not
// their strings.
std::string vector2Text(const glm::vec2& v) { return fmt::format("({:.2f}, {:.2f})", v.x, v.y); }
std::string vector3Text(const glm::vec3& v) { return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z); }

template <class V>
void describeArithmetic(Class<V>& cls) {
  // __mul and __eq each get two signatures. unequal takes Value parameters, which accept anything,
  // so it covers pairs that do not fit equal. z is absent because vec2 has no such member and this
  // template must compile for both.
  cls.template metamethod<&add<V>>("__add")
      .template metamethod<&subtract<V>>("__sub")
      .template metamethod<&scale<V>>("__mul")
      .template metamethod<&scaleLeft<V>>("__mul")
      .template metamethod<&divide<V>>("__div")
      .template metamethod<&negate<V>>("__unm")
      .template metamethod<&equal<V>>("__eq")
      .template metamethod<&unequal>("__eq")
      .template property<&magnitude<V>>("magnitude")
      .template property<&V::x>("x")
      .template property<&V::y>("y");
}

}  // namespace

void describeVectors() {
  Class<glm::vec2> vector2("Vector2");
  vector2.factory<&makeVector2>().metamethod<&vector2Text>("__tostring");
  describeArithmetic(vector2);

  Class<glm::vec3> vector3("Vector3");
  vector3.factory<&makeVector3>().metamethod<&vector3Text>("__tostring").property<&glm::vec3::z>("z");
  describeArithmetic(vector3);
}

}  // namespace luavm
