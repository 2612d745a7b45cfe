/*
 * Numbers the classes and objects of an archive, so that repeated classes and shared objects are
 * written once and referred to afterwards. Writer and reader each hand out class numbers in order
 * of first use; no table of them is stored, so both sides must begin the same classes in the same
 * order. A class's first use also carries its preamble, the tracking flag and version, and a
 * tracked object is followed by its object number. A true result from the begin functions tells
 * the caller that the object's contents come next.
 */
#include "ArchiveObjectLayer.h"

#include <algorithm>

namespace OV::BRKCOMMON::HOSTING {

using boost::archive::archive_exception;

const ArchivedClassInfo& archivedClassInfo(ArchivedClass c) {
    // Indexed by the ArchivedClass value, so rows must follow the enum's order; the assertion
    // below catches only a wrong row count. Columns are tracked, version and checksVersion.
    static const ArchivedClassInfo table[] = {
        {false, 1, true},  // Collection
        {true, 0, true},   // VST2Descriptor
        {true, 1, true},   // VST3Descriptor
        {false, 2, false}, // Container
        {false, 1, false}, // ValueVersion
        {false, 1, false}, // SharedPointer
        {false, 0, true},  // Descriptor
        {false, 0, true},  // Path
        {true, 0, false},  // IndexNode
        {false, 0, false}, // ClassId
        {false, 0, false}, // ClassIdVector
        {false, 1, true},  // Manager
        {false, 0, true},  // PathCollection
        {false, 0, false}, // PathSet
        {false, 0, false}, // FolderMap
        {false, 0, false}, // FolderPair
    };
    static_assert(std::size(table) == std::size_t(ArchivedClass::Count));
    return table[std::size_t(c)];
}

// ---- writing

std::int16_t ArchiveObjectWriter::numberOf(ArchivedClass c) {
    auto& number = m_numbers[std::size_t(c)];
    if (number < 0)
        number = m_nextClass++;
    return number;
}

void ArchiveObjectWriter::preamble(ArchivedClass c) {
    if (m_preambleWritten[std::size_t(c)])
        return;
    m_preambleWritten[std::size_t(c)] = true;
    const auto& info = archivedClassInfo(c);
    m_archive.save(info.tracked);
    m_archive.save(info.version);
}

bool ArchiveObjectWriter::objectNumber(const void* object) {
    // The size is taken before the insertion, so the first object gets 0. Identity is the address
    // alone: an object must stay in place until the archive is complete, or another at the same
    // address would pass for it.
    const auto [it, isNew] = m_objects.try_emplace(object, std::uint32_t(m_objects.size()));
    m_archive.save(it->second);
    return isNew;
}

bool ArchiveObjectWriter::beginObject(ArchivedClass c, const void* address) {
    // The number is not written here, but claiming it keeps later pointers' class numbers in step
    // with the reader.
    numberOf(c);
    preamble(c);
    if (!archivedClassInfo(c).tracked)
        return true;
    return objectNumber(address);
}

bool ArchiveObjectWriter::beginPointer(ArchivedClass c, const void* object) {
    m_archive.save(numberOf(c));
    preamble(c);
    if (!archivedClassInfo(c).tracked)
        return true;
    return objectNumber(object);
}

// ---- reading

std::int16_t ArchiveObjectReader::numberOf(ArchivedClass c) {
    auto& number = m_numbers[std::size_t(c)];
    if (number < 0) {
        number = std::int16_t(m_classes.size());
        m_classes.push_back(c);
    }
    return number;
}

unsigned ArchiveObjectReader::preamble(ArchivedClass c) {
    auto& state = m_state[std::size_t(c)];
    if (!state.preambleRead) {
        state.tracked = m_archive.load<bool>();
        state.version = m_archive.load<std::uint32_t>();
        state.preambleRead = true;
    }
    const auto& info = archivedClassInfo(c);
    // Collection has code version 1, so an archive that says 2 throws here.
    if (info.checksVersion && state.version > info.version)
        throw archive_version_exception(state.version, info.version);
    return state.version;
}

bool ArchiveObjectReader::readObjectNumber(ArchivedClass c, std::uint32_t& number) {
    number = m_archive.load<std::uint32_t>();
    // Numbers are dense: with three entries, 3 announces a new object, 0 to 2 refer back and 4 is
    // refused.
    if (number == m_objects.size()) {
        m_objects.push_back(Entry{c, nullptr, nullptr});
        return true;
    }
    if (number > m_objects.size())
        throw archive_exception(archive_exception::other_exception);
    return false;
}

bool ArchiveObjectReader::beginObject(ArchivedClass c, unsigned& version) {
    numberOf(c);
    version = preamble(c);
    // The archive's own flag decides, not the table's, since it determines whether an object
    // number follows.
    if (!m_state[std::size_t(c)].tracked)
        return true;
    std::uint32_t number = 0;
    return readObjectNumber(c, number);
}

ArchiveObjectReader::PointerTarget ArchiveObjectReader::beginPointer(std::initializer_list<ArchivedClass> allowed) {
    PointerTarget target;
    const auto number = m_archive.load<std::int16_t>();
    if (number == kNullClassNumber) {
        target.null = true;
        return target;
    }
    if (number < 0 || std::size_t(number) >= m_classes.size()) {
        // A class this archive has not announced yet would be named by its export key, which none of these
        // classes has.
        (void)m_archive.portableBinaryLoadClassName();
        throw archive_exception(archive_exception::unregistered_class);
    }
    target.cls = m_classes[std::size_t(number)];
    // Checked before the preamble, so a class the caller cannot take is refused before more is
    // read.
    if (std::find(allowed.begin(), allowed.end(), target.cls) == allowed.end())
        throw archive_exception(archive_exception::unregistered_class);
    target.version = preamble(target.cls);
    target.tracked = m_state[std::size_t(target.cls)].tracked;
    if (!target.tracked) {
        target.isNew = true;
        return target;
    }
    target.isNew = readObjectNumber(target.cls, target.objectNumber);
    return target;
}

} // namespace OV::BRKCOMMON::HOSTING
