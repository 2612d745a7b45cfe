#pragma once

// The grammar of the style-sheet language as a recursive-descent parser over the bytes of one sheet, with the parse
// actions that build rules, declarations and selector chains and hand them to the owning StyleParser2.
//
// Each rule is a member function over a position in [m_begin, m_end). A rule that does not match answers false and
// leaves the position where it was (a quiet failure: ordered choices, options, repetitions and lists go on). An
// expectation point that does not match throws ExpectationFailure with its position and the name it reports; five
// rules catch such failures, report them, skip to their synchronisation byte and then either count as matched
// (attribute selector, selector, declaration) or parse again from there (style, style sheet). A style that fails
// even after its skip leaves the position behind the skip, so what follows reads on from there.
//
// Actions are never undone: a line end counted, a name stored or a value built stays when an enclosing choice or
// list later gives the input back. White space that is read twice on purpose is read the second time without
// counting its lines (quietWhiteSpace). A grammar serves one parse of one text.

#include "OV/QWL/StyleParser2.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace OV::QWL {

class StyleGrammar {
public:
    using Position = const char*;
    using tPropertyValue = StyleParser2::tPropertyValue;

    StyleGrammar(StyleParser2& parser, std::string sourceName);
    StyleGrammar(const StyleGrammar&) = delete;
    StyleGrammar& operator=(const StyleGrammar&) = delete;

    // Runs the start rule over the text; true when it matched and consumed everything (always, after recovery).
    bool parse(std::string_view text);

    // The words that an expectation failure of the named element reports after "Expecting ".
    static std::string_view expectationWords(std::string_view name);

private:
    struct ExpectationFailure {
        Position where;
        std::string_view what;
    };

    // --- line ends, comments, white space, punctuation ---
    bool lineEnd(Position& p) const;
    bool endOfLine(Position& p);
    bool lineComment(Position& p) const;
    bool blockComment(Position& p, bool counting);
    bool whiteSpace(Position& p);
    bool quietWhiteSpace(Position& p);
    bool whiteSpaceOf(Position& p, bool counting);
    bool comma(Position& p);
    bool semicolon(Position& p);
    bool openParenthesis(Position& p);
    bool closeParenthesis(Position& p);
    bool literal(Position& p, char c) const;
    bool literal(Position& p, std::string_view text) const;
    bool literalAnyCase(Position& p, std::string_view lowerCase) const;
    void expect(bool matched, Position where, std::string_view what) const;

    // --- names ---
    bool identifier(Position& p, std::string& out) const;
    void identifierTail(Position& p, std::string& out) const;
    bool constIdentifier(Position& p, std::string& out) const;
    bool typeName(Position& p, std::string& out) const;
    bool templateArgument(Position& p, std::string& out);

    // --- values ---
    bool quotedString(Position& p, std::string& out) const;
    bool url(Position& p, std::string& out);
    bool integerValue(Position& p, std::int32_t& out);
    bool optionalUnit(Position& p) const;
    std::int32_t unitAt(Position p) const;
    bool numericProperty(Position& p, tPropertyValue& out);
    bool colorComponents(Position& p, bool withAlpha, std::uint32_t& colour);
    bool rgbColor(Position& p, std::string_view keyword, bool withAlpha, std::uint32_t& colour);
    bool hexColor(Position& p, std::uint32_t& colour) const;
    bool color(Position& p, std::uint32_t& colour);
    bool property(Position& p, tPropertyValue& out);

    // --- declarations and blocks ---
    bool declaration(Position& p);
    bool properties(Position& p);
    bool style(Position& p);

    // --- selectors ---
    bool typeSelector(Position& p);
    std::int32_t attributeOperator(Position& p) const;
    bool attribute(Position& p, StyleParser2::tAttrSelector& out);
    bool attributeSelector(Position& p);
    bool stateSelector(Position& p);
    bool simpleSelector(Position& p);
    bool childRelation(Position& p);
    bool descendantRelation(Position& p);
    bool selectorRelations(Position& p, bool& childRelation);
    bool selector(Position& p);
    bool selectors(Position& p);

    // --- statements ---
    bool defineBody(Position& p, StyleParser2::tConstant& out);
    bool constant(Position& p);
    bool import(Position& p);
    bool atDeclaration(Position& p);
    bool statement(Position& p);
    bool stylesheet(Position& p);

    // --- actions ---
    void countLines(std::uint32_t count);
    void addAttributeCondition(const StyleParser2::tAttrSelector& condition);
    void addStateCondition(const StyleParser2::tStateSelector& condition);
    void completeSimpleSelector();
    void buildStyleRule();
    void completeDeclaration();
    void completeRule();
    std::uint32_t makeColor(std::uint32_t count, const std::array<std::uint32_t, 4>& components, bool withAlpha);
    void setStateFlag(StyleRule& rule, const StyleParser2::tStateSelector& condition) const;

    // --- errors ---
    void reportError(const std::string& text);
    void reportExpectationFailure(std::string_view what);
    // Moves the position to the failure, reports it and skips to the first synchronisation byte outside comments,
    // past it when consume is set, else onto it; to the end of the text when there is none.
    void onError(Position& p, const ExpectationFailure& failure, char synchronisation, bool consume);

    bool atEnd(Position p) const { return p >= m_end; }

    StyleParser2& m_parser;
    std::uint32_t m_line = 1;
    std::string m_sourceName;
    GP::InternedString m_internedSourceName;
    StyleParser2::tSimpleSelector m_currentSimpleSelector;
    std::vector<StyleParser2::tSimpleSelector> m_pendingSimpleSelectors;
    std::string m_propertyName;
    tPropertyValue m_propertyValue;
    StyleParser2::tRule m_currentRule;

    Position m_begin = nullptr;
    Position m_end = nullptr;
};

} // namespace OV::QWL
