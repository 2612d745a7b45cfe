/*
 * Checks the module side of the kit: how a factory is shared, what it reports and how it creates
 * objects, and how the module's folder is found. The factory tests pass kModule and a local slot
 * to providePluginFactory, which returns the factory named in the slot or builds one there. The
 * slot holds no reference; the factory clears it when destroyed, so a slot has to outlive its
 * factory.
 */
#include "dawremote/RemoteModule.h"

#include "cubasekit/HWRemoteBase.h"
#include "cubasekit/IDetector.h"
#include "cubasekit/IPluginBase.h"
#include "cubasekit/KitText.h"

#include <gtest/gtest.h>

namespace OV::DawRemote {
namespace {

using namespace Steinberg;

IRootInterface* createSurface() {
    // The new object's single reference passes to the caller through the root interface.
    return static_cast<IHWRemote*>(newKitObject<HWRemoteBase>());
}

// Stands in as the detector's create function, so the class is registered but making it yields
// null.
IRootInterface* createNothing() {
    return nullptr;
}

const ModuleValues kModule{"Test Series", makeTUID("test.surfaceclas"), makeTUID("test.detectorcla"), &createSurface,
                           &createNothing};

TEST(RemoteModuleTest, TheFactoryIsBuiltOnceAndSharedUntilItsLastReferenceGoes) {
    CPluginFactory* slot = nullptr;
    IPluginFactory* first = providePluginFactory(kModule, slot);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(slot, first);
    EXPECT_EQ(slot->referenceCount(), 1u);
    IPluginFactory* second = providePluginFactory(kModule, slot);
    EXPECT_EQ(second, first);
    // Two calls, two references: the slot itself is not counted, as the count of 1 after the first
    // call shows.
    EXPECT_EQ(slot->referenceCount(), 2u);
    EXPECT_EQ(second->release(), 1u);
    EXPECT_EQ(first->release(), 0u);
    EXPECT_EQ(slot, nullptr); // destroyed: no longer the module's factory
    IPluginFactory* third = providePluginFactory(kModule, slot);
    EXPECT_EQ(slot, third);
    EXPECT_EQ(slot->referenceCount(), 1u);
    third->release();
}

TEST(RemoteModuleTest, TheFactoryNamesTheMakerAndItsTwoClassesInOrder) {
    CPluginFactory* slot = nullptr;
    // Declared after slot, so the factory is released first and can still clear the slot.
    const KitPtr<IPluginFactory> factory = KitPtr<IPluginFactory>::adopt(providePluginFactory(kModule, slot));
    PFactoryInfo info;
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_EQ(textFromBuffer(info.vendor, sizeof(info.vendor)), "Orvanta");
    // A search from position 0 that answers 0 means the text starts with the prefix.
    EXPECT_EQ(std::string(info.email).rfind("mailto:", 0), 0u);
    EXPECT_EQ(info.flags, 16);

    ASSERT_EQ(factory->countClasses(), 2);
    PClassInfo surface;
    PClassInfo detector;
    ASSERT_EQ(factory->getClassInfo(0, &surface), kResultOk);
    ASSERT_EQ(factory->getClassInfo(1, &detector), kResultOk);
    // One past the last index. The failed call must leave the record alone, since detector is
    // compared with the values from index 1 below.
    EXPECT_EQ(factory->getClassInfo(2, &detector), kResultFalse);
    EXPECT_EQ(surface.cid, kModule.surfaceClass);
    EXPECT_EQ(surface.cardinality, 0x7FFFFFFF);
    EXPECT_STREQ(surface.category, "Remote Devices");
    EXPECT_STREQ(surface.name, "Test Series");
    EXPECT_EQ(detector.cid, kModule.detectorClass);
    EXPECT_EQ(detector.cardinality, 1);
    EXPECT_STREQ(detector.category, "Device Detection");
    EXPECT_STREQ(detector.name, "Test Series");

    const KitPtr<IPluginFactory3> third = queryKitInterface<IPluginFactory3>(factory.get());
    ASSERT_TRUE(third);
    PClassInfo2 withVendor;
    ASSERT_EQ(third->getClassInfo2(0, &withVendor), kResultOk);
    EXPECT_STREQ(withVendor.vendor, "Orvanta");
}

TEST(RemoteModuleTest, CreatingAnswersTheObjectOrSaysWhyNot) {
    CPluginFactory* slot = nullptr;
    const KitPtr<IPluginFactory> factory = KitPtr<IPluginFactory>::adopt(providePluginFactory(kModule, slot));
    void* object = nullptr;
    ASSERT_EQ(factory->createInstance(kModule.surfaceClass, IHWRemote::iid, &object), kResultOk);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(static_cast<IHWRemote*>(object)->release(), 0u); // the caller held the only reference
    // object still holds the address of the destroyed surface, so the null check after this call
    // shows that a refusal overwrites it.
    EXPECT_EQ(factory->createInstance(kModule.surfaceClass, IDetector::iid, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);
    // An unregistered id and a registered class whose create function returns null get the same
    // answer.
    EXPECT_EQ(factory->createInstance(makeTUID("no.such.class..."), IHWRemote::iid, &object), kResultFalse);
    EXPECT_EQ(factory->createInstance(kModule.detectorClass, IPluginBase::iid, &object), kResultFalse);
}

TEST(RemoteModuleTest, TheModuleFolderIsThePathUpToItsLastSlash) {
    EXPECT_EQ(moduleFolderOf("/usr/lib/orvanta/PlenaraDirixS-Series.so"), "/usr/lib/orvanta/");
    EXPECT_EQ(moduleFolderOf("/module.so"), "/");
    // Without a slash there is no folder part, and the result is empty rather than "./".
    EXPECT_EQ(moduleFolderOf("module.so"), "");
    // Any address inside the running binary will do. Its real path differs between machines, so
    // only the form of the answer is checked.
    const ModuleLocation location = locateModule(reinterpret_cast<const void*>(&createSurface));
    EXPECT_NE(location.base, nullptr);
    EXPECT_EQ(location.folder.back(), '/');
}

} // namespace
} // namespace OV::DawRemote
