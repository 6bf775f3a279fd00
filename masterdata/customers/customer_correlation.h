// clsCrCliFor: the customer/supplier correlation, a CO_CLIFOR row with its six
// detail tables and, when the caller asks for it, its subject. The template's
// frame with the customer's own steps: the read completes the record (a
// progressive-totals row, the main bank hidden among the bank rows, the
// subject in the object-parameter bag, the foreign account numbers shown
// whole); the new record prepares a subject too; the save splits the foreign
// account numbers, saves the subject first, numbers the declarations of
// intent, keeps the main-bank row in line with the record, calls the
// accounting module and rebuilds the balances; the delete lets the accounting
// module react first. Public queries: the e-invoicing flow and the credit-risk
// figures of a customer (customer_queries.cpp).
#pragma once

#include <string>
#include <string_view>

#include "masterdata/correlation/correlation_frame.h"
#include "masterdata/correlation/correlation_object.h"
#include "masterdata/customers/customer_tables.h"

namespace orv::masterdata {

// The accounting module's customer/supplier class, created by its class identifier.
inline constexpr Guid kCoGesCliForClsid = guid("{85E7F423-EF5C-4A97-8594-240DC53E5C2E}");

class CustomerFrame : public CorrelationFrame {
public:
    explicit CustomerFrame(const CorrelationDescriptor& d) : CorrelationFrame(d) {}

    // The public Cancella hands the array back to its arguments (the copies after a failure).
    static constexpr bool kDeleteHandsBackArray = true;

    // The subject of code `codice` read into the object-parameter bag under
    // its four "Par_RS_" keys; failures are entries of `errori`.
    void LeggiAnagrafica(Variant& tr, const Variant& codice, const Variant& info, Variant& errori, Variant& warning,
                         bool bloccanti, Variant& bag, bool attiva);

    // The detail rows without a key take the master's; the progressive-totals row always does.
    void valorizzaChiaviDettaglio(Variant& recordsets);
    // The foreign account number shown whole in cod_conto_estero, and split
    // back into its two columns by their widths. A number that does not fit
    // leaves the columns as they are and is an entry of `errori`.
    void componiContoEstero(ado::Recordset& rs, std::string_view iban, std::string_view bban);
    void scomponiContoEstero(ado::Recordset& rs, std::string_view iban, std::string_view bban, Variant& errori);
    // The yearly progressive numbers of the declarations of intent the recordset shows.
    void numeraDichiarazioniIntento(ado::Recordset& rs, Variant& tr, Variant& errori);
    // The balances of the record rebuilt in the database (P_CG_RICOSTRUISCI).
    void ricostruisciSaldi(Variant& tr, Variant& recordsets);
    // The main-bank row among the bank rows made to mirror the record's main bank.
    void allineaBancaPrincipale(ado::Recordset& master, ado::Recordset& banche);
    // The accounting module's object, made on first use and kept for the object's life.
    Variant allineamentoCoGes();

    // The e-invoicing flow of customer `codice` at `data`: "PA", "B2B" or "" (none).
    bool ClienteFE(Variant& tr, const std::string& codice, const Variant& data, std::string& flusso);
    bool ClienteFatturaPA(Variant& tr, const std::string& codice, const Variant& data);
    // The credit-risk figures of a customer for a caller that holds only the
    // XML descriptions of its connection and system information (and maybe
    // a transaction token); what it binds and opens is released on every way out.
    void InfoRischioContropWeb(const std::string& xmlConnessione, const std::string& xmlInfoSystem,
                               const std::string& token, const std::string& attivita, int32_t esercizio,
                               const std::string& codice, const Variant& data, Variant& rischio, Variant& scaduto,
                               Variant& insoluti, Variant& numInsoluti);

