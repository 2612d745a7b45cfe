#pragma once

// Which assignments of a store a MIDI word can concern, found without walking the store: assignments grouped by the
// message type, channel and number they listen to, beside the few kinds that look at words of other statuses. Kept
// out of the public headers.

#include "OV/QHL2/Assignment.h"

#include <boost/container/small_vector.hpp>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace OV::QHL2 {

class MidiListenerIndex {
public:
    void rebuild(std::span<Assignment* const> all) {
        m_keyed.clear();
        m_mcuNotes.clear();
        m_mcuControllers.clear();
        m_mcuPitchBends.clear();
        m_systemWords.clear();
        for (Assignment* const a : all) {
            const int32_t type = a->messageType;
            // The MCU types read words of other statuses than their own type, each kind its own (see
            // Assignment::processMidiInput); an MCU wheel reads none.
            if (type == MsgMcuButton)
                m_mcuNotes.push_back(a);
            else if (type == MsgMcuVPot)
                m_mcuControllers.push_back(a);
            else if (type == MsgMcuChannel || type == MsgMcuMaster)
                m_mcuPitchBends.push_back(a);
            else if (isMcuType(type))
                continue;
            else if (type == MsgStart || type == MsgContinue || type == MsgStop)
                m_systemWords.push_back(a);
            else if (const auto key = keyOfAssignment(type, a->midiChannel, a->midiNumber))
                m_keyed.push_back({*key, a});
        }
        // Stable, so that a key's listeners keep the order of all.
        std::stable_sort(m_keyed.begin(), m_keyed.end(), [](const Entry& x, const Entry& y) { return x.key < y.key; });
        m_keyBits = 0;
        size_t keys = 0;
        for (size_t i = 0; i < m_keyed.size(); ++i) {
            m_keyBits |= bitOf(m_keyed[i].key);
            keys += i == 0 || m_keyed[i].key != m_keyed[i - 1].key;
        }
        m_ranges.assign(keys == 0 ? 0 : std::bit_ceil(2 * keys + 2), Range{});
        for (size_t begin = 0; begin < m_keyed.size();) {
            size_t end = begin + 1;
            while (end < m_keyed.size() && m_keyed[end].key == m_keyed[begin].key)
                ++end;
            rangeSlotOf(m_keyed[begin].key) =
                Range{m_keyed[begin].key, static_cast<uint32_t>(begin), static_cast<uint32_t>(end)};
            begin = end;
        }
    }

    // Whether some assignment reads words of other statuses than its own type's (MCU and transport types): those
    // are offered the words of the statuses they read whatever the words' keys.
    bool hasWideListeners() const {
        return !m_mcuNotes.empty() || !m_mcuControllers.empty() || !m_mcuPitchBends.empty() || !m_systemWords.empty();
    }
    // The bits of the keys held, and those a word looks up: a word with no bit in common reaches no keyed listener.
    uint64_t keyBits() const { return m_keyBits; }
    static uint64_t bitsOfWord(uint32_t word) {
        const uint32_t status = word & 0xFFu;
        const uint32_t channel = status & 0x0Fu;
        const uint32_t number = (word >> 8) & 0x7Fu;
        if (status >= 0xF0)
            return bitOf(pack(status, 0, 0));
        if (status >= 0xC0)
            return bitOf(pack(status & 0xF0, channel, 0));
        uint64_t bits = bitOf(pack(status & 0xF0, channel, number));
        if ((status & 0xF0) == 0x80)
            bits |= bitOf(pack(MsgNote, channel, number));
        return bits;
    }

    // Calls visit with every assignment the word may concern (the assignment itself decides), each once; those of a
    // key in the order the index was given them.
    template <class Visit> void forWord(uint32_t word, bool fromOwnOutput, Visit&& visit) const {
        const uint32_t status = word & 0xFFu;
        const uint32_t channel = status & 0x0Fu;
        const uint32_t number = (word >> 8) & 0x7Fu;
        // The MCU buttons and V-Pots follow the host alone.
        if ((status == 0x80 || status == 0x90) && !fromOwnOutput)
            visitAll(m_mcuNotes, visit); // the MCU buttons read notes on the first channel
        else if (status == 0xB0 && !fromOwnOutput)
            visitAll(m_mcuControllers, visit); // the V-Pots read controllers on the first channel
        else if ((status & 0xF0) == 0xE0)
            visitAll(m_mcuPitchBends, visit); // the faders read pitch bends, each of its own channel
        if (status >= 0xF0) {
            for (Assignment* const a : m_systemWords)
                visit(a);
            visitKey(pack(status, 0, 0), visit);
        } else if (status >= 0xC0) {
            visitKey(pack(status & 0xF0, channel, 0), visit);
        } else {
            visitKey(pack(status & 0xF0, channel, number), visit);
            // A note-off also ends the notes of note assignments on its channel and number.
            if ((status & 0xF0) == 0x80)
                visitKey(pack(MsgNote, channel, number), visit);
        }
    }

