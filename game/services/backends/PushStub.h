#pragma once
// Push stub: the push-messaging service without a network. It takes subscriptions and never
// delivers a token or a message.

#include "game/services/AnalyticsService.h"

namespace game {

// Push stub: takes subscriptions and never delivers anything.
class PushStub : public PushService {
 public:
  int SubscribeTokenReceived(TokenListener) override { return next_++; }
  int SubscribeMessageReceived(MessageListener) override { return next_++; }
  void Unsubscribe(int) override {}

 private:
  int next_ = 1;
};

}  // namespace game
