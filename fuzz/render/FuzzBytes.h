#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// A fuzzer's input read front to back: numbers take four bytes each, 0 once the input runs out.
struct FuzzBytes {
  const uint8_t* data;
  size_t size;

  float number() {
    float v = 0;
    if (size >= 4) {
      std::memcpy(&v, data, 4);
      data += 4;
      size -= 4;
    }
    return v;
  }
};
