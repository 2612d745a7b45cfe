// ovipc_testserver serve [--port NAME] [--protocol N]
//     Runs a test hardware server on the pipe folder of $OV_PIPE_DIR until SIGTERM or SIGINT.
// ovipc_testserver call [--port NAME]
//     One 'SgV' one-shot call to the port; exit status 0 when it was answered, 1 otherwise.

#include "TestHardwareServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace OV::QHL2;

namespace {

int serve(const IPCTesting::TestServerOptions& options) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr); // before any thread starts, so that sigwait takes them

    IPCTesting::TestHardwareServer server(options);
    if (!server.start()) {
        std::fprintf(stderr, "ovipc_testserver: cannot create port %s\n", options.mainPortName.c_str());
        return 1;
    }
    int signal = 0;
    sigwait(&signals, &signal);
    server.stop();
    return 0;
}

int call(const std::string& port) {
    Message query(Codes::ServiceVersion);
    query.setReply(VersionFrame::kServiceVersionOffset, VersionFrame::kReplySize);
    return Message::sendToNamedPort(query, port) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ovipc_testserver serve|call [--port NAME] [--protocol N]\n");
        return 2;
    }
    IPCTesting::TestServerOptions options;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--port") == 0) {
            options.mainPortName = argv[i + 1];
        } else if (std::strcmp(argv[i], "--protocol") == 0) {
            options.protocol = uint32_t(std::atoi(argv[i + 1]));
        }
    }
    const std::string mode = argv[1];
    if (mode == "serve") {
        return serve(options);
    }
    if (mode == "call") {
        return call(options.mainPortName);
    }
    return 2;
}
