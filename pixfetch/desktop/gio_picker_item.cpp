#include "pixfetch/desktop/gio_picker_item.h"

#include <exception>
#include <memory>
#include <utility>

#include "common/bounded_file.h"
#include "common/picture_bounds.h"

#include "pixfetch/desktop/content_type_extension.h"
#include "pixfetch/desktop/glib_handles.h"
#include "pixfetch/desktop/regular_file_reader.h"

namespace pixfetch {
namespace {

using lumetra::FileDescriptor;
using lumetra::FileReadFailure;
using lumetra::FileReadOutcome;
using lumetra::openRegularFile;

using Completion = std::function<void(LoadOutcome)>;

// Enough of the start of a file for GIO's content sniffing.
constexpr std::size_t sniffedBytes = 4096;

// One load in flight: the descriptor checked on the main thread, the bytes the worker read.
struct PendingLoad {
    FileDescriptor file;
    struct stat status {};
    FileReadOutcome outcome = FileReadFailure::unreadable;
    std::optional<FileReadFailure> refused;
    std::string path;
    Completion completion;
    std::shared_ptr<std::optional<std::vector<ContentType>>> types;
};

std::string describe(FileReadFailure failure) {
    switch (failure) {
        case FileReadFailure::notRegularFile:
            return "not a regular file";
        case FileReadFailure::tooLarge:
            return "larger than any picture";
        case FileReadFailure::unreadable:
            return "cannot be read";
        case FileReadFailure::outOfMemory:
            return "not enough memory";
    }
    return "cannot be read";
}

std::vector<ContentType> contentTypesOf(const char* contentType) {
    if (contentType == nullptr) return {};
    glib::TextHandle mediaType(g_content_type_get_mime_type(contentType));
    std::string identifier = mediaType ? mediaType.get() : contentType;
    return {ContentType{identifier, preferredExtension(identifier)}};
}

std::vector<ContentType> guessedContentTypes(const std::string& path,
                                             const std::vector<std::uint8_t>& bytes) {
    glib::TextHandle name(g_path_get_basename(path.c_str()));
    glib::TextHandle guessed(g_content_type_guess(name.get(), bytes.data(),
                                                  std::min(bytes.size(), sniffedBytes), nullptr));
    return contentTypesOf(guessed.get());
}

// GLib calls the two functions below; no exception may unwind into it.
void readOnWorker(GTask* task, gpointer, gpointer data, GCancellable*) {
    auto* load = static_cast<PendingLoad*>(data);
    load->outcome = lumetra::readBoundedFile(load->file, load->status);
    load->file.close();
    g_task_return_boolean(task, TRUE);
}

void finishOnMainContext(GObject*, GAsyncResult* result, gpointer) {
    GTask* task = G_TASK(result);
    auto* load = static_cast<PendingLoad*>(g_task_get_task_data(task));
    Completion completion = std::move(load->completion);
    LoadOutcome outcome = LoadError{"cannot be read"};
    try {
        if (auto* bytes = std::get_if<std::vector<std::uint8_t>>(&load->outcome)) {
            *load->types = guessedContentTypes(load->path, *bytes);
            outcome = std::move(*bytes);
        } else {
            outcome = LoadError{describe(std::get<FileReadFailure>(load->outcome))};
        }
    } catch (const std::exception&) {
        outcome = LoadError{"not enough memory"};
    }
    try {
        completion(std::move(outcome));
    } catch (...) {
        // The session folds every failure of a picture into its result; anything else that
        // reaches GLib's C frames could not be unwound through them.
        std::terminate();
    }
}

void deletePendingLoad(gpointer data) {
    delete static_cast<PendingLoad*>(data);
}

gboolean reportFailure(gpointer data) {
    std::unique_ptr<PendingLoad> load(static_cast<PendingLoad*>(data));
    try {
        load->completion(LoadError{describe(*load->refused)});
    } catch (...) {
        std::terminate();
    }
    return G_SOURCE_REMOVE;
}

}  // namespace

void GioPickerItem::loadBytes(std::function<void(LoadOutcome)> completion) {
    auto load = std::make_unique<PendingLoad>();
    load->path = path_;
    load->completion = std::move(completion);
    load->types = loadedTypes_;
    // A FIFO would hold a worker and the run for good, and a device (a link named x.png may
    // point at /dev/zero) would be read without end; a file over the limit is not read at all.
    // The answer still comes later, on the loop.
    load->file = openRegularFile(path_, &load->status);
    if (!load->file) {
        load->refused = FileReadFailure::notRegularFile;
    } else if (static_cast<std::uint64_t>(load->status.st_size) > lumetra::kMostPictureFileBytes) {
        load->refused = FileReadFailure::tooLarge;
    }
    if (load->refused) {
        g_idle_add(reportFailure, load.release());
        return;
    }
    GTask* task = g_task_new(nullptr, nullptr, finishOnMainContext, nullptr);
    g_task_set_task_data(task, load.release(), deletePendingLoad);
    g_task_run_in_thread(task, readOnWorker);
    g_object_unref(task);
}

std::vector<ContentType> GioPickerItem::supportedContentTypes() const {
    if (*loadedTypes_) return **loadedTypes_;
    glib::ObjectHandle<GFile> file(g_file_new_for_path(path_.c_str()));
    GError* rawError = nullptr;
    glib::ObjectHandle<GFileInfo> info(
        g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                          G_FILE_QUERY_INFO_NONE, nullptr, &rawError));
    if (!info) {
        glib::ErrorHandle error(rawError);
        return {};
    }
    return contentTypesOf(g_file_info_get_content_type(info.get()));
}

}  // namespace pixfetch
