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

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "framework/correlation/correlation_frame.h"
#include "framework/correlation/correlation_object.h"
#include "masterdata/customers/customer_tables.h"

namespace orv::framework {
struct HandOver;
}  // namespace orv::framework

namespace orv::masterdata {

using namespace orv::framework;

// The accounting module's customer/supplier class, created by its class identifier.
inline constexpr Guid kCoGesCliForClsid = guid("{85E7F423-EF5C-4A97-8594-240DC53E5C2E}");

class CustomerFrame : public CorrelationFrame {
public:
    explicit CustomerFrame(const CorrelationDescriptor& d) : CorrelationFrame(d, Services(), Variant(int32_t{-1})) {}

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
    // The main-bank row among the bank rows made to mirror the record's main
    // bank; a main-bank row the caller added is that row, and the stored one
    // becomes an ordinary account.
    void allineaBancaPrincipale(ado::Recordset& master, ado::Recordset& banche);
    // A bank row the caller flagged as the main bank (added, or flagged anew)
    // becomes it: the record's main bank takes its account, and the stored
    // main-bank row stays an ordinary account. Two rows flagged by the caller,
    // a stored main-bank row the caller wrote and kept flagged beside it, or
    // a record given another main bank at the same time are entries of
    // `errori` instead, and nothing changes.
    void seguiBancaPrincipale(ado::Recordset& master, ado::Recordset& banche, Variant& errori);
    // A main-bank row the caller added to a record without a main bank, which
    // the alignment would drop unsaved, is an entry of `errori` instead.
    void refuseUnkeptMainBank(ado::Recordset& master, ado::Recordset& banche, Variant& errori);
    // The accounting module's object, made on first use and kept for the object's life.
    Variant allineamentoCoGes();
    // The linked CRM prospect of the record on the master's current row kept
    // in step with it: after a save (its commercial codes and free fields, the
    // customer or supplier mark) or a delete (`cancella`: the mark removed).
    // Works in the caller's transaction; a failure is one entry of `errori`.
    void AggiornaCO_PROSPECTCollegato(Variant& tr, const Ref<ado::Recordset>& master, int32_t azione,
                                      Variant& errori, Variant& warning, const Variant& info, bool bloccanti,
                                      bool cancella);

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

    // A subject and its customer from incoming records of origin "EC", "CRM"
    // or another (`com` the subject's, `azi` the company's): each created
    // when missing, the code written back into `com`.
    void CreaAnagraficaCliente(const std::string& origine, Variant& tr, const Variant& info, Variant& gestVal,
                               Variant& com, Variant& azi, Variant& errori, Variant& warning, bool attiva,
                               bool bloccanti);
    // A customer for the existing subject `com` names, when it has none.
    void CreaCliente(Variant& tr, const Variant& info, Variant& gestVal, Variant& com, Variant& azi, Variant& errori,
                     Variant& warning, bool attiva, bool bloccanti);
    // The free fields of a CRM prospect into the customer of its subject.
    void AggiornaCO_CLIFORCollegatoAProsp(Variant& tr, const Variant& info, Variant& gestVal, Variant& caProspect,
                                          Variant& coProspect, Variant& errori, Variant& warning, bool attiva,
                                          bool bloccanti);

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
    // The subject the bag holds saved first, in the save's transaction, its code made the record's.
    void saveSubject(SaveState& s);
    // A blocking warning after a write step ends the save as an error does.
    void stopIfBlocking(SaveState& s);
    // The accounting module's kind of the record on the current row: 3 customer, 4 otherwise.
    static int32_t cogesKind(ado::Recordset& master);
    // The customer step of the creation operations: a new record copied from
    // the template customer `com` names, with `code` and the company record's
    // `columns`, saved without its subject; false when the lists stop it.
    bool createCustomer(HandOver& h, const Variant& info, Variant& gestVal, ado::Recordset& com, Variant& azi,
                        const std::string& code, std::span<const std::string_view> columns, bool copyAccounts,
                        bool alignProspect, Variant& errori, Variant& warning, bool bloccanti);

