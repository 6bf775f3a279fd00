// The CRM prospect that mirrors a site (AggiornaProspectDaSede of clsBtCA_SEDI):
// the linked-prospect warning of delete mode, and in save mode the GUID of the
// site, its CA_PROSPECT row and, for a customer, its CO_PROSPECT row, written
// through the CRM table objects inside the caller's transaction.
#include <array>
#include <string_view>
#include <utility>

#include "masterdata/tables/ca_sedi.h"
#include "platform/com/class_registry.h"

namespace orv::masterdata {

using namespace orv::framework;

namespace {
// Prospect column and the site column it takes, in the order they are copied.
constexpr std::pair<std::string_view, std::string_view> kProspectFromSite[] = {
    {"des_ragsoc", "des_sede"},
    {"des_indir_res", "des_indir"},
    {"cod_localita_res", "cod_localita"},
    {"des_localita_res", "des_localita"},
    {"cod_cap_res", "cod_cap"},
    {"cod_naz_res", "cod_naz"},
    {"sig_prov_res", "sig_prov"},
    {"sig_tel_res", "sig_tel"},
    {"sig_tel1_res", "sig_tel1"},
    {"sig_tel2_res", "sig_tel2"},
    {"sig_fax_res", "sig_fax"},
    {"sig_fax1_res", "sig_fax1"},
    {"des_email1", "des_email1"},
    {"des_email2", "des_email2"},
    {"des_url", "des_url"},
    {"des_campo_libero1", "des_campo_libero1"},
    {"des_campo_libero2", "des_campo_libero2"},
    {"des_campo_libero3", "des_campo_libero3"},
    {"des_campo_libero4", "des_campo_libero4"},
    {"des_campo_libero5", "des_campo_libero5"},
    {"des_campo_libero6", "des_campo_libero6"},
    {"val_campo_libero7", "val_campo_libero7"},
    {"val_campo_libero8", "val_campo_libero8"},
    {"val_campo_libero9", "val_campo_libero9"},
    {"val_campo_libero10", "val_campo_libero10"},
    {"val_campo_libero11", "val_campo_libero11"},
    {"dat_campo_libero12", "dat_campo_libero12"},
    {"dat_campo_libero13", "dat_campo_libero13"},
    {"cod_utente_cre", "cod_utente_cre"},
    {"dat_utente_cre", "dat_utente_cre"},
    {"cod_utente_mod", "cod_utente_mod"},
    {"dat_utente_mod", "dat_utente_mod"},
    {"dat_obsoleto", "dat_obsoleto"},
};

constexpr std::string_view kGuidZero = "{00000000-0000-0000-0000-000000000000}";
constexpr std::string_view kTestoProspectCollegato = "Attenzione! Esiste un prospect collegato.";

Variant oneValue(const Variant& v) { return Variant(SafeArray::of({v})); }

// A CRM table object and the row of `guid` it reads: the stored row, or a new
// one with the CRM validator's defaults and that GUID.
struct CrmRow {
    Ref<IBusinessObject> table;
    Ref<ado::Recordset> row;
};

CrmRow readCrmRow(IclsUtilitaAppMTS& util, Variant& transazione, const Variant& info, std::string_view progId,
                  std::string_view validator, const Variant& guid) {
    CrmRow r{CreateObjectAs<IBusinessObject>(progId), {}};
    Variant noBag = Variant::nothing();
    r.row = r.table->LeggiRecordPerChiave(transazione, oneValue(guid), info, "", noBag);
    if (!r.row) throw vbError(vberr::ObjectVariableNotSet);
    if (r.row->Bof() && r.row->Eof()) {
        Variant defaults;
        {
            Variant va(CreateObject(validator));
            std::array<Variant, 3> a{Variant::byRef(transazione), info, Variant::byRef(noBag)};
            defaults = call(va, "ValoriDefault", a);
        }
        r.row->AddNew();
        Variant rs(r.row);
        util.ApplicaValoriDefault(rs, defaults, false);
        r.row->Fields("guid_prospect").setValue(guid);
    }
    return r;
}

void saveCrmRow(CrmRow& r, Variant& transazione, int32_t azione, Variant& errori, Variant& warning,
                const Variant& info, bool bloccanti) {
    Variant noBag = Variant::nothing();
    r.table->Salva(transazione, r.row, errori, azione, warning, Variant::nothing(), info, bloccanti,
                   Variant::missing(), "", noBag);
}
}  // namespace

void SitesFrame::AggiornaProspectDaSede(Variant& transazione, const Ref<ado::Recordset>& rs, int32_t azione,
                                        Variant& errori, Variant& warning, const Variant& info, bool bloccanti,
                                        bool cancellazione) {
    if (!rs) throw vbError(vberr::ObjectVariableNotSet);
    if (rs->Status() == ado::adRecDeleted || cancellazione) {
        warnLinkedProspect(transazione, rs, warning);
        return;
    }
    saveProspect(transazione, rs, azione, errori, warning, info, bloccanti);
}

void SitesFrame::warnLinkedProspect(Variant& transazione, const Ref<ado::Recordset>& rs, Variant& warning) {
    // The GUID the site had when read: a changed, unsaved link does not count.
    const Variant guid = rs->Fields("guid_prospect").OriginalValue();
    if (guid.isBlank()) return;
    // A database service of its own for the count, through the object context.
    Ref<IclsDB> own = createInstance("ORVDB.clsDB").asObject<IclsDB>();
    if (!own) throw vbError(vberr::ObjectVariableNotSet);
    Ref<ado::Recordset> n = own->ApriRecordset(
        transazione, "SELECT COUNT(*) AS num_prospects FROM CA_PROSPECT WHERE guid_prospect = ?", oneValue(guid));
    if (vb::CLng(n->Fields("num_prospects").Value()) <= 0) return;
    int32_t numero = kProspectCollegato;
    const std::string testo =
        vb::CStr(msg().TestoMessaggio(numero, std::string(kTestoProspectCollegato), "", "", ""));
    util().AggiungiWarning(warning, testo, kProspectCollegato, "", "", Variant(int16_t{-1}), Variant(0.0));
}

void SitesFrame::saveProspect(Variant& transazione, const Ref<ado::Recordset>& rs, int32_t azione, Variant& errori,
                              Variant& warning, const Variant& info, bool bloccanti) {
    ado::Field guidField = rs->Fields("guid_prospect");
    if (const Variant g = guidField.Value(); g.isBlank() || (g.isString() && g.asString() == kGuidZero))
        guidField.setValue(Variant(util().NuovoGuid()));
    const Variant guid = guidField.Value();
    const Variant sede = rs->Fields("cod_anagra_sede").Value();

    {
        CrmRow p = readCrmRow(util(), transazione, info, "ORVBGCrm.clsbtCA_PROSPECT", "ORVVACrm.clsVaCA_PROSPECT", guid);
        for (const auto& [to, from] : kProspectFromSite) p.row->Fields(Variant(to)).setValue(rs->Fields(Variant(from)).Value());
        p.row->Fields("flg_sede").setValue(Variant("0"));
        // The link to the subject's own prospect, when the subject is found.
        Ref<ado::Recordset> subject = db().ApriRecordsetLettura(
            transazione, "SELECT guid_prospect FROM CA_ANAGRAFICHE WHERE cod_anagra = ?", oneValue(sede));
        if (!subject->Eof()) p.row->Fields("guid_prospect_sede").setValue(subject->Fields("guid_prospect").Value());
        saveCrmRow(p, transazione, azione, errori, warning, info, bloccanti);
    }

    // A customer's site marks its commercial prospect row as a customer's.
    Ref<ado::Recordset> customer = db().ApriRecordsetLettura(
        transazione, "SELECT cod_clifor FROM CO_CLIFOR WHERE ind_clifor = 'C' AND cod_clifor = ?", oneValue(sede));
    if (customer->Eof()) return;
    CrmRow c = readCrmRow(util(), transazione, info, "ORVBGCrm.clsbtCO_PROSPECT", "ORVVACrm.clsVaCO_PROSPECT", guid);
    c.row->Fields("flg_cliente").setValue(Variant("1"));
    saveCrmRow(c, transazione, azione, errori, warning, info, bloccanti);
}

}  // namespace orv::masterdata
