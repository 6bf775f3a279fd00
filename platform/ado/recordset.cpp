#include "recordset.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "ado_error.h"
#include "row_store.h"
#include "rowset_xml.h"
#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "platform/com/safe_array.h"
#include "platform/com/vb.h"
#include "platform/xml/dom_document.h"
#include "sort_order.h"

namespace orv::ado {

namespace {

bool integral(const Variant& v, int64_t& out) {
    switch (v.type()) {
    case VarType::Integer: out = v.asInteger(); return true;
    case VarType::Long: out = v.asLong(); return true;
    case VarType::Double: {
        double d = v.asDouble();
        if (d != static_cast<double>(static_cast<int64_t>(d))) return false;
        out = static_cast<int64_t>(d);
        return true;
    }
    case VarType::Currency: {
        auto c = v.asCurrency().scaled;
        if (c % 10000 != 0) return false;
        out = c / 10000;
        return true;
    }
    default: return false;
    }
}

// A new row's fields read Empty until set; once the addition ends (or the row
// is handed to a write) those left unset hold Null, as the write stores them.
// A field set to Empty stays Empty (the write leaves it to the column's default).
void settle(RowStore& store, Row& row) noexcept {
    if (!row.adding) return;
    row.adding = false;
    for (size_t f = 0; f < store.width(); ++f)
        if (row.current[f].kind() == Cell::Kind::Unset) store.setCell(row.current, f, Cell::null());
}

}  // namespace

class RecordsetObject final : public ComObject<Recordset> {};

Ref<Recordset> Recordset::create() {
    auto rs = make<RecordsetObject>();
    rs->s_ = std::make_shared<RowStore>();
    return rs;
}

Ref<Recordset> Recordset::create(std::shared_ptr<const FieldLayout> layout) {
    auto rs = make<RecordsetObject>();
    rs->s_ = std::make_shared<RowStore>(std::const_pointer_cast<FieldLayout>(std::move(layout)));
    return rs;
}

std::shared_ptr<const FieldLayout> Recordset::layout() const { return s_->layout; }

namespace {
// Creatable by its ProgID (CreateObject("ADODB.Recordset")); no late-bound members yet.
const ClassInfo& recordsetClassInfo() {
    static const ClassInfo info("Recordset", "ADODB.Recordset", guid("{00000535-0000-0010-8000-00AA006D2EA4}"),
                                Recordset::iid, {});
    return info;
}
Ref<IUnknown> createRecordset() { return query<IUnknown>(Recordset::create()); }
[[maybe_unused]] const bool kRegistered = registerBuiltinClass(ClassEntry{&recordsetClassInfo, &createRecordset});
}  // namespace

// The store comes from the factory (a new one, or the one a clone shares).
Recordset::Recordset() = default;
Recordset::~Recordset() { commitEdit(); }

// ---- Fields and state --------------------------------------------------------

ado::Fields Recordset::Fields() { return ado::Fields(Ref<Recordset>(this)); }

Field Recordset::Fields(const Variant& index) { return ado::Fields(Ref<Recordset>(this)).Item(index); }

int32_t Recordset::State() const noexcept { return open_ ? adStateOpen : adStateClosed; }

const std::vector<FieldInfo>& Recordset::fieldInfos() const { return s_->fields(); }

int Recordset::fieldIndex(std::string_view name) const noexcept { return s_->find(name); }

void Recordset::appendField(FieldInfo info) {
    if (open_) throw adoError(err::NotAllowedInContext, "fields can only be appended before Open", "ADODB.Fields");
    if (info.name.empty()) throw adoError(err::BadArgument, "a field needs a name", "ADODB.Fields");
    if (!isKnownType(static_cast<int32_t>(info.type)))
        throw adoError(err::BadArgument, "unknown field type " + std::to_string(static_cast<int32_t>(info.type)),
                       "ADODB.Fields");
    if (s_->find(info.name) >= 0) throw adoError(err::AlreadyInCollection, info.name, "ADODB.Fields");
    if (!s_->rows.empty()) throw adoError(err::NotAllowedInContext, "the recordset already has rows", "ADODB.Fields");
    s_->ownLayout().append(std::move(info));
}

void Recordset::Open() {
    if (open_) throw adoError(err::ObjectOpen);
    if (s_->fields().empty()) throw adoError(err::BadArgument, "a recordset without fields cannot be opened");
    open_ = true;
    rebuild();
}

void Recordset::Open(const Variant& source) {
    const Variant& src = source.deref();
    if (src.isMissing() || src.isEmpty()) return Open();
    if (open_) throw adoError(err::ObjectOpen);
    if (src.isString()) {
        std::ifstream in(src.asString(), std::ios::binary);
        if (!in) throw adoError(err::BadArgument, "cannot read the file \"" + src.asString() + "\"");
        std::ostringstream text;
        text << in.rdbuf();
        return openXml(text.str());
    }
    if (src.isObject()) {
        if (src.isNothing()) throw vbError(vberr::ObjectVariableNotSet);
        if (query<xml::IDomDocument>(src.asUnknown())) return openXml(xml::DomDocument::fromObject(src)->xml());
        Variant text = getProperty(src, "xml");  // another document object, late bound
        return openXml(vb::CStr(text));
    }
    throw adoError(err::BadArgument, "Open takes a file name or a document, not a " + src.typeName());
}

void Recordset::openXml(std::string_view xml) {
    if (open_) throw adoError(err::ObjectOpen);
    load(readRowset(xml));
}

void Recordset::load(RowsetData data) {
    auto store = std::make_shared<RowStore>();
    for (auto& f : data.fields) {
        if (store->find(f.name) >= 0) throw adoError(err::BadArgument, "the rowset names the field " + f.name + " twice");
        store->ownLayout().append(std::move(f));
    }
    if (store->fields().empty()) throw adoError(err::BadArgument, "the rowset has no fields");
    for (auto& r : data.rows) {
        Row row;
        row.status = r.status;
        row.current = store->slotOf(r.current, true);
        row.original = r.status == adRecNew ? nullptr
                       : r.original.empty() ? row.current
                                            : store->slotOf(r.original, true);
        row.fetched = r.status != adRecNew;
        store->rows.push_back(row);
    }
    s_ = std::move(store);
    open_ = true;
    filter_ = Variant(int32_t{0});
    mode_ = Mode::None;
    sortText_.clear();
    sortKeys_.clear();
    rebuild();
}

void Recordset::Close() {
    requireOpen();
    commitEdit();
    auto fresh = std::make_shared<RowStore>(s_->layout);
    s_ = std::move(fresh);  // clones keep the rows they share
    open_ = false;
    list_.clear();
    posOf_.clear();
    posStale_ = false;
    pos_ = -1;
    seen_ = 0;
    filter_ = Variant(int32_t{0});
    mode_ = Mode::None;
    sortText_.clear();
    sortKeys_.clear();
}

// ---- Rows as read --------------------------------------------------------------

int32_t Recordset::appendRow(std::vector<Variant> values) {
    return appendRow(std::move(values), {}, adRecUnmodified);
}

int32_t Recordset::appendRow(std::vector<Variant> current, std::vector<Variant> original, RecordStatus status) {
    const size_t n = s_->fields().size();
    if (n == 0) throw adoError(err::BadArgument, "the recordset has no fields");
    if (current.size() != n || (!original.empty() && original.size() != n))
        throw adoError(err::BadArgument, "a row needs " + std::to_string(n) + " values");
    if (status != adRecNew && status != adRecModified && status != adRecDeleted && status != adRecUnmodified)
        throw adoError(err::BadArgument, "unknown row status " + std::to_string(status));
    if (s_->rows.size() >= 0x7FFFFFFE) throw adoError(err::BadArgument, "too many rows");
    Row row;
    row.current = s_->slotOf(current, true);
    try {
        if (status == adRecNew) row.original = nullptr;
        else if (status == adRecUnmodified || original.empty()) row.original = row.current;
        else row.original = s_->slotOf(original, true);
        row.status = status;
        row.fetched = status != adRecNew;
        s_->rows.push_back(row);
    } catch (...) {
        s_->releaseSlots(row);
        throw;
    }
    ++s_->gen;
    return static_cast<int32_t>(s_->rows.size());
}

std::vector<Recordset::RowView> Recordset::pendingRows() {
    static const auto none = std::make_shared<const std::vector<Variant>>();
    std::vector<RowView> out;
    for (size_t i = 0; i < s_->rows.size(); ++i) {
        Row& r = s_->rows[i];
        if (r.gone || r.status == adRecUnmodified) continue;
        settle(*s_, r);
        auto current = std::make_shared<std::vector<Variant>>(s_->values(r.current));
        auto original = r.status == adRecNew          ? none
                        : r.original == r.current ? current
                                                  : std::make_shared<const std::vector<Variant>>(s_->values(r.original));
        out.push_back(RowView{static_cast<int32_t>(i + 1), r.status, std::move(current), std::move(original)});
    }
    return out;
}

std::vector<Recordset::PendingCells> Recordset::pendingCells() const {
    std::vector<PendingCells> out;
    for (size_t i = 0; i < s_->rows.size(); ++i) {
        Row& r = s_->rows[i];
        if (r.gone || r.status == adRecUnmodified) continue;
        settle(*s_, r);
        out.push_back(PendingCells{static_cast<int32_t>(i + 1), r.status, r.current,
                                   r.status == adRecNew ? nullptr : r.original});
    }
    return out;
}

void Recordset::acceptChanges() {
    commitEdit();
    clearAffected();
    for (Row& r : s_->rows) {
        if (r.gone) continue;
        r.conflict = false;
        if (r.status == adRecUnmodified) continue;
        r.affected = true;
        if (r.status == adRecDeleted) r.gone = true;
        r.status = adRecUnmodified;
        if (r.original != nullptr && r.original != r.current) s_->release(r.original);
        r.original = r.current;
        r.fetched = true;
    }
    ++s_->gen;
}

void Recordset::markConflict(int32_t bookmark, bool conflict) {
    s_->rows[rowOfBookmark(Variant(bookmark))].conflict = conflict;
}

// ---- Rows as read, value by value ---------------------------------------------------

RowWriter::RowWriter(Recordset& rs) : s_(rs.s_) {
    rs.requireOpen();
}

RowWriter::~RowWriter() { drop(); }

void RowWriter::drop() noexcept {
    if (slot_) s_->release(slot_, at_);
    slot_ = nullptr;
    at_ = width_ = 0;
}

void RowWriter::begin() {
    drop();
    if (s_->rows.size() >= 0x7FFFFFFE) throw adoError(err::BadArgument, "too many rows");
    slot_ = s_->newSlot();
    width_ = s_->width();
}

Cell RowWriter::longText(std::string_view s) {
    if (s.size() < UINT32_MAX) return Cell::text(s_->keepText(s));
    return s_->keep(Variant(s), true);
}

void RowWriter::value(const Variant& v) { next() = s_->keep(v, true); }

void RowWriter::tooMany() const {
    throw adoError(err::BadArgument, slot_ == nullptr ? "a row is begun before its values"
                                                         : "a row needs " + std::to_string(width_) + " values");
}

int32_t RowWriter::end() {
    if (slot_ == nullptr || at_ != width_) tooMany();
    Row row;
    row.current = row.original = slot_;
    row.fetched = true;
    s_->rows.push_back(row);
    slot_ = nullptr;
    at_ = width_ = 0;
    ++s_->gen;
    return static_cast<int32_t>(s_->rows.size());
}

// ---- View maintenance -------------------------------------------------------------

void Recordset::requireOpen() const {
    if (!open_) throw adoError(err::ObjectClosed);
}

void Recordset::requireWritable() const {
    requireOpen();
    if (readOnly_) throw adoError(3251, "Current Recordset does not support updating");
}

bool Recordset::shows(uint32_t row) const {
    const Row& r = s_->rows[row];
    if (r.gone) return false;
    if (r.status != adRecDeleted) return true;
    return mode_ == Mode::Pending || mode_ == Mode::Affected || mode_ == Mode::Conflicting;
}

bool Recordset::matches(uint32_t row) const {
    const Row& r = s_->rows[row];
    if (r.gone) return false;
    switch (mode_) {
    case Mode::None: return true;
    case Mode::Pending: return r.status != adRecUnmodified;
    case Mode::Affected: return r.affected;
    case Mode::Fetched: return r.fetched;
    case Mode::Conflicting: return r.conflict;
    case Mode::Criteria: return r.status != adRecDeleted && criteria_.matches(s_->cells(r.current));
    case Mode::Bookmarks: return row < marked_.size() && marked_[row];
    }
    return false;
}

void Recordset::rebuild() {
    list_.clear();
    for (uint32_t i = 0; i < s_->rows.size(); ++i)
        if (matches(i)) list_.push_back(i);
    seen_ = s_->rows.size();
    applySort(true);
    countGen_ = ~uint64_t{0};
    pos_ = nextLive(-1, 1);
}

void Recordset::applySort(bool inRowOrder) {
    if (!inRowOrder) std::sort(list_.begin(), list_.end());
    if (!sortKeys_.empty()) {
        const RowStore& s = *s_;
        std::stable_sort(list_.begin(), list_.end(), [&](uint32_t a, uint32_t b) {
            const Cell* x = s.rows[a].current;
            const Cell* y = s.rows[b].current;
            for (auto [f, desc] : sortKeys_) {
                int c = compareValues(x[f], y[f]);
                if (c != 0) return desc ? c > 0 : c < 0;
            }
            return false;
        });
    }
    reindex();
}

// The positions are made again when first asked: most views never look a row up.
void Recordset::reindex() { posStale_ = true; }

int32_t Recordset::positionOf(uint32_t row) const {
    if (posStale_) {
        posOf_.assign(s_->rows.size(), -1);
        for (size_t i = 0; i < list_.size(); ++i) posOf_[list_[i]] = static_cast<int32_t>(i);
        posStale_ = false;
    }
    return row < posOf_.size() ? posOf_[row] : -1;
}

// Rows added since the view last looked (through a clone, or read by the
// database service) join the view at its end when its filter takes them.
void Recordset::sync() {
    const size_t n = s_->rows.size();
    if (seen_ == n) return;
    if (!posStale_) posOf_.resize(n, -1);
    const bool wasEmpty = list_.empty();
    bool atEof = pos_ >= static_cast<ptrdiff_t>(list_.size());
    for (size_t i = seen_; i < n; ++i) {
        if (!matches(static_cast<uint32_t>(i))) continue;
        if (!posStale_) posOf_[i] = static_cast<int32_t>(list_.size());
        list_.push_back(static_cast<uint32_t>(i));
    }
    seen_ = n;
    // A view that showed no row stands on the first row that arrives (rows
    // read after Open); otherwise EOF stays EOF.
    if (wasEmpty && editMode_ == adEditNone) pos_ = nextLive(-1, 1);
    else if (atEof) pos_ = static_cast<ptrdiff_t>(list_.size());
}

ptrdiff_t Recordset::nextLive(ptrdiff_t from, int step) const {
    const ptrdiff_t n = static_cast<ptrdiff_t>(list_.size());
    for (ptrdiff_t i = from + step; i >= 0 && i < n; i += step)
        if (shows(list_[static_cast<size_t>(i)])) return i;
    return step > 0 ? n : -1;
}

int32_t Recordset::liveCount() {
    if (countGen_ != s_->gen || countSize_ != list_.size()) {
        int32_t c = 0;
        for (uint32_t r : list_)
            if (shows(r)) ++c;
        count_ = c;
        countGen_ = s_->gen;
        countSize_ = list_.size();
    }
    return count_;
}

uint32_t Recordset::currentRow(bool allowDeleted) {
    // The checks are made here, not by call: this runs for every value read or written.
    if (!open_) requireOpen();
    if (seen_ != s_->rows.size()) sync();
    if (pos_ < 0 || pos_ >= static_cast<ptrdiff_t>(list_.size())) throw adoError(err::NoCurrentRecord);
    uint32_t row = list_[static_cast<size_t>(pos_)];
    const Row& r = s_->rows[row];
    if (r.gone || (!allowDeleted && r.status == adRecDeleted)) throw adoError(err::NoCurrentRecord);
    return row;
}

void Recordset::commitEdit() noexcept {
    if (editMode_ == adEditAdd && editRow_ < s_->rows.size()) settle(*s_, s_->rows[editRow_]);
    editMode_ = adEditNone;
    if (snap_.store) {
        for (const auto& kept : snap_.cells) snap_.store->discard(kept.second);
        if (snap_.current) snap_.store->release(snap_.current);
        if (snap_.original) snap_.store->release(snap_.original);
    }
    snap_.cells.clear();
    snap_.store.reset();
    snap_.current = snap_.original = nullptr;
}

void Recordset::beginEdit(uint32_t row) {
    if (editMode_ != adEditNone && editRow_ == row) return;
    commitEdit();
    snap_.store = s_;
    snapStatus_ = s_->rows[row].status;
    editRow_ = row;
    editMode_ = adEditInProgress;
}

void Recordset::remember(Slot slot, std::span<const int> fields) {
    // A new row being added is dropped whole by a cancel, and a row unchanged
    // before the edit goes back to its values as read.
    if (editMode_ != adEditInProgress || snapStatus_ == adRecUnmodified || snap_.current) return;
    RowStore& store = *snap_.store;
    auto kept = [&](int f) {
        return std::any_of(snap_.cells.begin(), snap_.cells.end(), [&](const auto& c) { return c.first == static_cast<uint32_t>(f); });
    };
    size_t fresh = 0;
    for (int f : fields) fresh += !kept(f);
    if (snap_.cells.size() + fresh <= kEditCells) {
        for (int f : fields)
            if (!kept(f)) snap_.cells.emplace_back(static_cast<uint32_t>(f), store.duplicate(slot[f]));
        return;
    }
    // Too many for one by one: the row's slots as the edit found them, the
    // cells kept so far put back into the copy.
    const Row& r = s_->rows[editRow_];
    Slot current = store.copySlot(slot);
    for (auto& [f, cell] : snap_.cells) {
        store.discard(current[f]);
        current[f] = cell;
    }
    snap_.cells.clear();
    snap_.current = current;
    if (r.original != nullptr && r.original != r.current) {
        try {
            snap_.original = store.copySlot(r.original);
        } catch (...) {
            commitEdit();
            throw;
        }
    }
}

void Recordset::clearAffected() {
    for (Row& r : s_->rows) r.affected = false;
}

void Recordset::deleteRow(uint32_t row) {
    Row& r = s_->rows[row];
    r.affected = true;
    if (r.status == adRecNew) r.gone = true;
    else r.status = adRecDeleted;
    ++s_->gen;
}

void Recordset::revertRow(uint32_t row) {
    Row& r = s_->rows[row];
    if (r.gone || r.status == adRecUnmodified) return;
    r.affected = true;
    if (r.status == adRecNew) {
        r.gone = true;
    } else {
        if (r.original != r.current) s_->release(r.current);
        r.current = r.original;
        r.status = adRecUnmodified;
    }
    r.conflict = false;
    ++s_->gen;
}

uint32_t Recordset::rowOfBookmark(const Variant& bookmark) const {
    int64_t b = 0;
    if (!integral(bookmark.deref(), b) || b < 1 || b > static_cast<int64_t>(s_->rows.size()) ||
        s_->rows[static_cast<size_t>(b - 1)].gone)
        throw adoError(err::BadArgument, "the bookmark " + bookmark.deref().debugString() +
                                             " does not name a row of this recordset");
    return static_cast<uint32_t>(b - 1);
}

void Recordset::goTo(uint32_t row) {
    int32_t p = positionOf(row);
    if (p < 0 || !shows(row))
        throw adoError(err::BadArgument, "the bookmark names a row that the current filter hides");
    commitEdit();
    pos_ = p;
}

// ---- Navigation --------------------------------------------------------------------

bool Recordset::Bof() {
    requireOpen();
    sync();
    const ptrdiff_t n = static_cast<ptrdiff_t>(list_.size());
    return pos_ < 0 || (pos_ >= n && liveCount() == 0);
}

bool Recordset::Eof() {
    requireOpen();
    sync();
    const ptrdiff_t n = static_cast<ptrdiff_t>(list_.size());
    return pos_ >= n || (pos_ < 0 && liveCount() == 0);
}

void Recordset::moveToEnd(bool first) {
    requireOpen();
    sync();
    if (liveCount() == 0) {
        // Standing on the row just deleted, the move ends at BOF and EOF;
        // on a recordset already empty it is an error, as in ADO.
        if (pos_ < 0 || pos_ >= static_cast<ptrdiff_t>(list_.size()))
            throw adoError(err::NoCurrentRecord, "the recordset shows no row");
        commitEdit();
        pos_ = static_cast<ptrdiff_t>(list_.size());
        return;
    }
    commitEdit();
    pos_ = first ? nextLive(-1, 1) : nextLive(static_cast<ptrdiff_t>(list_.size()), -1);
}

void Recordset::MoveFirst() { moveToEnd(true); }

void Recordset::MoveLast() { moveToEnd(false); }

void Recordset::MoveNext() {
    if (Eof()) throw adoError(err::NoCurrentRecord);
    commitEdit();
    pos_ = nextLive(pos_, 1);
}

void Recordset::MovePrevious() {
    if (Bof()) throw adoError(err::NoCurrentRecord);
    commitEdit();
    pos_ = nextLive(pos_, -1);
}

// The position of a start bookmark among the rows the filter shows.
ptrdiff_t Recordset::positionOfStart(const Variant& bookmark) const {
    uint32_t row = rowOfBookmark(bookmark);
    int32_t at = positionOf(row);
    if (at < 0) throw adoError(err::BadArgument, "the start bookmark names a row that the filter hides");
    return at;
}

void Recordset::Move(int32_t numRecords, const Variant& start) {
    requireOpen();
    sync();
    ptrdiff_t p = pos_;
    const Variant& st = start.deref();
    if (!st.isMissing() && !st.isEmpty()) {
        p = positionOfStart(st);
    } else if (numRecords > 0 && Eof()) {
        throw adoError(err::NoCurrentRecord);
    } else if (numRecords < 0 && Bof()) {
        throw adoError(err::NoCurrentRecord);
    }
    commitEdit();
    const int step = numRecords < 0 ? -1 : 1;
    for (int64_t k = numRecords < 0 ? -int64_t{numRecords} : numRecords; k > 0; --k) {
        p = nextLive(p, step);
        if (p < 0 || p >= static_cast<ptrdiff_t>(list_.size())) break;
    }
    pos_ = p;
}

int32_t Recordset::RecordCount() {
    requireOpen();
    sync();
    return liveCount();
}

int32_t Recordset::AbsolutePosition() {
    requireOpen();
    sync();
    if (liveCount() == 0) return -1;
    if (pos_ < 0) return -2;
    if (pos_ >= static_cast<ptrdiff_t>(list_.size())) return -3;
    int32_t n = 0;
    for (ptrdiff_t i = 0; i <= pos_; ++i)
        if (shows(list_[static_cast<size_t>(i)])) ++n;
    return n;
}

void Recordset::setAbsolutePosition(int32_t position) {
    requireOpen();
    sync();
    if (position < 1 || position > liveCount())
        throw adoError(err::BadArgument, "AbsolutePosition " + std::to_string(position) + " is out of range");
    ptrdiff_t p = -1;
    for (int32_t k = 0; k < position; ++k) p = nextLive(p, 1);
    commitEdit();
    pos_ = p;
}

Variant Recordset::Bookmark() { return Variant(static_cast<int32_t>(currentRow(true) + 1)); }

void Recordset::setBookmark(const Variant& bookmark) {
    requireOpen();
    sync();
    goTo(rowOfBookmark(bookmark));
}

int32_t Recordset::Status() {
    requireOpen();
    sync();
    // A new row deleted before any write leaves the store at once, yet stays
    // current until a move, reading as deleted.
    if (pos_ >= 0 && pos_ < static_cast<ptrdiff_t>(list_.size()) && s_->rows[list_[static_cast<size_t>(pos_)]].gone)
        return adRecDeleted;
    return s_->rows[currentRow(true)].status;
}

int32_t Recordset::EditMode() const noexcept { return editMode_; }

// ---- Field values ------------------------------------------------------------------

Variant Recordset::value(int field) {
    return s_->rows[currentRow(false)].current[field].value();
}

namespace {
[[noreturn]] void noField(std::string_view name) {
    throw adoError(err::ItemNotFound, "no field \"" + std::string(name) + "\"", "ADODB.Fields");
}
}  // namespace

Variant Recordset::value(std::string_view name) {
    const int i = fieldIndex(name);
    if (i < 0) noField(name);
    return value(i);
}

void Recordset::setValue(std::string_view name, const Variant& v) {
    const int i = fieldIndex(name);
    if (i < 0) noField(name);
    setValue(i, v);
}

const Cell& Recordset::cell(int field) { return s_->rows[currentRow(false)].current[field]; }

std::span<const Cell> Recordset::currentCells() { return s_->cells(s_->rows[currentRow(false)].current); }

Variant Recordset::originalValue(int field) {
    const Row& r = s_->rows[currentRow(true)];
    if (r.status == adRecNew) return Variant();
    return r.original[field].value();
}

void Recordset::setValue(int field, const Variant& v) {
    requireWritable();
    uint32_t row = currentRow(false);
    Variant stored = coerce(v, s_->fields()[static_cast<size_t>(field)].type);
    const Slot slot = changedSlot(row);
    remember(slot, std::span<const int>(&field, 1));
    s_->set(slot, static_cast<size_t>(field), stored);
}

Slot Recordset::changedSlot(uint32_t row) {
    beginEdit(row);
    Row& r = s_->rows[row];
    if (r.status == adRecUnmodified) {  // the values as read stay in their slot
        r.current = s_->copySlot(r.original);
        r.status = adRecModified;
        ++s_->gen;
    }
    return r.current;
}

void Recordset::setValues(std::span<const int> fields, std::span<const Variant> values) {
    requireWritable();
    if (fields.size() != values.size()) throw adoError(err::BadArgument, "as many values as fields are needed");
    uint32_t row = currentRow(false);
    std::vector<Variant> stored;
    stored.reserve(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i] < 0 || static_cast<size_t>(fields[i]) >= s_->width()) throw adoError(err::ItemNotFound);
        stored.push_back(coerce(values[i], s_->fields()[static_cast<size_t>(fields[i])].type));
    }
    const Slot slot = changedSlot(row);
    remember(slot, fields);
    for (size_t i = 0; i < fields.size(); ++i) s_->set(slot, static_cast<size_t>(fields[i]), stored[i]);
}

