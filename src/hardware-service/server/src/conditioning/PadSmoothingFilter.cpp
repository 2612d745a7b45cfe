#include "PadSmoothingFilter.h"

namespace OV::QHL2 {

PadSmoothingFilter::PadSmoothingFilter(float sampleRate, const Settings& settings) {
    const PadFilterMath::SectionCoefficients coefficients = PadFilterMath::lowPassSection(sampleRate, settings.cutoff);
    m_pole = coefficients.pole;
    m_gain = coefficients.gain;
    m_selected = PadFilterMath::selectedSection(settings.order);
    float frame[kChannels] = {};
    compute(frame, frame);
}

} // namespace OV::QHL2
