/*
 * Writes plug-in collections and the plug-in manager to a portable binary archive and reads them
 * back. RecordWriter and RecordReader mirror each other record by record, and since fields carry
 * no tags, a change of order or type on one side needs the same change on the other. Boost's
 * multi-index container serializes itself through their operator<< and operator>>, which pick the
 * record by the static type of the value. Class and object numbers live in the object layer inside
 * the record object, so one such object handles a collection or manager from start to end. A
 * failed read empties the target and rethrows.
 */
#include "OV/BRKCOMMON/HOSTING/PluginArchive.h"

#include "ArchiveObjectLayer.h"
#include "OV/BRKCOMMON/HOSTING/PluginManager.h"
#include "OV/GP/StringUtils.h"

#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/nvp.hpp>

#include <algorithm>
#include <optional>
#include <sstream>
#include <type_traits>

namespace OV::BRKCOMMON::HOSTING {

using boost::archive::archive_exception;
using OV::HOSTING::PluginDescriptor;
using OV::HOSTING::VST2PluginDescriptor;
using OV::HOSTING::VST3PluginDescriptor;
using OV::HOSTING::VST3UID;

namespace {

using Container = PluginCollectionDetail::Container;
// The node type whose objects and pointers the container's serialization hands to the archive.
using ContainerNode =
    boost::multi_index::detail::index_node_base<PluginDescriptorPtr, std::allocator<PluginDescriptorPtr>>;

// Matches Boost's wrapper for the version of the container's value type, whatever that type is, so
// that the archive operators can branch on it at compile time.
template <class T> struct IsValueVersion : std::false_type {};
template <class T> struct IsValueVersion<boost::multi_index::detail::serialization_version<T>> : std::true_type {};

// Wide texts are stored as UTF-8 of their UTF-16 form; a path's bytes that have no UTF-16 form (invalid sequences,
// encoded surrogates) are dropped, as the conversion of a wide path drops unpaired surrogates.
std::string wideTextOf(std::string_view utf8) {
    // The cast matters where char is signed: the byte 0xC3 would otherwise be negative, count as
    // below 0x80 and skip the conversion.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(utf8); // ASCII is its own UTF-16 form
    return OV::GP::wideToUtf8(OV::GP::toWide(utf8));
}

// ------------------------------------------------------------------------------------------------ writing

class RecordWriter {
public:
    explicit RecordWriter(portable_binary_oarchive& archive) : m_objects(archive), m_archive(archive) {}

    void collection(const PluginCollection& collection) {
        m_objects.beginObject(ArchivedClass::Collection);
        // Both descriptor classes get their numbers here, whichever kind the first element has.
        // The reader registers them at the same point; otherwise the class numbers in the pointers
        // would not match.
        m_objects.registerClass(ArchivedClass::VST2Descriptor);
        m_objects.registerClass(ArchivedClass::VST3Descriptor);
        m_objects.beginObject(ArchivedClass::Container);
        m_objects.expectObjects(2 * collection.size()); // each element's descriptor and index node
        // The container's save function is called directly because beginObject has already written
        // its preamble; the class version therefore has to be passed by hand. The function then
        // comes back through operator<< for the count, the elements, the nodes and the orderings.
        boost::serialization::access::member_save(*this, collection.container(),
                                                  archivedClassInfo(ArchivedClass::Container).version);
    }

    // The order is paths, collection, named folders. The nested collection uses the same
    // m_objects, so class numbers and preambles already written carry over into it.
    void manager(const PluginManager& manager) {
        m_objects.beginObject(ArchivedClass::Manager);
        m_objects.beginObject(ArchivedClass::PathCollection);
        m_objects.beginObject(ArchivedClass::PathSet);
        m_archive.save(std::uint64_t(manager.pathCollection.paths.size()));
        // The reader consumes this value and ignores it, but it has to stay in the stream, also
        // for an empty set.
        m_archive.save(std::uint32_t(0)); // item version
        for (const auto& path : manager.pathCollection.paths)
            pathObject(path);
        collection(manager.pluginCollection);
        m_objects.beginObject(ArchivedClass::FolderMap);
        m_archive.save(std::uint64_t(manager.namedFolders.size()));
        m_archive.save(std::uint32_t(0)); // item version
        for (const auto& [key, folder] : manager.namedFolders) {
            // Called inside the loop, so the pair's preamble appears only with the first pair and
            // an empty map has none. The reader makes its call inside the loop for the same
            // reason.
            m_objects.beginObject(ArchivedClass::FolderPair);
            m_archive.portableBinarySaveText(OV::GP::wideToUtf8(key));
            pathObject(folder);
        }
    }