namespace {

// Whether `c` is what coerce and keep would make of its own value in a field
// of type `t`, so that it can be copied as it is.
bool storesAsIs(const Cell& c, DataType t) {
    switch (c.kind()) {
    case Cell::Kind::Null: return true;
    case Cell::Kind::Small: return isTextType(t);
    case Cell::Kind::Long: return t == DataType::Integer;
    case Cell::Kind::Date: return t == DataType::Date;
    default: return false;
    }
}

}  // namespace

void Recordset::copyValues(Recordset& source, std::span<const int> from, std::span<const int> to) {
    requireWritable();
    if (from.size() != to.size()) throw adoError(err::BadArgument, "as many source fields as fields are needed");
    const Cell* src = source.s_->rows[source.currentRow(false)].current;
    const uint32_t row = currentRow(false);
    // Every value is made ready before the row changes, so that a failed conversion changes nothing.
    std::vector<Cell> cells(from.size());
    std::vector<std::pair<size_t, Variant>> converted;
    for (size_t i = 0; i < from.size(); ++i) {
        if (from[i] < 0 || static_cast<size_t>(from[i]) >= source.s_->width()) throw adoError(err::ItemNotFound);
        if (to[i] < 0 || static_cast<size_t>(to[i]) >= s_->width()) throw adoError(err::ItemNotFound);
        const Cell& c = src[from[i]];
        const DataType t = s_->fields()[static_cast<size_t>(to[i])].type;
        // A field nothing has set stays unset in a row being added, and is Null in any other.
        if (c.kind() == Cell::Kind::Unset) cells[i] = s_->rows[row].adding ? c : Cell::null();
        else if (storesAsIs(c, t)) cells[i] = c;
        else converted.emplace_back(i, coerce(c.value(), t));
    }
    const Slot slot = changedSlot(row);
    remember(slot, to);
    auto next = converted.begin();
    for (size_t i = 0; i < from.size(); ++i) {
        const auto field = static_cast<size_t>(to[i]);
        if (next != converted.end() && next->first == i) s_->set(slot, field, (next++)->second);
        else s_->setCell(slot, field, cells[i]);
    }
}

