// A peer writer of plug-in collection archives built on Boost.Serialization and Boost.MultiIndex's own saver: an
// archive of the serialization framework whose primitives are the portable binary encoding. After the header (which
// carries the framework's own library version) its bytes must equal ours.

#include "ArchiveBytes.h"
#include "PluginFixtures.h"

#include "OV/BRKCOMMON/HOSTING/PluginArchive.h"
#include "OV/GP/StringUtils.h"

#include <boost/archive/detail/common_oarchive.hpp>
#include <boost/archive/detail/register_archive.hpp>
#include <boost/archive/impl/archive_serializer_map.ipp>
#include <boost/serialization/array.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/split_free.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/version.hpp>

#include <gtest/gtest.h>

#include <random>

namespace OV::BRKCOMMON::HOSTING::test {

// The framework's common_oarchive decides what is written and in which order: class numbers,
// object numbers, tracking flags, versions and data. What it emits arrives in the save overloads,
// which fix its width and pass it to m_out.
class PeerOarchive : public boost::archive::detail::common_oarchive<PeerOarchive> {
public:
    // The call to header runs while m_out is being initialized, so the signature and version are
    // in the target before m_out adds its flags byte behind them.
    explicit PeerOarchive(std::stringbuf& target) : common_oarchive(0), m_out(header(target), kArchiveNoHeader) {}

    // Primitives in the portable binary encoding.
    template <class T> void save(const T& value) {
        // The else branch tests a condition that depends on T, so the assertion fires only when
        // some other type is really saved, and then at compile time.
        if constexpr (std::is_integral_v<T>)
            m_out.save(value);
        else
            static_assert(std::is_integral_v<T>, "a framework value the peer does not write");
    }
    // Character types become one raw byte instead of a length byte and a value. That is why the
    // class id bytes appear as 00 01 02 and not as 00 01 01 01 02.
    void save(char c) { m_out.saveByte(std::uint8_t(c)); }
    void save(signed char c) { m_out.saveByte(std::uint8_t(c)); }
    void save(unsigned char c) { m_out.saveByte(c); }
    void save(const std::string& text) { m_out.portableBinarySaveText(text); }
    void save(const boost::archive::class_name_type& name) { m_out.portableBinarySaveText(name.t); }
    void save(const boost::archive::version_type& v) { m_out.save(std::uint32_t(v)); }
    // The signed type matters: the framework marks a null pointer with class id -1, which is
    // encoded as FF 01, a negative length byte and the magnitude 1.
    void save(const boost::archive::class_id_type& c) { m_out.save(std::int16_t(c)); }
    void save(const boost::archive::class_id_reference_type& c) { m_out.save(std::int16_t(c)); }
    void save(const boost::archive::object_id_type& o) { m_out.save(std::uint32_t(o)); }
    void save(const boost::archive::object_reference_type& o) { m_out.save(std::uint32_t(o)); }
    void save(const boost::archive::tracking_type& t) { m_out.save(bool(t.t)); }
    void save(const boost::archive::library_version_type& v) { m_out.save(std::uint16_t(v)); }
    // The wide type costs no space, because leading zero bytes are not written: a count of 2 is
    // still 01 02.
    void save(const boost::serialization::collection_size_type& c) { m_out.save(std::uint64_t(std::size_t(c))); }
    void save(const boost::serialization::item_version_type& v) { m_out.save(std::uint32_t(v)); }
    void save_binary(const void* bytes, std::size_t count) { m_out.saveBytes(bytes, count); }

private:
    // The framework's base classes call back into the private save_override below, so they need
    // access.
    friend class boost::archive::detail::interface_oarchive<PeerOarchive>;
    friend class boost::archive::detail::common_oarchive<PeerOarchive>;
    friend class boost::archive::save_access;

    // Declaring save_override here hides the base's overloads, so this template hands the other
    // types back to them. For the optional class id the non-template overload below is the better
    // match.
    template <class T> void save_override(T& t) { common_oarchive<PeerOarchive>::save_override(t); }
    // The optional class id is never written.
    void save_override(const boost::archive::class_id_optional_type&) {}

    // The header with the framework's library version, before the flags byte that the headerless archive writes.
    static std::stringbuf& header(std::stringbuf& target) {
        // The scratch archive also starts with a flags byte, which substr(1) removes. The inner
        // scope ends that archive before its buffer is moved out.
        std::stringbuf bytes(std::ios_base::out);
        {
            portable_binary_oarchive header(bytes, kArchiveNoHeader);
            header.portableBinarySaveText(kArchiveSignature);
            header.save(std::uint16_t(boost::archive::BOOST_ARCHIVE_VERSION()));
        }
        const std::string text = std::move(bytes).str().substr(1);
        target.sputn(text.data(), std::streamsize(text.size()));
        return target;
    }

    portable_binary_oarchive m_out;
};

} // namespace OV::BRKCOMMON::HOSTING::test

namespace boost::archive::detail {
// The library instantiates this serializer registry for its own archive classes only. A custom
// archive has to do it from the .ipp file, or the program does not link.
template class archive_serializer_map<OV::BRKCOMMON::HOSTING::test::PeerOarchive>;
} // namespace boost::archive::detail

