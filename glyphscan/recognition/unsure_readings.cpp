/*
 * Promotes doubtful readings to candidates only when no observation has a candidate; otherwise the
 * list goes back unchanged, its doubtful readings included.
 */
#include "glyphscan/recognition/unsure_readings.h"

#include <algorithm>
#include <utility>

namespace glyphscan {

std::vector<TextObservation> keptWhereNoneIsSure(std::vector<TextObservation> observations) {
    const bool anySure = std::any_of(
        observations.begin(), observations.end(),
        [](const TextObservation& observation) { return !observation.candidates.empty(); });
    if (anySure) {
        return observations;
    }
    for (TextObservation& observation : observations) {
        if (observation.unsure && !observation.unsure->text.empty() &&
            observation.unsure->confidence >= kUnsureKeptFrom) {
            observation.candidates = {std::move(*observation.unsure)};
        }
        // Moving the reading out leaves the optional engaged, so it is cleared here, as are
        // readings that were not promoted.
        observation.unsure.reset();
    }
    return observations;
}

}  // namespace glyphscan