// ---- Changes -------------------------------------------------------------------------

void Recordset::AddNew() {
    requireWritable();
    sync();
    commitEdit();
    if (s_->rows.size() >= 0x7FFFFFFE) throw adoError(err::BadArgument, "too many rows");
    Row row;
    row.current = s_->newSlot();
    std::fill(row.current, row.current + s_->width(), Cell::unset());
    row.status = adRecNew;
    row.adding = true;
    try {
        s_->rows.push_back(row);
    } catch (...) {
        s_->release(row.current);
        throw;
    }
    ++s_->gen;
    const uint32_t idx = static_cast<uint32_t>(s_->rows.size() - 1);
    addPrevPos_ = pos_;
    if (!posStale_) {
        posOf_.resize(s_->rows.size(), -1);
        posOf_[idx] = static_cast<int32_t>(list_.size());
    }
    list_.push_back(idx);
    seen_ = s_->rows.size();
    pos_ = static_cast<ptrdiff_t>(list_.size() - 1);
    editMode_ = adEditAdd;
    editRow_ = idx;
}

void Recordset::AddNew(const Variant& fieldList, const Variant& values) {
    const Variant& names = fieldList.deref();
    const Variant& vals = values.deref();
    std::vector<int> idx;
    std::vector<Variant> vs;
    auto fieldOf = [&](const Variant& n) { return ado::Fields(Ref<Recordset>(this)).Item(n).index(); };
    if (names.isArray() != vals.isArray())
        throw adoError(err::BadArgument, "AddNew takes one field and one value, or two arrays");
    if (names.isArray()) {
        const auto& a = names.asArray().data();
        const auto& b = vals.asArray().data();
        if (a.size() != b.size()) throw adoError(err::BadArgument, "AddNew: as many values as fields are needed");
        for (size_t i = 0; i < a.size(); ++i) idx.push_back(fieldOf(a[i])), vs.push_back(b[i]);
    } else if (!names.isMissing()) {
        idx.push_back(fieldOf(names));
        vs.push_back(vals);
    }
    std::vector<Variant> stored;
    for (size_t i = 0; i < idx.size(); ++i) stored.push_back(coerce(vs[i], s_->fields()[static_cast<size_t>(idx[i])].type));
    AddNew();
    const Slot slot = s_->rows[editRow_].current;
    for (size_t i = 0; i < idx.size(); ++i) s_->set(slot, static_cast<size_t>(idx[i]), stored[i]);
    commitEdit();  // with values, AddNew is an AddNew and an Update
}

