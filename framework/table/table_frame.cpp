#include "framework/table/table_frame.h"

#include "framework/table/row_rules.h"

#include <array>

#include "platform/com/vb.h"
#include "suite/interfaces/info_system.h"

namespace orv::framework {

// ---- construction ----

TableFrame::TableFrame(const TableMember& member, const TableTexts& texts, Services&& services)
    : ServiceFrame(services, EntryKinds{Variant(int16_t{-1}), Variant(0.0)}),
      member_(member),
      texts_(texts),
      validator_(services.get(member.validator)) {}

// ---- the error trap ----

void TableFrame::raiseAgain(const ComError& e, std::string_view suffix) const {
    throw ComError(e.number(), e.description(), e.source() + "\r\n" + std::string(member_.progId) + std::string(suffix));
}

bool TableFrame::warningsBlock(const Variant& warning, bool bloccanti) {
    return bloccanti && util().EsistonoWarning(warning);
}

Variant TableFrame::callValidator(std::string_view name, std::span<Variant> args) {
    return call(validator_, name, args);
}

void TableFrame::appendCheck(Variant& errori, Variant result) {
    if (!result.deref().isArray()) throw vbError(vberr::TypeMismatch, "un controllo non ha restituito l'elenco degli errori");
    util().AccodaErrori(errori, result);
}

// ---- reads ----

// The frame of the two reads by SQL: open, the read, close and vote. A failure
// is an entry when the caller gave an error list and is raised again otherwise;
// the result is what the read had set when it failed.
template <class Read>
Ref<ado::Recordset> TableFrame::readBySql(Variant& transazione, Variant& errori, Read&& read) {
    Ref<ado::Recordset> result;
    ConnectionScope cn(db(), transazione, ConnectionScope::whenGiven);
    try {
        cn.open();
        read(result);
        cn.close();
        voteComplete();
        return result;
    } catch (...) {
        const ComError e = currentError();
        voteComplete();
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
        // The empty read of the default text unless the caller gives one, a
        // new row on it, and the validator's defaults written into that row
        // unless the caller's warnings block.
        // The caller's text is used where it stands, not copied.
        const std::string own = sql.empty() ? texts_.sqlDefault + std::string(kEmptyCondition) : std::string();
        Ref<ado::Recordset> rs = db().ApriRecordset(transazione, sql.empty() ? own : sql, Variant::missing());
        rs->AddNew();
        std::array<Variant, 3> a{Variant::byRef(transazione), info, Variant::byRef(bag)};
        Variant defaults = callValidator("ValoriDefault", a);
        const bool present = !warning.isMissing() && util().EsistonoWarning(warning);
        if (bloccanti && present) return;
        if (!util().VettoreVuoto(defaults)) {
            const SafeArray& d = defaults.deref().asArray();
            const int32_t lo = d.lbound(2), hi = d.ubound(2);
            for (int32_t i = lo; i <= hi; ++i) {
                // A column named by text goes straight to its index; anything
                // else (and an unknown name, for its error) through Fields.
                const Variant& name = d.at(0, i).deref();
                const int at = name.isString() ? rs->fieldIndex(name.asString()) : -1;
                if (at >= 0)
                    rs->setValue(at, d.at(1, i));
                else
                    rs->Fields(d.at(0, i)).setValue(d.at(1, i));
            }
        }
        result = rs;
    });
}

Ref<ado::Recordset> TableFrame::leggiRecords(Variant& transazione, const std::string& sql, const Variant& parametri,
                                             Variant& errori, Variant& warning, bool bloccanti) {
    return readBySql(transazione, errori, [&](Ref<ado::Recordset>& result) {
        // Blocking warnings the caller already holds skip the read.
        const bool present = !warning.isMissing() && util().EsistonoWarning(warning);
        if (!(bloccanti && present)) result = db().ApriRecordset(transazione, sql, parametri);
    });
}

