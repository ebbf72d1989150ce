/*
 * Plays the chime through a libcanberra context that is made on the first play, kept for later
 * plays and destroyed with the object.
 */
#include "app/overlay/CanberraChime.h"

#include <canberra.h>

#include <utility>

namespace hushnow {

CanberraChime::CanberraChime(std::string eventId) : eventId_(std::move(eventId)) {}

CanberraChime::~CanberraChime() {
    if (context_) ca_context_destroy(context_);
}

bool CanberraChime::play() {
    if (!context_) {
        if (ca_context_create(&context_) != CA_SUCCESS) {
            // A failed create leaves context_ null, so the next play tries again.
            context_ = nullptr;
            return false;
        }
        ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, "HushNow", CA_PROP_APPLICATION_ID, "hushnow",
                                CA_PROP_APPLICATION_ICON_NAME, "hushnow", nullptr);
    }
    return ca_context_play(context_, 0, CA_PROP_EVENT_ID, eventId_.c_str(), CA_PROP_EVENT_DESCRIPTION,
                           "The room is too loud", nullptr) == CA_SUCCESS;
}

}  // namespace hushnow
