// The HTTP requests against a hostile server (the python3 stand-in on 127.0.0.1): answers too large in every way
// an answer can be stopped only while it is read, and redirects of the configuration download to another host.

#include "AsyncHttpResult.h"
#include "OV/TestSupport/UretStandIn.h"
#include "UretTestSupport.h"

#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ov::uret;
using namespace ov::uret::testing;
using namespace std::chrono_literals;

namespace {

// The (success, text) of one request, waited for.
struct Outcome {
    bool finished = false;
    bool success = false;
    std::string text;
};

Outcome waitFor(const std::shared_ptr<HttpRequest>& request, const std::shared_ptr<AsyncHttpResult>& result) {
    Outcome outcome;
    if (request == nullptr) {
        return outcome;
    }
    outcome.finished = request->waitUntil(std::chrono::steady_clock::now() + 90s);
    outcome.success = result->success();
    outcome.text = result->text();
    return outcome;
}

// A query value: letters and digits as they are, every other byte as %XX.
std::string percentEncoded(const std::string& text) {
    std::string encoded;
    for (const unsigned char c : text) {
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", c);
        encoded += std::isalnum(c) ? std::string(1, static_cast<char>(c)) : std::string(escaped);
    }
    return encoded;
}

HttpCallback into(const std::shared_ptr<AsyncHttpResult>& result) {
    return [result](bool success, const std::string& text) { result->complete(success, text); };
}

class HttpLimits : public UretTest {
protected:
    void SetUp() override {
        UretTest::SetUp();
        if (!m_standIn.started()) {
            GTEST_SKIP() << "the python3 stand-in server did not start";
        }
    }

    StandIn m_standIn;
};

TEST_F(HttpLimits, AnswersPastTheLimitsStopWhileTheyAreReadWhateverTheirFraming) {
    // The stand-in counts what it could send before the client stopped taking it: the limit (1 MiB) and the
    // sockets' buffers, never the 200 MB (or the endless stream) on offer.
    constexpr uint64_t kMostTaken = 32u * 1024 * 1024;
    struct Case {
        const char* path;
        const char* text;
    };
    const Case cases[] = {
        {"/chunked-endless", "HTTP response body too large"},
        {"/huge-length", "HTTP response body too large"},
        {"/huge-chunk", "HTTP response body too large"},
        {"/endless-header", "HTTP response header too large"},
    };
    HttpClient client;
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.path);
        auto result = std::make_shared<AsyncHttpResult>();
        const Outcome outcome =
            waitFor(client.get(m_standIn.url(testCase.path), Redirects::None, into(result)), result);
        ASSERT_TRUE(outcome.finished);
        EXPECT_FALSE(outcome.success);
        EXPECT_EQ(outcome.text, testCase.text);
        const std::optional<uint64_t> sent = m_standIn.waitForSent(testCase.path);
        ASSERT_TRUE(sent) << "the stand-in was still sending";
        EXPECT_LT(*sent, kMostTaken);
    }
    // An upload's answer has the same limit.
    auto result = std::make_shared<AsyncHttpResult>();
    const Outcome posted = waitFor(client.post(m_standIn.url("/chunked-endless"), "ip=1&data=", into(result)), result);
    EXPECT_EQ(posted.text, "HTTP response body too large");
}

TEST_F(HttpLimits, AnAnswerOfExactlyTheLimitArrivesWhole) {
    m_standIn.serveConfiguration(std::string(kMaxResponseBytes, 'x'));
    HttpClient client;
    auto result = std::make_shared<AsyncHttpResult>();
    const Outcome outcome = waitFor(client.get(m_standIn.url("/tracking.cfg"), Redirects::None, into(result)), result);
    EXPECT_TRUE(outcome.success) << outcome.text;
    EXPECT_EQ(outcome.text.size(), kMaxResponseBytes);
}

