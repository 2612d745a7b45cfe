// maptool: the default templates and the MIDI of the mapping handlers, from the command line.
//
//   maptool dump  --type BrakkaStudio [--unit N] [--out FILE]       the default template file (standard output
//                                                                    without --out)
//   maptool press --type BrakkaRove --unit 3 --control BtnPlay [--release]
//                                                                    the MIDI bytes a button of the default template
//                                                                    sends, one message a line, in hex
//   maptool types                                                    the device types it knows

#include "OV/GP/CommandLine.h"
#include "OV/QHL2/BrakkaHandlers.h"
#include "OV/QHL2/DevicelessController.h"
#include "OV/QHL2/Message.h"
#include "OV/QHL2/SpindraDirix.h"
#include "OV/QHL2/TemplateCollectionFile.h"
#include "OV/QHL2/TemplateListXml.h"
#include "OV/QHL2/TemplateXml.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace OV::QHL2;

// The device types: a name and how to make its handler (the unit matters only to multi-unit devices). New families
// add a row here.
struct DeviceType {
    // Compared exactly, including case, by findType, and printed as it stands by the types
    // command.
    const char* name;
    // Takes the proxy first and the unit second. main passes a null proxy, so a factory has to
    // cope with one. Most rows ignore the unit; BrakkaRove and the rows built by dirix pass it on.
    std::function<std::unique_ptr<MapHandler>(ControllerBase* proxy, uint8_t unit)> make;
};

// A DJ model's handler for the unit.
auto dirix(Spindra::DirixModel model) {
    // The model is captured by value because the lambda lives on in the table long after this call
    // has returned.
    return [model](ControllerBase* p, uint8_t u) -> std::unique_ptr<MapHandler> {
        return Spindra::makeDirixMapHandler(model, p, u);
    };
}

// The table is built on the first call and stays constant until the program ends, so the pointers
// findType hands out remain valid. Its order is the order in which the types are listed.
const std::vector<DeviceType>& deviceTypes() {
    static const std::vector<DeviceType> types = {
        {"BrakkaMK1", [](ControllerBase* p, uint8_t) { return std::make_unique<BrakkaMK1::MapHandler>(p); }},
        {"BrakkaMK2", [](ControllerBase* p, uint8_t) { return std::make_unique<BrakkaMK2::MapHandler>(p); }},
        {"BrakkaMK3", [](ControllerBase* p, uint8_t) { return std::make_unique<BrakkaMK3::MapHandlerStandard>(p); }},
        {"BrakkaPlus", [](ControllerBase* p, uint8_t) { return std::make_unique<BrakkaMK3::MapHandlerPlus>(p); }},
        {"BrakkaQuillMK1", [](ControllerBase* p, uint8_t) { return std::make_unique<BrakkaQuillMK1::MapHandler>(p); }},
        {"BrakkaQuillMK2", [](ControllerBase* p, uint8_t) { return std::make_unique<BrakkaQuillMK2::MapHandler>(p); }},
        {"BrakkaQuillMK3", [](ControllerBase* p, uint8_t) { return std::make_unique<BrakkaQuillMK3::MapHandler>(p); }},
        {"BrakkaStudio", [](ControllerBase* p, uint8_t) { return std::make_unique<BrakkaStudio::MapHandler>(p); }},
        {"BrakkaRove", [](ControllerBase* p, uint8_t u) { return std::make_unique<BrakkaRove::MapHandler>(p, u); }},
        {"SpindraDirixD2", dirix(Spindra::DirixModel::D2)},
        {"SpindraDirixF1", dirix(Spindra::DirixModel::F1)},
        {"SpindraDirixS2", dirix(Spindra::DirixModel::S2MK1)},
        {"SpindraDirixS2MK2", dirix(Spindra::DirixModel::S2MK2)},
        {"SpindraDirixS4", dirix(Spindra::DirixModel::S4MK1)},
        {"SpindraDirixS4MK2", dirix(Spindra::DirixModel::S4MK2)},
        {"SpindraDirixS5", dirix(Spindra::DirixModel::S5)},
        {"SpindraDirixS8", dirix(Spindra::DirixModel::S8)},
        {"SpindraDirixX1", dirix(Spindra::DirixModel::X1MK1)},
        {"SpindraDirixX1MK2", dirix(Spindra::DirixModel::X1MK2)},
        {"SpindraDirixZ1", dirix(Spindra::DirixModel::Z1)},
        {"SpindraDirixZ2", dirix(Spindra::DirixModel::Z2)},
    };
    return types;
}

