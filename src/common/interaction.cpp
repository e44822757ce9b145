/*
 * Holds one non-owning pointer to the current interaction, which must outlive its use; ui() throws
 * until one is set.
 */
#include "common/interaction.h"

#include <stdexcept>

namespace {
Interaction* installed = nullptr;
}

Interaction& ui() {
    if (!installed)
        throw std::logic_error("no user interaction installed");
    return *installed;
}

void setInteraction(Interaction* interaction) { installed = interaction; }
