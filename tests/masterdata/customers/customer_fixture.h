// The customer/supplier correlation's test fixture on both engines: the
// catalogue, the test user's rights on the subject and customer function
// codes, the lookup rows the inner joins need, a customer with a row in every
// detail table, and the seven recordsets of a record by position.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/complus/activation_scope.h"
#include "tests/framework/correlation/correlation_fixture.h"

namespace orv::test {

inline constexpr const char* kCustomers = "ORVBGAnag.clsCrCliFor";
inline constexpr int32_t kSaveAll = 8175;  // every check but the row check, copies, write and re-read
inline constexpr int32_t kCheckOnly = 12286;
// The prospect the customer tests link their customers to.
inline constexpr const char* kProspect = "{A0000000-0000-0000-0000-000000000001}";

class CustomerTest : public CorrelationTest {
protected:
    void exec(const std::string& sql, const std::vector<Variant>& params = {}) { raw().execute(sql, params); }
    void SetUp() override {
        CorrelationTest::SetUp();
        if (HasFatalFailure()) return;
        grant("CAGSANAG", "LMIC");
        grant("COGSCLIE", "LMIC");
        // The account and the year of activity that the inner joins ask for.
        exec("INSERT INTO CO_PIACONT (cod_piacont, des_piacont) VALUES ('C01', 'Clienti Italia')");
        exec("INSERT INTO CO_ATTIVITA (cod_attivita, des_attivita) VALUES ('A1', 'Commercio')");
        exec("INSERT INTO CO_ATTIVITA_CONT (cod_attivita_cont, num_esercizio, ind_stato_eserc_cg) "
                      "VALUES ('A1', 2024, 'A')");
        obj_ = Variant(CreateObject(kCustomers));
        corr_ = typed(obj_);
        complus::clearVoteLog();
    }

    // Subject and customer `code` of kind `kind`, with one row in every detail
    // table; the main bank is bank 03069/branch 01 on the record and on its row.
    void addCustomer(const std::string& code, const std::string& kind = "C") {
        addSubject(code);
        const std::vector<Variant> key{Variant(kind), Variant(code)};
        exec("INSERT INTO CO_CLIFOR (ind_clifor, cod_clifor, cod_banca1, cod_agenzia1, sig_ccbanc1, "
                      "flg_cc_estero, flg_saldi_valuta, prg_net) VALUES (?, ?, '03069', '01', '1000', '0', '0', 1)",
                      key);
        exec("INSERT INTO CO_CLIFOR_PIACONT (ind_clifor, cod_clifor, cod_piacont, flg_default, prg_net) "
                      "VALUES (?, ?, 'C01', '1', 1)",
                      key);
        exec("INSERT INTO CO_CLIFOR_SALDI_V (ind_clifor, cod_clifor, cod_piacont, cod_attivita_cont, "
                      "num_esercizio, cod_area, cod_valuta, val_saldo_progr, prg_net) VALUES (?, ?, 'C01', 'A1', "
                      "2024, 'IT', 'EUR', 10, 1)",
                      key);
        exec("INSERT INTO CO_CLIFOR_ESER (ind_clifor, cod_clifor, cod_attivita_cont, num_esercizio, "
                      "num_anno, num_mese, val_fatturato, prg_net) VALUES (?, ?, 'A1', 2024, 2024, 1, 100, 1)",
                      key);
        exec("INSERT INTO CO_CLIFOR_PROG (ind_clifor, cod_clifor, num_insoluti, prg_net) VALUES (?, ?, 0, 1)",
                      key);
        exec("INSERT INTO CO_DICH_INT (ind_clifor, cod_clifor, ind_periodo, num_anno, prg_riga, prg_net) "
                      "VALUES (?, ?, 'A', 2024, 1, 1)",
                      key);
        exec("INSERT INTO CO_CLIFOR_BANCHE (guid_banche, ind_clifor, cod_clifor, flg_banca_princ, "
                      "flg_default, cod_banca, cod_agenzia, sig_ccbanc, flg_cc_estero, prg_net) VALUES "
                      "(?, ?, ?, '1', '1', '03069', '01', '1000', '0', 1), "
                      "(?, ?, ?, '0', '0', '05034', '02', '2000', '0', 1)",
                      std::vector<Variant>{Variant("{B0000000-0000-0000-0000-" + code + "000001}"), key[0], key[1],
                                           Variant("{B0000000-0000-0000-0000-" + code + "000002}"), key[0], key[1]});
    }

    // Every customer and subject row, for a table of cases that starts each case afresh.
    void clearRecords() {
        for (const char* t : {"CO_CLIFOR", "CO_CLIFOR_PIACONT", "CO_CLIFOR_SALDI_V", "CO_CLIFOR_ESER", "CO_CLIFOR_PROG",
                              "CO_DICH_INT", "CO_CLIFOR_BANCHE", "CA_ANAGRAFICHE", "CA_ANAGRAFICHE_STO", "CA_CONTATTI",
                              "CA_DELEG_INTRA", "CA_PROGNUM", "CO_PROGNUM", "SY_TRACE"})
            exec(std::string("DELETE FROM ") + t);
    }
    static Variant clifor(const std::string& code, const std::string& kind = "C") {
        return Variant(SafeArray::of({Variant(kind), Variant(code)}));
    }
    Variant readCustomer(const std::string& code, Variant& errori, const std::string& kind = "C") {
        Variant warning, result;
        activated([&] { result = corr_->Leggi(tx_, clifor(code, kind), info_, errori, warning, true, bag_, false); });
        return result;
    }
    // One call under an activation, as COM+ runs it.
    template <class F>
    void activated(F&& f) {
        complus::ActivationScope scope(obj_.asUnknown());
        scope.run(f);
    }
    Variant save(Variant& array, int32_t action, Variant& errori, Variant& warning, bool bloccanti = true,
                 bool attiva = false) {
        Variant gestVal = Variant::nothing(), result;
        activated([&] {
            result = corr_->Salva(tx_, array, attiva, action, errori, warning, gestVal, info_, bloccanti, bag_);
        });
        return result;
    }
    // A bag with "Par_GestisceAnagrafica" True, for the record's subject too.
    void manageSubject() {
        if (!bag_.holdsObject()) bag_ = Variant(CreateObject("ORVObjectParam.clsParametriManager"));
        std::array<Variant, 2> kv{Variant("Par_GestisceAnagrafica"), Variant(true)};
        call(bag_, "ImpostaValore", kv);
    }
    Variant bagValue(const std::string& key) {
        std::array<Variant, 1> k{Variant(key)};
        return call(bag_, "Valore", k);
    }
    static std::vector<std::string> customerVotes() {
        std::vector<std::string> out;
        for (const complus::VoteRecord& r : complus::voteLog()) {
            if (r.progId != kCustomers) continue;
            if (r.event == complus::VoteEvent::SetComplete || r.event == complus::VoteEvent::SetAbort)
                out.emplace_back(complus::voteEventName(r.event));
        }
        return out;
    }
    static void set(const Ref<ado::Recordset>& r, const char* column, Variant v) {
        r->Fields(Variant(column)).setValue(std::move(v));
    }
    static Variant get(const Ref<ado::Recordset>& r, const char* column) { return r->Fields(Variant(column)).Value(); }
    static std::string str(const Variant& v) { return vb::textOf(v); }
};

}  // namespace orv::test
