// The client-side, batch-optimistic, disconnected recordset. Rows live in a store
// shared with clones (row_store.h: compact cells, a Variant made on each read);
// each recordset object is a view with its own cursor, filter, sort and edit. A
// row keeps its values as read, its current values and one status (1 new,
// 2 modified, 4 deleted, 8 unmodified) until the batch write accepts it.
// Bookmarks are row numbers valid on every clone; errors are ADO's (3021, 3265, 3704, 3001).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data_type.h"
#include "field.h"
#include "field_layout.h"
#include "filter_parser.h"
#include "row_writer.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

namespace orv::ado {

class Cell;
class RowStore;
struct RowsetData;

class Recordset : public IUnknown {
public:
    static constexpr Guid iid = guid("{00000535-0000-0010-8000-00AA006D2EA4}");

    // A closed recordset without fields (append fields, then Open, or Open a saved rowset).
    static Ref<Recordset> create();
    // The same with the fields of `layout` already appended (shared, not copied).
    static Ref<Recordset> create(std::shared_ptr<const FieldLayout> layout);

    // ---- Fields and state --------------------------------------------------
    ado::Fields Fields();
    Field Fields(const Variant& index);  // by name or 0-based ordinal; 3265 when absent
    int32_t State() const noexcept;      // adStateClosed or adStateOpen
    const std::vector<FieldInfo>& fieldInfos() const;
    int fieldIndex(std::string_view name) const noexcept;  // -1 when there is none
    std::shared_ptr<const FieldLayout> layout() const;     // for recordsets of the same fields

    void Open();                         // a fabricated recordset: its appended fields, no rows
    void Open(const Variant& source);    // a saved rowset: a file name, or a DOM document holding it
    void openXml(std::string_view xml);  // a saved rowset from its text
    void Close();

    // ---- Rows as read (the database service) ------------------------------
    // Appends a row "as read" (status unmodified); values are stored as given,
    // one per field. Returns its bookmark. The view picks the row up as read rows do.
    int32_t appendRow(std::vector<Variant> values);
    // Appends a row with a given state (copies of recordsets): `original` is
    // ignored for new rows and may be empty when it equals `current`.
    int32_t appendRow(std::vector<Variant> current, std::vector<Variant> original, RecordStatus status);

    struct RowView {
        int32_t bookmark = 0;
        RecordStatus status = adRecUnmodified;
        std::shared_ptr<std::vector<Variant>> current;
        std::shared_ptr<const std::vector<Variant>> original;  // empty vector for new rows
    };
    // Every pending row of the store (new, modified, deleted), whatever the
    // filter, in the order the rows were read or added, with its values as
    // they are when asked: copies, which the caller may take apart (a new
    // row's current values are shared with nothing).
    std::vector<RowView> pendingRows();
    // The same rows with their cells in place, nothing copied: valid until the
    // recordset's rows or values change.
    struct PendingCells {
        int32_t bookmark = 0;
        RecordStatus status = adRecUnmodified;
        const Cell* current = nullptr;
        const Cell* original = nullptr;  // none for new rows
    };
    std::vector<PendingCells> pendingCells() const;
    // After a successful batch write: new and modified rows become unmodified
    // with their current values as read; deleted rows leave the store.
    void acceptChanges();
    // Marks a row as in conflict after a failed batch write (Filter 5 shows it).
    void markConflict(int32_t bookmark, bool conflict = true);

    // ---- Navigation --------------------------------------------------------
    bool Bof();
    bool Eof();
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void Move(int32_t numRecords, const Variant& start = Variant::missing());
    int32_t RecordCount();  // the rows the current filter shows
    int32_t AbsolutePosition();  // 1-based; -2 at BOF, -3 at EOF, -1 when empty
    void setAbsolutePosition(int32_t position);
    Variant Bookmark();
    void setBookmark(const Variant& bookmark);
    int32_t Status();
    int32_t EditMode() const noexcept;

    // ---- Changes -----------------------------------------------------------
    // A new row's fields read Empty until set; when the addition ends (Update,
    // a move, another AddNew) or a write takes the row, those left unset hold
    // Null, as the write stores them (a field set to Empty stays Empty).
    void AddNew();
    void AddNew(const Variant& fieldList, const Variant& values);
    void Update();
    void CancelUpdate();
    void Delete(int32_t affectRecords = adAffectCurrent);
    void CancelBatch(int32_t affectRecords = adAffectAll);

    // ---- Views -------------------------------------------------------------
    // A new view on the same rows, unfiltered and unsorted, on its first row.
    // lockType -1 (adLockUnspecified) or 1 (adLockReadOnly: the clone refuses changes).
    Ref<Recordset> Clone(int32_t lockType = -1);
    // A recordset of its own with the same fields, properties and rows, pending
    // rows keeping their state, in the order read or added; unfiltered, unsorted,
    // on its first row.
    Ref<Recordset> copy() const;
    Variant Filter() const;  // exactly what was set: a criteria text, a constant or an array of bookmarks
    void setFilter(const Variant& filter);
    void setFilter(FilterGroup group) { setFilter(Variant(static_cast<int32_t>(group))); }
    const std::string& Sort() const noexcept;
    void setSort(std::string_view sort);
    void Find(std::string_view criteria, int32_t skipRecords = 0, int32_t direction = adSearchForward,
              const Variant& start = Variant::missing());

