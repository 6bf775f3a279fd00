// The public creation operations of the customer/supplier correlation: a
// subject and its customer from incoming records (CreaAnagraficaCliente, by
// origin "EC", "CRM" or another), a customer for an existing subject
// (CreaCliente) and a customer's free fields from its CRM prospect
// (AggiornaCO_CLIFORCollegatoAProsp). Each runs with service instances of its
// own, in the caller's transaction or one of its own, through the
// correlation's own new record, read and save; every failure is an entry of
// the caller's error list and an own transaction is rolled back.
#include <array>
#include <span>
#include <string_view>

#include "framework/correlation/hand_over.h"
#include "framework/correlation/record_fields.h"
#include "masterdata/customers/customer_correlation.h"
#include "masterdata/subjects/subject_from_incoming.h"
#include "platform/ado/ado_error.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "suite/interfaces/info_system.h"
#include "suite/interfaces/parameter_bag.h"

namespace orv::masterdata {

using namespace orv::framework;

using namespace customer_data;

namespace {

// Builds subjects and customers out of incoming recordsets; the two creation operations save only
// what is lacking. CreaAnagraficaCliente makes the subject first and passes its code to
// createCustomer, which CreaCliente shares: that helper starts from a new record, lays the
// template customer over it, then the company's columns, and saves.
// AggiornaCO_CLIFORCollegatoAProsp reads an existing customer and overwrites its free fields. The
// HandOver and the caller's error list run through all steps: after each read or save of a
// correlation h.stops tells whether to leave, and h.end closes a normal run.
constexpr int32_t kNoTemplate = static_cast<int32_t>(0x8004214F);
constexpr int32_t kSubjectExists = static_cast<int32_t>(0x800407DC);
constexpr const char* kTemplateSource = "Validazione Istanza Cliente di default";
// Stands in for a code the incoming record lacks, until the subject's save gives the real one. No
// real subject may use it, or the lookup would find that subject and create none.
constexpr std::string_view kAutomaticCode = "000000";

// E-commerce records carry the nationality and the birth data.
constexpr IncomingCopy kSubjectEc[] = {
    {"cod_naz", "cod_naz"}, {"flg_piva_ver", "flg_piva_ver"}, {"flg_pers_fis", "flg_pers_fis"},
    {"des_cogn", "des_cogn"}, {"des_nome", "des_nome"}, {"ind_sesso", "ind_sesso"},
    {"cod_localita_nas", "cod_localita_nas"}, {"des_localita_nasc", "des_localita_nasc"},
    {"cod_cap_nasc", "cod_cap_nasc"}, {"sig_prov_nasc", "sig_prov_nasc"}, {"dat_nasc", "dat_nasc"},
    {"cod_naz_nasc", "cod_naz_nasc"}};

// The customer columns a company record gives, same name on both sides, in copy order.
constexpr std::string_view kCustomerFromCompany[] = {
    "cod_pag", "cod_listino", "cod_zona", "cod_szona", "cod_banca1", "cod_agenzia1", "sig_ccbanc1", "cod_vettore",
    "cod_porto", "cod_mezzo_trasp", "cod_agente", "ind_gruclifor", "cod_gruclifor", "des_campo_libero1",
    "des_campo_libero2", "des_campo_libero3", "des_campo_libero4", "des_campo_libero5", "des_campo_libero6",
    "val_campo_libero7", "val_campo_libero8", "val_campo_libero9", "val_campo_libero10", "val_campo_libero11",
    "dat_campo_libero12", "dat_campo_libero13", "cod_piva"};
// CreaCliente takes the first 26; other origins all of them.
constexpr std::span<const std::string_view> kCustomerColumns{kCustomerFromCompany, 26};
// Columns not named here, such as cod_listino or cod_zona, stay as the template customer gave
// them.
constexpr std::string_view kCustomerFromEc[] = {"cod_pag", "prc_sco1", "prc_sco2", "cod_agente", "cod_piva",
                                                "cod_cfisc"};

// The free fields a prospect gives its customer.
constexpr std::string_view kFreeFields[] = {
    "des_campo_libero1", "des_campo_libero2", "des_campo_libero3", "des_campo_libero4", "des_campo_libero5",
    "des_campo_libero6", "val_campo_libero7", "val_campo_libero8", "val_campo_libero9", "val_campo_libero10",
    "val_campo_libero11", "dat_campo_libero12", "dat_campo_libero13"};

// A value joined to the empty text: Null and Empty give "".

void setBagValue(Variant& bag, std::string_view key, bool value) {
    required<IclsParametriManager>(bag)->ImpostaValore(std::string(key), Variant(value));
}

// Bof and Eof are both true only for an empty recordset; a null reference counts as not found too.
bool found(const Ref<ado::Recordset>& rs) { return rs && !(rs->Bof() && rs->Eof()); }

// An entry about a column of the incoming record: its table and column as
// field, the record's bookmark (32 bits) as row.
void addRecordEntry(HandOver& h, Variant& errori, ado::Recordset& record, std::string_view column, int32_t numero,
                    const std::string& text, const std::string& source) {
    // BASETABLENAME is the database table the column comes from, not an alias of the query.
    const std::string base = vb::CStr(record.Fields(Variant(column)).Properties("BASETABLENAME"));
    h.util->AggiungiErrore(errori, numero, text, source, base + "." + std::string(column),
                           Variant(vb::CLng(record.Bookmark())), Variant(int32_t{0}));
}

// The template customer must be named in the incoming subject record.
void testTemplate(HandOver& h, Variant& errori, ado::Recordset& com) {
    // Both halves of the template's key are needed: "C" in ind_clifor_default with an empty
    // cod_clifor_default still ends in the error entry.
    if (!h.util->ValoreVuoto(field(com, "cod_clifor_default")) && !h.util->ValoreVuoto(field(com, "ind_clifor_default")))
        return;
    int32_t numero = kNoTemplate;
    addRecordEntry(h, errori, com, "cod_clifor_default", kNoTemplate,
                   vb::CStr(h.msg->TestoMessaggio(numero, "Cliente di default", "", "", "")), kTemplateSource);
}

}  // namespace

// Returns false when the lists stop the run and leaves h.stop to the caller; exceptions go up to
// the caller's catch. Later writes win: the template row, then the code and flag, then the
// company's columns. copyAccounts adds the template's CO_CLIFOR_PIACONT rows; alignProspect false
// switches the prospect update of the save off.
bool CustomerFrame::createCustomer(HandOver& h, const Variant& info, Variant& gestVal, ado::Recordset& com,
                                   Variant& aziArg, const std::string& code, std::span<const std::string_view> columns,
                                   bool copyAccounts, bool alignProspect, Variant& errori, Variant& warning,
                                   bool bloccanti) {
    Variant& tr = h.tr;
    Variant bag = Variant::nothing();
    Variant array = nuovo(tr, info, errori, warning, bloccanti, bag, true);
    if (h.stops(errori, warning, bloccanti)) return false;
    // nuovo may leave the bag without an object, and the parameters below need one to be set on.
    if (!bag.holdsObject()) bag = validator().NuovoObjectParam(tr, info);
    setBagValue(bag, "Par_GestisceAnagrafica", false);

    Variant templateBag = Variant::nothing();
    // The key follows the order in which the where texts bind it: the kind, then the code, for
    // example "C" and "000123".
    Variant templateKey(SafeArray::of({field(com, "ind_clifor_default"), field(com, "cod_clifor_default")}));
    Variant model = leggi(tr, templateKey, info, errori, warning, bloccanti, templateBag, true);
    if (h.stops(errori, warning, bloccanti)) return false;

    // The copies go through clones: the arrays' recordsets keep their positions.
    Ref<ado::Recordset> modelMaster = required<ado::Recordset>(Variant(rsAt(model, kMaster)));
    // An unknown template key gives an empty master; the throw reaches the public operation's
    // catch, which makes it an error entry.
    if (modelMaster->Bof() && modelMaster->Eof())
        throw ado::adoError(ado::err::NoCurrentRecord, "the template customer/supplier does not exist");
    modelMaster->MoveFirst();
    Ref<ado::Recordset> from = modelMaster->Clone(-1);
    // A clone shares its rows with the recordset it comes from, so what is written through it is
    // in the array when salva gets it.
    Ref<ado::Recordset> to = required<ado::Recordset>(Variant(rsAt(array, kMaster)))->Clone(-1);
    h.util->CopiaRecord(Variant(from), from->Bookmark(), Variant(to), to->Bookmark(), "CO_CLIFOR");
    // Written after the copy, so that the template's own code cannot stay in the new row.
    setField(*to, "cod_clifor", Variant(code));

    if (copyAccounts) {
        Ref<ado::Recordset> fromAccounts = required<ado::Recordset>(Variant(rsAt(model, kPiacont)))->Clone(-1);
        Ref<ado::Recordset> toAccounts = required<ado::Recordset>(Variant(rsAt(array, kPiacont)))->Clone(-1);
        // MoveFirst raises on an empty recordset, so a template without accounts has to skip the
        // loop.
        if (!(fromAccounts->Bof() && fromAccounts->Eof())) {
            for (fromAccounts->MoveFirst(); !fromAccounts->Eof(); fromAccounts->MoveNext()) {
                toAccounts->AddNew();
                // Marks the added row: it is the target of the copy, and the clone is put back on
                // it before the code is written, wherever the copy left the position.
                const Variant bookmark = toAccounts->Bookmark();
                h.util->CopiaRecord(Variant(fromAccounts), fromAccounts->Bookmark(), Variant(toAccounts), bookmark,
                                    "CO_CLIFOR_PIACONT");
                toAccounts->setBookmark(bookmark);
                // cod_clifor is part of the account row's key, so each copied row must name the
                // new customer instead of the template.
                setField(*toAccounts, "cod_clifor", Variant(code));
            }
        }
    }

    // Set after the template copy, so a template marked "1" does not pass its mark on.
    setField(*to, "flg_fittizio_ecom", Variant("0"));
    Ref<ado::Recordset> azi = currentRowOf(aziArg);
    // Must run after the template copy, which would otherwise overwrite the company's values. The
    // loop has no test for blanks: an empty company column goes to setField like a filled one.
    for (std::string_view c : columns) setField(*to, c, field(*azi, c));

    // With alignProspect true the parameter stays as the bag has it.
    if (!alignProspect) setBagValue(bag, "Par_AggiornaCO_PROSPECT", false);
    setBagValue(bag, "Par_GestisceAnagrafica", false);
    // The save can fail through entries without raising, so the lists are tested once more before
    // success is reported.
    salva(tr, array, true, corr::kFullSave, errori, warning, gestVal, info, bloccanti, bag);
    return !h.stops(errori, warning, bloccanti);
}

// Looks for subject and customer under one code and creates whichever is missing, the subject
// first because the customer takes its code. origine picks the code column, the copied columns and
// the save parameters; a value other than "EC" and "CRM" runs like "CRM" without the
// existing-subject error and the contact updates. With both found under "EC", only flg_validato is
// written.
void CustomerFrame::CreaAnagraficaCliente(const std::string& origine, Variant& tr, const Variant& info,
                                          Variant& gestVal, Variant& comArg, Variant& aziArg, Variant& errori,
                                          Variant& warning, bool attiva, bool bloccanti) {
    HandOver h(tr);
    h.start(*this, attiva);
    // The code written back into the incoming record goes again when an own
    // transaction takes the new subject away.
    Ref<ado::Recordset> writtenTo;
    const char* writtenColumn = nullptr;
    Variant previous;
    const auto undoWriteBack = [&] {
        // With attiva true the transaction is the caller's and the new subject may still stand, so
        // its code stays in the record.
        if (!writtenTo || attiva) return;
        try {
            setField(*writtenTo, writtenColumn, previous);
        } catch (const ComError&) {  // the record is the caller's: nothing more to do
        }
    };
    try {
        const bool ec = origine == "EC", crm = origine == "CRM";
        Ref<ado::Recordset> com = currentRowOf(comArg);
        testTemplate(h, errori, *com);
        if (h.util->EsistonoErrori(errori)) return h.stop(*this);

        // textOf turns a Null code into an empty text, which the next line replaces with "000000".
        std::string code = vb::textOf(field(*com, ec ? "cod_clifor" : "cod_anagra"));
        if (code.empty()) code = kAutomaticCode;

        bool subjectFound = false, customerFound = false;
        {
            Variant noBag = Variant::nothing();
            Ref<IBusinessObject> subjects = required<IBusinessObject>(createInstance("ORVBGAnag.clsBtCA_ANAGRAFICHE"));
            // A record without a code is looked up as "000000", here and in the customer lookup
            // below.
            subjectFound = found(subjects->LeggiRecordPerChiave(tr, Variant(SafeArray::of({Variant(code)})), info, "",
                                                                noBag));
            // Only "CRM" treats an existing subject as an error; the other origins go on and give
            // that subject a customer if it has none.
            if (subjectFound && crm) {
                int32_t numero = kSubjectExists;
                addRecordEntry(h, errori, *com, "cod_clifor_default", kSubjectExists,
                               vb::CStr(h.msg->TestoMessaggio(numero, "", "", "", "")), kTemplateSource);
            }
            Ref<IBusinessObject> customers = required<IBusinessObject>(createInstance("ORVBGAnag.clsBtCO_CLIFOR"));
            // The key asks for kind "C" alone, so a supplier with the same code does not count as
            // the customer.
            customerFound = found(customers->LeggiRecordPerChiave(
                tr, Variant(SafeArray::of({Variant("C"), Variant(code)})), info, "", noBag));
        }

        if (!subjectFound) {
            Ref<ICorrelation> second = required<ICorrelation>(createInstance("ORVBGAnag.clsCrAnagrafiche"));
            Variant subjectBag = Variant::nothing();
            Variant subject = second->Nuovo(tr, info, errori, warning, bloccanti, subjectBag, true);
            if (h.stops(errori, warning, bloccanti)) return h.stop(*this);
            Ref<ado::Recordset> row = required<ado::Recordset>(Variant(rsAt(subject, 0)));
            setField(*row, "cod_anagra", Variant(code));
            auto copy = [&](std::span<const IncomingCopy> list) {
                for (const IncomingCopy& c : list) {
                    // An entry without a source column stands for a fixed default: its target gets
                    // "0".
                    if (c.from.empty()) setField(*row, c.to, Variant("0"));
                    else copyField(*row, c.to, *com, c.from);
                }
            };
            const std::span<const IncomingCopy> all(kSubjectFromIncoming);
            if (ec) {
                // kSubjectFromAnyOrigin counts the leading entries of the list that "EC" shares
                // with the other origins, so the order of kSubjectFromIncoming matters.
                copy(all.first(kSubjectFromAnyOrigin));
                copy(kSubjectEc);
            } else {
                copy(all);
            }
            if (!ec) {
                // For "EC" the bag goes to the save as Nuovo left it; both parameters are switched
                // off for the other origins.
                setBagValue(subjectBag, "Par_AggiornaCA_PROSPECT", false);
                setBagValue(subjectBag, "Par_GestisceAnagrafica", false);
            }
            // The code can change here: "000000" goes in and the row may come back with "001234",
            // say, which is then the code the customer gets.
            second->Salva(tr, subject, true, corr::kFullSave, errori, warning, gestVal, info, bloccanti, subjectBag);
            if (h.stops(errori, warning, bloccanti)) return h.stop(*this);
            // An automatic code is the one the subject's save drew.
            if (code == kAutomaticCode)
                code = vb::CStr(field(*required<ado::Recordset>(Variant(rsAt(subject, 0))), "cod_anagra"));
            writtenColumn = ec ? "cod_clifor" : "cod_anagra";
            // Read before the overwrite, so that undoWriteBack can put the old value back, a blank
            // one included.
            previous = field(*com, writtenColumn);
            setField(*com, writtenColumn, Variant(code));
            // Set last: undoWriteBack tests it, and so acts only when the write above went
            // through.
            writtenTo = com;
            second = {};
            if (crm) {
                // The first update gives the new subject to the prospect's own contacts, the
                // second to contacts that have this prospect as guid_prospect_sede. Both run on tr
                // and so share the fate of the new subject.
                const Variant guid = field(*com, "guid_prospect");
                h.db->EseguiSQL(tr, "UPDATE CA_CONTATTI SET cod_anagra = ? WHERE guid_prospect = ?",
                                Variant(SafeArray::of({Variant(code), guid})));
                h.db->EseguiSQL(tr,
                                "UPDATE CA_CONTATTI SET cod_anagra_sede = ?, ind_sede = 'D' WHERE guid_prospect_sede = ?",
                                Variant(SafeArray::of({Variant(code), guid})));
            }
        }

        if (!customerFound) {
            Variant info32 = info;
            // The template's accounts are left out only when there is an info object and its
            // operating mode is 32.
            const bool copyAccounts =
                !info32.holdsObject() || info32.asObject<IclsInfoSystem>()->ModalitaOperativa() != 32;
            const std::span<const std::string_view> columns =
                ec ? std::span<const std::string_view>(kCustomerFromEc) : std::span<const std::string_view>(kCustomerFromCompany);
            // ec also fills the alignProspect place: the other origins save the customer without
            // updating its prospect.
            if (!createCustomer(h, info, gestVal, *com, aziArg, code, columns, copyAccounts, ec, errori, warning,
                                bloccanti)) {
                // The lists stopped the run without an exception, so the catch below is not
                // reached and the code must be taken back here.
                undoWriteBack();
                return h.stop(*this);
            }
        }
        // An e-commerce record is validated once its customer stands.
        if (ec) setField(*com, "flg_validato", Variant("1"));
        h.end(*this);
    } catch (...) {
        h.fail(errori, Variant(int32_t{-1}));
        undoWriteBack();
    }
}

// cod_anagra of the incoming record becomes the customer's code; the subject itself is not looked
// up. A customer already there is left as it is and the call ends normally, so a repeated call
// adds nothing. The template's accounts are copied whatever the operating mode, and the company
// record gives its columns except cod_piva.
void CustomerFrame::CreaCliente(Variant& tr, const Variant& info, Variant& gestVal, Variant& comArg, Variant& aziArg,
                                Variant& errori, Variant& warning, bool attiva, bool bloccanti) {
    HandOver h(tr);
    h.start(*this, attiva);
    try {
        Ref<ado::Recordset> com = currentRowOf(comArg);
        testTemplate(h, errori, *com);
        if (h.util->EsistonoErrori(errori)) return h.stop(*this);
        const std::string code = vb::textOf(field(*com, "cod_anagra"));
        // Without a subject code there is no subject to give a customer.
        if (code.empty()) {
            addRecordEntry(h, errori, *com, "cod_anagra", -1, "Codice anagrafica mancante",
                           std::string(descriptor().progId) + ".CreaCliente");
            return h.stop(*this);
        }
        bool customerFound = false;
        {
            Variant noBag = Variant::nothing();
            Ref<IBusinessObject> customers = required<IBusinessObject>(createInstance("ORVBGAnag.clsBtCO_CLIFOR"));
            customerFound = found(customers->LeggiRecordPerChiave(
                tr, Variant(SafeArray::of({Variant("C"), Variant(code)})), info, "", noBag));
        }
        if (!customerFound &&
            !createCustomer(h, info, gestVal, *com, aziArg, code, kCustomerColumns, true, false, errori, warning,
                            bloccanti))
            return h.stop(*this);
        h.end(*this);
    } catch (...) {
        h.fail(errori, Variant(int32_t{-1}));
    }
}

// The code comes from the current row of the first prospect record, the values from that of the
// second. The whole customer record is read, changed in its master row and saved again.
void CustomerFrame::AggiornaCO_CLIFORCollegatoAProsp(Variant& tr, const Variant& info, Variant& gestVal,
                                                     Variant& caProspectArg, Variant& coProspectArg, Variant& errori,
                                                     Variant& warning, bool attiva, bool bloccanti) {
    HandOver h(tr);
    h.start(*this, attiva);
    try {
        Ref<ado::Recordset> caProspect = currentRowOf(caProspectArg);
        // CStr raises on Null, which the catch turns into an error entry; textOf would give an
        // empty code and start a read for it.
        const std::string code = vb::CStr(field(*caProspect, "cod_anagra"));  // Null is invalid here
        Variant bag = Variant::nothing();
        Variant array = leggi(tr, Variant(SafeArray::of({Variant("C"), Variant(code)})), info, errori, warning,
                              bloccanti, bag, true);
        if (h.stops(errori, warning, bloccanti)) return h.stop(*this);
        Ref<ado::Recordset> coProspect = currentRowOf(coProspectArg);
        Ref<ado::Recordset> master = required<ado::Recordset>(Variant(rsAt(array, kMaster)));
        // A subject without a customer: the first assignment finds no current row.
        for (std::string_view c : kFreeFields) setField(*master, c, field(*coProspect, c));
        // The bag of the read is handed on unchanged: unlike createCustomer, this save has no
        // parameter switched off.
        salva(tr, array, true, corr::kFullSave, errori, warning, gestVal, info, bloccanti, bag);
        if (h.stops(errori, warning, bloccanti)) return h.stop(*this);
        h.end(*this);
    } catch (...) {
        h.fail(errori, Variant(int32_t{-1}));
    }
}

}  // namespace orv::masterdata
