/*
 * Gives table objects a common shell for reading, saving and deleting rows: open the caller's
 * connection, do the work, record or raise a failure, close and vote. A save travels in one
 * SaveCall: runChecks fills its error and warning lists from the validator, stopsBeforeWrite and
 * writes decide from them, and writeStretch sets the result. The constructor fetches the services
 * that the later steps share, while activate and deactivate change only the object context. Saves
 * and deletes report failures in the error list; reads may raise them again.
 */
#include "masterdata/tables/table_frame.h"

#include "masterdata/tables/row_rules.h"

#include <array>
#include <exception>

#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "platform/complus/app_server.h"

namespace orv::masterdata {

// Rethrows the exception being handled to sort it by type, so it may be called only inside a catch
// block; elsewhere the bare throw would end the process. A ComError keeps its number and source,
// while other exceptions get a general number.
ComError currentError() {
    try {
        throw;
    } catch (const ComError& e) {
        return e;
    } catch (const std::exception& e) {
        return ComError(vberr::InvalidCall, e.what());
    } catch (...) {
        return ComError(static_cast<int32_t>(0x80004005), "unknown failure");
    }
}

namespace {
// Covers the several ways a COM caller can leave an object out. For each of them Connection
// neither opens nor closes anything.
bool givenObject(const Variant& v) { return !v.isMissing() && !v.isEmpty() && !v.isNull() && !v.isNothing(); }

}  // namespace

// ---- Connection ----

Connection::Connection(IclsDB& db, Variant& transazione) noexcept
    : db_(db), transazione_(transazione), given_(givenObject(transazione)) {}

// Serves exits that never reached a successful close(). Letting an exception out of a destructor
// would end the process.
Connection::~Connection() {
    if (closed_) return;
    try {
        close();
    } catch (...) {  // a close on an error path must not hide the error being reported
    }
}

void Connection::open() {
    if (!given_) return;
    // If ApriCn fails, close() then passes 0 and not a leftover mode. Otherwise the mode it
    // returned goes back to ChiudiCn.
    mode_ = 0;
    mode_ = db_.ApriCn(transazione_, "");
}

void Connection::close() {
    if (closed_) return;
    if (given_) db_.ChiudiCn(transazione_, mode_);
    // Set only after ChiudiCn has returned, so a failed close can be tried again; after a
    // successful one, further calls do nothing.
    closed_ = true;
}

// ---- construction and activation ----

TableFrame::TableFrame(const TableMember& member, const TableTexts& texts) : member_(member), texts_(texts) {
    context_ = require<complus::ObjectContext>(CreateObjectByClsid(complus::kDefaultContextClsid));
    {
        Variant factory(CreateObject("ORVObjectCache.clsObjectCacheFactory"));
        cache_ = call(factory, "GetObjectCache");
    }
    auto instance = [this](std::string_view progId) {
        std::array<Variant, 1> a{Variant(progId)};
        return call(cache_, "GetInstance", a);
    };
    db_ = instance("ORVDB.clsDB").asObject<IclsDB>();
    util_ = instance("ORVUtilitaAppMTS.clsUtilitaAppMTS").asObject<IclsUtilitaAppMTS>();
    msg_ = instance("ORVMsgAppMTS.clsMsgAppMTS").asObject<IclsMsgAppMTS>();
    validator_ = instance(member.validator);
    // One test for all services, so that later methods can use them without checking.
    if (!db_ || !util_ || !msg_ || validator_.isNothing()) throw vbError(vberr::ObjectVariableNotSet);
}

TableFrame::~TableFrame() {
    // Services are released before the context and the cache they were fetched through.
    db_ = {};
    util_ = {};
    msg_ = {};
    validator_ = Variant();
    context_ = {};
    cache_ = Variant();
}

void TableFrame::activate() {
    // The old context is dropped first: if the request for the new one fails, no stale context
    // remains.
    context_ = {};
    context_ = complus::appServer()->GetObjectContext();
}

void TableFrame::deactivate() { context_ = {}; }

Variant TableFrame::createInstance(std::string_view progId) {
    // Creating through the context lets the new object take part in the caller's COM+ context;
    // without one, for example after deactivate, plain creation is used.
    if (context_) return context_->CreateInstance(progId);
    return Variant(CreateObject(progId));
}

// Called on failure paths too: the vote does not tell the outcome, the error list or the raised
// error does.
void TableFrame::voteComplete() {
    if (context_) context_->SetComplete();
}

// ---- the error trap ----

std::string TableFrame::messageText(const ComError& e) {
    // The comparison is signed. 0x80004005 is -2147467259, below the limit of -2147221504, and
    // keeps its own description; 0x80042349 is -2147212471, above it, and gets its text from the
    // message service, as positive numbers do.
    if (e.number() <= static_cast<int32_t>(0x80040000)) return e.description();
    int32_t numero = e.number();
    return vb::CStr(msg_->TestoMessaggio(numero, "", "", e.description(), ""));
}

void TableFrame::addEntry(Variant& errori, const ComError& e) {
    util_->AggiungiErrore(errori, e.number(), messageText(e), e.source(), "", Variant(int16_t{-1}), Variant(0.0));
}

void TableFrame::raiseAgain(const ComError& e, std::string_view suffix) const {
    // The source grows by one line per level, so the final caller can read the path the error
    // took.
    throw ComError(e.number(), e.description(), e.source() + "\r\n" + std::string(member_.progId) + std::string(suffix));
}

bool TableFrame::warningsBlock(const Variant& warning, bool bloccanti) {
    return bloccanti && util_->EsistonoWarning(warning);
}

Variant TableFrame::callValidator(std::string_view name, std::span<Variant> args) {
    return call(validator_, name, args);
}

void TableFrame::appendCheck(Variant& errori, Variant result) {
    // A check must return an array even when it finds nothing; any other value raises, which ends
    // the remaining checks.
    if (!result.deref().isArray()) throw vbError(vberr::TypeMismatch, "a check returned no error array");
    util_->AccodaErrori(errori, result);
}

// ---- reads ----

// The frame of the two reads by SQL: open, the read, close and vote. A failure
// is an entry when the caller gave an error list and is raised again otherwise;
// the result is what the read had set when it failed.
template <class Read>
Ref<ado::Recordset> TableFrame::readBySql(Variant& transazione, Variant& errori, Read&& read) {
    Ref<ado::Recordset> result;
    Connection cn(*db_, transazione);
    try {
        cn.open();
        read(result);
        cn.close();
        voteComplete();
        return result;
    } catch (...) {
        const ComError e = currentError();
        voteComplete();
        // The connection is closed before raising, since raiseAgain does not return.
        if (errori.isMissing()) {
            cn.close();
            raiseAgain(e, ".OpenRecordset");
        }
        addEntry(errori, e);
        cn.close();
        return result;
    }
}

Ref<ado::Recordset> TableFrame::leggiRecordsetVuoto(Variant& transazione, const Variant& info, const std::string& sql,
                                                    Variant& errori, Variant& warning, bool bloccanti, Variant& bag) {
    return readBySql(transazione, errori, [&](Ref<ado::Recordset>& result) {
        const std::string text = sql.empty() ? texts_.sqlDefault + std::string(kEmptyCondition) : sql;  // V2
        Ref<ado::Recordset> rs = db_->ApriRecordset(transazione, text, Variant::missing());  // V3
        rs->AddNew();                                                                       // V4
        std::array<Variant, 3> a{Variant::byRef(transazione), info, Variant::byRef(bag)};
        Variant defaults = callValidator("ValoriDefault", a);                               // V5
        const bool present = !warning.isMissing() && util_->EsistonoWarning(warning);      // V6
        // Result is assigned only at the end, so blocking warnings or a failure give a null
        // recordset, never a half-filled row.
        if (bloccanti && present) return;                                                   // V7
        if (!util_->VettoreVuoto(defaults)) {                                               // V8
            const SafeArray& d = defaults.deref().asArray();
            // Defaults come as two rows, field name at index 0 and value at index 1, with one
            // column per field; hence the bounds of the second dimension.
            const int32_t lo = d.lbound(2), hi = d.ubound(2);
            for (int32_t i = lo; i <= hi; ++i) rs->Fields(d.at(0, i)).setValue(d.at(1, i));
        }
        result = rs;  // V9
    });
}

Ref<ado::Recordset> TableFrame::leggiRecords(Variant& transazione, const std::string& sql, const Variant& parametri,
                                             Variant& errori, Variant& warning, bool bloccanti) {
    return readBySql(transazione, errori, [&](Ref<ado::Recordset>& result) {
        const bool present = !warning.isMissing() && util_->EsistonoWarning(warning);  // R2
        // Blocked by warnings, the read returns null without adding an error.
        if (!(bloccanti && present)) result = db_->ApriRecordset(transazione, sql, parametri);  // R3, R4
    });
}

Ref<ado::Recordset> TableFrame::leggiRecordPerChiave(Variant& transazione, const Variant& chiavi) {
    Connection cn(*db_, transazione);
    try {
        cn.open();
        Ref<ado::Recordset> result =
            db_->ApriRecordset(transazione, texts_.sqlDefault + texts_.keyCondition, chiavi);
        cn.close();
        voteComplete();
        return result;
    } catch (...) {
        const ComError e = currentError();
        cn.close();
        voteComplete();
        // This read has no error list, so a failure is always raised, after closing and voting.
        raiseAgain(e, ".LeggiRecordPerChiave");
    }
}

// ---- save ----

void TableFrame::readUser(SaveCall& c) {
    c.utente.clear();
    if (!c.info.isMissing() && !c.info.isEmpty()) c.utente = vb::CStr(getProperty(c.info, "CodUtente"));
}

void TableFrame::runChecks(SaveCall& c) {
    // Runs before the null test, so the record check takes place even without a recordset. Errors
    // from all checks are gathered; one that finds errors does not stop the next.
    if (c.has(save::kValidaRecord)) {  // S3
        Variant unset = Variant::nothing();
        std::array<Variant, 4> a{Variant::byRef(c.transazione), c.info, Variant::byRef(c.bag), Variant::byRef(unset)};
        appendCheck(c.errori, callValidator("ValidaRecord", a));
    }
    if (!c.rs) throw vbError(vberr::ObjectVariableNotSet);
    if (showsNoRow(*c.rs)) return;  // S4
    // The checks walk a clone so that the caller's current row does not move.
    c.clone = c.rs->Clone(-1);
    Variant clone(c.clone);
    // A clone that shows no row (only deleted rows were visible to the caller)
    // has nothing to visit; moving to its first row would fail.
    const bool rows = !showsNoRow(*c.clone);
    auto rowCheck = [&](std::string_view name, Variant cloneArg, bool restore) {
        Variant bm = c.clone->Bookmark();
        std::array<Variant, 7> a{std::move(cloneArg), Variant::byRef(c.warning), c.gestVal, c.info,
                                 Variant::byRef(c.transazione), Variant::byRef(bm), Variant::byRef(c.bag)};
        appendCheck(c.errori, callValidator(name, a));
        // A check may move the clone; going back to the bookmark keeps the loop from skipping or
        // repeating rows.
        if (restore) c.clone->setBookmark(bm);
    };
    auto tableCheck = [&](std::string_view name) {
        std::array<Variant, 6> a{Variant::byRef(clone), Variant::byRef(c.warning), c.gestVal, c.info,
                                 Variant::byRef(c.transazione), Variant::byRef(c.bag)};
        appendCheck(c.errori, callValidator(name, a));
    };
    if (c.has(save::kValidaRigaPrima) && rows) {  // S5
        for (c.clone->MoveFirst(); !c.clone->Eof(); c.clone->MoveNext())
            rowCheck("ValidaRigaPrima", Variant::byRef(clone), true);
    }
    if (c.has(save::kValidaTabellaPrima)) {  // S6
        if (rows) c.clone->MoveFirst();
        tableCheck("ValidaTabellaPrima");
    }
    if (rows) {  // S7
        for (c.clone->MoveFirst(); !c.clone->Eof(); c.clone->MoveNext()) {
            if (c.has(save::kValidaRiga)) rowCheck("ValidaRiga", Variant(c.clone), false);
            if (c.has(save::kValidaRigaBookmark)) rowCheck("ValidaRigaBookmark", Variant(c.clone), true);
        }
    }
    // With rows present, the loop above has run the clone to its end, and it is not moved back to
    // the first row for this check.
    if (c.has(save::kValidaTabellaDopo)) tableCheck("ValidaTabellaDopo");  // S8
}

bool TableFrame::stopsBeforeWrite(const SaveCall& c) {
    return util_->EsistonoErrori(c.errori) || c.azione == save::kCheckOnly;
}

bool TableFrame::writes(const SaveCall& c) {
    // Not writing is no error: without the flag, or with blocking warnings, the save returns the
    // caller's rows.
    return !warningsBlock(c.warning, c.bloccanti) && c.has(save::kWrite);
}

void TableFrame::writeStretch(SaveCall& c) {
    // Inside the stretch a failing step leaves its entry and the save goes on
    // with the next step, taking the affirmative branch of a failing test.
    auto step = [&](auto&& fn) {
        try {
            fn();
            return true;
        } catch (...) {
            addEntry(c.errori, currentError());
            return false;
        }
    };
    // Starts true so that a failed test counts as a match. A property that reads Null, empty or
    // another table's name makes it false, and 0 is passed in place of texts_.commas.
    bool same = true;
    step([&] {  // S11a
        Variant unique = c.rs->Properties("Unique Table");
        same = !unique.isNull() && !unique.isEmpty() && vb::CStr(unique) == member_.table;
    });
    step([&] { c.result = db_->AggiornaBatch(c.transazione, c.rs, c.utente, same ? texts_.commas : int16_t{0}); });  // S11b
    if (c.has(save::kRequery)) {  // S11c
        bool empty = false;
        step([&] { empty = util_->ValoreVuoto(Variant(c.sqlRequery)); });
        // A re-read needs its own SQL or a key. With neither, the result of the batch update
        // stands; with a key alone, the default select is narrowed by it.
        if (!(empty && c.filtroRequery.isMissing())) {
            std::string text = empty ? texts_.sqlDefault + texts_.keyCondition : c.sqlRequery;
            step([&] { c.result = db_->ApriRecordset(c.transazione, text, c.filtroRequery); });
        }
    } else {
        c.result = c.rs;  // S11d
    }
}

void TableFrame::finish(SaveCall& c) {
    // Errors from the write lead back to the caller's own rows, not to the re-read ones.
    if (util_->EsistonoErrori(c.errori)) c.result = c.rs;  // S12
}

void TableFrame::standardBody(TableFrame& f, SaveCall& c) {
    f.runChecks(c);
    if (f.stopsBeforeWrite(c)) {  // S9
        c.result = c.rs;
        return;
    }
    if (f.writes(c)) f.writeStretch(c);  // S10, S11
    f.finish(c);
}

Ref<ado::Recordset> TableFrame::saveFrame(SaveCall& c, void (*body)(TableFrame&, SaveCall&)) {
    readUser(c);  // before the trap: a failure here reaches the caller
    Connection cn(*db_, c.transazione);
    c.result = c.rs;
    try {
        cn.open();
        body(*this, c);
        cn.close();
    } catch (...) {
        addEntry(c.errori, currentError());
        voteComplete();
        // The body may have set another result before failing, so it is reset to the caller's
        // rows.
        c.result = c.rs;
        cn.close();
        c.clone = {};
        return c.result;
    }
    voteComplete();
    c.clone = {};
    return c.result;
}

Ref<ado::Recordset> TableFrame::salva(SaveCall& c) { return saveFrame(c, &TableFrame::standardBody); }

// ---- delete ----

void TableFrame::cancella(Variant& transazione, const Ref<ado::Recordset>& rs, Variant& errori, Variant& warning,
                          bool bloccanti) {
    Connection cn(*db_, transazione);
    Variant kept;
    bool filterKept = false;
    try {
        cn.open();  // C1
        if (!rs) throw vbError(vberr::ObjectVariableNotSet);
        kept = rs->Filter();  // C2
        filterKept = true;
        // 0 lifts the filter, so rows the caller's filter was hiding are deleted as well.
        rs->setFilter(Variant(int32_t{0}));
        if (!showsNoRow(*rs)) {  // C3
            for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) rs->Delete(1);
        }
        // 1 shows only rows with changes still to be sent. If none remain, as when only unsaved
        // new rows were deleted, the database is not called.
        rs->setFilter(Variant(int32_t{1}));  // C4
        if (!showsNoRow(*rs)) {
            rs->setFilter(kept);
            // Blocking warnings skip the write, yet the rows stay marked as deleted in the
            // caller's recordset.
            if (!warningsBlock(warning, bloccanti)) db_->AggiornaBatch(transazione, rs, "", 0);
        }
        rs->setFilter(kept);  // C5
        cn.close();
        voteComplete();
    } catch (...) {
        const ComError e = currentError();
        addEntry(errori, e);
        // The caller's filter is put back on this way out too.
        if (filterKept) {
            try {
                rs->setFilter(kept);
            } catch (...) {
            }
        }
        cn.close();
        voteComplete();
    }
}

Variant TableFrame::elencoCampi() {
    Variant v(SafeArray::ofStrings(texts_.columns));
    voteComplete();
    return v;
}

}  // namespace orv::masterdata
