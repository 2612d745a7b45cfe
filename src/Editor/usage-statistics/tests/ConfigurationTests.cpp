/*
 * Exercises the upload configuration from text to settings and back, and the waiting side of an
 * HTTP result. Text is parsed into a configuration that already holds values, storeIfNewer writes
 * it to the product key as "version url", and loadCached and current read it again. The fixture
 * names the product key first, so that cached() looks at the same value these calls use. The
 * AsyncHttpResult test needs no settings and runs without the fixture.
 */
#include "AsyncHttpResult.h"
#include "Configuration.h"
#include "HttpRequests.h"
#include "UretTestSupport.h"

using namespace ov::uret;
using namespace ov::uret::testing;

namespace {

class ConfigurationTest : public UretTest {
protected:
    void SetUp() override {
        UretTest::SetUp();
        setProductKeyName(kProduct);
    }
    std::optional<std::string> cached() { return readText(kProduct, "uret-configuration"); }
};

TEST_F(ConfigurationTest, ParseTakesTheTwoOptionsAndNothingFromAFaultyFile) {
    struct Case {
        const char* label;
        std::string text;
        const char* url; // expected serviceUrl after parsing into {"old", "", 3}
        uint32_t version;
    };
    // Parsing is all or nothing: the extra-option row has a valid version 12 and URL before
    // "Token", yet "old" and 3 remain. A merely absent option keeps its previous value, so "URL
    // only" still has version 3. The binary row passes its length of 7 because its leading zero
    // byte would otherwise end the string at once.
    const std::vector<Case> cases = {
        {"both options, comments", "# comment\nVersion = 12\nTrackingServiceURL=https://a.example/t\n",
         "https://a.example/t", 12},
        {"URL only", "TrackingServiceURL=http://b.example\n", "http://b.example", 3},
        {"an extra option", "Version=12\nTrackingServiceURL=https://a.example\nToken=abc\n", "old", 3},
        {"a section header", "[main]\nVersion=12\n", "old", 3},
        {"a bad version", "Version=twelve\nTrackingServiceURL=https://a.example\n", "old", 3},
        {"garbage", "this is not a configuration\n", "old", 3},
        {"binary", std::string("\x00\xff\x13=\x80\n\x01", 7), "old", 3},
        {"empty", "", "old", 3},
    };
    for (const auto& testCase : cases) {
        // Made anew for each row, since parse changes it in place and a leftover would hide a
        // missing update.
        Configuration config{"old", "", 3};
        Configuration::parse(testCase.text, config);
        EXPECT_EQ(config.serviceUrl, testCase.url) << testCase.label;
        EXPECT_EQ(config.version, testCase.version) << testCase.label;
    }
}

TEST_F(ConfigurationTest, StoreIfNewerKeepsAHigherCachedVersion) {
    EXPECT_EQ(Configuration::current().serviceUrl, "nothing");
    EXPECT_EQ(Configuration::current().version, 0u);
    EXPECT_EQ(Configuration::current().token, defaultProjectToken());

    Configuration::storeIfNewer({"https://first.example/track", "", 12});
    EXPECT_EQ(cached(), "12 https://first.example/track");

    struct Case {
        uint32_t version;
        const char* url;
        const char* expected;
    };
    // The rows build on each other: 11 is below the cached 12 and changes nothing, an equal 12
    // replaces the URL, and 13 replaces both.
    for (const Case& testCase : {Case{11, "https://older.example", "12 https://first.example/track"},
                                 Case{12, "https://same.example", "12 https://same.example"},
                                 Case{13, "https://newer.example", "13 https://newer.example"}}) {
        Configuration::storeIfNewer({testCase.url, "", testCase.version});
        EXPECT_EQ(cached(), testCase.expected) << testCase.version;
    }
    const Configuration current = Configuration::current();
    EXPECT_EQ(current.serviceUrl, "https://newer.example");
    EXPECT_EQ(current.version, 13u);
}

TEST_F(ConfigurationTest, OnlyAnAbsoluteHttpUrlWithAHostIsStored) {
    // An unparsable download leaves the URL empty; it must not replace a version-0 cache.
    writeText(kProduct, "uret-configuration", "0 https://kept.example");
    // Version 5 is above the cached 0, so the version check alone would let each of these through;
    // only the URL can be the reason for refusal.
    for (const char* url : {"", "nothing", "ftp://host.example/x", "https://with blank.example", "http://",
                            "file:///etc/passwd", "https://a.example/\nsecond", "/relative/path"}) {
        Configuration::storeIfNewer({url, "", 5});
        EXPECT_EQ(cached(), "0 https://kept.example") << url;
    }
    EXPECT_TRUE(isUsableUrl("HTTP://127.0.0.1:8080/status/204"));
}

TEST_F(ConfigurationTest, LoadCachedReadsVersionThenOneWord) {
    struct Case {
        const char* stored;
        const char* url;
        uint32_t version;
    };
    // A lone "7" sets the version and leaves the URL. With "abc" the version becomes 0, not the
    // initial 1, and the URL after it is not taken. A third word is dropped.
    for (const Case& testCase :
         {Case{"7 https://x.example/a", "https://x.example/a", 7}, Case{"7", "unchanged", 7},
          Case{"abc https://y.example", "unchanged", 0}, Case{"9 https://z.example extra", "https://z.example", 9}}) {
        writeText(kProduct, "uret-configuration", testCase.stored);
        Configuration config{"unchanged", "", 1};
        // True even for the rows that yield no URL, so the result alone does not tell a caller
        // that serviceUrl was set.
        EXPECT_TRUE(Configuration::loadCached(config)) << testCase.stored;
        EXPECT_EQ(config.serviceUrl, testCase.url) << testCase.stored;
        EXPECT_EQ(config.version, testCase.version) << testCase.stored;
        EXPECT_EQ(config.token, defaultProjectToken());
    }
}

TEST_F(ConfigurationTest, TokensAndLocationAreSettingsWithBuildDefaults) {
    EXPECT_EQ(defaultProjectToken().size(), 32u);
    EXPECT_EQ(secondProjectToken().size(), 32u);
    EXPECT_NE(defaultProjectToken(), secondProjectToken());
    writeText(kSharedKeyName, "uret-project-token", "shared-token");
    EXPECT_EQ(defaultProjectToken(), "shared-token");
    // Written after the shared token was checked, to show that the product key takes precedence
    // over it.
    writeText(kProduct, "uret-project-token", "product-token");
    writeText(kSharedKeyName, "uret-configuration-location", "http://127.0.0.1:1");
    EXPECT_EQ(defaultProjectToken(), "product-token");
    EXPECT_EQ(configurationLocation(), "http://127.0.0.1:1");
}

TEST(AsyncHttpResult, WaitEndsAtCompletionOrTimeout) {
    AsyncHttpResult early;
    early.complete(true, "body");
    EXPECT_TRUE(early.wait(1));
    EXPECT_EQ(early.text(), "body");

    AsyncHttpResult zero;
    zero.complete(true, "body");
    // A zero timeout fails even though the result is already complete, and text() then gives the
    // timeout message instead of "body".
    EXPECT_FALSE(zero.wait(0));
    EXPECT_EQ(zero.text(), "Timeout expired");

    AsyncHttpResult never;
    EXPECT_FALSE(never.wait(20));
    EXPECT_EQ(never.text(), "Timeout expired");

    AsyncHttpResult later;
    std::thread completer([&later] { later.complete(false, "HTTP status code not in 2xx range"); });
    // False here comes from the reported failure, not from the timeout; isComplete() and the text
    // below tell the two apart.
    EXPECT_FALSE(later.wait(60000));
    completer.join();
    EXPECT_TRUE(later.isComplete());
    EXPECT_EQ(later.text(), "HTTP status code not in 2xx range");
}

} // namespace