    // The archive interface the container's serialization writes through.
    template <class T> RecordWriter& operator<<(const boost::serialization::nvp<T>& item) {
        using Value = std::remove_cv_t<T>;
        if constexpr (std::is_same_v<Value, boost::serialization::collection_size_type>) {
            m_archive.save(std::uint64_t(std::size_t(item.const_value())));
        } else if constexpr (IsValueVersion<Value>::value) {
            // The version travels as the class version in this record's preamble; no data follows
            // it.
            m_objects.beginObject(ArchivedClass::ValueVersion);
        } else if constexpr (std::is_same_v<Value, PluginDescriptorPtr>) {
            m_objects.beginObject(ArchivedClass::SharedPointer);
            // The dereference needs a non-null pointer; PluginCollection::insert and insertAll
            // reject null descriptors.
            descriptorPointer(*item.const_value());
        } else if constexpr (std::is_same_v<Value, ContainerNode*>) {
            if (item.const_value() == nullptr)
                m_objects.nullPointer();
            else
                m_objects.beginPointer(ArchivedClass::IndexNode, item.const_value());
        } else {
            // Any further type the container might hand over stops the build here instead of being
            // stored as a node.
            static_assert(std::is_same_v<Value, ContainerNode>);
            // The node's address is passed so that a later pointer to the same node can be written
            // as its object number.
            m_objects.beginObject(ArchivedClass::IndexNode, &item.const_value());
        }
        return *this;
    }

private:
    void pathObject(const std::filesystem::path& path) {
        m_objects.beginObject(ArchivedClass::Path);
        m_archive.portableBinarySaveText(wideTextOf(path.native()));
    }

    // Stored as a byte count followed by the raw bytes, without any change of byte order.
    void classIdObject(const VST3UID& uid) {
        m_objects.beginObject(ArchivedClass::ClassId);
        m_archive.save(std::uint64_t(uid.cid.size()));
        m_archive.saveBytes(uid.cid.data(), uid.cid.size());
    }

    // The fields common to both descriptor kinds. Neighbours of the same type, such as flagC and
    // flagA, could be swapped on one side without any read error, so keep this order equal to the
    // reader's.
    void descriptorPart(const PluginDescriptor& descriptor) {
        m_objects.beginObject(ArchivedClass::Descriptor);
        pathObject(descriptor.path);
        m_archive.save(descriptor.lastWriteTime);
        m_archive.portableBinarySaveText(descriptor.name);
        m_archive.portableBinarySaveText(descriptor.vendor);
        m_archive.save(descriptor.code);
        m_archive.save(descriptor.categoryFlags);
        m_archive.save(descriptor.vendorVersion);
        m_archive.save(descriptor.vstVersion);
        m_archive.save(descriptor.flagC);
        m_archive.save(descriptor.flagA);
    }

    // The dynamic type selects the class number, and the address identifies the object. When
    // beginPointer returns false, the number already written stands for the descriptor and its
    // fields must not follow.
    void descriptorPointer(const PluginDescriptor& descriptor) {
        if (const auto* vst2 = dynamic_cast<const VST2PluginDescriptor*>(&descriptor)) {
            if (m_objects.beginPointer(ArchivedClass::VST2Descriptor, vst2)) {
                descriptorPart(*vst2);
                m_archive.save(vst2->uid.id);
            }
        } else if (const auto* vst3 = dynamic_cast<const VST3PluginDescriptor*>(&descriptor)) {
            if (m_objects.beginPointer(ArchivedClass::VST3Descriptor, vst3)) {
                descriptorPart(*vst3);
                classIdObject(vst3->uid);
                m_objects.beginObject(ArchivedClass::ClassIdVector);
                m_archive.save(std::uint64_t(vst3->compatibleIds.size()));
                m_archive.save(std::uint32_t(0)); // item version
                for (const auto& uid : vst3->compatibleIds)
                    classIdObject(uid);
            }
        } else {
            // Another subclass fails instead of being stored with only its common fields. Records
            // written before this point remain in the archive, so the output is incomplete after
            // the exception.
            throw archive_exception(archive_exception::unregistered_class, "derived class not registered or exported");
        }
    }

