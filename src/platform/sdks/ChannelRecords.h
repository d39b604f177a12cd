#pragma once

#include <cstdint>
#include <string>

namespace sdks {

// The records the channel SDK takes; field names are the SDK's own.
struct ChannelOrder {
  std::string goodsID, goodsName, goodsDesc, quantifier, extrasParams;
  int32_t count = 0;
  double amount = 0;
  double price = 0;
  std::string callbackUrl, cpOrderID;
};

struct ChannelRole {
  // The basic nine.
  std::string gameRoleBalance, gameRoleID, gameRoleLevel, gameRoleName, partyName, serverID, serverName, vipLevel,
      roleCreateTime;
  // The full set adds these.
  std::string gameRoleGender, gameRolePower, partyId, professionId, profession, partyRoleId, partyRoleName, friendlist;
  std::string fightPower;
};

struct ChannelShare {
  std::string title, content, imgPath, imgUrl, url, type, shareTo, extenal;
};

// What the SDK answers with: a user on login and account switch, a pay result for an order.
struct ChannelUser {
  std::string uid, userName, token;
};

struct ChannelPayResult {
  std::string orderId, cpOrderId, extraParam;
};

}  // namespace sdks
