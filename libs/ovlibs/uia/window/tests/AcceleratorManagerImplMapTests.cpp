/*
 * Checks that a shortcut map finds a command by its exact key code first, then by the code without
 * bits 17 to 23, and gives 0 when neither has an entry.
 */
#include "OV/UIA/AcceleratorManagerImplMap.h"

#include <gtest/gtest.h>

namespace OV::UIA {
namespace {

constexpr uint32_t kCtrl = 0x20000000;
constexpr uint32_t kShift = 0x10000000;
constexpr uint32_t kKeypad = 0x00800000;
// Bit 16 marks this code and lies below the bits that lookup may drop, so a function key does not
// turn into a plain key.
constexpr uint32_t kF1 = 0x10001;

TEST(AcceleratorManagerImplMapTests, LookupFindsExactCodeThenTheMainKeyOfAVariant) {
    AcceleratorManagerImplMap map;
    map.add(kCtrl | 'S', 10);
    map.add(kCtrl | '7', 20);
    map.add(kCtrl | kKeypad | '8', 30);
    map.add(kCtrl | '8', 31);
    map.add(kF1, 40);

    struct Case {
        const char* what;
        uint32_t keyCode;
        int32_t command;
    };
    for (const Case& c : {
             // For the keypad 7, 0x20800037 has no entry; without bit 23 it is 0x20000037, which
             // gives 20. The keypad 8 has its own entry and gives 30, not 31.
             Case{"exact", kCtrl | 'S', 10},
             Case{"keypad key finds the main key", kCtrl | kKeypad | '7', 20},
             Case{"exact keypad entry wins over the main key", kCtrl | kKeypad | '8', 30},
             Case{"main key keeps its own entry", kCtrl | '8', 31},
             Case{"any of bits 17 to 23 falls back", kCtrl | 0x00020000 | 'S', 10},
             Case{"function key", kF1, 40},
             Case{"modifiers are never dropped", 'S', 0},
             Case{"an extra modifier is another shortcut", kCtrl | kShift | 'S', 0},
             Case{"unknown key", kCtrl | 'Q', 0},
         }) {
        EXPECT_EQ(map.lookup(c.keyCode), c.command) << c.what;
    }
}

TEST(AcceleratorManagerImplMapTests, ClearForgetsEveryShortcut) {
    AcceleratorManagerImplMap map;
    AcceleratorManagerImpl& accelerators = map;
    accelerators.add(kCtrl | 'L', 7);
    accelerators.clear();
    EXPECT_EQ(accelerators.lookup(kCtrl | 'L'), 0);
    accelerators.add(kCtrl | 'L', 8);
    // The fallback also has to find an entry added after clear.
    EXPECT_EQ(accelerators.lookup(kCtrl | kKeypad | 'L'), 8);
}

} // namespace
} // namespace OV::UIA