void Recordset::Update() {
    requireWritable();
    if (editMode_ == adEditNone) currentRow(false);  // 3021 without a current row
    commitEdit();
}

void Recordset::CancelUpdate() {
    requireOpen();
    if (editMode_ == adEditAdd) {
        s_->rows[editRow_].gone = true;
        ++s_->gen;
        commitEdit();
        ptrdiff_t prev = addPrevPos_;
        const ptrdiff_t n = static_cast<ptrdiff_t>(list_.size());
        if (prev >= 0 && prev < n && shows(list_[static_cast<size_t>(prev)])) pos_ = prev;
        else pos_ = nextLive(-1, 1);
    } else if (editMode_ == adEditInProgress) {
        Row& r = s_->rows[editRow_];
        if (snap_.current) {
            // Back to the values as they were when the edit began, in slots of their own.
            Row back = r;
            auto copy = [&](const Cell* from) { return snap_.store == s_ ? s_->copySlot(from) : s_->importSlot(from); };
            back.current = copy(snap_.current);
            try {
                back.original = snapStatus_ == adRecNew ? nullptr
                                : snap_.original == nullptr ? back.current
                                                            : copy(snap_.original);
            } catch (...) {
                s_->release(back.current);
                throw;
            }
            back.status = snapStatus_;
            s_->releaseSlots(r);
            r = back;
        } else if (snap_.store == s_) {
            // The few cells changed go back; a row unchanged before goes back to its values as read.
            if (snapStatus_ == adRecUnmodified) {
                if (r.current != r.original) s_->release(r.current);
                r.current = r.original;
            } else {
                for (const auto& [f, cell] : snap_.cells) {
                    s_->discard(r.current[f]);
                    r.current[f] = cell;  // the kept cell's box now belongs to the row
                }
                snap_.cells.clear();
            }
            r.status = snapStatus_;
        }
        ++s_->gen;
        commitEdit();
    }
}