    template <class Self>
    static void addMembers(Members<Self>& b);

protected:
    // The new record gives the progressive totals a row of their defaults, as the master.
    bool newRowIn(size_t i) const noexcept override { return i == customer_data::kMaster || i == customer_data::kProg; }
    void extendTexts() override;
    void firstUseEnded() override { subjects_ = Ref<ICorrelation>(); }
    void completeRead(Variant& tr, const Variant& info, const Variant& chiavi, Variant& working, Variant& errori,
                      Variant& warning, bool bloccanti, Variant& bag) override;
    void completeNew(Variant& tr, const Variant& info, Variant& working, Variant& errori, Variant& warning,
                     bool bloccanti, Variant& bag, bool inTransaction) override;
    void adjustBeforeTrap(SaveState& s) override;
    void fillDetailKeys(SaveState& s) override { valorizzaChiaviDettaglio(s.working); }
    void prepareBeforeChecks(SaveState& s) override;
    void prepareRows(SaveState& s) override;
    void writeTables(SaveState& s) override;
    void beforeTableCall(SaveState& s, size_t i, ado::Recordset& rs) override;
    void afterWriting(SaveState& s) override;
    bool alignBeforeDelete(Variant& tr, const Variant& info, Variant& copies, Variant& errori,
                           Variant& warning) override;
    void beforeDeleteHook(Variant& recordsets) override;

private:
    ICorrelation& subjects();
    // The four subject recordsets stored under the bag's "Par_RS_" keys.
    void storeSubject(Variant& bag, const Variant& subject);
    // A blocking warning after a write step ends the save as an error does.
    void stopIfBlocking(SaveState& s);
    // The accounting module's kind of the record on the current row: 3 customer, 4 otherwise.
    static int32_t cogesKind(ado::Recordset& master);

    Ref<ICorrelation> subjects_;  // made by the first Init of an activation
    Variant subjectArray_;        // the subject's recordsets of the last read, new record or save
    Variant coges_;               // the accounting module's object

    // State of the save in progress (one call at a time).
    bool gestCrm_ = false;
    bool aggiornaProspect_ = true;
    bool rebuild_ = false;
};

template <class Self>
void CustomerFrame::addMembers(Members<Self>& b) {
    const Variant yes(true), no(false), none = Variant::nothing();
    b.method("LeggiAnagrafica",
             {byRefParam("a_objTransazione", VarType::Object), param("a_strCodAnag"), param("a_objInfoSystem"),
              optByRefParam("a_vntErrori"), optByRefParam("a_vntWarning"),
              optParam("a_blnWarningBloccanti", VarType::Boolean, yes),
              optByRefParam("a_objObjectParam", VarType::Object, none),
              optParam("a_blnTransazioneAttiva", VarType::Boolean, no)},
             VarType::Empty, [](Self& o, CallArgs& a) {
                 Variant tr = a[0].deref(), bag = a[6].deref();
                 o.frame().LeggiAnagrafica(tr, a[1].deref(), a[2].deref(), a[3], a[4], a[5].asBool(), bag,
                                           a[7].asBool());
                 a[6] = bag;
                 return Variant();
             });
    b.method("ClienteFE",
             {byRefParam("a_objTransazione", VarType::Object), param("a_strCodCliente", VarType::String),
              param("a_dtDataRiferimento", VarType::Date), byRefParam("a_strTipoFlussoFE", VarType::String)},
             VarType::Boolean, [](Self& o, CallArgs& a) {
                 std::string flusso;
                 const bool found = o.frame().ClienteFE(a[0], vb::CStr(a[1]), a[2].deref(), flusso);
                 a[3] = Variant(flusso);
                 return Variant(found);
             });
    b.method("ClienteFatturaPA",
             {byRefParam("a_objTransazione", VarType::Object), param("a_strCodCliente", VarType::String),
              param("a_dtDataRiferimento", VarType::Date)},
             VarType::Boolean, [](Self& o, CallArgs& a) {
                 return Variant(o.frame().ClienteFatturaPA(a[0], vb::CStr(a[1]), a[2].deref()));
             });
    b.method("InfoRischioContropWeb",
             {param("a_xmlConnection", VarType::String), param("a_xmlInfoSysten", VarType::String),
              param("a_transactionToken", VarType::String), param("a_strCodAttivitaCont", VarType::String),
              param("a_lngNumEsercizio", VarType::Long), param("a_strCodClifor", VarType::String),
              param("a_datRiferimento", VarType::Date), byRefParam("a_dblValRischio", VarType::Double),
              byRefParam("a_dblValScaduto", VarType::Double), byRefParam("a_dblValInsoluti", VarType::Double),
              byRefParam("a_lngNumInsoluti", VarType::Long)},
             VarType::Empty, [](Self& o, CallArgs& a) {
                 o.frame().InfoRischioContropWeb(vb::CStr(a[0]), vb::CStr(a[1]), vb::CStr(a[2]), vb::CStr(a[3]),
                                                 vb::CLng(a[4]), vb::CStr(a[5]), a[6].deref(), a[7], a[8], a[9],
                                                 a[10]);
                 return Variant();
             });
}

using clsCrCliFor = Correlation<kCliFor, CustomerFrame>;

}  // namespace orv::masterdata
