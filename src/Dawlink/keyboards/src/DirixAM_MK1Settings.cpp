// The A/M keyboard controller's settings requests: the clients read and change the templates and globals as JSON
// texts and make a template active; a client that edits the settings holds the keyboard in MIDI mode.

#include "OV/dawcontrol/hw/plenara_dirix/mk1_AM/DirixAM_MK1.h"

#include "OV/Dawlink/Settings/AMSettingsJson.h"
#include "OV/Dawlink/Settings/SettingsExchange.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/SERVER/focus/FocusControl.h"

namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM {

namespace {

using QHL2::makeCode;

// The most templates a client may ask for.
constexpr uint32_t kMaxTemplateCount = 128;
constexpr std::size_t kPageByteOffset = 28;
// The index is an 8-byte value that follows directly on the page byte, so it is not aligned and
// has to be put together byte by byte.
constexpr std::size_t kTemplateIndexOffset = 29;

// The answer is written into the request itself, over the subject word, and that same word is then
// marked as the reply.
void setWordReply(QHL2::Message& request, uint32_t value) {
    request.setWord(QHL2::WordFrame::kSubjectOffset, value);
    request.setReply(QHL2::WordFrame::kSubjectOffset, QHL2::WordFrame::kWordSize);
}

// The bytes the request holds from the id on.
std::size_t requestEnd(const QHL2::Message& request) {
    // The stated request size counts from the id, and the result is capped at the record size, so
    // a request that claims more bytes than it has is not believed.
    return std::min<std::size_t>(std::size_t(request.requestSize()) + QHL2::Message::kIdOffset, request.recordSize());
}

} // namespace

template <int N> void DirixAM_MK1<N>::ensureMidiMode() {
    // Applying the mode only when it differs spares a mode change on every settings request.
    if (this->focusControl().mode() != QHL2::FourCC::MIDI)
        this->applyMode(QHL2::FourCC::MIDI, true);
}

// Returns true for the settings codes below, even when the request was refused, and false for
// unknown codes. The code that starts or ends editing also returns false after it has been acted
// on.
template <int N> bool DirixAM_MK1<N>::handleSettingsMessage(uint64_t clientId, QHL2::Message& request) {
    const uint32_t code = request.code();
    if (code == makeCode('E', 's', 'A')) {
        if (request.word(QHL2::WordFrame::kSubjectOffset) == QHL2::FourCC::True) {
            // The editor id is set before the mode change and cleared before the one below, so
            // whatever the mode change triggers already sees the new editing state.
            editingClientId.store(clientId);
            this->applyMode(QHL2::FourCC::MIDI, true);
        } else {
            editingClientId.store(0);
            this->applyMode(QHL2::FourCC::App, true);
            saveSettingsIfLoaded();
        }
        return false;
    }
    // This list and the switch below have to match: a code added only to the switch would be
    // turned away here.
    const bool known =
        code == makeCode('E', 'g', 'c') || code == makeCode('E', 'g', 'x') || code == makeCode('E', 'g', 'G') ||
        code == makeCode('E', 'g', 'g') || code == makeCode('E', 'g', 'J') || code == makeCode('E', 'g', 'j') ||
        code == makeCode('E', 's', 'c') || code == makeCode('E', 's', 'x') || code == makeCode('E', 's', 'L') ||
        code == makeCode('E', 's', 'g') || code == makeCode('E', 's', 'j');
    if (!known)
        return false;
    ensureMidiMode();

    std::optional<uint8_t> send; // the page byte of a transfer to run once the lock is let go
    {
        const std::lock_guard lock(settingsMutex);
        const std::optional<uint32_t> index = requestTemplateIndex(request);
        // The word at 16 that 'Esc' and 'Esx' carry; a request too short to hold it changes nothing.
        const bool hasWord = requestEnd(request) >= QHL2::WordFrame::kValueOffset;
        // The cases that use an index rely on this flag alone before they dereference settings and
        // index, so it has to cover all three conditions.
        const bool validIndex = settings && index && *index < settings->templates.size();
        switch (code) {
        case makeCode('E', 'g', 'c'):
            setWordReply(request, settings ? uint32_t(settings->templates.size()) : 0);
            break;
        case makeCode('E', 'g', 'x'):
            // An answer of 0 stands for the first template as well as for no settings or no active
            // template.
            setWordReply(request,
                         settings && settings->activeTemplateIndex ? uint32_t(*settings->activeTemplateIndex) : 0);
            break;
        case makeCode('E', 'g', 'G'):
            // The size is that of the same JSON text the 'Egg' request returns, so both have to be
            // produced by the same function.
            setU32Reply(request, settings ? uint32_t(globalsToJson(settings->globals).size()) : 0);
            break;
        case makeCode('E', 'g', 'g'):
            static_cast<void>(setTextReply(request, settings ? globalsToJson(settings->globals) : std::string()));
            break;
        case makeCode('E', 'g', 'J'):
            setU32Reply(request, validIndex ? uint32_t(templateToJson(settings->templates[*index]).size()) : 0);
            break;
        case makeCode('E', 'g', 'j'):
            static_cast<void>(
                setTextReply(request, validIndex ? templateToJson(settings->templates[*index]) : std::string()));
            break;
        case makeCode('E', 's', 'c'): {
            const uint32_t count = request.word(QHL2::WordFrame::kSubjectOffset);
            if (!hasWord || count > kMaxTemplateCount)
                break; // refused: the settings stay as they are
            if (!settings)
                settings.emplace();
            // Templates below the new count are kept and new ones are default-made. The active
            // index goes back to 0 even if the old one would still fit, and is none for a count of
            // 0.
            settings->templates.resize(count);
            settings->activeTemplateIndex = count > 0 ? boost::optional<uint64_t>(0) : boost::none;
            break;
        }
        case makeCode('E', 's', 'x'):
            if (!settings || !hasWord)
                break;
            // The empty case has to come first, because size() - 1 would wrap around. Otherwise
            // the index is clamped: asking for 9 among 3 templates makes 2 active. Nothing is sent
            // to the device here.
            if (settings->templates.empty())
                settings->activeTemplateIndex = boost::none;
            else
                settings->activeTemplateIndex =
                    std::min<uint64_t>(request.word(QHL2::WordFrame::kSubjectOffset), settings->templates.size() - 1);
            break;
        case makeCode('E', 's', 'L'): {
            // All eight index bytes have to be present, so the request must reach byte 29 + 8 =
            // 37.
            if (!settings || requestEnd(request) < kTemplateIndexOffset + 8)
                break;
            uint64_t chosen = 0;
            // The lowest byte comes first: the bytes 2, 1 and six zeros give 2 + 256 = 258. An
            // index out of range is not clamped, unlike with 'Esx', but ignored.
            for (std::size_t byte = 0; byte < 8; ++byte)
                chosen |= uint64_t(request.byteAt(kTemplateIndexOffset + byte)) << (8 * byte);
            if (chosen < settings->templates.size()) {
                settings->activeTemplateIndex = chosen;
                send = request.byteAt(kPageByteOffset);
            }
            break;
        }
        case makeCode('E', 's', 'g'):
            if (!settings)
                break;
            // The stored globals are replaced only when the text parses, so a malformed text
            // leaves them as they were and triggers no transfer.
            if (boost::optional<cmm::Globals> globals = cmm::globalsFromJson(requestText(request))) {
                settings->globals = std::move(*globals);
                send = 0;
            }
            break;
        case makeCode('E', 's', 'j'):
            if (!validIndex)
                break;
            if (boost::optional<cmm::Template> replaced = cmm::templateFromJson(requestText(request))) {
                settings->templates[*index] = std::move(*replaced);
                // Replacing a template that is not active changes only the stored settings. With
                // no active template the comparison is false as well.
                if (settings->activeTemplateIndex == boost::optional<uint64_t>(*index))
                    send = 0;
            }
            break;
        default:
            break;
        }
    }
    if (send)
        sendActiveTemplate(*send);
    return true;
}

// The definitions live in this source file, so each method called from other translation units has
// to be instantiated here for both values of N.
template bool DirixAM_MK1<2>::handleSettingsMessage(uint64_t, QHL2::Message&);
template bool DirixAM_MK1<3>::handleSettingsMessage(uint64_t, QHL2::Message&);
template void DirixAM_MK1<2>::ensureMidiMode();
template void DirixAM_MK1<3>::ensureMidiMode();

} // namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM
