// The rows a recordset shares with its clones. A row has a status and two slots
// of cells, one cell per field: its values as read and its current values (the
// same slot until a change; no original for a new row). Slots fill blocks of the
// block pool one after the other, texts read go to one arena, values that fit no
// cell (and long texts written by a change, which the arena would never free) to
// a pool of boxes. Slots and boxes freed by accepted or cancelled changes are reused.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cell.h"
#include "data_type.h"
#include "field_layout.h"
#include "text_arena.h"

namespace orv::ado {

// A slot: the first of a row's cells, one per field.
using Slot = Cell*;

struct Row {
    Slot current = nullptr;
    Slot original = nullptr;  // == current while unchanged; none for new rows
    RecordStatus status = adRecUnmodified;
    bool gone = false;      // an added row deleted or cancelled, or a deleted row accepted
    bool affected = false;  // touched by the last Delete, CancelBatch or accepted batch
    bool conflict = false;
    bool fetched = false;   // read from the data source (not added here)
    bool adding = false;    // added and not yet settled: its unset fields read Empty
};

class RowStore {
public:
    RowStore();  // no fields yet
    explicit RowStore(std::shared_ptr<FieldLayout> fields);
    ~RowStore();
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    std::shared_ptr<FieldLayout> layout;  // shared ones are never changed: see ownLayout
    std::vector<Row> rows;
    uint64_t gen = 0;  // bumped whenever a row's visibility may change
    using Properties = std::vector<std::pair<std::string, Variant>>;
    std::shared_ptr<Properties> props;  // "Unique Table", ...; shared until one is set
    Properties& ownProperties();

    const std::vector<FieldInfo>& fields() const noexcept { return layout->fields(); }
    int find(std::string_view name) const noexcept { return layout->find(name); }
    size_t width() const noexcept { return layout->size(); }
    // The layout to append to: a shared one is copied first (only while there are no rows).
    FieldLayout& ownLayout();

    std::span<const Cell> cells(const Cell* slot) const noexcept { return {slot, slotWidth_}; }

    // A slot whose cells the caller fills, every one, before anything reads them.
    Slot newSlot();
    // A slot holding `values` (one per field); `asRead` keeps long texts in the arena.
    Slot slotOf(std::span<const Variant> values, bool asRead);
    // A copy of a slot of this store (texts shared, boxes copied), or of another store's.
    Slot copySlot(const Cell* from);
    Slot importSlot(const Cell* from);
    // Gives a slot back; only its first `filled` cells were ever written.
    void release(Slot slot, size_t filled) noexcept;
    void release(Slot slot) noexcept { release(slot, slotWidth_); }
    // Gives back a row's current slot and its original when that is another one.
    void releaseSlots(Row& r) noexcept;

    // The cell that stands for `v`: inline when it fits, long text in the arena
    // when `asRead`, anything else boxed.
    Cell keep(const Variant& v, bool asRead);
    std::string_view keepText(std::string_view s) { return arena_.keep(s); }
    // A change of one value of a slot.
    void set(Slot slot, size_t field, const Variant& v);
    // The same with a cell that holds its value itself (not boxed, no arena text).
    void setCell(Slot slot, size_t field, Cell c) noexcept;
    std::vector<Variant> values(const Cell* slot) const;
    // A cell of its own with the same value (a box copied), and its release.
    Cell duplicate(const Cell& c) { return c.kind() == Cell::Kind::Boxed ? boxOf(*c.box()) : c; }
    void discard(const Cell& c) noexcept { unbox(c); }

private:
    Cell boxOf(const Variant& v);
    void unbox(const Cell& c) noexcept;

    std::shared_ptr<BlockPool> pool_ = BlockPool::shared();
    std::vector<std::unique_ptr<std::byte[]>> blocks_;  // pool blocks, or one larger for a very wide slot
    size_t slotWidth_ = 0;  // fixed by the first slot
    Cell* next_ = nullptr;  // the next slot of the last block
    size_t room_ = 0;       // slots left there
    std::vector<Slot> freeSlots_;
    TextArena arena_{pool_};
    std::unique_ptr<std::deque<Variant>> boxes_;  // made for the first box
    std::vector<Variant*> freeBoxes_;
};

}  // namespace orv::ado
