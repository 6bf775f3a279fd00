#include "masterdata/sites/site_correlation.h"

#include <optional>

#include "framework/correlation/record_fields.h"
#include "masterdata/sites/site_key.h"
#include "platform/com/vb.h"

namespace orv::masterdata {

using namespace orv::framework;

namespace {

// An agent row whose key names another site: the save's own condition.
constexpr int32_t kOtherSite = -1;
constexpr std::string_view kAgents = "CO_SEDI_AGE";


bool pending(ado::Recordset& rs) {
    const int32_t status = rs.Status();
    return status == ado::adRecNew || status == ado::adRecModified;
}

}  // namespace

// ---- the save's own steps ----

void SiteFrame::adjustAfterInit(SaveState& s) {
    if (s.has(corr::kCheckKeys)) s.azione -= corr::kCheckKeys;
}

void SiteFrame::valorizzaChiaviDettaglio(Variant& recordsets) {
    Ref<ado::Recordset> agents = rsAt(recordsets, 1), site = rsAt(recordsets, 0);
    if (!agents || !site) return;
    Ref<ado::Recordset> a = agents->Clone(-1), m = site->Clone(-1);
    if (showsNoRow(*a) || showsNoRow(*m)) return;
    a->MoveFirst();
    m->MoveFirst();
    for (; !a->Eof(); a->MoveNext()) {
        if (a->Status() == ado::adRecDeleted) continue;
        for (std::string_view c : {"cdn_sede", "cod_anagra_sede", "ind_sede"})
            if (util().ValoreVuoto(field(*a, c))) setField(*a, c, field(*m, c));
    }
}

void SiteFrame::prepareBeforeChecks(SaveState& s) {
    // A site without a number gets the validator's next one for its subject,
    // whatever the action and the row's status.
    Ref<ado::Recordset> site = rsAt(s.working, 0);
    if (!site) throw vbError(vberr::ObjectVariableNotSet);
    // A site this save deletes keeps the number it has: its row cannot be read.
    if (!site->Bof() && !site->Eof() && site->Status() == ado::adRecDeleted) return;
    const Variant code = field(*site, "cod_anagra_sede");
    if (util().ValoreVuoto(code)) return;
    if (!SiteKey::emptyPart(util(), 2, field(*site, "cdn_sede"))) return;
    auto numbering = validatorObject().asObject<validation::IclsVcSedi>();
    if (!numbering) throw vbError(vberr::ObjectVariableNotSet, "the site validator");
    setField(*site, "cdn_sede", Variant(numbering->NumeroSede(s.tr, vb::CStr(code))));
    // Agent rows that took the site's empty number before take this one.
    if (s.has(corr::kFillDetailKeys)) valorizzaChiaviDettaglio(s.working);
}

void SiteFrame::writeTables(SaveState& s) {
    // The key a changed site had when read: its agent row follows it to the new key.
    std::optional<SiteKey> readAs;
    if (Ref<ado::Recordset> site = rsAt(s.working, 0);
        site && !showsNoRow(*site) && site->Status() == ado::adRecModified)
        readAs = SiteKey::original(*site);
    writeTable(s, 0);
    prepareAgentRows(s, readAs);
    writeTable(s, 1);
}

void SiteFrame::prepareAgentRows(SaveState& s, const std::optional<SiteKey>& readAs) {
    Ref<ado::Recordset> site = rsAt(s.working, 0), agents = rsAt(s.working, 1);
    if (!site || !agents) throw vbError(vberr::ObjectVariableNotSet);
    agents->setFilter(ado::adFilterNone);
    // A site deleted by this save has no key to hand on.
    if (showsNoRow(*site)) return;
    const SiteKey key = SiteKey::current(*site);
    const bool rekeyed = readAs && !(*readAs == key);
    const SiteKey before = rekeyed ? *readAs : key;
    if (showsNoRow(*agents)) {
        agents->AddNew();
        agents->Update();
    }
    for (agents->MoveFirst(); !agents->Eof(); agents->MoveNext()) {
        if (agents->Status() == ado::adRecDeleted) continue;
        const SiteKey own = SiteKey::current(*agents);
        if (!pending(*agents) && !(rekeyed && own == before)) continue;
        // Each part it carries must be the site's, now or as read.
        for (size_t i = 0; i < own.parts.size(); ++i) {
            const std::string part = own.partText(i);
            if (SiteKey::emptyPart(util(), i, own.parts[i]) || part == key.partText(i) || part == before.partText(i))
                continue;
            util().AggiungiErrore(s.own, kOtherSite,
                                  "La riga dei dati agente " + own.text() + " non appartiene alla sede " + key.text(),
                                  std::string(descriptor().progId),
                                  std::string(kAgents) + "." + std::string(kSiteKeyColumns[i]), Variant(true),
                                  Variant(int32_t{0}));
            throw SaveFailure{SaveStop::Failed};
        }
        key.writeInto(util(), agents);
    }
    agents->setFilter(ado::adFilterPendingRecords);
    setRsAt(s.working, 1, agents);
}

}  // namespace orv::masterdata
