#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pixfetch/desktop/portal_endpoint.h"
#include "pixfetch/session/photos_picker.h"

namespace pixfetch {

// The picker is available when the desktop portal's file chooser answers.
class PortalCapability final : public PickerCapability {
  public:
    PickerAvailability check() override;

    // The peer found by the last successful check.
    std::optional<PortalEndpoint>& endpoint() { return endpoint_; }

  private:
    std::optional<PortalEndpoint> endpoint_;
};

// What a Request's Response signal (parameters "(ua{sv})") reports: the local paths of the
// chosen files for response 0, an empty list for any other response, nothing when the
// parameters are not of that type (the signal is then ignored).
std::optional<std::vector<std::string>> chosenPathsOfResponse(GVariant* parameters);

// The local paths of the chosen URIs, in the portal's order: URIs without a local path are
// skipped and at most mostPictures are kept.
std::vector<std::string> chosenLocalPaths(const std::vector<std::string>& uris);

// The picker as the desktop portal's file chooser dialog (FileChooser.OpenFile).
//
// While the dialog is open the picker watches the portal's name and the bus connection: when the
// portal that holds the request loses its name (it exited or was replaced), when the bus goes
// away, or when OpenFile fails or gets no reply, the picker closes with nothing chosen. Every
// callback it leaves with GLib is cut off in the destructor.
class PortalPhotosPicker final : public PhotosPicker {
  public:
    // Uses the peer the capability check found, and checks now when it has not run.
    explicit PortalPhotosPicker(PortalCapability& capability) : capability_(capability) {}
    ~PortalPhotosPicker() override;

    PortalPhotosPicker(const PortalPhotosPicker&) = delete;
    PortalPhotosPicker& operator=(const PortalPhotosPicker&) = delete;

    void present(std::function<void(Selection chosen)> onClose) override;

  private:
    struct PendingCall;

    // GLib calls these; an exception that reached one would end the process (noexcept) rather
    // than unwind through GLib's C frames.
    static void responseReceived(GDBusConnection*, const char* sender, const char* path,
                                 const char*, const char*, GVariant* parameters,
                                 gpointer self) noexcept;
    static void openFileAnswered(GObject* source, GAsyncResult* result, gpointer call) noexcept;
    static void portalAppeared(GDBusConnection*, const char*, const char* owner,
                               gpointer self) noexcept;
    static void portalVanished(GDBusConnection*, const char*, gpointer self) noexcept;
    static void connectionClosed(GDBusConnection*, gboolean, GError*, gpointer self) noexcept;
    static gboolean closeWithNothing(gpointer self) noexcept;

    void watch(GDBusConnection* connection);
    void takeRequestHandle(const std::string& handle);
    void takeResponse(GVariant* parameters);
    void closeLater();
    void stopWatching();
    void finish(Selection chosen);

    PortalEndpoint& endpoint() { return *capability_.endpoint(); }

    PortalCapability& capability_;
    std::function<void(Selection)> onClose_;
    bool awaitingResponse_ = false;

    // The request's object path: predicted from our handle token until OpenFile's reply names
    // it. A Response on another path of ours that comes before that reply is kept, since the
    // reply may name that path.
    std::string requestPath_;
    bool requestPathKnown_ = false;
    std::string earlyResponsePath_;
    glib::VariantHandle earlyResponse_;

    guint subscription_ = 0;
    guint portalWatch_ = 0;
    gulong closedHandler_ = 0;
    guint idleSource_ = 0;
    PendingCall* pendingCall_ = nullptr;
};

}  // namespace pixfetch
