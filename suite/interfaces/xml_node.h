// A DOM node as an object, so that it can travel in a Variant: the XML
// parser hands its row elements to event handlers this way, and callers give
// nodes back to the XML utility. Header only: any library can wrap and unwrap
// a node without linking another. The wrapped handle keeps its document alive.
#pragma once

#include "platform/com/com_error.h"
#include "platform/com/variant.h"
#include "platform/xml/dom_node.h"

namespace orv::xml {

struct IDomNode : IUnknown {
    static constexpr Guid iid = guid("{6E3C9A51-2F47-4B8D-9C16-0A7E5D2B8F34}");
    using Base = IUnknown;

    virtual Node node() const = 0;

protected:
    ~IDomNode() = default;
};

class DomNodeObject final : public ComObject<IDomNode> {
public:
    explicit DomNodeObject(Node n) : node_(std::move(n)) {}
    Node node() const override { return node_; }

private:
    Node node_;
};

// The node in an object Variant.
inline Variant nodeVariant(const Node& n) { return Variant(make<DomNodeObject>(n)); }

// The node an object Variant holds: 91 for Nothing or an empty node, 13 for
// an object that is no DOM node, 424 for a value that is no object.
inline Node nodeOf(const Variant& v) {
    if (!v.isObject()) throw vbError(vberr::ObjectRequired, "a DOM node is needed");
    auto n = v.asObject<IDomNode>();
    if (!n) throw vbError(vberr::ObjectVariableNotSet, "a DOM node is needed");
    Node node = n->node();
    if (node.isNothing()) throw vbError(vberr::ObjectVariableNotSet, "a DOM node is needed");
    return node;
}

}  // namespace orv::xml
