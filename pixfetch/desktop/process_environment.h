#pragma once

#include "pixfetch/session/session_services.h"

namespace pixfetch {

class ProcessEnvironment final : public Environment {
  public:
    std::optional<std::string> value(const std::string& name) const override;
};

// This build has no window of its own: the portal's dialog is what the user sees, and the
// desktop brings it to the front.
class NoActivation final : public Activation {
  public:
    void bringToFront() override {}
};

}  // namespace pixfetch
