#pragma once

// The process-wide registry that tells, per kind of plug-in identifier, how to write an identifier as text and which
// sub-category text a descriptor of that kind carries. Filled once at start-up on the main thread, before other
// threads exist; it has no lock.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace OV::HOSTING {

class PluginUID;
class PluginDescriptor;

using PluginUIDText = std::function<std::string(const PluginUID&)>;
using PluginSubCategory =
    std::function<std::optional<std::reference_wrapper<const std::string>>(const PluginDescriptor&)>;

struct PluginUIDFactory {
    PluginUIDFactory(std::int32_t kindNumber, PluginUIDText idText, PluginSubCategory subCategory)
        : kind(kindNumber), uidText(std::move(idText)), subCategory(std::move(subCategory)) {}

    std::int32_t kind;
    PluginUIDText uidText;
    PluginSubCategory subCategory;
};

// Appends the factory when no registered factory has its kind (the first registration of a kind wins). The
// argument's callables are released either way.
void registerPluginUIDFactory(PluginUIDFactory&& factory);

// The registered factories in registration order.
const std::vector<PluginUIDFactory>& registeredPluginUIDFactories();

} // namespace OV::HOSTING
