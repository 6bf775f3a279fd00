// The customer's public queries: the e-invoicing flow at a date and the
// credit-risk figures for a stateless caller. They check no right and take
// no part in the Init nesting; their failures reach the caller as raised errors.
#include <array>

#include "masterdata/customers/customer_correlation.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "suite/interfaces/connection.h"

namespace orv::masterdata {

using namespace orv::framework;

namespace {

constexpr const char* kFlowQuery =
    "SELECT cod_ipa, dat_ini_fe, ind_mod_invio_hub, dat_ini_b2b FROM CO_CLIFOR WHERE ind_clifor='C' AND cod_clifor=?";

// A transaction bound to the caller's by its token, unbound on every way out.
class TokenBinding {
public:
    TokenBinding(IclsDB& db, Variant& tr, const std::string& token) : db_(db), tr_(tr) {
        if (vb::Trim(token).empty()) return;
        db_.TransazioneDaToken(tr_, token);
        bound_ = true;
    }
    TokenBinding(const TokenBinding&) = delete;
    TokenBinding& operator=(const TokenBinding&) = delete;
    ~TokenBinding() {
        if (!bound_) return;
        try {
            db_.TransazioneDaToken(tr_, "");
        } catch (...) {
        }
    }

private:
    IclsDB& db_;
    Variant& tr_;
    bool bound_ = false;
};

}  // namespace

bool CustomerFrame::ClienteFE(Variant& tr, const std::string& codice, const Variant& data, std::string& flusso) {
    flusso.clear();
    Ref<ado::Recordset> rs = db().ApriRecordset(tr, kFlowQuery, Variant(SafeArray::of({Variant(codice)})));
    if (rs && !showsNoRow(*rs)) {
        const double riferimento = vb::CDate(data).serial;
        auto from = [&](std::string_view column) {
            const Variant v = rs->Fields(Variant(column)).Value();
            return util().DataVuota(v) || vb::CDate(v).serial <= riferimento;
        };
        if (!util().ValoreVuoto(rs->Fields(Variant("cod_ipa")).Value())) {
            if (from("dat_ini_fe")) flusso = "PA";
        } else if (!util().ValoreVuoto(rs->Fields(Variant("ind_mod_invio_hub")).Value())) {
            if (from("dat_ini_b2b")) flusso = "B2B";
        }
    }
    return !flusso.empty();
}

bool CustomerFrame::ClienteFatturaPA(Variant& tr, const std::string& codice, const Variant& data) {
    std::string flusso;
    return ClienteFE(tr, codice, data, flusso) && flusso == "PA";
}

void CustomerFrame::InfoRischioContropWeb(const std::string& xmlConnessione, const std::string& xmlInfoSystem,
                                          const std::string& token, const std::string& attivita, int32_t esercizio,
                                          const std::string& codice, const Variant& data, Variant& rischio,
                                          Variant& scaduto, Variant& insoluti, Variant& numInsoluti) {
    // Objects of this call alone: the correlation's own services are not used.
    Variant risk(CreateObject("ORVFZRischio.clsFzRischio"));
    auto utilities = CreateObjectAs<IclsUtilitaAppMTS>("ORVUtilitaAppMTS.clsUtilitaAppMTS");
    auto database = CreateObjectAs<IclsDB>("ORVDB.clsDB");
    Variant tr(CreateObject("OrvTransazione.clsTransazione"));
    Variant info(CreateObject("ORVSystem.clsInfoSystem"));
    if (!utilities || !database) throw vbError(vberr::ObjectVariableNotSet, "the services of the risk query");
    std::array<Variant, 1> connection{Variant(xmlConnessione)};
    call(tr, "ImpostaConnessioneXml", connection);
    if (vb::CBool(getProperty(tr, "InfoSystemDaTransazione"))) {
        utilities->ValorizzaInfoSystemDaTransazione(tr, info, true, Variant::nothing());
    } else {
        std::array<Variant, 1> described{Variant(xmlInfoSystem)};
        call(info, "ImpostaDaXml", described);
    }
    ConnectionScope opened(*database, tr);
    TokenBinding binding(*database, tr, token);
    // The four figures are the caller's own variables, set by the risk component.
    std::array<Variant, 9> args{Variant::byRef(tr), Variant(attivita),      Variant(esercizio),
                                Variant(codice),    data,                   Variant::byRef(rischio),
                                Variant::byRef(scaduto), Variant::byRef(insoluti), Variant::byRef(numInsoluti)};
    call(risk, "InfoRischio", args);
}

}  // namespace orv::masterdata
