#pragma once

#include <memory>
#include <string>

#include "platform/engine/Object.h"
#include "platform/luavm/Function.h"

// The host side of every benchmark case, shared by the binding and by the hand-written C API version.
namespace bench {

// A class without properties.
struct Calculator {
  int base = 1;
  int get() const { return base; }
};

// A class with properties (so its objects index through a C closure).
struct Gauge {
  int value = 3;
  int get() const { return value; }
};

// Overloads that differ by the Lua type of the argument.
struct Picker {
  int total = 0;
  int pick(int v) { return total += v; }
  int pick(double v) { return total += static_cast<int>(v * 2); }
  int pick(const std::string& v) { return total += static_cast<int>(v.size()); }
};

class Node : public engine::Object {
 public:
  using Object::Object;
  int get() const { return 5; }
};

struct Shared {
  static std::shared_ptr<Calculator>& calculator() {
    static auto object = std::make_shared<Calculator>();
    return object;
  }
  static std::shared_ptr<Gauge>& gauge() {
    static auto object = std::make_shared<Gauge>();
    return object;
  }
  static std::shared_ptr<Picker>& picker() {
    static auto object = std::make_shared<Picker>();
    return object;
  }
  static std::shared_ptr<Node>& node() {
    static auto object = std::make_shared<Node>("node");
    return object;
  }
};

inline int add(int a, int b) { return a + b; }

}  // namespace bench
