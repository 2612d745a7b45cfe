#include "platform/net/LoopbackPeer.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <string>
#include <string_view>

namespace OV::Platform {
namespace {

// The kernel prints each 32-bit word of an address as the host's integer in hexadecimal: on this little-endian
// machine the word's bytes appear reversed. An IPv4 address is one word, an IPv6 address four.
std::string tableAddress(const TcpEndpoint& endpoint) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const size_t words = endpoint.isV6 ? 4 : 1;
    std::string text;
    text.reserve(words * 8 + 5);
    for (size_t word = 0; word < words; ++word) {
        for (size_t i = 4; i-- > 0;) {
            const uint8_t byte = endpoint.address[word * 4 + i];
            text += kDigits[byte >> 4];
            text += kDigits[byte & 0xF];
        }
    }
    text += ':';
    for (int shift = 12; shift >= 0; shift -= 4)
        text += kDigits[(endpoint.port >> shift) & 0xF];
    return text;
}

// The whitespace-separated field at the index, or an empty view.
std::string_view field(std::string_view line, size_t index) {
    size_t at = 0;
    for (size_t i = 0;; ++i) {
        at = line.find_first_not_of(' ', at);
        if (at == std::string_view::npos)
            return {};
        const size_t end = std::min(line.find(' ', at), line.size());
        if (i == index)
            return line.substr(at, end - at);
        at = end;
    }
}

} // namespace

std::optional<uint32_t> loopbackPeerUserId(const TcpEndpoint& peer, const TcpEndpoint& local) {
    std::ifstream table(peer.isV6 ? "/proc/net/tcp6" : "/proc/net/tcp");
    if (!table)
        return std::nullopt;
    const std::string peerText = tableAddress(peer);
    const std::string localText = tableAddress(local);
    std::string line;
    std::getline(table, line); // the column titles
    while (std::getline(table, line)) {
        // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ...
        if (field(line, 1) != peerText || field(line, 2) != localText)
            continue;
        const std::string_view uidText = field(line, 7);
        uint32_t uid = 0;
        const auto [end, error] = std::from_chars(uidText.data(), uidText.data() + uidText.size(), uid);
        if (error != std::errc() || end != uidText.data() + uidText.size())
            return std::nullopt;
        return uid;
    }
    return std::nullopt;
}

} // namespace OV::Platform