    ArchiveObjectWriter m_objects;
    portable_binary_oarchive& m_archive;
};

// ------------------------------------------------------------------------------------------------ reading

class RecordReader {
public:
    explicit RecordReader(portable_binary_iarchive& archive) : m_objects(archive), m_archive(archive) {}

    void collection(PluginCollection& collection) {
        unsigned version = 0;
        m_objects.beginObject(ArchivedClass::Collection, version);
        m_objects.registerClass(ArchivedClass::VST2Descriptor);
        m_objects.registerClass(ArchivedClass::VST3Descriptor);
        // This call overwrites version, so member_load receives the container's class version and
        // not the collection's.
        m_objects.beginObject(ArchivedClass::Container, version);
        boost::serialization::access::member_load(*this, collection.container(), version);
    }

    // Returns the manager's class version.
    unsigned manager(PluginManager& manager) {
        unsigned managerVersion = 0, version = 0;
        m_objects.beginObject(ArchivedClass::Manager, managerVersion);
        m_objects.beginObject(ArchivedClass::PathCollection, version);
        m_objects.beginObject(ArchivedClass::PathSet, version);
        // The argument is the least space one item can take: a path is at least the length of its
        // text, hence 1, and a folder pair holds two texts, hence 2 below.
        const auto paths = m_archive.loadCount(1);
        (void)m_archive.load<std::uint32_t>(); // item version
        for (std::uint64_t i = 0; i < paths; ++i)
            manager.pathCollection.paths.insert(pathObject());
        collection(manager.pluginCollection);
        m_objects.beginObject(ArchivedClass::FolderMap, version);
        const auto folders = m_archive.loadCount(2);
        (void)m_archive.load<std::uint32_t>(); // item version
        for (std::uint64_t i = 0; i < folders; ++i) {
            m_objects.beginObject(ArchivedClass::FolderPair, version);
            // Key and folder are read in separate statements because the evaluation order of
            // function arguments is not fixed, while the archive has the key first.
            auto key = OV::GP::toWide(m_archive.portableBinaryLoadText());
            auto folder = pathObject();
            manager.namedFolders.emplace(std::move(key), std::move(folder));
        }
        return managerVersion;
    }

    // The archive interface the container's serialization reads through.
    template <class T> RecordReader& operator>>(const boost::serialization::nvp<T>& item) {
        using Value = std::remove_cv_t<T>;
        if constexpr (std::is_same_v<Value, boost::serialization::collection_size_type> ||
                      std::is_same_v<Value, std::size_t>) {
            // Each element takes at least a class number and an object number.
            m_elementCount = m_archive.loadCount(2);
            // The count is also kept in m_elementCount, because readElements runs later and needs
            // it to know how many records to parse.
            item.value() = Value(m_elementCount);
        } else if constexpr (IsValueVersion<Value>::value) {
            unsigned version = 0;
            m_objects.beginObject(ArchivedClass::ValueVersion, version);
            item.value() = version;
        } else if constexpr (std::is_same_v<Value, PluginDescriptorPtr>) {
            // Reading an element does not advance m_nextElement; the node that follows it does.
            // With two elements the requests run descriptor 0, node 0 (index becomes 1),
            // descriptor 1, node 1 (index becomes 2), and the next node, the container's own,
            // comes from the archive because 2 is not below the size.
            if (m_elements.empty())
                readElements();
            item.value() = m_elements.at(m_nextElement).descriptor;
        } else if constexpr (std::is_same_v<Value, ContainerNode*>) {
            item.value() = nodePointer();
        } else {
            static_assert(std::is_same_v<Value, ContainerNode>);
            // Nodes of an untracked class have no number, and no ordering record can name them.
            std::optional<std::uint32_t> entry;
            if (m_nextElement < m_elements.size())
                entry = m_elements[m_nextElement++].nodeEntry; // an element's node, read with the element
            else
                entry = nodeObject(); // the container's own node, after the elements
            // Links the object number from the archive to the address of the live node, which is
            // what nodePointer later returns for that number.
            if (entry)
                m_objects.entry(*entry).node = &item.value();
        }
        return *this;
    }
    // Part of the interface the container's loader expects. Nothing here records the address of a
    // loaded element, so there is nothing to update when the container moves it.
    void reset_object_address(const void*, const void*) {}

private:
    // The elements' records (each a descriptor pointer and the object of its index node), read at the first element
    // in one pass. The container then links the elements: its comparisons touch only the descriptors' names and its
    // nodes, and no longer share the cache with the parsing and allocation of the records, which made reading large
    // collections cost more per element than small ones.
    struct Element {
        PluginDescriptorPtr descriptor;
        std::optional<std::uint32_t> nodeEntry; // the node's object number, for a tracked node class
    };