    // ---- Properties ---------------------------------------------------------
    // Dynamic properties ("Unique Table", "Unique Schema", "Unique Catalog",
    // "Update Criteria", "Resync Command"), shared with clones; 3265 otherwise.
    Variant Properties(std::string_view name) const;
    void setProperty(std::string_view name, const Variant& value);
    int32_t MarshalOptions() const noexcept;
    void setMarshalOptions(int32_t options);

    // ---- Persistence (ADO's XML rowset format) ------------------------------
    // The rows this view shows (with no filter: every row, deleted ones as
    // pending deletes), only the pending ones when MarshalOptions is 1.
    std::string saveXml();
    // To a file (which must not exist yet) or into a DOM document (which it replaces).
    // persistFormat must be 1 (adPersistXML).
    void Save(const Variant& destination, int32_t persistFormat = 1);

    // ---- Used by Field -------------------------------------------------------
    Variant value(int field);
    // The same by the field's name, as Fields(name).Value() and Fields(name).setValue()
    // read and change it (3265 for a name the recordset lacks), with no Field made.
    Variant value(std::string_view name);
    void setValue(std::string_view name, const Variant& v);
    // The current row's cell of a field, read in place: valid until the row or its values change.
    const Cell& cell(int field);
    // Every cell of the current row, read in place under the same terms.
    std::span<const Cell> currentCells();
    void setValue(int field, const Variant& v);
    // Several fields of the current row at once, as setValue one by one would:
    // `fields[i]` takes `values[i]` (as many of each).
    void setValues(std::span<const int> fields, std::span<const Variant> values);
    // The values of `source`'s current row in its fields `from` into this
    // row's fields `to` (as many of each), as setValues of source.value(from[i])
    // would store them; Nulls and values that need no conversion go cell to cell, unset ones stay unset.
    void copyValues(Recordset& source, std::span<const int> from, std::span<const int> to);
    Variant originalValue(int field);
    void appendField(FieldInfo info);

protected:
    Recordset();
    ~Recordset();

private:
    friend class RowWriter;
    void moveToEnd(bool first);  // MoveFirst / MoveLast
    ptrdiff_t positionOfStart(const Variant& bookmark) const;
    enum class Mode : uint8_t { None, Pending, Affected, Fetched, Conflicting, Criteria, Bookmarks };

    void requireOpen() const;
    void requireWritable() const;
    bool shows(uint32_t row) const;
    bool matches(uint32_t row) const;
    void rebuild();
    // Sorts the view's rows; `inRowOrder` when they are listed in the store's order already.
    void applySort(bool inRowOrder = false);
    void reindex();
    int32_t positionOf(uint32_t row) const;  // the row's index in list_, -1 when not in the view
    void sync();
    ptrdiff_t nextLive(ptrdiff_t from, int step) const;
    int32_t liveCount();
    uint32_t currentRow(bool allowDeleted);
    void commitEdit() noexcept;
    void beginEdit(uint32_t row);
    Cell* changedSlot(uint32_t row);  // the row's current cells, in edit, copied from those as read first
    void clearAffected();
    void deleteRow(uint32_t row);
    void revertRow(uint32_t row);
    uint32_t rowOfBookmark(const Variant& bookmark) const;
    void goTo(uint32_t row);
    void load(RowsetData data);

    std::shared_ptr<RowStore> s_;
    bool open_ = false;
    bool readOnly_ = false;

    std::vector<uint32_t> list_;   // rows of the view, in view order
    mutable std::vector<int32_t> posOf_;  // row -> index in list_, -1 when not in the view
    mutable bool posStale_ = false;       // posOf_ is to be made again from list_
    ptrdiff_t pos_ = -1;           // -1 BOF, list_.size() EOF
    size_t seen_ = 0;              // rows of the store the view has considered

    Variant filter_{int32_t{0}};
    Mode mode_ = Mode::None;
    BoundCriteria criteria_;
    std::vector<char> marked_;     // bookmark filter
    std::string sortText_;
    std::vector<std::pair<int, bool>> sortKeys_;  // field, descending

    int32_t editMode_ = adEditNone;
    uint32_t editRow_ = 0;
    ptrdiff_t addPrevPos_ = -1;
    // The row as the edit found it, in the store it came from, given back by
    // CancelUpdate: the few cells an edit changes, each as it was before its
    // first change; once it changes more, copies of the row's slots (no
    // original while it was the current one). A row unchanged before the edit
    // needs neither: its values as read stay in their own slot.
    struct EditSnapshot {
        std::shared_ptr<RowStore> store;
        std::vector<std::pair<uint32_t, Cell>> cells;
        Cell* current = nullptr;
        Cell* original = nullptr;
    };
    static constexpr size_t kEditCells = 8;  // the cells kept one by one, before the row is copied
    EditSnapshot snap_;
    RecordStatus snapStatus_ = adRecUnmodified;
    // Keeps what the edit row's cells of `fields` were before their change.
    void remember(Cell* slot, std::span<const int> fields);

    uint64_t countGen_ = ~uint64_t{0};
    size_t countSize_ = 0;
    int32_t count_ = 0;
    int32_t marshal_ = adMarshalAll;
};

}  // namespace orv::ado
