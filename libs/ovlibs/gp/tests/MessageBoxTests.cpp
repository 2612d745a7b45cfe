/*
 * Checks how numeric codes for buttons, default and icon become a platform message box request,
 * and how the answer becomes a code again. The fixture puts a recording provider in the platform's
 * place: showMessageBox reaches it, the request is stored and a preset answer is returned. Most
 * tests go through the show helper, which clears the record and hands back the one request
 * captured.
 */
#include "OV/GP/Init.h"
#include "OV/GP/MessageBox.h"

#include "platform/messagebox/MessageBoxProvider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace OV::GP;
using OV::Platform::MessageBoxAnswer;
using OV::Platform::MessageBoxButton;
using OV::Platform::MessageBoxIcon;
using OV::Platform::MessageBoxRequest;

namespace {

// Records every box and answers as told.
class RecordingProvider final : public OV::Platform::MessageBoxProvider {
public:
    MessageBoxAnswer show(const MessageBoxRequest& request) override {
        requests.push_back(request);
        return answer;
    }
    // Returned for each box until a test changes it; it may also be std::nullopt, which stands for
    // no answer.
    MessageBoxAnswer answer = MessageBoxButton::Ok;
    std::vector<MessageBoxRequest> requests;
};

class MessageBoxTest : public testing::Test {
protected:
    // The count check does not end the test when it fails, so an empty record yields a default
    // request; front() on an empty vector would be undefined.
    MessageBoxRequest show(int buttons, int defaultResult, int icon = 0, const char* title = nullptr,
                           std::string text = "text") {
        m_provider.requests.clear();
        showMessageBox(text.data(), text.size(), buttons, defaultResult, icon, title);
        EXPECT_EQ(m_provider.requests.size(), 1u);
        return m_provider.requests.empty() ? MessageBoxRequest{} : m_provider.requests.front();
    }

    RecordingProvider m_provider;
    // Must stay below the provider it is built from: members are destroyed in reverse order, so
    // the override ends first.
    OV::Platform::MessageBoxProviderOverride m_override{m_provider};
};

using B = MessageBoxButton;

TEST_F(MessageBoxTest, ButtonSetsAndDefaultButton) {
    // The default is given as a result code, not as an index: in set 3 (Yes, No, Cancel) code 1
    // means Cancel, which is index 2. A code whose button is not in the set selects the first
    // button. Sets outside 1 to 5 show Ok alone.
    const struct {
        int buttons;
        int defaultResult;
        std::vector<B> shown;
        size_t defaultButton;
    } cases[] = {
        {0, 7, {B::Ok}, 0},
        {0, 1, {B::Ok}, 0},
        {6, 0, {B::Ok}, 0},
        {-1, 0, {B::Ok}, 0},
        {1, 1, {B::Ok, B::Cancel}, 1},
        {1, 0, {B::Ok, B::Cancel}, 0},
        {1, 7, {B::Ok, B::Cancel}, 0},
        {2, 3, {B::Yes, B::No}, 1},
        {2, 2, {B::Yes, B::No}, 0},
        {2, 1, {B::Yes, B::No}, 0},
        {3, 1, {B::Yes, B::No, B::Cancel}, 2},
        {3, 3, {B::Yes, B::No, B::Cancel}, 1},
        {3, 2, {B::Yes, B::No, B::Cancel}, 0},
        {4, 1, {B::Retry, B::Cancel}, 1},
        {4, 5, {B::Retry, B::Cancel}, 0},
        {5, 5, {B::Abort, B::Retry, B::Ignore}, 1},
        {5, 6, {B::Abort, B::Retry, B::Ignore}, 2},
        {5, 4, {B::Abort, B::Retry, B::Ignore}, 0},
        {5, 0, {B::Abort, B::Retry, B::Ignore}, 0},
    };
    for (const auto& c : cases) {
        const MessageBoxRequest shown = show(c.buttons, c.defaultResult);
        EXPECT_EQ(shown.buttons, c.shown) << c.buttons << "/" << c.defaultResult;
        EXPECT_EQ(shown.defaultButton, c.defaultButton) << c.buttons << "/" << c.defaultResult;
    }
}

TEST_F(MessageBoxTest, Icons) {
    // Codes outside 1 to 4, negative ones included, show no icon.
    const struct {
        int icon;
        MessageBoxIcon shown;
    } cases[] = {
        {1, MessageBoxIcon::Error},       {2, MessageBoxIcon::Warning}, {3, MessageBoxIcon::Question},
        {4, MessageBoxIcon::Information}, {0, MessageBoxIcon::None},    {5, MessageBoxIcon::None},
        {-1, MessageBoxIcon::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(show(0, 7, c.icon).icon, c.shown) << c.icon;
}

TEST_F(MessageBoxTest, ResultCodes) {
    const struct {
        MessageBoxAnswer answer;
        int result;
    } cases[] = {
        {B::Ok, 0},    {B::Cancel, 1}, {B::Yes, 2},    {B::No, 3},
        {B::Abort, 4}, {B::Retry, 5},  {B::Ignore, 6}, {std::nullopt, 0}, // a box that could not be shown
    };
    for (const auto& c : cases) {
        m_provider.answer = c.answer;
        // Each row asks for Yes, No and Cancel, yet answers such as Abort are mapped too: the code
        // depends on the answer alone. A missing answer gives 0, the same as Ok, so a caller
        // cannot tell the two apart.
        EXPECT_EQ(showMessageBox("t", 1, 3, 7, 0, nullptr), c.result);
    }
}

TEST_F(MessageBoxTest, TitleAndText) {
    setVendorName("Orvanta Test Vendor");
    // A null title is replaced by the vendor name current at the time of the call. An empty title
    // is not null and stays empty.
    EXPECT_EQ(show(0, 7, 0, nullptr).title, "Orvanta Test Vendor");
    setVendorName("Orvanta");
    EXPECT_EQ(show(0, 7, 0, nullptr).title, "Orvanta");
    EXPECT_EQ(show(0, 7, 0, "Own title").title, "Own title");
    EXPECT_EQ(show(0, 7, 0, "").title, "");
    // The bytes C3 A9 form one UTF-8 character and stay; FF cannot occur in UTF-8 and is dropped.
    EXPECT_EQ(show(0, 7, 0, "T\xc3\xa9\xff").title, "T\xc3\xa9");

    EXPECT_EQ(show(0, 7, 0, nullptr, "").text, "");
    // C0 is never valid in UTF-8 and is dropped, while the newline and the three-byte character
    // stay. The literal is split because the 'b' would otherwise be read as part of the hex
    // escape.
    EXPECT_EQ(show(0, 7, 0, nullptr,
                   "a\xc0"
                   "b\n\xe2\x82\xac")
                  .text,
              "ab\n\xe2\x82\xac");

    // The length bounds the text; it need not be terminated.
    m_provider.requests.clear();
    // Called directly, because the show helper passes the full size of its text.
    showMessageBox("abcdef", 3, 0, 7, 0, nullptr);
    ASSERT_EQ(m_provider.requests.size(), 1u);
    EXPECT_EQ(m_provider.requests[0].text, "abc");
}

} // namespace