Ref<ado::Recordset> TableFrame::leggiRecordPerChiave(Variant& transazione, const Variant& chiavi) {
    ConnectionScope cn(db(), transazione, ConnectionScope::whenGiven);
    try {
        cn.open();
        Ref<ado::Recordset> result =
            db().ApriRecordset(transazione, texts_.sqlDefault + texts_.keyCondition, chiavi);
        cn.close();
        voteComplete();
        return result;
    } catch (...) {
        const ComError e = currentError();
        cn.close();
        voteComplete();
        raiseAgain(e, ".LeggiRecordPerChiave");
    }
}

// ---- save ----

void TableFrame::readUser(SaveCall& c) {
    c.utente.clear();
    if (c.info.isMissing() || c.info.isEmpty()) return;
    if (Ref<IclsInfoSystem> i = c.info.queryObject<IclsInfoSystem>())
        c.utente = i->CodUtente();
    else
        c.utente = vb::CStr(getProperty(c.info, "CodUtente"));
}

void TableFrame::runChecks(SaveCall& c) {
    if (c.has(save::kValidaRecord)) {
        Variant unset = Variant::nothing();
        std::array<Variant, 4> a{Variant::byRef(c.transazione), c.info, Variant::byRef(c.bag), Variant::byRef(unset)};
        appendCheck(c.errors, callValidator("ValidaRecord", a));
    }
    if (!c.rs) throw vbError(vberr::ObjectVariableNotSet);
    if (showsNoRow(*c.rs)) return;
    // Without a row or table check asked there is nothing to visit the rows for.
    if (!c.has(save::kValidaRigaPrima) && !c.has(save::kValidaTabellaPrima) && !c.has(save::kValidaRiga) &&
        !c.has(save::kValidaRigaBookmark) && !c.has(save::kValidaTabellaDopo))
        return;
    c.clone = c.rs->Clone(-1);
    Variant clone(c.clone);
    // A clone that shows no row (only deleted rows were visible to the caller)
    // has nothing to visit; moving to its first row would fail.
    const bool rows = !showsNoRow(*c.clone);
    auto rowCheck = [&](std::string_view name, Variant cloneArg, bool restore) {
        Variant bm = c.clone->Bookmark();
        std::array<Variant, 7> a{std::move(cloneArg), Variant::byRef(c.warning), c.gestVal, c.info,
                                 Variant::byRef(c.transazione), Variant::byRef(bm), Variant::byRef(c.bag)};
        appendCheck(c.errors, callValidator(name, a));
        if (restore) c.clone->setBookmark(bm);
    };
    auto tableCheck = [&](std::string_view name) {
        std::array<Variant, 6> a{Variant::byRef(clone), Variant::byRef(c.warning), c.gestVal, c.info,
                                 Variant::byRef(c.transazione), Variant::byRef(c.bag)};
        appendCheck(c.errors, callValidator(name, a));
    };
    if (c.has(save::kValidaRigaPrima) && rows) {
        for (c.clone->MoveFirst(); !c.clone->Eof(); c.clone->MoveNext())
            rowCheck("ValidaRigaPrima", Variant::byRef(clone), true);
    }
    if (c.has(save::kValidaTabellaPrima)) {
        if (rows) c.clone->MoveFirst();
        tableCheck("ValidaTabellaPrima");
    }
    if (rows) {
        for (c.clone->MoveFirst(); !c.clone->Eof(); c.clone->MoveNext()) {
            if (c.has(save::kValidaRiga)) rowCheck("ValidaRiga", Variant(c.clone), false);
            if (c.has(save::kValidaRigaBookmark)) rowCheck("ValidaRigaBookmark", Variant(c.clone), true);
        }
    }
    if (c.has(save::kValidaTabellaDopo)) tableCheck("ValidaTabellaDopo");
}

bool TableFrame::stopsBeforeWrite(const SaveCall& c) {
    return util().EsistonoErrori(c.errors) || c.azione == save::kCheckOnly;
}

bool TableFrame::writes(const SaveCall& c) {
    return !warningsBlock(c.warning, c.blockingWarnings) && c.has(save::kWrite);
}

