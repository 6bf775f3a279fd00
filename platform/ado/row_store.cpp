/*
 * Allocates and recycles the storage behind rows: fixed-width slots of cells carved from blocks,
 * plus boxes for values a cell cannot hold. Values enter through keep, which picks the cell's
 * form; slotOf, copySlot and importSlot fill whole slots with it or from existing cells, and
 * release returns a slot and its boxes to free lists that newSlot and boxOf try first. A box has
 * one owning cell, so copying a cell between slots means copying its box. The first slot fixes the
 * width, so fields must be appended before any row exists.
 */
#include "row_store.h"

#include <cassert>

namespace orv::ado {

namespace {
// Dynamic properties every recordset offers, with their initial values.
// Never changed: a store copies them before its first change (ownProperties).
const std::shared_ptr<RowStore::Properties>& defaultProperties() {
    static const auto props = std::make_shared<RowStore::Properties>(RowStore::Properties{
        {"Unique Table", Variant(std::string())}, {"Unique Schema", Variant(std::string())},
        {"Unique Catalog", Variant(std::string())}, {"Update Criteria", Variant(int32_t{2})},
        {"Resync Command", Variant(std::string())},
    });
    return props;
}

// The layout of a store without fields, shared until one is appended.
const std::shared_ptr<FieldLayout>& noFields() {
    static const auto none = std::make_shared<FieldLayout>();
    return none;
}
}  // namespace

RowStore::RowStore() : RowStore(noFields()) {}

// A null layout falls back to the shared empty one, so fields() and width() can dereference it
// unchecked.
RowStore::RowStore(std::shared_ptr<FieldLayout> fields)
    : layout(fields ? std::move(fields) : noFields()), props(defaultProperties()) {}

RowStore::Properties& RowStore::ownProperties() {
    // The static in defaultProperties holds a reference of its own, so a store still on the
    // defaults counts at least 2 and copies here; later calls find 1 and change the copy in place.
    if (props.use_count() > 1) props = std::make_shared<Properties>(*props);
    return *props;
}

RowStore::~RowStore() {
    // Only blocks of the pool's size go back to it; a larger one, made for a single wide slot, is
    // freed by its unique_ptr.
    if (slotWidth_ * sizeof(Cell) <= BlockPool::kBlock)
        for (auto& b : blocks_) pool_->give(std::move(b));
}

FieldLayout& RowStore::ownLayout() {
    assert(rows.empty());
    if (slotWidth_ > 0) {  // slots of rows that never were: their width changes
        if (slotWidth_ * sizeof(Cell) <= BlockPool::kBlock)
            for (auto& b : blocks_) pool_->give(std::move(b));
        blocks_.clear();
        // Free slots point into the blocks just given up and have the old width, so they must go
        // too.
        freeSlots_.clear();
        next_ = nullptr;
        room_ = 0;
        slotWidth_ = 0;
    }
    if (layout.use_count() > 1) layout = std::make_shared<FieldLayout>(*layout);
    return *layout;
}

Slot RowStore::newSlot() {
    // A reused slot still holds its old cells, perhaps pointing at boxes since freed, hence the
    // caller's duty to write each one.
    if (!freeSlots_.empty()) {
        Slot s = freeSlots_.back();
        freeSlots_.pop_back();
        return s;
    }
    if (room_ == 0) {
        if (slotWidth_ == 0) slotWidth_ = width();
        assert(slotWidth_ == width() && slotWidth_ > 0);
        const size_t bytes = slotWidth_ * sizeof(Cell);
        blocks_.push_back(bytes <= BlockPool::kBlock ? pool_->take() : std::make_unique_for_overwrite<std::byte[]>(bytes));
        // Cell is an implicit-lifetime type: the block's bytes hold its cells.
        next_ = reinterpret_cast<Cell*>(blocks_.back().get());
        // If a slot takes a third of a block, room_ starts at 3 and is 2 once this call returns;
        // an oversized block holds exactly one slot.
        room_ = bytes <= BlockPool::kBlock ? BlockPool::kBlock / bytes : 1;
    }
    Slot s = next_;
    next_ += slotWidth_;
    --room_;
    return s;
}

Slot RowStore::slotOf(std::span<const Variant> values, bool asRead) {
    Slot s = newSlot();
    assert(values.size() == slotWidth_);
    size_t filled = 0;
    try {
        for (; filled < values.size(); ++filled) s[filled] = keep(values[filled], asRead);
    } catch (...) {
        // Cells from `filled` on were not written by this call; unboxing a stale one could free a
        // box twice.
        release(s, filled);
        throw;
    }
    return s;
}

Slot RowStore::copySlot(const Cell* from) {
    Slot s = newSlot();
    size_t filled = 0;
    try {
        for (; filled < slotWidth_; ++filled) {
            const Cell& c = from[filled];
            // Sharing the box would let the release of one slot clear the other's value.
            s[filled] = c.kind() == Cell::Kind::Boxed ? boxOf(*c.box()) : c;
        }
    } catch (...) {
        release(s, filled);
        throw;
    }
    return s;
}

Slot RowStore::importSlot(const Cell* from) {
    Slot s = newSlot();
    size_t filled = 0;
    try {
        for (; filled < slotWidth_; ++filled) {
            const Cell& c = from[filled];
            switch (c.kind()) {
            // The text lives in the other store's arena and may die with it, so its bytes are
            // copied into this one.
            case Cell::Kind::Text: s[filled] = Cell::text(arena_.keep(c.text())); break;
            case Cell::Kind::Boxed: s[filled] = boxOf(*c.box()); break;
            default: s[filled] = c;
            }
        }
    } catch (...) {
        release(s, filled);
        throw;
    }
    return s;
}

void RowStore::release(Slot slot, size_t filled) noexcept {
    for (size_t i = 0; i < filled; ++i)
        if (slot[i].kind() == Cell::Kind::Boxed) unbox(slot[i]);
    freeSlots_.push_back(slot);
}

void RowStore::releaseSlots(Row& r) noexcept {
    // An unchanged row has one slot under both names; releasing it twice would later hand it to
    // two rows.
    if (r.original && r.original != r.current) release(r.original);
    if (r.current) release(r.current);
    r.current = r.original = nullptr;
}

Cell RowStore::keep(const Variant& v, bool asRead) {
    if (v.isByRef()) return boxOf(v);  // kept as given, as a Variant would be
    switch (v.type()) {
    case VarType::Empty: return Cell::empty();
    case VarType::Null: return Cell::null();
    case VarType::Boolean: return Cell::boolean(v.asBool());
    case VarType::Integer: return Cell::integer(v.asInteger());
    case VarType::Long: return Cell::longInt(v.asLong());
    case VarType::Double: return Cell::real(v.asDouble());
    case VarType::Currency: return Cell::currency(v.asCurrency());
    case VarType::Date: return Cell::date(v.asDate());
    case VarType::String: {
        const std::string& s = v.asString();
        if (s.size() <= Cell::kInline) return Cell::inlineText(s);
        // Arena text stays until the store goes, so a long text written by a change is boxed
        // instead, its box being reusable.
        if (asRead && s.size() < UINT32_MAX) return Cell::text(arena_.keep(s));
        return boxOf(v);
    }
    default: return boxOf(v);
    }
}

void RowStore::set(Slot slot, size_t field, const Variant& v) {
    Cell& c = slot[field];
    // The old box is freed last: `v` may refer to it, and if keep throws the slot is left
    // unchanged.
    Cell old = c;
    c = keep(v, false);
    unbox(old);
}

void RowStore::setCell(Slot slot, size_t field, Cell c) noexcept {
    Cell old = slot[field];
    slot[field] = c;
    if (old.kind() == Cell::Kind::Boxed) unbox(old);
}

std::vector<Variant> RowStore::values(const Cell* slot) const {
    std::vector<Variant> out;
    out.reserve(slotWidth_);
    for (const Cell& c : cells(slot)) {
        // Null and Empty, the most frequent cells of a new row, are made in place.
        if (c.kind() == Cell::Kind::Null) out.emplace_back(Null{});
        else if (c.kind() == Cell::Kind::Empty) out.emplace_back();
        else out.push_back(c.value());
    }
    return out;
}

Cell RowStore::boxOf(const Variant& v) {
    if (freeBoxes_.empty()) {
        if (!boxes_) boxes_ = std::make_unique<std::deque<Variant>>();
        // A deque does not move its elements when it grows at the end, so the pointers held by
        // cells stay valid.
        return Cell::boxed(&boxes_->emplace_back(v));
    }
    Variant* b = freeBoxes_.back();
    *b = v;
    // Popped after the assignment, so a copy that throws leaves the box on the free list.
    freeBoxes_.pop_back();
    return Cell::boxed(b);
}

void RowStore::unbox(const Cell& c) noexcept {
    if (c.kind() != Cell::Kind::Boxed) return;
    // The store owns its boxes; a cell only points at one.
    Variant* b = const_cast<Variant*>(c.box());
    *b = Variant();
    // The box was emptied first, so what it held is let go now and not at its next use.
    freeBoxes_.push_back(b);
}

}  // namespace orv::ado