// A device proxy that keeps the MIDI words the handler sends and answers nothing else.
class RecordingProxy : public DevicelessController {
public:
    // Answers true so that the handler takes the word as sent.
    bool sendShortMidi(uint32_t word, uint8_t, uint32_t) override {
        words.push_back(word);
        return true;
    }
    bool sendMidiWords(std::span<const uint32_t> sent, uint8_t, uint32_t) override {
        // The span only refers to the caller's words, so they are copied; they join the same list
        // as single words, which keeps the overall order of sending.
        words.insert(words.end(), sent.begin(), sent.end());
        return true;
    }
    // Byte messages are accepted but not kept, so press prints only what was sent as words.
    bool sendMidiBytes(const SysExRecord&, uint8_t, uint32_t) override { return true; }

    // In order of sending. press reads it once the handler has dealt with the event.
    std::vector<uint32_t> words;
};

// Holds the options of all commands together. parse does not check which option belongs to which
// command, so one that the command has no use for is accepted and ignored, such as --release with
// dump.
struct Options {
    std::string command;
    std::string type;
    std::string control;
    std::string out;
    // Wider than the uint8_t that the factories take, so that parse can see 256 and refuse it; the
    // cast in main would otherwise turn it into 0.
    uint32_t unit = 0;
    bool release = false;
};

constexpr OV::GP::ProgramUsage kUsage{"maptool", "usage: maptool dump --type TYPE [--unit N] [--out FILE]\n"
                                                 "       maptool press --type TYPE [--unit N] --control ID [--release]\n"
                                                 "       maptool types\n"};

// The options after the command; nullopt when they were refused (the refusal is said).
std::optional<Options> parse(int argc, char** argv) {
    Options options;
    if (argc < 2) {
        kUsage.refuse("no command");
        return std::nullopt;
    }
    options.command = argv[1];
    // The loop itself steps i by one, so getting past an option's value rests on optionValue
    // moving i. A value left in place would be refused as an unknown argument in the next round.
    for (int i = 2; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--release") {
            options.release = true;
            continue;
        }
        // The name is tested before a value is fetched, so a misspelt option is reported as such
        // and not as one that lacks its value.
        if (argument != "--type" && argument != "--control" && argument != "--out" && argument != "--unit") {
            kUsage.refuseArgument(argument);
            return std::nullopt;
        }
        const char* text = OV::GP::optionValue(argc, argv, i);
        if (text == nullptr) {
            kUsage.refuseMissingValue(argument);
            return std::nullopt;
        }
        if (argument == "--type") {
            options.type = text;
        } else if (argument == "--control") {
            options.control = text;
        } else if (argument == "--out") {
            options.out = text;
        } else {
            const std::string_view digits = text;
            const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), options.unit);
            // All three tests are needed. Text without leading digits, or a number too large for
            // 32 bits, sets ec; "3x" converts to 3 but leaves ptr at the x; "256" converts fully
            // and fails only the range test.
            if (result.ec != std::errc() || result.ptr != digits.data() + digits.size() || options.unit > 255) {
                kUsage.refuse("the unit is a number 0-255");
                return std::nullopt;
            }
        }
    }
    return options;
}

// Gives null for an unknown name and also for the empty one left when --type was not given; main
// tells the two apart in its message.
const DeviceType* findType(const std::string& name) {
    for (const DeviceType& type : deviceTypes())
        if (name == type.name)
            return &type;
    return nullptr;
}

// With a file name, TemplateCollectionFile does the writing. Otherwise the document is built in
// memory here, with the format version on its root and the handler's templates below it, and saved
// to standard output as UTF-8.
int dump(MapHandler& handler, const Options& options) {
    if (!options.out.empty()) {
        if (!TemplateCollectionFile(handler).writeTemplateFile(options.out)) {
            std::cerr << "maptool: could not write " << options.out << "\n";
            return 1;
        }
        return 0;
    }
    pugi::xml_document document;
    pugi::xml_node root = document.append_child(kTemplateRootElement);
    root.append_attribute("version").set_value(kTemplateFormatVersion);
    writeTemplatesXml(handler, root);
    document.save(std::cout, "  ", pugi::format_default, pugi::encoding_utf8);
    // pugixml's save to a stream returns nothing, so the state of the stream is what tells whether
    // it worked.
    return std::cout ? 0 : 1;
}

