/*
 * Keeps one factory per kind in a single list, which registration extends and lookups read by
 * reference. A later registration can reallocate the list, so references to its entries must not
 * be held across one.
 */
#include "OV/HOSTING/PluginUIDFactory.h"

#include <algorithm>

namespace OV::HOSTING {

namespace {

std::vector<PluginUIDFactory>& registry() {
    // Built on first use, so it exists whenever the first registration comes.
    static std::vector<PluginUIDFactory> factories;
    return factories;
}

} // namespace

void registerPluginUIDFactory(PluginUIDFactory&& factory) {
    auto& factories = registry();
    const bool known = std::any_of(factories.begin(), factories.end(),
                                   [&](const PluginUIDFactory& entry) { return entry.kind == factory.kind; });
    if (!known)
        factories.emplace_back(factory.kind, std::move(factory.uidText), std::move(factory.subCategory));
    // Needed after a move too, since a moved-from std::function has an unspecified value.
    factory.uidText = nullptr;
    factory.subCategory = nullptr;
}

const std::vector<PluginUIDFactory>& registeredPluginUIDFactories() {
    return registry();
}

} // namespace OV::HOSTING
