/*
 * Runs a correlation's read, new, save, delete and metadata calls over an array of recordsets, one
 * per descriptor table, the master in cell 0. Each operation opens with init, which checks rights
 * and prepares the SQL texts, and a Hold pairs that with chiudiConnessione. In between, the table
 * objects read and write, the validator checks, and the plug-in and event managers are called
 * around them. The counters numeroInit_ and livello_ let one operation call another, as a save
 * calls elencoTabelle. The error and warning lists decide between commit and rollback, and the
 * transaction ends before the connection is closed.
 */
#include "framework/correlation/correlation_frame.h"

#include <algorithm>
#include <array>
#include <exception>

#include "framework/table/table_frame.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "platform/complus/app_server.h"
#include "suite/interfaces/rights_union.h"
#include "suite/interfaces/transaction_settings.h"

namespace orv::framework {

namespace {

constexpr int32_t kNoRead = static_cast<int32_t>(0x80041DB9);
constexpr int32_t kNoModify = static_cast<int32_t>(0x80041DBA);
constexpr int32_t kNoDelete = static_cast<int32_t>(0x80041DB8);
constexpr int32_t kNoInsert = static_cast<int32_t>(0x80041DB7);
// A condition no row meets: the query still brings the columns, so a new record gets its recordset
// structure without data.
constexpr std::string_view kNoRows = " WHERE 1 = 2";
constexpr int32_t kEmptyHeader = static_cast<int32_t>(0x80042296);
constexpr const char* kEmptyHeaderText = "Recordset di testata vuoto";

// The transaction object's settings that the call frame reads and restores:
// taken from its state when it is the suite's transaction object, by name
// from any other object.
bool infoSystemFlag(const Variant& tr) {
    if (Ref<ITransactionSettings> t = tr.queryObject<ITransactionSettings>()) return t->infoSystemDaTransazione();
    return vb::CBool(getProperty(tr, "InfoSystemDaTransazione"));
}
int32_t batchMode(const Variant& tr) {
    if (Ref<ITransactionSettings> t = tr.queryObject<ITransactionSettings>()) return t->tipoUpdateBatch();
    return vb::CLng(getProperty(tr, "TipoUpdateBatch"));
}
void setBatchMode(const Variant& tr, int32_t mode) {
    if (Ref<ITransactionSettings> t = tr.queryObject<ITransactionSettings>())
        t->tipoUpdateBatch(mode);
    else
        letProperty(tr, "TipoUpdateBatch", Variant(mode));
}

// A re-read key's value on the current row: by the column's index, or
// through Fields when the recordset has no such column, for its error.
Variant keyValue(ado::Recordset& rs, const std::string& column) {
    const int at = rs.fieldIndex(column);
    return at >= 0 ? rs.value(at) : rs.Fields(Variant(column)).Value();
}

// Whether a recordset holds rows, or rows pending a write, whatever filter it shows.
bool holdsRows(ado::Recordset& rs) {
    // A clone has its own filter and position, so the caller's recordset stays where it was. Two
    // looks are needed: a row deleted but not yet written is hidden without a filter and shows up
    // under the pending one, so a recordset whose one row was deleted still counts as holding
    // rows.
    Ref<ado::Recordset> c = rs.Clone(-1);
    c->setFilter(ado::adFilterNone);
    if (!(c->Bof() && c->Eof())) return true;
    c->setFilter(ado::adFilterPendingRecords);
    return !(c->Bof() && c->Eof());
}

// A clone on the row a write's re-read key comes from: the first pending row
// not marked deleted, else the first row; none when the recordset holds neither.
Ref<ado::Recordset> keyRow(ado::Recordset& rs) {
    Ref<ado::Recordset> c = rs.Clone(-1);
    c->setFilter(ado::adFilterPendingRecords);
    for (; !c->Eof(); c->MoveNext())
        if (c->Status() != 4) return c;
    // Setting a filter puts the clone on its first row, so the returned clone is already
    // positioned.
    c->setFilter(ado::adFilterNone);
    if (c->Bof() && c->Eof()) return {};
    return c;
}
}  // namespace

// ---- one operation's hold on the frame ----

// The Init an operation made and the close that matches it, on every way out.
class CorrelationFrame::Hold {
public:
    Hold(CorrelationFrame& f, Variant& tr) : f_(f), tr_(tr) {}
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold() {
        try {
            close();
        } catch (...) {  // a close on an error path must not hide the error being reported
        }
    }
    // opened_ is set after init returns. An init that throws has undone its own counting, so a
    // close for it would take the level down once too often.
    void open(Variant& info, Variant& bag, int32_t diritti) {
        f_.init(tr_, info, bag, modo_, diritti);
        opened_ = true;
    }
    // Can be called twice: the flag falls before the connection is closed, so a close that throws
    // here is not tried again by the destructor. Operations call it themselves on their normal way
    // out, where its error reaches the caller.
    void close() {
        if (!opened_) return;
        opened_ = false;
        f_.chiudiConnessione(tr_, modo_, false);
    }

private:
    CorrelationFrame& f_;
    Variant& tr_;
    int32_t modo_ = 0;
    bool opened_ = false;
};

// ---- construction and activation ----

CorrelationFrame::CorrelationFrame(const CorrelationDescriptor& d, Services&& services, Variant entryRow)
    : ServiceFrame(services, EntryKinds{std::move(entryRow), Variant(int32_t{0})}), d_(d), texts_(d.tables.size()) {
    plugins_ = services.as<plugins::IclsPlugInManager>(plugins::kManagerProgId);
    plugins_->RegistraClasse(std::string(d_.progId));
    events_ = services.as<events::IclsManager>(events::kManagerProgId);
    // Fills tables_ and keyColumns_ in descriptor order. Index i means the same table in
    // d_.tables, texts_, both of these and the recordset arrays, so the order must not change in
    // one of them alone.
    for (const CorrelationTable& t : d_.tables) {
        tables_.push_back(services.as<IBusinessObject>(t.tableObject));
        keyColumns_.push_back(words(t.requeryKeys));
    }
    // One validator object is held through two references, its typed interface and its plain
    // identity; the destructor drops both.
    Variant v = services.get(d_.validator);
    validator_ = v.asObject<validation::IclsVcCorrelazione>();
    validatorSdk_ = v.asUnknown();
}

CorrelationFrame::~CorrelationFrame() {
    plugins_ = {};
    events_ = {};
    tables_.clear();
    validator_ = {};
    validatorSdk_ = {};
    if (!attivato_) {
        // With no transaction object the reset close touches neither batch mode nor connection; it
        // sets both counters to 0 and ends the first use. Errors are swallowed because a
        // destructor must not throw.
        Variant none = Variant::nothing();
        try {
            chiudiConnessione(none, 0, true);
        } catch (...) {
        }
    }
}

// Starts the counting afresh, so the next Init gathers rights and builds texts again. attivato_
// also changes how chiudiConnessione counts: an activated instance goes down to 0, another stops
// at 1.
void CorrelationFrame::activate() {
    ServiceFrame::activate();
    attivato_ = true;
    numeroInit_ = 0;
    livello_ = 0;
}

// ---- the call frame ----

void CorrelationFrame::gatherRights(Variant& tr, Variant& info) {
    // The merged rights are filled in a local object and stored last, so a merge that throws
    // leaves rights_ as it was.
    auto service = CreateObjectAs<rights::IclsProfiliUtenti>(rights::kServiceProgId);
    auto unione = CreateObjectAs<rights::IclsAbilitazioniProfiliUtenti>(rights::kRightsProgId);
    rights::unisciAbilitazioni(*service, tr, info, d_.functions, *unione);
    rights_ = unione;
}

// Starts again from the base texts before extending them, otherwise the extension pieces would be
// appended a second time at the next first Init. The stale flag makes composed() rebuild its
// joined texts from these.
void CorrelationFrame::buildTexts() {
    for (size_t i = 0; i < texts_.size(); ++i)
        for (SqlPart p : {SqlPart::Select, SqlPart::From, SqlPart::Where}) texts_[i][idx(p)] = baseText(i, p);
    extendTexts();
    composedStale_ = true;
}

void CorrelationFrame::extendTexts() {
    // The utilities that answer the extra select-list item, made for this extension only.
    Ref<IclsUtilitaAppMTS> extra;
    for (size_t i = 0; i < texts_.size(); ++i)
        for (size_t p = 0; p < 3; ++p)
            for (std::string_view piece : d_.tables[i].extension[p]) {
                if (piece != kExtraSelectItem) {
                    texts_[i][p] += piece;
                    continue;
                }
                if (!extra) extra = createInstance("ORVUtilitaAppMTS.clsUtilitaAppMTS").asObject<IclsUtilitaAppMTS>();
                if (!extra) throw vbError(vberr::ObjectVariableNotSet, "le utilita' applicative");
                texts_[i][p] += extra->CampiSelectAggiuntivi();
            }
}

// Gathers rights, opens the connection, sets the batch mode, checks the rights asked and builds
// the texts, in that order. modo receives what the connection scope hands over and must go back to
// chiudiConnessione unchanged. Calls nest: a save's own Init brings livello_ from 0 to 1, and the
// elencoTabelle inside it goes to 2 and back to 1, leaving batch mode and texts alone.
void CorrelationFrame::init(Variant& tr, Variant& info, Variant& bag, int32_t& modo, int32_t diritti) {
    const int32_t countBefore = numeroInit_;
    // The rights, at the first Init (or when none are held).
    if (numeroInit_ == 0) {
        gatherRights(tr, info);
    } else if (!rights_) {
        gatherRights(tr, info);
        // Without rights the instance counts as unused, so the count restarts and the texts are
        // built again further down. countBefore brings the old count back if this Init fails.
        numeroInit_ = 0;
    }
    // Without a transaction object no connection is opened and no batch mode is changed; rights
    // and texts are still prepared.
    const bool given = tr.holdsObject();
    ConnectionScope cn(db(), tr, ConnectionScope::whenGiven);
    bool modeSaved = false, deeper = false;
    modo = 0;
    try {
        bool flag = false;
        if (given) {
            flag = infoSystemFlag(tr);
            cn.open();
        }
        if (given && !info.holdsObject() && flag)
            util().ValorizzaInfoSystemDaTransazione(tr, info, false, Variant::nothing());
        // The outermost Init sets the transaction's batch mode, and the close
        // that brings the level back to 0 restores it.
        if (given && livello_ == 0 && modoTransazione_ == -1) {
            // -1 in modoTransazione_ means that no mode is being kept. The old mode is read before
            // the new one is set, and modeSaved tells the error path that this very Init has to
            // put it back.
            modoTransazione_ = batchMode(tr);
            modeSaved = true;
            setBatchMode(tr, 2);
        }
        // Raised before the rights are checked, so a refused right leaves through the catch block,
        // which lowers the level again.
        ++livello_;
        deeper = true;
        // The rights asked, in this order, each raised with its number alone.
        if ((diritti & corr::kRead) && !rights_->Lettura()) throw ComError(kNoRead, {});
        if ((diritti & corr::kModify) && !rights_->Modifica()) throw ComError(kNoModify, {});
        if ((diritti & corr::kDelete) && !rights_->Cancellazione()) throw ComError(kNoDelete, {});
        if ((diritti & corr::kInsert) && !rights_->Inserimento()) throw ComError(kNoInsert, {});
        // Runs while the count is still 0, so nested Inits reuse the texts. The count rises after
        // this and after the bag is made, when little is left that can fail.
        if (numeroInit_ == 0) buildTexts();
        // The bag is the caller's own variable, so one made here stays with the caller after the
        // call.
        if (!bag.holdsObject()) bag = validator_->NuovoObjectParam(tr, info);
        ++numeroInit_;
        // Comes last: up to here the scope closes the connection if something throws, and from
        // here on chiudiConnessione must do it.
        modo = cn.keep();
    } catch (...) {
        // Undo what this Init did, so that no close is owed for it; the
        // connection guard closes what it opened.
        if (deeper) --livello_;
        // A failure to restore the mode is swallowed so that the first error is the one reported;
        // the marker goes back to -1 either way.
        if (modeSaved) {
            try {
                setBatchMode(tr, modoTransazione_);
            } catch (...) {
            }
            modoTransazione_ = -1;
        }
        numeroInit_ = countBefore;
        throw;
    }
}

// Lowers the two counters, which answer different questions: livello_ says whether this is the
// outermost close, which restores the batch mode, and numeroInit_ whether the next Init must
// prepare rights and texts again. With reset both go to 0 at once.
void CorrelationFrame::chiudiConnessione(Variant& tr, int32_t modo, bool reset) {
    if (reset)
        livello_ = 0;
    else if (livello_ > 0)
        --livello_;
    const bool given = tr.holdsObject();
    if (given && livello_ == 0 && modoTransazione_ != -1) {
        const int32_t saved = modoTransazione_;
        // Cleared before the mode is set, so an error there does not lead a later close to restore
        // an outdated mode.
        modoTransazione_ = -1;
        setBatchMode(tr, saved);
    }
    // An instance that was not activated stays at 1 and keeps its rights and texts for the next
    // call: 2 goes to 1, and 1 stays 1. An activated one goes from 2 to 1 to 0, and the 0 makes
    // the next Init prepare everything anew.
    if (reset)
        numeroInit_ = 0;
    else if (numeroInit_ >= 1 && !attivato_)
        numeroInit_ = 1;
    else if (numeroInit_ > 0)
        --numeroInit_;
    if (numeroInit_ == 0) firstUseEnded();
    // The connection is closed last, after the batch mode has been put back on the transaction
    // object.
    if (given) db().ChiudiCn(tr, modo);
}

// ---- SQL texts ----

std::string CorrelationFrame::baseText(size_t table, SqlPart part) const {
    const CorrelationTable& t = d_.tables[table];
    switch (part) {
        case SqlPart::Select:
            return selectText(t);
        case SqlPart::From:
            return std::string(t.from);
        case SqlPart::Where:
            return std::string(t.where);
    }
    return {};
}

// Joins the cached parts into two texts per table, rebuilt when buildTexts has marked them stale:
// the read text is select, from and where, the empty text is select and from with the condition no
// row meets. Pieces appended to the where part therefore do not reach the empty text.
const CorrelationFrame::Composed& CorrelationFrame::composed() const {
    if (composedStale_) {
        // Assigned in place: a text handed out stays a live string while a call uses it.
        composed_.read.resize(texts_.size());
        composed_.empty.resize(texts_.size());
        for (size_t i = 0; i < texts_.size(); ++i) {
            const std::string head = cachedText(i, SqlPart::Select) + cachedText(i, SqlPart::From);
            composed_.read[i] = head + cachedText(i, SqlPart::Where);
            composed_.empty[i] = head + std::string(kNoRows);
        }
        composedStale_ = false;
    }
    return composed_;
}

// ---- helpers ----

Ref<ado::Recordset> CorrelationFrame::rsAt(const Variant& array, size_t i) {
    // Gives null, not an error, for a value that is no array, an unallocated array, a cell past
    // the end or a cell without an object; the callers decide whether that is a failure. The index
    // counts from the lower bound, so with bounds 1 to 3, i = 0 reads cell 1.
    const Variant& a = array.deref();
    if (!a.isArray()) return {};
    const SafeArray& sa = a.asArray();
    if (!sa.allocated()) return {};
    const int32_t at = sa.lbound() + static_cast<int32_t>(i);
    if (at > sa.ubound()) return {};
    const Variant& v = sa.at(at).deref();
    if (!v.isObject()) return {};
    return v.asObject<ado::Recordset>();
}

void CorrelationFrame::setRsAt(Variant& array, size_t i, const Ref<ado::Recordset>& rs) {
    // Unlike rsAt this checks nothing first: the array must exist and hold cell i, as those from
    // newArray do for their n cells. A null reference is stored as Nothing.
    SafeArray& sa = array.asArray();
    sa.set(sa.lbound() + static_cast<int32_t>(i), rs ? Variant(rs) : Variant::nothing());
}

Variant CorrelationFrame::newArray(size_t n) {
    // n = 0 gives bounds 0 to -1, an array with no cells.
    SafeArray a(0, static_cast<int32_t>(n) - 1);
    for (size_t i = 0; i < n; ++i) a.set(static_cast<int32_t>(i), Variant::nothing());
    return Variant(std::move(a));
}

void CorrelationFrame::appendCheck(SaveState& s, const Variant& result) {
    // The validator must answer with an array; anything else is raised as a type mismatch instead
    // of passing for "no errors". Errors are collected here and do not stop the checks that
    // follow.
    if (!result.deref().isArray()) throw vbError(vberr::TypeMismatch, "un controllo non ha restituito l'elenco degli errori");
    util().AccodaErrori(s.own, result);
}

void CorrelationFrame::deleteRowsOfMaster(Variant& tr, const Variant& copies, std::span<const std::string_view> columns,
                                          std::span<const std::string_view> tables) {
    // Deletes by key straight from the database, once per master row and table. The where text
    // takes its shape from the columns: two of them give " WHERE a = ? AND b = ?", with the values
    // bound in the same order. The rows come from an unfiltered clone of the copied master, so the
    // caller's filter does not limit them.
    Ref<ado::Recordset> copy = rsAt(copies, 0);
    if (!copy) return;
    Ref<ado::Recordset> m = copy->Clone(-1);
    m->setFilter(ado::adFilterNone);
    if (showsNoRow(*m)) return;
    std::string where;
    for (std::string_view c : columns) where += std::string(where.empty() ? " WHERE " : " AND ") + std::string(c) + " = ?";
    for (m->MoveFirst(); !m->Eof(); m->MoveNext()) {
        SafeArray values(0, static_cast<int32_t>(columns.size()) - 1);
        // The original value is the key as it was read from the database, which still finds the
        // detail rows when the key was changed in memory.
        for (size_t i = 0; i < columns.size(); ++i)
            values.at(static_cast<int32_t>(i)) = m->Fields(Variant(std::string(columns[i]))).OriginalValue();
        // A master row with an empty key part is skipped, since an incomplete key cannot name one
        // record's rows.
        if (std::any_of(values.data().begin(), values.data().end(), [&](const Variant& v) { return util().ValoreVuoto(v); }))
            continue;
        const Variant bound(std::move(values));
        for (std::string_view t : tables) db().EseguiSQL(tr, "DELETE FROM " + std::string(t) + where, bound);
    }
}

void CorrelationFrame::deleteOwnRows(Variant& tr, Variant& copies) {
    // The first record entry is the master: its key columns select the rows, and it is left out of
    // the list because its own row is removed through its table object. Of the other tables those
    // with the kDelete road are taken, whether or not they are in the recordset array. A
    // correlation without a record list deletes nothing here.
    const std::span<const RecordTable> record = descriptor().record;
    if (record.empty()) return;
    const std::vector<std::string> key = words(record.front().key);
    const std::vector<std::string_view> columns(key.begin(), key.end());
    std::vector<std::string_view> tables;
    for (const RecordTable& t : record.subspan(1))
        if ((t.roads & kDelete) != 0) tables.push_back(t.name);
    if (!tables.empty()) deleteRowsOfMaster(tr, copies, columns, tables);
}

bool CorrelationFrame::blocking(const Variant& warning, bool bloccanti) {
    // Warnings stop an operation when the caller asked for that and passed a warning argument;
    // otherwise they are just handed back.
    return bloccanti && !warning.isMissing() && util().EsistonoWarning(warning);
}

// ---- read and new ----

// The standard ending of read and new: the own transaction committed unless
// the operation left errors or blocking warnings, and the vote.
struct CorrelationFrame::Ending {
    CorrelationFrame& f;
    Variant& errori;
    Variant& warning;
    bool bloccanti;
    TransactionScope tx;
    bool failed = false;

