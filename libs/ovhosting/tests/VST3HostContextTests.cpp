// The VST3 host context, messages and attribute lists as a plug-in sees them: names, created objects, attribute
// kinds and texts, interface answers and the integration standard's host requests.

#include "OV/HOSTING/EditorBase.h"
#include "VST3HostContext.h"

#include <gtest/gtest.h>

#include <cstring>

namespace OV::HOSTING {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Takes over the reference that a new object starts with, without adding one, so the object is
// freed when the last IPtr lets go.
template <class Object> IPtr<Object> make(Object* object) {
    return owned(object);
}

// Builds a context with no parts behind it: every callback answers null. The last one also counts
// its calls through editorFetches, which is captured as a pointer, so the counter must outlive the
// context.
IPtr<VST3HostContext> context(std::string name, int* editorFetches = nullptr) {
    VST3HostCallbacks callbacks{[] { return nullptr; }, [] { return nullptr; }, [] { return nullptr; },
                                [editorFetches]() -> EditorBase* {
                                    if (editorFetches != nullptr)
                                        ++*editorFetches;
                                    return nullptr;
                                }};
    return make(new VST3HostContext(std::move(name), std::move(callbacks)));
}

TEST(VST3HostContext, TheHostNameIsItsFirst127Bytes) {
    String128 name;
    // The filler makes a missing terminator visible: String128 has room for 127 characters and the
    // zero, and the comparison would run on into '#' if the zero were not written.
    std::fill(std::begin(name), std::end(name), char16('#'));
    EXPECT_EQ(context("")->getName(name), kResultFalse);
    ASSERT_EQ(context(std::string(200, 'a'))->getName(name), kResultOk);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name)), std::u16string(127, u'a'));
    // A character that the cut would split is left out whole.
    ASSERT_EQ(context(std::string(126, 'a') + "\xC3\xA9")->getName(name), kResultOk);
    // The text has 126 + 2 = 128 bytes, so a cut at 127 falls inside the two-byte character.
    // Dropping it whole leaves 126 characters.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name)), std::u16string(126, u'a'));
    // The limit counts UTF-8 bytes but the result is UTF-16: these 7 bytes become 6 characters.
    ASSERT_EQ(context("Host \xC3\xA9")->getName(name), kResultOk);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name)), u"Host \u00E9");
    // The byte FF cannot occur in UTF-8, so the whole name is refused rather than shortened to its
    // valid part. An empty name is refused as well.
    EXPECT_EQ(context("bad \xFF")->getName(name), kResultFalse);
}

TEST(VST3HostContext, CreatesMessagesAndAttributeListsOnlyForMatchingIds) {
    auto host = context("OV");
    TUID message, list;
    std::memcpy(message, IMessage::iid.toTUID(), sizeof(TUID));
    std::memcpy(list, IAttributeList::iid.toTUID(), sizeof(TUID));
    // Starts as a non-null pointer on purpose, so that the null found after the refused call
    // proves that createInstance cleared it.
    void* object = &object;
    // Class id and interface id must name the same kind of object; a message asked for as an
    // attribute list is refused.
    EXPECT_EQ(host->createInstance(message, list, &object), kResultFalse);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(host->createInstance(message, message, &object), kResultOk);
    // The created object arrives with one reference that belongs to the caller; owned() takes it
    // over without adding another.
    auto created = owned(static_cast<IMessage*>(object));
    EXPECT_STREQ(created->getMessageID(), "");
    created->setMessageID("hello");
    EXPECT_STREQ(created->getMessageID(), "hello");
    // A null id is stored as an empty text, so readers of getMessageID() get a string they can
    // compare and not a null pointer.
    created->setMessageID(nullptr);
    EXPECT_STREQ(created->getMessageID(), "");
    // Both calls must give the same list, otherwise a value set through one call would be missing
    // in the next. The message keeps the list, and nothing is released here.
    EXPECT_EQ(created->getAttributes(), created->getAttributes());
    ASSERT_EQ(host->createInstance(list, list, &object), kResultOk);
    // The temporary IPtr exists only to release the new list at the end of this statement.
    owned(static_cast<IAttributeList*>(object));

    void* answer = nullptr;
    EXPECT_EQ(created->queryInterface(IAttributeList::iid, &answer), kNoInterface);
    EXPECT_EQ(answer, nullptr);
    for (const FUID* iid :
         {&IUnitHandler::iid, &IComponentHandler::iid, &IHostApplication::iid, &ods::IODS1Host::iid, &FUnknown::iid}) {
        ASSERT_EQ(host->queryInterface(iid->toTUID(), &answer), kResultOk);
        // A successful query adds a reference, which has to be given back before the pointer is
        // overwritten by the next query.
        static_cast<FUnknown*>(answer)->release();
    }
    EXPECT_EQ(host->queryInterface(IPlugView::iid, &answer), kNoInterface);
    EXPECT_TRUE(host->isTypeOf("VST3HostContext", false));
    // The second argument asks for base classes too: FObject matches only with it, while the
    // class's own name matches without it.
    EXPECT_TRUE(host->isTypeOf("FObject", true));
    EXPECT_FALSE(host->isTypeOf("FObject", false));
}

