// The interface identities of the VST3 interfaces this host and its test modules use (the base interfaces' are in
// the interface headers' own coreiids.cpp).

#include "KitInterfaces.h"

namespace Steinberg {
DEF_CLASS_IID(IPlugView)
DEF_CLASS_IID(IPlugFrame)
DEF_CLASS_IID(IPluginCompatibility)
namespace Vst {
DEF_CLASS_IID(IAttributeList)
DEF_CLASS_IID(IAudioProcessor)
DEF_CLASS_IID(IComponent)
DEF_CLASS_IID(IComponentHandler)
DEF_CLASS_IID(IConnectionPoint)
DEF_CLASS_IID(IEditController)
DEF_CLASS_IID(IEventList)
DEF_CLASS_IID(IHostApplication)
DEF_CLASS_IID(IMessage)
DEF_CLASS_IID(IMidiMapping)
DEF_CLASS_IID(IParamValueQueue)
DEF_CLASS_IID(IParameterChanges)
DEF_CLASS_IID(IProgramListData)
DEF_CLASS_IID(IUnitData)
DEF_CLASS_IID(IUnitHandler)
DEF_CLASS_IID(IUnitInfo)
} // namespace Vst
} // namespace Steinberg

namespace ods {
DEF_CLASS_IID(IODS1Host)
DEF_CLASS_IID(IODS1Plugin)
} // namespace ods