void Recordset::Delete(int32_t affectRecords) {
    requireWritable();
    if (affectRecords == adAffectCurrent) {
        uint32_t row = currentRow(false);
        commitEdit();
        clearAffected();
        deleteRow(row);
    } else if (affectRecords == adAffectGroup) {
        sync();
        commitEdit();
        clearAffected();
        for (uint32_t row : std::vector<uint32_t>(list_))
            if (shows(row) && s_->rows[row].status != adRecDeleted) deleteRow(row);
    } else {
        throw adoError(err::BadArgument, "Delete takes adAffectCurrent (1) or adAffectGroup (2)");
    }
}

void Recordset::CancelBatch(int32_t affectRecords) {
    requireWritable();
    sync();
    if (affectRecords != adAffectCurrent && affectRecords != adAffectGroup && affectRecords != adAffectAll)
        throw adoError(err::BadArgument, "CancelBatch takes 1, 2 or 3");
    std::vector<uint32_t> rows;
    if (affectRecords == adAffectCurrent) {
        rows.push_back(currentRow(true));
    } else if (affectRecords == adAffectGroup) {
        rows = list_;
    } else {
        for (uint32_t i = 0; i < s_->rows.size(); ++i) rows.push_back(i);
    }
    CancelUpdate();
    clearAffected();
    for (uint32_t r : rows) revertRow(r);
    const ptrdiff_t n = static_cast<ptrdiff_t>(list_.size());
    if (pos_ >= 0 && pos_ < n && !shows(list_[static_cast<size_t>(pos_)])) pos_ = nextLive(-1, 1);
}