    Ending(CorrelationFrame& frame, Variant& tr, Variant& e, Variant& w, bool b, bool attiva)
        : f(frame), errori(e), warning(w), bloccanti(b), tx(frame.transaction(tr, attiva)) {}

    // Error capture: one entry, and the own transaction rolled back.
    void capture() {
        // Must be called from a catch block, because currentError() describes the exception being
        // handled. failed then makes runRecordOperation answer false.
        f.addEntry(errori, currentError());
        failed = true;
        tx.abandon();
    }
    void finish() {
        const bool warnings = !warning.isMissing() && f.util().EsistonoWarning(warning);
        const bool errors = !errori.isMissing() && f.util().EsistonoErrori(errori);
        if (tx.owned()) {
            // Warnings alone roll back if they are blocking: with bloccanti false the same
            // warnings are returned and the work is committed.
            const bool rollback = errors || (warnings && bloccanti);
            try {
                rollback ? tx.rollback() : tx.commit();
            } catch (...) {
                // A commit that throws is reported like an error of the operation itself, and the
                // return skips the vote below.
                capture();
                return;
            }
            rollback ? f.voteAbort() : f.voteComplete();
        } else if (!failed) {
            f.voteComplete();
        }
    }
};

// Reads each table with its composed read text and the caller's keys, between the plug-in calls
// before and after. When something throws, the caller gets the array made at the start, with
// Nothing in its cells, and the error on the list; failedReadHoldsEveryTable decides whether that
// array has one cell or one per table.
Variant CorrelationFrame::leggi(Variant& tr, const Variant& chiavi, const Variant& infoIn, Variant& errori,
                                Variant& warning, bool bloccanti, Variant& bag, bool attiva) {
    Variant info = infoIn;
    Variant working = newArray(failedReadHoldsEveryTable() ? tableCount() : 1);
    Variant result = working;
    const bool done = runRecordOperation(tr, info, errori, warning, bloccanti, bag, attiva, corr::kRead, [&](bool) {
        // The plug-ins are given this variable before and after the read, while the table objects
        // and completeRead are given chiavi.
        Variant keys = chiavi;
        plugins_->PrimaDiLeggi(tr, info, keys, errori, warning, bloccanti, bag, attiva);
        working = newArray(tableCount());
        for (size_t i = 0; i < tableCount(); ++i)
            setRsAt(working, i,
                    tables_[i]->LeggiRecords(tr, readText(i), info, chiavi, errori, warning, bloccanti, bag));
        completeRead(tr, info, chiavi, working, errori, warning, bloccanti, bag);
        plugins_->DopoLeggi(tr, info, keys, working, errori, warning, bloccanti, bag, attiva);
    });
    if (done) result = working;
    return result;
}

// Builds the recordsets of a record that does not exist yet, under the insert right. The empty
// texts bring columns without rows; LeggiRecordsetVuoto then serves the master and the tables
// newRowIn names, and a plain read without keys the others. completeNew is also told whether a
// transaction is running, the caller's or the operation's own.
Variant CorrelationFrame::nuovo(Variant& tr, const Variant& infoIn, Variant& errori, Variant& warning, bool bloccanti,
                                Variant& bag, bool attiva) {
    Variant info = infoIn;
    Variant working = newArray(tableCount());
    Variant result = working;
    auto body = [&](bool inTransaction) {
        plugins_->PrimaDiNuovo(tr, info, errori, warning, bloccanti, bag, attiva);
        // The master table's new row with its defaults, the details empty
        // unless the instance gives them a new row too. The empty reads go to
        // the database together first.
        const std::vector<std::string>& texts = emptyTexts();
        db().ReadAhead(tr, texts);
        for (size_t i = 0; i < tableCount(); ++i) {
            const std::string& sql = texts[i];
            setRsAt(working, i,
                    i == 0 || newRowIn(i)
                        ? tables_[i]->LeggiRecordsetVuoto(tr, info, sql, errori, warning, bloccanti, bag)
                        : tables_[i]->LeggiRecords(tr, sql, info, Variant::missing(), errori, warning, bloccanti,
                                                   bag));
        }
        completeNew(tr, info, working, errori, warning, bloccanti, bag, inTransaction);
        plugins_->DopoNuovo(tr, info, working, errori, warning, bloccanti, bag, attiva);
    };
    if (runRecordOperation(tr, info, errori, warning, bloccanti, bag, attiva, corr::kInsert, body)) result = working;
    return result;
}

bool CorrelationFrame::runRecordOperation(Variant& tr, Variant& info, Variant& errori, Variant& warning,
                                          bool bloccanti, Variant& bag, bool attiva, int32_t diritti,
                                          const std::function<void(bool)>& body) {
    // Declared before the ending so that it is destroyed after it: the transaction has to be
    // finished while the connection is still open.
    Hold hold(*this, tr);
    Ending end(*this, tr, errori, warning, bloccanti, attiva);
    try {
        // Inside the try, so a refused right or a failed connection becomes an entry on the error
        // list instead of an exception. The transaction begins after it, on the connection that
        // Init opened.
        hold.open(info, bag, diritti);
        end.tx.begin();
        body(attiva || end.tx.owned());
    } catch (...) {
        end.capture();
    }
    end.finish();
    hold.close();
    return !end.failed;
}

// ---- metadata ----

Variant CorrelationFrame::elencoTabelle(Variant& tr, const Variant& infoIn, Variant& bag) {
    Variant info = infoIn;
    // Nested Inits come through here during a save or delete: with the level already above 0,
    // batch mode and texts stay as the outer operation set them.
    Hold hold(*this, tr);
    hold.open(info, bag, corr::kNone);
    Variant list = validator_->ElencoTabelle(tr, bag);
    hold.close();
    voteComplete();
    return list;
}

// Compares names without regard to case and answers the cell index. The position starts at 0 and
// stays there when no name matches; with repeated names the last one wins.
int16_t CorrelationFrame::posizioneTabella(const std::string& nome, Variant& tr, const Variant& info, Variant& bag) {
    Variant list = elencoTabelle(tr, info, bag);
    int16_t position = 0;
    const SafeArray& a = list.deref().asArray();
    if (a.allocated()) {
        const std::string wanted = vb::UCase(nome);
        for (int32_t i = a.lbound(); i <= a.ubound(); ++i)
            if (vb::UCase(vb::CStr(a.at(i))) == wanted) position = static_cast<int16_t>(i);
    }
    voteComplete();
    return position;
}

// Table names are compared exactly here, unlike in posizioneTabella. A name not in the descriptor
// gives an empty string array without any Init, and the validator's names are converted one by one
// so that the result is an array of strings.
Variant CorrelationFrame::elencoCampi(Variant& tr, const std::string& tabella, const Variant& infoIn, Variant& bag) {
    Variant result(SafeArray(0, -1, VarType::String));
    for (const CorrelationTable& t : d_.tables) {
        if (t.name != tabella) continue;
        Variant info = infoIn;
        Hold hold(*this, tr);
        hold.open(info, bag, corr::kNone);
        Variant names = validator_->ElencoCampi(tr, tabella, info, bag);
        std::vector<std::string> texts;
        const Variant& n = names.deref();
        if (n.isArray() && n.asArray().allocated())
            for (int32_t i = n.asArray().lbound(); i <= n.asArray().ubound(); ++i)
                texts.push_back(vb::CStr(n.asArray().at(i)));
        result = Variant(SafeArray::ofStrings(texts));
        hold.close();
        voteComplete();
        break;
    }
    voteComplete();
    return result;
}

// Asks the table object itself for its key columns. Init comes before the search, so an unknown
// name also goes through it and then gives an empty string array.
Variant CorrelationFrame::campiChiave(Variant& tr, const std::string& tabella, const Variant& infoIn, Variant& bag) {
    Variant info = infoIn;
    Hold hold(*this, tr);
    hold.open(info, bag, corr::kNone);
    Variant result(SafeArray(0, -1, VarType::String));
    for (size_t i = 0; i < tableCount(); ++i) {
        if (d_.tables[i].name != tabella) continue;
        result = tables_[i]->CampiChiave(bag);
        break;
    }
    hold.close();
    voteComplete();
    return result;
}

// Currency data handed in by the caller is kept; it is filled from the transaction when there is
// none.
void CorrelationFrame::valorizzaDatiValuta(Variant& tr, Variant& gestInfo) {
    if (!gestInfo.holdsObject()) util().ValorizzaGestVal(gestInfo, tr);
}

// ---- document-archive entry ----

std::string CorrelationFrame::documentale(Variant& tr, const Variant& infoIn, Variant& recordsets, Variant& bag,
                                          const std::string& operazione) {
    // Answers an empty identifier when the archive is not active for this ProgID, and the callers
    // then skip their step after the commit. Otherwise codice, filled by that same query, goes
    // into the options as the sub-item code. writeRecord passes "0" as operazione, deleteRecord
    // "3".
    Variant info = infoIn;
    std::string codice;
    if (!util().ArchivioDocumentaleAttivo(tr, info, std::string(d_.progId), codice)) return {};
    // The generic archive of the record, described by the master table's keys,
    // is entered under a new identifier.
    // Both with the caller's transaction, system information and bag.
    Variant tabelle = elencoTabelle(tr, info, bag);
    // The first name in the table list is the master's, and its key columns describe the record in
    // the archive.
    Variant chiavi = campiChiave(tr, vb::CStr(tabelle.deref().asArray().at(tabelle.deref().asArray().lbound())),
                                 info, bag);
    Variant opzioni(CreateObject("ORVSystem.clsElabOpzioni"));
    letProperty(opzioni, "CodiceSubvoce", Variant(codice));
    util().ValorizzaArchivioGenerico(opzioni, tr, info, recordsets, chiavi);
    const std::string id = util().NuovoGuid();
    Variant archivio = getProperty(opzioni, "ArchivioGenerico");
    std::string primo = vb::CStr(getProperty(archivio, "PrimoTesto"));
    const std::string secondo = vb::CStr(getProperty(archivio, "SecondoTesto"));
    std::string dati;
    Variant emptyBag = Variant::nothing();
    util().InserisciElaborazioneArchivio(tr, info, id, primo, dati, "", "GenericArchive", "", emptyBag, operazione,
                                         secondo);
    return id;
}

// ---- save ----

void CorrelationFrame::checkTables(SaveState& s) {
    // Runs the validator in two passes with the cross-table checks after each. The first pass
    // covers each table's pending rows and then the table, the second the rows again and then the
    // table after them. Each kind runs if its flag is set in the action. Errors add up on the own
    // list without stopping the passes, so the user can see them together; salva looks at the list
    // afterwards.
    auto name = [&](size_t i) { return vb::CStr(s.tabelle.deref().asArray().at(static_cast<int32_t>(i))); };
    const size_t n = tableCount();
    // The checks before: the pending rows first, then the table, per table.
    for (size_t i = 0; i < n; ++i) {
        Ref<ado::Recordset> rs = rsAt(s.working, i);
        // With decidesByPendingRows a table whose rows are all deleted still counts, whatever its
        // filter; without it the count of rows under the present filter decides, and an empty
        // table gets no checks.
        if (!rs || !(decidesByPendingRows() ? holdsRows(*rs) : rs->RecordCount() > 0)) continue;
        const std::string table = name(i);
        // The clone shares its rows with the working recordset, so a value the validator sets
        // reaches the save, while filter and position changes stay on the clone.
        Ref<ado::Recordset> clone = rs->Clone(-1);
        Variant cloneV(clone);
        clone->setFilter(ado::adFilterPendingRecords);
        if (!showsNoRow(*clone) && s.has(corr::kCheckRowFirst)) {
            for (clone->MoveFirst(); !clone->Eof(); clone->MoveNext()) {
                // Status 4 is a deleted row, whose current values can no longer be read.
                if (clone->Status() == 4) continue;
                Variant bm = clone->Bookmark();
                appendCheck(s, validator_->ValidaRigaPrima(table, cloneV, s.warning, s.gestVal, s.info, s.tr, bm,
                                                           s.bag));
                // Puts the clone back on the checked row, so MoveNext goes on from there even if
                // the check moved it.
                clone->setBookmark(bm);
            }
        }
        // The table check gets all rows, not just the pending ones, and starts on the first.
        clone->setFilter(ado::adFilterNone);
        if (s.has(corr::kCheckTableBefore)) {
            if (!showsNoRow(*clone)) clone->MoveFirst();
            appendCheck(s, validator_->ValidaTabellaPrima(table, cloneV, s.warning, s.gestVal, s.info, s.tr, s.bag));
        }
    }
    if (s.has(corr::kCheckCrossBefore))
        appendCheck(s, validator_->ValidaIncrociPrima(s.working, s.warning, s.gestVal, s.info, s.tr, s.bag));
    // The row checks, then the table check after them, per table.
    for (size_t i = secondPassFrom(); i < n; ++i) {
        Ref<ado::Recordset> rs = rsAt(s.working, i);
        if (!rs || !(decidesByPendingRows() ? holdsRows(*rs) : rs->RecordCount() > 0)) continue;
        const std::string table = name(i);
        Ref<ado::Recordset> clone = rs->Clone(-1);
        Variant cloneV(clone);
        clone->setFilter(ado::adFilterPendingRecords);
        if (!showsNoRow(*clone)) {
            for (clone->MoveFirst(); !clone->Eof(); clone->MoveNext()) {
                if (clone->Status() == 4) continue;
                if (s.has(corr::kCheckRow))
                    appendCheck(s, validator_->ValidaRiga(table, cloneV, s.warning, s.gestVal, s.info, s.tr, s.bag));
                if (s.has(corr::kCheckRowBookmark)) {
                    Variant bm = clone->Bookmark();
                    appendCheck(s, validator_->ValidaRigaBookmark(table, cloneV, s.warning, s.gestVal, s.info, s.tr,
                                                                  bm, s.bag));
                }
            }
        }
        clone->setFilter(ado::adFilterNone);
        if (!showsNoRow(*clone)) clone->MoveFirst();
        if (s.has(corr::kCheckTableAfterRows))
            appendCheck(s, validator_->ValidaTabellaDopo(table, cloneV, s.warning, s.gestVal, s.info, s.tr, s.bag));
    }
    if (s.has(corr::kCheckCrossAfter))
        appendCheck(s, validator_->ValidaIncrociDopo(s.working, s.warning, s.gestVal, s.info, s.tr, s.bag));
}

// Writes one table through its table object and, if asked, puts the re-read recordset in its cell.
// The keys for that re-read are the caller's when given, otherwise they are taken from a row of
// the recordset. A missing recordset is an error here, while the checks just pass over it.
void CorrelationFrame::writeTable(SaveState& s, size_t i, const Variant* keys) {
    Ref<ado::Recordset> rs = rsAt(s.working, i);
    if (!rs) throw vbError(vberr::ObjectVariableNotSet);
    const std::vector<std::string>& keyColumns = keyColumns_[i];
    // Only a table with pending rows is written, under the caller's filter.
    Variant kept = rs->Filter();
    // The pending filter is set just to see whether there is something to write, and the earlier
    // one goes back before the table object gets the recordset.
    rs->setFilter(ado::adFilterPendingRecords);
    if (!showsNoRow(*rs)) {
        rs->setFilter(kept);
        if (keys) {
            s.keys = *keys;
        } else {
            s.keys = newArray(keyColumns.size());
            // Picks the row the keys are read from: with decidesByPendingRows the row keyRow
            // finds, otherwise the current row. If there is none, each key is Null.
            Ref<ado::Recordset> from = decidesByPendingRows() ? keyRow(*rs) : showsNoRow(*rs) ? nullptr : rs;
            for (size_t k = 0; k < keyColumns.size(); ++k)
                s.keys.asArray().set(static_cast<int32_t>(k),
                                     from ? keyValue(*from, keyColumns[k]) : Variant(Null{}));
        }
        const std::string name = vb::CStr(s.tabelle.deref().asArray().at(static_cast<int32_t>(i)));
        // Tells ADO which base table of a joined query receives the updates and deletes; without
        // it a recordset built from several tables has no single target.
        rs->setProperty("Unique Table", Variant(name));
        beforeTableCall(s, i, *rs);
        Ref<ado::Recordset> back = tables_[i]->Salva(s.tr, rs, s.own, s.azioneTabella, s.warning, s.gestVal, s.info,
                                                     s.blockingWarnings, s.keys, readText(i), s.bag);
        // Without the re-read bit the returned recordset is dropped and the cell keeps the one
        // that was written.
        if ((s.azioneTabella & corr::kRequery) == corr::kRequery) setRsAt(s.working, i, back);
        // Stops at the first table that reports errors, so the tables after it are not written.
        stopIfReported(s);
    }
    // Fetched again from the array because a re-read may have replaced the recordset.
    if (Ref<ado::Recordset> now = rsAt(s.working, i)) now->setFilter(ado::adFilterNone);
}

void CorrelationFrame::stopIfReported(SaveState& s) {
    if (util().EsistonoErrori(s.own)) throw SaveFailure{SaveStop::Reported};
}

// Goes up from cell 0, so the master is written before its details; the delete goes the other way.
void CorrelationFrame::writeTables(SaveState& s) {
    for (size_t i = 0; i < tableCount(); ++i) writeTable(s, i);
}

// Joins the events configured for this ProgID with those the plug-ins added, and does nothing when
// both lists are empty. Two master recordsets come in: listed selects the events, referenced gives
// the record's reference. A save passes the caller's master for the first and the working one,
// possibly re-read, for the second; a delete passes the copy for both.
void CorrelationFrame::raiseEvents(Variant& tr, Variant& info, const Variant& listed, const Variant& referenced,
                                   bool salvataggio, int32_t stato, Variant& recordsets, Variant& tabelle,
                                   Variant& plugInEvents, Variant& errori, Variant& warning) {
    const std::string progId(d_.progId);
    Ref<events::IclsListaEventi> lista = events_->ListaEventi(tr, info, listed, progId, salvataggio, stato);
    auto plugInList = plugInEvents.asObject<events::IclsListaEventi>();
    if ((lista && lista->Conta() > 0) || (plugInList && plugInList->Conta() > 0)) {
        const std::string rif = events_->RiferimentoRecord(tr, info, referenced, progId);
        events_->SollevaEventi(tr, info, rif, progId, recordsets, tabelle, lista ? Variant(lista) : Variant::nothing(),
                               plugInEvents, errori, warning);
    }
}

// Runs the application's step after saving or deleting, if the instance wants it and no errors are
// listed. The message object goes in as a variable that the step may fill, and whatever object it
// holds afterwards becomes the frame's own.
void CorrelationFrame::afterWrite(Variant& recordsets, Variant& errori, Variant& tr, const Variant& info) {
    if (!runsStepAfterSaving() || util().EsistonoErrori(errori)) return;
    Variant emptyBag = Variant::nothing();
    Variant tabelle = elencoTabelle(tr, info, emptyBag);
    Variant messaggi = messagesObject();
    bool flag = false;
    util().PassoDopoSalvataggio(recordsets, errori, tr, info, tabelle, messaggi, 0, flag);
    if (messaggi.holdsObject()) setMsg(messaggi.asObject<IclsMsgAppMTS>());
}

Ref<ado::Recordset> CorrelationFrame::prepareSave(SaveState& s) {
    s.eventiPlugIn = Variant(CreateObject(events::kListProgId));
    Ref<ado::Recordset> master = rsAt(s.arrayRs, 0);
    if (!master) throw vbError(vberr::ObjectVariableNotSet);
    // Read now, because writing changes the row status. It chooses the right to ask for and later
    // the events; 0 stands for a master that shows no row.
    s.statoMaster = showsNoRow(*master) ? 0 : master->Status();
    adjustBeforeTrap(s);
    return master;
}

void CorrelationFrame::openSave(SaveState& s, Hold& hold, ado::Recordset& master) {
    // The right the master row's status asks: insert a new row, delete a
    // deleted one, modify otherwise (and when the master shows no row).
    int32_t diritti = corr::kModify;
    // Status 1 asks for insert and 4 for delete; a modified row, or any other status, asks for
    // modify.
    if (!showsNoRow(master))
        diritti = s.statoMaster == 1 ? corr::kInsert : s.statoMaster == 4 ? corr::kDelete : corr::kModify;
    hold.open(s.info, s.bag, diritti);
    valorizzaDatiValuta(s.tr, s.gestVal);
    // checkTables and writeTable take the table names from this list by cell number, so it must be
    // filled before them.
    s.tabelle = elencoTabelle(s.tr, s.info, s.bag);
    adjustAfterInit(s);
}

// Sets up two arrays next to the caller's: working starts with the caller's own recordsets and is
// what gets checked and written, copies holds duplicates for handing back after a failure. A
// re-read recordset is put in working, so the caller sees it through the returned array. The flags
// arrays and copiesTaken tell failedSave how far this got.
void CorrelationFrame::copyRecordsets(SaveState& s) {
    const size_t n = tableCount();
    s.working = newArray(n);
    s.copies = newArray(n);
    std::vector<Ref<ado::Recordset>> given(n);
    for (size_t i = 0; i < n; ++i) setRsAt(s.working, i, given[i] = rsAt(s.arrayRs, i));
    s.arrays = true;
    // Without kKeepCopies the cells of copies stay Nothing.
    if (!s.has(corr::kKeepCopies)) return;
    s.copiesTaken = true;
    for (size_t i = 0; i < n; ++i) {
        Variant copy = Variant::nothing();
        util().CopiaRecordset(Variant(given[i]), copy, 0, "");
        s.copies.asArray().set(static_cast<int32_t>(i), copy);
    }
}

void CorrelationFrame::checkRecord(SaveState& s) {
    util().PassoPrimaDeiControlli(s.working);
    if (s.has(corr::kCheckRecord)) appendCheck(s, validator_->ValidaRecord(s.tr, s.info, s.bag, s.working));
    // The details get their keys before ValidaChiavi looks at the recordsets, so the key check
    // sees the filled values.
    if (s.has(corr::kFillDetailKeys)) fillDetailKeys(s);
    if (s.has(corr::kCheckKeys)) appendCheck(s, validator_->ValidaChiavi(s.tr, s.working));
    prepareBeforeChecks(s);
    // afterSave hands this variable, not s.working, to the step after saving.
    s.entries = s.working;
    checkTables(s);
}

// Runs before the commit, so an error reported by an event handler still fails the save.
void CorrelationFrame::raiseSaveEvents(SaveState& s) {
    Variant caller0(rsAt(s.arrayRs, 0));
    Variant working0(rsAt(s.working, 0));
    raiseEvents(s.tr, s.info, caller0, working0, true, s.statoMaster, s.working, s.tabelle, s.eventiPlugIn, s.own,
                s.warning);
    if (util().EsistonoErrori(s.own)) throw SaveFailure{SaveStop::Failed};
}

void CorrelationFrame::writeRecord(SaveState& s) {
    // The table objects get the write bit plus, if the caller asked for it, the re-read bit; the
    // validation flags are not passed on.
    s.azioneTabella = corr::kWrite + (s.azione & corr::kRequery);
    Ref<ado::Recordset> master = rsAt(s.working, 0);
    // With no write asked for, or a master without rows to save, the method returns before any
    // transaction begins, and the save ends normally with the own error list.
    if (!s.has(corr::kWrite) || !master || (decidesByPendingRows() ? !holdsRows(*master) : showsNoRow(*master))) {
        s.errors = s.own;
        return;
    }
    // The checks have run by now, so the save's own transaction starts with the writes.
    s.tx->begin();
    prepareRows(s);
    if (callsBeforeSaveHook())
        plugins_->PrimaDiSalva(s.tr, s.info, s.working, s.attiva, s.azioneTabella, s.own, s.warning, s.gestVal,
                               s.blockingWarnings, s.bag, s.eventiPlugIn);
    // Blocking warnings the hook added refuse the save here, as the gate
    // would have: the table objects would skip their writes while the save
    // went on to commit and archive an unwritten record.
    if (!util().EsistonoErrori(s.own) && blocking(s.warning, s.blockingWarnings)) throw SaveFailure{SaveStop::Refused};
    writeTables(s);
    plugins_->DopoSalva(s.tr, s.info, s.working, s.attiva, s.azioneTabella, s.own, s.warning, s.gestVal,
                        s.blockingWarnings, s.bag, s.eventiPlugIn);
    if (!util().EsistonoErrori(s.own) && !blocking(s.warning, s.blockingWarnings)) raiseSaveEvents(s);
    // The archive entry is made with the same transaction object and before the commit, so the
    // errors test below can still refuse rows and entry together.
    const std::string id = documentale(s.tr, s.info, s.working, s.bag, "0");
    if (util().EsistonoErrori(s.own)) throw SaveFailure{SaveStop::Failed};
    if (s.tx->owned()) {
        s.tx->commit();
        // Remembered so that a failure after this point returns the working array: the rows are in
        // the database, and the old copies would no longer match them.
        s.committed = true;
    }
    written_ = true;
    // A save that got this far answers with its own list: entries the caller
    // left in the array from before do not make it look failed.
    s.errors = s.own;
    // Needs an archive identifier. Under the caller's transaction nothing has been committed here
    // yet, and s.attiva tells the step so.
    if (!id.empty()) util().PassoDopoCommit(s.tr, s.info, id, s.errors, s.warning, s.attiva);
}

void CorrelationFrame::afterSave(SaveState& s) {
    afterWriting(s);
    afterWrite(s.entries, s.errors, s.tr, s.info);
}

// A detail cannot be saved without its header: if the master holds no rows at all and some detail
// has a pending one, the save is refused with an entry. If no detail has pending rows it passes,
// and writeRecord then returns without writing. salva calls it when the instance decides by
// pending rows.
void CorrelationFrame::refuseDetailsWithoutHeader(SaveState& s) {
    Ref<ado::Recordset> master = rsAt(s.working, 0);
    if (!s.has(corr::kWrite) || !master || holdsRows(*master)) return;
    for (size_t i = 1; i < tableCount(); ++i) {
        Ref<ado::Recordset> rs = rsAt(s.working, i);
        if (!rs) continue;
        Ref<ado::Recordset> pending = rs->Clone(-1);
        pending->setFilter(ado::adFilterPendingRecords);
        if (showsNoRow(*pending)) continue;
        addEntry(s.own, ComError(kEmptyHeader, kEmptyHeaderText, std::string(d_.progId) + ".Salva"));
        throw SaveFailure{SaveStop::Refused};
    }
}

// Ends a save that did not succeed, by the kind of stop, and chooses what the caller gets back. A
// failure before copyRecordsets has no arrays yet and returns an empty one. The caller's error
// list is replaced by the save's own.
Variant CorrelationFrame::failedSave(SaveState& s, Hold& hold, SaveStop stop) {
    s.errors = s.own;
    TransactionScope& tx = *s.tx;
    switch (stop) {
        case SaveStop::Refused:
            // Refused means that checks or warnings stopped the save. The abort vote is cast when
            // the caller has no transaction of its own running.
            tx.rollback();
            if (!s.attiva) voteAbort();
            break;
        case SaveStop::Reported:
            // Reported means that a table object listed errors. Inside the caller's transaction
            // the vote stays positive, and the caller decides from the list.
            if (tx.owned()) {
                tx.rollback();
                voteAbort();
            } else {
                voteComplete();
            }
            break;
        case SaveStop::Failed:
        case SaveStop::None:
            // After a raised error the transaction is abandoned and no vote is cast here.
            tx.abandon();
            break;
    }
    // The caller gets the copies back, or the working array once the rows are committed.
    Variant result = !s.arrays                                           ? Variant(SafeArray(0, -1))
                     : s.committed || (s.workingOnFailure && !s.copiesTaken) ? s.working
                                                                             : s.copies;
    hold.close();
    return result;
}

Variant CorrelationFrame::endSave(SaveState& s, Hold& hold) {
    TransactionScope& tx = *s.tx;
    if (tx.owned()) {
        // Looks at the lists once more, since the steps after the write can still have added
        // errors or warnings.
        const bool rollback = util().EsistonoErrori(s.errors) || blocking(s.warning, s.blockingWarnings);
        rollback ? tx.rollback() : tx.commit();
        rollback ? voteAbort() : voteComplete();
    } else {
        voteComplete();
    }
    hold.close();
    return s.working;
}

// Runs a save in fixed steps: prepare, Init with the right the row status asks for, arrays,
// checks, writes, steps after. Any step stops it by throwing SaveFailure with the kind of stop,
// and the outer catch passes that to failedSave. Errors gather on s.own while it runs and reach
// the caller's list at the end.
Variant CorrelationFrame::salva(Variant& tr, Variant& arrayRs, bool attiva, int32_t azione, Variant& errori,
                                Variant& warning, Variant& gestVal, const Variant& info, bool bloccanti, Variant& bag) {
    // azione goes in twice, so the test for a validation-only call below uses the caller's value
    // even if a step changes the working one.
    SaveState s{tr, arrayRs, attiva, azione, azione, errori, warning, gestVal, info, bloccanti, bag};
    written_ = false;
    // Declared before the transaction scope, so on every way out the transaction is finished first
    // and the connection closed after it.
    Hold hold(*this, tr);
    TransactionScope tx = transaction(tr, attiva);
    s.tx = &tx;
    // Before the trap unless the instance traps it too: a missing master recordset reaches the caller.
    Ref<ado::Recordset> master;
    if (!trapsEntry()) master = prepareSave(s);
    try {
        try {
            if (!master) master = prepareSave(s);
            openSave(s, hold, *master);
            copyRecordsets(s);
            if (decidesByPendingRows()) refuseDetailsWithoutHeader(s);
            checkRecord(s);
            // A validation-only call leaves before the gate: the caller gets the errors found and
            // the working array, and no transaction has begun.
            if (s.azioneCaller == corr::kValidateOnly) {
                hold.close();
                errori = s.own;
                return s.working;
            }
            // The one gate between checks and writes: one listed error, or one warning when
            // warnings are blocking, and nothing is written.
            if (util().EsistonoErrori(s.own) || blocking(warning, bloccanti)) throw SaveFailure{SaveStop::Refused};
            writeRecord(s);
            afterSave(s);
        } catch (const SaveFailure&) {
            // Passed on as it is, because its errors are already listed; the general catch below
            // would add a second entry.
            throw;
        } catch (...) {
            // A raised error: its entry on the own list, and the save fails.
            addEntry(s.own, currentError());
            throw SaveFailure{SaveStop::Failed};
        }
    } catch (const SaveFailure& f) {
        return failedSave(s, hold, f.path);
    }
    return endSave(s, hold);
}

// ---- delete ----

struct CorrelationFrame::DeleteState {
    Variant& tr;
    Variant& arrayRs;
    bool attiva;
    Variant& errors;
    Variant& warning;
    Variant info;
    bool blockingWarnings;
    Variant& bag;
    TransactionScope& tx;

