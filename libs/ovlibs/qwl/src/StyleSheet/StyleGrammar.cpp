/*
 * Reads style sheet text by recursive descent and hands rules, constants and imports to a
 * StyleParser2. A rule method works on a copy of the position and moves the caller's only on a
 * match, so the next alternative can start from the same place. Past the point where a construct
 * is certain, expect throws; attributeSelector, declaration, selector, style and stylesheet catch
 * that, report it and skip to a synchronisation character. Selectors and declarations gather in
 * members as they are read, and giving up a position does not undo them. Line ends are counted
 * while reading, so look-ahead must use the quiet variants.
 */
#include "StyleGrammar.h"

#include "StyleNumbers.h"

#include "OV/QWL/Widget.h"

#include <fmt/format.h>

#include <cstring>
#include <utility>

namespace OV::QWL {

namespace {

GP::InternedString internStyleText(std::string_view text) {
    return GP::InternedString::fromText(text.data(), text.size());
}

// Compares plain ASCII ranges, so the result does not depend on the locale and bytes of multi-byte
// characters are not letters.
bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isIdentifierStart(char c) {
    return c == '_' || isLetter(c);
}

// Digits and "-" may follow but not start a name: "a-1" is one identifier, "1a" is none.
bool isIdentifierTail(char c) {
    return isLetter(c) || isDigit(c) || c == '_' || c == '-';
}

// Names of failed elements whose messages use other words.
struct ExpectationWords {
    std::string_view name;
    std::string_view words;
};
// A name missing from this table is reported as it stands. A missing "{" reads "Expecting selector
// relation operator or {", a missing ")" just "Expecting )".
constexpr ExpectationWords kExpectationNames[] = {
    {"eoi", "statement, whitespace or eoi"},
    {"{", "selector relation operator or {"},
    {"}", "} or ;"},
    {"Attribute", "attribute declaration"},
    {"QuotedString", "string"},
};

} // namespace

// The interned name is made from the member because the parameter has been moved from. Members are
// initialised in declaration order, so m_sourceName has to be declared before
// m_internedSourceName.
StyleGrammar::StyleGrammar(StyleParser2& parser, std::string sourceName)
    : m_parser(parser), m_sourceName(std::move(sourceName)), m_internedSourceName(internStyleText(m_sourceName)) {}

// Positions are pointers into the text, which must stay alive during the call. The line count and
// the half-built rule are not reset here, so a second text on the same object would continue from
// them.
bool StyleGrammar::parse(std::string_view text) {
    m_begin = text.data();
    m_end = m_begin + text.size();
    Position p = m_begin;
    return stylesheet(p) && p == m_end;
}

std::string_view StyleGrammar::expectationWords(std::string_view name) {
    for (const ExpectationWords& entry : kExpectationNames) {
        if (entry.name == name)
            return entry.words;
    }
    return name;
}

// --- line ends, comments, white space, punctuation ---

bool StyleGrammar::lineEnd(Position& p) const {
    if (atEnd(p))
        return false;
    if (*p == '\r') {
        // "\r\n" is one line end, a lone "\r" is one too, and "\n\r" makes two.
        p += (p + 1 < m_end && p[1] == '\n') ? 2 : 1;
        return true;
    }
    if (*p == '\n') {
        ++p;
        return true;
    }
    return false;
}

bool StyleGrammar::endOfLine(Position& p) {
    if (!lineEnd(p))
        return false;
    countLines(1);
    return true;
}

bool StyleGrammar::lineComment(Position& p) const {
    if (!(p + 1 < m_end && p[0] == '/' && p[1] == '/'))
        return false;
    // Stops in front of the line end, so that the white space loop reads and counts it.
    Position q = p + 2;
    while (q < m_end && *q != '\r' && *q != '\n')
        ++q;
    p = q;
    return true;
}

// With counting off the comment is skipped for look-ahead only; the same text is read again later
// by a counting call.
bool StyleGrammar::blockComment(Position& p, bool counting) {
    if (!(p + 1 < m_end && p[0] == '/' && p[1] == '*'))
        return false;
    std::uint32_t lines = 0;
    for (Position q = p + 2; q < m_end;) {
        const char c = *q;
        if (c == '*' && q + 1 < m_end && q[1] == '/') {
            if (counting)
                countLines(lines);
            p = q + 2;
            return true;
        }
        if (c == '\r' || c == '\n') {
            ++lines;
            // Moves one or two bytes, so "\r\n" inside a comment adds one line and not two.
            lineEnd(q);
        } else {
            ++q;
        }
    }
    // Without its "*/" this is no comment; the line ends inside were read all the same and stay counted.
    if (counting)
        countLines(lines);
    return false;
}

bool StyleGrammar::whiteSpaceOf(Position& p, bool counting) {
    const Position start = p;
    while (p < m_end) {
        const char c = *p;
        if (c == ' ' || c == '\t') {
            ++p;
        } else if (c == '/') {
            // A "/" that opens no comment ends the white space and stays unread.
            if (!lineComment(p) && !blockComment(p, counting))
                break;
        } else if (c == '\r' || c == '\n') {
            if (counting)
                endOfLine(p);
            else
                lineEnd(p);
        } else {
            break;
        }
    }
    // True only if something was consumed. The loop in stylesheet relies on this: a true result
    // without progress would keep it running forever.
    return p != start;
}

bool StyleGrammar::whiteSpace(Position& p) {
    return whiteSpaceOf(p, true);
}

bool StyleGrammar::quietWhiteSpace(Position& p) {
    return whiteSpaceOf(p, false);
}

bool StyleGrammar::comma(Position& p) {
    if (!literal(p, ','))
        return false;
    whiteSpace(p);
    return true;
}

bool StyleGrammar::semicolon(Position& p) {
    if (!literal(p, ';'))
        return false;
    whiteSpace(p);
    return true;
}

bool StyleGrammar::openParenthesis(Position& p) {
    if (!literal(p, '('))
        return false;
    whiteSpace(p);
    return true;
}

// Unlike the other punctuation it takes the white space before itself and leaves what follows to
// the caller.
bool StyleGrammar::closeParenthesis(Position& p) {
    Position q = p;
    whiteSpace(q);
    if (!literal(q, ')'))
        return false;
    p = q;
    return true;
}

bool StyleGrammar::literal(Position& p, char c) const {
    if (atEnd(p) || *p != c)
        return false;
    ++p;
    return true;
}

bool StyleGrammar::literal(Position& p, std::string_view text) const {
    // The length is tested first, so memcmp never reads beyond the end of the text.
    if (static_cast<std::size_t>(m_end - p) < text.size() || std::memcmp(p, text.data(), text.size()) != 0)
        return false;
    p += text.size();
    return true;
}

// Only the sheet's text is folded, and only for A to Z; the word passed in must already be lower
// case.
bool StyleGrammar::literalAnyCase(Position& p, std::string_view lowerCase) const {
    if (static_cast<std::size_t>(m_end - p) < lowerCase.size())
        return false;
    for (std::size_t i = 0; i < lowerCase.size(); ++i) {
        const char c = p[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != lowerCase[i])
            return false;
    }
    p += lowerCase.size();
    return true;
}

// Callers pass the same position to the matching call and as the place of failure. As a failed
// match leaves that position alone, the order in which the arguments are evaluated does not
// matter. The text in what is only viewed, so it has to outlive the exception; string literals do.
void StyleGrammar::expect(bool matched, Position where, std::string_view what) const {
    if (!matched)
        throw ExpectationFailure{where, what};
}

// --- names ---

bool StyleGrammar::identifier(Position& p, std::string& out) const {
    if (atEnd(p) || !isIdentifierStart(*p))
        return false;
    Position q = p + 1;
    while (q < m_end && isIdentifierTail(*q))
        ++q;
    out.assign(p, q);
    p = q;
    return true;
}

// Never fails: after "." or "#" the name may start with a digit, as in "#1st", or be empty.
void StyleGrammar::identifierTail(Position& p, std::string& out) const {
    Position q = p;
    while (q < m_end && isIdentifierTail(*q))
        ++q;
    out.assign(p, q);
    p = q;
}

bool StyleGrammar::constIdentifier(Position& p, std::string& out) const {
    Position q = p;
    if (!literal(q, '$'))
        return false;
    // A "$" can only open a constant, so a missing name is an error here and not a mismatch. The
    // name is stored without the "$".
    expect(identifier(q, out), q, "Identifier");
    p = q;
    return true;
}

bool StyleGrammar::typeName(Position& p, std::string& out) const {
    if (literal(p, '*')) {
        out = "*";
        return true;
    }
    return identifier(p, out);
}

// White space is allowed inside the angle brackets but not before "<", because typeSelector calls
// this right after the name.
bool StyleGrammar::templateArgument(Position& p, std::string& out) {
    Position q = p;
    if (!literal(q, '<'))
        return false;
    whiteSpace(q);
    expect(identifier(q, out), q, "Identifier");
    whiteSpace(q);
    expect(literal(q, '>'), q, ">");
    p = q;
    return true;
}

// --- values ---

bool StyleGrammar::quotedString(Position& p, std::string& out) const {
    if (atEnd(p) || (*p != '\'' && *p != '"'))
        return false;
    const char quote = *p;
    Position q = p + 1;
    const Position start = q;
    // There are no escapes: a backslash is an ordinary character, and the other kind of quote may
    // appear inside. A line end before the closing quote is an error.
    while (q < m_end && *q != quote && *q != '\r' && *q != '\n')
        ++q;
    out.assign(start, q);
    expect(literal(q, quote), q, quote == '\'' ? std::string_view("'") : std::string_view("\""));
    p = q;
    return true;
}

bool StyleGrammar::url(Position& p, std::string& out) {
    Position q = p;
    if (!literalAnyCase(q, "url"))
        return false;
    whiteSpace(q);
    expect(openParenthesis(q), q, "(");
    expect(quotedString(q, out), q, "QuotedString");
    expect(closeParenthesis(q), q, ")");
    p = q;
    return true;
}

// Looks without moving. Numbers without a recognised unit get the kind kNumber, and "px" must be
// in lower case.
std::int32_t StyleGrammar::unitAt(Position p) const {
    if (p + 1 < m_end && p[0] == 'p' && p[1] == 'x')
        return Property::kPixels;
    if (p < m_end && *p == '%')
        return Property::kPercent;
    return Property::kNumber;
}

bool StyleGrammar::optionalUnit(Position& p) const {
    switch (unitAt(p)) {
    case Property::kPixels:
        p += 2;
        return true;
    case Property::kPercent:
        p += 1;
        return true;
    default:
        return false;
    }
}

bool StyleGrammar::integerValue(Position& p, std::int32_t& out) {
    // Only a number that is the whole value is an integer: after it may come white space or comments, a unit,
    // white space or comments again, and then the end of the declaration or block.
    Position look = p;
    // "12px;" is an integer. For "12.5;" reading stops at "." and the value is left to readReal. A
    // number at the very end of the text, with neither ";" nor "}" behind it, is also read as a
    // real.
    std::int32_t value = 0;
    if (!StyleNumbers::readInt32(look, m_end, value))
        return false;
    quietWhiteSpace(look);
    optionalUnit(look);
    quietWhiteSpace(look);
    if (atEnd(look) || (*look != ';' && *look != '}'))
        return false;
    // Read again on the caller's position, which thereby moves past the number only. The white
    // space and unit seen in look-ahead are left for numericProperty, which counts the lines.
    StyleNumbers::readInt32(p, m_end, out);
    return true;
}

bool StyleGrammar::numericProperty(Position& p, tPropertyValue& out) {
    Position q = p;
    std::int32_t integer = 0;
    float real = 0.0f;
    // If this fails, q has not moved, so readReal starts at the first character of the number
    // again.
    const bool isInteger = integerValue(q, integer);
    if (!isInteger && !StyleNumbers::readReal(q, m_end, real))
        return false;
    // A unit may be set off by white space: "12 px" gives the same value and kind as "12px".
    whiteSpace(q);
    const std::int32_t unit = unitAt(q);
    optionalUnit(q);
    out.value = isInteger ? StyleParser2::tValue(integer) : StyleParser2::tValue(real);
    out.kind = unit;
    p = q;
    return true;
}

bool StyleGrammar::colorComponents(Position& p, bool withAlpha, std::uint32_t& colour) {
    Position q = p;
    std::array<std::uint32_t, 4> components{};
    std::uint32_t count = 0;
    const auto record = [&](std::uint32_t value) {
        // Surplus components are dropped and the count stops at 5, so six components still differ
        // from both 3 and 4 and the array is not overrun.
        if (count < components.size())
            components[count] = value;
        if (count < 5) // only whether the count is right matters
            ++count;
    };
    std::uint32_t value = 0;
    if (!StyleNumbers::readUint32(q, m_end, value))
        return false;
    record(value);
    whiteSpace(q);
    for (;;) {
        const Position save = q;
        if (!comma(q))
            break;
        if (!StyleNumbers::readUint32(q, m_end, value)) {
            // Goes back in front of the comma, so a trailing one, as in "rgb(1, 2, 3,)", makes the
            // caller miss its ")" there.
            q = save;
            break;
        }
        record(value);
        whiteSpace(q);
    }
    // A wrong number of components is still a match: makeColor reports it and the colour becomes
    // 0.
    colour = makeColor(count, components, withAlpha);
    p = q;
    return true;
}

bool StyleGrammar::rgbColor(Position& p, std::string_view keyword, bool withAlpha, std::uint32_t& colour) {
    Position q = p;
    if (!literalAnyCase(q, keyword))
        return false;
    whiteSpace(q);
    expect(openParenthesis(q), q, "(");
    expect(colorComponents(q, withAlpha, colour), q, "unnamed-rule");
    expect(closeParenthesis(q), q, ")");
    p = q;
    return true;
}

bool StyleGrammar::hexColor(Position& p, std::uint32_t& colour) const {
    Position q = p;
    if (!literal(q, '#'))
        return false;
    std::uint32_t value = 0;
    expect(StyleNumbers::readHex32(q, m_end, value), q, "unsigned-integer");
    // Hex colours are opaque. The top byte of the number is replaced: 0x80FF0000 becomes
    // 0xFFFF0000, and 0xFFF becomes 0xFF000FFF, as there is no three-digit short form.
    colour = 0xFF000000u | (value & 0x00FFFFFFu);
    p = q;
    return true;
}

bool StyleGrammar::color(Position& p, std::uint32_t& colour) {
    // "rgba" first: "rgb" is its prefix.
    return rgbColor(p, "rgba", true, colour) || rgbColor(p, "rgb", false, colour) || hexColor(p, colour);
}

bool StyleGrammar::property(Position& p, tPropertyValue& out) {
    // The order decides ambiguous values: what starts like a number is a number, "true" and "false" are bools even
    // as the start of a longer word, and words starting with url, rgb or rgba open a url or a colour.
    if (numericProperty(p, out))
        return true;
    if (literal(p, "true")) {
        out = {true, Property::kBool};
        return true;
    }
    if (literal(p, "false")) {
        out = {false, Property::kBool};
        return true;
    }
    std::string text;
    if (url(p, text)) {
        out = {std::move(text), Property::kUrl};
        return true;
    }
    std::uint32_t colour = 0;
    if (color(p, colour)) {
        out = {colour, Property::kColor};
        return true;
    }
    if (constIdentifier(p, text)) {
        // Resolved at once while reading, so the constant has to be known to the parser by this
        // point. The line is passed for messages.
        out = m_parser.resolveConstant(text, static_cast<std::int32_t>(m_line));
        return true;
    }
    // Has to come last, since "true", "url" and "rgb" would pass as identifiers too.
    if (identifier(p, text)) {
        out = {std::move(text), Property::kIdentifier};
        return true;
    }
    return false;
}

// --- declarations and blocks ---

bool StyleGrammar::declaration(Position& p) {
    try {
        Position q = p;
        std::string name;
        if (!identifier(q, name))
            return false;
        // Stored before the value is read, so the name survives a failure further on. In "{ a: 1;
        // width: ; }" the value of width is missing, and completeDeclaration records the integer 0
        // it left behind after a.
        m_propertyName = std::move(name);
        whiteSpace(q);
        expect(literal(q, ':'), q, ":");
        whiteSpace(q);
        tPropertyValue value;
        expect(property(q, value), q, "sequence");
        m_propertyValue = std::move(value);
        whiteSpace(q);
        p = q;
        return true;
    } catch (const ExpectationFailure& failure) {
        // The rest of the block is lost; the declaration counts as read, with the value stored last.
        onError(p, failure, '}', false);
        return true;
    }
}

bool StyleGrammar::properties(Position& p) {
    Position q = p;
    if (!declaration(q))
        return false;
    completeDeclaration();
    for (;;) {
        const Position save = q;
        if (!semicolon(q))
            break;
        if (!declaration(q)) {
            // Steps back to the ";" so that style can take it as the closing one.
            q = save;
            break;
        }
        completeDeclaration();
    }
    p = q;
    return true;
}

bool StyleGrammar::style(Position& p) {
    for (;;) {
        try {
            // After a recovery p lies behind the skipped block, and the next attempt starts there.
            Position q = p;
            if (!selectors(q))
                return false;
            whiteSpace(q);
            expect(literal(q, '{'), q, "{");
            whiteSpace(q);
            // The result is ignored because an empty block is allowed; completeRule later drops a
            // rule without declarations.
            properties(q);
            // Optional, and just one: in "a: 1;;" the second ";" stands where "}" is expected.
            literal(q, ';');
            // The white space after a last ";" was read (and counted) by the list separator already.
            quietWhiteSpace(q);
            expect(literal(q, '}'), q, "}");
            p = q;
            return true;
        } catch (const ExpectationFailure& failure) {
            // Skip past the next "}" and read a style again from there; what was collected joins the next rule.
            onError(p, failure, '}', true);
        }
    }
}

// --- selectors ---

bool StyleGrammar::typeSelector(Position& p) {
    Position q = p;
    std::string type;
    // A type or "*" is required in each simple selector: "*#Id" can be read, "#Id" alone cannot.
    if (!typeName(q, type))
        return false;
    std::string argument;
    const bool hasArgument = templateArgument(q, argument);
    m_currentSimpleSelector.type = std::move(type);
    if (hasArgument)
        m_currentSimpleSelector.typeArgument = std::move(argument);
    p = q;
    return true;
}

// Returns 0 if there is no operator, which attribute treats as an error, so none of the rules
// returned here may have the value 0.
std::int32_t StyleGrammar::attributeOperator(Position& p) const {
    if (p + 1 < m_end && p[1] == '=') {
        switch (p[0]) {
        case '^':
            p += 2;
            return AttibuteSelector::kBeginsWith;
        case '$':
            p += 2;
            return AttibuteSelector::kEndsWith;
        case '*':
            p += 2;
            return AttibuteSelector::kContains;
        case '!':
            p += 2;
            return AttibuteSelector::kDiffers;
        default:
            break;
        }
    }
    if (literal(p, '='))
        return AttibuteSelector::kEquals;
    return 0;
}

bool StyleGrammar::attribute(Position& p, StyleParser2::tAttrSelector& out) {
    Position q = p;
    std::string name;
    if (!identifier(q, name))
        return false;
    const std::int32_t rule = attributeOperator(q);
    expect(rule != 0, q, "unnamed-rule");
    std::string value;
    // The value is a bare identifier, not a quoted string, and no white space may stand around the
    // operator.
    expect(identifier(q, value), q, "Identifier");
    out.attribute = internStyleText(name);
    out.rule = static_cast<AttibuteSelector::eRule>(rule);
    out.value = std::move(value);
    p = q;
    return true;
}

bool StyleGrammar::attributeSelector(Position& p) {
    Position q = p;
    if (!literal(q, '['))
        return false;
    try {
        whiteSpace(q);
        StyleParser2::tAttrSelector condition;
        expect(attribute(q, condition), q, "Attribute");
        whiteSpace(q);
        expect(literal(q, ']'), q, "]");
        p = q;
        // Added only once the "]" has been read, so a broken condition leaves nothing behind.
        addAttributeCondition(condition);
        return true;
    } catch (const ExpectationFailure& failure) {
        // The condition is lost up to and including the next "]"; the simple selector goes on after it.
        onError(p, failure, ']', true);
        return true;
    }
}

bool StyleGrammar::stateSelector(Position& p) {
    Position q = p;
    // "::" is the child relation and must be ruled out first, or its first colon would be taken
    // for a state.
    if (literal(q, "::") || !literal(q, ':'))
        return false;
    StyleParser2::tStateSelector condition;
    condition.negated = literal(q, '!');
    std::string name;
    expect(identifier(q, name), q, "Identifier");
    condition.state = internStyleText(name);
    addStateCondition(condition);
    p = q;
    return true;
}

bool StyleGrammar::simpleSelector(Position& p) {
    Position q = p;
    if (!typeSelector(q))
        return false;
    // The order is fixed: type, style, id, attributes, states. In "Bar#a.b" the ".b" is no longer
    // part of the simple selector. Style and id are written straight into the current selector.
    if (literal(q, '.'))
        identifierTail(q, m_currentSimpleSelector.style);
    if (literal(q, '#'))
        identifierTail(q, m_currentSimpleSelector.id);
    while (attributeSelector(q)) {
    }
    while (stateSelector(q)) {
    }
    p = q;
    return true;
}

bool StyleGrammar::childRelation(Position& p) {
    // Looks ahead without counting, since white space not followed by "::" will be read again as a
    // descendant relation. The second pass below counts it.
    Position look = p;
    quietWhiteSpace(look);
    if (!literal(look, "::"))
        return false;
    Position q = p;
    whiteSpace(q);
    literal(q, "::");
    whiteSpace(q);
    p = q;
    return true;
}

bool StyleGrammar::descendantRelation(Position& p) {
    // White space before "," or "{" ends the selector instead.
    Position look = p;
    if (quietWhiteSpace(look) && !atEnd(look) && (*look == ',' || *look == '{'))
        return false;
    return whiteSpace(p);
}

bool StyleGrammar::selectorRelations(Position& p, bool& isChildRelation) {
    // Must be tried first: in "A :: B" the white space before "::" would otherwise pass for a
    // descendant relation.
    if (childRelation(p)) {
        isChildRelation = true;
        return true;
    }
    if (descendantRelation(p)) {
        isChildRelation = false;
        return true;
    }
    return false;
}

bool StyleGrammar::selector(Position& p) {
    try {
        Position q = p;
        if (!simpleSelector(q))
            return false;
        completeSimpleSelector();
        for (;;) {
            const Position save = q;
            bool isChildRelation = false;
            if (!selectorRelations(q, isChildRelation))
                break;
            // The relation is kept with the simple selector on its right. It has to be set after
            // the left one is completed, because completing starts a fresh selector.
            m_currentSimpleSelector.childRelation = isChildRelation;
            if (!simpleSelector(q)) {
                // White space with no simple selector after it was not a relation; the selector
                // ends before it.
                q = save;
                break;
            }
            completeSimpleSelector();
        }
        whiteSpace(q);
        p = q;
        return true;
    } catch (const ExpectationFailure& failure) {
        // The rest of the line is lost; the selector ends there with the simple selectors completed before.
        onError(p, failure, '\n', true);
        return true;
    }
}

bool StyleGrammar::selectors(Position& p) {
    Position q = p;
    if (!selector(q))
        return false;
    // Each selector in the comma list becomes a StyleRule of its own; they share the declarations
    // of the block that follows.
    buildStyleRule();
    for (;;) {
        const Position save = q;
        if (!comma(q))
            break;
        if (!selector(q)) {
            // A comma without a selector after it is handed back, and style then reports it in
            // place of the "{".
            q = save;
            break;
        }
        buildStyleRule();
    }
    p = q;
    return true;
}

// --- statements ---

bool StyleGrammar::defineBody(Position& p, StyleParser2::tConstant& out) {
    Position q = p;
    if (!constIdentifier(q, out.name))
        return false;
    // No colon is used between name and value, as in "@define $edge 4;", so white space is
    // required.
    expect(whiteSpace(q), q, "WS");
    expect(property(q, out.value), q, "Property");
    p = q;
    return true;
}

bool StyleGrammar::constant(Position& p) {
    Position q = p;
    if (!literal(q, "@define"))
        return false;
    expect(whiteSpace(q), q, "WS");
    StyleParser2::tConstant defined;
    expect(defineBody(q, defined), q, "unnamed-rule");
    // Takes effect before atDeclaration looks for the ";", so the constant is defined even if the
    // ";" is missing.
    m_parser.onDefine(static_cast<std::int32_t>(m_line), defined);
    p = q;
    return true;
}

bool StyleGrammar::import(Position& p) {
    Position q = p;
    if (!literal(q, "@import"))
        return false;
    expect(whiteSpace(q), q, "WS");
    std::string path;
    expect(url(q, path), q, "URL");
    // "when-shown(#Id, ...)": the sheet's rules are needed only once a widget of one of the ids is shown.
    std::vector<std::string> scope;
    // The optional scope is read on a separate position. Without the keyword q stays directly
    // behind the url and the scope is passed on empty.
    Position r = q;
    whiteSpace(r);
    if (literalAnyCase(r, "when-shown")) {
        whiteSpace(r);
        expect(openParenthesis(r), r, "(");
        // At least one id is required; "when-shown()" is an error at the ")".
        do {
            expect(literal(r, '#'), r, "#");
            std::string id;
            expect(identifier(r, id), r, "Identifier");
            scope.push_back(std::move(id));
            whiteSpace(r);
        } while (comma(r));
        expect(closeParenthesis(r), r, ")");
        q = r;
    }
    m_parser.onImport(static_cast<std::int32_t>(m_line), path, scope);
    p = q;
    return true;
}

bool StyleGrammar::atDeclaration(Position& p) {
    Position q = p;
    // Both alternatives fail without moving if their keyword is absent, so the second can start at
    // the same "@".
    if (!import(q) && !constant(q))
        return false;
    whiteSpace(q);
    expect(literal(q, ';'), q, ";");
    p = q;
    return true;
}

bool StyleGrammar::statement(Position& p) {
    // A style that fails after its recovery leaves the position behind its skip; the at-rule is tried there.
    if (style(p)) {
        // Passes the finished rule on and clears the collecting state. It does not run when style
        // fails, so selectors and declarations read before a recovery wait for the next rule.
        completeRule();
        return true;
    }
    return atDeclaration(p);
}

bool StyleGrammar::stylesheet(Position& p) {
    for (;;) {
        try {
            Position q = p;
            // The bounds of statements and white space are free; the loop ends at the first text
            // that is neither, and only the end of the sheet is accepted there.
            while (statement(q) || whiteSpace(q)) {
            }
            expect(atEnd(q), q, "eoi");
            p = q;
            return true;
        } catch (const ExpectationFailure& failure) {
            // The rest of the line is lost; the sheet is read again from the next line.
            onError(p, failure, '\n', true);
        }
    }
}

// --- actions ---

void StyleGrammar::countLines(std::uint32_t count) {
    if (count == 0)
        return;
    m_line += count;
    // A rule starts on the line after the last line end read before its first simple selector was completed.
    if (m_currentRule.selectors.empty() && m_pendingSimpleSelectors.empty())
        m_currentRule.line = static_cast<std::int32_t>(m_line);
}

void StyleGrammar::addAttributeCondition(const StyleParser2::tAttrSelector& condition) {
    m_currentSimpleSelector.attributes.push_back(condition);
}

void StyleGrammar::addStateCondition(const StyleParser2::tStateSelector& condition) {
    m_currentSimpleSelector.states.push_back(condition);
}

void StyleGrammar::completeSimpleSelector() {
    StyleParser2::tSimpleSelector& current = m_currentSimpleSelector;
    // A type argument or a relation alone makes no simple selector.
    if (current.type.empty() && current.style.empty() && current.id.empty() && current.states.empty() &&
        current.attributes.empty())
        return;
    // The relation and type argument move along with the rest; the reset below keeps them from
    // leaking into the next simple selector.
    m_pendingSimpleSelectors.push_back(std::move(current));
    current = StyleParser2::tSimpleSelector{};
}

void StyleGrammar::buildStyleRule() {
    if (m_pendingSimpleSelectors.empty())
        return;
    StyleRule rule(m_internedSourceName, m_currentRule.line);
    // From the subject leftwards; each simple selector's relation is the one to its left neighbour.
    bool directParent = false;
    // For "A :: B C" the subject is C, then B is added as an ancestor at any distance, then A as
    // the direct parent of B, because B carries the child relation.
    for (auto it = m_pendingSimpleSelectors.rbegin(); it != m_pendingSimpleSelectors.rend(); ++it) {
        const StyleParser2::tSimpleSelector& simple = *it;
        std::string typeText;
        // "*" is passed on as an empty type, and a type argument written after it is dropped.
        // Otherwise the text is rebuilt without white space: "List < Item >" becomes "List<Item>".
        if (simple.type != "*") {
            typeText = simple.type;
            if (!simple.typeArgument.empty())
                typeText += "<" + simple.typeArgument + ">";
        }
        StyleRule::tAttributeConditions attributes;
        for (const StyleParser2::tAttrSelector& condition : simple.attributes)
            StyleRule::addAttributeCondition(attributes, condition.attribute, condition.rule, condition.value);
        if (it == m_pendingSimpleSelectors.rbegin()) {
            rule.setSubjectNames(internStyleText(typeText), internStyleText(simple.style), internStyleText(simple.id));
            for (const StyleParser2::tStateSelector& state : simple.states)
                setStateFlag(rule, state);
            rule.setSubjectAttributes(std::move(attributes));
        } else {
            // Ancestors carry no state conditions.
            rule.addAncestor({{internStyleText(typeText), internStyleText(simple.style), internStyleText(simple.id),
                               std::move(attributes)},
                              directParent});
        }
        directParent = simple.childRelation;
    }
    m_currentRule.selectors.push_back(std::move(rule));
    m_pendingSimpleSelectors.clear();
}

void StyleGrammar::setStateFlag(StyleRule& rule, const StyleParser2::tStateSelector& condition) const {
    const std::vector<WidgetState>& states = widgetStates();
    // A state's position in widgetStates() is its slot in the rule. States beyond kStateCount have
    // no slot and are ignored like unknown names.
    for (std::size_t i = 0; i < states.size() && i < StyleRule::kStateCount; ++i) {
        if (states[i].name == condition.state) {
            rule.setState(i, condition.negated ? StyleRule::kStateOff : StyleRule::kStateOn);
            return;
        }
    }
    // An unknown state name is ignored.
}

void StyleGrammar::completeDeclaration() {
    if (m_propertyName.empty())
        return;
    m_currentRule.declarations.push_back(
        {m_propertyValue.value, internStyleText(m_propertyName), m_propertyValue.kind});
    m_propertyName.clear();
    // Sets the value that a following declaration keeps if its own cannot be read.
    m_propertyValue = {std::int32_t{0}, Property::kNumber};
}

void StyleGrammar::completeRule() {
    // A rule with no selectors or no declarations is dropped silently.
    if (!m_currentRule.selectors.empty() && !m_currentRule.declarations.empty())
        m_parser.addRule(std::move(m_currentRule));
    // Needed in both cases: after the move the members are in no defined state, and a dropped rule
    // must not leave its selectors to the next one.
    m_currentRule = StyleParser2::tRule{};
}

std::uint32_t StyleGrammar::makeColor(std::uint32_t count, const std::array<std::uint32_t, 4>& components,
                                      bool withAlpha) {
    if (count != (withAlpha ? 4u : 3u)) {
        reportError("invalid color declaration");
        return 0;
    }
    // Alpha is a byte like the others, not a fraction. Each component keeps its low 8 bits, so 300
    // becomes 44. rgba(255, 0, 0, 128) gives 0x80FF0000 and rgb(192, 192, 192) gives 0xFFC0C0C0.
    const std::uint32_t alpha = withAlpha ? (components[3] & 0xFFu) : 0xFFu;
    return (alpha << 24) | ((components[0] & 0xFFu) << 16) | ((components[1] & 0xFFu) << 8) | (components[2] & 0xFFu);
}

// --- errors ---

void StyleGrammar::reportError(const std::string& text) {
    m_parser.reportGrammarError(static_cast<std::int32_t>(m_line),
                                fmt::format("PARSER ERROR at line {}: ", static_cast<std::int32_t>(m_line)) + text);
}

void StyleGrammar::reportExpectationFailure(std::string_view what) {
    reportError("Expecting " + std::string(expectationWords(what)));
}

void StyleGrammar::onError(Position& p, const ExpectationFailure& failure, char synchronisation, bool consume) {
    // The skip starts where the element was missing, not where the rule began, so text already
    // accepted is not searched for the synchronisation character.
    p = failure.where;
    // Reported before the skip, which counts further lines and would shift the line number in the
    // message.
    reportExpectationFailure(failure.what);
    // The skip knows comments (a synchronisation byte inside one does not count) but not quoted strings, and
    // counts line feeds only.
    bool inLineComment = false;
    bool inBlockComment = false;
    while (p < m_end) {
        const char b = *p;
        // Handled before the synchronisation test, so with '\n' as the target the end of a line
        // comment is found. A line feed inside a block comment does not stop the skip.
        if (b == '\n') {
            inLineComment = false;
            countLines(1);
        }
        if (b == synchronisation && !inLineComment && !inBlockComment) {
            ++p;
            // Without consume the character stays for the caller: after a failed declaration,
            // style still needs to see the "}".
            if (!consume)
                --p;
            return;
        }
        // The last byte has no successor to look at. If it was not the synchronisation character,
        // the skip ends at the end of the text, which lets the calling loops finish.
        if (p + 1 == m_end) {
            p = m_end;
            return;
        }
        const char n = p[1];
        if (inBlockComment) {
            if (b == '*' && n == '/')
                inBlockComment = false;
        } else if (!inLineComment) {
            if (b == '/' && n == '/')
                inLineComment = true;
            else if (b == '/' && n == '*')
                inBlockComment = true;
        }
        ++p;
    }
}

} // namespace OV::QWL
