#pragma once

// The set of plug-in descriptors that one scan produces, ordered two ways at once: by file path (the primary order:
// iteration, the first element and the archive follow it) and by display name without regard to letter case.
// Equivalent keys are allowed in both orders. The collection shares its descriptors; it never copies or changes one.

#include "OV/BRKCOMMON/HOSTING/PluginPathLess.h"
#include "OV/HOSTING/PluginDescriptor.h"

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/tag.hpp>
#include <boost/multi_index_container.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace OV::BRKCOMMON::HOSTING {

using PluginDescriptorPtr = std::shared_ptr<OV::HOSTING::PluginDescriptor>;

namespace PluginCollectionDetail {

// Names compared byte by byte after upper-casing ASCII letters (the classic locale's upper-casing), each byte taken
// as a signed 8-bit value, so that every byte of 0x80 and above orders before every ASCII byte; on a common prefix the
// shorter name is less.
struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

struct PathKey {
    using result_type = std::filesystem::path;
    const std::filesystem::path& operator()(const PluginDescriptorPtr& descriptor) const { return descriptor->path; }
};

struct NameKey {
    using result_type = std::string;
    const std::string& operator()(const PluginDescriptorPtr& descriptor) const { return descriptor->name; }
};

using Container = boost::multi_index_container<
    PluginDescriptorPtr,
    boost::multi_index::indexed_by<
        boost::multi_index::ordered_non_unique<boost::multi_index::tag<std::filesystem::path>, PathKey, PluginPathLess>,
        boost::multi_index::ordered_non_unique<boost::multi_index::tag<std::string>, NameKey, CaseInsensitiveLess>>>;

} // namespace PluginCollectionDetail

class PluginCollection {
public:
    using Container = PluginCollectionDetail::Container;
    using const_iterator = Container::const_iterator;
    using NameIndex = Container::index<std::string>::type;

    PluginCollection() = default;

    // Inserts the descriptor after every element with an equivalent path and after every element with an equivalent
    // name. The same descriptor can be held twice. A null pointer is refused (std::invalid_argument).
    const_iterator insert(PluginDescriptorPtr descriptor);
    // Inserts in vector order by hinted insertion on the path order: the first at the end, each further one before
    // the element after the one inserted last. For vectors sorted by path, or without equivalent keys, the result
    // is that of insert one by one.
    void insertAll(const std::vector<PluginDescriptorPtr>& descriptors);

    std::size_t size() const { return m_container.size(); }
    bool empty() const { return m_container.empty(); }
    void clear() { m_container.clear(); }
    const_iterator begin() const { return m_container.begin(); }
    const_iterator end() const { return m_container.end(); }
    // The elements in name order.
    const NameIndex& byName() const { return m_container.get<std::string>(); }

    const Container& container() const { return m_container; }
    Container& container() { return m_container; }

private:
    Container m_container;
};

} // namespace OV::BRKCOMMON::HOSTING