    Ref<ICorrelation> subjects_;  // made by the first Init of an activation
    Variant subjectArray_;        // the subject's recordsets of the last read, new record or save
    Variant coges_;               // the accounting module's object

    // State of the save in progress (one call at a time).
    bool gestCrm_ = false;
    bool aggiornaProspect_ = true;
    bool rebuild_ = false;
    std::optional<std::string> subjectReread_;  // the code of the subject this save wrote and read back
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
    // The creation operations: [attiva False], [bloccanti True], [bag] close
    // each list; the save action and the bag are accepted and not read.
    const auto tail = [&] {
        return std::vector<ParamInfo>{byRefParam("a_vntErrori"), byRefParam("a_vntWarning"),
                                      optParam("a_blnTransazioneAttiva", VarType::Boolean, no),
                                      optParam("a_blnWarningBloccanti", VarType::Boolean, yes),
                                      optByRefParam("a_objObjectParam", VarType::Object, none)};
    };
    const auto with = [](std::vector<ParamInfo> head, std::vector<ParamInfo> more) {
        head.insert(head.end(), more.begin(), more.end());
        return head;
    };
    // The records and lists as the callee changes them go back to the caller's variables.
    b.method("CreaAnagraficaCliente",
             with({param("a_strTipoProvvenienza", VarType::String), byRefParam("a_objTransazione", VarType::Object),
                   param("a_objInfoSystem"), param("a_clsGestVal"), param("a_enSaveAction", VarType::Long),
                   byRefParam("a_objRsANAGRAFICHE_COM", VarType::Object),
                   byRefParam("a_objRsANAGRAFICHE_AZI", VarType::Object)},
                  tail()),
             VarType::Empty, [](Self& o, CallArgs& a) {
                 Variant tr = a[1].deref(), gestVal = a[3].deref(), com = a[5].deref(), azi = a[6].deref(),
                         errori = a[7].deref(), warning = a[8].deref();
                 o.frame().CreaAnagraficaCliente(vb::CStr(a[0]), tr, a[2].deref(), gestVal, com, azi, errori, warning,
                                                 a[9].asBool(), a[10].asBool());
                 a[7] = errori;
                 a[8] = warning;
                 return Variant();
             });
    b.method("CreaCliente",
             with({byRefParam("a_objTransazione", VarType::Object), param("a_objInfoSystem"), param("a_clsGestVal"),
                   param("a_enSaveAction", VarType::Long), byRefParam("a_objRsANAGRAFICHE_COM", VarType::Object),
                   byRefParam("a_objRsANAGRAFICHE_AZI", VarType::Object)},
                  tail()),
             VarType::Empty, [](Self& o, CallArgs& a) {
                 Variant tr = a[0].deref(), gestVal = a[2].deref(), com = a[4].deref(), azi = a[5].deref(),
                         errori = a[6].deref(), warning = a[7].deref();
                 o.frame().CreaCliente(tr, a[1].deref(), gestVal, com, azi, errori, warning, a[8].asBool(),
                                       a[9].asBool());
                 a[6] = errori;
                 a[7] = warning;
                 return Variant();
             });
    b.method("AggiornaCO_CLIFORCollegatoAProsp",
             with({byRefParam("a_objTransazione", VarType::Object), param("a_objInfoSystem"), param("a_clsGestVal"),
                   param("a_enSaveAction", VarType::Long), byRefParam("a_objRSCA_PROSPECT", VarType::Object),
                   byRefParam("a_objRSCO_PROSPECT", VarType::Object)},
                  tail()),
             VarType::Empty, [](Self& o, CallArgs& a) {
                 Variant tr = a[0].deref(), gestVal = a[2].deref(), ca = a[4].deref(), co = a[5].deref(),
                         errori = a[6].deref(), warning = a[7].deref();
                 o.frame().AggiornaCO_CLIFORCollegatoAProsp(tr, a[1].deref(), gestVal, ca, co, errori, warning,
                                                            a[8].asBool(), a[9].asBool());
                 a[6] = errori;
                 a[7] = warning;
                 return Variant();
             });
}

using clsCrCliFor = Correlation<kCliFor, CustomerFrame>;

}  // namespace orv::masterdata
