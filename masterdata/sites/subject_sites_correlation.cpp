#include "masterdata/sites/subject_sites_correlation.h"

#include <array>
#include <set>
#include <string>
#include <string_view>

#include "framework/correlation/record_fields.h"
#include "masterdata/sites/site_key.h"
#include "platform/ado/filter_literal.h"
#include "platform/com/vb.h"

namespace orv::masterdata {

using namespace orv::framework;

namespace {

constexpr std::array<std::string_view, 4> kAgentColumns = {"cod_agente", "cod_zona", "cod_szona", "cod_pag"};
// The validator that hands out the number of a new site.
constexpr std::string_view kSiteNumbers = "ORVVAAnag.clsVcSedi";



// The filter criterion of the agent row of one site key: code and kind as
// text, the number as a 32-bit integer (Null in any part raises).
std::string criterion(const SiteKey& k) {
    return "cod_anagra_sede = " + ado::filterLiteral(vb::CStr(k.parts[0])) + " " + " AND  ind_sede = " +
           ado::filterLiteral(vb::CStr(k.parts[1])) + " " + " AND  cdn_sede = " + std::to_string(vb::CLng(k.parts[2]));
}

}  // namespace

void SubjectSitesFrame::adjustAfterInit(SaveState& s) {
    if (s.has(corr::kCheckKeys)) s.azione -= corr::kCheckKeys;
}

void SubjectSitesFrame::valorizzaChiaviDettaglio(Variant& recordsets) {
    Ref<ado::Recordset> header = rsAt(recordsets, 0);
    if (!header) return;
    for (size_t i = 1; i < tableCount(); ++i) {
        Ref<ado::Recordset> detail = rsAt(recordsets, i);
        if (!detail) continue;
        Ref<ado::Recordset> d = detail->Clone(-1), h = header->Clone(-1);
        if (showsNoRow(*d) || showsNoRow(*h)) continue;
        d->MoveFirst();
        h->MoveFirst();
        const Variant code = field(*h, "cod_anagra");
        for (; !d->Eof(); d->MoveNext())
            if (d->Status() != ado::adRecDeleted && util().ValoreVuoto(field(*d, "cod_anagra_sede")))
                d->Fields(Variant("cod_anagra_sede")).setValue(code);
    }
}

void SubjectSitesFrame::AllineaSediAgenti(Ref<ado::Recordset>& sites, Ref<ado::Recordset>& agents) {
    // Each value through the utilities' column write, the recordset taken back after it.
    auto write = [&](std::string_view column, const Variant& value) {
        Variant r(agents);
        util().ValorizzaCampoRecordset(r, value, std::string(column));
        agents = r.asObject<ado::Recordset>();
    };
    sites->setFilter(ado::adFilterPendingRecords);
    if (!showsNoRow(*sites)) {
        for (sites->MoveFirst(); !sites->Eof(); sites->MoveNext()) {
            const int32_t status = sites->Status();
            const SiteKey key = status == ado::adRecDeleted ? SiteKey::original(*sites) : SiteKey::current(*sites);
            agents->setFilter(Variant(criterion(key)));
            if (status == ado::adRecDeleted) {
                if (!showsNoRow(*agents)) agents->Delete();
                continue;
            }
            // A site whose key changed keeps its agent row: found under the key
            // as read, it takes the new key with the agent values.
            if (status == ado::adRecModified) {
                const SiteKey before = SiteKey::original(*sites);
                if (!(before == key)) {
                    agents->setFilter(Variant(criterion(before)));
                    if (!showsNoRow(*agents)) {
                        for (std::string_view c : kAgentColumns) write(c, field(*sites, c));
                        key.writeInto(util(), agents);
                        continue;
                    }
                    agents->setFilter(Variant(criterion(key)));
                }
            }
            if (showsNoRow(*agents)) {
                agents->AddNew();
                for (std::string_view c : kSiteKeyColumns) agents->Fields(Variant(c)).setValue(field(*sites, c));
                for (std::string_view c : kAgentColumns) agents->Fields(Variant(c)).setValue(field(*sites, c));
                agents->Update();
            } else {
                for (std::string_view c : kAgentColumns) write(c, field(*sites, c));
            }
        }
    }
    agents->setFilter(ado::adFilterNone);
}

void SubjectSitesFrame::numberNewSites(Variant& tr, ado::Recordset& sites) {
    Ref<ado::Recordset> fresh = sites.Clone(-1);
    fresh->setFilter(ado::adFilterPendingRecords);
    if (showsNoRow(*fresh)) return;
    // Numbers the record's own rows hold already are not handed out again.
    std::set<std::pair<std::string, int32_t>> used;
    Ref<ado::Recordset> all = sites.Clone(-1);
    for (all->setFilter(ado::adFilterNone); !all->Eof(); all->MoveNext()) {
        if (all->Status() == ado::adRecDeleted) continue;
        const Variant n = field(*all, "cdn_sede");
        if (!util().ValoreVuoto(n) && vb::IsNumeric(n))
            used.emplace(vb::CStr(vb::Concat(field(*all, "cod_anagra_sede"), Variant(""))), vb::CLng(n));
    }
    Ref<validation::IclsVcSedi> numbers;
    for (fresh->MoveFirst(); !fresh->Eof(); fresh->MoveNext()) {
        if (fresh->Status() == ado::adRecDeleted) continue;
        const Variant code = field(*fresh, "cod_anagra_sede");
        if (util().ValoreVuoto(code) || !SiteKey::emptyPart(util(), 2, field(*fresh, "cdn_sede"))) continue;
        if (!numbers) numbers = createInstance(kSiteNumbers).asObject<validation::IclsVcSedi>();
        if (!numbers) throw vbError(vberr::ObjectVariableNotSet, std::string(kSiteNumbers));
        int32_t n = 0;
        do n = numbers->NumeroSede(tr, vb::CStr(code));
        while (!used.emplace(vb::CStr(code), n).second);
        setField(*fresh, "cdn_sede", Variant(n));
    }
}

void SubjectSitesFrame::prepareRows(SaveState& s) {
    Ref<ado::Recordset> sites = rsAt(s.working, 1), agents = rsAt(s.working, 2);
    if (!sites || !agents) throw vbError(vberr::ObjectVariableNotSet);
    // A new site still without a number gets its subject's next one, whatever
    // checks the action asked for: its agent row is found by the whole key.
    numberNewSites(s.tr, *sites);
    Ref<ado::Recordset> siteClone = sites->Clone(-1), agentClone = agents->Clone(-1);
    AllineaSediAgenti(siteClone, agentClone);
}

void SubjectSitesFrame::writeTables(SaveState& s) {
    // The sites are written without re-read, and errors or blocking warnings
    // of their write stop the save with everything undone.
    const int32_t action = s.azioneTabella;
    s.azioneTabella = action & ~corr::kRequery;
    try {
        writeTable(s, 1);
    } catch (const SaveFailure&) {
        s.azioneTabella = action;
        throw SaveFailure{SaveStop::Failed};
    }
    s.azioneTabella = action;
    if (blocking(s.warning, s.blockingWarnings)) throw SaveFailure{SaveStop::Failed};
    writeTable(s, 2);
    if ((action & corr::kRequery) != corr::kRequery) return;
    // Every site of the subject as stored, its errors on the caller's list.
    Ref<ado::Recordset> header = rsAt(s.working, 0);
    if (!header) throw vbError(vberr::ObjectVariableNotSet);
    Variant key(SafeArray::of({field(*header, "cod_anagra")}));
    setRsAt(s.working, 1,
            table(1).LeggiRecords(s.tr, readText(1), s.info, key, s.errors, s.warning, s.blockingWarnings, s.bag));
}

}  // namespace orv::masterdata