TEST_F(HttpLimits, TheConfigurationFollowsRedirectsOnlyToItsOwnSchemeHostAndPort) {
    StandIn elsewhere; // another server on another port: another origin
    ASSERT_TRUE(elsewhere.started());
    elsewhere.serveConfiguration(7, elsewhere.url("/status/204"));
    m_standIn.serveConfiguration(3, m_standIn.url("/status/204"));
    const std::string here = m_standIn.url();
    const std::string otherPort = elsewhere.url("/tracking.cfg");
    const std::string otherHost = "http://localhost:" + std::to_string(m_standIn.port()) + "/tracking.cfg";
    const std::string otherScheme = "https://127.0.0.1:" + std::to_string(m_standIn.port()) + "/tracking.cfg";
    struct Case {
        const char* label;
        std::string location; // where the configuration server's tracking.cfg redirects
        std::optional<std::string> stored;
    };
    const std::vector<Case> cases = {
        {"same origin, relative", "/tracking.cfg", "3 " + m_standIn.url("/status/204")},
        {"same origin, absolute", here + "/tracking.cfg", "3 " + m_standIn.url("/status/204")},
        {"another port", otherPort, std::nullopt},
        {"another host name", otherHost, std::nullopt},
        {"another scheme", otherScheme, std::nullopt},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        resetProcessState();
        OV::Platform::Testing::SettingsTestFolder settings;
        // The configuration location is a path on the stand-in that answers 302 to the case's location.
        writeText(kSharedKeyName, "uret-configuration-location",
                  m_standIn.url("/redirect?to=" + percentEncoded(testCase.location) + "&x="));
        auto done = std::make_shared<AsyncHttpResult>();
        ASSERT_TRUE(Tracker::instance().fetchConfiguration([done](bool success) { done->complete(success, ""); }));
        done->wait(60000);
        ASSERT_TRUE(done->isComplete());
        EXPECT_EQ(done->success(), testCase.stored.has_value());
        EXPECT_EQ(readText(kSharedKeyName, "uret-configuration"), testCase.stored);
    }
    EXPECT_TRUE(elsewhere.requests().empty()) << "a refused redirect reached the host it named";
}

TEST_F(HttpLimits, AnUploadFollowsNoRedirectSoNothingReachesTheHostItNames) {
    StandIn elsewhere;
    ASSERT_TRUE(elsewhere.started());
    HttpClient client;
    auto result = std::make_shared<AsyncHttpResult>();
    const std::string to = percentEncoded(elsewhere.url("/status/204"));
    const Outcome outcome =
        waitFor(client.post(m_standIn.url("/redirect?code=307&to=" + to), "ip=1&data=", into(result)), result);
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.text, kStatusNotInRange);
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST_F(HttpLimits, DestroyingTheClientCancelsWhatIsInFlightWithoutItsCallback) {
    auto result = std::make_shared<AsyncHttpResult>();
    std::shared_ptr<HttpRequest> request;
    const auto begun = std::chrono::steady_clock::now();
    {
        HttpClient client;
        request = client.get(m_standIn.url("/hang"), Redirects::None, into(result));
        ASSERT_TRUE(request);
        m_standIn.waitForRequests(1);
    }
    EXPECT_TRUE(request->isFinished());
    EXPECT_FALSE(result->isComplete());
    EXPECT_LT(std::chrono::steady_clock::now() - begun, 20s);
}

// A plain exchange never reads the system's certificate store: that costs more than the whole exchange with a local
// host, and under instrumentation on a loaded machine made every upload take seconds. The store here is a FIFO
// without a writer, so whoever opens it waits there until the test lets it go at the end.
TEST_F(HttpLimits, APlainExchangeNeverReadsTheCertificateStore) {
    const std::filesystem::path store = m_standIn.folder() / "certificates.pem";
    ASSERT_EQ(::mkfifo(store.c_str(), 0600), 0);
    OV::TestSupport::ScopedEnvironment environment;
    environment.set("SSL_CERT_FILE", store.string());
    HttpClient client;
    auto result = std::make_shared<AsyncHttpResult>();
    const std::shared_ptr<HttpRequest> request = client.post(m_standIn.url("/status/204"), "ip=1&data=", into(result));
    ASSERT_TRUE(request);
    const bool finished = request->waitUntil(std::chrono::steady_clock::now() + 30s);
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (!request->isFinished() && std::chrono::steady_clock::now() < end) {
        // A reader waiting in its open gets the end of the file.
        const int writer = ::open(store.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) {
            ::close(writer);
        }
        request->waitUntil(std::chrono::steady_clock::now() + 100ms);
    }
    EXPECT_TRUE(finished) << "the exchange waited for the certificate store";
    EXPECT_TRUE(result->success()) << result->text();
}

} // namespace
