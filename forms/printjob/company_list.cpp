/*
 * Loads the companies a run can cover, keeps their ticks in the flg_flag column and hands the
 * ticked ones back as a separate recordset. The grid and this code share one recordset, so each
 * walk, filter or sort also acts on what the grid is bound to; WalkGuard therefore brackets the
 * selection and restores that state. Loading ends by ticking the listed companies, so a selection
 * that asks for a reload starts from all of those ticked again.
 */
#include "forms/printjob/company_list.h"

#include "forms/printjob/wrapper_ops.h"
#include "platform/com/vb.h"

namespace orv::printjob {
namespace {

constexpr const char* kSelezione = "flg_flag";

bool hasRows(const Ref<ado::Recordset>& rs) { return rs && rs->RecordCount() > 0; }

// Asks for the key's existence first, so an absent entry and a blank one both come back as an
// empty string.
std::string bagText(const Variant& bag, const char* key) {
    std::vector<Variant> k{Variant(key)};
    if (!vb::CBool(call(bag, "Esiste", k))) return {};
    return vb::Trim(vb::textOf(call(bag, "Valore", k)));
}

std::string field(const Ref<ado::Recordset>& rs, const char* name) { return vb::textOf(rs->Fields(Variant(name)).Value()); }

// Puts back the list's filter and sort and lowers the grid's walk flag, however the selection ends.
class WalkGuard {
public:
    // Must be built before the filter or sort is changed, since it saves the values it finds, and
    // while aziende is set, since it reads them from it.
    WalkGuard(CompanyList& l) : l_(l), filter_(l.aziende->Filter()), sort_(l.aziende->Sort()) {
        if (l_.grid) l_.grid->scorrimento = true;
    }
    ~WalkGuard() {
        try {
            l_.aziende->setSort(sort_);
            // With gruppiIva the standard visible-rows filter is set, whatever filter was there
            // before.
            l_.aziende->setFilter(l_.gruppiIva ? Variant(kFiltroVisibili) : filter_);
        } catch (...) {  // the list keeps what it could take back; the selection's own error is the one to report
        }
        if (l_.grid) l_.grid->scorrimento = false;
    }

private:
    CompanyList& l_;
    Variant filter_;
    std::string sort_;
};

// Spreads a group head's tick to the members that follow it in the order of the groups.
void spreadInGroups(CompanyList& l) {
    const bool soloIva = l.soloIvaSelezionata && l.soloIvaSelezionata();
    const bool iva = l.ivaSpuntata && l.ivaSpuntata();
    // Holds the tick of the last head passed, a head being a row whose cod_azienda equals its
    // cod_dichiar_iva. A head ticked "1" gives its following members "1"; the next head, ticked
    // "0", gives its own "0". The walk thus relies on the sort that puts each head before its
    // members.
    bool remembered = false;
    for (l.aziende->MoveFirst(); !l.aziende->Eof(); l.aziende->MoveNext()) {
        if (field(l.aziende, "cod_azienda") == field(l.aziende, "cod_dichiar_iva"))
            remembered = field(l.aziende, kSelezione) == "1";
        const bool member = field(l.aziende, "flg_sogg_esti") == "1";
        const bool follows = soloIva ? member : (member && field(l.aziende, "flg_sogg_agg") == "1" && iva);
        if (follows) l.aziende->Fields(Variant(kSelezione)).setValue(Variant(remembered ? "1" : "0"));
    }
}

// A recordset of its own holding the rows of `view` as it shows them.
Ref<ado::Recordset> copyOfView(const Ref<ado::Recordset>& view) {
    auto out = ado::Recordset::create(view->layout());
    out->Open();
    const int n = static_cast<int>(view->fieldInfos().size());
    // A view with no row (no company ticked) copies to an empty recordset:
    // moving to the first row of an empty view raises.
    if (view->RecordCount() == 0) return out;
    for (view->MoveFirst(); !view->Eof(); view->MoveNext()) {
        std::vector<Variant> values;
        for (int i = 0; i < n; ++i) values.push_back(view->Fields(Variant(int32_t{i})).Value());
        out->appendRow(std::move(values));
    }
    if (out->RecordCount() > 0) out->MoveFirst();
    return out;
}

}  // namespace

void CompanyList::CaricaListaAziende(bool multiAziAttivo) {
    if (multiAziAttivo) {
        if (controlliToParametri) controlliToParametri();
        const std::string da = bagText(controlli, "cod_azienda_da"), a = bagText(controlli, "cod_azienda_a");
        // The codes are compared as text, and only when both ends are given: from "0010" to "0002"
        // is refused, and the list already loaded stays as it is.
        if (!da.empty() && !a.empty() && da > a) {
            if (messaggio) messaggio(kMsgIntervalloAziende);
            return;
        }
        Variant where(""), orderBy("");
        if (caricaWhere) caricaWhere(where, orderBy);
        std::vector<Variant> args{Variant::byRef(transazione), Variant::byRef(infoSystem), Variant(""), Variant(""),
                                  Variant(vb::textOf(where)), Variant(vb::textOf(orderBy)), Variant::byRef(controlli)};
        Variant rs = call(multiAzi, "LeggiAziende", args);
        // A result that is not an object leaves a null list; the grid is then bound to nothing and
        // both buttons are disabled.
        aziende = rs.isObject() ? rs.asObject<ado::Recordset>() : Ref<ado::Recordset>();
        if (grid) grid->dataSource = aziende;
        const bool rows = hasRows(aziende);
        if (cmdSelect) cmdSelect->setEnabled(rows);
        if (cmdDeselect) cmdDeselect->setEnabled(rows);
    }
    // The filter goes on before the ticking, so SelezionaAziende walks only the visible rows.
    if (gruppiIva && aziende) aziende->setFilter(Variant(kFiltroVisibili));
    SelezionaAziende(true);
}

void CompanyList::SelezionaAziende(bool valore) {
    if (!hasRows(aziende)) return;
    for (aziende->MoveFirst(); !aziende->Eof(); aziende->MoveNext())
        aziende->Fields(Variant(kSelezione)).setValue(Variant(valore ? "1" : "0"));
}

// True means that selezione was assigned, possibly with an empty recordset when no company is
// ticked. False means no list, a list without rows or a ComError.
bool CompanyList::TornaAziendeSelezionate(Variant& selezione, bool ricarica, bool multiAziAttivo) {
    try {
        if (ricarica) CaricaListaAziende(multiAziAttivo);
        if (!aziende) return false;
        WalkGuard guard(*this);
        // Hidden rows must take part too: group members outside the visible filter can receive
        // their head's tick and be returned.
        aziende->setFilter(Variant(""));
        if (gruppiIva) {
            aziende->setSort(kOrdineGruppiIva);
            if (aziende->RecordCount() > 0) spreadInGroups(*this);
        }
        if (aziende->RecordCount() == 0) return false;
        // An ADO clone shares the data, so it sees the ticks just spread, but has its own filter
        // and cursor. Copying its rows then frees the result from later changes to the list.
        Ref<ado::Recordset> clone = aziende->Clone();
        clone->setFilter(Variant(std::string(kSelezione) + " = '1'"));
        selezione.deref().assign(Variant(copyOfView(clone)));
        return true;
    } catch (const ComError&) {
        return false;
    }
}

void CompanyList::SvuotaGrigliaAnagrafiche() {
    // A grid that is already empty is left alone, and svuotata is not set for it.
    if (!grid || !grid->dataSource || grid->RowCount() <= 0) return;
    aziende = nullptr;
    grid->dataSource = nullptr;
    grid->svuotata = true;
}

}  // namespace orv::printjob