// These versions show up in the class preambles: the collection's is 00 01 01, untracked and
// version 1. PluginDescriptor and VST2PluginDescriptor have no entry here and get the default,
// version 0.
BOOST_CLASS_VERSION(OV::BRKCOMMON::HOSTING::PluginCollection, 1)
BOOST_CLASS_VERSION(OV::HOSTING::VST3PluginDescriptor, 1)
BOOST_SERIALIZATION_SPLIT_FREE(std::filesystem::path)
BOOST_SERIALIZATION_SPLIT_FREE(OV::BRKCOMMON::HOSTING::PluginCollection)

namespace boost::serialization {

// As a class type the path has a preamble of its own, written at its first use: 00 00 stands
// before the first path text and not before later ones.
template <class Archive> void save(Archive& ar, const std::filesystem::path& path, unsigned) {
    const std::string text = OV::GP::wideToUtf8(OV::GP::toWide(path.native()));
    ar << text;
}
template <class Archive> void load(Archive&, std::filesystem::path&, unsigned) {}

// The order of the fields is the format. flagC goes before flagA, and flagB is left out.
template <class Archive> void serialize(Archive& ar, OV::HOSTING::PluginDescriptor& d, unsigned) {
    ar& d.path& d.lastWriteTime& d.name& d.vendor& d.code& d.categoryFlags& d.vendorVersion& d.vstVersion;
    ar& d.flagC& d.flagA;
}

template <class Archive> void serialize(Archive& ar, OV::HOSTING::VST2PluginDescriptor& d, unsigned) {
    // base_object does more than a cast: it also registers the relation between the two classes,
    // which the framework needs to save this object through a pointer to PluginDescriptor.
    ar& boost::serialization::base_object<OV::HOSTING::PluginDescriptor>(d);
    ar& d.uid.id;
}

template <class Archive> void serialize(Archive& ar, OV::HOSTING::VST3PluginDescriptor& d, unsigned version) {
    ar& boost::serialization::base_object<OV::HOSTING::PluginDescriptor>(d);
    ar& d.uid.cid;
    if (version >= 1) {
        // Copying out the bare arrays keeps a preamble for the uid's own type out of the vector.
        // The array type's preamble was already written with d.uid.cid.
        std::vector<std::array<std::uint8_t, 16>> ids;
        for (const auto& uid : d.compatibleIds)
            ids.push_back(uid.cid);
        ar& ids;
    }
}

template <class Archive> void save(Archive& ar, const OV::BRKCOMMON::HOSTING::PluginCollection& collection, unsigned) {
    // Registration order fixes the class numbers. The collection itself is already 0, so VST2
    // becomes 1, VST3 becomes 2 and the container, saved next, becomes 3.
    ar.template register_type<OV::HOSTING::VST2PluginDescriptor>();
    ar.template register_type<OV::HOSTING::VST3PluginDescriptor>();
    ar << collection.container();
}
template <class Archive> void load(Archive&, OV::BRKCOMMON::HOSTING::PluginCollection&, unsigned) {}

} // namespace boost::serialization

namespace OV::BRKCOMMON::HOSTING {
namespace {

using namespace test;

std::string peerArchive(const PluginCollection& collection) {
    std::stringbuf bytes(std::ios_base::out);
    {
        PeerOarchive archive(bytes);
        archive << collection;
    }
    return std::move(bytes).str();
}

void expectSameAfterHeader(const PluginCollection& collection) {
    const std::string ours = archivePluginCollection(collection);
    const std::string peer = peerArchive(collection);
    // 24 bytes of signature with its length, two for the version and one for the flags make 27.
    // Byte 24 is the version's length, so its value is at 25.
    ASSERT_GE(peer.size(), 27u);
    // The peer's header differs only in its library version, the framework's own.
    EXPECT_EQ(hex(peer.substr(0, 24)), hex(ours.substr(0, 24)));
    EXPECT_EQ(unsigned(static_cast<unsigned char>(peer[25])), unsigned(boost::archive::BOOST_ARCHIVE_VERSION()));
    EXPECT_EQ(hex(peer.substr(27)), hex(ours.substr(27)));
}

TEST(PeerArchiveTests, WorkedExamplesMatchTheFrameworksBytes) {
    PluginCollection example;
    example.insert(exampleA());
    example.insert(exampleB());
    expectSameAfterHeader(example);
    expectSameAfterHeader(PluginCollection());
}

TEST(PeerArchiveTests, SharedDescriptorsAndCompatibleIdsMatch) {
    PluginCollection collection;
    auto b = exampleB();
    b->compatibleIds.resize(3);
    // A byte with its high bit set must come out as a single raw 80 in both writers.
    b->compatibleIds[1].cid[4] = 0x80;
    collection.insert(b);
    collection.insert(exampleA());
    // The second b has to become a reference to the object already written, with the same number
    // in both archives.
    collection.insert(b);
    expectSameAfterHeader(collection);
}

TEST(PeerArchiveTests, CaseEquivalentNamesInChangedOrdersMatch) {
    std::mt19937 random(1987);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        PluginCollection collection;
        // Gives 2 to 14 elements. With four names apart from case, five elements or more must
        // share a name, so the name index record has displaced nodes to describe in many rounds.
        const int count = 2 + round % 13;
        for (int i = 0; i < count; ++i) {
            std::string name = "n" + std::to_string(random() % 4);
            if (random() % 2)
                name[0] = 'N';
            const std::string path = "/p" + std::to_string(random() % 6) + ".dll";
            if (random() % 3 == 0)
                collection.insert(vst3(path, name));
            else
                collection.insert(vst2(path, name, std::uint32_t(i)));
        }
        expectSameAfterHeader(collection);
    }
}

} // namespace
} // namespace OV::BRKCOMMON::HOSTING
