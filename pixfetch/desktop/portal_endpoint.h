#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "pixfetch/desktop/glib_handles.h"

namespace pixfetch {

inline constexpr const char* portalBusName = "org.freedesktop.portal.Desktop";
inline constexpr const char* portalObjectPath = "/org/freedesktop/portal/desktop";
inline constexpr const char* fileChooserInterface = "org.freedesktop.portal.FileChooser";
inline constexpr std::chrono::milliseconds portalAnswerTimeout{5000};

// The session bus and the unique name of the portal process that answered for the file chooser;
// requests go to that peer and only its signals are believed.
struct PortalEndpoint {
    glib::ObjectHandle<GDBusConnection> connection;
    std::string portalUniqueName;
};

// Nothing without a session bus, without a portal, without a file chooser backend, or when the
// portal does not answer within `timeout`.
std::optional<PortalEndpoint> connectToFileChooser(std::chrono::milliseconds timeout);

}  // namespace pixfetch
