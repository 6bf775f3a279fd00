// The deferred-VAT invoice linking of the company-utilities run, on both
// engines, over a small set of documents: a collection or payment is linked
// to the one invoice whose instalments it settles, and reported; two
// invoices, two instalments of one invoice or a journal entry of two
// documents give no link. A second run finds only what is still unlinked.
#include <gmock/gmock.h>

#include "tests/batch/job_fixture.h"

namespace orv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class DeferredVat : public JobTest {
protected:
    // What the run says it ran, after its own findings.
    const Entry kRan{"0", "Utilita' eseguite: Associa IVA esig. diff. da Partite", "", ""};
    void exec(const std::string& sql, std::vector<Variant> p) { raw().execute(sql, p); }
    // A deferred-VAT document with its journal entry and accounting document (both numbered `prg`).
    void document(int32_t prg, const char* caucon, Variant date, const char* number, Variant serie, Variant bis,
                  Variant clifor, const char* code, const char* total) {
        exec("INSERT INTO CG_DOCIVAT_DF (prg_dociva, dat_doc, des_num_doc, sig_serie_doc, ind_doc_bis, ind_clifor, "
             "cod_clifor, val_totdoc, prg_prinota, cod_caucon) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {Variant(prg), date, Variant(number), serie, bis, clifor, Variant(code), Variant(vb::CDbl(Variant(total))),
              Variant(prg), Variant(caucon)});
        exec("INSERT INTO CO_DOCUMENTI_PN (prg_documento, prg_prinota) VALUES (?, ?)", {Variant(prg), Variant(prg)});
    }
    // An instalment of invoice `invoice` settled by collection `payment`.
    void settles(int32_t payment, int32_t invoice, int32_t instalment) {
        exec("INSERT INTO CO_SCADENZE (prg_scadenza, prg_documento) VALUES (?, ?)", {Variant(instalment), Variant(invoice)});
        exec("INSERT INTO CO_PAGAMENTI (prg_pagamento, prg_scadenza, prg_documento_pag) VALUES (?, ?, ?)",
             {Variant(instalment), Variant(instalment), Variant(payment)});
    }
    JobCall runLinking() {
        JobCall c = newCall(0, controls({"flg_IVAesigDiff"}));
        Variant job = create(kUtilitaJob);
        auto args = c.jobArgs();
        call(job, "Elabora", args);
        return c;
    }
    std::vector<std::string> links() {
        std::vector<std::string> out;
        auto rows = raw().query("SELECT prg_dociva, prg_inc_pag, prg_dociva_c, val_totdoc_pag FROM CG_DOCIVAT_DF_COL "
                                "ORDER BY prg_dociva", {});
        while (rows->next())
            out.push_back(vb::CStr(rows->value(0)) + ">" + vb::CStr(rows->value(2)) + " #" + vb::CStr(rows->value(1)) +
                          " " + vb::CStr(rows->value(3)));
        return out;
    }
};

TEST_P(DeferredVat, NothingToLinkIsOneMessage) {
    JobCall c = runLinking();
    EXPECT_THAT(entries(c.errori), IsEmpty());
    EXPECT_THAT(entries(c.warning),
                ElementsAre(Entry{"0", "Nessun dato da elaborare", "-2147213107", "AllineaIVAEsigDiffAPartite"}, kRan));
    EXPECT_THAT(links(), IsEmpty());
}

TEST_P(DeferredVat, ACollectionIsLinkedToTheOneInvoiceItSettles) {
    exec("INSERT INTO CO_CAUCON (cod_caucon, ind_gestione_iva) VALUES ('FAT', '01')", {});
    exec("INSERT INTO CO_CAUCON (cod_caucon, ind_gestione_iva) VALUES ('INC', '02')", {});
    exec("INSERT INTO CA_ANAGRAFICHE (cod_anagra, des_ragsoc) VALUES ('C01', 'Rossi Srl')", {});
    exec("INSERT INTO CA_ANAGRAFICHE (cod_anagra, des_ragsoc) VALUES ('F01', 'Bianchi Spa')", {});
    const Variant null{Null{}};
    const Variant day(vb::DateSerial(2026, 3, 15));
    // Invoices.
    document(1, "FAT", day, "10", Variant("A"), null, Variant("C"), "C01", "1220");
    document(2, "FAT", day, "11", null, null, Variant("C"), "C01", "500");
    document(3, "FAT", day, "12", null, null, Variant("C"), "C01", "300");
    document(4, "FAT", day, "13", null, Variant("2"), Variant("F"), "F01", "800");
    // A customer's collection of invoice 1, numbered with suffix "1".
    document(11, "INC", day, "90", null, Variant("1"), Variant("C"), "C01", "1220");
    settles(11, 1, 101);
    // A collection over instalments of two invoices, and one over two instalments of one invoice.
    document(12, "INC", day, "91", null, null, Variant("C"), "C01", "800");
    settles(12, 2, 102);
    settles(12, 3, 103);
    document(13, "INC", day, "92", null, null, Variant("C"), "C01", "500");
    settles(13, 2, 104);
    settles(13, 2, 105);
    // A collection whose journal entry holds two accounting documents is not read.
    document(14, "INC", day, "93", null, null, Variant("C"), "C01", "300");
    exec("INSERT INTO CO_DOCUMENTI_PN (prg_documento, prg_prinota) VALUES (140, 14)", {});
    settles(14, 3, 106);
    // A supplier's payment without a date.
    document(15, "INC", null, "94", null, null, Variant("F"), "F01", "800");
    settles(15, 4, 107);

    JobCall c = runLinking();
    EXPECT_THAT(entries(c.errori), IsEmpty());
    EXPECT_THAT(links(), ElementsAre("11>1 #1 1220", "15>4 #1 800"));
    const std::string date = vb::CStr(day);
    EXPECT_THAT(entries(c.warning),
                ElementsAre(Entry{"0",
                                  "Cliente: C01-Rossi Srl INC./PAG. - Data Doc.: " + date +
                                      " Num.doc.: 90 Bis Imp. Doc.: 1220 FATT./NOTA - Data Doc.: " + date +
                                      " Num.doc.: 10/A Imp. Doc.: 1220",
                                  "-2147212519", "AllineaIVAEsigDiffAPartite"},
                            Entry{"0",
                                  "Fornitore: F01-Bianchi Spa INC./PAG. - Data Doc.:  Num.doc.: 94 Imp. Doc.: 800 "
                                  "FATT./NOTA - Data Doc.: " + date + " Num.doc.: 13 Ter Imp. Doc.: 800",
                                  "-2147212519", "AllineaIVAEsigDiffAPartite"},
                            kRan));
    // The unlinked collections are found again, and still give no link.
    JobCall again = runLinking();
    EXPECT_THAT(entries(again.errori), IsEmpty());
    EXPECT_THAT(entries(again.warning), ElementsAre(kRan));
    EXPECT_THAT(links(), ElementsAre("11>1 #1 1220", "15>4 #1 800"));
}

INSTANTIATE_TEST_SUITE_P(Engines, DeferredVat, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
