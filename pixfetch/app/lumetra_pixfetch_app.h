#pragma once

namespace pixfetch {

// Builds the real services, chooses the root, shows it and runs the main loop until the result
// writer ends the process.
[[noreturn]] void runLumetraPixfetchApp();

}  // namespace pixfetch
