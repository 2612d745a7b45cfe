#pragma once

// One open handle on a framework device, as a caller holds it: the file object, its create, the requests it sent
// and has not seen answered (so that a caller's ended wait, or the handle's end, cancels them), and its cleanup and
// close. The interface sockets and the in-process host both open devices through it.

#include "OV/Drivers/Framework.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace OV::Drivers {

class FileHandle {
public:
    // Creates the file object and runs the device's create; null with the create's status when it fails.
    static std::unique_ptr<FileHandle> open(const std::shared_ptr<FrameworkDevice>& device, const std::string& name,
                                            uint8_t pointerWidth, NTSTATUS& status);
    ~FileHandle();
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    // Sends an I/O control to the device's default queue; completion runs once, on whichever thread completes it.
    RequestPtr submit(uint32_t id, uint32_t code, std::vector<uint8_t> input, uint32_t outputCapacity,
                      Request::Completion completion, std::vector<Platform::OwnedDescriptor> descriptors = {});
    // The caller no longer waits for the request id.
    void cancel(uint32_t id);
    // Cancels what is outstanding, then cleanup and close. Later calls do nothing.
    void close();

    FileObject& fileObject() { return *m_fileObject; }
    size_t outstandingCount() const;

private:
    struct Outstanding {
        std::mutex mutex;
        std::unordered_map<uint32_t, std::weak_ptr<Request>> requests;
    };

    FileHandle(std::shared_ptr<FrameworkDevice> device, std::unique_ptr<FileObject> fileObject);

    std::shared_ptr<FrameworkDevice> m_device;
    std::unique_ptr<FileObject> m_fileObject;
    std::shared_ptr<Outstanding> m_outstanding = std::make_shared<Outstanding>();
    std::atomic<bool> m_closed{false};
};

} // namespace OV::Drivers
