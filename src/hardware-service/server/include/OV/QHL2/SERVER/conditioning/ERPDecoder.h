#pragma once

// Endless rotary potentiometers: raw readings to relative steps.
//
// ERPDecoder reads one position word per potentiometer (0-999 for one turn) and reports the shortest way from the
// last position, in thousandths of a turn.
//
// DualByteERPDecoder reads the two wiper bytes of a potentiometer whose wipers sit a quarter turn apart. A jitter
// filter decides which pairs count as movement; the shaft angle is blended from both wipers (each weighted by how
// far it is from its turning points) and movement is reported in whole steps of 1 / resolution of a turn, reversed
// in direction, and only while the last accepted movement is recent.
//
// Neither decoder locks: the owner makes sure the calls into one decoder never overlap. Neither allocates.

#include <cstdint>

namespace OV::QHL2 {

class ERPDecoder {
public:
    static constexpr int32_t kNoPosition = -999;
    static constexpr uint16_t kPositionsPerTurn = 1000;

    explicit ERPDecoder(uint32_t index) : m_index(index) {}

    // True with the step (-0.5..0.5 turns) when the position moved. A reading of 1000 or more is refused and leaves
    // step untouched; the first reading after construction or reset only sets the position.
    bool update(uint16_t raw, float& step);
    void reset() { m_lastPosition = kNoPosition; }

    uint32_t index() const { return m_index; }
    double position() const { return m_position; }

private:
    uint32_t m_index;
    int32_t m_lastPosition = kNoPosition;
    double m_position = 0.0;
};

// What a dual-wiper decoder asks of the controller that owns it.
class ERPNoiseToleranceSource {
public:
    // How many wiper counts of movement the model treats as noise.
    virtual uint8_t getNoiseTolerance() const = 0;

protected:
    ~ERPNoiseToleranceSource() = default;
};

class DualByteERPDecoder {
public:
    static constexpr double kNoPosition = -999.0;
    static constexpr uint32_t kDefaultResolution = 400;
    static constexpr int16_t kDefaultWiperHigh = 268;
    static constexpr int16_t kDefaultWiperLow = -7;
    static constexpr uint8_t kDefaultTouchByte = 110;

    DualByteERPDecoder(const ERPNoiseToleranceSource& owner, uint32_t index) : m_owner(owner), m_index(index) {}

    // True with the step (a multiple of 1 / resolution of a turn) when the shaft moved by at least one step.
    bool update(uint8_t a, uint8_t b, float& step);
    // The jitter filter: true when the pair counts as movement and became the accepted pair.
    bool acceptSample(uint8_t a, uint8_t b);
    // Forgets the last position; the next pair only sets it. Turn counter and reported position stay.
    void reset() { m_lastPosition = kNoPosition; }

    // Steps per turn, limited to 1-1000; answers the new step size (1 / resolution).
    double setResolution(uint32_t steps);
    // The wiper value range, including the parts where the wipers saturate.
    void setWiperRange(int16_t high, int16_t low);
    // Touch sensitivity 0-1 (1 most sensitive) as the byte the device takes; true when the byte changed. A value
    // that is not a number changes nothing.
    bool setTouchLevel(float level);
    bool setTouchByte(uint8_t touch);

    uint32_t index() const { return m_index; }
    uint32_t resolution() const { return m_resolution; }
    double stepSize() const { return m_step; }
    uint8_t touchByte() const { return m_touchByte; }
    int16_t wiperHigh() const { return m_wiperHigh; }
    int16_t wiperLow() const { return m_wiperLow; }

private:
    struct Wiper {
        uint8_t last = 0;     // last byte seen
        uint8_t accepted = 0; // byte of the accepted pair
        int32_t direction = 0;
        int32_t acceptedDirection = 0;
    };

    const ERPNoiseToleranceSource& m_owner;
    uint32_t m_index;
    uint32_t m_resolution = kDefaultResolution;
    double m_step = 1.0 / kDefaultResolution;
    int16_t m_wiperHigh = kDefaultWiperHigh;
    int16_t m_wiperLow = kDefaultWiperLow;
    uint8_t m_touchByte = kDefaultTouchByte;
    double m_sampleRate = 100.0;
    uint32_t m_holdLimit = 200; // milliseconds
    double m_lastPosition = kNoPosition;
    int32_t m_turnCounter = 0;
    double m_reportedPosition = 0.0;
    Wiper m_a;
    Wiper m_b;
    uint32_t m_hold = 0; // milliseconds since the last accepted pair
};

} // namespace OV::QHL2
