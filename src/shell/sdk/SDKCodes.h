#pragma once

#include <cstdint>

#include "platform/engine/EnumNames.h"

namespace shell {

// What GetLoginType answers for each login provider.
enum class LoginType : int32_t {
  FaceBook = 1,
  Google = 2,
  Apple = 4,
  QuickSDK = 16,    // the channel SDK
  QKGameIOS = 32,   // the iOS channel SDK
};
inline constexpr auto kLoginTypeNames = engine::enumNames<LoginType>({{"FaceBook", LoginType::FaceBook}, {"Google", LoginType::Google}, {"Apple", LoginType::Apple}, {"QuickSDK", LoginType::QuickSDK}, {"QKGameIOS", LoginType::QKGameIOS}});

// Ad player codes (GetPlayerType). Only Debug, IronSource, TencentUnion and TradPlus have players.
enum class AdsType : int32_t {
  EngineAds = 0,  // the engine's own ad service
  Debug = 1,
  IronSource = 2,
  TencentUnion = 3,
  CNHuawei = 4,
  CNOppo = 5,
  CNVivo = 6,
  CNJiuYou = 7,
  TradPlus = 8,
};
inline constexpr auto kAdsTypeNames = engine::enumNames<AdsType>({{"EngineAds", AdsType::EngineAds}, {"Debug", AdsType::Debug}, {"IronSource", AdsType::IronSource}, {"TencentUnion", AdsType::TencentUnion}, {"CNHuawei", AdsType::CNHuawei}, {"CNOppo", AdsType::CNOppo}, {"CNVivo", AdsType::CNVivo}, {"CNJiuYou", AdsType::CNJiuYou}, {"TradPlus", AdsType::TradPlus}});

// The code "OnPlayEvent" passes.
enum class AdsPlayEventCode : int32_t { Show = 0, PlayFinished = 1, Closed = 2, PlayError = 3, Skiped = 4 };
inline constexpr auto kAdsPlayEventCodeNames = engine::enumNames<AdsPlayEventCode>({{"Show", AdsPlayEventCode::Show}, {"PlayFinished", AdsPlayEventCode::PlayFinished}, {"Closed", AdsPlayEventCode::Closed}, {"PlayError", AdsPlayEventCode::PlayError}, {"Skiped", AdsPlayEventCode::Skiped}});

// The results of a store purchase.
enum class IAPPurchaseEventCode : int32_t { Successed = 0, Failed = 1, Canceled = 2 };
inline constexpr auto kIAPPurchaseEventCodeNames = engine::enumNames<IAPPurchaseEventCode>({{"Successed", IAPPurchaseEventCode::Successed}, {"Failed", IAPPurchaseEventCode::Failed}, {"Canceled", IAPPurchaseEventCode::Canceled}});

constexpr int32_t code(LoginType t) { return static_cast<int32_t>(t); }
constexpr int32_t code(AdsType t) { return static_cast<int32_t>(t); }

}  // namespace shell
