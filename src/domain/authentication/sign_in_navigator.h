#pragma once
// Sends the user back to the account sign-in page, replacing the whole route stack. The router
// provides it; the token refresh uses it when the session cannot be renewed.

namespace kelvu {

class ISignInNavigator {
 public:
  virtual ~ISignInNavigator() = default;
  virtual void replaceWithSignIn() = 0;
};

}  // namespace kelvu
