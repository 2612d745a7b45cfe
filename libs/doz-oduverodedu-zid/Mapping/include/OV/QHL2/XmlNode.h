#pragma once

// A read-only handle on a node of a parsed XML tree, for the template readers. The tree is either the XML
// library's (a pugi::xml_node converts implicitly) or a CompactXmlTree, which the template reader parses itself for
// the plain text that template files hold: one array of nodes in document order and one of attributes, the texts
// in place in the parsed buffer. Both kinds answer every call alike: the interface is the part of the library's node
// interface the readers use, with its names and its meaning (the first attribute of a name counts, a text is the
// first character-data child, numbers convert as the library converts them). A null handle answers as a null node
// of the library does: empty names and values, null children and attributes.
//
// A handle is a small value; it stays valid while its tree lives, also while a tree parsed step by step grows.

#include <cstdint>
#include <string_view>

namespace pugi {
class xml_node;
class xml_attribute;
struct xml_node_struct;
struct xml_attribute_struct;
} // namespace pugi

namespace OV::QHL2 {

enum class XmlNodeKind : uint8_t { Null, Document, Element, Text, Other };

class CompactXmlTree;

// The records of a CompactXmlTree; a node index of 0 (the document, never anyone's child or sibling) stands for no
// node. Texts are offsets into the tree's text, whose first byte is a NUL: offset 0 is "" for names and no text
// for texts. A tree parsed step by step marks the nodes whose children or next sibling may still come: the
// document's and the root's children, the root's and its last child's next sibling.
namespace XmlRecords {
inline constexpr uint8_t kChildrenToCome = 1;
inline constexpr uint8_t kSiblingToCome = 2;

struct Node {
    uint32_t name;        // the element's name; 0 ("") for other nodes
    uint32_t text;        // a text node's value; an element's first text child's value; 0 for none
    uint32_t firstChild;  // 0: none
    uint32_t nextSibling; // 0: none
    uint32_t firstAttribute;
    uint8_t attributeCount;
    uint8_t nameLength; // the element's name's
    XmlNodeKind kind;
    uint8_t toCome; // kChildrenToCome, kSiblingToCome
};
struct Attribute {
    uint32_t name;
    uint32_t value;
};
struct View {
    const Node* nodes = nullptr;
    const Attribute* attributes = nullptr;
    const char* text = nullptr;
    CompactXmlTree* steps = nullptr; // the tree that parses the open nodes' rest
};
} // namespace XmlRecords

namespace XmlConvert {
// The number of a text as the XML library converts an attribute's or a text's value (leading spaces, a sign,
// hexadecimal, limits). Decimal texts of up to nine digits are converted inline; the others by the library.
int32_t libraryInt(const char* text);
uint32_t libraryUint(const char* text);

// One to nine decimal digits and nothing else: their value; -1 for any other text.
inline int32_t plainDecimal(const char* text) {
    int32_t value = 0;
    size_t length = 0;
    for (; length < 9; ++length) {
        const unsigned digit = static_cast<unsigned char>(text[length]) - unsigned{'0'};
        if (digit > 9)
            break;
        value = value * 10 + static_cast<int32_t>(digit);
    }
    return length == 0 || text[length] != '\0' ? -1 : value;
}
inline int32_t toInt(const char* text) {
    if (*text == '\0')
        return 0;
    const bool minus = text[0] == '-';
    const int32_t digits = plainDecimal(text + (minus ? 1 : 0));
    if (digits < 0)
        return libraryInt(text);
    return minus ? -digits : digits;
}
inline uint32_t toUint(const char* text) {
    if (*text == '\0')
        return 0;
    const int32_t digits = plainDecimal(text);
    return digits < 0 ? libraryUint(text) : static_cast<uint32_t>(digits);
}
} // namespace XmlConvert

// Whether the name is the word, without measuring the name nor reading past its end.
constexpr bool isName(const char* name, std::string_view word) {
    size_t i = 0;
    for (; i < word.size(); ++i)
        if (name[i] != word[i])
            return false;
    return name[i] == '\0';
}

// Two words, passed in registers: for the compact tree its records and the indices of the attribute and of the end
// of its element's attributes, for the library's tree null and the library's attribute.
class XmlAttribute {
public:
    XmlAttribute() = default;
    XmlAttribute(pugi::xml_attribute attribute);
    XmlAttribute(const XmlRecords::View* tree, uint32_t index, uint32_t end)
        : m_tree(tree), m_handle(uint64_t{index} | uint64_t{end} << 32) {}

