/*
 * Plays the store's part towards Lua: InitData keeps the handler table and collects the SKUs, and
 * Buy reports a purchase straight back to that table. InitData therefore has to come before Buy,
 * and after Clear a purchase has nowhere to go until InitData runs again.
 */
#include "shell/sdk/IAPDebug.h"

#include "platform/engine/Debug.h"
#include "platform/luavm/Value.h"
#include "shell/sdk/LuaHandler.h"

namespace shell {

namespace {
constexpr const char* kOwner = "IAPDebug";
}

void IAPDebug::InitData(luavm::Table eventHander, luavm::Table productCfg) {
  _eventHander = std::move(eventHander);
  skus_.clear();
  if (productCfg) {
    productCfg.forEach([this](const luavm::Value& key, const luavm::Value& value) {
      std::optional<luavm::Table> product = value.type() == luavm::Type::Table ? value.as<luavm::Table>() : std::nullopt;
      std::optional<std::string> sku = product ? product->get<std::string>("SKU") : std::nullopt;
      // One bad product is skipped with an error and the others are still read.
      if (!sku) {
        engine::Debug::LogError("[IAPDebug.InitData] product {0} has no text \"SKU\"; it is left out",
                                key.as<std::string>().value_or("?"));
        return;
      }
      skus_.push_back(std::move(*sku));
    });
  }
  // Called last, so a handler that calls Buy from inside OnInitSuccess finds the table and SKUs in
  // place.
  LuaHandler::call(_eventHander, kOwner, "OnInitSuccess");
}

void IAPDebug::GetProductInfo(const std::string&, luavm::Table outInfo) {
  if (!outInfo || !outInfo.live()) {
    engine::Debug::LogError("[IAPDebug.GetProductInfo] no table to fill was given");
    return;
  }
  // A debug_price of "6" gives "¥6"; a missing one gives "¥" alone.
  outInfo.set("localPrice", "¥" + outInfo.get<std::string>("debug_price").value_or(std::string()));
  outInfo.set("isValid", true);
}

void IAPDebug::Buy(const std::string& sku, int32_t) {
  // LuaHandler::call would skip a missing function silently; testing first gets the undelivered
  // purchase logged.
  if (!LuaHandler::usable(_eventHander, kOwner, "OnProcessPurchase") || !_eventHander.hasFunction("OnProcessPurchase")) {
    engine::Debug::LogError("[IAPDebug.Buy] the handler table has no OnProcessPurchase; {0} is not delivered", sku);
    return;
  }
  LuaHandler::call(_eventHander, kOwner, "OnProcessPurchase", sku, std::string("{}"), std::string("transactionID"));
}

}  // namespace shell