TEST(VST3HostAttributeList, ValuesKeepTheirKindAndTexts) {
    auto list = make(new VST3HostAttributeList);
    int64 number = 0;
    double real = 0;
    EXPECT_EQ(list->getInt("absent", number), kResultFalse);
    ASSERT_EQ(list->setInt("n", 5), kResultOk);
    ASSERT_EQ(list->setInt("n", 7), kResultOk);
    ASSERT_EQ(list->getInt("n", number), kResultOk);
    EXPECT_EQ(number, 7) << "only the second value stays";
    EXPECT_EQ(list->getFloat("n", real), kResultFalse) << "another kind answers as an absent id";
    // Setting an id again replaces the kind along with the value: "n" held the integer 7 and now
    // answers only as a float.
    ASSERT_EQ(list->setFloat("n", 2.5), kResultOk);
    EXPECT_EQ(list->getInt("n", number), kResultFalse);
    ASSERT_EQ(list->getFloat("n", real), kResultOk);
    EXPECT_EQ(real, 2.5);

    ASSERT_EQ(list->setString("s", reinterpret_cast<const TChar*>(u"abcdef")), kResultOk);
    TChar text[8];
    std::fill(std::begin(text), std::end(text), TChar('#'));
    ASSERT_EQ(list->getString("s", text, 8), kResultOk);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text)), u"abc") << "8 bytes: 3 characters and a zero";
    // The size is in bytes while the array holds 16 of them, so index 4 is the first character
    // beyond the limit and must still be the filler.
    EXPECT_EQ(text[4], TChar('#')) << "nothing past the 8 bytes";
    // All 16 bytes are offered now, and "abcdef" with its zero needs 14, so nothing is cut.
    ASSERT_EQ(list->getString("s", text, sizeof text), kResultOk);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text)), u"abcdef");
    EXPECT_EQ(list->getString("n", text, sizeof text), kResultFalse);

    const std::uint8_t bytes[] = {1, 2, 3};
    ASSERT_EQ(list->setBinary("b", bytes, 3), kResultOk);
    const void* data = nullptr;
    // Starts at 99 to show that getBinary writes the size itself; the failed call further down
    // must set it to 0, so a caller cannot read stale data with an old size.
    uint32 size = 99;
    ASSERT_EQ(list->getBinary("b", data, size), kResultOk);
    ASSERT_EQ(size, 3u);
    EXPECT_EQ(std::memcmp(data, bytes, 3), 0);
    EXPECT_EQ(list->getBinary("s", data, size), kResultFalse);
    EXPECT_EQ(size, 0u);
}

TEST(VST3HostContext, OnlyQDRequestsReachTheEditor) {
    int fetches = 0;
    auto host = context("OV", &fetches);
    // The upper 16 bits decide. 0x4F56 is not the QD prefix 0x5144, so the answer is 0 and the
    // editor is not even fetched.
    EXPECT_EQ(host->odsHostRequest(std::int32_t(0x4F560001), 0, nullptr), 0);
    EXPECT_EQ(fetches, 0);
    // The prefix matches, so the editor callback runs once; the answer is 1 although that callback
    // returns null.
    EXPECT_EQ(host->odsHostRequest(std::int32_t(0x51440006), 1, nullptr), 1);
    EXPECT_EQ(fetches, 1);
    // Without parts the handlers refuse or skip.
    EXPECT_EQ(host->beginEdit(1), kResultFalse);
    EXPECT_EQ(host->performEdit(1, 0.5), kResultFalse);
    EXPECT_EQ(host->restartComponent(0x30), kResultFalse);
    // Unlike the edit and restart calls above, a unit selection with nobody to tell counts as
    // done.
    EXPECT_EQ(host->notifyUnitSelection(0), kResultOk);
}

} // namespace
} // namespace OV::HOSTING
