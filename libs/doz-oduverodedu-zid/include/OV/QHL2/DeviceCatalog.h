#pragma once

// The fixed list of every USB product the system knows, and of four generic categories, with the lookup that
// gives the hardware servers the interface descriptor of an attached device.

#include "OV/QHL2/InterfaceDescriptor.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace OV::QHL2 {

// Six small numbers describing a product's audio; the default (0xff, then zeros) means none.
struct AudioDescription {
    std::array<std::uint8_t, 6> values{0xff, 0, 0, 0, 0, 0};

    bool isEmpty() const { return values == AudioDescription{}.values; }
    friend bool operator==(const AudioDescription&, const AudioDescription&) = default;
};

// A product's screens: type, how many, pixel format code, size in pixels and depth code. The default means none.
struct DisplayDescription {
    std::uint8_t type = 0;
    std::uint8_t count = 0;
    std::uint8_t format = 0xff;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t depth = 0;

    bool isEmpty() const { return *this == DisplayDescription{}; }
    friend bool operator==(const DisplayDescription&, const DisplayDescription&) = default;
};

struct ProductRecord {
    // Takes over the two lists (the arguments are left empty) and copies the rest.
    ProductRecord(std::vector<const char*>&& names, std::vector<const InterfaceDescriptor*>&& interfaces,
                  std::uint16_t productId, std::uint8_t limit = 0, std::uint8_t traits = 0,
                  const char* hidLayout = nullptr, const AudioDescription& audio = {},
                  const DisplayDescription& display = {});

    std::vector<const char*> names;                     // display name first, then the aliases
    std::vector<const InterfaceDescriptor*> interfaces; // not owned; the first decides the vendor match
    std::uint16_t productId;                            // 0 in the category records
    std::uint8_t limit;
    std::uint8_t traits;
    const char* hidLayout; // HID report layout text, or null
    AudioDescription audio;
    DisplayDescription display;
};

class DeviceCatalog {
public:
    using const_iterator = std::vector<ProductRecord>::const_iterator;

    // The catalog of the services and the editor: 64 records.
    static const DeviceCatalog& instance();
    // The older catalog the agent and the speech companion carry: 63 records.
    static const DeviceCatalog& olderInstance();

    const_iterator begin() const { return m_records.begin(); }
    const_iterator end() const { return m_records.end(); }
    std::size_t size() const { return m_records.size(); }

    // The descriptor of the given product and interface kind (0: the product's first descriptor), or null.
    const InterfaceDescriptor* find(std::uint16_t vendorId, std::uint16_t productId, std::uint32_t kind) const;

    DeviceCatalog(const DeviceCatalog&) = delete;
    DeviceCatalog& operator=(const DeviceCatalog&) = delete;

private:
    enum class Edition { Current, Older };
    friend class CatalogBuilder;

    explicit DeviceCatalog(Edition edition);

    std::deque<InterfaceDescriptor> m_descriptors; // the records point into it; a deque never moves its elements
    std::vector<ProductRecord> m_records;
};

// Looks a device up in DeviceCatalog::instance(); the result lives as long as the process.
const InterfaceDescriptor* findCatalogRecord(std::uint16_t vendorId, std::uint16_t productId, std::uint32_t kind);

} // namespace OV::QHL2