    // Afterwards the nodes have object numbers but no addresses yet; operator>> fills those in as
    // the container creates its nodes.
    void readElements() {
        m_elements.reserve(std::size_t(m_elementCount));
        for (std::uint64_t i = 0; i < m_elementCount; ++i) {
            Element element;
            unsigned version = 0;
            m_objects.beginObject(ArchivedClass::SharedPointer, version);
            element.descriptor = descriptorPointer();
            element.nodeEntry = nodeObject();
            m_elements.push_back(std::move(element));
        }
    }

    std::optional<std::uint32_t> nodeObject() {
        unsigned version = 0;
        if (!m_objects.beginObject(ArchivedClass::IndexNode, version))
            throw archive_exception(archive_exception::other_exception); // a node is never written twice
        if (!m_objects.tracked(ArchivedClass::IndexNode))
            return std::nullopt;
        // Correct only directly after beginObject: another new tracked object in between would
        // make the last entry a different one.
        return m_objects.lastEntryNumber();
    }

    std::filesystem::path pathObject() {
        unsigned version = 0;
        m_objects.beginObject(ArchivedClass::Path, version);
        // The text is converted on reading as well, so a path ends up in the same form whether or
        // not the archive held bytes without a UTF-16 form.
        return std::filesystem::path(wideTextOf(m_archive.portableBinaryLoadText()));
    }

    VST3UID classIdObject() {
        unsigned version = 0;
        m_objects.beginObject(ArchivedClass::ClassId, version);
        // A negative count turns into a huge unsigned one, -1 into 2^64 - 1, and so fails the size
        // check below before any byte is copied.
        const auto count = std::uint64_t(m_archive.load<std::int64_t>());
        VST3UID uid;
        if (count > uid.cid.size())
            throw archive_exception(archive_exception::array_size_too_short);
        m_archive.loadBytes(uid.cid.data(), std::size_t(count));
        return uid;
    }

    void descriptorPart(PluginDescriptor& descriptor) {
        unsigned version = 0;
        m_objects.beginObject(ArchivedClass::Descriptor, version);
        descriptor.path = pathObject();
        descriptor.lastWriteTime = m_archive.load<std::int64_t>();
        descriptor.name = m_archive.portableBinaryLoadText();
        descriptor.vendor = m_archive.portableBinaryLoadText();
        descriptor.code = m_archive.load<std::int32_t>();
        descriptor.categoryFlags = m_archive.load<std::uint32_t>();
        descriptor.vendorVersion = m_archive.load<std::uint32_t>();
        descriptor.vstVersion = m_archive.load<std::uint32_t>();
        descriptor.flagC = m_archive.load<bool>();
        descriptor.flagA = m_archive.load<bool>();
    }

    PluginDescriptorPtr descriptorPointer() {
        const auto target = m_objects.beginPointer({ArchivedClass::VST2Descriptor, ArchivedClass::VST3Descriptor});
        // A collection never holds a null descriptor: its orders read every element's path and name.
        if (target.null)
            throw archive_exception(archive_exception::other_exception);
        if (!target.isNew) {
            // Descriptors and index nodes share one object table, so the number alone does not
            // prove that the entry is a descriptor of the announced class.
            const auto& known = m_objects.entry(target.objectNumber);
            if (known.cls != target.cls || !known.descriptor)
                throw archive_exception(archive_exception::other_exception);
            return known.descriptor;
        }
        PluginDescriptorPtr descriptor;
        if (target.cls == ArchivedClass::VST2Descriptor) {
            auto vst2 = std::make_shared<VST2PluginDescriptor>();
            // The table shares ownership of the new object, so a later reference to its number
            // yields this same descriptor and not a copy.
            remember(target, vst2);
            descriptorPart(*vst2);
            vst2->uid.id = m_archive.load<std::uint32_t>();
            descriptor = std::move(vst2);
        } else {
            auto vst3 = std::make_shared<VST3PluginDescriptor>();
            remember(target, vst3);
            descriptorPart(*vst3);
            vst3->uid = classIdObject();
            // Class version 0 has no list of compatible ids; trying to read one would consume the
            // records that follow.
            if (target.version >= 1) {
                unsigned version = 0;
                m_objects.beginObject(ArchivedClass::ClassIdVector, version);
                const auto count = m_archive.loadCount(18); // a count of 16 and 16 bytes each
                (void)m_archive.load<std::uint32_t>();      // item version
                vst3->compatibleIds.reserve(std::size_t(count));
                for (std::uint64_t i = 0; i < count; ++i)
                    vst3->compatibleIds.push_back(classIdObject());
            }
            descriptor = std::move(vst3);
        }
        return descriptor;
    }

