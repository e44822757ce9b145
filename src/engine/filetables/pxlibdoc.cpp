/*
 * Creates pxlib documents whose error messages go to the caller's PxContext, and closes and
 * deletes them when the owning pointer lets go.
 */
#include "engine/filetables/pxlibdoc.h"

#include <cstdlib>

namespace filetables {
namespace {

void pxError(pxdoc_t*, int type, const char* msg, void* data) {
    if (type == PX_Warning || !data)
        return;
    auto* ctx = static_cast<PxContext*>(data);
    // Only the first error is kept; later ones do not overwrite it.
    if (ctx->error.isEmpty())
        ctx->error = QString::fromLocal8Bit(msg).trimmed();
}
void* pxAlloc(pxdoc_t*, size_t size, const char*) {
    // A zero size asks for one byte, so null means out of memory.
    return std::calloc(1, size ? size : 1);
}
void* pxRealloc(pxdoc_t*, void* mem, size_t size, const char*) {
    return std::realloc(mem, size);
}
void pxFree(pxdoc_t*, void* mem) {
    std::free(mem);
}

} // namespace

void PxDocCloser::operator()(pxdoc_t* d) const {
    PX_close(d);
    PX_delete(d);
}

PxDocPtr newPxDoc(PxContext& ctx) {
    return PxDocPtr(PX_new3(pxError, pxAlloc, pxRealloc, pxFree, &ctx));
}

} // namespace filetables