// ---- Views ---------------------------------------------------------------------------

Ref<Recordset> Recordset::Clone(int32_t lockType) {
    requireOpen();
    if (lockType != -1 && lockType != 1) throw adoError(err::BadArgument, "Clone takes adLockUnspecified or adLockReadOnly");
    Ref<Recordset> c = make<RecordsetObject>();
    c->s_ = s_;
    c->open_ = true;
    c->readOnly_ = lockType == 1 || readOnly_;
    c->rebuild();
    return c;
}

Ref<Recordset> Recordset::copy() const {
    requireOpen();
    auto store = std::make_shared<RowStore>(s_->layout);
    store->props = s_->props;
    store->rows.reserve(s_->rows.size());
    for (const Row& r : s_->rows) {
        if (r.gone) continue;
        Row row;
        row.current = store->importSlot(r.current);
        // The copy holds the row as its write would take it: what is unset is Null.
        for (size_t f = 0; r.adding && f < store->width(); ++f)
            if (row.current[f].kind() == Cell::Kind::Unset) store->setCell(row.current, f, Cell::null());
        row.original = r.status == adRecNew            ? nullptr
                       : r.original == r.current ? row.current
                                                 : store->importSlot(r.original);
        row.status = r.status;
        row.fetched = r.status != adRecNew;
        store->rows.push_back(row);
    }
    Ref<Recordset> c = make<RecordsetObject>();
    c->s_ = std::move(store);
    c->open_ = true;
    c->rebuild();
    return c;
}

