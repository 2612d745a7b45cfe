/*
 * Gives a client one open handle on a device and carries its control requests to the driver.
 * Opening runs a create request through the driver, submitting registers each request under the
 * caller's id, and closing cancels what is left before cleanup and close are routed. The table of
 * outstanding requests is shared with their completions, which may run on other threads, so its
 * mutex is never held while a request is cancelled or completed.
 */
#include "OV/Drivers/FileHandle.h"

#include "OV/Drivers/Device.h"

namespace OV::Drivers {

std::unique_ptr<FileHandle> FileHandle::open(const std::shared_ptr<FrameworkDevice>& device, const std::string& name,
                                             uint8_t pointerWidth, NTSTATUS& status) {
    auto fileObject = std::make_unique<FileObject>(*device, name, pointerWidth, device->fileObjectAttributes());
    auto create = std::make_shared<Request>(0, std::vector<uint8_t>{}, 0, fileObject.get(), nullptr);
    Routing::fileCreate(*device, create, *fileObject);
    // The create request must be completed before fileCreate returns; one left pending counts as a
    // failure. On failure no handle exists, so neither cleanup nor close is routed.
    status = create->isCompleted() ? create->status() : NtStatus::kUnsuccessful;
    if (!ntSuccess(status)) {
        return nullptr;
    }
    return std::unique_ptr<FileHandle>(new FileHandle(device, std::move(fileObject)));
}

FileHandle::FileHandle(std::shared_ptr<FrameworkDevice> device, std::unique_ptr<FileObject> fileObject)
    : m_device(std::move(device)), m_fileObject(std::move(fileObject)) {}

FileHandle::~FileHandle() {
    close();
}

RequestPtr FileHandle::submit(uint32_t id, uint32_t code, std::vector<uint8_t> input, uint32_t outputCapacity,
                              Request::Completion completion, std::vector<Platform::OwnedDescriptor> descriptors) {
    // The completion holds the table weakly, so a request that ends after the handle is gone skips
    // the erase and still calls the caller's completion.
    std::weak_ptr<Outstanding> outstanding = m_outstanding;
    auto request = std::make_shared<Request>(code, std::move(input), outputCapacity, m_fileObject.get(),
                                             [outstanding, id, completion = std::move(completion)](Request& done) {
                                                 if (auto table = outstanding.lock()) {
                                                     std::lock_guard lock(table->mutex);
                                                     table->requests.erase(id);
                                                 }
                                                 if (completion) {
                                                     completion(done);
                                                 }
                                             });
    request->attachDescriptors(std::move(descriptors));
    if (m_closed) {
        request->complete(NtStatus::kInvalidHandle);
        return request;
    }
    {
        std::lock_guard lock(m_outstanding->mutex);
        // Registered before the driver sees the request, which may complete inside ioControl;
        // adding it later would leave an entry nobody erases. Ids must differ among outstanding
        // requests, as a repeated one replaces the earlier entry.
        m_outstanding->requests[id] = request;
    }
    if (outputCapacity > kMaxOutputCapacity) {
        // Not a buffer any caller can have: refused before the driver sees it.
        request->complete(NtStatus::kInsufficientResources);
        return request;
    }
    Routing::ioControl(*m_device, request);
    return request;
}

void FileHandle::cancel(uint32_t id) {
    RequestPtr request;
    {
        std::lock_guard lock(m_outstanding->mutex);
        const auto found = m_outstanding->requests.find(id);
        if (found != m_outstanding->requests.end()) {
            request = found->second.lock();
        }
    }
    // Cancelled outside the lock: cancelling can complete the request at once, and its completion
    // locks the same mutex.
    if (request) {
        request->cancel();
    }
}

void FileHandle::close() {
    // Only the first call goes on, so the destructor may follow an explicit close.
    if (m_closed.exchange(true)) {
        return;
    }
    // Strong references are gathered first, because each cancel may erase its own entry from the
    // map being walked.
    std::vector<RequestPtr> pending;
    {
        std::lock_guard lock(m_outstanding->mutex);
        for (auto& [id, weak] : m_outstanding->requests) {
            if (auto request = weak.lock()) {
                pending.push_back(std::move(request));
            }
        }
    }
    for (const RequestPtr& request : pending) {
        request->cancel();
    }
    Routing::fileCleanup(*m_fileObject);
    Routing::fileClose(*m_fileObject);
}

size_t FileHandle::outstandingCount() const {
    std::lock_guard lock(m_outstanding->mutex);
    return m_outstanding->requests.size();
}

} // namespace OV::Drivers
