/*
 * Opens a product's registry key by appending its name to a fixed path.
 */
#include "OV/GP/ProductRegistryKey.h"

namespace OV::GP {

bool openProductRegistryKey(RegistryKey& key, const std::string& productName, uint32_t access) {
    return key.open("Software\\Orvanta\\" + productName, access);
}

} // namespace OV::GP
