#pragma once

// pxlib, used only to write Paradox headers and primary indexes of tables this program made
// itself; every table file is read by our own code.

// pxlib's header declares C functions without extern "C".
extern "C" {
#include <paradox.h>
}

#include <QString>
#include <memory>

namespace filetables {

// Where a pxlib document's errors land.
struct PxContext {
    QString error;
};

struct PxDocCloser {
    void operator()(pxdoc_t* d) const;
};
using PxDocPtr = std::unique_ptr<pxdoc_t, PxDocCloser>;

// A pxlib document whose errors land in ctx.
PxDocPtr newPxDoc(PxContext& ctx);

} // namespace filetables