Variant Recordset::Filter() const { return filter_; }

void Recordset::setFilter(const Variant& filter) {
    requireOpen();
    const Variant& f = filter.deref();
    Mode mode = Mode::None;
    BoundCriteria crit;
    std::vector<char> marked;
    int64_t k = 0;
    if (f.isEmpty()) {
        mode = Mode::None;
    } else if (f.isString()) {
        std::string_view t = f.asString();
        while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
        if (!t.empty()) {
            crit = BoundCriteria(parseCriteria(f.asString()), [this](std::string_view name) {
                int i = s_->find(name);
                if (i < 0) throw adoError(err::ItemNotFound, std::string(name));
                return FieldRef{i, s_->fields()[static_cast<size_t>(i)].type};
            });
            mode = Mode::Criteria;
        }
    } else if (f.isArray()) {
        marked.assign(s_->rows.size(), 0);
        for (const Variant& b : f.asArray().data()) marked[rowOfBookmark(b)] = 1;
        mode = Mode::Bookmarks;
    } else if (f.type() != VarType::Boolean && integral(f, k)) {
        switch (k) {
        case adFilterNone: mode = Mode::None; break;
        case adFilterPendingRecords: mode = Mode::Pending; break;
        case adFilterAffectedRecords: mode = Mode::Affected; break;
        case adFilterFetchedRecords: mode = Mode::Fetched; break;
        case adFilterConflictingRecords: mode = Mode::Conflicting; break;
        default: throw adoError(err::BadArgument, "unknown filter constant " + std::to_string(k));
        }
    } else {
        throw adoError(err::BadArgument, "a filter is a criteria text, a constant or an array of bookmarks, not a " +
                                             f.typeName());
    }
    commitEdit();
    filter_ = f;
    mode_ = mode;
    criteria_ = std::move(crit);
    marked_ = std::move(marked);
    rebuild();
}

const std::string& Recordset::Sort() const noexcept { return sortText_; }

void Recordset::setSort(std::string_view sort) {
    requireOpen();
    std::vector<std::pair<int, bool>> keys;
    for (const SortKey& k : parseSort(sort)) {
        int i = s_->find(k.field);
        if (i < 0) throw adoError(err::ItemNotFound, k.field);
        keys.emplace_back(i, k.descending);
    }
    sync();
    commitEdit();
    sortText_ = std::string(sort);
    sortKeys_ = std::move(keys);
    applySort();
    pos_ = nextLive(-1, 1);
}

