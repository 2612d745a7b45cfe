#pragma once

// Plug-in identifiers: small polymorphic values with their own equality and order. VST2 plug-ins are named by the
// unsigned 32-bit unique id their effect reports, VST3 plug-in classes by their 16-byte class id.

#include <array>
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <vector>

namespace OV::HOSTING {

class PluginUID {
public:
    virtual ~PluginUID() = default;

    // The identifier's raw bytes.
    virtual std::vector<std::uint8_t> bytes() const = 0;
    // The format: 1 for VST2, 2 for VST3.
    virtual std::uint32_t kind() const = 0;
    // True when other has the same concrete class and the same value.
    virtual bool equals(const PluginUID& other) const = 0;
    // Strict order: by value within one class; across classes by kind, so every VST2 id orders first.
    virtual bool less(const PluginUID& other) const = 0;

    // A heap copy of the concrete identifier.
    virtual std::unique_ptr<PluginUID> clone() const = 0;

protected:
    PluginUID() = default;
    PluginUID(const PluginUID&) = default;
    PluginUID& operator=(const PluginUID&) = default;
};

class VST2UID final : public PluginUID {
public:
    static constexpr std::uint32_t kKind = 1;

    VST2UID() = default;
    explicit VST2UID(std::uint32_t value) : id(value) {}

    std::vector<std::uint8_t> bytes() const override; // the 4 bytes of id, least significant first
    std::uint32_t kind() const override { return kKind; }
    bool equals(const PluginUID& other) const override;
    bool less(const PluginUID& other) const override;
    std::unique_ptr<PluginUID> clone() const override;

    std::uint32_t id = 0;
};

class VST3UID final : public PluginUID {
public:
    static constexpr std::uint32_t kKind = 2;
    using ClassId = std::array<std::uint8_t, 16>;

    VST3UID() = default;
    explicit VST3UID(const ClassId& classId) : cid(classId) {}
    explicit VST3UID(const std::uint8_t (&classId)[16]);

    std::vector<std::uint8_t> bytes() const override; // the 16 bytes of cid
    std::uint32_t kind() const override { return kKind; }
    bool equals(const PluginUID& other) const override;
    // Lexicographic over the 16 bytes, each taken as a signed 8-bit value.
    bool less(const PluginUID& other) const override;
    std::unique_ptr<PluginUID> clone() const override;

    ClassId cid{};
};

// An owning handle to a heap copy of a concrete identifier, as a descriptor's uid() hands it out. Copies are deep.
class PluginUIDCopy {
public:
    explicit PluginUIDCopy(const PluginUID& uid) : m_uid(uid.clone()) {}
    PluginUIDCopy(const PluginUIDCopy& other) : m_uid(other.m_uid->clone()) {}
    PluginUIDCopy& operator=(const PluginUIDCopy& other) {
        if (this != &other)
            m_uid = other.m_uid->clone();
        return *this;
    }
    PluginUIDCopy(PluginUIDCopy&&) noexcept = default;
    PluginUIDCopy& operator=(PluginUIDCopy&&) noexcept = default;
    ~PluginUIDCopy() = default;

    const PluginUID& get() const { return *m_uid; }
    const std::type_info& type() const {
        const PluginUID& uid = *m_uid;
        return typeid(uid);
    }

    // The copy as its concrete class; std::bad_cast when it is another.
    template <class UID> const UID& as() const { return dynamic_cast<const UID&>(*m_uid); }

private:
    std::unique_ptr<PluginUID> m_uid;
};

} // namespace OV::HOSTING
