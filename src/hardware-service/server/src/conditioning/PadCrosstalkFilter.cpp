/*
 * Sets up the per-frame crosstalk filter: copies the settings and table pointers and derives the
 * high-pass coefficients and section, all before the first compute(), which reads them.
 */
#include "PadCrosstalkFilter.h"

namespace OV::QHL2 {

PadCrosstalkFilter::PadCrosstalkFilter(float sampleRate, const Settings& settings)
    : m_decay(settings.decay), m_power(settings.power), m_crosstalkFactor(settings.crosstalkFactor),
      m_log2Table(PadFilterMath::log2Table().data()), m_exp2Table(PadFilterMath::exp2Table().data()) {
    const PadFilterMath::SectionCoefficients coefficients = PadFilterMath::highPassSection(sampleRate, settings.cutoff);
    m_pole = coefficients.pole;
    m_gain = coefficients.gain;
    m_selected = PadFilterMath::selectedSection(settings.order);
    float frame[kChannels] = {};
    compute(frame, frame);
}

} // namespace OV::QHL2