    // For an untracked class objectNumber is not valid and no later record can refer to the
    // object, so nothing is stored.
    void remember(const ArchiveObjectReader::PointerTarget& target, const PluginDescriptorPtr& descriptor) {
        if (target.tracked)
            m_objects.entry(target.objectNumber).descriptor = descriptor;
    }

    ContainerNode* nodePointer() {
        const auto target = m_objects.beginPointer({ArchivedClass::IndexNode});
        if (target.null)
            return nullptr;
        // Ordering records refer to nodes written before; a pointer can neither bring a new node nor name another
        // kind of object.
        if (target.isNew || !target.tracked)
            throw archive_exception(archive_exception::other_exception);
        const auto& known = m_objects.entry(target.objectNumber);
        // The node address is null until operator>> has handled that node, so a pointer to a node
        // the container has not yet created fails here.
        if (known.cls != ArchivedClass::IndexNode || !known.node)
            throw archive_exception(archive_exception::other_exception);
        // The class check makes the cast from void valid, and the address was taken from a
        // non-const node, so dropping const is allowed.
        return const_cast<ContainerNode*>(static_cast<const ContainerNode*>(known.node));
    }

    ArchiveObjectReader m_objects;
    portable_binary_iarchive& m_archive;
    std::uint64_t m_elementCount = 0;
    std::vector<Element> m_elements;
    // Index of the element the container asks for next; once it equals the size of m_elements,
    // further nodes come straight from the archive.
    std::size_t m_nextElement = 0;
};

} // namespace

void writePluginCollection(portable_binary_oarchive& archive, const PluginCollection& collection) {
    // A new record object per call starts the numbering afresh, so each write call needs exactly
    // one matching read call.
    RecordWriter(archive).collection(collection);
}

void readPluginCollection(portable_binary_iarchive& archive, PluginCollection& collection) {
    try {
        RecordReader(archive).collection(collection);
    } catch (...) {
        // The container may be partly filled at this point. The earlier contents are not restored.
        collection.clear();
        throw;
    }
}

void writePluginManager(portable_binary_oarchive& archive, const PluginManager& manager) {
    RecordWriter(archive).manager(manager);
}

void readPluginManager(portable_binary_iarchive& archive, PluginManager& manager) {
    // Paths and folders are inserted into what is already there, so old entries would otherwise
    // mix with those of the archive.
    manager.pathCollection.paths.clear();
    manager.pluginCollection.clear();
    manager.namedFolders.clear();
    try {
        // Managers stored with class version 0 get the default VST3 folder added after loading;
        // later versions keep exactly the stored paths.
        if (RecordReader(archive).manager(manager) == 0)
            manager.addDefaultVST3Folder();
    } catch (...) {
        manager.pathCollection.paths.clear();
        manager.pluginCollection.clear();
        manager.namedFolders.clear();
        throw;
    }
}

std::string archivePluginCollection(const PluginCollection& collection) {
    std::stringbuf bytes(std::ios_base::out);
    portable_binary_oarchive archive(bytes, kArchiveNoCodecvt);
    writePluginCollection(archive, collection);
    // Calling str on an rvalue lets the buffer give up its string without a copy. The archive
    // still refers to bytes, so nothing may be written after this.
    return std::move(bytes).str();
}

void unarchivePluginCollection(const std::string& bytes, PluginCollection& collection) {
    std::stringbuf source(bytes, std::ios_base::in);
    portable_binary_iarchive archive(source, kArchiveNoCodecvt);
    // Clearing on failure starts only inside this call; an exception from constructing the archive
    // leaves the collection as it was.
    readPluginCollection(archive, collection);
}

} // namespace OV::BRKCOMMON::HOSTING
