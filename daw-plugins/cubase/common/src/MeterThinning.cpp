/*
 * Thins meter values per channel: a rise or a zero passes at once, while steady or falling values
 * are counted and mostly held back.
 */
#include "dawremote/MeterThinning.h"

namespace OV::DawRemote {

bool MeterThinning::pass(int channel, int32_t value) {
    if (channel < 0 || channel >= kChannels) {
        return false;
    }
    int32_t& counter = m_counters[size_t(channel)];
    int32_t& last = m_lastValues[size_t(channel)];
    if (value != 0 && value <= last && counter != kHeldValues) {
        ++counter;
        // Held values move last too, so a later rise is measured from them.
        last = value;
        return false;
    }
    if (counter == kHeldValues) {
        counter = 0;
    }
    last = value;
    return true;
}

} // namespace OV::DawRemote
