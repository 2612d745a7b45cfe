// Has every compiled-in resource registered on the resource registry's first use, as if before main. This unit is an
// object of its own (target ovembeddedresources) so that the programs that carry the resources run it and the
// others, tests included, do not.

#include "OV/GP/ResourceLists.h"

namespace {

int embeddedResourcesPending = OV::GP::registerEmbeddedResourcesOnFirstUse();

} // namespace
