/*
 * Saves and deletes site rows, keeping the linked CRM prospects in step around the framework's own
 * steps. A save reads the CRM switches from the bag, runs the checks, marks the transfer status,
 * lets the prospects follow the pending rows and only then writes, so a prospect that fails leaves
 * the sites unwritten. A delete runs the linked-prospect check first and then the base delete,
 * both under one connection scope.
 */
#include "masterdata/tables/ca_sedi.h"

#include "framework/table/row_rules.h"

#include <array>

namespace orv::masterdata {

using namespace orv::framework;

namespace {

// What the caller's bag says of the CRM module: whether it is in use and
// whether the prospects follow the sites.
struct CrmFlags {
    // These defaults hold when the bag is no object or lacks the key, so without an explicit CRM
    // setting no prospect is touched.
    bool prospect = true;
    bool crm = false;
};

CrmFlags crmFlags(const Variant& bag) {
    CrmFlags f;
    const Variant& b = bag.deref();
    if (!b.holdsObject()) return f;
    // A key counts only when it exists and carries a value, so an empty entry leaves the default
    // standing.
    auto holds = [&](std::string_view key) {
        std::array<Variant, 1> a{Variant(key)};
        if (!vb::CBool(call(b, "Esiste", a))) return false;
        std::array<Variant, 1> s{Variant(key)};
        return !vb::CBool(call(b, "SenzaValore", s));
    };
    auto value = [&](std::string_view key) {
        std::array<Variant, 1> a{Variant(key)};
        return call(b, "Valore", a);
    };
    if (holds("Par_AggiornaCA_PROSPECT")) f.prospect = vb::CBool(value("Par_AggiornaCA_PROSPECT"));
    if (holds("Par_GestCRM")) f.crm = isTrue(vb::Eq(value("Par_GestCRM"), Variant("1")));
    return f;
}

}  // namespace

Ref<ado::Recordset> SitesFrame::salva(SaveCall& call) { return saveFrame(call, &SitesFrame::body); }

void SitesFrame::body(TableFrame& f, SaveCall& c) {
    auto& s = static_cast<SitesFrame&>(f);
    const CrmFlags flags = crmFlags(c.bag);
    s.runChecks(c);
    if (s.stopsBeforeWrite(c)) {
        c.result = c.rs;
        return;
    }
    if (s.writes(c)) {
        markTransfer(s.util(), c.info, *c.rs, "cod_anagra_sede");
        // Stopping here hands back the caller's recordset and skips finish, as a stop after the
        // checks does.
        if (flags.crm && flags.prospect && !s.followProspects(c)) {
            c.result = c.rs;
            return;
        }
        s.writeStretch(c);
    }
    s.finish(c);
}

bool SitesFrame::followProspects(SaveCall& c) {
    Ref<ado::Recordset> clone = pendingClone(*c.rs);
    if (showsNoRow(*clone)) return true;
    for (clone->MoveFirst(); !clone->Eof(); clone->MoveNext()) {
        AggiornaProspectDaSede(c.transazione, clone, save::kWrite, c.errors, c.warning, c.info, c.blockingWarnings, false);
        if (util().EsistonoErrori(c.errors) || warningsBlock(c.warning, c.blockingWarnings)) return false;
    }
    return true;
}

void SitesFrame::cancella(Variant& transazione, const Ref<ado::Recordset>& rs, Variant& errori, Variant& warning,
                          bool bloccanti) {
    ConnectionScope cn(db(), transazione, ConnectionScope::whenGiven);
    try {
        cn.open();
        if (!rs) throw vbError(vberr::ObjectVariableNotSet);
        // The check fills its own lists, which are queued onto the caller's only once it has
        // returned; if it throws, the caller gets just the error entry and no delete is tried.
        Variant ownErrors, ownWarnings;
        AggiornaProspectDaSede(transazione, rs, save::kWrite, ownErrors, ownWarnings, Variant::missing(), bloccanti,
                               true);
        util().AccodaErrori(errori, ownErrors);
        util().AccodaWarning(warning, ownWarnings, false);
    } catch (...) {
        addEntry(errori, currentError());
        cn.close();
        voteComplete();
        return;
    }
    // The template's delete runs inside this connection: its own open and close nest.
    TableFrame::cancella(transazione, rs, errori, warning, bloccanti);
    try {
        cn.close();
    } catch (...) {
        addEntry(errori, currentError());
    }
}

}  // namespace orv::masterdata