void TableFrame::writeStretch(SaveCall& c) {
    // Inside the stretch a failing step leaves its entry and the save goes on
    // with the next step, taking the affirmative branch of a failing test.
    auto step = [&](auto&& fn) {
        try {
            fn();
            return true;
        } catch (...) {
            addEntry(c.errors, currentError());
            return false;
        }
    };
    bool same = true;
    // The table's own commas go to the batch write only when the recordset's
    // unique table is this member's table.
    step([&] {
        Variant unique = c.rs->Properties("Unique Table");
        same = !unique.isNull() && !unique.isEmpty() && vb::CStr(unique) == member_.table;
    });
    const int16_t commas = same ? texts_.commas : int16_t{0};
    // The re-read's text is known before the write, so that the two may go
    // to the database together; a re-read that did not go with the write, or
    // the one after a failed write, runs by itself.
    const bool requery = c.has(save::kRequery);
    bool empty = false;
    if (requery) step([&] { empty = util().ValoreVuoto(Variant(c.sqlRequery)); });
    const bool reads = requery && !(empty && c.filtroRequery.isMissing());
    const std::string byKey = reads && empty ? texts_.sqlDefault + texts_.keyCondition : std::string();
    const std::string& text = reads && !empty ? c.sqlRequery : byKey;
    Ref<ado::Recordset> reread;
    step([&] {
        if (reads) {
            reread = db().WriteThenRead(c.transazione, c.rs, c.utente, commas, text, c.filtroRequery);
            c.result = c.rs;
        } else {
            c.result = db().AggiornaBatch(c.transazione, c.rs, c.utente, commas);
        }
    });
    if (!requery) c.result = c.rs;
    else if (reread) c.result = reread;
    else if (reads) step([&] { c.result = db().ApriRecordset(c.transazione, text, c.filtroRequery); });
}

void TableFrame::finish(SaveCall& c) {
    if (util().EsistonoErrori(c.errors)) c.result = c.rs;
}

void TableFrame::standardBody(TableFrame& f, SaveCall& c) {
    f.runChecks(c);
    if (f.stopsBeforeWrite(c)) {
        c.result = c.rs;
        return;
    }
    if (f.writes(c)) f.writeStretch(c);
    f.finish(c);
}

Ref<ado::Recordset> TableFrame::saveFrame(SaveCall& c, void (*body)(TableFrame&, SaveCall&)) {
    readUser(c);  // before the trap: a failure here reaches the caller
    ConnectionScope cn(db(), c.transazione, ConnectionScope::whenGiven);
    c.result = c.rs;
    try {
        cn.open();
        body(*this, c);
        cn.close();
    } catch (...) {
        addEntry(c.errors, currentError());
        voteComplete();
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

namespace {
// Every row of the recordset, whatever its filter showed, marked deleted.
void markDeleted(ado::Recordset& rs) {
    rs.setFilter(ado::adFilterNone);
    if (showsNoRow(rs)) return;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) rs.Delete(1);
}
}  // namespace

void TableFrame::cancella(Variant& transazione, const Ref<ado::Recordset>& rs, Variant& errori, Variant& warning,
                          bool bloccanti) {
    ConnectionScope cn(db(), transazione, ConnectionScope::whenGiven);
    try {
        cn.open();
        ado::ScopedFilter filter;  // the caller's filter comes back on every way out
        filter.keep(rs);
        markDeleted(*rs);
        // The batch write runs under the caller's filter, when a row was
        // marked and no blocking warning stands.
        rs->setFilter(ado::adFilterPendingRecords);
        if (!showsNoRow(*rs)) {
            rs->setFilter(filter.kept());
            if (!warningsBlock(warning, bloccanti)) db().AggiornaBatch(transazione, rs, "", 0);
        }
        filter.restore();
        cn.close();
        voteComplete();
    } catch (...) {
        addEntry(errori, currentError());
        cn.close();
        voteComplete();
    }
}

Variant TableFrame::elencoCampi() {
    Variant v(SafeArray::ofStrings(texts_.columns));
    voteComplete();
    return v;
}

}  // namespace orv::framework
