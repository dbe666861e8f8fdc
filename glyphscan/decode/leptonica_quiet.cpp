/*
 * Silences Leptonica twice over: by message severity, and by a handler that discards its output.
 */
#include "glyphscan/decode/leptonica_quiet.h"

#include <leptonica/allheaders.h>

namespace glyphscan {
namespace {

void discardMessage(const char*) {}

}  // namespace

void silenceLeptonica() {
    setMsgSeverity(L_SEVERITY_NONE);
    leptSetStderrHandler(discardMessage);
}

}  // namespace glyphscan
