// The portal picker against the fake portal on a private bus, destroyed while its dialog is
// open: nothing it left with GLib may reach it afterwards (AddressSanitizer reports any touch).
#include <gtest/gtest.h>

#include <glib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "pixfetch/app/tests/portal/private_session_bus.h"
#include "pixfetch/desktop/portal_photos_picker.h"
#include "tests/support/temporary_directory.h"

namespace pixfetch {
namespace {

// Runs the default main context for a while, or until `done` holds.
template <typename Condition>
void iterateFor(std::chrono::milliseconds limit, Condition done) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < until) {
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
}

TEST(PortalPhotosPickerTest, DestroyedWhileItsDialogIsOpenLeavesNothingBehind) {
    lumetra::testing::TemporaryDirectory scratch;
    auto bus = std::make_unique<testing::PrivateSessionBus>();
    const std::string record = scratch.path().string() + "/request.json";
    auto portal = std::make_unique<testing::BackgroundProcess>(
        std::vector<std::string>{"/usr/bin/python3", PIXFETCH_FAKE_PORTAL, "--record", record,
                                 "--behaviour", "never-answer"},
        lumetra::testing::EnvironmentChanges{{"DBUS_SESSION_BUS_ADDRESS", bus->address()}});
    ASSERT_EQ(portal->readLine(std::chrono::seconds(10)), "ready");
    // This process's session bus is the private one; the test binary asks for no other.
    setenv("DBUS_SESSION_BUS_ADDRESS", bus->address().c_str(), 1);

    PortalCapability capability;
    ASSERT_EQ(capability.check(), PickerAvailability::available);
    bool closed = false;
    auto picker = std::make_unique<PortalPhotosPicker>(capability);
    picker->present([&](Selection) { closed = true; });
    iterateFor(std::chrono::seconds(5), [&] { return std::filesystem::exists(record); });
    ASSERT_TRUE(std::filesystem::exists(record)) << "OpenFile did not reach the portal";

    // Gone with OpenFile unanswered, the name watched and the bus's closed signal connected;
    // then the portal exits and the bus goes away.
    picker.reset();
    iterateFor(std::chrono::milliseconds(100), [] { return false; });
    portal.reset();
    iterateFor(std::chrono::milliseconds(200), [] { return false; });
    bus.reset();
    iterateFor(std::chrono::milliseconds(200), [] { return false; });
    EXPECT_FALSE(closed);
}

}  // namespace
}  // namespace pixfetch
