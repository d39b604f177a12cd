#pragma once

namespace shell {

// What every SDK wrapper answers, so that the facade can ask all of them at once.
class ISDKBase {
 public:
  virtual ~ISDKBase() = default;
  virtual bool IsInitialized() = 0;
  // Drops the Lua handler tables and per-login state (a game restart).
  virtual void Clear() = 0;
};

}  // namespace shell
