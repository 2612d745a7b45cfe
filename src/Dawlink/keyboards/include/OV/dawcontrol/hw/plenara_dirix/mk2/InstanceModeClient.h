#pragma once

// The V-OZ2's in-process client "Instance Mode": it holds the keyboard in instance mode. It owns the instance-
// selection page, keeps the list of application instances (the keyboard and groove-box software) that the user can
// give the keyboard to, and hands the keyboard's events of that mode to the page manager. When it gets the focus it
// shows its page and refreshes the list, and when the keyboard's button 36 brought it there the page then announces
// itself; the server's notice that its client list changed refreshes the list too.
//
// Owned by the hardware server through its in-process connection, whose thread delivers its messages; the
// controller that made it must outlive it (its page handle reaches the controller's page manager and handle).

#include "OV/dawcontrol/ClientInstances.h"
#include "OV/dawcontrol/hw/HardwarePageManager.h"

#include "OV/QHL2/SERVER/ipc/InternalClient.h"

#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace OV::dawcontrol::hw::plenara_dirix::mk2 {

class DirixS_MK2;

// The instance predicate: a client of the keyboard software ('OvPD', 'ODPD') or of the groove-box software ('OvB2',
// 'ODB2') whose client number (word 1) is the listed one.
bool isListedInstance(const QHL2::SERVER::ClientProperties& properties, uint32_t clientNumber);
// The list entry of such a client: its number, its name twice, the kind (2 keyboard software, 1 groove-box
// software, 0 otherwise) and the state (1 for the kind word 0, 2 for 1, 0 otherwise).
ClientInstance instanceEntry(const QHL2::SERVER::ClientProperties& properties, uint32_t clientNumber);
// The list as the page shows it, from the entries in the server's order and the names of all the keyboard's
// clients: while a DAW client ("Ableton Live", "Apple Logic Pro", "Steinberg Cubase", "Generic DAW") is there, no
// keyboard-software entry (kind 2); no entry named as one of the agent's own clients; a name that begins with
// "OVPB" shown without its first six characters; ordered by the full client name, byte by byte.
std::vector<ClientInstance> listedInstances(std::vector<ClientInstance> entries,
                                            const std::vector<std::string>& clientNames);

class InstanceModeClient final : public QHL2::SERVER::InternalClient {
public:
    static constexpr uint32_t kOwner = QHL2::ClientCode::ServiceOwner;
    static constexpr uint32_t kClientCode = QHL2::ClientCode::InstanceSerial;
    static constexpr uint32_t kType = QHL2::ClientCode::InstanceType;
    // Bit 2: the client wants the server's client-list updates.
    static constexpr uint32_t kFlags = 4;

    // Adds the instance-selection page.
    explicit InstanceModeClient(DirixS_MK2& controller);
    // The list, then the page (LED 38 off).
    ~InstanceModeClient() override;

    // While this client holds the keyboard (the controller's whileFocused): 'sN', 'wN' and 'eN' entries to the page
    // manager as the MIDI-mapping client does; 'CN' 'true' shows the instance-selection page, refreshes the list and,
    // after button 36, has the page announce itself. One that comes after the keyboard went on to another client is
    // dropped (a late 'CN' 'true' also drops button 36's announcement). 'VNf' 'INST' 'Updt' refreshes the list.
    void handleMessage(QHL2::Message& message) override;

    // Rebuilds the list from the server's clients of the keyboard, takes the controller's application client code
    // and selects its entry when it is listed, else the first entry (an empty list keeps the selection); then hands
    // the list to the instance-selection page. Nothing changes when the server does not give its client count.
    void refreshInstances();
    // The server's count of the keyboard's clients; none (and a trace line) when it does not answer.
    std::optional<uint32_t> numberOfClients();

    // Under the instance lock.
    std::vector<ClientInstance> instances() const;
    std::size_t instanceCount() const;
    int32_t selectedInstanceId() const;
    // The list, the instance under the cursor and the application that last had the keyboard.
    ClientInstances instanceList() const;
    // The cursor to the next / previous entry; false (and no move) at the end of the list or when no entry is under
    // the cursor.
    bool selectNextInstance();
    bool selectPreviousInstance();
    // When an entry is under the cursor: 'Vsu' '@Cln' with its client number to the server (after the instance lock),
    // which gives that instance the keyboard; false when none is.
    bool loadSelectedInstance();

private:
    // The client number and name of the server's client at the index; none when the server does not answer.
    std::optional<std::pair<uint32_t, std::string>> listedClient(uint32_t index);
    // Under the instance lock: the list to publish, and the position of the entry under the cursor.
    ClientInstances listLocked() const;
    std::optional<std::size_t> cursorLocked() const;

    std::list<OwnedPageHandle> m_pageHandles;
    DirixS_MK2& m_controller;
    std::vector<ClientInstance> m_instances;
    int32_t m_selectedInstanceId = -1;
    int32_t m_applicationClientCode = -1;
    mutable std::mutex m_instanceLock;
};

} // namespace OV::dawcontrol::hw::plenara_dirix::mk2