    explicit operator bool() const { return m_tree != nullptr || m_handle != 0; }
    bool empty() const { return !*this; }
    const char* name() const { return m_tree != nullptr ? m_tree->text + record().name : libraryName(); }
    const char* value() const { return m_tree != nullptr ? m_tree->text + record().value : libraryValue(); }
    XmlAttribute next_attribute() const {
        if (m_tree != nullptr) {
            const uint32_t next = index() + 1;
            const uint32_t end = static_cast<uint32_t>(m_handle >> 32);
            return next < end ? XmlAttribute(m_tree, next, end) : XmlAttribute();
        }
        return libraryNext();
    }
    int32_t as_int(int32_t otherwise = 0) const { return *this ? XmlConvert::toInt(value()) : otherwise; }
    uint32_t as_uint(uint32_t otherwise = 0) const { return *this ? XmlConvert::toUint(value()) : otherwise; }
    bool same(const XmlAttribute& other) const { return m_tree == other.m_tree && m_handle == other.m_handle; }

private:
    uint32_t index() const { return static_cast<uint32_t>(m_handle); }
    const XmlRecords::Attribute& record() const { return m_tree->attributes[index()]; }
    const char* libraryName() const;
    const char* libraryValue() const;
    XmlAttribute libraryNext() const;

    const XmlRecords::View* m_tree = nullptr;
    uint64_t m_handle = 0; // compact: index and end; the library's: its attribute
};

// The text of an element: its first character-data child (null when it has none).
class XmlText {
public:
    explicit XmlText(const char* value) : m_value(value) {}
    bool empty() const { return m_value == nullptr; }
    const char* get() const { return m_value != nullptr ? m_value : ""; }
    int32_t as_int(int32_t otherwise = 0) const { return m_value != nullptr ? XmlConvert::toInt(m_value) : otherwise; }
    uint32_t as_uint(uint32_t otherwise = 0) const {
        return m_value != nullptr ? XmlConvert::toUint(m_value) : otherwise;
    }

private:
    const char* m_value;
};

class XmlNodeRange;

// What a walk over an element's children asks of each child, read at once: its kind, its name (an element's; ""
// for other nodes) and its text as text() finds it (null when it has none).
struct XmlNodeFacts {
    XmlNodeKind kind = XmlNodeKind::Null;
    std::string_view name;
    const char* text = nullptr;
};

// Two words, passed in registers: for the compact tree its records and the node's index, for the library's tree
// null and the library's node.
class XmlNode {
public:
    XmlNode() = default;
    XmlNode(pugi::xml_node node);
    XmlNode(const XmlRecords::View* tree, uint32_t index) : m_tree(tree), m_handle(index) {}

    explicit operator bool() const { return m_tree != nullptr || m_handle != 0; }
    bool empty() const { return !*this; }
    XmlNodeKind type() const {
        if (m_tree != nullptr)
            return record().kind;
        return m_handle != 0 ? libraryKind() : XmlNodeKind::Null;
    }
    const char* name() const { return m_tree != nullptr ? m_tree->text + record().name : libraryName(); }
    // The name with its length (the compact tree knows it, the library's is measured).
    std::string_view nameView() const {
        if (m_tree == nullptr)
            return libraryName();
        const XmlRecords::Node& node = record();
        return {m_tree->text + node.name, node.nameLength};
    }

    XmlNode first_child() const {
        if (m_tree == nullptr)
            return libraryFirstChild();
        return compactLink(&XmlRecords::Node::firstChild, XmlRecords::kChildrenToCome);
    }
    XmlNode next_sibling() const {
        if (m_tree == nullptr)
            return libraryNextSibling();
        return compactLink(&XmlRecords::Node::nextSibling, XmlRecords::kSiblingToCome);
    }
    // The first child of the name (for the compact tree only elements have names; the library's tree also names
    // processing instructions).
    XmlNode child(std::string_view childName) const;

    XmlAttribute first_attribute() const {
        if (m_tree == nullptr)
            return libraryFirstAttribute();
        const XmlRecords::Node& node = record();
        if (node.attributeCount == 0)
            return {};
        return {m_tree, node.firstAttribute, node.firstAttribute + node.attributeCount};
    }
    // The first attribute of the name.
    XmlAttribute attribute(std::string_view attributeName) const;

