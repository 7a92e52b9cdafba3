#pragma once
// Sends the user back to the account sign-in page, replacing the whole route stack. The token
// refresh uses it when the back office ended the account's session or it cannot be renewed;
// the application's one ends the cashier's session first (SessionEndedNavigator), the router's
// own only navigates.

namespace kelvu {

class ISignInNavigator {
 public:
  virtual ~ISignInNavigator() = default;
  virtual void replaceWithSignIn() = 0;
};

}  // namespace kelvu
