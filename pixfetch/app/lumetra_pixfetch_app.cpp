#include "pixfetch/app/lumetra_pixfetch_app.h"

#include <cstdlib>

#include "pixfetch/app/pixfetch_root.h"
#include "pixfetch/app/root_choice.h"
#include "pixfetch/app/unsupported_root.h"
#include "pixfetch/desktop/glib_main_loop.h"
#include "pixfetch/desktop/library_output.h"
#include "pixfetch/desktop/portal_photos_picker.h"
#include "pixfetch/desktop/process_environment.h"
#include "pixfetch/desktop/regular_file_reader.h"
#include "pixfetch/desktop/termination_signals.h"
#include "pixfetch/export/export_naming.h"
#include "pixfetch/export_io/export_files.h"
#include "pixfetch/export_io/system_materialize.h"
#include "pixfetch/result/write_result.h"

namespace pixfetch {
namespace {

class PictureExporter final : public Exporter {
  public:
    explicit PictureExporter(TerminationSignals& signals) : signals_(signals) {}

    PickerResult materialize(const std::vector<PictureSource>& sources) override {
        // From here on the run has files on disk: a signal is left to the export to handle.
        signals_.exportBegins();
        return pixfetch::materialize(sources, signals_);
    }

  private:
    TerminationSignals& signals_;
};

// Once the document is printed the export belongs to the host. When it will not be printed
// (the host asked the run to end, or the document cannot be encoded) nobody could learn the
// directory's name, so it is removed first.
class ProcessResultWriter final : public ResultWriter {
  public:
    explicit ProcessResultWriter(const TerminationSignals& signals) : signals_(signals) {}

    void write(PickerResult result) override {
        if (signals_.requested()) {
            removeExport(result);
            signals_.endRun();
        }
        if (!encodePickerResult(result)) removeExport(result);
        writeResult(std::move(result));
    }

  private:
    static void removeExport(const PickerResult& result) {
        if (auto directory = exportDirectoryOf(result)) {
            PosixExportFileSystem().removeDirectoryTree(*directory);
        }
    }

    const TerminationSignals& signals_;
};

}  // namespace

void runLumetraPixfetchApp() {
    silenceLibraryOutput();
    TerminationSignals signals;
    GlibMainLoop mainLoop;
    RegularFileReader files;
    NoActivation activation;
    PictureExporter exporter(signals);
    ProcessResultWriter resultWriter(signals);
    SessionServices services{files, mainLoop, activation, exporter, resultWriter};

    // Decided once: the root choice and the model act on the same hook.
    const auto scriptedHook = scriptedHookInForce(ProcessEnvironment());
    PortalCapability capability;
    if (chooseRoot(scriptedHook, capability) == RootKind::unsupportedRoot) {
        UnsupportedRoot root(resultWriter);
        root.show();
    } else {
        PortalPhotosPicker picker(capability);
        PixfetchRoot root(services, picker, scriptedHook);
        root.show();
        mainLoop.run();
    }
    // Every path ends in the result writer; the loop does not return on its own.
    std::abort();
}

}  // namespace pixfetch