    // Calls visit once with every assignment that one of the words may concern; with several words, in memory order.
    template <class Visit> void forWords(std::span<const uint32_t> words, bool fromOwnOutput, Visit&& visit) const {
        if (words.size() == 1) {
            forWord(words[0], fromOwnOutput, visit);
            return;
        }
        boost::container::small_vector<Assignment*, 32> concerned;
        for (const uint32_t word : words)
            forWord(word, fromOwnOutput, [&](Assignment* a) { concerned.push_back(a); });
        std::sort(concerned.begin(), concerned.end(), std::less<>());
        concerned.erase(std::unique(concerned.begin(), concerned.end()), concerned.end());
        for (Assignment* const a : concerned)
            visit(a);
    }

private:
    struct Entry {
        uint32_t key;
        Assignment* assignment;
    };

    static constexpr uint32_t pack(uint32_t type, uint32_t channel, uint32_t number) {
        return type << 16 | channel << 8 | number;
    }

    // The key under which words of the assignment's own type reach it; none for a type no word status carries.
    // System types take any channel and number, the types from program change up any number.
    static std::optional<uint32_t> keyOfAssignment(int32_t type, uint32_t channel, uint32_t number) {
        if (type >= 0xF0 && type <= 0xFF)
            return pack(static_cast<uint32_t>(type), 0, 0);
        if (type < 0 || type >= 0xF0 || type % 16 != 0)
            return std::nullopt;
        return pack(static_cast<uint32_t>(type), channel, type >= 0xC0 ? 0 : number);
    }

    // One of 64 bits per key: most stores (pages) hold no listener of a given word, and say so without a search.
    static constexpr uint64_t bitOf(uint32_t key) { return uint64_t(1) << ((key * 0x9E3779B1u) >> 26); }

    template <class Visit> static void visitAll(const std::vector<Assignment*>& listeners, Visit& visit) {
        for (Assignment* const a : listeners)
            visit(a);
    }

    template <class Visit> void visitKey(uint32_t key, Visit& visit) const {
        if ((m_keyBits & bitOf(key)) == 0)
            return;
        const Range& range = rangeSlotOf(key);
        for (uint32_t i = range.begin; i < range.end; ++i)
            visit(m_keyed[i].assignment);
    }

    // The entries of one key, m_keyed[begin, end); a free slot has end 0.
    struct Range {
        uint32_t key = 0;
        uint32_t begin = 0;
        uint32_t end = 0;
    };
    // The slot of the key: its own, or the free one where it would go (open addressing; the table is never more
    // than half full). Only called with a key whose bit is in m_keyBits, so the table is not empty.
    template <class Self> static auto& rangeSlotIn(Self& self, uint32_t key) {
        const size_t mask = self.m_ranges.size() - 1;
        size_t i = static_cast<size_t>((uint64_t(key) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
        while (self.m_ranges[i].end != 0 && self.m_ranges[i].key != key)
            i = (i + 1) & mask;
        return self.m_ranges[i];
    }
    Range& rangeSlotOf(uint32_t key) { return rangeSlotIn(*this, key); }
    const Range& rangeSlotOf(uint32_t key) const { return rangeSlotIn(*this, key); }

    std::vector<Entry> m_keyed;                // by key
    std::vector<Range> m_ranges;               // hash table by key of the runs of m_keyed
    std::vector<Assignment*> m_mcuNotes;       // MCU buttons: notes on the first channel
    std::vector<Assignment*> m_mcuControllers; // MCU V-Pots: controllers on the first channel
    std::vector<Assignment*> m_mcuPitchBends;  // MCU channel and master faders: pitch bends
    std::vector<Assignment*> m_systemWords;    // start, continue, stop: every system word
    uint64_t m_keyBits = 0;                    // bitOf of every key held
};

} // namespace OV::QHL2
