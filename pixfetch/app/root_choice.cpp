#include "pixfetch/app/root_choice.h"

#include "pixfetch/session/scripted_hooks.h"

namespace pixfetch {

RootKind chooseRoot(const Environment& environment, PickerCapability& capability) {
    if (scriptedHookInForce(environment)) return RootKind::pixfetchRoot;
    return capability.check() == PickerAvailability::available ? RootKind::pixfetchRoot
                                                               : RootKind::unsupportedRoot;
}

}  // namespace pixfetch
