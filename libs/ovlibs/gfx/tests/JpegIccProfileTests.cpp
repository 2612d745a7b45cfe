// Putting an ICC profile together from the numbered APP2 segments of a JPEG.

#include "../src/Picture/JpegIccProfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace OV::UIA {
namespace {

// Saved markers as libjpeg lists them.
// The markers point at each other: a list is built in place and never copied.
class MarkerList {
public:
    MarkerList() = default;
    MarkerList(const MarkerList&) = delete;
    MarkerList& operator=(const MarkerList&) = delete;

    MarkerList& icc(int sequence, int count, const std::string& payload) {
        std::vector<JOCTET> data{'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
        data.push_back(static_cast<JOCTET>(sequence));
        data.push_back(static_cast<JOCTET>(count));
        data.insert(data.end(), payload.begin(), payload.end());
        return raw(JPEG_APP0 + 2, data);
    }
    MarkerList& raw(int marker, std::vector<JOCTET> data) {
        m_buffers.push_back(std::move(data));
        m_markers.push_back({});
        jpeg_marker_struct& m = m_markers.back();
        m.marker = static_cast<std::uint8_t>(marker);
        m.data = m_buffers.back().data();
        m.data_length = static_cast<unsigned>(m_buffers.back().size());
        m.original_length = m.data_length;
        if (m_markers.size() > 1) {
            std::prev(m_markers.end(), 2)->next = &m;
        }
        return *this;
    }
    const jpeg_marker_struct* first() const { return m_markers.empty() ? nullptr : &m_markers.front(); }

private:
    std::list<std::vector<JOCTET>> m_buffers;
    std::list<jpeg_marker_struct> m_markers;
};

std::string assembled(const MarkerList& list) {
    const std::vector<std::uint8_t> bytes = assembleIccProfile(list.first());
    return {bytes.begin(), bytes.end()};
}

TEST(JpegIccProfile, JoinsThePartsInSequenceOrder) {
    EXPECT_EQ(assembled(MarkerList().icc(1, 1, "whole")), "whole");
    EXPECT_EQ(assembled(MarkerList().icc(2, 2, "second").icc(1, 2, "first-")), "first-second");
    EXPECT_EQ(assembled(MarkerList().icc(3, 3, "c").icc(1, 3, "a").icc(2, 3, "b")), "abc");
    // Other APP2 data and markers too short to carry a part are not parts.
    EXPECT_EQ(assembled(MarkerList()
                            .raw(JPEG_APP0 + 2, {'F', 'P', 'X', 'R', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})
                            .raw(JPEG_APP0 + 2, {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1})
                            .raw(JPEG_APP0 + 1, {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1, 1, 'x'})
                            .icc(1, 1, "only")),
              "only");
}

TEST(JpegIccProfile, InconsistentNumberingGivesNoProfile) {
    struct Case {
        const char* name;
        std::function<void(MarkerList&)> build;
    };
    const std::vector<Case> cases{
        {"none", [](MarkerList&) {}},
        {"missing part", [](MarkerList& l) { l.icc(1, 3, "a").icc(3, 3, "c"); }},
        {"count differs", [](MarkerList& l) { l.icc(1, 2, "a").icc(2, 3, "b"); }},
        {"number 0", [](MarkerList& l) { l.icc(0, 1, "a"); }},
        {"number above count", [](MarkerList& l) { l.icc(1, 2, "a").icc(3, 2, "c"); }},
        {"number twice", [](MarkerList& l) { l.icc(1, 2, "a").icc(1, 2, "b").icc(2, 2, "c"); }},
        {"count 0", [](MarkerList& l) { l.icc(1, 0, "a"); }},
        {"empty parts", [](MarkerList& l) { l.icc(1, 2, "").icc(2, 2, ""); }},
    };
    for (const Case& c : cases) {
        MarkerList list;
        c.build(list);
        EXPECT_EQ(assembled(list), "") << c.name;
    }
}

} // namespace
} // namespace OV::UIA
