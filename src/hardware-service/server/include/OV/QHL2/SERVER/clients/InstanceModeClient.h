#pragma once

// The in-service client "Instance": in instance mode it lists the applications connected to the device on the
// device's screen and lets the user pick the one that gets the focus. Its update thread keeps the list and draws
// it (each model derives its own instance page from the thread).

#include "OV/QHL2/SERVER/clients/ControllerServices.h"
#include "OV/QHL2/SERVER/ipc/InternalClient.h"

#include "OV/QHL2/ControllerUpdateThread.h"
#include "OV/QHL2/DisplayList.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace OV::QHL2::SERVER {

class InstanceModeClient : public InternalClient {
public:
    static constexpr uint32_t kOwner = ClientCode::ServiceOwner;
    static constexpr uint32_t kClientCode = ClientCode::InstanceSerial;
    static constexpr uint32_t kType = ClientCode::InstanceType;
    static constexpr const char* kName = "Instance";
    // The notification the server sends 'Inst' clients when its client list changed: 'VNf' 'INST' 'Updt'.
    static constexpr uint32_t kListKey = makeFourCC('I', 'N', 'S', 'T');
    static constexpr uint32_t kListChanged = makeFourCC('U', 'p', 'd', 't');

    class UpdateThread : public ControllerUpdateThread {
    public:
        // The list's marked row when the focus client is not listed: no row compares equal to it.
        static constexpr uint32_t kNoMarkedRow = DisplayList::kCapacity;

        using ListVisitor = std::function<void(const DisplayList& list, std::span<const uint32_t> serials)>;

        explicit UpdateThread(InstanceModeClient& client);
        // Stops the thread.
        ~UpdateThread() override;

        // A button of the instance page: on press, makes the highlighted row's application the focus client and
        // marks its row. The control id is not looked at.
        virtual void selectInstance(uint32_t controlId, bool pressed);
        // Moves the highlight by an encoder value.
        virtual void scrollInstancesBy(float value);
        // Moves the highlight by whole rows.
        virtual void scrollInstancesBySteps(int32_t steps);
        // Called after the list was rebuilt.
        virtual void onListReset() {}

        // Empties the list and fills it with the rows given (names with their client serials, in order), marking
        // the row of markedSerial; then highlights row 0 and asks for a full redraw.
        void resetList(const std::vector<std::pair<uint32_t, std::string>>& rows, uint32_t markedSerial);
        // Calls the visitor with the list under the list's lock.
        void withList(const ListVisitor& visitor) const;
        // Requests a full redraw and wakes the thread.
        void requestRedraw();
        // The rows the page shows at once (5 unless the page sets it); the highlight moves the window by it.
        void setVisibleRows(uint32_t rows);

    protected:
        void onThreadStart() override;
        void handleRequest(uint32_t mask) override;
        // Draws the instance page; the base draws nothing.
        virtual void drawPage(const DisplayList& list, std::span<const uint32_t> serials);

    private:
        InstanceModeClient& m_client;
        mutable std::mutex m_listMutex; // the list changes on the client's thread and is drawn on this one
        DisplayList m_list;
        std::array<uint32_t, DisplayList::kCapacity> m_serials{};
        std::atomic<bool> m_redraw{false};
    };

    // The controller is not owned: the client asks it while it lives and marks no focus row once it is gone (or
    // without one). A model passes its own update thread (its instance page); without one the client makes the
    // base thread.
    explicit InstanceModeClient(std::weak_ptr<InServiceController> controller,
                                std::function<std::unique_ptr<UpdateThread>(InstanceModeClient&)> makeThread = {});
    ~InstanceModeClient() override;

    void handleMessage(Message& message) override;
    // Rebuilds the list and starts showing it.
    virtual void activate();
    // Stops the update thread.
    virtual void deactivate();
    // Asks the server for the device's clients and lists the applications among them, in the order of their
    // serials. Without a way to the server the list stays empty.
    void refreshInstances();

    UpdateThread& updateThread() { return *m_updateThread; }
    bool isConnected() const { return m_connected.load(); }
    bool isDevicePresent() const { return m_devicePresent.load(); }

private:
    const std::weak_ptr<InServiceController> m_controller;
    std::unique_ptr<UpdateThread> m_updateThread;
    std::atomic<bool> m_devicePresent{false};
    std::atomic<bool> m_connected{false};
};

} // namespace OV::QHL2::SERVER