    XmlText text() const {
        if (m_tree == nullptr)
            return XmlText(libraryText());
        if (record().toCome & XmlRecords::kChildrenToCome)
            stepToEnd();
        const uint32_t text = record().text;
        return XmlText(text != 0 ? m_tree->text + text : nullptr);
    }
    // The text's value, "" without one.
    const char* child_value() const { return text().get(); }

    // type(), nameView() and text() in one reading of the node.
    XmlNodeFacts facts() const {
        if (m_tree == nullptr)
            return libraryFacts();
        if (record().toCome & XmlRecords::kChildrenToCome)
            stepToEnd();
        const XmlRecords::Node& node = record();
        return {node.kind,
                {m_tree->text + node.name, node.nameLength},
                node.text != 0 ? m_tree->text + node.text : nullptr};
    }

    class AttributeIterator {
    public:
        explicit AttributeIterator(XmlAttribute attribute) : m_attribute(attribute) {}
        XmlAttribute operator*() const { return m_attribute; }
        AttributeIterator& operator++() {
            m_attribute = m_attribute.next_attribute();
            return *this;
        }
        bool operator!=(const AttributeIterator& other) const { return !m_attribute.same(other.m_attribute); }

    private:
        XmlAttribute m_attribute;
    };
    struct AttributeRange {
        XmlAttribute first;
        AttributeIterator begin() const { return AttributeIterator(first); }
        AttributeIterator end() const { return AttributeIterator(XmlAttribute()); }
    };
    AttributeRange attributes() const { return {first_attribute()}; }

    // All children, or those of one name, in document order.
    XmlNodeRange children() const;
    XmlNodeRange children(std::string_view childName) const;

    // Whether both handles are of the same node.
    bool same(const XmlNode& other) const { return m_tree == other.m_tree && m_handle == other.m_handle; }

private:
    const XmlRecords::Node& record() const { return m_tree->nodes[m_handle]; }
    XmlNode compact(uint32_t index) const { return index != 0 ? XmlNode(m_tree, index) : XmlNode(); }
    // A compact node's link (its first child or next sibling), parsed first while it may still come.
    XmlNode compactLink(uint32_t XmlRecords::Node::*link, uint8_t toCome) const {
        const XmlRecords::Node& node = record();
        if (node.*link == 0 && (node.toCome & toCome))
            return stepTo(link, toCome);
        return compact(node.*link);
    }
    // An open node's link, parsing the text's rest as far as it takes to know it.
    XmlNode stepTo(uint32_t XmlRecords::Node::*link, uint8_t toCome) const;
    void stepToEnd() const;

    XmlNodeKind libraryKind() const;
    const char* libraryName() const;
    XmlNode libraryFirstChild() const;
    XmlNode libraryNextSibling() const;
    XmlAttribute libraryFirstAttribute() const;
    const char* libraryText() const;
    XmlNodeFacts libraryFacts() const;

    const XmlRecords::View* m_tree = nullptr;
    uintptr_t m_handle = 0; // compact: the node's index; the library's: its node
};

class XmlNodeIterator {
public:
    XmlNodeIterator(XmlNode node, std::string_view filter) : m_node(node), m_filter(filter) { skip(); }
    XmlNode operator*() const { return m_node; }
    XmlNodeIterator& operator++() {
        m_node = m_node.next_sibling();
        skip();
        return *this;
    }
    bool operator!=(const XmlNodeIterator& other) const { return !m_node.same(other.m_node); }

private:
    void skip() {
        if (m_filter.data() == nullptr)
            return;
        while (m_node && !isName(m_node.name(), m_filter))
            m_node = m_node.next_sibling();
    }
    XmlNode m_node;
    std::string_view m_filter;
};

class XmlNodeRange {
public:
    XmlNodeRange(XmlNode first, std::string_view filter) : m_first(first), m_filter(filter) {}
    XmlNodeIterator begin() const { return {m_first, m_filter}; }
    XmlNodeIterator end() const { return {XmlNode(), {}}; }

private:
    XmlNode m_first;
    std::string_view m_filter;
};

inline XmlNodeRange XmlNode::children() const {
    return {first_child(), {}};
}
inline XmlNodeRange XmlNode::children(std::string_view childName) const {
    return {first_child(), childName};
}

} // namespace OV::QHL2