// Builds an event frame with a single entry: the count, then the button's index as a word, then a
// state byte four bytes further on, 1 for pressed and 0 for released. The message has room for
// exactly one entry, so the count has to stay 1.
Message buttonEvent(uint32_t index, bool pressed) {
    Message message(Codes::ButtonEvents, EventFrame::kEntriesOffset + EventFrame::kButtonEntrySize);
    message.setRequestSize(static_cast<uint32_t>(16 + EventFrame::kButtonEntrySize));
    message.setWord(EventFrame::kCountOffset, 1);
    message.setWord(EventFrame::kEntriesOffset, index);
    message.setByte(EventFrame::kEntriesOffset + 4, pressed ? 1 : 0);
    return message;
}

// Finds the control, checks that it is a button, then feeds the handler an event as if the device
// had sent it and prints the words that reach the proxy. A button that sends nothing prints
// nothing and still gives status 0.
int press(MapHandler& handler, RecordingProxy& proxy, const Options& options) {
    if (options.control.empty())
        return kUsage.refuse("press needs --control");
    // The handler looks on the current pages of its current section: every section is tried in turn, so that the
    // controls of the right deck of a DJ controller are found too.
    Assignment assignment;
    bool found = false;
    // A handler that reports 0 sections still gets one try, with section 0. The loop ends at the
    // first hit and leaves that section current for the event below: with two sections and a
    // control found only in the second, section 0 fails, section 1 succeeds and stays set.
    for (uint32_t section = 0; section < std::max<uint32_t>(handler.getSectionCount(), 1) && !found; ++section) {
        handler.setCurrentSection(section);
        found = handler.getAssignmentCopyById(options.control, assignment);
    }
    if (!found) {
        std::cerr << "maptool: " << options.type << " has no control \"" << options.control << "\"\n";
        return 1;
    }
    // The bits under the mask give the kind of control. Other kinds are turned away because the
    // event built below can only describe a button.
    if ((assignment.controlId & ControlClass::Mask) != ControlClass::Button) {
        std::cerr << "maptool: \"" << options.control << "\" is not a button\n";
        return 1;
    }
    // The handler was made with a null proxy, so the recorder has to be attached before the event
    // for its output to be caught.
    handler.attachController(&proxy, true);
    // The event carries only the lower 28 bits of the id: an id ending in 0000012 below its top
    // four bits goes in as index 0x12.
    handler.onButtonEvents(buttonEvent(assignment.controlId & 0x0FFFFFFFu, !options.release));
    // The first MIDI byte is the lowest one of the word, so 0x007F3C90 prints as "90 3C 7F". Three
    // bytes are printed for each word, and the top byte is left out.
    for (const uint32_t word : proxy.words)
        std::printf("%02X %02X %02X\n", word & 0xFFu, (word >> 8) & 0xFFu, (word >> 16) & 0xFFu);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (OV::GP::asksForHelp(argc, argv))
        return kUsage.help();
    const std::optional<Options> options = parse(argc, argv);
    // parse has already printed the reason, so only the status is left to return.
    if (!options)
        return OV::GP::kUsageExitStatus;
    if (options->command == "types") {
        for (const DeviceType& type : deviceTypes())
            std::cout << type.name << "\n";
        return 0;
    }
    // Checked before the type, so that a misspelt command is named as the mistake even when --type
    // is absent too.
    if (options->command != "dump" && options->command != "press")
        return kUsage.refuseCommand(options->command);
    const DeviceType* type = findType(options->type);
    if (type == nullptr)
        return kUsage.refuse(options->type.empty() ? "no --type" : "unknown type: " + options->type);
    try {
        // Declared before the handler and therefore destroyed after it, since press gives the
        // handler a pointer to this object.
        RecordingProxy proxy;
        // dump works without any device, and press attaches its own proxy. The cast loses nothing,
        // as parse has limited the unit to 255.
        std::unique_ptr<MapHandler> handler = type->make(nullptr, static_cast<uint8_t>(options->unit));
        const int result = options->command == "dump" ? dump(*handler, *options) : press(*handler, proxy, *options);
        // Detaches the proxy while both objects still exist. An exception skips this line, and the
        // order of declaration alone then keeps the proxy alive until the handler is gone.
        handler->setController(nullptr);
        return result;
    } catch (const std::exception& e) {
        std::cerr << "maptool: " << e.what() << "\n";
        return 1;
    }
}
