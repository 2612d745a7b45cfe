#pragma once

// The small modal message dialog that tells of units of one device family in each other's way. Kinds:
//   0  a unit was given another unit number: closes when the family's master reports that unit attached;
//   1  two units of a family of several carry the same device name: closes on any change of the family's units;
//   2  two units of a single-unit family are attached: closes only by the user.
// It shows the kind's title and message in "MultiInstanceRoot" ("Header" with "Title", the flexible "Body" with
// "Message2"), in a window titled with the model's display name, 380 x 130 (kind 0) or 380 x 180 (kinds 1 and 2).
//
// Use: construct on the stack with the kind, the family's master model (not owned) and, for kind 0, the awaited unit;
// run (it returns when the dialog has closed); destroy. run registers the closing callback with the master and
// replaces it by an empty one before it returns. The master calls it from its own threads, possibly from a copy it
// took before the removal: the callback reaches the dialog through a link that run cuts before it returns (under
// the link's lock, so that a call in progress finishes first), and a later call does nothing. Closing from another
// thread only posts the close to the dialog's thread. Everything else runs on the UI thread.

#include "OV/QWL/Dialog.h"

#include <cstdint>
#include <memory>
#include <string>

namespace OV {

class Model;

namespace QWL {
class Bar;
class Label;
class MultilineLabel;
} // namespace QWL

class IMultiInstanceDialog : public QWL::Dialog {
public:
    static constexpr std::uint8_t kNameChanged = 0;
    static constexpr std::uint8_t kNameConflict = 1;
    static constexpr std::uint8_t kTypeConflict = 2;

    IMultiInstanceDialog(std::uint8_t kind, Model* model, std::int32_t unitIndex);
    ~IMultiInstanceDialog() override;

    // Any thread: closes a kind-1 dialog.
    virtual void onInstancesChanged();
    // Any thread: closes a kind-0 dialog when the unit is the awaited one.
    virtual void onInstanceAttached(std::uint32_t unitIndex);
    // Builds, shows modally and returns when the dialog has closed.
    virtual void run();
    // While the dialog has a platform dialog window.
    virtual bool isOpen() const;
    virtual void buildPage();
    // Any thread: ends the platform dialog (posted from other threads).
    virtual void close();

    std::uint8_t getKind() const { return m_kind; }
    // The kind's title and message (empty for a kind outside the three).
    static std::string titleOf(std::uint8_t kind);
    static std::string messageOf(std::uint8_t kind);

private:
    struct Link;
    // Sets the kind's callback with the master: one into the link, or an empty one.
    void registerCallback(const std::shared_ptr<Link>& link);

    std::shared_ptr<QWL::Bar> m_root;
    std::shared_ptr<QWL::Bar> m_body;
    std::shared_ptr<QWL::Label> m_title;
    std::shared_ptr<QWL::MultilineLabel> m_message;
    std::uint8_t m_kind;
    Model* m_model;
    std::int32_t m_unitIndex;
};

} // namespace OV
