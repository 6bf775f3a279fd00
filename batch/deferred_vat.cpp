// The deferred-VAT invoice linking of the company-utilities run: each
// collection or payment document without a link whose journal entry holds one
// accounting document is followed through the instalments it settles to the
// invoice they belong to; where exactly one invoice is found a link row is
// saved through the deferred-VAT table object and a message reports it.
#include "batch/utilities_job.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "suite/interfaces/business_object.h"

namespace orv::batch {

namespace {

constexpr const char* kRoutine = "AllineaIVAEsigDiffAPartite";

constexpr const char* kQueryA =
    "SELECT CG_DOCIVAT_DF.prg_dociva, CG_DOCIVAT_DF.dat_doc, CG_DOCIVAT_DF.des_num_doc, "
    "CG_DOCIVAT_DF.sig_serie_doc, CG_DOCIVAT_DF.ind_doc_bis, CG_DOCIVAT_DF.num_protocollo, "
    "CG_DOCIVAT_DF.ind_prot_bis, CG_DOCIVAT_DF.ind_clifor, CG_DOCIVAT_DF.cod_clifor, CA_ANAGRAFICHE.des_ragsoc, "
    "CG_DOCIVAT_DF.val_totdoc, MAX(CO_DOCUMENTI_PN.prg_documento) AS prg_documento "
    "FROM CG_DOCIVAT_DF INNER JOIN CO_CAUCON ON CG_DOCIVAT_DF.cod_caucon = CO_CAUCON.cod_caucon "
    "INNER JOIN CO_DOCUMENTI_PN ON CG_DOCIVAT_DF.prg_prinota = CO_DOCUMENTI_PN.prg_prinota "
    "LEFT JOIN CG_DOCIVAT_DF_COL ON CG_DOCIVAT_DF_COL.prg_dociva = CG_DOCIVAT_DF.prg_dociva "
    "LEFT JOIN CA_ANAGRAFICHE ON CG_DOCIVAT_DF.cod_clifor = CA_ANAGRAFICHE.cod_anagra "
    "WHERE CO_CAUCON.ind_gestione_iva = '02' AND CG_DOCIVAT_DF_COL.prg_dociva IS NULL "
    "GROUP BY CG_DOCIVAT_DF.prg_dociva, CG_DOCIVAT_DF.dat_doc, CG_DOCIVAT_DF.des_num_doc, "
    "CG_DOCIVAT_DF.sig_serie_doc, CG_DOCIVAT_DF.ind_doc_bis, CG_DOCIVAT_DF.num_protocollo, "
    "CG_DOCIVAT_DF.ind_prot_bis, CG_DOCIVAT_DF.ind_clifor, CG_DOCIVAT_DF.cod_clifor, CA_ANAGRAFICHE.des_ragsoc, "
    "CG_DOCIVAT_DF.val_totdoc HAVING COUNT(*) = 1 ORDER BY CG_DOCIVAT_DF.prg_dociva";

constexpr const char* kQueryB =
    "SELECT CG_DOCIVAT_DF.prg_dociva, CG_DOCIVAT_DF.dat_doc, CG_DOCIVAT_DF.des_num_doc, "
    "CG_DOCIVAT_DF.sig_serie_doc, CG_DOCIVAT_DF.ind_doc_bis, CG_DOCIVAT_DF.ind_clifor, CG_DOCIVAT_DF.cod_clifor, "
    "CA_ANAGRAFICHE.des_ragsoc, CG_DOCIVAT_DF.val_totdoc "
    "FROM CO_PAGAMENTI INNER JOIN CO_SCADENZE ON CO_PAGAMENTI.prg_scadenza = CO_SCADENZE.prg_scadenza "
    "INNER JOIN CO_DOCUMENTI_PN ON CO_SCADENZE.prg_documento = CO_DOCUMENTI_PN.prg_documento "
    "INNER JOIN CG_DOCIVAT_DF ON CO_DOCUMENTI_PN.prg_prinota = CG_DOCIVAT_DF.prg_prinota "
    "INNER JOIN CO_CAUCON ON CG_DOCIVAT_DF.cod_caucon = CO_CAUCON.cod_caucon "
    "LEFT JOIN CA_ANAGRAFICHE ON CG_DOCIVAT_DF.cod_clifor = CA_ANAGRAFICHE.cod_anagra "
    "WHERE CO_PAGAMENTI.prg_documento_pag = ? AND CO_CAUCON.ind_gestione_iva = '01'";

constexpr int32_t kNessunDato = static_cast<int32_t>(0x800420CD);
constexpr int32_t kCollegamento = static_cast<int32_t>(0x80042319);
constexpr int32_t kSalvaSenzaRilettura = 0x08EF;

Variant field(const Ref<ado::Recordset>& rs, const char* name) { return rs->value(name); }

// A value in its default text form; Null adds nothing.

std::string suffix(const Variant& code) {
    const std::string c = vb::textOf(code);
    if (c == "1") return " Bis";
    if (c == "2") return " Ter";
    if (c == "3") return " Quater";
    if (c == "4") return " Quinques";
    return {};
}

// Date, number, series and suffix of one document row.
std::string documento(const Ref<ado::Recordset>& rs) {
    const Variant serie = field(rs, "sig_serie_doc");
    return " Data Doc.: " + vb::textOf(field(rs, "dat_doc")) + " Num.doc.: " + vb::textOf(field(rs, "des_num_doc")) +
           (serie.isNull() ? std::string() : "/" + vb::textOf(serie)) + suffix(field(rs, "ind_doc_bis")) +
           " Imp. Doc.: " + vb::textOf(field(rs, "val_totdoc"));
}

std::string linkText(const Ref<ado::Recordset>& p, const Ref<ado::Recordset>& f) {
    const std::string kind = vb::textOf(field(p, "ind_clifor"));
    std::string text = kind == "C" ? "Cliente: " : kind == "F" ? "Fornitore: " : "";
    text += vb::textOf(field(p, "cod_clifor")) + "-" + vb::textOf(field(p, "des_ragsoc"));
    text += " INC./PAG. -" + documento(p);
    text += " FATT./NOTA -" + documento(f);
    return text;
}

}  // namespace

void UtilitiesJob::AllineaIVAEsigDiffAPartite(JobArgs& a) {
    Variant& tr = a.transazione;
    auto util = CreateObjectAs<IclsUtilitaAppMTS>("ORVUtilitaAppMTS.clsUtilitaAppMTS");
    auto table = create<IBusinessObject>("ORVBGIvaDifferita.clsBtCG_DOCIVAT_CO");
    Variant noErrors, noWarnings, noBag = Variant::nothing();
    auto documents = table->LeggiRecords(tr, kQueryA, a.infoSystem, Variant::missing(), noErrors, noWarnings, true,
                                         noBag);
    auto message = [&](const std::string& text, int32_t numero) {
        util->AggiungiWarning(a.warning, text, 0, std::to_string(numero), kRoutine, Variant(int32_t{-1}),
                              Variant(int32_t{0}));
    };
    if (documents->RecordCount() == 0) {
        message("Nessun dato da elaborare", kNessunDato);
        return;
    }
    auto links = table->LeggiRecordsetVuoto(tr, a.infoSystem, "", noErrors, noWarnings, true, noBag);
    if (!links->Eof() || !links->Bof()) {
        links->MoveFirst();
        links->Delete();
    }
    for (documents->MoveFirst(); !documents->Eof(); documents->MoveNext()) {
        const Variant param(SafeArray::of({field(documents, "prg_documento")}));
        auto invoices = table->LeggiRecords(tr, kQueryB, a.infoSystem, param, noErrors, noWarnings, true, noBag);
        if (invoices->RecordCount() != 1) continue;
        invoices->MoveFirst();
        links->AddNew();
        links->Fields(Variant("prg_dociva")).setValue(field(documents, "prg_dociva"));
        links->Fields(Variant("prg_inc_pag")).setValue(Variant(int16_t{1}));
        links->Fields(Variant("prg_dociva_c")).setValue(field(invoices, "prg_dociva"));
        links->Fields(Variant("val_totdoc_pag")).setValue(field(documents, "val_totdoc"));
        links->Update();
        message(linkText(documents, invoices), kCollegamento);
    }
    // The save gets a warning list of its own: the link messages above are not
    // warnings of the links, and with warnings blocking they would stop every
    // write. Its warnings join the job's afterwards. It also gets the system
    // information, whose user the table object writes into the audit columns.
    Variant saveWarnings;
    table->Salva(tr, links, a.errori, kSalvaSenzaRilettura, saveWarnings, Variant::nothing(), a.infoSystem, true,
                 Variant::nothing(), "", noBag);
    util->AccodaWarning(a.warning, saveWarnings, false);
}

}  // namespace orv::batch
