// qwlsheet FILE: prints per rule, in order, "rule <line>", then "  selector <selector and location>" per selector
// chain and "  <name>: <value> (kind <kind>)" per declaration; the sheet's messages go to standard error as they
// come. Exit status 0 when the sheet was read to its end, else 1.
//
// qwlsheet --selector TEXT: prints the selector as understood, with its location, and its specificity; the error
// and exit status 1 when the text is not exactly one selector.

#include "OV/GP/CommandLine.h"
#include "OV/QWL/StyleParser2.h"
#include "OV/QWL/WidgetLibrary.h"

#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>

namespace {

constexpr OV::GP::ProgramUsage kUsage{"qwlsheet", "usage: qwlsheet FILE\n       qwlsheet --selector TEXT\n"};

int showSheet(const std::string& path) {
    OV::QWL::StyleParser2 parser;
    bool reported = false;
    const OV::QWL::ErrorSinkToken sink = OV::QWL::addErrorSink([&reported](const std::string& message) {
        reported = true;
        std::cerr << message << '\n';
    });
    const bool read = parser.parseFile(path);
    OV::QWL::removeErrorSink(sink);
    for (const OV::QWL::StyleParser2::tRule& rule : parser.rules()) {
        std::cout << "rule " << rule.line << '\n';
        for (const OV::QWL::StyleRule& selector : rule.selectors)
            std::cout << "  selector " << selector.describe() << '\n';
        for (const OV::QWL::StyleParser2::tDeclaration& declaration : rule.declarations) {
            std::cout << "  " << declaration.name.view() << ": ";
            OV::QWL::StyleParser2::tDeclaration::print(std::cout, declaration);
            std::cout << " (kind " << declaration.kind << ")\n";
        }
    }
    if (!read && !reported)
        std::cerr << "qwlsheet: cannot read " << path << '\n';
    return read ? 0 : 1;
}

int showSelector(const std::string& text) {
    const OV::QWL::ErrorSinkToken sink =
        OV::QWL::addErrorSink([](const std::string& message) { std::cerr << message << '\n'; });
    try {
        const OV::QWL::StyleRule rule = OV::QWL::StyleParser2::parseSelector(text);
        OV::QWL::removeErrorSink(sink);
        std::cout << rule.describe() << ' ' << rule.specificity() << '\n';
        return 0;
    } catch (const std::runtime_error& error) {
        OV::QWL::removeErrorSink(sink);
        std::cerr << error.what() << '\n';
        return 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (OV::GP::asksForHelp(argc, argv))
        return kUsage.help();
    if (argc == 2 && !OV::GP::isOption(argv[1]))
        return showSheet(argv[1]);
    if (argc == 3 && std::strcmp(argv[1], "--selector") == 0)
        return showSelector(argv[2]);
    if (argc < 2)
        return kUsage.refuse("no FILE");
    if (std::strcmp(argv[1], "--selector") == 0)
        return argc == 2 ? kUsage.refuseMissingValue(argv[1]) : kUsage.refuseArgument(argv[3]);
    return kUsage.refuseArgument(OV::GP::isOption(argv[1]) ? argv[1] : argv[2]);
}