    Variant eventi;      // the plug-ins' event list
    Variant refs;        // the caller's recordsets as passed
    Variant copies;      // their copies, handed back when the delete does not happen
    // Set after the last table has been copied, so a half-filled array of copies is never put over
    // the caller's recordsets.
    bool copiesMade = false;
    bool failed = false;
    std::string id;      // the document-archive entry

    void putCopiesBack(size_t n) {
        for (size_t i = 0; i < n; ++i) setRsAt(arrayRs, i, rsAt(copies, i));
    }
};

// Must run before anything is deleted, because the table objects work on the caller's own
// recordsets. refs keeps those recordsets for the plug-ins, and copies gives the keys for the
// deletes by key as well as the data for a refused delete.
void CorrelationFrame::copyForDelete(DeleteState& d) {
    for (size_t i = 0; i < tableCount(); ++i) {
        setRsAt(d.refs, i, rsAt(d.arrayRs, i));
        Variant copy = Variant::nothing();
        util().CopiaRecordset(Variant(rsAt(d.arrayRs, i)), copy, 0, "");
        d.copies.asArray().set(static_cast<int32_t>(i), copy);
    }
    d.copiesMade = true;
}

// Deletes within the transaction in a fixed order: plug-ins, the array's tables, the record's
// other rows by key, the step after, plug-ins again, events and the archive entry. It does not
// decide the outcome; endDelete does that from the lists.
void CorrelationFrame::deleteRecord(DeleteState& d) {
    d.tx.begin();
    // A step that found errors leaves the rest to the errors' road (endDelete).
    if (alignBeforeDelete(d.tr, d.info, d.copies, d.errors, d.warning)) return;
    beforeDeleteHook(d.arrayRs);
    plugins_->PrimaDiCancella(d.tr, d.info, d.refs, d.attiva, d.errors, d.warning, d.blockingWarnings, d.bag, d.eventi);
    // The details first, the master last.
    Variant tabelle = elencoTabelle(d.tr, d.info, d.bag);
    // Counts down with the test before the decrement: three tables give 2, 1, 0. deletesTable lets
    // an instance leave one out.
    for (size_t k = tableCount(); k-- > 0;) {
        if (!deletesTable(k)) continue;
        Ref<ado::Recordset> rs = rsAt(d.arrayRs, k);
        if (!rs) throw vbError(vberr::ObjectVariableNotSet);
        rs->setProperty("Unique Table", tabelle.deref().asArray().at(static_cast<int32_t>(k)));
        tables_[k]->Cancella(d.tr, rs, d.errors, d.warning, d.info, d.blockingWarnings, d.bag);
    }
    afterTableDeletes(d.tr, d.copies);
    // Skipped once errors or blocking warnings are listed. The keys come from the copies, since
    // the rows of the caller's master have been deleted by now.
    if (!util().EsistonoErrori(d.errors) && !blocking(d.warning, d.blockingWarnings)) deleteOwnRows(d.tr, d.copies);
    afterWrite(d.refs, d.errors, d.tr, d.info);
    plugins_->DopoCancella(d.tr, d.info, d.refs, d.attiva, d.errors, d.warning, d.blockingWarnings, d.bag, d.eventi);
    bool archive = true;
    if (!util().EsistonoErrori(d.errors) && !blocking(d.warning, d.blockingWarnings)) {
        Variant copy0(rsAt(d.copies, 0));
        // The copies go to the event handlers because they still hold the deleted record's values.
        raiseEvents(d.tr, d.info, copy0, copy0, false, 8, d.copies, tabelle, d.eventi, d.errors, d.warning);
        if (util().EsistonoErrori(d.errors)) archive = false;
    }
    if (archive) d.id = documentale(d.tr, d.info, d.copies, d.bag, "3");
}

// Settles the delete from the two lists: errors or blocking warnings undo it, anything else
// commits. Within the caller's transaction there is no rollback and no abort vote here; the caller
// has to act on the list.
void CorrelationFrame::endDelete(DeleteState& d) {
    if (util().EsistonoErrori(d.errors)) {
        // Errors: the caller gets the copies back and nothing is committed.
        d.putCopiesBack(tableCount());
        if (d.tx.owned()) {
            d.tx.rollback();
            voteAbort();
        }
        // Keeps cancella from voting for completion and from restoring the filter.
        d.failed = true;
    } else if (!blocking(d.warning, d.blockingWarnings)) {
        voteComplete();
        d.tx.commit();
        if (!d.id.empty()) util().PassoDopoCommit(d.tr, d.info, d.id, d.errors, d.warning, d.attiva);
    } else {
        // Blocking warnings refuse the delete as errors do: the copies back,
        // the own transaction rolled back and an abort vote.
        d.putCopiesBack(tableCount());
        if (d.tx.owned()) {
            d.tx.rollback();
            voteAbort();
        }
        d.failed = true;
    }
}

// Deletes the record whose master is in cell 0 and reports through errori; nothing is returned. On
// failure the caller's array holds the copies, with the rows as they were before the delete. A
// master without rows deletes nothing and ends as a success.
void CorrelationFrame::cancella(Variant& tr, Variant& arrayRs, bool attiva, Variant& errori, Variant& warning,
                                const Variant& info, bool bloccanti, Variant& bag) {
    Hold hold(*this, tr);
    TransactionScope tx = transaction(tr, attiva);
    DeleteState d{tr, arrayRs, attiva, errori, warning, info, bloccanti, bag, tx};
    d.refs = newArray(tableCount());
    d.copies = newArray(tableCount());
    // Before the trap unless the instance traps it too.
    if (!trapsEntry()) d.eventi = Variant(CreateObject(events::kListProgId));
    ado::ScopedFilter filter;
    try {
        if (trapsEntry()) d.eventi = Variant(CreateObject(events::kListProgId));
        hold.open(d.info, bag, corr::kDelete);
        copyForDelete(d);
        Ref<ado::Recordset> master = rsAt(arrayRs, 0);
        if (!master) throw vbError(vberr::ObjectVariableNotSet, "il recordset principale");
        // The caller's filter is remembered and lifted, so the delete covers all master rows and
        // not just those the filter showed.
        filter.keep(master);
        master->setFilter(ado::adFilterNone);
        if (!showsNoRow(*master)) {
            deleteRecord(d);
            endDelete(d);
        }
    } catch (...) {
        addEntry(errori, currentError());
        // If copying itself failed, the caller's array has not been touched and stays as it is.
        if (d.copiesMade) d.putCopiesBack(tableCount());
        tx.abandon();
        d.failed = true;
    }
    if (!d.failed) {
        voteComplete();
        // The caller's filter goes on the master the caller now holds.
        filter.restoreOn(rsAt(arrayRs, 0));
    }
    hold.close();
}

}  // namespace orv::framework