void Recordset::Find(std::string_view criteria, int32_t skipRecords, int32_t direction, const Variant& start) {
    requireOpen();
    sync();
    if (direction != adSearchForward && direction != adSearchBackward)
        throw adoError(err::BadArgument, "Find searches forward (1) or backward (-1)");
    if (skipRecords < 0) throw adoError(err::BadArgument, "Find cannot skip a negative number of rows");
    Criteria c = parseCriteria(criteria);
    if (c.groups.size() != 1 || c.groups.front().size() != 1)
        throw adoError(err::BadArgument, "Find takes a single comparison: \"" + std::string(criteria) + "\"");
    BoundCriteria crit(c, [this](std::string_view name) {
        int i = s_->find(name);
        if (i < 0) throw adoError(err::ItemNotFound, std::string(name));
        return FieldRef{i, s_->fields()[static_cast<size_t>(i)].type};
    });
    ptrdiff_t p;
    const Variant& st = start.deref();
    if (!st.isMissing() && !st.isEmpty()) {
        p = positionOfStart(st);
    } else {
        const ptrdiff_t n = static_cast<ptrdiff_t>(list_.size());
        if (pos_ < 0 || pos_ >= n) throw adoError(err::NoCurrentRecord);
        p = pos_;
    }
    commitEdit();
    const int step = direction;
    for (int32_t k = 0; k < skipRecords && p >= 0 && p < static_cast<ptrdiff_t>(list_.size()); ++k) p = nextLive(p, step);
    if (p >= 0 && p < static_cast<ptrdiff_t>(list_.size()) && !shows(list_[static_cast<size_t>(p)])) p = nextLive(p, step);
    while (p >= 0 && p < static_cast<ptrdiff_t>(list_.size())) {
        const Row& r = s_->rows[list_[static_cast<size_t>(p)]];
        if (r.status != adRecDeleted && crit.matches(s_->cells(r.current))) break;
        p = nextLive(p, step);
    }
    pos_ = p;
}

// ---- Properties ----------------------------------------------------------------------

Variant Recordset::Properties(std::string_view name) const {
    for (const auto& [n, v] : *s_->props)
        if (sameName(n, name)) return v;
    throw adoError(err::ItemNotFound, "no property \"" + std::string(name) + "\"", "ADODB.Properties");
}

void Recordset::setProperty(std::string_view name, const Variant& value) {
    for (auto& [n, v] : s_->ownProperties())
        if (sameName(n, name)) {
            v = value.deref();
            return;
        }
    throw adoError(err::ItemNotFound, "no property \"" + std::string(name) + "\"", "ADODB.Properties");
}

int32_t Recordset::MarshalOptions() const noexcept { return marshal_; }

void Recordset::setMarshalOptions(int32_t options) {
    if (options != adMarshalAll && options != adMarshalModifiedOnly)
        throw adoError(err::BadArgument, "MarshalOptions is 0 (all rows) or 1 (modified only)");
    marshal_ = options;
}

// ---- Persistence ---------------------------------------------------------------------

std::string Recordset::saveXml() {
    requireOpen();
    sync();
    RowsetData data;
    data.fields = s_->fields();
    for (uint32_t i : list_) {
        const Row& r = s_->rows[i];
        if (r.gone) continue;
        if (!shows(i) && !(mode_ == Mode::None && r.status == adRecDeleted)) continue;
        if (marshal_ == adMarshalModifiedOnly && r.status == adRecUnmodified) continue;
        RowImage img;
        img.status = r.status;
        img.current = s_->values(r.current);
        if (r.status != adRecNew && r.original != r.current) img.original = s_->values(r.original);
        data.rows.push_back(std::move(img));
    }
    return writeRowset(data);
}

void Recordset::Save(const Variant& destination, int32_t persistFormat) {
    requireOpen();
    if (persistFormat != 1) throw adoError(err::BadArgument, "only adPersistXML (1) is supported");
    const Variant& d = destination.deref();
    std::string xml = saveXml();
    if (d.isString()) {
        namespace fs = std::filesystem;
        fs::path path(d.asString());
        std::error_code ec;
        if (fs::exists(path, ec))
            throw ComError(static_cast<int32_t>(0x80030050), "The file already exists: " + path.string(),
                           "ADODB.Recordset");
        fs::path tmp = path;
        tmp += ".tmp";
        {
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            out << xml;
            out.flush();
            if (!out) {
                fs::remove(tmp, ec);
                throw adoError(err::BadArgument, "cannot write the file \"" + path.string() + "\"");
            }
        }
        fs::rename(tmp, path, ec);
        if (ec) {
            fs::remove(tmp, ec);
            throw adoError(err::BadArgument, "cannot write the file \"" + path.string() + "\"");
        }
        return;
    }
    if (d.isObject()) {
        if (d.isNothing()) throw vbError(vberr::ObjectVariableNotSet);
        if (query<xml::IDomDocument>(d.asUnknown())) {
            Ref<xml::DomDocument> doc = xml::DomDocument::fromObject(d);
            if (!doc->loadXML(xml))
                throw adoError(err::BadArgument, "the document did not take the rowset: " + doc->parseError().reason);
            return;
        }
        Variant arg(xml);
        Variant ok = call(d, "loadXML", std::span<Variant>(&arg, 1));
        if (ok.type() == VarType::Boolean && !ok.asBool())
            throw adoError(err::BadArgument, "the document did not take the rowset");
        return;
    }
    throw adoError(err::BadArgument, "Save takes a file name or a document, not a " + d.typeName());
}

}  // namespace orv::ado
