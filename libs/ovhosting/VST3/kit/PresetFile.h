#pragma once

// VST3 preset images: "VST3", a format version, the class id as 32 characters, the chunk list's position, the
// component's state ("Comp"), the controller's state ("Cont") and the chunk list ("List": count, then per chunk
// its four letters, position and size). All numbers little-endian.

#include "ClassIdText.h"
#include "KitInterfaces.h"

namespace Steinberg::Vst {

class PresetFile {
public:
    // Writes the image of the component's and (when given) the controller's state; false when the component gives
    // no state or the stream refuses a write.
    static bool savePreset(IBStream* stream, const VST3::ClassId& classId, IComponent* component,
                           IEditController* controller);
    // Reads an image made for classId: the component state goes to the component (kNotImplemented counts as
    // accepted) and then to the controller's setComponentState, the controller state to the controller. False for
    // another class id, a damaged image or a refused component state.
    static bool loadPreset(IBStream* stream, const VST3::ClassId& classId, IComponent* component,
                           IEditController* controller);
};

// A VST 2 state image around a raw chunk: "VstW" with its header, then a bank image "CcnK" ... "FBCh" holding the
// chunk (effect id, effect version and current program 0, not bypassed). All numbers big-endian.
class VST2StateWriter {
public:
    static bool write(IBStream* stream, const void* chunk, std::size_t size);
};

} // namespace Steinberg::Vst
