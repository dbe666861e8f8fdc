#pragma once

#include "pixfetch/export/export_interruption.h"

namespace pixfetch {

// The host's ways of ending the run early: SIGTERM, SIGINT and SIGHUP. While the one object of
// this class lives, a handler is installed for them that does only what is safe in a handler:
// - before the export has begun nothing of the run is on disk, and the handler lets the signal
//   end the process at once, by its default action, as if there were no handler;
// - once it has begun, the handler only stores the signal's number in a lock-free atomic. The
//   export asks `requested()` (from any thread, also from inside a decoder's progress report),
//   stops within a tile, removes its directory and returns; the caller then calls `endRun`.
class TerminationSignals final : public ExportInterruption {
  public:
    TerminationSignals();
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // From now on until the process ends, a signal is recorded instead of ending it at once.
    void exportBegins();

    bool requested() const noexcept override;

    // Ends the process by the recorded signal, as if no handler had been installed: the host
    // sees it end by SIGTERM, SIGINT or SIGHUP. Nothing is written to stdout or stderr.
    [[noreturn]] void endRun() const;
};

}  // namespace pixfetch
