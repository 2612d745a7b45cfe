#pragma once

// Parsing style sheets in tests: the messages that reach the error sinks during one parse, and a short text form
// of the parsed rules that a table row can state in one line.

#include "OV/QWL/StyleParser2.h"
#include "OV/QWL/Widget.h"
#include "OV/QWL/WidgetLibrary.h"

#include <memory>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace OV::QWL::Testing {

// Collects every library message while it lives.
class CollectedMessages {
public:
    CollectedMessages()
        : m_token(addErrorSink([this](const std::string& message) { m_messages.push_back(message); })) {}
    ~CollectedMessages() { removeErrorSink(m_token); }
    CollectedMessages(const CollectedMessages&) = delete;
    CollectedMessages& operator=(const CollectedMessages&) = delete;
    const std::vector<std::string>& messages() const { return m_messages; }

private:
    std::vector<std::string> m_messages;
    ErrorSinkToken m_token;
};

// The message of a grammar error at a line in a sheet read from a string.
inline std::string stringSheetError(int line, const std::string& text) {
    return "Stylesheet error: :" + std::to_string(line) + " - PARSER ERROR at line " + std::to_string(line) + ": " +
           text;
}
inline std::string expecting(int line, const std::string& words) {
    return stringSheetError(line, "Expecting " + words);
}

// The selector of a rule as describe() writes it, without the location.
inline std::string selectorText(const StyleRule& rule) {
    const std::string described = rule.describe();
    return described.substr(0, described.size() - rule.location().size() - 2);
}

// "name=printed" with the stored alternative as a suffix (":r" real, ":u" colour, ":i" integer, ":b" bool, ":t"
// text) and the kind when it is not the one the printed form implies.
inline std::string declarationText(const StyleParser2::tDeclaration& declaration) {
    static const char* const alternatives[] = {"r", "u", "i", "b", "t", "f", "p", "l"};
    std::ostringstream out;
    out << declaration.name.view() << '=';
    StyleParser2::tDeclaration::print(out, declaration);
    out << ':' << alternatives[declaration.value.index()] << declaration.kind;
    return out.str();
}

// "L<line> <selector>,<selector> {<declaration> <declaration>}" per rule, rules separated by " | ".
inline std::string rulesText(const std::vector<StyleParser2::tRule>& rules) {
    std::string text;
    for (const StyleParser2::tRule& rule : rules) {
        if (!text.empty())
            text += " | ";
        text += "L" + std::to_string(rule.line) + " ";
        for (std::size_t i = 0; i < rule.selectors.size(); ++i)
            text += (i ? "," : "") + selectorText(rule.selectors[i]);
        text += " {";
        for (std::size_t i = 0; i < rule.declarations.size(); ++i)
            text += (i ? " " : "") + declarationText(rule.declarations[i]);
        text += "}";
    }
    return text;
}

struct ParsedSheet {
    bool result = false;
    std::vector<std::string> messages;
    std::string rules;
};

inline ParsedSheet parseSheet(std::string_view text) {
    CollectedMessages collected;
    StyleParser2 parser;
    ParsedSheet parsed;
    parsed.result = parser.processString(text);
    parsed.messages = collected.messages();
    parsed.rules = rulesText(parser.rules());
    return parsed;
}

// A widget whose type name is given at construction, so that type selectors can be tried on any name.
class NamedWidget : public WidgetTemplate<NamedWidget> {
public:
    explicit NamedWidget(const std::string& typeName) : m_typeName(GP::InternedString::fromString(typeName)) {}
    GP::InternedString getTypeName() const override { return m_typeName; }
    bool isDormant() const override { return dormant; }

    static std::shared_ptr<NamedWidget> make(const std::string& typeName, const char* style = nullptr) {
        auto widget = std::make_shared<NamedWidget>(typeName);
        widget->init(style);
        return widget;
    }
    // Adds a new child of the type under the id and answers it.
    NamedWidget* add(const std::string& typeName, const std::string& id, const char* style = nullptr) {
        return addChild(make(typeName, style), id);
    }

    bool dormant = false;

private:
    GP::InternedString m_typeName;
};

} // namespace OV::QWL::Testing
