#pragma once

// The application's accelerator map: keyboard shortcuts (key codes with modifier bits) to menu command ids. The
// window procedure looks key presses up here to turn a shortcut into a menu command.

#include <cstdint>
#include <map>

namespace OV::UIA {

class AcceleratorManagerImpl {
public:
    virtual ~AcceleratorManagerImpl() = default;
    virtual void add(uint32_t keyCode, int32_t commandId) = 0;
    virtual void clear() = 0;
    // The command of the key code; 0 when none.
    virtual int32_t lookup(uint32_t keyCode) const = 0;
};

class AcceleratorManagerImplMap final : public AcceleratorManagerImpl {
public:
    void add(uint32_t keyCode, int32_t commandId) override;
    void clear() override;
    // The exact code first, then the code without bits 17 to 23 (the keypad bit among them), so a keypad key
    // finds the shortcut of its main key.
    int32_t lookup(uint32_t keyCode) const override;

private:
    std::map<uint32_t, int32_t> m_commands;
};

} // namespace OV::UIA
