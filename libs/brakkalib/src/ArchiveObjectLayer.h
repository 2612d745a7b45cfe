#pragma once

// The object layer of plug-in archives over the portable binary archive: class numbers, class preambles (tracking
// flag and class version), object numbers of tracked objects and pointers. The record bodies are in PluginArchive.cpp.

#include "OV/BRKCOMMON/HOSTING/PluginCollection.h"
#include "OV/BRKCOMMON/HOSTING/PortableBinaryArchive.h"

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace OV::BRKCOMMON::HOSTING {

enum class ArchivedClass : std::uint8_t {
    Collection,
    VST2Descriptor,
    VST3Descriptor,
    Container,
    ValueVersion,
    SharedPointer,
    Descriptor,
    Path,
    IndexNode,
    ClassId,
    ClassIdVector,
    Manager,
    PathCollection,
    PathSet,
    FolderMap,
    FolderPair,
    Count
};

struct ArchivedClassInfo {
    bool tracked;
    std::uint32_t version;
    bool checksVersion; // a newer version in an archive fails the read
};

const ArchivedClassInfo& archivedClassInfo(ArchivedClass c);

inline constexpr std::int16_t kNullClassNumber = -1;

class ArchiveObjectWriter {
public:
    explicit ArchiveObjectWriter(portable_binary_oarchive& archive) : m_archive(archive) { m_numbers.fill(-1); }

    portable_binary_oarchive& archive() { return m_archive; }

    // Gives the class its number without writing anything (registration).
    void registerClass(ArchivedClass c) { numberOf(c); }
    // Room for the numbers of count more tracked objects, so that numbering a large collection never rehashes.
    void expectObjects(std::size_t count) { m_objects.reserve(m_objects.size() + count); }
    // An object stored directly: the class preamble the first time; for a tracked class its object number (true,
    // the data follows) or, when written before, its object reference (false, nothing follows).
    bool beginObject(ArchivedClass c, const void* address = nullptr);
    // A pointer to object: its class number, the class preamble the first time, for a tracked class the object
    // number. True when the object's data must follow.
    bool beginPointer(ArchivedClass c, const void* object);
    void nullPointer() { m_archive.save(kNullClassNumber); }

private:
    std::int16_t numberOf(ArchivedClass c);
    void preamble(ArchivedClass c);
    bool objectNumber(const void* object);

    portable_binary_oarchive& m_archive;
    std::array<std::int16_t, std::size_t(ArchivedClass::Count)> m_numbers;
    std::array<bool, std::size_t(ArchivedClass::Count)> m_preambleWritten{};
    std::int16_t m_nextClass = 0;
    std::unordered_map<const void*, std::uint32_t> m_objects;
};

class ArchiveObjectReader {
public:
    explicit ArchiveObjectReader(portable_binary_iarchive& archive) : m_archive(archive) { m_numbers.fill(-1); }

    portable_binary_iarchive& archive() { return m_archive; }

    void registerClass(ArchivedClass c) { numberOf(c); }
    // An object stored directly: reads the class preamble the first time and, where the preamble says tracked, the
    // object number. False when the number refers to an object read before (its data does not follow). version
    // receives the class version of the preamble; a newer one than supported fails where the class checks it.
    bool beginObject(ArchivedClass c, unsigned& version);

    // Whether the class's preamble, once read, said tracked.
    bool tracked(ArchivedClass c) const { return m_state[std::size_t(c)].tracked; }

    // What a pointer refers to.
    struct PointerTarget {
        bool null = false;
        ArchivedClass cls = ArchivedClass::Count;
        unsigned version = 0;
        bool isNew = false;             // the object's data follows
        std::uint32_t objectNumber = 0; // valid for tracked classes
        bool tracked = false;
    };
    // Reads a pointer whose class must be one of allowed; a class number not known yet is followed by a class name
    // and fails as an unregistered class.
    PointerTarget beginPointer(std::initializer_list<ArchivedClass> allowed);

    // Object table: what an object number stands for.
    struct Entry {
        ArchivedClass cls;
        PluginDescriptorPtr descriptor;
        const void* node = nullptr;
    };
    Entry& entry(std::uint32_t objectNumber) { return m_objects.at(objectNumber); }
    // The number of a new tracked object just read, whose entry beginObject or beginPointer created.
    std::uint32_t lastEntryNumber() const { return std::uint32_t(m_objects.size() - 1); }

private:
    std::int16_t numberOf(ArchivedClass c);
    unsigned preamble(ArchivedClass c);
    bool readObjectNumber(ArchivedClass c, std::uint32_t& number);

    struct ClassState {
        bool preambleRead = false;
        bool tracked = false;
        unsigned version = 0;
    };

    portable_binary_iarchive& m_archive;
    std::array<std::int16_t, std::size_t(ArchivedClass::Count)> m_numbers;
    std::vector<ArchivedClass> m_classes; // by class number
    std::array<ClassState, std::size_t(ArchivedClass::Count)> m_state{};
    std::vector<Entry> m_objects;
};

} // namespace OV::BRKCOMMON::HOSTING
