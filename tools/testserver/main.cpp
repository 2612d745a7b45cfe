// ovipc_testserver serve [--port NAME] [--protocol N]
//     Runs a test hardware server on the pipe folder of $OV_PIPE_DIR until SIGTERM or SIGINT.
// ovipc_testserver call [--port NAME]
//     One 'SgV' one-shot call to the port; exit status 0 when it was answered, 1 when the socket was reached but
//     no answer came (refused), 3 when this user cannot reach the socket at all.

#include "OV/TestSupport/TestHardwareServer.h"
#include "platform/pipes/PipeFolder.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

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
    // Connecting to a socket takes write rights on it and search rights on the folders above it; access() answers
    // for the real user, the one this program runs as.
    const auto socket = OV::Platform::pipeSocketPath(OV::Platform::findPipeFolder(port), port);
    if (!socket || ::access(socket->c_str(), W_OK) != 0) {
        std::fprintf(stderr, "ovipc_testserver: cannot reach the socket of port %s\n", port.c_str());
        return IPCTesting::kCallPortUnreachable;
    }
    Message query(Codes::ServiceVersion);
    query.setReply(VersionFrame::kServiceVersionOffset, VersionFrame::kReplySize);
    return Message::sendToNamedPort(query, port) ? IPCTesting::kCallAnswered : IPCTesting::kCallRefused;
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
